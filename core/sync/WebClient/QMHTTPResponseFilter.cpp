// The response filters: HTTP status checks, web errors with field errors and deleted accounts, and
// their defaults.
#include "core/sync/WebClient/QMHTTPResponseFilter.h"

#include "core/model/HTTP/QMHTTPStatus.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"

#include "platform/foundation/Archives/QMVariantJSON.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace {

// Filters that turn a reply into a value or an error: one checks the status against a set, one
// turns an unsuccessful reply into a web error, and one parses the body as JSON. Values travel as
// std::any, and bytesOf recovers the body bytes from them. The two status filters treat a value
// that is not bytes as a reply without a body, while the JSON filter refuses it. The default
// filters are shared constant instances made on first use.
QSet<int> twoHundreds()
{
    QSet<int> codes;
    // The loop ends at the first code that QMHTTPStatusIsSuccess refuses, so the set follows that
    // function's range and repeats no upper bound.
    for (int code = QMHTTPStatusOK; QMHTTPStatusIsSuccess(code); ++code)
        codes.insert(code);
    return codes;
}

std::optional<QByteArray> bytesOf(const std::any& object)
{
    // The pointer form of any_cast gives null on a type mismatch, where the reference form would
    // throw.
    if (const auto* bytes = std::any_cast<QByteArray>(&object))
        return *bytes;
    return std::nullopt;
}

// Converting a double outside the range of int is undefined behaviour, so the server's number is
// clamped first: 3e9 gives the largest int and 404.9 gives 404. NaN fails both range comparisons
// and needs its own test.
int clampedCode(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

} // namespace

QMError QMJSONParseError(const QString& message)
{
    return QMError::withDescription(QMCocoaErrorDomain, QMPropertyListReadCorruptError,
        QStringLiteral("The data couldn't be read because it isn't in the correct "
                       "format. %1")
            .arg(message));
}

QMError QMNotBytesError(const std::any& object, const QMURLResponse& response)
{
    return QMInvalidObjectError(QStringLiteral("QByteArray"), qm_json_detail::shortTypeName(object.type()), response);
}

QMHTTPErrorFilter::QMHTTPErrorFilter()
    : m_successCodes(twoHundreds())
{
}

QMHTTPErrorFilter::QMHTTPErrorFilter(QSet<int> successCodes)
    : m_successCodes(std::move(successCodes))
{
}

std::shared_ptr<const QMHTTPErrorFilter> QMHTTPErrorFilter::defaultFilter()
{
    static const auto filter = std::make_shared<const QMHTTPErrorFilter>();
    return filter;
}

std::optional<std::any> QMHTTPErrorFilter::filterObject(
    const std::any& object, const QMURLResponse& response, QMError* error) const
{
    if (!QMHTTPValidateResponse(response, m_successCodes, bytesOf(object), error))
        return std::nullopt;
    return object;
}

std::shared_ptr<const QMWebErrorFilter> QMWebErrorFilter::defaultFilter()
{
    static const auto filter = std::make_shared<const QMWebErrorFilter>();
    return filter;
}

bool QMWebErrorFilter::responseHasDeletedUserHeader(const QMURLResponse& response)
{
    return response.value("x-quillmark-deleted-user").has_value();
}

