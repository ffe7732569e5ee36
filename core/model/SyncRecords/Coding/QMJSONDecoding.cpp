// Decoding wire records from JSON: the value, keyed and unkeyed decoders, their failures and the
// plain types.
#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"

#include "platform/foundation/Archives/QMVariantJSON.h"
#include "platform/foundation/Archives/QMBase64.h"
#include "core/foundation/Support/QMISO8601.h"
#include "core/model/SyncRecords/Coding/QMJSONPrimitives.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <mutex>

namespace {

// Supplies the "found" half of the mismatch message in failTypeMismatch. Integers and fractions
// share one wording, since a mismatch is about the JSON type and not the range. The default covers
// the library's binary and discarded kinds, which have no JSON spelling.
QString jsonFoundDescription(const nlohmann::json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::null:
        return QStringLiteral("null");
    case nlohmann::json::value_t::boolean:
        return QStringLiteral("a boolean");
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
        return QStringLiteral("a number");
    case nlohmann::json::value_t::string:
        return QStringLiteral("a string");
    case nlohmann::json::value_t::array:
        return QStringLiteral("an array");
    case nlohmann::json::value_t::object:
        return QStringLiteral("a dictionary");
    default:
        return QStringLiteral("no value");
    }
}

QString jsonNumberText(const nlohmann::json& value)
{
    // The text is the library's rendering of the stored number, not the characters of the source:
    // an input of 1e3 is held as a double and shows up as 1000.0.
    return QString::fromStdString(value.dump());
}

// The document every failed lookup points at: decoders of missing members
// read it and fail without touching the real document.
const nlohmann::json& jsonNullValue()
{
    // A default-constructed json is null. It has to be static because child decoders keep a
    // pointer to it after the lookup has returned.
    static const nlohmann::json value;
    return value;
}

// The one shape of every scalar read: nothing after an earlier failure, a
// type mismatch for another JSON type, else `read`, which may still refuse
// the value.
template <typename IsKind, typename Read>
bool decodeScalar(const QMJSONValueDecoder& decoder, const QString& typeName, IsKind isKind, Read read)
{
    // Checked before the type, so once one read fails, later reads under the same slot leave their
    // output untouched and add no second failure.
    if (decoder.failed())
        return false;
    if (!isKind(decoder.json())) {
        decoder.failTypeMismatch(typeName);
        return false;
    }
    return read(decoder.json());
}

bool isBoolean(const nlohmann::json& value)
{
    return value.is_boolean();
}
bool isString(const nlohmann::json& value)
{
    return value.is_string();
}
// Accepts the signed, unsigned and floating forms alike; the integer readers sort them out
// themselves. A boolean is not a number here, so true read as an integer is a type mismatch and
// not 1.
bool isNumber(const nlohmann::json& value)
{
    return value.is_number();
}

} // namespace

QMJSONValueDecoder::QMJSONValueDecoder(const nlohmann::json* value, QMJSONCodingPath codingPath,
    const QMJSONDecodingOptions* options, std::optional<QMJSONCodingError>* errorSlot)
    : m_value(value)
    , m_codingPath(std::move(codingPath))
    , m_options(options)
    , m_errorSlot(errorSlot)
{
}

std::any QMJSONValueDecoder::userInfo(const QString& key) const
{
    // Returns a copy of the stored std::any, so the caller can keep it without regard to the
    // options' lifetime.
    auto it = m_options->userInfo.find(key);
    return it == m_options->userInfo.end() ? std::any() : it->second;
}

QMJSONValueKind QMJSONValueDecoder::kind() const
{
    switch (m_value->type()) {
    case nlohmann::json::value_t::boolean:
        return QMJSONValueKind::boolean;
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
        return QMJSONValueKind::integer;
    case nlohmann::json::value_t::number_float:
        return QMJSONValueKind::floatingPoint;
    case nlohmann::json::value_t::string:
        return QMJSONValueKind::string;
    case nlohmann::json::value_t::array:
        return QMJSONValueKind::array;
    case nlohmann::json::value_t::object:
        return QMJSONValueKind::object;
    default:
        return QMJSONValueKind::null;
    }
}

