// The system clock: wall-clock dates in UTC and local time, monotonic time, and blocks run after a
// wait.
#include "core/foundation/Scheduling/QMClock.h"

#include "core/foundation/Scheduling/QMDispatchAfter.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchTimer.h"
#include "platform/foundation/WallClock.h"

#include <algorithm>
#include <mutex>
#include <optional>

namespace {

platform::DispatchQueue backgroundQueue()
{
    return platform::DispatchQueue::global(platform::QualityOfService::Background);
}

class SystemTimer : public QMClockTimer {
public:
    explicit SystemTimer(std::function<void()> handler)
        : m_handler(std::make_shared<std::function<void()>>(std::move(handler)))
    {
    }
    ~SystemTimer() override { cancel(); }

    void setFireDate(const QDateTime& fireDate) override
    {
        std::lock_guard lock(m_mutex);
        if (m_cancelled)
            return;
        m_fireDate = fireDate;
        rearm();
    }

    void suspend() override
    {
        std::lock_guard lock(m_mutex);
        m_suspended = true;
        stopTimer();
    }

    void resume() override
    {
        std::lock_guard lock(m_mutex);
        if (!m_suspended)
            return;
        m_suspended = false;
        rearm();
    }

    void cancel() override
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        stopTimer();
    }

private:
    // Called with the lock held. A dispatch timer cannot be moved, so each
    // new date gets a new one-shot timer.
    void rearm()
    {
        stopTimer();
        if (m_suspended || m_cancelled || !m_fireDate)
            return;
        const qint64 delayMs = std::max<qint64>(0, platform::WallClock::nowUtc().msecsTo(*m_fireDate));
        std::weak_ptr<std::function<void()>> handler = m_handler;
        m_timer.emplace(
            platform::DispatchTimer::oneShot(backgroundQueue(), std::chrono::milliseconds(delayMs), [handler] {
                if (auto strong = handler.lock())
                    (*strong)();
            }));
        m_timer->start();
    }

    void stopTimer()
    {
        if (m_timer) {
            m_timer->cancel();
            m_timer.reset();
        }
    }

    std::mutex m_mutex;
    std::shared_ptr<std::function<void()>> m_handler;
    std::optional<platform::DispatchTimer> m_timer;
    std::optional<QDateTime> m_fireDate;
    bool m_suspended = false;
    bool m_cancelled = false;
};

class SystemClock : public QMClock {
public:
    QDateTime now() const override { return platform::WallClock::nowUtc(); }
    TimePoint monotonicNow() const override { return std::chrono::steady_clock::now(); }
    void schedule(TimePoint at, std::function<void()> block) override
    {
        backgroundQueue().after(at - std::chrono::steady_clock::now(), std::move(block));
    }
    std::unique_ptr<QMClockTimer> makeTimer(std::function<void()> handler) override
    {
        return std::make_unique<SystemTimer>(std::move(handler));
    }
    void runAfter(double seconds, const platform::DispatchQueue& queue, std::function<void()> block) override
    {
        dispatch_after_seconds(seconds, queue, std::move(block));
    }
};

} // namespace

void QMClock::runAfter(double seconds, const platform::DispatchQueue& queue, std::function<void()> block)
{
    const auto delay = std::chrono::milliseconds(qint64(std::max(0.0, seconds) * 1000));
    schedule(monotonicNow() + delay, [queue, block = std::move(block)] { queue.sync(block); });
}

std::shared_ptr<QMClock> QMClock::system()
{
    static const std::shared_ptr<QMClock> clock = std::make_shared<SystemClock>();
    return clock;
}

QDateTime QMClock::currentDateUtc()
{
    return platform::WallClock::nowUtc();
}

QDateTime QMClock::currentDateLocal()
{
    return platform::WallClock::nowLocal();
}

QDate QMClock::today()
{
    return platform::WallClock::today();
}

qint64 QMClock::currentMSecsSinceEpoch()
{
    return platform::WallClock::nowMSecsSinceEpoch();
}
