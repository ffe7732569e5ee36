#pragma once
// The typed JSON coding layer of the wire records: errors with their coding
// paths, keys, and the per-type coding trait. Decoding and encoding live in
// QMJSONDecoding.h and QMJSONEncoding.h; a record includes those.
//
// A type takes part in coding in one of four ways:
// - a record whose members map one to one onto object keys declares them
//   once, in the order they are written:
//       static constexpr auto jsonFields()
//       {
//           return std::make_tuple(QMJSONField { "deviceName", &QMWebVisitDevice::deviceName },
//               QMJSONField { "deviceType", &QMWebVisitDevice::deviceType });
//       }
//   and both directions come from that list (each member by its own
//   coding: a missing required key or a wrong type is an error, an
//   optional member may be absent);
// - a record with more to do declares members
//       void decodeJSON(QMJSONKeyedDecoder& container);
//       void encodeJSON(QMJSONKeyedEncoder& container) const;
//   and is coded as a JSON object (a non-object is a type mismatch); it may
//   code part of itself from a field list with QMJSONDecodeFields and
//   QMJSONEncodeFields;
// - a type coded as any other single value declares
//       void decodeJSON(QMJSONValueDecoder& decoder);
//       void encodeJSON(QMJSONValueEncoder& encoder) const;
// - or QMJSONCoding<T> is specialised (the plain types below are).
// Types must be default-constructible. An optional static member
//       static constexpr const char* jsonTypeName = "QMWebSteps";
// names the type in error texts; otherwise its unqualified C++ name is used.
//
// Errors never unwind: each decoder and encoder carries the first error that
// happened under it, and every later call below it is skipped. The
// top-level calls return the error as a QMResult.

#include "qmcoremodel_export.h"
#include "platform/foundation/QMError.h"

#include <QList>
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <typeinfo>

class QMJSONValueDecoder;
class QMJSONKeyedDecoder;
class QMJSONUnkeyedDecoder;
class QMJSONValueEncoder;
class QMJSONKeyedEncoder;
class QMJSONUnkeyedEncoder;

// One step of a coding path: an object key or an array index.
struct QMJSONCodingKey {
    QString stringValue;
    std::optional<int> intValue;

    static QMJSONCodingKey key(const QString& name) { return { name, std::nullopt }; }
    static QMJSONCodingKey index(int position) { return { QStringLiteral("Index %1").arg(position), position }; }
    bool operator==(const QMJSONCodingKey& other) const = default;
};

using QMJSONCodingPath = QList<QMJSONCodingKey>;

// The path as text: keys joined with ".", indexes as "[n]", without a leading
// dot: moments[0].md5. The root is the empty text.
QMCOREMODEL_EXPORT QString QMJSONCodingPathText(const QMJSONCodingPath& path);

enum class QMJSONCodingErrorKind : int {
    // Decoding: the value has another JSON type than the one expected.
    typeMismatch = 0,
    // Decoding: null (or nothing) where a value is required.
    valueNotFound = 1,
    // Decoding: a required key is missing from the object.
    keyNotFound = 2,
    // Decoding: malformed JSON, invalid Base64, a number that does not fit,
    // a text outside a type's values.
    dataCorrupted = 3,
    // Encoding: a value that has no JSON form (NaN, an infinity, an
    // out-of-range date).
    invalidValue = 4,
};

// The errors land in QMCocoaErrorDomain with the coder codes below, so a
// caller can test them like any other platform coding error.
inline constexpr QMCocoaErrorCode QMCoderTypeMismatchErrorCode = QMCoderReadCorruptError; // 4864
inline constexpr QMCocoaErrorCode QMCoderValueNotFoundErrorCode = QMCoderValueNotFoundError; // 4865
inline constexpr QMCocoaErrorCode QMCoderKeyNotFoundErrorCode = QMCoderValueNotFoundError; // 4865
inline constexpr QMCocoaErrorCode QMCoderDataCorruptedErrorCode = QMCoderReadCorruptError; // 4864
inline constexpr QMCocoaErrorCode QMCoderInvalidValueErrorCode = QMCocoaErrorCode(4866);

// User-information keys of a coding error as a QMError.
inline const QString QMJSONCodingErrorKindKey = QStringLiteral("QMJSONCodingErrorKind");
inline const QString QMJSONCodingPathKey = QStringLiteral("NSCodingPath");
inline const QString QMJSONCodingTypeNameKey = QStringLiteral("QMJSONCodingTypeName");
inline const QString QMJSONDebugDescriptionKey = QStringLiteral("NSDebugDescription");

struct QMCOREMODEL_EXPORT QMJSONCodingError {
    QMJSONCodingErrorKind kind = QMJSONCodingErrorKind::dataCorrupted;
    // From the document's root to the failing value (for keyNotFound: to
    // the object, the missing key is `missingKey`).
    QMJSONCodingPath codingPath;
    // typeMismatch, valueNotFound: the type the read expected ("Bool",
    // "Int64", "QMWebSteps"); invalidValue: the type of the value.
    QString typeName;
    // keyNotFound: the key that is missing.
    std::optional<QMJSONCodingKey> missingKey;
    // What went wrong, for people ("Expected to decode Bool but found a
    // string instead.").
    QString debugDescription;
    // The parser's error or another cause, when there is one.
    std::optional<QMError> underlyingError;

