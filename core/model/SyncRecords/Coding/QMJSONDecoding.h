#pragma once
// Decoding wire records from JSON: the decoder presets, the decoders of one
// value, of an object (keyed) and of an array (unkeyed), and the coding of
// the plain types. See QMJSONCoding.h for how a record takes part.
//
// Plain types are strict: a bool is only true/false; an integer only a JSON
// number with an exact integral value in the type's range (12 and 12.0 read
// as 12, 1.5 and 2^63 are data corrupted, true is a type mismatch); a double
// any JSON number; a QString only a string; a QByteArray a padded standard
// Base64 string; a QDateTime what the decoder's date strategy reads (the
// presets: a JSON number of milliseconds since 1970). Null where a value is
// required is "value not found".

#include "qmcoremodel_export.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <nlohmann/json_fwd.hpp>

#include <any>
#include <concepts>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

// The user-information key under which the decoders carry the process's
// end-to-end crypto service.
inline const QString QMJSONCryptoServiceUserInfoKey = QStringLiteral("QMSyncCryptoService");

// How dates look on the wire.
enum class QMJSONDateStrategy {
    // A JSON number of milliseconds since 1970 (entry sync); written as a bare
    // integer, truncated toward zero.
    millisecondsSince1970,
    // A string "yyyy-MM-dd'T'HH:mm:ss.SSSZ" in GMT, e.g.
    // 2024-03-05T07:08:09.123+0000 (record sync). A text that does not
    // match is data corrupted.
    iso8601WithZ,
    // The options' custom functions.
    custom,
};

struct QMJSONDecodingOptions {
    // Convert every object key from snake_case before matching it with the
    // record's key names (keys of dictionary values stay as they are).
    bool convertFromSnakeCase = false;
    QMJSONDateStrategy dateStrategy = QMJSONDateStrategy::millisecondsSince1970;
    // For QMJSONDateStrategy::custom: reads a date from the decoder, failing
    // the decoder when it cannot.
    std::function<void(QMJSONValueDecoder&, QDateTime&)> customDateDecoding;
    // Read by records through QMJSONValueDecoder::userInfo().
    std::map<QString, std::any> userInfo;
};

// The kinds of JSON values, for records that choose by kind.
enum class QMJSONValueKind { null, boolean, integer, floatingPoint, string, array, object };

// A decoder positioned at one value of the document.
class QMCOREMODEL_EXPORT QMJSONValueDecoder {
public:
    // Decodes below `value`, writing the first failure into `*errorSlot`.
    // All pointers must outlive the decoder.
    QMJSONValueDecoder(const nlohmann::json* value, QMJSONCodingPath codingPath, const QMJSONDecodingOptions* options,
        std::optional<QMJSONCodingError>* errorSlot);

    const nlohmann::json& json() const { return *m_value; }
    const QMJSONCodingPath& codingPath() const { return m_codingPath; }
    const QMJSONDecodingOptions& options() const { return *m_options; }
    // The user-information value, or an empty std::any.
    std::any userInfo(const QString& key) const;

    QMJSONValueKind kind() const;
    bool isNull() const;

    // The first failure below this decoder's slot (shared with the decoders
    // that made it, unless it was isolated).
    bool failed() const { return m_errorSlot->has_value(); }
    const std::optional<QMJSONCodingError>& error() const { return *m_errorSlot; }
    // Records the failure unless one is already recorded.
    void fail(QMJSONCodingError error) const;
    void failTypeMismatch(const QString& expectedType) const;
    void failDataCorrupted(const QString& description) const;

    // The same position writing its failures into `slot` instead, so a
    // caller can look at a failure and decide whether it propagates.
    QMJSONValueDecoder isolated(std::optional<QMJSONCodingError>* slot) const;
    // The decoder of `value`, a part of this value under `key`.
    QMJSONValueDecoder child(const nlohmann::json* value, const QMJSONCodingKey& key) const;

