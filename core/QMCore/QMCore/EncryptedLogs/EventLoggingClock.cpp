/*
 * Implements the clock on steady_clock, the UTC system date and the background dispatch queue,
 * with one instance shared by the whole process.
 */
#include "QMCore/EncryptedLogs/EventLoggingClock.h"

#include "platform/dispatch/DispatchQueue.h"

namespace {

class SystemClock : public EventLoggingClock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    QDateTime currentDate() const override { return QDateTime::currentDateTimeUtc(); }
    void schedule(TimePoint at, std::function<void()> block) override
    {
        // The queue takes a delay, so the absolute time is turned into the time left from now.
        platform::DispatchQueue::global(platform::QualityOfService::Background)
            .after(at - std::chrono::steady_clock::now(), std::move(block));
    }
};

} // namespace

std::shared_ptr<EventLoggingClock> EventLoggingClock::system()
{
    static const std::shared_ptr<EventLoggingClock> clock = std::make_shared<SystemClock>();
    return clock;
}
