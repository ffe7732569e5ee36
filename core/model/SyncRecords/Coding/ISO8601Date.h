#pragma once
// Dates carried as ISO-8601 text instead of the coders' own date form:
// ISO8601Date is the required form, ISO8601Coding the optional record field.
// Reading accepts an internet date-time with a zone (Z or ±hh:mm), first
// without, then with fractional seconds; writing gives whole seconds in UTC
// with "Z" (2023-11-14T22:13:20Z).

#include "qmcoremodel_export.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"
#include "core/model/SyncRecords/Coding/QMJSONEncoding.h"
#include "platform/foundation/QMError.h"

#include <QDateTime>
#include <QHashFunctions>

#include <optional>

struct QMCOREMODEL_EXPORT ISO8601Date {
    static constexpr const char* jsonTypeName = "ISO8601Date";

    enum class DateDecodingError : int { invalidDate = 0 };
    static QMError error(DateDecodingError code);

    QDateTime date;

    ISO8601Date() = default;
    explicit ISO8601Date(QDateTime wrapped)
        : date(std::move(wrapped))
    {
    }

    // The date of an ISO-8601 internet date-time text; DateDecodingError
    // invalidDate when the text does not parse.
    static QMResult<QDateTime> dateFrom(const QString& text);
    // The parse alone: absent when the text does not parse.
    static std::optional<QDateTime> parse(const QString& text);
    // The text the encoder writes: UTC, whole seconds, "Z".
    static QString string(const QDateTime& date);

    // A JSON string; another type is a type mismatch, a text that does not
    // parse data corrupted ("Value was not a valid date").
    void decodeJSON(QMJSONValueDecoder& decoder);
    void encodeJSON(QMJSONValueEncoder& encoder) const;

    bool operator==(const ISO8601Date& other) const { return date == other.date; }
};

inline const QMErrorDomainOf<ISO8601Date::DateDecodingError> ISO8601DateDecodingErrorDomain
    = QStringLiteral("ISO8601Date.DateDecodingError");

inline size_t qHash(const ISO8601Date& value, size_t seed = 0)
{
    return qHash(value.date.toMSecsSinceEpoch(), seed);
}

// An optional ISO-8601 date field. A missing key or null is absent; a value
// that is not a string or does not parse fails the record (records that
// must survive a bad date catch that themselves). Written under a key, an
// absent date leaves the key out; as a single value it is null.
struct ISO8601Coding {
    std::optional<ISO8601Date> isoDate;

    ISO8601Coding() = default;
    ISO8601Coding(std::optional<QDateTime> wrappedValue) { setWrappedValue(std::move(wrappedValue)); }

    std::optional<QDateTime> wrappedValue() const
    {
        if (!isoDate)
            return std::nullopt;
        return isoDate->date;
    }
    void setWrappedValue(std::optional<QDateTime> value)
    {
        if (value)
            isoDate = ISO8601Date(*value);
        else
            isoDate.reset();
    }

    bool operator==(const ISO8601Coding& other) const = default;
};

inline size_t qHash(const ISO8601Coding& value, size_t seed = 0)
{
    if (!value.isoDate)
        return qHashMulti(seed, 0);
    return qHashMulti(seed, 1, *value.isoDate);
}

template <> struct QMCOREMODEL_EXPORT QMJSONCoding<ISO8601Coding> {
    static constexpr bool absentAllowed = true;
    static bool isAbsent(const ISO8601Coding& value) { return !value.isoDate.has_value(); }
    static void setAbsent(ISO8601Coding& value) { value.isoDate.reset(); }
    static QString typeName() { return QStringLiteral("ISO8601Coding"); }
    static void decode(QMJSONValueDecoder& decoder, ISO8601Coding& value);
    static void encode(QMJSONValueEncoder& encoder, const ISO8601Coding& value);
};
