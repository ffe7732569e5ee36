// Short texts describing a reminder for the user interface.

#include "core/entities/Reminders/QMReminder.h"

#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Dates/QMCalendar.h"

#include <QLocale>
#include <QStringList>

#include <array>

namespace {

// Turns a reminder's recurrence bits and its time into text for display. A pattern is first
// checked for the whole week, then for Monday to Friday, and what is left is walked bit by bit
// through this table and labelled. The table's order is therefore the order of the labels, and its
// first seven entries must run from Monday to Sunday, because index + 1 serves as Qt's weekday
// number.
constexpr std::array<qint64, 9> kOptionOrder = {
    QMReminderRecurrenceMonday,
    QMReminderRecurrenceTuesday,
    QMReminderRecurrenceWednesday,
    QMReminderRecurrenceThursday,
    QMReminderRecurrenceFriday,
    QMReminderRecurrenceSaturday,
    QMReminderRecurrenceSunday,
    QMReminderRecurrenceStartOfMonth,
    QMReminderRecurrenceEndOfMonth,
};

// The locale's short stand-alone name of a weekday (Qt numbers Monday 1 to
// Sunday 7).
QString shortWeekdaySymbol(int qtWeekday)
{
    return QMCalendar::current().locale().standaloneDayName(qtWeekday, QLocale::ShortFormat);
}

} // namespace

void QMReminder::enumerateRecurrenceOptions(qint64 value, const std::function<void(qint64)>& block)
{
    // Bits outside the table are dropped: 0x3C1 reports 0x001, 0x040, 0x080 and 0x100, and its
    // 0x200 goes unseen.
    for (const qint64 option : kOptionOrder) {
        if (value & option)
            block(option);
    }
}

QString QMReminder::shortDescriptionForRecurrenceOption(qint64 option)
{
    // With several bits set, the first in table order wins: 0x41 gives Monday, not Sunday.
    for (int i = 0; i < 7; ++i) {
        if (option & kOptionOrder[size_t(i)])
            return shortWeekdaySymbol(i + 1);
    }
    if (option & QMReminderRecurrenceStartOfMonth)
        return QMCoreLocalizedString(
            QStringLiteral("First"), QStringLiteral("A very short representation of 'the first day of the month'"));
    if (option & QMReminderRecurrenceEndOfMonth)
        return QMCoreLocalizedString(
            QStringLiteral("Last"), QStringLiteral("A very short representation of 'the last day of the month'"));
    return QString();
}

QString QMReminder::recurrenceSummary() const
{
    qint64 value = recurrence();
    // Days of the month add nothing to a full week, so 0xFF reads the same as 0x7F.
    if ((value & QMReminderRecurrenceEveryDay) == QMReminderRecurrenceEveryDay)
        return QMCoreLocalizedString(
            QStringLiteral("Daily"), QStringLiteral("Indicating that a reminder happens every day"));
    QStringList parts;
    if ((value & QMReminderRecurrenceWeekdays) == QMReminderRecurrenceWeekdays) {
        parts.append(QMCoreLocalizedString(
            QStringLiteral("Weekdays"), QStringLiteral("Indicating that a reminder happens every weekday")));
        // Cleared so that the five days are not listed again: 0x5F leaves 0x40 and gives Weekdays,
        // then Sunday.
        value &= ~qint64(QMReminderRecurrenceWeekdays);
    }
    enumerateRecurrenceOptions(
        value, [&](qint64 option) { parts.append(shortDescriptionForRecurrenceOption(option)); });
    // Reached with no bits at all and also with only unknown ones, such as 0x200.
    if (parts.isEmpty())
        parts.append(QMCoreLocalizedString(
            QStringLiteral("Never"), QStringLiteral("Indicating that a reminder happens... never.")));
    return parts.join(QStringLiteral(", "));
}

QString QMReminder::timeSummary() const
{
    // One formatting locale for all reminders, made on first use.
    static const QLocale formatter = QMCalendar::current().locale();
    const QTime time(int(hour()), int(minute()), 0);
    return formatter.toString(time, QLocale::ShortFormat);
}

QString QMReminder::schedulingSummary() const
{
    return QStringLiteral("%1 - %2").arg(timeSummary(), recurrenceSummary());
}