bool QMJSONValueDecoder::isNull() const
{
    return m_value->is_null();
}

void QMJSONValueDecoder::fail(QMJSONCodingError error) const
{
    // The first failure wins. Reads carry on after an error without checking each step, so later
    // failures are mostly consequences and must not replace the cause.
    if (!m_errorSlot->has_value())
        *m_errorSlot = std::move(error);
}

void QMJSONValueDecoder::failTypeMismatch(const QString& expectedType) const
{
    // Null gets its own error code, so callers can tell a missing value from one of the wrong
    // type. Every scalar reader relies on this, because decodeScalar sends null here as just
    // another mismatch.
    if (m_value->is_null()) {
        fail(QMJSONCodingError::valueNotFound(
            expectedType, m_codingPath, QStringLiteral("Expected %1 value but found null instead.").arg(expectedType)));
        return;
    }
    // Both texts go into a single arg() call, which substitutes them together; with chained calls,
    // a percent marker inside the first text would be replaced by the second.
    fail(QMJSONCodingError::typeMismatch(expectedType, m_codingPath,
        QStringLiteral("Expected to decode %1 but found %2 instead.")
            .arg(expectedType, jsonFoundDescription(*m_value))));
}

void QMJSONValueDecoder::failDataCorrupted(const QString& description) const
{
    fail(QMJSONCodingError::dataCorrupted(m_codingPath, description));
}

QMJSONValueDecoder QMJSONValueDecoder::child(const nlohmann::json* value, const QMJSONCodingKey& key) const
{
    // The path is copied and then extended, so siblings made from one parent cannot disturb each
    // other's paths. Options and error slot are passed on as pointers, which is how a failure deep
    // in the document reaches the root.
    QMJSONCodingPath path = m_codingPath;
    path.append(key);
    return QMJSONValueDecoder(value, std::move(path), m_options, m_errorSlot);
}

// Only the slot changes; position, path and options stay. Failures recorded through the result, or
// through decoders made from it, do not show in this decoder's failed(), so the caller must pass
// on those that matter. The slot should be empty at the start, since a filled one makes every read
// refuse at once.
QMJSONValueDecoder QMJSONValueDecoder::isolated(std::optional<QMJSONCodingError>* slot) const
{
    return QMJSONValueDecoder(m_value, m_codingPath, m_options, slot);
}

QMJSONKeyedDecoder QMJSONValueDecoder::keyed() const
{
    // After an earlier failure the result is an invalid container rather than a view of the
    // object, so callers can go on using it without an extra check.
    if (failed())
        return QMJSONKeyedDecoder(*this);
    if (!m_value->is_object()) {
        // Null is handled apart from failTypeMismatch only for the wording; both report "value not
        // found".
        if (m_value->is_null())
            fail(QMJSONCodingError::valueNotFound(QStringLiteral("Dictionary"), m_codingPath,
                QStringLiteral("Cannot get keyed decoding container -- found null value instead.")));
        else
            failTypeMismatch(QStringLiteral("Dictionary"));
        return QMJSONKeyedDecoder(*this);
    }
    return QMJSONKeyedDecoder(*this, m_value);
}

QMJSONUnkeyedDecoder QMJSONValueDecoder::unkeyed() const
{
    if (failed())
        return QMJSONUnkeyedDecoder(*this);
    // Mirrors keyed(): an object is never taken for an array, and whatever is not an array leaves
    // one failure and an invalid container whose count() is 0.
    if (!m_value->is_array()) {
        if (m_value->is_null())
            fail(QMJSONCodingError::valueNotFound(QStringLiteral("Array"), m_codingPath,
                QStringLiteral("Cannot get unkeyed decoding container -- found null value instead.")));
        else
            failTypeMismatch(QStringLiteral("Array"));
        return QMJSONUnkeyedDecoder(*this);
    }
    return QMJSONUnkeyedDecoder(*this, m_value);
}

bool QMJSONValueDecoder::decodeBool(bool& value) const
{
    return decodeScalar(*this, QStringLiteral("Bool"), isBoolean, [&](const nlohmann::json& json) {
        value = json.get<bool>();
        return true;
    });
}

