#pragma once
// Encoding wire records as JSON: the encoder presets, the encoders of one
// value, of an object (keyed) and of an array (unkeyed), and the dictionary
// forms. Output is compact, keys in the order the record writes them.
//
// An absent value written under a key (std::optional, Lenient,
// ISO8601Coding) leaves the key out; null is written only where a record
// asks for it with encodeNil. NaN and infinities fail with invalid value.

#include "qmcoremodel_export.h"
#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"

#include <QByteArray>
#include <QVariantMap>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>

struct QMJSONEncodingOptions {
    // Convert every key name of the record's keyed containers to snake_case
    // (keys of dictionary values stay as they are).
    bool convertToSnakeCase = false;
    QMJSONDateStrategy dateStrategy = QMJSONDateStrategy::millisecondsSince1970;
    // For QMJSONDateStrategy::custom.
    std::function<void(QMJSONValueEncoder&, const QDateTime&)> customDateEncoding;
    // Read by records through QMJSONValueEncoder::userInfo().
    std::map<QString, std::any> userInfo;
};

namespace qm_json_detail {
// One value of the document being built; containers own their members, so
// encoders of earlier members stay valid while later ones are added.
struct EncodingNode;
// The encoder of the member `key` of the object being built, without key
// conversion.
QMCOREMODEL_EXPORT QMJSONValueEncoder rawMemberEncoder(QMJSONValueEncoder& encoder, const QString& key);
} // namespace qm_json_detail

// An encoder positioned at one value of the document being built. A value
// that nothing was written to is left out by the container holding it.
class QMCOREMODEL_EXPORT QMJSONValueEncoder {
public:
    QMJSONValueEncoder(qm_json_detail::EncodingNode* target, QMJSONCodingPath codingPath,
        const QMJSONEncodingOptions* options, std::optional<QMJSONCodingError>* errorSlot);

    const QMJSONCodingPath& codingPath() const { return m_codingPath; }
    const QMJSONEncodingOptions& options() const { return *m_options; }
    std::any userInfo(const QString& key) const;

    bool failed() const { return m_errorSlot->has_value(); }
    const std::optional<QMJSONCodingError>& error() const { return *m_errorSlot; }
    void fail(QMJSONCodingError error) const;

    // Makes the value an object (or an array) and returns its container;
    // asking again for the same kind continues the same container.
    QMJSONKeyedEncoder keyed();
    QMJSONUnkeyedEncoder unkeyed();

    template <typename T> bool encode(const T& value)
    {
        if (failed())
            return false;
        QMJSONCoding<T>::encode(*this, value);
        return !failed();
    }
    void encodeNil();

    // The plain writes behind the QMJSONCoding specialisations.
    void encodeBool(bool value);
    void encodeString(const QString& value);
    void encodeSignedInteger(qint64 value);
    void encodeUnsignedInteger(quint64 value);
    // Fails with invalid value for NaN and infinities.
    void encodeDouble(double value, const QString& typeName = QStringLiteral("Double"));
    void encodeData(const QByteArray& value);
    void encodeDate(const QDateTime& value);
    void encodeURL(const QUrl& value);
    // Writes ready-made JSON as this value.
    void encodeJSON(const nlohmann::ordered_json& value);

private:
    friend class QMJSONKeyedEncoder;
    friend class QMJSONUnkeyedEncoder;
    friend QMJSONValueEncoder qm_json_detail::rawMemberEncoder(QMJSONValueEncoder& encoder, const QString& key);

    qm_json_detail::EncodingNode* m_target;
    QMJSONCodingPath m_codingPath;
    const QMJSONEncodingOptions* m_options;
    std::optional<QMJSONCodingError>* m_errorSlot;
};

class QMCOREMODEL_EXPORT QMJSONKeyedEncoder {
public:
    bool failed() const { return m_encoder.failed(); }
    void fail(QMJSONCodingError error) const { m_encoder.fail(std::move(error)); }
    const QMJSONCodingPath& codingPath() const { return m_encoder.codingPath(); }
    std::any userInfo(const QString& key) const { return m_encoder.userInfo(key); }

    // Writes the member; an absent value of a type that allows absence
    // leaves the key out.
    template <typename T> bool encode(const QMJSONKey& key, const T& value)
    {
        if (failed())
            return false;
        if constexpr (QMJSONAbsentAllowed<T>) {
            if (QMJSONCoding<T>::isAbsent(value))
                return true;
        }
        QMJSONValueEncoder member = valueEncoder(key);
        return member.encode(value);
    }
    template <typename T> bool encodeIfPresent(const QMJSONKey& key, const std::optional<T>& value)
    {
        return encode(key, value);
    }
    // An explicit null under the key.
    void encodeNil(const QMJSONKey& key);

