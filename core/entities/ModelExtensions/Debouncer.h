#pragma once
// Runs an action once, `interval` seconds after the last of a burst of
// schedule() calls. By default the wait runs on a one-shot timer of the
// calling thread's event loop, so the action runs on that thread; a thread
// without a running event loop never runs it. No lock: schedule from one
// thread.
//
// A pending timer holds the debouncer until it fires or is replaced, so a
// debouncer exists only behind a std::shared_ptr: create() is the one way to
// make one.
//
// A window that waits on its own clock (so its tests move a fake one) hands
// in a Waiter. Such a wait belongs to the debouncer: it holds the debouncer
// only weakly and is cancelled when the debouncer goes with its owner.

#include "qmcoreentities_export.h"
#include "platform/dispatch/DispatchQueue.h"

#include <functional>
#include <memory>

class QMCOREENTITIES_EXPORT Debouncer : public std::enable_shared_from_this<Debouncer> {
public:
    using Action = std::function<void()>;

    // One pending one-shot wait.
    class Wait {
    public:
        virtual ~Wait() = default;
        // Stops the wait for good: it never fires.
        virtual void cancel() = 0;
        virtual bool isPending() const = 0;
    };
    // Starts a wait of `seconds` that then runs `fire` once on the calling
    // thread.
    using Waiter = std::function<std::unique_ptr<Wait>(double seconds, std::function<void()> fire)>;

    // A debouncer with no pending timer. `dispatchQueue` is kept for the
    // debouncer's life; the action runs on the scheduling thread.
    static std::shared_ptr<Debouncer> create(double interval, platform::DispatchQueue dispatchQueue, Action action);
    // The same, waiting through `waiter`.
    static std::shared_ptr<Debouncer> create(
        double interval, platform::DispatchQueue dispatchQueue, Action action, Waiter waiter);
    ~Debouncer();
    Debouncer(const Debouncer&) = delete;
    Debouncer& operator=(const Debouncer&) = delete;

    // Cancels a pending wait and starts a fresh one of `interval`.
    void schedule();

    double interval() const { return m_interval; }
    const platform::DispatchQueue& dispatchQueue() const { return m_dispatchQueue; }
    // Whether a wait is pending.
    bool isPending() const;

private:
    Debouncer(double interval, platform::DispatchQueue dispatchQueue, Action action, Waiter waiter);

    std::unique_ptr<Wait> m_wait;
    double m_interval;
    platform::DispatchQueue m_dispatchQueue;
    Action m_action;
    Waiter m_waiter; // empty: the event loop's timers
};
