// Locale date formatting through ICU: patterns from field templates or date and time styles, in the
// formatter's zone.
#include "core/services/Import/QMLocalizedDateFormatter.h"

#include "core/foundation/Text/QMICUString.h"
#include "core/foundation/Dates/QMRelativeDateFormatting.h"

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <QHash>

#include <functional>
#include <memory>
#include <mutex>

// The last ICU formatter made by a formatter (and the copies of it): making
// one costs far more than formatting, and lists and exports format one date
// after another with the same pattern.
struct QMLocalizedDateFormatter::Cache {
    // Formatting goes through two caches. A template or a pair of styles becomes an ICU pattern,
    // kept in a table for the whole process; the ICU formatter built from that pattern is kept
    // here and rebuilt when the pattern or locale differs. Copies share this entry even when their
    // settings differ, so the mutex has to be held from the comparison until the text is made.
    std::mutex mutex;
    QString pattern;
    QByteArray locale;
    QByteArray zone;
    std::unique_ptr<icu::SimpleDateFormat> format;
};

namespace localized_date_formatting {

namespace {

// Patterns by locale and styles or template, for the whole process.
QString cachedPattern(const QString& key, const std::function<QString()>& make)
{
    static std::mutex mutex;
    static QHash<QString, QString> patterns;
    {
        std::lock_guard lock(mutex);
        // Returns a copy made under the lock, since an insert from another thread may move the
        // table's entries.
        if (const auto found = patterns.constFind(key); found != patterns.cend())
            return *found;
    }
    // Runs unlocked, so slow ICU work does not hold up other lookups. Two threads may both make
    // the same pattern; the second insert just replaces the first.
    const QString pattern = make();
    std::lock_guard lock(mutex);
    patterns.insert(key, pattern);
    return pattern;
}

} // namespace

QString makePatternFromTemplate(const QString& fieldTemplate, const QLocale& locale);
QString makePatternFromStyles(
    QMLocalizedDateFormatter::Style date, QMLocalizedDateFormatter::Style time, const QLocale& locale);

QString fromICU(const icu::UnicodeString& text)
{
    // The length is passed because ICU does not promise a terminating null in this buffer. Both
    // sides use UTF-16, so the units are copied unchanged.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::DateFormat::EStyle icuStyle(QMLocalizedDateFormatter::Style style)
{
    switch (style) {
    case QMLocalizedDateFormatter::Style::none:
        return icu::DateFormat::kNone;
    case QMLocalizedDateFormatter::Style::shortStyle:
        return icu::DateFormat::kShort;
    case QMLocalizedDateFormatter::Style::mediumStyle:
        return icu::DateFormat::kMedium;
    case QMLocalizedDateFormatter::Style::longStyle:
        return icu::DateFormat::kLong;
    case QMLocalizedDateFormatter::Style::fullStyle:
        return icu::DateFormat::kFull;
    }
    return icu::DateFormat::kNone;
}

QString patternFromTemplate(const QString& fieldTemplate, const QLocale& locale)
{
    // The "|t|" mark keeps template keys apart from the "|s|" keys of the styles in the shared
    // table.
    return cachedPattern(QString::fromLatin1(icuLocaleIdentifier(locale)) + QStringLiteral("|t|") + fieldTemplate,
        [&] { return makePatternFromTemplate(fieldTemplate, locale); });
}

QString makePatternFromTemplate(const QString& fieldTemplate, const QLocale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale(icuLocaleIdentifier(locale).constData());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale, status));
    // On failure the template itself serves as the pattern, and the caller caches it like any
    // other.
    if (U_FAILURE(status))
        return fieldTemplate;
    const icu::UnicodeString pattern = generator->getBestPattern(toICU(fieldTemplate), status);
    return U_FAILURE(status) ? fieldTemplate : fromICU(pattern);
}