    // The member's encoder (the key converted as the options say).
    QMJSONValueEncoder valueEncoder(const QMJSONKey& key);
    QMJSONKeyedEncoder nestedKeyed(const QMJSONKey& key) { return valueEncoder(key).keyed(); }
    QMJSONUnkeyedEncoder nestedUnkeyed(const QMJSONKey& key);

private:
    friend class QMJSONValueEncoder;
    explicit QMJSONKeyedEncoder(const QMJSONValueEncoder& encoder)
        : m_encoder(encoder)
    {
    }
    std::string wireKey(const QMJSONKey& key) const;

    QMJSONValueEncoder m_encoder;
};

class QMCOREMODEL_EXPORT QMJSONUnkeyedEncoder {
public:
    bool failed() const { return m_encoder.failed(); }
    const QMJSONCodingPath& codingPath() const { return m_encoder.codingPath(); }
    int count() const;

    // Appends the element; an element that writes nothing is left out.
    template <typename T> bool encode(const T& value)
    {
        if (failed())
            return false;
        QMJSONValueEncoder element = next();
        return element.encode(value);
    }
    void encodeNil();
    // The encoder of a new element at the end.
    QMJSONValueEncoder next();

private:
    friend class QMJSONValueEncoder;
    explicit QMJSONUnkeyedEncoder(const QMJSONValueEncoder& encoder)
        : m_encoder(encoder)
    {
    }

    QMJSONValueEncoder m_encoder;
};

class QMCOREMODEL_EXPORT QMJSONEncoder {
public:
    explicit QMJSONEncoder(QMJSONEncodingOptions options = {});

    const QMJSONEncodingOptions& options() const { return m_options; }

    // Keys as named, dates as integer milliseconds since 1970.
    static const QMJSONEncoder& basaltRecordEncoder();
    // The same, keys converted to snake case.
    static const QMJSONEncoder& basaltRecordEncoderSnakeCase();

    // Compact JSON text (UTF-8).
    template <typename T> QMResult<QByteArray> encode(const T& value) const
    {
        return encodeWith([&](QMJSONValueEncoder& encoder) { encoder.encode(value); });
    }
    // The value as a dictionary of plain values (numbers, strings, booleans,
    // null, QVariantList, QVariantMap): fails when the top level is not an
    // object.
    template <typename T> QMResult<QVariantMap> encodeToDictionary(const T& value) const
    {
        return encodeToDictionaryWith([&](QMJSONValueEncoder& encoder) { encoder.encode(value); });
    }

    // Runs `body` on the root encoder; the first failure as a QMError. A
    // root that nothing was written to is an invalid value.
    QMResult<QByteArray> encodeWith(const std::function<void(QMJSONValueEncoder&)>& body) const;
    QMResult<QVariantMap> encodeToDictionaryWith(const std::function<void(QMJSONValueEncoder&)>& body) const;
    // The same, giving the built JSON tree.
    QMStatus encodeJSONWith(nlohmann::ordered_json& result, const std::function<void(QMJSONValueEncoder&)>& body) const;

private:
    QMJSONEncodingOptions m_options;
};

namespace qm_json_detail {
// Logs that a dictionary form could not be made; the callers get an empty
// dictionary, since they have no failure path.
QMCOREMODEL_EXPORT void logDictionaryFailure(const QMError& error);
} // namespace qm_json_detail

// The record encoded with basaltRecordEncoder and parsed back as a
// dictionary (dates as integers, bytes as Base64 text). Never fails: a
// record that cannot be encoded gives an empty dictionary and a log line.
template <typename T> QVariantMap QMJSONBasaltDictRepresentation(const T& value)
{
    QMResult<QVariantMap> result = QMJSONEncoder::basaltRecordEncoder().encodeToDictionary(value);
    if (!result) {
        qm_json_detail::logDictionaryFailure(result.error());
        return {};
    }
    return *result;
}

// The same with basaltRecordEncoderSnakeCase.
template <typename T> QVariantMap QMJSONBasaltSnakeCaseDictRepresentation(const T& value)
{
    QMResult<QVariantMap> result = QMJSONEncoder::basaltRecordEncoderSnakeCase().encodeToDictionary(value);
    if (!result) {
        qm_json_detail::logDictionaryFailure(result.error());
        return {};
    }
    return *result;
}

// ---- Encoding of the plain types and containers ---------------------------

