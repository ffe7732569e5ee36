// The web value transformers: dates, Base64 data, URLs, Fahrenheit and Celsius, each in both
// directions.
#include "core/model/Transformers/QMWebTransformers.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Types/QMUUID.h"
#include "core/model/Transformers/QMArchivedValues.h"
#include "core/model/Transformers/QMWebNumberToStringTransformer.h"

#include "platform/foundation/Archives/QMBase64.h"
#include "platform/foundation/Archives/VariantNumbers.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>
#include <QUuid>

#include <cmath>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// Converts single values between their in-memory form and the form used in web records, and
// registers one instance of each transformer by name. The methods check the variant's type first
// and give no value for a type they do not take, with shared helpers doing this for dates, text
// and numbers. Dates are brought to UTC in both directions. A static initialiser at the end runs
// the registration, which fills the registry that QMValueTransformer looks names up in.
enum class WebDateFraction { refused, required };

// "yyyy-MM-ddTHH:mm:ss", then fractional seconds when `fraction` asks for
// them, then "Z" or an offset ("+hh:mm" or "+hhmm"). Milliseconds are kept.
QDateTime webTransformerParsedDate(const QString& text, WebDateFraction fraction)
{
    // Groups 1 to 6 are the date and time, 7 the fraction, 8 the "Z", and 9 to 11 the sign, hours
    // and minutes of the offset. The code below relies on these numbers.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,9}))?(?:(Z)|([+-])(\d{2}):?(\d{2}))$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    // The fraction must match the mode exactly: "10:00:00.5Z" fails when it is refused, and
    // "10:00:00Z" fails when it is required.
    if (!match.hasMatch() || match.hasCaptured(7) != (fraction == WebDateFraction::required))
        return {};
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // The digits are cut or padded to three: ".5" gives 500 ms and ".1239" gives 123 ms, without
    // rounding.
    const int milliseconds = match.hasCaptured(7) ? match.captured(7).left(3).leftJustified(3, u'0').toInt() : 0;
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(), milliseconds);
    // The pattern checks digits, not ranges, so a month 13 or a second 60 is caught here.
    if (!date.isValid() || !time.isValid())
        return {};
    int offsetSeconds = 0;
    if (!match.hasCaptured(8)) {
        const int hours = match.captured(10).toInt();
        const int minutes = match.captured(11).toInt();
        if (hours > 23 || minutes > 59)
            return {};
        // "-05:30" gives -(5 * 3600 + 30 * 60) = -19800 seconds, so 10:00 at that offset becomes
        // 15:30 UTC.
        offsetSeconds = (hours * 3600 + minutes * 60) * (match.captured(9) == QLatin1String("-") ? -1 : 1);
    }
    return QDateTime(date, time, Qt::OffsetFromUTC, offsetSeconds).toUTC();
}

std::optional<QDateTime> webTransformerDate(const QVariant& value)
{
    // Text that could be converted to a date is refused, as is an invalid date.
    if (value.typeId() != QMetaType::QDateTime || !value.toDateTime().isValid())
        return std::nullopt;
    // The callers append a fixed "+00:00" or "Z", which is right only because the time is in UTC
    // here.
    return value.toDateTime().toUTC();
}

std::optional<QString> webTransformerText(const QVariant& value)
{
    // Empty text is still text and is returned; callers that cannot use it test for it themselves.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// The date a text names; no value for anything else.
QVariant webTransformerDateOfText(const QVariant& value, WebDateFraction fraction)
{
    const std::optional<QString> text = webTransformerText(value);
    const QDateTime date = text ? webTransformerParsedDate(*text, fraction) : QDateTime();
    // An invalid QDateTime put in a QVariant would still count as a value, so it is replaced by an
    // empty QVariant.
    return date.isValid() ? QVariant(date) : QVariant();
}

// A number of any kind, as a double; none for anything else.
std::optional<double> webTransformerNumber(const QVariant& value)
{
    if (!platform::variantHoldsNumber(value))
        return std::nullopt;
    // Integers beyond 2^53 may be rounded, since a double cannot hold them all.
    return value.toDouble();
}

// Computes (value + before) * scale + after, so one formula serves both directions: the offset is
// added first for Celsius and last for Fahrenheit.
QVariant webTransformerTemperature(const QVariant& value, double scale, double before, double after)
{
    const std::optional<double> number = webTransformerNumber(value);
    if (!number)
        return {};
    // Single precision in and out, double precision in between.
    const double single = double(float(*number));
    return QVariant(float((single + before) * scale + after));
}

} // namespace

QVariant QMWebDateToStringTransformer::transformedObject(const QVariant& value) const
{
    const std::optional<QDateTime> date = webTransformerDate(value);
    if (!date)
        return {};
    // Milliseconds are dropped, so a date that has them does not come back equal. The text has no
    // fraction, as the reverse direction demands.
    return date->toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) + QStringLiteral("+00:00");
}

