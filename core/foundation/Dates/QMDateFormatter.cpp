// Fixed-pattern Gregorian date formatting and parsing through ICU.
#include "core/foundation/Dates/QMDateFormatter.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/foundation/Text/QMICUString.h"

#include "core/foundation/Dates/QMRelativeDateFormatting.h"
#include "core/foundation/Dates/QMTimeZoneGMT.h"

#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

namespace {

// ICU knows IANA names; Qt names fixed offsets "UTC+hh:mm", ICU "GMT+hh:mm".
icu::TimeZone* icuZone(const QTimeZone& zone)
{
    // The caller owns the returned zone; makeFormat() passes it on to the calendar, which adopts
    // it.
    QString id = QString::fromUtf8(zone.id());
    if (id.startsWith(QLatin1String("UTC+")) || id.startsWith(QLatin1String("UTC-")))
        id.replace(0, 3, QStringLiteral("GMT"));
    icu::TimeZone* result = icu::TimeZone::createTimeZone(toICU(id));
    // ICU answers an unrecognised name with its unknown zone, not with null, so this comparison is
    // the test for failure.
    if (*result == icu::TimeZone::getUnknown()) {
        delete result;
        // The fallback zone has a single offset, the one in force now, and no transitions. Qt
        // counts offsets in seconds and ICU in milliseconds.
        const int offsetMs = zone.offsetFromUtc(QMClock::currentDateUtc()) * 1000;
        result = new icu::SimpleTimeZone(offsetMs, toICU(id));
    }
    return result;
}

// Builds a fresh ICU formatter for each call, so changed settings or a changed system zone take
// effect at the next use. Null stands for any ICU failure; the callers turn it into an empty
// string or nothing.
std::unique_ptr<icu::SimpleDateFormat> makeFormat(
    const QString& pattern, const QString& localeIdentifier, const std::optional<QTimeZone>& zone)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(localeIdentifier.toUtf8().constData());
    auto format = std::make_unique<icu::SimpleDateFormat>(toICU(pattern), locale, status);
    if (U_FAILURE(status))
        return nullptr;
    icu::TimeZone* timeZone = icuZone(zone.value_or(QTimeZone::systemTimeZone()));
    // Some locales default to another calendar (th_TH counts Buddhist years), so the Gregorian one
    // is set explicitly. It has to be in place before setLenient(), which passes the flag on to
    // the current calendar; a calendar adopted later would be lenient again and accept 30
    // February.
    format->adoptCalendar(new icu::GregorianCalendar(timeZone, locale, status));
    if (U_FAILURE(status))
        return nullptr;
    // Strict: the whole pattern, literals included, must match.
    format->setLenient(false);
    format->setBooleanAttribute(UDAT_PARSE_PARTIAL_LITERAL_MATCH, false, status);
    format->setBooleanAttribute(UDAT_PARSE_MULTIPLE_PATTERNS_FOR_MATCH, false, status);
    if (U_FAILURE(status))
        return nullptr;
    return format;
}

} // namespace

QMDateFormatter::QMDateFormatter(QString pattern, QString localeIdentifier, std::optional<QTimeZone> timeZone)
    : m_pattern(std::move(pattern))
    , m_locale(std::move(localeIdentifier))
    , m_timeZone(std::move(timeZone))
{
}

QString QMDateFormatter::stringFromDate(const QDateTime& date) const
{
    if (!date.isValid())
        return {};
    const auto format = makeFormat(m_pattern, m_locale, m_timeZone);
    if (!format)
        return {};
    icu::UnicodeString text;
    format->format(UDate(date.toMSecsSinceEpoch()), text);
    // The ICU buffer need not end in a null character, so the length is passed; QString makes its
    // own copy.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

std::optional<QDateTime> QMDateFormatter::dateFromString(const QString& text) const
{
    // ICU lets input end before trailing literals of the pattern; a sentinel
    // after both makes them required.
    const QString sentinel(QChar(0x0001));
    // If the text lacks the final Z of a pattern ending in 'Z', its sentinel stands where the Z is
    // expected and the match fails.
    const auto format = makeFormat(m_pattern + sentinel, m_locale, m_timeZone);
    if (!format)
        return std::nullopt;
    const icu::UnicodeString unicode = toICU(text + sentinel);
    icu::ParsePosition position(0);
    const UDate date = format->parse(unicode, position);
    // Both checks are needed: one catches a mismatch, the other text left over after a match.
    if (position.getErrorIndex() >= 0 || position.getIndex() != unicode.length())
        return std::nullopt;
    // The result is expressed in UTC whatever zone the text was read in.
    return QDateTime::fromMSecsSinceEpoch(qint64(date), Qt::UTC);
}

QMDateFormatter EXIFDateFormatter()
{
    return QMDateFormatter(QStringLiteral("yyyy:MM:dd HH:mm:ss"), QStringLiteral("en_US_POSIX"));
}

QMDateFormatter JSONDateFormatter()
{
    // The quoted 'Z' is a plain literal that carries no offset, so GMT has to be given as the
    // zone.
    return QMDateFormatter(
        QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"), QStringLiteral("en_US_POSIX"), QMTimeZone::gmt());
}

QString shortTimePattern(const QLocale& locale)
{
    const icu::Locale icuLocale(icuLocaleIdentifier(locale).constData());
    const std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, icuLocale));
    // A null `format` also yields null here and so takes the same fallback.
    const auto* simple = dynamic_cast<const icu::SimpleDateFormat*>(format.get());
    if (!simple)
        return QStringLiteral("HH:mm");
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    return QString(reinterpret_cast<const QChar*>(pattern.getBuffer()), pattern.length());
}
