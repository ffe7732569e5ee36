#include "QMCore/Import/QMLocalizedDateFormatter.h"

#include "QMCore/Text/QMICUString.h"
#include "QMCore/Dates/QMRelativeDateFormatting.h"

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

namespace localized_date_formatting {

QString fromICU(const icu::UnicodeString& text)
{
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
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale(icuLocaleIdentifier(locale).constData());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale, status));
    if (U_FAILURE(status))
        return fieldTemplate;
    const icu::UnicodeString pattern = generator->getBestPattern(toICU(fieldTemplate), status);
    return U_FAILURE(status) ? fieldTemplate : fromICU(pattern);
}

QString patternFromStyles(QMLocalizedDateFormatter::Style date, QMLocalizedDateFormatter::Style time,
                          const QLocale& locale)
{
    const icu::Locale icuLocale(icuLocaleIdentifier(locale).constData());
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icuStyle(date), icuStyle(time), icuLocale));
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
    m_pattern = localized_date_formatting::patternFromTemplate(fieldTemplate, effectiveLocale());
}

QString QMLocalizedDateFormatter::dateFormat() const
{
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
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale(icuLocaleIdentifier(effectiveLocale()).constData());
    icu::SimpleDateFormat format(toICU(pattern), icuLocale, status);
    if (U_FAILURE(status))
        return {};
    const QByteArray zone = m_timeZone ? m_timeZone->id() : QTimeZone::systemTimeZoneId();
    format.adoptTimeZone(icu::TimeZone::createTimeZone(toICU(QString::fromUtf8(zone))));
    icu::UnicodeString text;
    format.format(UDate(date.toMSecsSinceEpoch()), text);
    return localized_date_formatting::fromICU(text);
}