    // The value as an object or an array; a value of another type fails
    // with a type mismatch (null: value not found) and gives an invalid
    // container.
    QMJSONKeyedDecoder keyed() const;
    QMJSONUnkeyedDecoder unkeyed() const;

    // Decodes the value as T. Returns false when this or an earlier call
    // under the same slot failed.
    template <typename T> bool decode(T& value) const
    {
        if (failed())
            return false;
        QMJSONCoding<T>::decode(const_cast<QMJSONValueDecoder&>(*this), value);
        return !failed();
    }
    template <typename T> std::optional<T> decode() const
    {
        T value {};
        if (!decode(value))
            return std::nullopt;
        return value;
    }

    // The plain reads behind the QMJSONCoding specialisations.
    bool decodeBool(bool& value) const;
    bool decodeString(QString& value) const;
    bool decodeSignedInteger(qint64& value, qint64 minimum, qint64 maximum, const QString& typeName) const;
    bool decodeUnsignedInteger(quint64& value, quint64 maximum, const QString& typeName) const;
    bool decodeDouble(double& value) const;
    bool decodeFloat(float& value) const;
    bool decodeData(QByteArray& value) const;
    bool decodeDate(QDateTime& value) const;
    bool decodeURL(QUrl& value) const;

private:
    const nlohmann::json* m_value;
    QMJSONCodingPath m_codingPath;
    const QMJSONDecodingOptions* m_options;
    std::optional<QMJSONCodingError>* m_errorSlot;
};

// An object's members by key.
class QMCOREMODEL_EXPORT QMJSONKeyedDecoder {
public:
    // An invalid container: every read fails quietly (the error that made
    // it invalid is already recorded).
    explicit QMJSONKeyedDecoder(const QMJSONValueDecoder& decoder);

    bool isValid() const { return m_object != nullptr; }
    bool failed() const { return m_decoder.failed(); }
    const std::optional<QMJSONCodingError>& error() const { return m_decoder.error(); }
    void fail(QMJSONCodingError error) const { m_decoder.fail(std::move(error)); }
    const QMJSONCodingPath& codingPath() const { return m_decoder.codingPath(); }
    std::any userInfo(const QString& key) const { return m_decoder.userInfo(key); }
    // The decoder of the object itself.
    const QMJSONValueDecoder& decoder() const { return m_decoder; }

    // The object's keys after key conversion.
    QStringList allKeys() const;
    bool contains(const QMJSONKey& key) const;
    // True when the key is missing or its value is null.
    bool isNullOrMissing(const QMJSONKey& key) const;

    // The decoder of the member; a missing key fails with key not found and
    // gives a decoder that fails every read.
    QMJSONValueDecoder valueDecoder(const QMJSONKey& key) const;
    // The decoder of the member, absent when the key is missing.
    std::optional<QMJSONValueDecoder> valueDecoderIfPresent(const QMJSONKey& key) const;
    QMJSONKeyedDecoder nestedKeyed(const QMJSONKey& key) const { return valueDecoder(key).keyed(); }
    QMJSONUnkeyedDecoder nestedUnkeyed(const QMJSONKey& key) const;

    // Decodes the member. A missing key is "key not found" and null "value
    // not found", except for types that allow absence (std::optional,
    // Lenient, ISO8601Coding), which read a missing key or null as absent.
    // Returns false once anything under this container failed.
    template <typename T> bool decode(const QMJSONKey& key, T& value) const
    {
        if (!isValid() || failed())
            return false;
        if constexpr (QMJSONAbsentAllowed<T>) {
            if (isNullOrMissing(key)) {
                QMJSONCoding<T>::setAbsent(value);
                return true;
            }
        }
        return valueDecoder(key).decode(value);
    }
    // The member when present and not null.
    template <typename T> bool decodeIfPresent(const QMJSONKey& key, std::optional<T>& value) const
    {
        return decode(key, value);
    }
    template <typename T> std::optional<T> decode(const QMJSONKey& key) const
    {
        T value {};
        if (!decode(key, value))
            return std::nullopt;
        return value;
    }

private:
    friend class QMJSONValueDecoder;
    QMJSONKeyedDecoder(const QMJSONValueDecoder& decoder, const nlohmann::json* object);
    const nlohmann::json* member(const QMJSONKey& key) const;
    QMJSONCodingKey pathKey(const QMJSONKey& key) const;