QVariant QMWebDateToStringTransformer::reverseTransformedObject(const QVariant& value) const
{
    return webTransformerDateOfText(value, WebDateFraction::refused);
}

QVariant QMWebDataToBase64Transformer::transformedObject(const QVariant& value) const
{
    if (value.typeId() != QMetaType::QByteArray)
        return {};
    return QMBase64EncodeText(value.toByteArray());
}

QVariant QMWebDataToBase64Transformer::reverseTransformedObject(const QVariant& value) const
{
    const std::optional<QString> text = webTransformerText(value);
    if (!text)
        return {};
    // The service's base64 may carry line breaks and other stray characters.
    return QMBase64DecodeLenient(*text);
}

QVariant QMWebURLToStringTransformer::transformedObject(const QVariant& value) const
{
    // An empty QUrl is not valid, so it gives no value instead of empty text.
    if (value.typeId() != QMetaType::QUrl || !value.toUrl().isValid())
        return {};
    // Full encoding leaves ASCII text, with a space written as "%20".
    return value.toUrl().toString(QUrl::FullyEncoded);
}

QVariant QMWebURLToStringTransformer::reverseTransformedObject(const QVariant& value) const
{
    const std::optional<QString> text = webTransformerText(value);
    if (!text || text->isEmpty())
        return {};
    // Strict mode rejects malformed text, such as a lone "%", where the default mode would try to
    // repair it. A relative URL still passes.
    const QUrl url(*text, QUrl::StrictMode);
    return url.isValid() ? QVariant(url) : QVariant();
}

QVariant QMWebFahrenheitToCelsiusTransformer::transformedObject(const QVariant& value) const
{
    // The scale is 5/9: 212 becomes 180 after the offset, then 100.
    return webTransformerTemperature(value, 0.5555555555555556, -32.0, 0.0);
}

QVariant QMWebFahrenheitToCelsiusTransformer::reverseTransformedObject(const QVariant& value) const
{
    // 100 becomes 180 after scaling, then 212.
    return webTransformerTemperature(value, 1.8, 0.0, 32.0);
}

QVariant QMWebDateToTimestampNumberTransformer::transformedObject(const QVariant& value) const
{
    const std::optional<QDateTime> date = webTransformerDate(value);
    if (!date)
        return {};
    // The unit is milliseconds: one second after the epoch gives 1000.
    return QVariant(qint64(date->toMSecsSinceEpoch()));
}

QVariant QMWebDateToTimestampNumberTransformer::reverseTransformedObject(const QVariant& value) const
{
    const std::optional<double> milliseconds = webTransformerNumber(value);
    // NaN and infinity must be stopped here, because converting them to an integer is undefined.
    if (!milliseconds || !std::isfinite(*milliseconds))
        return {};
    // A fraction of a millisecond is cut towards zero, so -1.5 becomes -1.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::trunc(*milliseconds)), Qt::UTC);
}

QVariant QMWebUUIDToStringTransformer::transformedObject(const QVariant& value) const
{
    if (value.typeId() == QMetaType::fromType<QMUUID>().id())
        return value.value<QMUUID>().UUIDString();
    // QUuid prints lower case with braces by default, so both are changed. A null QUuid gives no
    // value.
    if (value.typeId() == QMetaType::QUuid && !value.toUuid().isNull())
        return value.toUuid().toString(QUuid::WithoutBraces).toUpper();
    return {};
}

QVariant QMWebUUIDToStringTransformer::reverseTransformedObject(const QVariant& value) const
{
    const std::optional<QString> text = webTransformerText(value);
    if (!text)
        return {};
    const std::optional<QMUUID> identifier = QMUUID::initWithUUIDString(*text);
    // Unlike the other conversions here, text that cannot be read leaves a warning in the log.
    if (!identifier) {
        QMLogWarn("Unable to convert web id %@ into QMUUID", *text);
        return {};
    }
    // The result is a QMUUID even when the text was written from a QUuid.
    return QVariant::fromValue(*identifier);
}

QVariant QMWebTimeZoneToStringTransformer::transformedObject(const QVariant& value) const
{
    if (value.typeId() != QMetaType::fromType<QTimeZone>().id() || !value.value<QTimeZone>().isValid())
        return {};
    // The id is a name such as "Europe/Paris", not an offset.
    return QString::fromUtf8(value.value<QTimeZone>().id());
}

QVariant QMWebTimeZoneToStringTransformer::reverseTransformedObject(const QVariant& value) const
{
    const std::optional<QString> text = webTransformerText(value);
    if (!text || text->isEmpty())
        return {};
    const QTimeZone zone(text->toUtf8());
    // A name the system does not know makes an invalid zone, which gives no value.
    return zone.isValid() ? QVariant::fromValue(zone) : QVariant();
}

