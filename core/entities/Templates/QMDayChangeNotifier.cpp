// The day change notifier: its timer to the next local midnight, capped at `maximumWait`, re-
// checking day and zone.
#include "core/entities/Templates/QMDayChangeNotifier.h"

#include "core/foundation/Scheduling/QMClock.h"
#include "core/foundation/Scheduling/QMDispatchAfter.h"
#include "core/foundation/Dates/QMCalendar.h"

#include <QLocale>

#include <algorithm>
#include <mutex>

namespace {

// The instant is moved into `zone` before its date is taken, so one instant can give different
// days: 2024-03-01 23:30 UTC is "2024-03-02" in a zone two hours ahead.
QString dayIn(const QDateTime& now, const QTimeZone& zone)
{
    return now.toTimeZone(zone).date().toString(Qt::ISODate);
}

} // namespace

// Held by shared pointer so that a pending timer can refer to it weakly and find out whether the
// notifier still exists.
struct QMDayChangeNotifier::State : std::enable_shared_from_this<State> {
    std::function<void()> handler;
    Environment environment;
    std::mutex mutex;
    quint64 generation = 0;
    QString day;

    void check()
    {
        const QDateTime now = environment.now();
        const QTimeZone zone = environment.zone();
        const QString today = dayIn(now, zone);
        bool changed = false;
        quint64 armed = 0;
        {
            std::lock_guard lock(mutex);
            // The first check finds `day` empty and only records the starting day; the handler can
            // run from the second check on.
            changed = !day.isEmpty() && today != day;
            day = today;
            // Each check takes a new number, which voids every timer armed earlier, so repeated
            // rearm() calls don't build up parallel chains of timers.
            armed = ++generation;
        }
        // Runs after the lock is released, because the handler may call rearm(), which locks the
        // same non-recursive mutex. In that case the nested check has the newer number, and the
        // timer armed below does nothing when it fires.
        if (changed && handler)
            handler();
        std::weak_ptr<State> weak = weak_from_this();
        environment.schedule(delayUntilNextCheck(now, zone), [weak, armed] {
            const std::shared_ptr<State> self = weak.lock();
            if (!self)
                return;
            {
                std::lock_guard lock(self->mutex);
                if (armed != self->generation)
                    return;
            }
            self->check();
        });
    }
};

QMDayChangeNotifier::Environment QMDayChangeNotifier::defaultEnvironment()
{
    return {
        [] { return QMClock::currentDateLocal(); },
        [] { return QTimeZone::systemTimeZone(); },
        [](std::chrono::milliseconds delay, std::function<void()> block) {
            dispatch_after_seconds(
                std::chrono::duration<double>(delay).count(), platform::DispatchQueue::main(), std::move(block));
        },
    };
}

QMDayChangeNotifier::QMDayChangeNotifier(std::function<void()> handler, Environment environment)
    : m_state(std::make_shared<State>())
{
    m_state->handler = std::move(handler);
    m_state->environment = std::move(environment);
    // Must come last: check() calls the environment's functions and needs the shared owner to
    // exist for weak_from_this().
    m_state->check();
}

QMDayChangeNotifier::~QMDayChangeNotifier() = default;

void QMDayChangeNotifier::rearm()
{
    m_state->check();
}

std::chrono::milliseconds QMDayChangeNotifier::delayUntilNextCheck(const QDateTime& now, const QTimeZone& zone)
{
    const QMCalendar calendar(QCalendar::System::Gregorian, QLocale::c(), zone);
    const std::optional<QDateTime> tomorrow = calendar.dateByAdding(QMCalendarUnit::day, 1, now);
    if (!tomorrow)
        return maximumWait;
    // Measured to the start of the next calendar day rather than by adding 24 hours, so days
    // lengthened or shortened by a clock change still end at their own midnight.
    const qint64 untilMidnight = now.msecsTo(calendar.startOfDay(*tomorrow));
    // At 23:50 the wait is ten minutes; at 20:00 the four hours are cut to fifteen minutes, and
    // the check then simply arms again. The lower bound keeps a zero or negative difference from
    // being passed to the scheduler.
    return std::clamp(std::chrono::milliseconds(untilMidnight), std::chrono::milliseconds(1), maximumWait);
}