    QMJSONValueDecoder m_decoder;
    const nlohmann::json* m_object = nullptr;
    // With snake-case conversion: converted key → member.
    std::shared_ptr<std::map<std::string, const nlohmann::json*>> m_convertedMembers;
};

// An array's elements in order.
class QMCOREMODEL_EXPORT QMJSONUnkeyedDecoder {
public:
    explicit QMJSONUnkeyedDecoder(const QMJSONValueDecoder& decoder);

    bool isValid() const { return m_array != nullptr; }
    bool failed() const { return m_decoder.failed(); }
    const QMJSONCodingPath& codingPath() const { return m_decoder.codingPath(); }
    const QMJSONValueDecoder& decoder() const { return m_decoder; }

    int count() const;
    int currentIndex() const { return m_index; }
    bool isAtEnd() const { return m_index >= count(); }

    // The decoder of the next element, advancing past it; past the end it
    // fails with value not found.
    QMJSONValueDecoder next();
    template <typename T> bool decode(T& value)
    {
        if (!isValid() || failed())
            return false;
        return next().decode(value);
    }

private:
    friend class QMJSONValueDecoder;
    QMJSONUnkeyedDecoder(const QMJSONValueDecoder& decoder, const nlohmann::json* array);

    QMJSONValueDecoder m_decoder;
    const nlohmann::json* m_array = nullptr;
    int m_index = 0;
};

// A configured decoder. The presets are shared, made once on first use and
// never changed; decode calls keep their state to themselves, so any thread
// may use them at the same time.
class QMCOREMODEL_EXPORT QMJSONDecoder {
public:
    explicit QMJSONDecoder(QMJSONDecodingOptions options = {});

    const QMJSONDecodingOptions& options() const { return m_options; }

    // Keys as named, dates as milliseconds since 1970, the crypto service
    // (when one was installed before first use) under
    // QMJSONCryptoServiceUserInfoKey.
    static const QMJSONDecoder& basaltRecordDecoder();
    // The same, keys converted from snake case.
    static const QMJSONDecoder& basaltRecordDecoderSnakeCase();

    // Invalid JSON is data corrupted at the root ("The given data was not
    // valid JSON.").
    template <typename T> QMResult<T> decode(const QByteArray& data) const
    {
        T value {};
        QMStatus status = decodeWith(data, [&](QMJSONValueDecoder& decoder) { decoder.decode(value); });
        if (!status)
            return status.error();
        return value;
    }
    template <typename T> QMResult<T> decode(const nlohmann::json& json) const
    {
        T value {};
        QMStatus status = decodeWith(json, [&](QMJSONValueDecoder& decoder) { decoder.decode(value); });
        if (!status)
            return status.error();
        return value;
    }

    // Parses `data` and runs `body` on the root decoder; the first failure
    // as a QMError (QMJSONCodingError::fromError recovers it).
    QMStatus decodeWith(const QByteArray& data, const std::function<void(QMJSONValueDecoder&)>& body) const;
    QMStatus decodeWith(const nlohmann::json& json, const std::function<void(QMJSONValueDecoder&)>& body) const;

private:
    QMJSONDecodingOptions m_options;
};

// Where the presets find the crypto service: called once by each preset
// decoder when it is made; an empty std::any leaves the entry out for the
// rest of the process. The crypto service installs it when it is created.
QMCOREMODEL_EXPORT void QMJSONSetCryptoServiceProvider(std::function<std::any()> provider);
// The provider's current answer (empty without a provider); for coders made
// anew per use.
QMCOREMODEL_EXPORT std::any QMJSONCurrentCryptoService();

