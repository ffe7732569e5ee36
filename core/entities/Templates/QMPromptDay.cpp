// Daily-prompt day strings: the shared "yyyy-MM-dd" formatter, and days to and from dates.
#include "core/entities/Templates/QMPromptDay.h"

#include "core/foundation/Dates/QMCalendar.h"

const QMDateFormatter& QMPromptDay::formatter()
{
    static const QMDateFormatter shared(QStringLiteral("yyyy-MM-dd"), QStringLiteral("en_US_POSIX"));
    return shared;
}

QString QMPromptDay::dayString(const QDateTime& date)
{
    return formatter().stringFromDate(QMCalendar::current().startOfDay(date));
}

std::optional<QDateTime> QMPromptDay::date(const QString& dayString)
{
    return formatter().dateFromString(dayString);
}
