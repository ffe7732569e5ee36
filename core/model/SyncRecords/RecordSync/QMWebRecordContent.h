#pragma once
// The contents of record-sync envelopes. A content type names its record
// kind, says whether it travels sealed with the account's content key, and
// is a JSON object of the typed coding layer (QMJSONCoding.h), written and
// read with the record coders (QMWebRecordCoders.h). A syncable content is
// also built from, and applied to, one local object of its SyncableType.
//
//   struct QMWebThing {
//       using SyncableType = QMThing;
//       static QString kind();                 // the record kind
//       static bool requiresEncryption();      // sealed on the wire
//       static constexpr auto jsonFields();    // or decodeJSON and encodeJSON
//       static QMWebThing fromSyncable(QMThing& object);
//       void update(QMThing& object) const;   // writes only what differs
//   };
//
// A content type may add `static bool requiresParentRecord()`; without it a
// record has no parent.

#include "core/model/SyncRecords/Coding/QMJSONCoding.h"

#include "platform/foundation/QMError.h"

#include <QMutex>
#include <QString>

#include <concepts>
#include <optional>

template <class C>
concept QMWebRecordContent
    = (qm_json_detail::FieldDeclared<C> || (qm_json_detail::KeyedDecodable<C> && qm_json_detail::KeyedEncodable<C>))
    && std::default_initializable<C>&& requires
{
    {
        C::kind()
        } -> std::convertible_to<QString>;
    {
        C::requiresEncryption()
        } -> std::same_as<bool>;
};

template <class C>
concept QMWebRecordSyncableContent
    = QMWebRecordContent<C> && requires(const C& content, typename C::SyncableType& object)
{
    {
        C::fromSyncable(object)
        } -> std::same_as<C>;
    content.update(object);
};

template <QMWebRecordContent C> bool QMWebRecordRequiresParentRecord()
{
    if constexpr (requires {
                      {
                          C::requiresParentRecord()
                          } -> std::same_as<bool>;
                  })
        return C::requiresParentRecord();
    else
        return false;
}

// The error of a record-sync exchange: a received record names a parent
// that is not held here. All values are equal.
enum class QMJuniperError : int { parentNotFound = 0 };
inline const QMErrorDomainOf<QMJuniperError> QMJuniperErrorDomain = QStringLiteral("QMCore.QMJuniperError");
inline QMError QMJuniperErrorMake(QMJuniperError error)
{
    return QMError(QMJuniperErrorDomain, error);
}

// A field of a wire record that stays local: reading gives an empty field
// and writing leaves the key out, whatever the field holds.
template <class Value> struct QMCodableIgnored {
    std::optional<Value> wrappedValue;
    QMCodableIgnored() = default;
    QMCodableIgnored(std::optional<Value> value)
        : wrappedValue(std::move(value))
    {
    }
    bool operator==(const QMCodableIgnored&) const = default;
};

template <class Value> struct QMJSONCoding<QMCodableIgnored<Value>> {
    static constexpr bool absentAllowed = true;
    static bool isAbsent(const QMCodableIgnored<Value>&) { return true; }
    static void setAbsent(QMCodableIgnored<Value>& field) { field.wrappedValue.reset(); }
    static QString typeName() { return QMJSONTypeName<Value>(); }
    static void decode(QMJSONValueDecoder&, QMCodableIgnored<Value>& field) { field.wrappedValue.reset(); }
    static void encode(QMJSONValueEncoder&, const QMCodableIgnored<Value>&) { }
};

// A type-wide setting of a content type (its kind, whether it is sealed):
// fixed in practice, settable for tests. Any thread.
template <class T> class QMTypeWideValue {
public:
    explicit QMTypeWideValue(T initial)
        : m_value(std::move(initial))
    {
    }
    T get() const
    {
        QMutexLocker locker(&m_lock);
        return m_value;
    }
    void set(T value)
    {
        QMutexLocker locker(&m_lock);
        m_value = std::move(value);
    }

private:
    mutable QMutex m_lock;
    T m_value;
};
