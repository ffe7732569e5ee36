#pragma once
// The version-1 reminder settings: one repeating interval (every so many
// calendar units from a base date, optionally repeating inside a daily
// window). Read from the old settings keys so they can be turned into
// current reminders (QMXReminderMigrator1_to_2) and their next time computed
// (ReminderCalculator).
//
// Calendar units are the classic bit values: era 2, year 4, month 8, day 16,
// hour 32, minute 64, second 128, week 256, weekday 512, weekday ordinal
// 1024, quarter 2048, week of month 4096, week of year 8192.

#include "qmxkit_export.h"
#include "core/foundation/Dates/QMCalendar.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace platform {
class UserDefaults;
}

inline const QString QMXRemindersFrequencyKey = QStringLiteral("RemindersFrequency");
inline const QString QMXRemindersIntervalKey = QStringLiteral("RemindersInterval");
inline const QString QMXRemindersValidPeriodKey = QStringLiteral("RemindersValidPeriod");
inline const QString QMXRemindersBaseDateKey = QStringLiteral("RemindersBaseDate");
inline const QString QMXRemindersBaseDateTimezoneKey = QStringLiteral("RemindersBaseDateTimezone");

enum QMXCalendarUnit : unsigned long {
    QMXCalendarUnitEra = 2,
    QMXCalendarUnitYear = 4,
    QMXCalendarUnitMonth = 8,
    QMXCalendarUnitDay = 16,
    QMXCalendarUnitHour = 32,
    QMXCalendarUnitMinute = 64,
    QMXCalendarUnitSecond = 128,
    QMXCalendarUnitWeek = 256,
    QMXCalendarUnitWeekday = 512,
    QMXCalendarUnitWeekdayOrdinal = 1024,
    QMXCalendarUnitQuarter = 2048,
    QMXCalendarUnitWeekOfMonth = 4096,
    QMXCalendarUnitWeekOfYear = 8192,
};

class QMXKIT_EXPORT ReminderInterval {
public:
    ReminderInterval() = default;

    // A new interval from the five version-1 keys, each taken only when
    // present; a zone name gives a Gregorian calendar in that zone.
    static ReminderInterval reminderIntervalFromUserDefaults(const QVariantMap& settings);
    static ReminderInterval reminderIntervalFromUserDefaults(const platform::UserDefaults& settings);

    // Unit, interval and period as numbers, the base date when set, and the
    // base calendar's zone name when there is one.
    void writeToV1PropertyList(QVariantMap& plist) const;

    unsigned long calendarUnit() const { return m_calendarUnit; }
    // The old week unit (256) is kept as week of year (8192).
    void setCalendarUnit(unsigned long unit);
    unsigned long intervalValue() const { return m_intervalValue; }
    void setIntervalValue(unsigned long value) { m_intervalValue = value; }
    const std::optional<QDateTime>& baseDate() const { return m_baseDate; }
    void setBaseDate(const std::optional<QDateTime>& date) { m_baseDate = date; }
    const std::optional<QMCalendar>& baseCalendar() const { return m_baseCalendar; }
    void setBaseCalendar(const std::optional<QMCalendar>& calendar) { m_baseCalendar = calendar; }
    // Seconds of the daily window in which reminders repeat; 0 = none.
    double validReminderPeriod() const { return m_validReminderPeriod; }
    void setValidReminderPeriod(double seconds) { m_validReminderPeriod = seconds; }

    // The base date's wall-clock time (as read in the base calendar) in the
    // current zone; none without a base date.
    std::optional<QDateTime> baseDateInCurrentTimeZone() const;
    // Only the unit's date-component field, set to the interval value; none
    // for a unit without a key.
    std::optional<QMap<QString, qint64>> dateComponents() const;
    // "2 days", "1 week"; the value and a blank for other units.
    QString stringValue() const;
    QString description() const;

private:
    unsigned long m_calendarUnit = 0;
    unsigned long m_intervalValue = 0;
    std::optional<QDateTime> m_baseDate;
    std::optional<QMCalendar> m_baseCalendar;
    double m_validReminderPeriod = 0;
};

// A Gregorian calendar in `zone` with the system locale.
QMXKIT_EXPORT QMCalendar QMXGregorianCalendar(const QTimeZone& zone);
