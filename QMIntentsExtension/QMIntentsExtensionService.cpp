#include "QMIntentsExtension/QMIntentsExtensionService.h"

#include "QMIntentsExtension/QMIntentRequestHost.h"
#include "QMIntentsExtension/QMIntentsExtensionHandler.h"

#include "QMIntents/QMIntentArchive.h"
#include "QMIntents/QMUserActivityLink.h"

#include "QMXKit/Logging/QMXLog.h"

#include "platform/foundation/QMVariantJSON.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>

namespace {

constexpr int kIdleMilliseconds = 60'000;

QString jsonText(const QVariantMap& map)
{
    const QMResult<nlohmann::json> json = qm_JSONFromVariant(map);
    return json ? QString::fromUtf8(qm_CompactJSONText(*json)) : QStringLiteral("{}");
}

// The main application continues the activity; it starts when it is not
// running.
void handActivityToApplication(const QVariantMap& response, const QString& intentClass)
{
    std::optional<platform::UserActivity> activity =
        QMUserActivityFromArchive(response.value(QStringLiteral("userActivity")).toMap());
    if (!activity)
        activity = platform::UserActivity(intentClass);
    const QUrl link = QMContinueActivityURL(*activity);
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), { link.toString(QUrl::FullyEncoded) }))
        QMXLogError("Could not open the application to continue %@", activity->activityType());
}

} // namespace

QMIntentsExtensionService::QMIntentsExtensionService(QObject* parent)
    : QObject(parent)
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(kIdleMilliseconds);
    connect(&m_idle, &QTimer::timeout, qApp, &QCoreApplication::quit);
    m_idle.start();
    // No signal tells of a lost bus connection; a look each second does.
    m_busWatch.setInterval(1000);
    connect(&m_busWatch, &QTimer::timeout, this, [] {
        if (!QDBusConnection::sessionBus().isConnected())
            QCoreApplication::quit();
    });
    m_busWatch.start();
}

bool QMIntentsExtensionService::registerOnSessionBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    if (!bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots))
        return false;
    return bus.registerService(busName);
}

int QMIntentsExtensionService::Handle(const QString& intentClass, const QString& parametersJSON, QString&)
{
    QMXLogInfo("Intents extension is running: %@", intentClass);
    setDelayedReply(true);
    const QDBusMessage request = message();
    requestStarted();
    const auto reply = [this, request, intentClass](const QVariantMap& response) {
        const int code = response.value(QStringLiteral("code")).toInt();
        if (code == static_cast<int>(QMIntentResponseCode::continueInApp))
            handActivityToApplication(response, intentClass);
        QDBusConnection::sessionBus().send(request.createReply({ code, jsonText(response) }));
        requestEnded();
    };

    const QMResult<QVariant> parameters = qm_VariantFromJSONText(parametersJSON.toUtf8());
    std::unique_ptr<QMIntent> intent;
    if (parameters && parameters->metaType() == QMetaType::fromType<QVariantMap>())
        intent = QMIntentFromArchive(intentClass, parameters->toMap());
    if (!intent) {
        sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                       QStringLiteral("Unknown intent class or parameters that are not a JSON object."));
        requestEnded();
        return 0;
    }
    const std::shared_ptr<QMDataModel> dataModel = QMIntentsExtensionHandler::dataModel();
    if (!dataModel) {
        reply(QMIntentAnswerWithCode(QMIntentResponseCode::failureRequiringAppLaunch));
        return 0;
    }
    std::shared_ptr<QMIntentHandlerObject> handler = QMIntentsExtensionHandler::handlerFor(*intent);
    if (!handler) {
        reply(QMIntentAnswerWithCode(QMIntentResponseCode::failure));
        return 0;
    }
    QMRunIntentRequest(std::move(intent), std::move(handler), reply);
    return 0;
}

void QMIntentsExtensionService::requestStarted()
{
    ++m_pending;
    m_idle.stop();
}

void QMIntentsExtensionService::requestEnded()
{
    if (--m_pending == 0)
        m_idle.start();
}
