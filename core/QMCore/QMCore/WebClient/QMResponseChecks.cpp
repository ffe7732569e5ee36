#include "QMCore/WebClient/QMResponseChecks.h"

#include "QMCore/Product/QMLocalizedString.h"
#include "QMCore/Sync/QMSyncLog.h"
#include "QMCore/WebClient/QMHTTPResponseParser.h"

#include <QJsonDocument>
#include <QJsonObject>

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
        // Sync error 1 of the sync error vocabulary.
        return QMError(QStringLiteral("QMCore.QMSyncError"), 1,
            { { QMLocalizedDescriptionKey,
                QMCoreLocalizedString(QStringLiteral("Undefined sync error from client.")) } });
    }

} // namespace

QMResult<QByteArray> checkedBody(const QMURLRequest& request, const QMDataTaskResult& result, Flavor flavor)
{
    if (result.error)
        return *result.error;
    if (!result.response || !result.response->isHTTP)
        return missingResponse(request, flavor);
    QMError error;
    const std::any body = result.data.value_or(QByteArray());
    if (!QMWebErrorFilter::defaultFilter()->filterObject(body, *result.response, &error))
        return error;
    return result.data.value_or(QByteArray());
}

QMResult<std::any> routeTable(const QMURLRequest& request, const QMDataTaskResult& result, const QUrl& baseURL)
{
    if (result.error)
        return *result.error;
    if (!result.response || !result.response->isHTTP)
        return missingResponse(request, Flavor::Passthru);
    QMError error;
    std::optional<std::any> value
        = QMWebResponseParser::sharedParser().parseResponse(&*result.response, result.data, request, &error, baseURL);
    if (!value)
        return error;
    return std::move(*value);
}

std::optional<QString> errorUserInfoJSONString(const QMError& error)
{
    QJsonObject object;
    const QVariantMap& userInfo = error.userInfo();
    for (auto it = userInfo.cbegin(); it != userInfo.cend(); ++it) {
        if (it.value().typeId() == QMetaType::QString)
            object.insert(it.key(), it.value().toString());
    }
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace QMResponseChecks
