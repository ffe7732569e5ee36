// The repeater: calling a handler at once and then every interval on the shared queue until
// stopped.
#include "core/foundation/Scheduling/QMDispatchRepeater.h"

#include "core/foundation/Scheduling/QMDispatchAfter.h"

#include <chrono>
#include <cmath>
#include <limits>

// Hands out one function-local static serial queue, so a slow handler delays the ticks of the
// other repeaters. create() builds the object first and arms its timer in a second step, because
// weak_from_this() is empty until a shared_ptr owns the object. A tick locks that weak pointer and
// keeps the repeater alive while its handler runs; stop() and the destructor cancel the timer.
platform::DispatchQueue QMRepeatingTimerQueue()
{
    static const platform::DispatchQueue queue = platform::DispatchQueue::serial(QMRepeatingTimerQueueLabel);
    return queue;
}

int64_t QMDispatchRepeater::leewayMilliseconds(double interval, double tolerance)
{
    // With no tolerance, an interval of 0.5 s gives 0.5 * 100 = 50 ms; a tolerance of 0.02 s gives
    // 20 ms whatever the interval.
    const double milliseconds = tolerance != 0 ? tolerance * 1000 : interval * 100;
    // Converting NaN or an out-of-range double to int64_t is undefined. The negated comparison
    // catches NaN too, which ends up as 0.
    if (!(std::fabs(milliseconds) < 9.2e18))
        return milliseconds > 0 ? std::numeric_limits<int64_t>::max() : 0;
    return static_cast<int64_t>(milliseconds);
}

QMDispatchRepeater::QMDispatchRepeater(Passkey, double interval, double tolerance, Handler handler)
    : m_handler(std::move(handler))
    , m_interval(interval)
    , m_leewayMilliseconds(leewayMilliseconds(interval, tolerance))
{
}

std::shared_ptr<QMDispatchRepeater> QMDispatchRepeater::create(double interval, double tolerance, Handler handler)
{
    auto repeater = std::make_shared<QMDispatchRepeater>(Passkey {}, interval, tolerance, std::move(handler));
    repeater->start();
    return repeater;
}

void QMDispatchRepeater::start()
{
    // The platform timer does not model leeway; the value is kept for callers
    // that report it.
    std::weak_ptr<QMDispatchRepeater> weakSelf = weak_from_this();
    m_timer.emplace(
        platform::DispatchTimer::repeating(QMRepeatingTimerQueue(), QMNanosecondsFromSeconds(m_interval), [weakSelf] {
            if (std::shared_ptr<QMDispatchRepeater> self = weakSelf.lock()) {
                if (self->m_handler)
                    self->m_handler();
            }
        }));
    m_timer->start(std::chrono::nanoseconds::zero());
}

void QMDispatchRepeater::stop()
{
    if (m_timer)
        m_timer->cancel();
}

QMDispatchRepeater::~QMDispatchRepeater()
{
    stop();
}
