#include "QMCore/Timing/QMTimingClock.h"

#include "QMCore/Timing/QMDispatchAfter.h"

namespace {

class QMSystemTimingClock final : public QMTimingClock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    void runAfter(double seconds, const platform::DispatchQueue& queue, std::function<void()> block) override
    {
        dispatch_after_seconds(seconds, queue, std::move(block));
    }
};

} // namespace

std::shared_ptr<QMTimingClock> QMTimingClock::system()
{
    static const std::shared_ptr<QMTimingClock> clock = std::make_shared<QMSystemTimingClock>();
    return clock;
}
