// Month texts of book statistics: full and abbreviated month with year in the locale's pattern, and
// filled ranges.
#include "core/services/Books/QMBookMonthText.h"

#include "core/foundation/Text/QMICUString.h"
#include "core/foundation/Dates/QMRelativeDateFormatting.h"

#include <QTimeZone>

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

namespace {

// Turns a date into the month text a locale would write, starting from a skeleton that names the
// wanted fields but not their order or punctuation. fullMonth and abbreviatedMonth differ only in
// the skeleton they hand to formatWithTemplate, which asks ICU for the matching pattern and
// formats with it. fillRange stands apart: it puts two finished texts into a range pattern.
QString formatWithTemplate(const QDateTime& date, const QLocale& locale, const QString& skeleton)
{
    if (!date.isValid())
        return {};
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale(icuLocaleIdentifier(locale).constData());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale, status));
    if (U_FAILURE(status))
        return locale.toString(date.toLocalTime().date(), skeleton);
    const icu::UnicodeString pattern = generator->getBestPattern(toICU(skeleton), status);
    // ICU calls do nothing once status holds a failure, so the single check below covers both the
    // pattern lookup and this constructor.
    icu::SimpleDateFormat format(pattern, icuLocale, status);
    if (U_FAILURE(status))
        return locale.toString(date.toLocalTime().date(), skeleton);
    // The format takes ownership of the zone. Without this call ICU's own default zone would
    // decide which month a date near midnight falls in.
    format.adoptTimeZone(icu::TimeZone::createTimeZone(toICU(QString::fromUtf8(QTimeZone::systemTimeZoneId()))));
    icu::UnicodeString text;
    format.format(UDate(date.toMSecsSinceEpoch()), text);
    // The buffer need not end in a zero, so the length is passed; QString copies the characters
    // before text goes away.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace

QString QMBookMonthText::fullMonth(const QDateTime& date, const QLocale& locale)
{
    return formatWithTemplate(date, locale, QStringLiteral("MMMM y"));
}

QString QMBookMonthText::abbreviatedMonth(const QDateTime& date, const QLocale& locale)
{
    return formatWithTemplate(date, locale, QStringLiteral("MMM y"));
}

QString QMBookMonthText::fillRange(const QString& pattern, const QString& first, const QString& last)
{
    QString filled = pattern;
    // "%1$@ - %2$@" with "May 2023" and "July 2023" becomes "May 2023 - July 2023"; numbered
    // places let a translation swap the two.
    filled.replace(QStringLiteral("%1$@"), first);
    filled.replace(QStringLiteral("%2$@"), last);
    return filled;
}