bool QMJSONValueDecoder::decodeString(QString& value) const
{
    return decodeScalar(*this, QStringLiteral("String"), isString, [&](const nlohmann::json& json) {
        // get_ref reads the stored string in place and avoids a std::string copy. It needs the
        // isString check that decodeScalar has already made, as it throws for another type.
        value = QString::fromStdString(json.get_ref<const std::string&>());
        return true;
    });
}

// Works in 64 bits for every width; the caller passes the limits of its own type. For Int8 the
// limits are -128 and 127, so 200 is refused as data corrupted and not wrapped to -56. The output
// is written only when the number fits.
bool QMJSONValueDecoder::decodeSignedInteger(
    qint64& value, qint64 minimum, qint64 maximum, const QString& typeName) const
{
    return decodeScalar(*this, typeName, isNumber, [&](const nlohmann::json&) {
        bool fits = false;
        qint64 result = 0;
        // The library's is_number_integer() is true for unsigned values as well, so these must be
        // excluded here; otherwise 2^63 would be read as a negative number.
        if (m_value->is_number_integer() && !m_value->is_number_unsigned()) {
            result = m_value->get<qint64>();
            fits = result >= minimum && result <= maximum;
        } else if (m_value->is_number_unsigned()) {
            quint64 unsignedValue = m_value->get<quint64>();
            // Compared as unsigned before the cast, so a value above 2^63 - 1 is refused while it
            // still has its true size. The parser stores non-negative integers as unsigned, so
            // plain input such as 12 takes this branch. The minimum needs no test as long as it is
            // not above zero.
            fits = unsignedValue <= static_cast<quint64>(maximum);
            result = static_cast<qint64>(unsignedValue);
        } else {
            // A fractional form is read only when it is exactly an integer of the
            // type (12.0); 2^63 as a double is already out of range.
            double number = m_value->get<double>();
            // The bounds are tested before the cast, because converting an out-of-range double to
            // an integer is undefined behaviour. For 1.5, trunc gives 1, the comparison fails and
            // fits stays false.
            if (std::isfinite(number) && std::trunc(number) == number && number >= -9223372036854775808.0
                && number < 9223372036854775808.0) {
                result = static_cast<qint64>(number);
                fits = result >= minimum && result <= maximum;
            }
        }
        if (!fits) {
            failDataCorrupted(
                QStringLiteral("Parsed JSON number <%1> does not fit in %2.").arg(jsonNumberText(*m_value), typeName));
            return false;
        }
        value = result;
        return true;
    });
}

bool QMJSONValueDecoder::decodeUnsignedInteger(quint64& value, quint64 maximum, const QString& typeName) const
{
    return decodeScalar(*this, typeName, isNumber, [&](const nlohmann::json&) {
        bool fits = false;
        quint64 result = 0;
        // Unsigned must be tested first, since is_number_integer() also holds for unsigned values;
        // the next branch then sees signed ones only.
        if (m_value->is_number_unsigned()) {
            result = m_value->get<quint64>();
            fits = result <= maximum;
        } else if (m_value->is_number_integer()) {
            qint64 signedValue = m_value->get<qint64>();
            // The sign is checked before the conversion: -1 would become 2^64 - 1 and pass for a
            // UInt.
            fits = signedValue >= 0 && static_cast<quint64>(signedValue) <= maximum;
            result = static_cast<quint64>(signedValue);
        } else {
            double number = m_value->get<double>();
            // The upper bound is 2^64 and is exclusive. The largest quint64, 2^64 - 1, has no
            // exact double and would round up to 2^64, so comparing with it would let 2^64 through
            // to an undefined cast.
            if (std::isfinite(number) && std::trunc(number) == number && number >= 0
                && number < 18446744073709551616.0) {
                result = static_cast<quint64>(number);
                fits = result <= maximum;
            }
        }
        if (!fits) {
            failDataCorrupted(
                QStringLiteral("Parsed JSON number <%1> does not fit in %2.").arg(jsonNumberText(*m_value), typeName));
            return false;
        }
        value = result;
        return true;
    });
}

