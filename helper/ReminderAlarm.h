#pragma once
// The helper's one armed timer for the writing reminders: it always waits
// for the single next occurrence of any enabled reminder, tells its target
// when the time comes, then arms itself for the next one, counted from the
// time just fired. It re-arms after the clock is set, the time zone
// changes or the machine wakes (a reminder time that passed during sleep
// does not fire; a snooze keeps its wall-clock end), and whenever the
// reminders change in any process.
//
// At most one timer is armed: arming always cancels the previous one.
// Long waits are armed in pieces of at most a day, so a timer never holds
// a delay its clock cannot represent.
//
// Main thread only.

#include "AgentReminderSchedule.h"
#include "AgentSystemEvents.h"

#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/ui/UiClock.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class ReminderAlarm : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        // The wall clock (UTC); the system's when empty.
        std::function<QDateTime()> now;
        // Timers; the system's when null.
        platform::UiClock* clock = nullptr;
        // Made at start, dropped at stop; none when empty.
        std::function<std::unique_ptr<AgentSystemEvents>()> makeSystemEvents;
        // Whether start observes the distributed reminders-changed notification.
        bool observeDistributedNotifications = true;
    };

    // Called with the alarm when it fires.
    using Fired = std::function<void(ReminderAlarm& alarm)>;

    ReminderAlarm(std::shared_ptr<AgentReminderSchedule> manager, Fired fired, Dependencies dependencies);
    ReminderAlarm(std::shared_ptr<AgentReminderSchedule> manager, Fired fired)
        : ReminderAlarm(std::move(manager), std::move(fired), Dependencies())
    {
    }
    ~ReminderAlarm() override;

    void start();
    void stop();
    // resetFromDate with now.
    void reset();
    // Arms for the earliest enabled occurrence after `date` (now when absent).
    void resetFromDate(const std::optional<QDateTime>& date);
    // Fires again for the last fired reminder `seconds` from now.
    void snoozeForTimeInterval(double seconds);

    bool isStarted() const { return m_isStarted; }
    bool isSnoozing() const { return m_isSnoozing; }
    std::optional<QDateTime> nextAlarmDate() const { return m_nextAlarmDate; }
    std::shared_ptr<QMReminder> lastFiredReminder() const { return m_lastFiredReminder; }
    std::shared_ptr<QMReminder> nextScheduledReminder() const { return m_nextScheduledReminder; }
    const std::shared_ptr<AgentReminderSchedule>& manager() const { return m_manager; }
    // The alarm's wall clock now.
    QDateTime currentDate() const { return now(); }
    bool hasArmedTimer() const { return m_alarmTimer && m_alarmTimer->isActive(); }

    // A clock, zone or wake event (its name is logged).
    void alarmInvalidatingSystemEventOccurred(const QString& eventName);
    // The reminders changed somewhere.
    void reminderSettingsChanged();

private:
    void scheduleNextAlarm(const std::optional<QDateTime>& date, std::shared_ptr<QMReminder> reminder);
    void armTimer();
    void cancelTimer();
    void alarmTimerFired();
    QDateTime now() const;
    platform::UiClock& clock() const;

    std::shared_ptr<AgentReminderSchedule> m_manager;
    Fired m_fired;
    Dependencies m_dependencies;
    bool m_isStarted = false;
    std::unique_ptr<platform::UiClock::Timer> m_alarmTimer;
    bool m_isSnoozing = false;
    std::optional<QDateTime> m_nextAlarmDate;
    std::shared_ptr<QMReminder> m_lastFiredReminder;
    std::shared_ptr<QMReminder> m_nextScheduledReminder;
    std::unique_ptr<AgentSystemEvents> m_systemEvents;
    platform::ObserverToken m_remindersChangedObserver;
};
