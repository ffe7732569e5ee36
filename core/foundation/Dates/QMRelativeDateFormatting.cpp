// Relative date phrases and word capitalisation through ICU.
#include "core/foundation/Dates/QMRelativeDateFormatting.h"
#include "core/foundation/Text/QMICUString.h"

#include "core/foundation/Dates/QMCalendar.h"

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <array>
#include <utility>

namespace {

QString fromICU(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// The largest whole number of `unit`s that can be added to `from` without
// passing `to` (from <= to).
qint64 wholeUnitsBetween(const QMCalendar& calendar, QMCalendarUnit unit, QDateTime& from, const QDateTime& to)
{
    qint64 count = 0;
    for (;;) {
        // Each candidate is counted from the original start, not from the previous one, so short
        // months cause no drift: 31 January plus 2 months is 31 March, whereas stepping on from 29
        // February would give 29 March. A result that cannot be represented ends the count.
        const std::optional<QDateTime> next = calendar.dateByAdding(unit, count + 1, from);
        if (!next || *next > to)
            break;
        ++count;
    }
    // Moves the caller's cursor on, leaving only the remainder for the next smaller unit. The loop
    // already obtained a date for this count.
    if (count > 0)
        from = *calendar.dateByAdding(unit, count, from);
    return count;
}

} // namespace

QByteArray icuLocaleIdentifier(const QLocale& locale)
{
    if (locale.language() == QLocale::C)
        return QByteArrayLiteral("en_US_POSIX");
    return locale.name().toUtf8();
}

QString relativeDateTimePhrase(const QMCalendar& calendar, const QDateTime& date, const QDateTime& now)
{
    const bool past = date < now;
    QDateTime cursor = past ? date : now;
    const QDateTime end = past ? now : date;

    // Largest unit first, because each call advances `cursor`. From 1 June 2023 to 12 June 2024 at
    // the same time of day this gives 1 year, 0 months, 1 week and 4 days.
    const qint64 years = wholeUnitsBetween(calendar, QMCalendarUnit::year, cursor, end);
    const qint64 months = wholeUnitsBetween(calendar, QMCalendarUnit::month, cursor, end);
    const qint64 weeks = wholeUnitsBetween(calendar, QMCalendarUnit::weekOfYear, cursor, end);
    const qint64 days = wholeUnitsBetween(calendar, QMCalendarUnit::day, cursor, end);
    const qint64 seconds = cursor.secsTo(end);

    const std::array<std::pair<qint64, URelativeDateTimeUnit>, 7> parts { {
        { years, UDAT_REL_UNIT_YEAR },
        { months, UDAT_REL_UNIT_MONTH },
        { weeks, UDAT_REL_UNIT_WEEK },
        { days, UDAT_REL_UNIT_DAY },
        { seconds / 3600, UDAT_REL_UNIT_HOUR },
        { seconds / 60 % 60, UDAT_REL_UNIT_MINUTE },
        { seconds % 60, UDAT_REL_UNIT_SECOND },
    } };
    // Only the first non-zero part is used, so the span above becomes 1 year. Equal dates leave
    // every part at 0 and give a phrase of 0 seconds.
    qint64 amount = 0;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    for (const auto& [value, partUnit] : parts) {
        if (value != 0) {
            amount = value;
            unit = partUnit;
            break;
        }
    }

    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(icuLocaleIdentifier(calendar.locale()).constData());
    icu::RelativeDateTimeFormatter formatter(locale, nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString phrase;
    // The sign selects past or future. formatNumeric() keeps the number ("1 day ago") where
    // format() could answer "yesterday".
    formatter.formatNumeric(past ? -double(amount) : double(amount), unit, phrase, status);
    if (U_FAILURE(status))
        return {};
    return fromICU(phrase);
}

QString capitalizedWords(const QString& text, const QLocale& locale)
{
    icu::UnicodeString value = toICU(text);
    // Without a break iterator ICU finds the word starts by the locale's own rules: "in 3 months"
    // becomes "In 3 Months".
    value.toTitle(nullptr, icu::Locale(icuLocaleIdentifier(locale).constData()));
    return fromICU(value);
}
