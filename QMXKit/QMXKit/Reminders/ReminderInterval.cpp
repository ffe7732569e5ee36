// The version-1 reminder interval: read from and written to the old settings keys, with its date
// components.
#include "QMXKit/Reminders/ReminderInterval.h"

#include "QMXKit/Extensions/QMXFoundationAdditions.h"

#include "platform/defaults/UserDefaults.h"

#include <QTimeZone>

#include <functional>

// Holds one repeating interval and moves it between the version-1 settings and typed fields. Both
// readers go through one lookup routine that fills a default interval key by key, so a missing key
// leaves its default. The base date is an instant and the base calendar carries the zone it was
// written in; the two together give the wall-clock time a reminder keeps. Setting the unit folds
// the old week value into week of year, so the writer, the texts and the date components see the
// folded one.
QMCalendar QMXGregorianCalendar(const QTimeZone& zone)
{
    return QMCalendar(QCalendar::System::Gregorian, QLocale::system(), zone);
}

namespace {

// An invalid variant stands for an absent key, so the same code serves a map and a preferences
// suite.
ReminderInterval intervalFromLookup(const std::function<QVariant(const QString&)>& lookup)
{
    ReminderInterval interval;
    if (const QVariant unit = lookup(QMXRemindersFrequencyKey); unit.isValid())
        interval.setCalendarUnit(unit.toULongLong());
    if (const QVariant value = lookup(QMXRemindersIntervalKey); value.isValid())
        interval.setIntervalValue(value.toULongLong());
    if (const QVariant period = lookup(QMXRemindersValidPeriodKey); period.isValid())
        interval.setValidReminderPeriod(period.toDouble());
    // A value that does not convert to a valid date is treated like an absent one, and
    // ReminderCalculator gives no date for such an interval.
    if (const QVariant date = lookup(QMXRemindersBaseDateKey); date.isValid() && date.toDateTime().isValid())
        interval.setBaseDate(date.toDateTime());
    if (const QVariant zone = lookup(QMXRemindersBaseDateTimezoneKey); zone.isValid()) {
        // A name the system does not know makes an invalid zone; the base calendar then stays
        // unset.
        const QTimeZone timeZone(zone.toString().toUtf8());
        if (timeZone.isValid())
            interval.setBaseCalendar(QMXGregorianCalendar(timeZone));
    }
    return interval;
}

} // namespace

ReminderInterval ReminderInterval::reminderIntervalFromUserDefaults(const QVariantMap& settings)
{
    return intervalFromLookup([&](const QString& key) { return settings.value(key); });
}

ReminderInterval ReminderInterval::reminderIntervalFromUserDefaults(const platform::UserDefaults& settings)
{
    return intervalFromLookup([&](const QString& key) { return settings.objectForKey(key); });
}

// The three numbers are written even when they are 0. Keys are only inserted, so a date or zone
// already in the map stays when this interval has none.
void ReminderInterval::writeToV1PropertyList(QVariantMap& plist) const
{
    plist.insert(QMXRemindersFrequencyKey, qulonglong(m_calendarUnit));
    plist.insert(QMXRemindersIntervalKey, qulonglong(m_intervalValue));
    plist.insert(QMXRemindersValidPeriodKey, m_validReminderPeriod);
    if (m_baseDate)
        plist.insert(QMXRemindersBaseDateKey, *m_baseDate);
    if (m_baseCalendar && m_baseCalendar->timeZone().isValid())
        plist.insert(QMXRemindersBaseDateTimezoneKey, QString::fromUtf8(m_baseCalendar->timeZone().id()));
}

void ReminderInterval::setCalendarUnit(unsigned long unit)
{
    // The only place the unit is set, which is why calendarUnit() never returns 256. Other values
    // are kept as given, unknown ones too.
    m_calendarUnit = unit == QMXCalendarUnitWeek ? QMXCalendarUnitWeekOfYear : unit;
}

std::optional<QDateTime> ReminderInterval::baseDateInCurrentTimeZone() const
{
    if (!m_baseDate)
        return std::nullopt;
    // Without a base calendar the date is read in local time, so it keeps its instant.
    const QDateTime wallClock
        = m_baseCalendar ? m_baseDate->toTimeZone(m_baseCalendar->timeZone()) : m_baseDate->toLocalTime();
    // Same date and time, usually another instant: 07:15 in Berlin becomes 07:15 in New York,
    // which in June is six hours later.
    return QDateTime(wallClock.date(), wallClock.time(), QTimeZone::systemTimeZone());
}

std::optional<QMap<QString, qint64>> ReminderInterval::dateComponents() const
{
    const std::optional<QString> key = QMXKeyForCalendarUnit(m_calendarUnit);
    if (!key)
        return std::nullopt;
    return QMap<QString, qint64> { { *key, qint64(m_intervalValue) } };
}

QString ReminderInterval::stringValue() const
{
    // Only 1 takes the singular, so zero reads "0 days".
    const bool one = m_intervalValue == 1;
    QString word;
    switch (m_calendarUnit) {
    case QMXCalendarUnitYear:
        word = one ? QStringLiteral("year") : QStringLiteral("years");
        break;
    case QMXCalendarUnitMonth:
        word = one ? QStringLiteral("month") : QStringLiteral("months");
        break;
    case QMXCalendarUnitDay:
        word = one ? QStringLiteral("day") : QStringLiteral("days");
        break;
    case QMXCalendarUnitHour:
        word = one ? QStringLiteral("hour") : QStringLiteral("hours");
        break;
    case QMXCalendarUnitMinute:
        word = one ? QStringLiteral("minute") : QStringLiteral("minutes");
        break;
    case QMXCalendarUnitSecond:
        word = one ? QStringLiteral("second") : QStringLiteral("seconds");
        break;
    case QMXCalendarUnitWeek:
    case QMXCalendarUnitWeekOfMonth:
    case QMXCalendarUnitWeekOfYear:
        word = one ? QStringLiteral("week") : QStringLiteral("weeks");
        break;
    default:
        break;
    }
    return QStringLiteral("%1 %2").arg(m_intervalValue).arg(word);
}

QString ReminderInterval::description() const
{
    const QString date = m_baseDate ? m_baseDate->toString(Qt::ISODate) : QStringLiteral("(null)");
    const QString zone = m_baseCalendar ? QString::fromUtf8(m_baseCalendar->timeZone().id()) : QStringLiteral("(null)");
    // Each call fills the lowest markers still open, so the calls must follow the order %1 to %6;
    // the two-string call fills %4 and %5 at once.
    return QStringLiteral("%1 (unit:%2 interval:%3 baseDate:%4 timezone:%5 period:%6)")
        .arg(stringValue())
        .arg(m_calendarUnit)
        .arg(m_intervalValue)
        .arg(date, zone)
        .arg(m_validReminderPeriod, 0, 'f', 6);
}
