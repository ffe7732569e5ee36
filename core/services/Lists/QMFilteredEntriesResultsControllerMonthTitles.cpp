// Month section titles such as "March 2024" through ICU, registered as
// "QMLongMonthDateTransformer".
#include "core/services/Lists/QMFilteredEntriesResultsControllerMonthTitles.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Text/QMICUString.h"
#include "core/foundation/Dates/QMRelativeDateFormatting.h"

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>
#include <mutex>

QMDateStringTransformer::QMDateStringTransformer()
    : m_formatter([](const QDateTime& date) { return QLocale().toString(date); })
{
}

// `formatter` must hold a callable, because transformedObject calls it without a check.
QMDateStringTransformer::QMDateStringTransformer(DateFormatter formatter)
    : m_formatter(std::move(formatter))
{
}

QVariant QMDateStringTransformer::transformedObject(const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return {};
    // The type must match exactly: a QDate or a text is refused, although QVariant could convert
    // it to a QDateTime.
    if (value.metaType() != QMetaType::fromType<QDateTime>()) {
        QMLogError("Value (%@) is not an NSDate instance", QString::fromLatin1(value.metaType().name()));
        return {};
    }
    return m_formatter(value.toDateTime());
}

// The time zone can decide the month: 31 March 2024, 23:30 UTC is still March in UTC but already
// April in Berlin.
QString QMLongMonthTitle(const QDateTime& date, const QLocale& locale, const QTimeZone& timeZone)
{
    if (!date.isValid())
        return {};
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale(icuLocaleIdentifier(locale).constData());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale, status));
    // Without ICU's pattern data the title falls back to Qt, with the month always before the
    // year.
    if (U_FAILURE(status))
        return locale.toString(date.toTimeZone(timeZone).date(), QStringLiteral("MMMM yyyy"));
    // The skeleton names only the wanted fields; the locale decides their order and any text
    // between them. ICU calls do nothing once `status` holds a failure, so the single check after
    // the formatter is built covers this call as well.
    const icu::UnicodeString pattern = generator->getBestPattern(toICU(QStringLiteral("MMMMyyyy")), status);
    icu::SimpleDateFormat format(pattern, icuLocale, status);
    if (U_FAILURE(status))
        return locale.toString(date.toTimeZone(timeZone).date(), QStringLiteral("MMMM yyyy"));
    // The formatter takes ownership of the new time zone, so it must not be deleted here.
    format.adoptTimeZone(icu::TimeZone::createTimeZone(toICU(QString::fromUtf8(timeZone.id()))));
    icu::UnicodeString text;
    format.format(UDate(date.toMSecsSinceEpoch()), text);
    // Both string types hold UTF-16, so the buffer can be read as QChar. The length is passed
    // because the buffer need not end in a null character; QString copies the text before `text`
    // goes away.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

void QMRegisterLongMonthDateTransformer()
{
    static std::once_flag registered;
    // Locale and time zone are default arguments, evaluated at each formatting call rather than at
    // registration, so titles follow a later change of the default locale.
    std::call_once(registered, [] {
        platform::ValueTransformer::setValueTransformer(
            std::make_shared<QMDateStringTransformer>([](const QDateTime& date) { return QMLongMonthTitle(date); }),
            QMLongMonthDateTransformerName);
    });
}