bool QMJSONValueDecoder::decodeDouble(double& value) const
{
    return decodeScalar(*this, QStringLiteral("Double"), isNumber, [&](const nlohmann::json& json) {
        // Integers are converted too, and beyond 2^53 they may lose precision: 9007199254740993
        // reads as 9007199254740992.
        value = json.get<double>();
        return true;
    });
}

bool QMJSONValueDecoder::decodeFloat(float& value) const
{
    return decodeScalar(*this, QStringLiteral("Float"), isNumber, [&](const nlohmann::json&) {
        double number = m_value->get<double>();
        // Only the magnitude is checked, before narrowing: 1e39 exceeds the float maximum of about
        // 3.4e38 and is data corrupted. Lost precision is no error, so 0.1 becomes the nearest
        // float.
        if (std::fabs(number) > static_cast<double>(std::numeric_limits<float>::max())) {
            failDataCorrupted(
                QStringLiteral("Parsed JSON number <%1> does not fit in Float.").arg(jsonNumberText(*m_value)));
            return false;
        }
        value = static_cast<float>(number);
        return true;
    });
}

bool QMJSONValueDecoder::decodeData(QByteArray& value) const
{
    return decodeScalar(*this, QStringLiteral("Data"), isString, [&](const nlohmann::json& json) {
        // An empty optional means the text was refused. The two failures stay distinct: a value
        // that is no string is a type mismatch, a string that does not decode is data corrupted.
        std::optional<QByteArray> decoded = QMBase64Decode(json.get_ref<const std::string&>());
        if (!decoded) {
            failDataCorrupted(QStringLiteral("Encountered Data is not valid Base64."));
            return false;
        }
        value = std::move(*decoded);
        return true;
    });
}

bool QMJSONValueDecoder::decodeDate(QDateTime& value) const
{
    // Does the failure check itself instead of going through decodeScalar, because the JSON type
    // to expect depends on the date strategy.
    if (failed())
        return false;
    switch (m_options->dateStrategy) {
    case QMJSONDateStrategy::custom:
        // The custom function reports refusal through the decoder and has no return value, so the
        // result comes from the error slot. Without a function installed, the custom strategy
        // reads milliseconds like the case below.
        if (m_options->customDateDecoding) {
            m_options->customDateDecoding(const_cast<QMJSONValueDecoder&>(*this), value);
            return !failed();
        }
        [[fallthrough]];
    case QMJSONDateStrategy::millisecondsSince1970: {
        if (!m_value->is_number()) {
            failTypeMismatch(QStringLiteral("Date"));
            return false;
        }
        // Integers are taken exactly; fractions are truncated toward zero.
        std::optional<QDateTime> date;
        if (m_value->is_number_unsigned()) {
            // Larger unsigned values do not fit the qint64 that Qt takes; they leave date empty
            // and end in the out-of-range failure below. As an example of a good value,
            // 1700000000000 gives 2023-11-14 22:13:20 UTC.
            if (m_value->get<quint64>() <= static_cast<quint64>(std::numeric_limits<qint64>::max()))
                date = QDateTime::fromMSecsSinceEpoch(m_value->get<qint64>(), Qt::UTC);
        } else if (m_value->is_number_integer()) {
            date = QDateTime::fromMSecsSinceEpoch(m_value->get<qint64>(), Qt::UTC);
        } else {
            date = QMJSONDateFromMilliseconds(m_value->get<double>());
        }
        // Folds an invalid QDateTime into the empty case, so every way of missing the range gives
        // the same error and an invalid date is never handed out.
        if (date && !date->isValid())
            date.reset();
        if (!date) {
            failDataCorrupted(QStringLiteral("Date <%1> is out of range.").arg(jsonNumberText(*m_value)));
            return false;
        }
        value = *date;
        return true;
    }
    case QMJSONDateStrategy::iso8601WithZ: {
        // A number is a type mismatch under this strategy; milliseconds are not accepted as a
        // second form. Text that does not match the format is data corrupted instead.
        if (!m_value->is_string()) {
            failTypeMismatch(QStringLiteral("Date"));
            return false;
        }
        std::optional<QDateTime> date
            = QMISO8601Parse(QString::fromStdString(m_value->get_ref<const std::string&>()), QMISO8601Milliseconds);
        if (!date) {
            failDataCorrupted(QStringLiteral("Date string does not match format expected by formatter."));
            return false;
        }
        value = *date;
        return true;
    }
    }
    return false;
}

