// The checks every web client reply passes: transport errors, non-HTTP replies, failed statuses,
// then decoding.
#include "core/sync/WebClient/QMResponseChecks.h"

#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/sync/WebClient/QMHTTPResponseParser.h"

#include "platform/foundation/Archives/QMVariantJSON.h"

#include <nlohmann/json.hpp>

namespace QMResponseChecks {

namespace {

// No transport error and no HTTP reply: nothing to go on.
QMError missingResponse(const QMURLRequest& request, Flavor flavor)
{
    const QString description = request.description();
    switch (flavor) {
    case Flavor::Standard:
        QMSyncEngineLogError("We got a non-HTTP response to %@, but no error. That's weird.", description);
        break;
    case Flavor::Passthru:
        QMSyncEngineLogError("We got a non-HTTP response to %@, but no error. That's unexpected.", description);
        break;
    case Flavor::Juniper:
        QMSync2LogError("We got a non-HTTP response to %@, but no error. That's unexpected.", description);
        break;
    }
    // The flavor changes only the log text and its channel; callers get the same error in each
    // case.
    return QMSyncErrorMake(QMSyncError::undefinedClientError);
}

} // namespace

QMResult<QByteArray> checkedBody(const QMURLRequest& request, const QMDataTaskResult& result, Flavor flavor)
{
    // Must come first: QMNetwork leaves the response empty when it reports an error, so a time-out
    // would otherwise be returned as undefinedClientError.
    if (result.error)
        return *result.error;
    if (!result.response || !result.response->isHTTP)
        return missingResponse(request, flavor);
    QMError error;
    // No bytes at all reach the filter as no body, so its error carries no
    // body texts.
    const std::any body = result.data ? std::any(*result.data) : std::any();
    // The filter serves only as a check here. It fills in the error when it rejects the reply, and
    // the bytes returned below are the ones received.
    if (!QMWebErrorFilter::defaultFilter()->filterObject(body, *result.response, &error))
        return error;
    return result.data.value_or(QByteArray());
}

QMResult<std::any> routeTable(const QMURLRequest& request, const QMDataTaskResult& result, const QUrl& baseURL)
{
    if (result.error)
        return *result.error;
    // Also guards the dereference of the response in the parser call below.
    if (!result.response || !result.response->isHTTP)
        return missingResponse(request, Flavor::Passthru);
    QMError error;
    std::optional<std::any> value
        = QMWebResponseParser::sharedParser().parseResponse(&*result.response, result.data, request, &error, baseURL);
    // Tests the optional, not its content: an empty std::any inside it still counts as success.
    if (!value)
        return error;
    return std::move(*value);
}

std::optional<QString> errorUserInfoJSONString(const QMError& error)
{
    // Starts as an object because a default json value is null; an error without text entries then
    // still gives an object with no members.
    nlohmann::json object = nlohmann::json::object();
    const QVariantMap& userInfo = error.userInfo();
    for (auto it = userInfo.cbegin(); it != userInfo.cend(); ++it) {
        // The type is tested rather than convertibility, since toString would also turn numbers
        // into text. {"reason":"x","code":5} keeps only "reason".
        if (it.value().typeId() == QMetaType::QString)
            object[it.key().toStdString()] = it.value().toString().toStdString();
    }
    return QString::fromUtf8(qm_CompactJSONText(object));
}

} // namespace QMResponseChecks
