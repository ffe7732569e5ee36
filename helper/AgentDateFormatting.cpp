// The helper's date texts: a relative day or the short date, then the short time, in the user's
// locale and zone.
#include "AgentDateFormatting.h"

#include "core/foundation/Dates/QMRelativeDateFormatting.h"

#include <QTimeZone>

#include <unicode/datefmt.h>
#include <unicode/reldatefmt.h>
#include <unicode/timezone.h>
#include <unicode/udisplaycontext.h>
#include <unicode/unistr.h>

#include <memory>

namespace {

QString fromICU(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// "Yesterday", "Today", "Tomorrow" in the locale, capitalised as the start
// of a sentence; empty for any other distance.
QString relativeDay(qint64 days, const icu::Locale& locale)
{
    UDateDirection direction;
    switch (days) {
    case -1:
        direction = UDAT_DIRECTION_LAST;
        break;
    case 0:
        direction = UDAT_DIRECTION_THIS;
        break;
    case 1:
        direction = UDAT_DIRECTION_NEXT;
        break;
    default:
        return QString();
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(
        locale, nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_FOR_BEGINNING_OF_SENTENCE, status);
    if (U_FAILURE(status))
        return QString();
    icu::UnicodeString text;
    formatter.format(direction, UDAT_ABSOLUTE_DAY, text, status);
    return U_SUCCESS(status) ? fromICU(text) : QString();
}

} // namespace

QString agentRelativeShortDateTime(const QDateTime& date, const QDateTime& now, const QLocale& locale)
{
    if (!date.isValid())
        return QString();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const icu::Locale icuLocale(icuLocaleIdentifier(locale).constData());
    const icu::UnicodeString zoneName = icu::UnicodeString::fromUTF8(QTimeZone::systemTimeZoneId().constData());
    std::unique_ptr<icu::DateFormat> timeFormat(
        icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, icuLocale));
    std::unique_ptr<icu::DateFormat> dateFormat(
        icu::DateFormat::createDateInstance(icu::DateFormat::kShort, icuLocale));
    if (!timeFormat || !dateFormat)
        return QLocale(locale).toString(date.toTimeZone(zone), QLocale::ShortFormat);
    timeFormat->adoptTimeZone(icu::TimeZone::createTimeZone(zoneName));
    dateFormat->adoptTimeZone(icu::TimeZone::createTimeZone(zoneName));
    icu::UnicodeString timeText;
    timeFormat->format(UDate(date.toMSecsSinceEpoch()), timeText);
    const qint64 days = now.toTimeZone(zone).date().daysTo(date.toTimeZone(zone).date());
    QString day = relativeDay(days, icuLocale);
    if (day.isEmpty()) {
        icu::UnicodeString dateText;
        dateFormat->format(UDate(date.toMSecsSinceEpoch()), dateText);
        day = fromICU(dateText);
    }
    return day + QStringLiteral(", ") + fromICU(timeText);
}