bool QMJSONValueDecoder::decodeURL(QUrl& value) const
{
    QString text;
    // Any failure is already recorded by decodeString, so a number in place of a URL is reported
    // as a mismatch against String, not URL.
    if (!decodeString(text))
        return false;
    // Strict mode makes Qt refuse malformed text instead of repairing it as its tolerant mode
    // does. Relative references still count as valid, so this does not guarantee a scheme or host.
    QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid()) {
        failDataCorrupted(QStringLiteral("Invalid URL string."));
        return false;
    }
    value = url;
    return true;
}

// ---- Keyed ---------------------------------------------------------------------

QMJSONKeyedDecoder::QMJSONKeyedDecoder(const QMJSONValueDecoder& decoder)
    : m_decoder(decoder)
{
}

QMJSONKeyedDecoder::QMJSONKeyedDecoder(const QMJSONValueDecoder& decoder, const nlohmann::json* object)
    : m_decoder(decoder)
    , m_object(object)
{
    // The converted index is built once per container, so each lookup needs no further conversion.
    // It stores pointers into the document, which therefore must stay alive and unchanged; copies
    // of the container share the index.
    if (decoder.options().convertFromSnakeCase) {
        m_convertedMembers = std::make_shared<std::map<std::string, const nlohmann::json*>>();
        // emplace keeps the entry already there: when two raw keys convert to the same name, the
        // first in the object's iteration order is used and the other cannot be reached.
        for (auto it = object->begin(); it != object->end(); ++it)
            m_convertedMembers->emplace(QMJSONConvertFromSnakeCase(it.key()), &it.value());
    }
}

const nlohmann::json* QMJSONKeyedDecoder::member(const QMJSONKey& key) const
{
    if (!m_object)
        return nullptr;
    // With conversion on, only converted names are looked up, so a record must name its keys in
    // the converted form; the raw wire spelling is not tried as a fallback.
    if (m_convertedMembers) {
        auto it = m_convertedMembers->find(key.utf8());
        return it == m_convertedMembers->end() ? nullptr : it->second;
    }
    auto it = m_object->find(key.utf8());
    return it == m_object->end() ? nullptr : &*it;
}

QMJSONCodingKey QMJSONKeyedDecoder::pathKey(const QMJSONKey& key) const
{
    return QMJSONCodingKey::key(key.text());
}

// Gives the names that member() matches. With conversion on, they come in the order of the
// converted names, and raw keys that collide appear once. An invalid container gives an empty
// list.
QStringList QMJSONKeyedDecoder::allKeys() const
{
    QStringList keys;
    if (!m_object)
        return keys;
    if (m_convertedMembers) {
        for (const auto& [key, value] : *m_convertedMembers)
            keys.append(QString::fromStdString(key));
    } else {
        for (auto it = m_object->begin(); it != m_object->end(); ++it)
            keys.append(QString::fromStdString(it.key()));
    }
    return keys;
}

bool QMJSONKeyedDecoder::contains(const QMJSONKey& key) const
{
    // A member whose value is null counts as present; use isNullOrMissing to treat both alike.
    return member(key) != nullptr;
}

bool QMJSONKeyedDecoder::isNullOrMissing(const QMJSONKey& key) const
{
    const nlohmann::json* value = member(key);
    return !value || value->is_null();
}

QMJSONValueDecoder QMJSONKeyedDecoder::valueDecoder(const QMJSONKey& key) const
{
    const nlohmann::json* value = member(key);
    if (!value) {
        // A real object without the key reports "key not found", with the path of the container
        // and the key given separately. An invalid container normally has its cause recorded
        // already, so a failure is added only if the slot is still empty.
        if (m_object)
            m_decoder.fail(QMJSONCodingError::keyNotFound(pathKey(key), m_decoder.codingPath()));
        else if (!m_decoder.failed())
            m_decoder.failTypeMismatch(QStringLiteral("Dictionary"));
        // The caller still gets a decoder with the right path, placed on the shared null. As a
        // failure is recorded by now, its reads return false at once.
        return m_decoder.child(&jsonNullValue(), pathKey(key));
    }
    return m_decoder.child(value, pathKey(key));
}