inline void QMJSONCoding<bool>::encode(QMJSONValueEncoder& encoder, const bool& value)
{
    encoder.encodeBool(value);
}
inline void QMJSONCoding<double>::encode(QMJSONValueEncoder& encoder, const double& value)
{
    encoder.encodeDouble(value);
}
inline void QMJSONCoding<float>::encode(QMJSONValueEncoder& encoder, const float& value)
{
    encoder.encodeDouble(static_cast<double>(value), QStringLiteral("Float"));
}
inline void QMJSONCoding<QString>::encode(QMJSONValueEncoder& encoder, const QString& value)
{
    encoder.encodeString(value);
}
inline void QMJSONCoding<QByteArray>::encode(QMJSONValueEncoder& encoder, const QByteArray& value)
{
    encoder.encodeData(value);
}
inline void QMJSONCoding<QDateTime>::encode(QMJSONValueEncoder& encoder, const QDateTime& value)
{
    encoder.encodeDate(value);
}
inline void QMJSONCoding<QUrl>::encode(QMJSONValueEncoder& encoder, const QUrl& value)
{
    encoder.encodeURL(value);
}

template <qm_json_detail::CodedInteger T> void QMJSONCoding<T>::encode(QMJSONValueEncoder& encoder, const T& value)
{
    if constexpr (std::is_signed_v<T>)
        encoder.encodeSignedInteger(static_cast<qint64>(value));
    else
        encoder.encodeUnsignedInteger(static_cast<quint64>(value));
}

template <typename T>
void QMJSONCoding<std::optional<T>>::encode(QMJSONValueEncoder& encoder, const std::optional<T>& value)
{
    if (value)
        encoder.encode(*value);
    else
        encoder.encodeNil();
}

namespace qm_json_detail {
template <typename Sequence> void encodeSequence(QMJSONValueEncoder& encoder, const Sequence& value)
{
    QMJSONUnkeyedEncoder array = encoder.unkeyed();
    for (const auto& element : value) {
        if (!array.encode(element))
            return;
    }
}

template <typename Map> void encodeStringKeyedMap(QMJSONValueEncoder& encoder, const Map& value);
} // namespace qm_json_detail

template <typename T> void QMJSONCoding<QList<T>>::encode(QMJSONValueEncoder& encoder, const QList<T>& value)
{
    qm_json_detail::encodeSequence(encoder, value);
}

template <typename T>
void QMJSONCoding<std::vector<T>>::encode(QMJSONValueEncoder& encoder, const std::vector<T>& value)
{
    qm_json_detail::encodeSequence(encoder, value);
}

template <typename T> void QMJSONCoding<QSet<T>>::encode(QMJSONValueEncoder& encoder, const QSet<T>& value)
{
    qm_json_detail::encodeSequence(encoder, value);
}

template <typename T> void QMJSONCoding<std::set<T>>::encode(QMJSONValueEncoder& encoder, const std::set<T>& value)
{
    qm_json_detail::encodeSequence(encoder, value);
}

namespace qm_json_detail {
template <typename Map> void encodeStringKeyedMap(QMJSONValueEncoder& encoder, const Map& value)
{
    encoder.keyed(); // an empty map is still {}
    for (auto it = value.begin(); it != value.end(); ++it) {
        const QString* key = nullptr;
        if constexpr (requires { it.key(); }) {
            key = &it.key();
            QMJSONValueEncoder member = rawMemberEncoder(encoder, *key);
            member.encode(it.value());
        } else {
            key = &it->first;
            QMJSONValueEncoder member = rawMemberEncoder(encoder, *key);
            member.encode(it->second);
        }
        if (encoder.failed())
            return;
    }
}
} // namespace qm_json_detail

template <typename T>
void QMJSONCoding<std::map<QString, T>>::encode(QMJSONValueEncoder& encoder, const std::map<QString, T>& value)
{
    qm_json_detail::encodeStringKeyedMap(encoder, value);
}

template <typename T>
void QMJSONCoding<QMap<QString, T>>::encode(QMJSONValueEncoder& encoder, const QMap<QString, T>& value)
{
    qm_json_detail::encodeStringKeyedMap(encoder, value);
}

// Every member of a field list (QMJSONCoding.h), in the list's order.
template <typename Record> void QMJSONEncodeFields(QMJSONKeyedEncoder& container, const Record& record)
{
    std::apply([&](const auto&... field) { (container.encode(field.key, record.*(field.member)), ...); },
        Record::jsonFields());
}

// Records through their field lists or their encodeJSON members.
template <typename T> void QMJSONCoding<T>::encode(QMJSONValueEncoder& encoder, const T& value)
{
    if constexpr (qm_json_detail::ValueEncodable<T>) {
        value.encodeJSON(encoder);
    } else if constexpr (qm_json_detail::KeyedEncodable<T>) {
        QMJSONKeyedEncoder container = encoder.keyed();
        value.encodeJSON(container);
    } else if constexpr (qm_json_detail::FieldDeclared<T>) {
        QMJSONKeyedEncoder container = encoder.keyed();
        QMJSONEncodeFields(container, value);
    } else {
        static_assert(qm_json_detail::alwaysFalse<T>, "The type has no JSON encoding");
    }
}