// A record from JSON bytes with basaltRecordDecoder.
template <typename T> QMResult<T> QMJSONFromBasaltData(const QByteArray& data)
{
    return QMJSONDecoder::basaltRecordDecoder().decode<T>(data);
}

namespace qm_json_detail {
// The dictionary serialised to JSON (fails for values that are not JSON:
// dates, byte arrays, NaN…) and decoded by `body` with basaltRecordDecoder.
QMCOREMODEL_EXPORT QMStatus decodeBasaltDict(
    const QVariantMap& dictionary, const std::function<void(QMJSONValueDecoder&)>& body);
} // namespace qm_json_detail

// A record from a dictionary of JSON values with basaltRecordDecoder: the
// serialiser's error when the dictionary is not JSON, else the decoder's.
template <typename T> QMResult<T> QMJSONFromBasaltDict(const QVariantMap& dictionary)
{
    T value {};
    QMStatus status
        = qm_json_detail::decodeBasaltDict(dictionary, [&](QMJSONValueDecoder& decoder) { decoder.decode(value); });
    if (!status)
        return status.error();
    return value;
}

// ---- Coding of the plain types -------------------------------------------

template <> struct QMCOREMODEL_EXPORT QMJSONCoding<bool> {
    static QString typeName() { return QStringLiteral("Bool"); }
    static void decode(QMJSONValueDecoder& decoder, bool& value) { decoder.decodeBool(value); }
    static void encode(QMJSONValueEncoder& encoder, const bool& value);
};

namespace qm_json_detail {
template <typename T>
concept CodedInteger = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char>;

template <typename T> QString integerTypeName()
{
    constexpr bool isSigned = std::is_signed_v<T>;
    if constexpr (sizeof(T) == 8)
        return isSigned ? QStringLiteral("Int") : QStringLiteral("UInt");
    else if constexpr (sizeof(T) == 4)
        return isSigned ? QStringLiteral("Int32") : QStringLiteral("UInt32");
    else if constexpr (sizeof(T) == 2)
        return isSigned ? QStringLiteral("Int16") : QStringLiteral("UInt16");
    else
        return isSigned ? QStringLiteral("Int8") : QStringLiteral("UInt8");
}
} // namespace qm_json_detail

template <qm_json_detail::CodedInteger T> struct QMJSONCoding<T> {
    static QString typeName() { return qm_json_detail::integerTypeName<T>(); }
    static void decode(QMJSONValueDecoder& decoder, T& value)
    {
        if constexpr (std::is_signed_v<T>) {
            qint64 wide = 0;
            if (decoder.decodeSignedInteger(
                    wide, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), typeName()))
                value = static_cast<T>(wide);
        } else {
            quint64 wide = 0;
            if (decoder.decodeUnsignedInteger(wide, std::numeric_limits<T>::max(), typeName()))
                value = static_cast<T>(wide);
        }
    }
    static void encode(QMJSONValueEncoder& encoder, const T& value);
};

template <> struct QMCOREMODEL_EXPORT QMJSONCoding<double> {
    static QString typeName() { return QStringLiteral("Double"); }
    static void decode(QMJSONValueDecoder& decoder, double& value) { decoder.decodeDouble(value); }
    static void encode(QMJSONValueEncoder& encoder, const double& value);
};

template <> struct QMCOREMODEL_EXPORT QMJSONCoding<float> {
    static QString typeName() { return QStringLiteral("Float"); }
    static void decode(QMJSONValueDecoder& decoder, float& value) { decoder.decodeFloat(value); }
    static void encode(QMJSONValueEncoder& encoder, const float& value);
};

template <> struct QMCOREMODEL_EXPORT QMJSONCoding<QString> {
    static QString typeName() { return QStringLiteral("String"); }
    static void decode(QMJSONValueDecoder& decoder, QString& value) { decoder.decodeString(value); }
    static void encode(QMJSONValueEncoder& encoder, const QString& value);
};