    static QMJSONCodingError typeMismatch(
        const QString& typeName, const QMJSONCodingPath& path, const QString& description);
    static QMJSONCodingError valueNotFound(
        const QString& typeName, const QMJSONCodingPath& path, const QString& description);
    static QMJSONCodingError keyNotFound(const QMJSONCodingKey& key, const QMJSONCodingPath& path);
    static QMJSONCodingError dataCorrupted(const QMJSONCodingPath& path, const QString& description);
    static QMJSONCodingError invalidValue(
        const QString& typeName, const QMJSONCodingPath& path, const QString& description);

    // The whole path, the missing key appended for keyNotFound.
    QMJSONCodingPath fullPath() const;
    // The text for logs: the debug description.
    QString description() const;

    // As a platform error: QMCocoaErrorDomain, the code of its kind, the
    // kind, path, type name and debug description in the user information
    // (localized description "The data couldn't be read because it isn't in
    // the correct format." / "… because it is missing.").
    QMError toError() const;
    // The coding error inside a platform error made by toError(); absent for
    // any other error.
    static std::optional<QMJSONCodingError> fromError(const QMError& error);
};

// An object key as the record names it. Converts from literals and QString;
// holds the UTF-8 text the JSON library keys by.
class QMJSONKey {
public:
    QMJSONKey(const char* name)
        : m_utf8(name)
    {
    }
    QMJSONKey(std::string_view name)
        : m_utf8(name)
    {
    }
    QMJSONKey(const QString& name)
        : m_utf8(name.toStdString())
    {
    }
    QMJSONKey(QLatin1String name)
        : m_utf8(name.data(), static_cast<size_t>(name.size()))
    {
    }

    const std::string& utf8() const { return m_utf8; }
    QString text() const { return QString::fromStdString(m_utf8); }

private:
    std::string m_utf8;
};

// Key conversions of the coders.
// camelCase → snake_case for encoding: a run of capitals is one word
// (ownerPublicKeyHMAC → owner_public_key_hmac); digits and "_" stay.
QMCOREMODEL_EXPORT QString QMJSONConvertToSnakeCase(const QString& name);
QMCOREMODEL_EXPORT std::string QMJSONConvertToSnakeCase(const std::string& utf8);
// snake_case → camelCase for decoding: journal_id → journalId; keys without
// "_" stay as they are; leading and trailing "_" are kept.
QMCOREMODEL_EXPORT QString QMJSONConvertFromSnakeCase(const QString& key);
QMCOREMODEL_EXPORT std::string QMJSONConvertFromSnakeCase(const std::string& utf8);

// One member of a record under its object key (see the top of this file).
template <typename Record, typename Member> struct QMJSONField {
    const char* key;
    Member Record::*member;
};

namespace qm_json_detail {

// The unqualified, demangled C++ name of a type (namespaces and template
// arguments dropped).
QMCOREMODEL_EXPORT QString shortTypeName(const std::type_info& type);

template <typename T>
concept HasJSONTypeName = requires
{
    T::jsonTypeName;
};
template <typename T>
concept KeyedDecodable = requires(T value, QMJSONKeyedDecoder& container)
{
    value.decodeJSON(container);
};
template <typename T>
concept KeyedEncodable = requires(const T value, QMJSONKeyedEncoder& container)
{
    value.encodeJSON(container);
};
template <typename T>
concept FieldDeclared = requires
{
    std::tuple_size<decltype(T::jsonFields())>::value;
};
template <typename T>
concept ValueDecodable = requires(T value, QMJSONValueDecoder& decoder)
{
    value.decodeJSON(decoder);
};
template <typename T>
concept ValueEncodable = requires(const T value, QMJSONValueEncoder& encoder)
{
    value.encodeJSON(encoder);
};

template <typename> inline constexpr bool alwaysFalse = false;

} // namespace qm_json_detail

// The coding of one type. The primary template codes records through their
// members (see the top of this file); QMJSONDecoding.h and QMJSONEncoding.h
// specialise it for the plain types and the containers.
//
// A specialisation may declare `static constexpr bool absentAllowed = true`
// with `static bool isAbsent(const T&)` and `static void setAbsent(T&)`: a
// keyed container then reads a missing key or null as absent, and leaves
// the key out when writing an absent value (std::optional, Lenient,
// ISO8601Coding).
template <typename T> struct QMJSONCoding {
    static QString typeName()
    {
        if constexpr (qm_json_detail::HasJSONTypeName<T>)
            return QString::fromUtf8(T::jsonTypeName);
        else
            return qm_json_detail::shortTypeName(typeid(T));
    }
    static void decode(QMJSONValueDecoder& decoder, T& value);
    static void encode(QMJSONValueEncoder& encoder, const T& value);
};

template <typename T>
concept QMJSONAbsentAllowed = requires
{
    requires QMJSONCoding<T>::absentAllowed;
};

template <typename T> QString QMJSONTypeName()
{
    return QMJSONCoding<T>::typeName();
}