std::optional<QMJSONValueDecoder> QMJSONKeyedDecoder::valueDecoderIfPresent(const QMJSONKey& key) const
{
    // The presence test comes first because valueDecoder would record a failure for a missing key.
    // A member that is null still yields a decoder, positioned at null.
    if (!contains(key))
        return std::nullopt;
    return valueDecoder(key);
}

QMJSONUnkeyedDecoder QMJSONKeyedDecoder::nestedUnkeyed(const QMJSONKey& key) const
{
    // For a missing key, valueDecoder records "key not found" and unkeyed() then sees the failure
    // and returns an invalid container, so the first cause is kept.
    return valueDecoder(key).unkeyed();
}

// ---- Unkeyed -------------------------------------------------------------------

QMJSONUnkeyedDecoder::QMJSONUnkeyedDecoder(const QMJSONValueDecoder& decoder)
    : m_decoder(decoder)
{
}

QMJSONUnkeyedDecoder::QMJSONUnkeyedDecoder(const QMJSONValueDecoder& decoder, const nlohmann::json* array)
    : m_decoder(decoder)
    , m_array(array)
{
}

int QMJSONUnkeyedDecoder::count() const
{
    // An invalid container counts as empty, so a loop on isAtEnd() ends immediately; check
    // isValid() to tell it from a real empty array.
    return m_array ? static_cast<int>(m_array->size()) : 0;
}

QMJSONValueDecoder QMJSONUnkeyedDecoder::next()
{
    QMJSONCodingKey key = QMJSONCodingKey::index(m_index);
    if (!m_array || m_index >= count()) {
        // Only a real array that has run out is reported here. The index is not advanced, so
        // repeated calls stay at the end and name the same position.
        if (m_array) {
            QMJSONCodingPath path = m_decoder.codingPath();
            path.append(key);
            m_decoder.fail(QMJSONCodingError::valueNotFound(
                QStringLiteral("Any"), path, QStringLiteral("Unkeyed container is at end.")));
        }
        return m_decoder.child(&jsonNullValue(), key);
    }
    const nlohmann::json* element = &(*m_array)[static_cast<size_t>(m_index)];
    // Advances before the element is decoded, so an element that fails is consumed too. The key
    // was taken before the step, so the first element has index 0 in error paths.
    ++m_index;
    return m_decoder.child(element, key);
}

// Passes keys exactly as they stand in the document even when the decoder converts snake case,
// because here they are data of a dictionary and not field names. Decoders for string-keyed maps
// depend on this. A body that returns false stops the walk and makes the result false.
bool qm_json_detail::forEachRawMember(const QMJSONValueDecoder& decoder,
    const std::function<bool(const QString& key, const QMJSONValueDecoder& member)>& body)
{
    if (decoder.failed())
        return false;
    if (!decoder.json().is_object()) {
        // Null also comes through here and is reported as "value not found".
        decoder.failTypeMismatch(QStringLiteral("Dictionary"));
        return false;
    }
    for (auto it = decoder.json().begin(); it != decoder.json().end(); ++it) {
        QString key = QString::fromStdString(it.key());
        QMJSONValueDecoder member = decoder.child(&it.value(), QMJSONCodingKey::key(key));
        if (!body(key, member))
            return false;
    }
    return true;
}

// ---- Decoder -------------------------------------------------------------------

