// The reminder alarm: one timer for the next occurrence, re-armed after firing, clock, zone and
// wake events, and reminder changes.
#include "ReminderAlarm.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/DistributedNotificationCenter.h"

#include <chrono>

namespace {
// The longest single wait; a later date is reached in several.
constexpr qint64 kLongestWaitMilliseconds = 24LL * 3600 * 1000;

} // namespace

ReminderAlarm::ReminderAlarm(std::shared_ptr<AgentReminderSchedule> manager, Fired fired, Dependencies dependencies)
    : m_manager(std::move(manager))
    , m_fired(std::move(fired))
    , m_dependencies(std::move(dependencies))
{
}

ReminderAlarm::~ReminderAlarm()
{
    stop();
}

QDateTime ReminderAlarm::now() const
{
    return m_dependencies.now ? m_dependencies.now() : QMClock::currentDateUtc();
}

platform::UiClock& ReminderAlarm::clock() const
{
    return m_dependencies.clock ? *m_dependencies.clock : platform::UiClock::system();
}

void ReminderAlarm::start()
{
    if (m_isStarted)
        return;
    m_isStarted = true;
    if (m_dependencies.makeSystemEvents) {
        m_systemEvents = m_dependencies.makeSystemEvents();
        if (m_systemEvents)
            m_systemEvents->setHandler([this](const QString& name) { alarmInvalidatingSystemEventOccurred(name); });
    }
    if (m_dependencies.observeDistributedNotifications) {
        m_remindersChangedObserver = platform::DistributedNotificationCenter::defaultCenter().addObserver(
            QuillmarkRemindersDidChangeNotification, platform::DispatchQueue::main().executor(),
            [this](const platform::DistributedNotification&) { reminderSettingsChanged(); });
    }
    reset();
}

void ReminderAlarm::stop()
{
    if (!m_isStarted)
        return;
    m_isStarted = false;
    m_systemEvents.reset();
    m_remindersChangedObserver.reset();
    m_nextAlarmDate.reset();
    m_isSnoozing = false;
    cancelTimer();
}

void ReminderAlarm::reset()
{
    resetFromDate(std::nullopt);
}

void ReminderAlarm::resetFromDate(const std::optional<QDateTime>& date)
{
    cancelTimer();
    m_isSnoozing = false;
    if (!m_isStarted)
        return;
    const QDateTime from = date.value_or(now());
    const QList<std::shared_ptr<QMReminder>> reminders
        = m_manager ? m_manager->reminders() : QList<std::shared_ptr<QMReminder>>();
    std::shared_ptr<QMReminder> reminder = QMReminder::nextEnabledReminderFromArray(reminders, from);
    std::optional<QDateTime> when;
    if (reminder)
        when = reminder->nextOccurrenceAfterDate(from);
    scheduleNextAlarm(when, reminder);
}

void ReminderAlarm::snoozeForTimeInterval(double seconds)
{
    if (!m_isStarted)
        return;
    cancelTimer();
    m_isSnoozing = true;
    scheduleNextAlarm(now().addMSecs(qint64(seconds * 1000)), m_lastFiredReminder);
    DLog("Snoozing for %f seconds", seconds);
}

void ReminderAlarm::scheduleNextAlarm(const std::optional<QDateTime>& date, std::shared_ptr<QMReminder> reminder)
{
    m_nextAlarmDate = date;
    m_nextScheduledReminder = std::move(reminder);
    if (!date)
        return;
    armTimer();
    DLog("Next reminder scheduled for %@", date->toString(Qt::ISODate));
}

void ReminderAlarm::armTimer()
{
    cancelTimer();
    if (!m_nextAlarmDate)
        return;
    // A date already past fires at once.
    const qint64 wait = std::clamp<qint64>(now().msecsTo(*m_nextAlarmDate), 0, kLongestWaitMilliseconds);
    m_alarmTimer = clock().schedule(std::chrono::milliseconds(wait), this, [this] { alarmTimerFired(); });
}

void ReminderAlarm::cancelTimer()
{
    if (m_alarmTimer) {
        m_alarmTimer->cancel();
        m_alarmTimer.reset();
    }
}

void ReminderAlarm::alarmTimerFired()
{
    m_alarmTimer.reset();
    if (!m_nextAlarmDate)
        return;
    // One piece of a long wait ended: wait on.
    if (now() < *m_nextAlarmDate) {
        armTimer();
        return;
    }
    const QDateTime fired = *m_nextAlarmDate;
    m_lastFiredReminder = m_nextScheduledReminder;
    m_nextScheduledReminder.reset();
    m_isSnoozing = false;
    if (m_fired)
        m_fired(*this);
    // From the time just fired, not from now.
    resetFromDate(fired);
}

void ReminderAlarm::alarmInvalidatingSystemEventOccurred(const QString& eventName)
{
    DLog("Alarm invalidating system event: %@", eventName);
    if (!m_isStarted)
        return;
    if (!m_isSnoozing) {
        reset();
        return;
    }
    // The snooze ends at the same wall-clock time.
    armTimer();
}

void ReminderAlarm::reminderSettingsChanged()
{
    reset();
}