// Raw bytes as standard, padded Base64 text.
template <> struct QMCOREMODEL_EXPORT QMJSONCoding<QByteArray> {
    static QString typeName() { return QStringLiteral("Data"); }
    static void decode(QMJSONValueDecoder& decoder, QByteArray& value) { decoder.decodeData(value); }
    static void encode(QMJSONValueEncoder& encoder, const QByteArray& value);
};

// Dates by the coder's date strategy.
template <> struct QMCOREMODEL_EXPORT QMJSONCoding<QDateTime> {
    static QString typeName() { return QStringLiteral("Date"); }
    static void decode(QMJSONValueDecoder& decoder, QDateTime& value) { decoder.decodeDate(value); }
    static void encode(QMJSONValueEncoder& encoder, const QDateTime& value);
};

// URLs as their text; a text that is no valid URL is data corrupted.
template <> struct QMCOREMODEL_EXPORT QMJSONCoding<QUrl> {
    static QString typeName() { return QStringLiteral("URL"); }
    static void decode(QMJSONValueDecoder& decoder, QUrl& value) { decoder.decodeURL(value); }
    static void encode(QMJSONValueEncoder& encoder, const QUrl& value);
};

// Absent reads from a missing key or null and is left out when written
// under a key; as a single value it is written as null.
template <typename T> struct QMJSONCoding<std::optional<T>> {
    static constexpr bool absentAllowed = true;
    static bool isAbsent(const std::optional<T>& value) { return !value.has_value(); }
    static void setAbsent(std::optional<T>& value) { value.reset(); }
    static QString typeName() { return QStringLiteral("Optional<%1>").arg(QMJSONTypeName<T>()); }
    static void decode(QMJSONValueDecoder& decoder, std::optional<T>& value)
    {
        if (decoder.isNull()) {
            value.reset();
            return;
        }
        T decoded {};
        if (decoder.decode(decoded))
            value = std::move(decoded);
    }
    static void encode(QMJSONValueEncoder& encoder, const std::optional<T>& value);
};

namespace qm_json_detail {
template <typename Sequence, typename Element> void decodeSequence(QMJSONValueDecoder& decoder, Sequence& value)
{
    QMJSONUnkeyedDecoder array = decoder.unkeyed();
    if (!array.isValid())
        return;
    value = Sequence {};
    while (!array.isAtEnd()) {
        Element element {};
        if (!array.decode(element))
            return;
        if constexpr (requires { value.insert(std::move(element)); })
            value.insert(std::move(element));
        else
            value.push_back(std::move(element));
    }
}

template <typename Map, typename Element> void decodeStringKeyedMap(QMJSONValueDecoder& decoder, Map& value);
} // namespace qm_json_detail

template <typename T> struct QMJSONCoding<QList<T>> {
    static QString typeName() { return QStringLiteral("Array<%1>").arg(QMJSONTypeName<T>()); }
    static void decode(QMJSONValueDecoder& decoder, QList<T>& value)
    {
        qm_json_detail::decodeSequence<QList<T>, T>(decoder, value);
    }
    static void encode(QMJSONValueEncoder& encoder, const QList<T>& value);
};

template <typename T> struct QMJSONCoding<std::vector<T>> {
    static QString typeName() { return QStringLiteral("Array<%1>").arg(QMJSONTypeName<T>()); }
    static void decode(QMJSONValueDecoder& decoder, std::vector<T>& value)
    {
        qm_json_detail::decodeSequence<std::vector<T>, T>(decoder, value);
    }
    static void encode(QMJSONValueEncoder& encoder, const std::vector<T>& value);
};

