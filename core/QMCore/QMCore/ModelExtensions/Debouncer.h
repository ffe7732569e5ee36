#pragma once
// Runs an action once, `interval` seconds after the last of a burst of
// schedule() calls. The wait runs on a one-shot timer of the calling
// thread's event loop, so the action runs on that thread; a thread without
// a running event loop never runs it. No lock: schedule from one thread.
//
// A pending timer holds the debouncer until it fires or is replaced, so a
// debouncer exists only behind a std::shared_ptr: create() is the one way to
// make one.

#include "platform/dispatch/DispatchQueue.h"

#include <QPointer>

#include <functional>
#include <memory>

class QMBlockTimer;

class Debouncer : public std::enable_shared_from_this<Debouncer> {
public:
    using Action = std::function<void()>;

    // A debouncer with no pending timer. `dispatchQueue` is kept for the
    // debouncer's life; the action runs on the scheduling thread.
    static std::shared_ptr<Debouncer> create(double interval, platform::DispatchQueue dispatchQueue, Action action);
    ~Debouncer();
    Debouncer(const Debouncer&) = delete;
    Debouncer& operator=(const Debouncer&) = delete;

    // Cancels a pending timer and starts a fresh wait of `interval`.
    void schedule();

    double interval() const { return m_interval; }
    const platform::DispatchQueue& dispatchQueue() const { return m_dispatchQueue; }
    // Whether a timer is waiting.
    bool isPending() const;

private:
    Debouncer(double interval, platform::DispatchQueue dispatchQueue, Action action);

    QPointer<QMBlockTimer> m_timer; // held weakly: the event loop owns it
    double m_interval;
    platform::DispatchQueue m_dispatchQueue;
    Action m_action;
};
