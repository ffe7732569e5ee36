// JSON property descriptors: key paths, read-only properties, JSON null and date texts, writing and
// reading values.
#include "core/model/ManagedObjects/QMJSONProp.h"
#include "platform/foundation/Archives/VariantNumbers.h"

#include "core/model/ManagedObjects/QMManagedObject.h"
#include "core/foundation/Text/QMStringAnalysis.h"

#include "platform/objectstore/context/ManagedObject.h"

#include <QLocale>
#include <QTimeZone>
#include <QUrl>

#include <cmath>
#include <optional>

namespace {

// Converts stored property values to JSON values and back, one descriptor per property. Export
// reads the key path through valueFromObj, then each kind filters or formats what it finds. Import
// runs through jsonImportIntoObj, which asks the virtual realValueFromJSONValue for the stored
// form and passes that to QMManagedObject's accessor, so most kinds override only the conversion.
// The block kind can replace the whole import step as well. The string tests, number texts and
// date helpers at the top are shared by these conversions.
bool isStringValue(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<QString>();
}

// A number's text as the platform's number objects write it: integers in
// full, other values shortest, Booleans as 1 and 0.
QString numberString(const QVariant& number)
{
    switch (number.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Shortest means the fewest digits that still read back as the same double: 0.1 gives
        // "0.1" and 3.0 gives "3".
        return QString::number(number.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
        // Unsigned types need their own branch: 18446744073709551615 read through toLongLong would
        // come out as -1.
        return QString::number(number.toULongLong());
    case QMetaType::Bool:
        return number.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return QString::number(number.toLongLong());
    }
}

const QString& sharedDateFormat()
{
    // The quotes make T and Z plain text. The Z is therefore not computed, and it is true only
    // because stringFromDate converts to UTC first.
    static const QString format = QStringLiteral("yyyy'-'MM'-'dd'T'HH':'mm':'ss'Z'");
    return format;
}

const QLocale& posixLocale()
{
    static const QLocale locale = QLocale::c();
    return locale;
}

} // namespace

QMJSONProp::QMJSONProp(QString valueKeyPath, bool readOnly)
    : m_valueKeyPath(std::move(valueKeyPath))
    , m_readOnly(readOnly)
{
}

QMJSONProp::~QMJSONProp() = default;

std::shared_ptr<QMJSONProp> QMJSONProp::propWithKeyPath(const QString& keyPath)
{
    return std::make_shared<QMJSONProp>(keyPath);
}

std::shared_ptr<QMJSONProp> QMJSONProp::propWithReadOnlyKeyPath(const QString& keyPath)
{
    return std::make_shared<QMJSONProp>(keyPath, true);
}

bool QMJSONProp::isJSONNull(const QVariant& value)
{
    return !value.isValid() || value.metaType() == QMetaType::fromType<std::nullptr_t>();
}

QString QMJSONProp::stringFromDate(const QDateTime& date)
{
    const QDateTime utc = date.toUTC();
    // Rebuilding the time from its three fields cuts the milliseconds off without rounding:
    // 12:15:30.999 at +02:00 becomes 10:15:30Z.
    const QDateTime whole(
        utc.date(), QTime(utc.time().hour(), utc.time().minute(), utc.time().second()), QTimeZone::utc());
    return posixLocale().toString(whole, sharedDateFormat(), QCalendar(QCalendar::System::Gregorian));
}

// The common form, "yyyy-MM-ddTHH:mm:ssZ" with every digit written, read
// straight into UTC; none for any other text. The locale's parser reads
// through the local zone (a zone file check per step, and a UTC time that
// falls into a local clock change is refused as no date).
static std::optional<QDateTime> plainUTCDate(const QString& text)
{
    // Four year digits, five two-digit fields and six separators make 20. This check also keeps
    // the fixed positions read below inside the text.
    if (text.size() != 20)
        return std::nullopt;
    const auto number = [&](qsizetype from, qsizetype length) -> int {
        int value = 0;
        for (qsizetype i = from; i < from + length; ++i) {
            const char16_t c = text.at(i).unicode();
            // Only ASCII digits count, so a sign, a space or a digit of another script gives -1,
            // which the caller treats as no match.
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    if (text.at(4) != u'-' || text.at(7) != u'-' || text.at(10) != u'T' || text.at(13) != u':' || text.at(16) != u':'
        || text.at(19) != u'Z')
        return std::nullopt;
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // The digits may still name no real moment, such as month 13 or 30 February; QDate and QTime
    // do the range checks.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, QTimeZone::utc());
}

QDateTime QMJSONProp::dateFromString(const QString& text)
{
    // An empty answer here is not final: the text still goes to the locale's parser below.
    if (std::optional<QDateTime> plain = plainUTCDate(text))
        return *plain;
    QDateTime date = posixLocale().toDateTime(text, sharedDateFormat(), QCalendar(QCalendar::System::Gregorian));
    if (!date.isValid())
        return {};
    // Changes the zone but keeps the clock reading, so 10:15 parsed as local time becomes 10:15
    // UTC. Using toUTC here would shift the hour by the local offset.
    date.setTimeZone(QTimeZone::utc());
    return date;
}

QVariant QMJSONProp::valueFromObj(platform::ManagedObject* object) const
{
    return QMManagedObject::valueForKeyPath(object, m_valueKeyPath);
}

std::optional<QVariant> QMJSONProp::jsonExportValueFromObj(platform::ManagedObject* object) const
{
    const QVariant value = valueFromObj(object);
    // isNull also catches a variant that has a type but no value, such as one built from a bare
    // QMetaType.
    if (isJSONNull(value) || value.isNull())
        return std::nullopt;
    return value;
}

std::optional<QVariant> QMJSONProp::jsonExportValueFromObj(platform::ManagedObject* object, QMetaType expectClass) const
{
    const QVariant value = valueFromObj(object);
    // Compares the exact type and converts nothing: asked for QString, a stored int gives nothing
    // even though QVariant could turn it into text.
    if (!value.isValid() || value.metaType() != expectClass)
        return std::nullopt;
    return value;
}

QVariant QMJSONProp::realValueFromJSONValue(const QVariant& value, platform::ManagedObject*) const
{
    return isJSONNull(value) ? QVariant() : value;
}

void QMJSONProp::jsonImportIntoObj(platform::ManagedObject* object, const QVariant& value) const
{
    if (m_readOnly || !object)
        return;
    // The virtual conversion picks the rule of the descriptor's own kind. A value it rejects is
    // still written, as none, so a wrong JSON type replaces the old value instead of leaving it
    // alone.
    QMManagedObject::setValueUsingAccessor(object, realValueFromJSONValue(value, object), m_valueKeyPath);
}

// --- Strings ---

std::shared_ptr<QMJSONPropStr> QMJSONPropStr::propWithKeyPath(const QString& keyPath)
{
    // Static functions are not virtual, so each kind has its own pair of factories. Calling the
    // base class's version would build a plain QMJSONProp without this kind's conversion.
    return std::make_shared<QMJSONPropStr>(keyPath);
}

std::shared_ptr<QMJSONPropStr> QMJSONPropStr::propWithReadOnlyKeyPath(const QString& keyPath)
{
    return std::make_shared<QMJSONPropStr>(keyPath, true);
}

std::optional<QVariant> QMJSONPropStr::jsonExportValueFromObj(platform::ManagedObject* object) const
{
    const QVariant value = valueFromObj(object);
    // An empty string leaves the key out, so a reader of the JSON cannot tell it from a missing
    // value.
    if (!isStringValue(value) || value.toString().isEmpty())
        return std::nullopt;
    return value;
}

QVariant QMJSONPropStr::realValueFromJSONValue(const QVariant& value, platform::ManagedObject*) const
{
    if (isStringValue(value))
        return value;
    // 42 becomes "42" and true becomes "1"; lists and dictionaries fall through to none.
    if (platform::variantHoldsNumberOrBoolean(value))
        return numberString(value);
    return {};
}

// --- Numbers ---

std::shared_ptr<QMJSONPropNum> QMJSONPropNum::propWithKeyPath(const QString& keyPath)
{
    return std::make_shared<QMJSONPropNum>(keyPath);
}

std::shared_ptr<QMJSONPropNum> QMJSONPropNum::propWithReadOnlyKeyPath(const QString& keyPath)
{
    return std::make_shared<QMJSONPropNum>(keyPath, true);
}

std::optional<QVariant> QMJSONPropNum::jsonExportValueFromObj(platform::ManagedObject* object) const
{
    const QVariant value = valueFromObj(object);
    // JSON has no form for NaN or infinity. The double serves only for this test; the original
    // value is returned, so a large 64-bit integer loses no digits.
    if (!platform::variantHoldsNumberOrBoolean(value) || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value;
}

QVariant QMJSONPropNum::realValueFromJSONValue(const QVariant& value, platform::ManagedObject*) const
{
    return platform::variantHoldsNumberOrBoolean(value) ? value : QVariant();
}

// --- Booleans ---

std::shared_ptr<QMJSONPropBool> QMJSONPropBool::propWithKeyPath(const QString& keyPath)
{
    return std::make_shared<QMJSONPropBool>(keyPath);
}

std::shared_ptr<QMJSONPropBool> QMJSONPropBool::propWithReadOnlyKeyPath(const QString& keyPath)
{
    return std::make_shared<QMJSONPropBool>(keyPath, true);
}

std::optional<QVariant> QMJSONPropBool::jsonExportValueFromObj(platform::ManagedObject* object) const
{
    const QVariant value = valueFromObj(object);
    // 2 exports as true and 0.0 as false. A stored string counts as false whatever it says,
    // although import does interpret strings.
    const bool truth = platform::variantHoldsNumberOrBoolean(value) && value.toDouble() != 0;
    return QVariant(truth);
}

QVariant QMJSONPropBool::realValueFromJSONValue(const QVariant& value, platform::ManagedObject*) const
{
    if (platform::variantHoldsNumberOrBoolean(value))
        return value;
    if (isStringValue(value))
        return QVariant(qm_boolValue(value.toString()));
    return {};
}

// --- Dates ---

std::shared_ptr<QMJSONPropDate> QMJSONPropDate::propWithKeyPath(const QString& keyPath)
{
    return std::make_shared<QMJSONPropDate>(keyPath);
}

std::shared_ptr<QMJSONPropDate> QMJSONPropDate::propWithReadOnlyKeyPath(const QString& keyPath)
{
    return std::make_shared<QMJSONPropDate>(keyPath, true);
}

std::optional<QVariant> QMJSONPropDate::jsonExportValueFromObj(platform::ManagedObject* object) const
{
    const QVariant value = valueFromObj(object);
    if (value.metaType() != QMetaType::fromType<QDateTime>() || !value.toDateTime().isValid())
        return std::nullopt;
    return stringFromDate(value.toDateTime());
}

QVariant QMJSONPropDate::realValueFromJSONValue(const QVariant& value, platform::ManagedObject*) const
{
    if (!isStringValue(value) || value.toString().isEmpty())
        return {};
    const QDateTime date = dateFromString(value.toString());
    // A QVariant holding an invalid QDateTime would itself be valid, so unreadable text is turned
    // into an empty variant, the form that means none.
    return date.isValid() ? QVariant(date) : QVariant();
}

// --- Time zones ---

std::shared_ptr<QMJSONPropTimezone> QMJSONPropTimezone::propWithKeyPath(const QString& keyPath)
{
    return std::make_shared<QMJSONPropTimezone>(keyPath);
}

std::shared_ptr<QMJSONPropTimezone> QMJSONPropTimezone::propWithReadOnlyKeyPath(const QString& keyPath)
{
    return std::make_shared<QMJSONPropTimezone>(keyPath, true);
}

std::optional<QVariant> QMJSONPropTimezone::jsonExportValueFromObj(platform::ManagedObject* object) const
{
    const QVariant value = valueFromObj(object);
    if (value.metaType() != QMetaType::fromType<QTimeZone>() || !value.value<QTimeZone>().isValid())
        return std::nullopt;
    return QString::fromUtf8(value.value<QTimeZone>().id());
}

QVariant QMJSONPropTimezone::realValueFromJSONValue(const QVariant& value, platform::ManagedObject*) const
{
    if (!isStringValue(value) || value.toString().isEmpty())
        return {};
    const QTimeZone zone(value.toString().toUtf8());
    // An identifier that yields no valid zone imports as none, by the same rule as dates.
    return zone.isValid() ? QVariant::fromValue(zone) : QVariant();
}

// --- URLs ---

std::shared_ptr<QMJSONPropURL> QMJSONPropURL::propWithKeyPath(const QString& keyPath)
{
    return std::make_shared<QMJSONPropURL>(keyPath);
}

std::shared_ptr<QMJSONPropURL> QMJSONPropURL::propWithReadOnlyKeyPath(const QString& keyPath)
{
    return std::make_shared<QMJSONPropURL>(keyPath, true);
}

std::optional<QVariant> QMJSONPropURL::jsonExportValueFromObj(platform::ManagedObject* object) const
{
    const QVariant value = valueFromObj(object);
    if (value.metaType() != QMetaType::fromType<QUrl>() || value.toUrl().isEmpty())
        return std::nullopt;
    // Full encoding writes a space in a path as %20, which the strict parser used on import
    // accepts.
    return value.toUrl().toString(QUrl::FullyEncoded);
}

QVariant QMJSONPropURL::realValueFromJSONValue(const QVariant& value, platform::ManagedObject*) const
{
    if (!isStringValue(value) || value.toString().isEmpty())
        return {};
    // Strict mode refuses malformed text, where the tolerant default would try to repair it.
    const QUrl url(value.toString(), QUrl::StrictMode);
    return url.isValid() ? QVariant(url) : QVariant();
}

// --- Blocks ---

std::shared_ptr<QMJSONPropBlock> QMJSONPropBlock::propWithKeyPath(const QString& keyPath)
{
    return std::make_shared<QMJSONPropBlock>(keyPath);
}

std::shared_ptr<QMJSONPropBlock> QMJSONPropBlock::propWithReadOnlyKeyPath(const QString& keyPath)
{
    return std::make_shared<QMJSONPropBlock>(keyPath, true);
}

std::optional<QVariant> QMJSONPropBlock::jsonExportValueFromObj(platform::ManagedObject* object) const
{
    // Calling an empty std::function throws, so each block is tested before use.
    if (!exportBlock)
        return std::nullopt;
    return exportBlock(object);
}

QVariant QMJSONPropBlock::realValueFromJSONValue(const QVariant& value, platform::ManagedObject*) const
{
    return realValueBlock ? realValueBlock(value) : QVariant();
}

void QMJSONPropBlock::jsonImportIntoObj(platform::ManagedObject* object, const QVariant& value) const
{
    // This must come before importBlock, which would otherwise write despite the flag; the base
    // class's own check is reached only on the fallback path.
    if (readOnly())
        return;
    if (importBlock) {
        // The block gets the raw JSON value and the object as passed, possibly null;
        // realValueBlock is not consulted.
        importBlock(object, value);
        return;
    }
    // The qualified name calls the base version directly, where a plain call would recurse into
    // this override. The base still converts through the virtual method, so realValueBlock takes
    // effect here.
    QMJSONProp::jsonImportIntoObj(object, value);
}
