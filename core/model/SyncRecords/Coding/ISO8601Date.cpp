// ISO-8601 dates: parsing internet date-times with or without fractions, writing whole UTC seconds,
// and their JSON coding.
#include "core/model/SyncRecords/Coding/ISO8601Date.h"

#include "core/foundation/Support/QMISO8601.h"

// Turns ISO-8601 text into dates and back, both directly and as JSON values. Reading goes through
// parse, which answers an empty optional for bad text; dateFrom turns that into an error result
// and decodeJSON into a decoder failure. ISO8601Coding wraps the same date for fields that may be
// missing, taking null as absence and passing other failures on.
QMError ISO8601Date::error(DateDecodingError code)
{
    switch (code) {
    case DateDecodingError::invalidDate:
        break;
    }
    return QMError::withDescription(
        ISO8601DateDecodingErrorDomain, code, QStringLiteral("The text is not a valid ISO-8601 date."));
}

std::optional<QDateTime> ISO8601Date::parse(const QString& text)
{
    return QMISO8601Parse(text, QMISO8601AnyFraction);
}

QMResult<QDateTime> ISO8601Date::dateFrom(const QString& text)
{
    std::optional<QDateTime> date = parse(text);
    if (!date)
        return error(DateDecodingError::invalidDate);
    return *date;
}

QString ISO8601Date::string(const QDateTime& date)
{
    return QMISO8601SecondsString(date);
}

void ISO8601Date::decodeJSON(QMJSONValueDecoder& decoder)
{
    QString text;
    if (decoder.kind() != QMJSONValueKind::string) {
        decoder.failTypeMismatch(QStringLiteral("String"));
        return;
    }
    if (!decoder.decodeString(text))
        return;
    std::optional<QDateTime> parsed = parse(text);
    if (!parsed) {
        decoder.failDataCorrupted(QStringLiteral("Value was not a valid date"));
        return;
    }
    // Assigned last, so a failed decode leaves the earlier date untouched.
    date = *parsed;
}

void ISO8601Date::encodeJSON(QMJSONValueEncoder& encoder) const
{
    // A default-constructed ISO8601Date holds an invalid QDateTime and ends here instead of being
    // written as text.
    if (!date.isValid()) {
        encoder.fail(QMJSONCodingError::invalidValue(
            QStringLiteral("ISO8601Date"), encoder.codingPath(), QStringLiteral("Unable to encode an invalid date.")));
        return;
    }
    encoder.encodeString(string(date));
}

void QMJSONCoding<ISO8601Coding>::decode(QMJSONValueDecoder& decoder, ISO8601Coding& value)
{
    std::optional<QMJSONCodingError> failure;
    // The trial decode reports into failure rather than into the caller's decoder, so a missing
    // value can be told from a bad one before anything is reported.
    QMJSONValueDecoder isolated = decoder.isolated(&failure);
    std::optional<ISO8601Date> date;
    isolated.decode(date);
    if (!failure) {
        value.isoDate = date;
        return;
    }
    value.isoDate.reset();
    // The field is already empty here; a bad date also fails the caller's decoder, a null doesn't.
    if (failure->kind != QMJSONCodingErrorKind::valueNotFound)
        decoder.fail(std::move(*failure));
}

void QMJSONCoding<ISO8601Coding>::encode(QMJSONValueEncoder& encoder, const ISO8601Coding& value)
{
    if (value.isoDate)
        encoder.encode(*value.isoDate);
    else
        encoder.encodeNil();
}