std::optional<QMWebErrorDocument> QMWebErrorFilter::parseErrorObjectFromData(const QByteArray& data)
{
    const QMResult<QVariant> parsed = qm_VariantFromJSONText(data);
    if (!parsed || parsed->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap object = parsed->toMap();
    const QVariant code = object.value(QStringLiteral("code"));
    const QVariant message = object.value(QStringLiteral("error"));
    const int codeType = code.typeId();
    // Both a numeric code and a string message are required: {"code":409,"error":"x"} is a
    // document, {"code":"409","error":"x"} is not and is then handled as plain body text.
    if ((codeType != QMetaType::LongLong && codeType != QMetaType::ULongLong && codeType != QMetaType::Double)
        || message.typeId() != QMetaType::QString)
        return std::nullopt;
    QMWebErrorDocument result;
    result.code = clampedCode(code.toDouble());
    result.error = message.toString();
    // A "key" entry is kept whatever its type, while "fields" counts only when it is an object.
    if (object.contains(QStringLiteral("key")))
        result.key = object.value(QStringLiteral("key"));
    if (const QVariant fields = object.value(QStringLiteral("fields")); fields.typeId() == QMetaType::QVariantMap)
        result.fields = fields.toMap();
    return result;
}

// With the map {"mail": "email"}, the fields {"mail": a, "age": b} become {"email": a, "age": b}.
// A name without a string target keeps its own, and if two names end up equal, the later one in
// key order wins.
QVariantMap QMWebErrorFilter::mapFieldErrors(const QVariantMap& fields) const
{
    if (m_fieldMap.isEmpty())
        return fields;
    QVariantMap mapped;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        const QVariant target = m_fieldMap.value(it.key());
        mapped.insert(target.typeId() == QMetaType::QString ? target.toString() : it.key(), it.value());
    }
    return mapped;
}

std::optional<std::any> QMWebErrorFilter::filterObject(
    const std::any& object, const QMURLResponse& response, QMError* error) const
{
    if (QMHTTPStatusIsSuccess(response.statusCode))
        return object;
    const std::optional<QByteArray> body = bytesOf(object);
    // The HTTP error is the starting point: its status, description, URL and body text stay in
    // place unless the steps below overwrite them.
    const QMError httpError = QMHTTPErrorFromResponse(response, body);
    int code = httpError.code();
    QVariantMap userInfo = httpError.userInfo();
    if (body) {
        if (const auto document = parseErrorObjectFromData(*body)) {
            // The document's code replaces the status, so a 400 reply carrying
            // {"code":7,"error":"x"} yields code 7.
            code = document->code;
            userInfo.insert(QMLocalizedDescriptionKey, document->error);
            if (document->key)
                userInfo.insert(QMWebErrorKey, *document->key);
            if (document->fields)
                userInfo.insert(QMWebErrorFieldsKey, mapFieldErrors(*document->fields));
        } else if (userInfo.contains(QMHTTPErrorResponseStringKey)) {
            // Set only when the body is no error document; QMWebErrorIsInvalidToken reads this key
            // and so never matches text from inside a document.
            userInfo.insert(QMWebErrorResponseBodyKey, userInfo.value(QMHTTPErrorResponseStringKey));
        }
    }
    // Comes after the document step because it tests the resulting code, not the raw status, and
    // its description must replace the server's message.
    if (code == QMHTTPStatusForbidden && responseHasDeletedUserHeader(response)) {
        userInfo.insert(QMLocalizedDescriptionKey,
            QMCoreLocalizedString(QStringLiteral("User account has been deleted"),
                QStringLiteral("Error message when an operation is attempted on a "
                               "deleted account")));
        code = QMWebErrorDeletedUser;
    }
    if (error)
        *error = QMError(QMWebErrorDomain, QMWebErrorCode(code), userInfo);
    return std::nullopt;
}

std::shared_ptr<const QMHTTPJSONFilter> QMHTTPJSONFilter::defaultFilter()
{
    static const auto filter = std::make_shared<const QMHTTPJSONFilter>();
    return filter;
}

std::optional<std::any> QMHTTPJSONFilter::filterObject(
    const std::any& object, const QMURLResponse& response, QMError* error) const
{
    const std::optional<QByteArray> bytes = bytesOf(object);
    if (!bytes) {
        if (error)
            *error = QMNotBytesError(object, response);
        return std::nullopt;
    }
    // The last argument turns exceptions off, so malformed input, an empty body included, comes
    // back as a discarded value.
    nlohmann::json value = nlohmann::json::parse(bytes->cbegin(), bytes->cend(), nullptr, false);
    if (value.is_discarded()) {
        if (error)
            *error = QMJSONParseError(QStringLiteral("The body is not JSON."));
        return std::nullopt;
    }
    return std::any(std::move(value));
}