QString patternFromStyles(
    QMLocalizedDateFormatter::Style date, QMLocalizedDateFormatter::Style time, const QLocale& locale)
{
    // Styles enter the key as their enum numbers: a short date without a time ends in "|s|1|0".
    // The arg calls fill only the literal, not the locale in front of it.
    return cachedPattern(
        QString::fromLatin1(icuLocaleIdentifier(locale)) + QStringLiteral("|s|%1|%2").arg(int(date)).arg(int(time)),
        [&] { return makePatternFromStyles(date, time, locale); });
}

QString makePatternFromStyles(
    QMLocalizedDateFormatter::Style date, QMLocalizedDateFormatter::Style time, const QLocale& locale)
{
    const icu::Locale icuLocale(icuLocaleIdentifier(locale).constData());
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icuStyle(date), icuStyle(time), icuLocale));
    // Only SimpleDateFormat can give its pattern. Another class, or null, yields an empty pattern,
    // for which stringFromDate answers empty text.
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get());
    if (!simple)
        return {};
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    return fromICU(pattern);
}

} // namespace localized_date_formatting

void QMLocalizedDateFormatter::setLocalizedDateFormatFromTemplate(const QString& fieldTemplate)
{
    m_template = fieldTemplate;
    // The pattern is resolved now, in the locale in force, so setLocale has to come before this
    // call. Styles are resolved at each dateFormat call instead.
    m_pattern = localized_date_formatting::patternFromTemplate(fieldTemplate, effectiveLocale());
}

QString QMLocalizedDateFormatter::dateFormat() const
{
    // A template's pattern wins over the styles; both style setters clear it, so whichever was set
    // last applies.
    if (!m_pattern.isEmpty())
        return m_pattern;
    if (m_dateStyle == Style::none && m_timeStyle == Style::none)
        return {};
    return localized_date_formatting::patternFromStyles(m_dateStyle, m_timeStyle, effectiveLocale());
}

void QMLocalizedDateFormatter::setTimeZone(const std::optional<QTimeZone>& zone)
{
    m_timeZone = zone && zone->isValid() ? zone : std::nullopt;
}

QString QMLocalizedDateFormatter::stringFromDate(const QDateTime& date) const
{
    const QString pattern = dateFormat();
    if (!date.isValid() || pattern.isEmpty())
        return {};
    const QByteArray locale = icuLocaleIdentifier(effectiveLocale());
    // Without a zone of its own the formatter asks for the system's at each call, so a change of
    // system zone shows in the next text.
    const QByteArray zone = m_timeZone ? m_timeZone->id() : QTimeZone::systemTimeZoneId();
    std::lock_guard lock(m_cache->mutex);
    if (!m_cache->format || m_cache->pattern != pattern || m_cache->locale != locale) {
        UErrorCode status = U_ZERO_ERROR;
        auto format = std::make_unique<icu::SimpleDateFormat>(toICU(pattern), icu::Locale(locale.constData()), status);
        // Leaving before the assignments keeps the previous formatter and its keys consistent with
        // each other.
        if (U_FAILURE(status))
            return {};
        m_cache->format = std::move(format);
        m_cache->pattern = pattern;
        m_cache->locale = locale;
        // A new formatter starts in ICU's default zone; clearing the key makes the next check set
        // the wanted one.
        m_cache->zone.clear();
    }
    if (m_cache->zone != zone) {
        // The formatter takes ownership of the zone object.
        m_cache->format->adoptTimeZone(icu::TimeZone::createTimeZone(toICU(QString::fromUtf8(zone))));
        m_cache->zone = zone;
    }
    icu::UnicodeString text;
    // UDate counts milliseconds since the epoch, as Qt does. The zone of the QDateTime only fixes
    // the instant; the text is in the zone set above.
    m_cache->format->format(UDate(date.toMSecsSinceEpoch()), text);
    return localized_date_formatting::fromICU(text);
}

QMLocalizedDateFormatter::QMLocalizedDateFormatter()
    : m_cache(std::make_shared<Cache>())
{
}