// Sets travel as arrays (order on the wire carries no meaning).
template <typename T> struct QMJSONCoding<QSet<T>> {
    static QString typeName() { return QStringLiteral("Set<%1>").arg(QMJSONTypeName<T>()); }
    static void decode(QMJSONValueDecoder& decoder, QSet<T>& value)
    {
        qm_json_detail::decodeSequence<QSet<T>, T>(decoder, value);
    }
    static void encode(QMJSONValueEncoder& encoder, const QSet<T>& value);
};

template <typename T> struct QMJSONCoding<std::set<T>> {
    static QString typeName() { return QStringLiteral("Set<%1>").arg(QMJSONTypeName<T>()); }
    static void decode(QMJSONValueDecoder& decoder, std::set<T>& value)
    {
        qm_json_detail::decodeSequence<std::set<T>, T>(decoder, value);
    }
    static void encode(QMJSONValueEncoder& encoder, const std::set<T>& value);
};

// String-keyed dictionaries as JSON objects; their keys are never converted.
template <typename T> struct QMJSONCoding<std::map<QString, T>> {
    static QString typeName() { return QStringLiteral("Dictionary<String, %1>").arg(QMJSONTypeName<T>()); }
    static void decode(QMJSONValueDecoder& decoder, std::map<QString, T>& value)
    {
        qm_json_detail::decodeStringKeyedMap<std::map<QString, T>, T>(decoder, value);
    }
    static void encode(QMJSONValueEncoder& encoder, const std::map<QString, T>& value);
};

template <typename T> struct QMJSONCoding<QMap<QString, T>> {
    static QString typeName() { return QStringLiteral("Dictionary<String, %1>").arg(QMJSONTypeName<T>()); }
    static void decode(QMJSONValueDecoder& decoder, QMap<QString, T>& value)
    {
        qm_json_detail::decodeStringKeyedMap<QMap<QString, T>, T>(decoder, value);
    }
    static void encode(QMJSONValueEncoder& encoder, const QMap<QString, T>& value);
};

namespace qm_json_detail {
// The raw keys and member decoders of an object, without key conversion.
// False (with a recorded failure) when the value is no object.
QMCOREMODEL_EXPORT bool forEachRawMember(const QMJSONValueDecoder& decoder,
    const std::function<bool(const QString& key, const QMJSONValueDecoder& member)>& body);

template <typename Map, typename Element> void decodeStringKeyedMap(QMJSONValueDecoder& decoder, Map& value)
{
    Map result;
    bool ok = forEachRawMember(decoder, [&](const QString& key, const QMJSONValueDecoder& member) {
        Element element {};
        if (!member.decode(element))
            return false;
        result[key] = std::move(element);
        return true;
    });
    if (ok && !decoder.failed())
        value = std::move(result);
}
} // namespace qm_json_detail

// Every member of a field list (QMJSONCoding.h), in the list's order.
template <typename Record> void QMJSONDecodeFields(QMJSONKeyedDecoder& container, Record& record)
{
    std::apply([&](const auto&... field) { (container.decode(field.key, record.*(field.member)), ...); },
        Record::jsonFields());
}

// Records through their field lists or their decodeJSON members.
template <typename T> void QMJSONCoding<T>::decode(QMJSONValueDecoder& decoder, T& value)
{
    if constexpr (qm_json_detail::ValueDecodable<T>) {
        value.decodeJSON(decoder);
    } else if constexpr (qm_json_detail::KeyedDecodable<T> || qm_json_detail::FieldDeclared<T>) {
        if (decoder.isNull()) {
            decoder.fail(QMJSONCodingError::valueNotFound(typeName(), decoder.codingPath(),
                QStringLiteral("Cannot get keyed decoding container -- "
                               "found null value instead.")));
            return;
        }
        QMJSONKeyedDecoder container = decoder.keyed();
        if (!container.isValid())
            return;
        if constexpr (qm_json_detail::KeyedDecodable<T>)
            value.decodeJSON(container);
        else
            QMJSONDecodeFields(container, value);
    } else {
        static_assert(qm_json_detail::alwaysFalse<T>, "The type has no JSON decoding");
    }
}