QVariant QMWebDictToRegionTransformer::transformedObject(const QVariant& value) const
{
    // The directions are the other way round from the transformers above: forward reads the web
    // dictionary and reverse writes it. A mapping by name must choose `usingReversed` accordingly.
    if (value.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariantMap dictionary = value.toMap();
    const QVariant center = dictionary.value(QStringLiteral("center"));
    // A missing "center" fails this test too, since its type is then not a map.
    if (center.typeId() != QMetaType::QVariantMap)
        return {};
    const std::optional<double> latitude = webTransformerNumber(center.toMap().value(QStringLiteral("latitude")));
    const std::optional<double> longitude = webTransformerNumber(center.toMap().value(QStringLiteral("longitude")));
    const std::optional<double> radius = webTransformerNumber(dictionary.value(QStringLiteral("radius")));
    // One missing or non-numeric part drops the whole region; no default is filled in.
    if (!latitude || !longitude || !radius)
        return {};
    return QVariant::fromValue(CLCircularRegion(*latitude, *longitude, *radius, QString()));
}

QVariant QMWebDictToRegionTransformer::reverseTransformedObject(const QVariant& value) const
{
    if (value.typeId() != QMetaType::fromType<CLCircularRegion>().id())
        return {};
    const CLCircularRegion region = value.value<CLCircularRegion>();
    // The keys and nesting must stay the same as those read in transformedObject, or a written
    // region could not be read back.
    return QVariantMap {
        { QStringLiteral("center"),
            QVariantMap { { QStringLiteral("latitude"), region.latitude() },
                { QStringLiteral("longitude"), region.longitude() } } },
        { QStringLiteral("radius"), region.radius() },
    };
}

QVariant QMWebDateToISO8601StringTransformer::transformedObject(const QVariant& value) const
{
    const std::optional<QDateTime> date = webTransformerDate(value);
    if (!date)
        return {};
    // "zzz" writes three digits even for zero (".000"), so the text has the fraction that the
    // reverse direction requires. The two date transformers therefore do not read each other's
    // text.
    return date->toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) + QStringLiteral("Z");
}

QVariant QMWebDateToISO8601StringTransformer::reverseTransformedObject(const QVariant& value) const
{
    return webTransformerDateOfText(value, WebDateFraction::required);
}

namespace {

// One of each, in the order of registration.
std::vector<std::pair<QString, std::shared_ptr<const QMValueTransformer>>> webTransformerInstances()
{
    // Both registration and names() use this list, so an entry added here appears in both.
    return {
        { QMWebDateToStringTransformer::name(), std::make_shared<QMWebDateToStringTransformer>() },
        { QMWebDataToBase64Transformer::name(), std::make_shared<QMWebDataToBase64Transformer>() },
        { QMWebNumberToStringTransformer::name(), std::make_shared<QMWebNumberToStringTransformer>() },
        { QMWebURLToStringTransformer::name(), std::make_shared<QMWebURLToStringTransformer>() },
        { QMWebFahrenheitToCelsiusTransformer::name(), std::make_shared<QMWebFahrenheitToCelsiusTransformer>() },
        { QMWebDateToTimestampNumberTransformer::name(), std::make_shared<QMWebDateToTimestampNumberTransformer>() },
        { QMWebUUIDToStringTransformer::name(), std::make_shared<QMWebUUIDToStringTransformer>() },
        { QMWebTimeZoneToStringTransformer::name(), std::make_shared<QMWebTimeZoneToStringTransformer>() },
        { QMWebDictToRegionTransformer::name(), std::make_shared<QMWebDictToRegionTransformer>() },
        { QMWebDateToISO8601StringTransformer::name(), std::make_shared<QMWebDateToISO8601StringTransformer>() },
    };
}

} // namespace

void QMWebTransformers::registerTransformers()
{
    static std::once_flag once;
    // Later calls do nothing, so they do not overwrite a transformer that was registered under one
    // of these names in the meantime.
    std::call_once(once, [] {
        for (const auto& [name, transformer] : webTransformerInstances())
            QMValueTransformer::setValueTransformer(transformer, name);
    });
}

QStringList QMWebTransformers::names()
{
    QStringList names;
    // Builds a fresh set of instances for their names and drops it; the registry is not consulted,
    // so replacements and removals there do not show.
    for (const auto& entry : webTransformerInstances())
        names.append(entry.first);
    return names;
}

namespace {

// The registration when the core library loads.
const bool webTransformersRegistered = [] {
    // The constant exists so that this call runs during static initialisation; no other code reads
    // its value.
    QMWebTransformers::registerTransformers();
    return true;
}();

} // namespace
