#pragma once
// The shared state behind a DispatchQueue handle. One subclass per kind of
// queue: the main queue, the global queues, private serial and private
// concurrent queues.

#include "platform/dispatch/QualityOfService.h"

#include <QString>

#include <functional>
#include <memory>

namespace platform::detail {

using Block = std::function<void()>;

class QueueCore : public std::enable_shared_from_this<QueueCore> {
public:
    QueueCore(QString label, QualityOfService qos)
        : m_label(std::move(label))
        , m_qos(qos)
    {
    }
    virtual ~QueueCore() = default;
    QueueCore(const QueueCore&) = delete;
    QueueCore& operator=(const QueueCore&) = delete;

    const QString& label() const { return m_label; }
    QualityOfService qualityOfService() const { return m_qos; }

    virtual void async(Block block) = 0;
    // Runs `block` on the queue and returns when it has finished. A sync that
    // can never start because the caller already holds the queue is reported
    // as a fatal programming error.
    virtual void sync(const Block& block) = 0;
    // Like sync, but runs `block` at once when the calling thread already
    // holds the queue.
    virtual void syncReentrant(const Block& block);
    // Barriers only differ from plain blocks on private concurrent queues.
    virtual void barrierAsync(Block block) { async(std::move(block)); }
    virtual void barrierSync(const Block& block) { sync(block); }
    // Only private queues can be suspended; elsewhere these do nothing.
    virtual void suspend() { }
    virtual void resume() { }
    virtual bool isCurrent() const;

protected:
    // Runs `block` on the calling thread as a block of this queue.
    void runInline(const Block& block) const;
    [[noreturn]] void reportDeadlock(const char* operation) const;
    // Over-resuming corrupts the suspension count: a fatal programming error.
    [[noreturn]] void reportOverResume() const;

private:
    const QString m_label;
    const QualityOfService m_qos;
};

} // namespace platform::detail
