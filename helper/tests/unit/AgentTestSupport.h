#pragma once
// Fakes for the helper's tests: the two clocks (the wall clock and the
// timers' clock, which stands still while the machine sleeps), the stored
// reminders, the system events raised by hand and the machine's time zone.

#include "AgentReminderSchedule.h"
#include "AgentSystemEvents.h"

#include "platform/ui/testing/FakeUiClock.h"

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace agenttest {

// The wall clock follows the timers' clock, plus what sleep and jumps add.
class TestClocks {
public:
    explicit TestClocks(QDateTime start)
        : m_start(std::move(start))
        , m_timersStart(timers.now())
    {
    }
    QDateTime wallNow() const
    {
        const auto ran = std::chrono::duration_cast<std::chrono::milliseconds>(timers.now() - m_timersStart);
        return m_start.addMSecs(ran.count() + m_extra.count());
    }
    void advance(std::chrono::milliseconds by) { timers.advance(by); }
    // The machine sleeps: only the wall clock moves.
    void sleep(std::chrono::milliseconds by) { m_extra += by; }
    // Someone sets the clock.
    void jump(std::chrono::milliseconds by) { m_extra += by; }

    platform::uitest::FakeUiClock timers;

private:
    QDateTime m_start;
    platform::UiClock::TimePoint m_timersStart;
    std::chrono::milliseconds m_extra { 0 };
};

class FakeReminderSchedule : public AgentReminderSchedule {
public:
    bool enabled = true;
    QList<std::shared_ptr<QMReminder>> list;
    int switches = 0;

    bool remindersAreEnabled() const override { return enabled; }
    void setRemindersAreEnabled(bool on) override
    {
        enabled = on;
        ++switches;
    }
    QList<std::shared_ptr<QMReminder>> reminders() const override { return list; }
    QList<std::shared_ptr<QMReminder>> enabledReminders() const override
    {
        QList<std::shared_ptr<QMReminder>> result;
        if (enabled)
            for (const auto& reminder : list)
                if (reminder->enabled())
                    result.append(reminder);
        return result;
    }
    QList<std::shared_ptr<QMReminder>> sortedEnabledReminders() const override
    {
        QList<std::shared_ptr<QMReminder>> result = enabledReminders();
        std::stable_sort(result.begin(), result.end(), [](const auto& a, const auto& b) {
            return a->nextOccurrence().value_or(QDateTime()) < b->nextOccurrence().value_or(QDateTime());
        });
        return result;
    }
};

class ManualSystemEvents : public AgentSystemEvents {
public:
    void fire(const QString& name) { raise(name); }
};

inline std::shared_ptr<QMReminder> reminderAt(int hour, int minute, qint64 recurrence = QMReminderRecurrenceEveryDay)
{
    auto reminder = std::make_shared<QMReminder>();
    reminder->setHour(hour);
    reminder->setMinute(minute);
    reminder->setRecurrence(recurrence);
    reminder->setEnabled(true);
    return reminder;
}

// The machine's zone for the test's length.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
        : m_saved(qgetenv("TZ"))
        , m_hadZone(qEnvironmentVariableIsSet("TZ"))
    {
        set(zone);
    }
    ~ScopedTimeZone()
    {
        if (m_hadZone)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        tzset();
    }
    void set(const char* zone)
    {
        qputenv("TZ", zone);
        tzset();
    }

private:
    QByteArray m_saved;
    bool m_hadZone;
};

} // namespace agenttest