namespace {

std::mutex& jsonCryptoProviderMutex()
{
    // A function-local static is created on first use, so a provider can be installed during
    // static initialisation of another source file without depending on initialisation order.
    static std::mutex mutex;
    return mutex;
}

std::function<std::any()>& jsonCryptoServiceProvider()
{
    static std::function<std::any()> provider;
    return provider;
}

QMJSONDecodingOptions basaltDecodingOptions(bool snakeCase)
{
    QMJSONDecodingOptions options;
    options.convertFromSnakeCase = snakeCase;
    options.dateStrategy = QMJSONDateStrategy::millisecondsSince1970;
    // The service is taken once, while the options are built. With no service the key is left out
    // altogether, so userInfo() then returns an empty std::any.
    std::any service = QMJSONCurrentCryptoService();
    if (service.has_value())
        options.userInfo.emplace(QMJSONCryptoServiceUserInfoKey, std::move(service));
    return options;
}

} // namespace

void QMJSONSetCryptoServiceProvider(std::function<std::any()> provider)
{
    std::lock_guard lock(jsonCryptoProviderMutex());
    jsonCryptoServiceProvider() = std::move(provider);
}

std::any QMJSONCurrentCryptoService()
{
    std::function<std::any()> provider;
    {
        std::lock_guard lock(jsonCryptoProviderMutex());
        // The provider is copied under the lock and called after it is released. The mutex is not
        // recursive, so a provider that installs another one while the lock was held would
        // deadlock, and a slow one would block other threads.
        provider = jsonCryptoServiceProvider();
    }
    return provider ? provider() : std::any();
}

QMJSONDecoder::QMJSONDecoder(QMJSONDecodingOptions options)
    : m_options(std::move(options))
{
}

const QMJSONDecoder& QMJSONDecoder::basaltRecordDecoder()
{
    // Initialisation of a local static is thread-safe and happens once, so a provider installed
    // after the first call has no effect on this decoder.
    static const QMJSONDecoder decoder(basaltDecodingOptions(false));
    return decoder;
}

const QMJSONDecoder& QMJSONDecoder::basaltRecordDecoderSnakeCase()
{
    // Built separately from the other preset and at its own first use, so the two can hold
    // different crypto services if the provider changes in between.
    static const QMJSONDecoder decoder(basaltDecodingOptions(true));
    return decoder;
}

QMStatus QMJSONDecoder::decodeWith(const QByteArray& data, const std::function<void(QMJSONValueDecoder&)>& body) const
{
    // The last argument turns exceptions off, so bad input comes back as a discarded value. Empty
    // data and extra text after the document also count as invalid.
    nlohmann::json json = nlohmann::json::parse(data.constBegin(), data.constEnd(), nullptr, false);
    if (json.is_discarded()) {
        QMJSONCodingError error
            = QMJSONCodingError::dataCorrupted({}, QStringLiteral("The given data was not valid JSON."));
        // Keeps the general "file is corrupt" error beneath the coding error, so callers that look
        // at the underlying cause find a Cocoa-domain error.
        error.underlyingError = QMError::withDescription(QMCocoaErrorDomain, QMPropertyListReadCorruptError,
            QStringLiteral("The data couldn't be read because it isn't in the correct format."));
        return error.toError();
    }
    return decodeWith(json, body);
}

QMStatus QMJSONDecoder::decodeWith(
    const nlohmann::json& json, const std::function<void(QMJSONValueDecoder&)>& body) const
{
    // The single slot for the whole run; every decoder made from the root writes here unless
    // isolated. It lives on this stack frame, so the body must not keep a decoder after it
    // returns.
    std::optional<QMJSONCodingError> error;
    QMJSONValueDecoder root(&json, {}, &m_options, &error);
    body(root);
    // The body returns nothing, so success is judged by the slot alone. On failure, outputs the
    // body has already filled may be partly set and should be discarded.
    if (error)
        return error->toError();
    return {};
}

QMStatus qm_json_detail::decodeBasaltDict(
    const QVariantMap& dictionary, const std::function<void(QMJSONValueDecoder&)>& body)
{
    // Goes through a JSON value without producing text, so a failure here is a conversion error
    // and the body is not run. Afterwards the same rules apply as for parsed data.
    QMResult<nlohmann::json> json = qm_JSONFromVariant(QVariant(dictionary));
    if (!json)
        return json.error();
    return QMJSONDecoder::basaltRecordDecoder().decodeWith(*json, body);
}
