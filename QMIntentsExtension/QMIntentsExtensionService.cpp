// The intents service on the session bus: registering, taking Handle and Options calls, and
// carrying them out.
#include "QMIntentsExtension/QMIntentsExtensionService.h"

#include "QMIntentsExtension/QMIntentOptions.h"
#include "QMIntentsExtension/QMIntentRequestHost.h"
#include "QMIntentsExtension/QMIntentsExtensionHandler.h"

#include "QMIntents/QMIntentArchive.h"
#include "QMIntents/QMUserActivityLink.h"

#include "QMXKit/Logging/QMXLog.h"

#include "platform/foundation/Archives/QMVariantJSON.h"

#include <nlohmann/json.hpp>

#include "platform/dispatch/DispatchQueue.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDateTime>
#include <QPointer>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>

namespace {

// Takes intent requests off the session bus, queues them and answers each by a reply built by
// hand. Handle checks sizes and submits a call to m_calls, whose start function runs carryOut;
// that parses the parameters, finds a handler and passes the work to a global dispatch queue. The
// answer is sent from whichever thread has it, while the queue's bookkeeping goes back to the main
// thread. Options bypasses the queue and answers within the call. Both end in settleEndedCalls,
// which decides whether the idle timer that quits the process may run.
constexpr int kIdleMilliseconds = 60'000;
// The parameters of one request: an entry's text (409,600 units) and its
// tags with room to spare; a longer text is no request of ours.
constexpr qsizetype kMaximumParametersLength = 4 * 1024 * 1024;
// Our intents' class names are a few dozen characters; a longer one is no
// intent and goes no further, not even into the log.
constexpr qsizetype kMaximumIntentClassLength = 128;

// A map that cannot be turned into JSON becomes "{}", so the caller still receives an object to
// parse beside the code.
QString jsonText(const QVariantMap& map)
{
    const QMResult<nlohmann::json> json = qm_JSONFromVariant(map);
    return json ? QString::fromUtf8(qm_CompactJSONText(*json)) : QStringLiteral("{}");
}

// The main application continues the activity; it starts when it is not
// running.
void handActivityToApplication(const QVariantMap& response, const QString& intentClass)
{
    std::optional<platform::UserActivity> activity
        = QMUserActivityFromArchive(response.value(QStringLiteral("userActivity")).toMap());
    // An answer without a readable activity still opens the application: the activity is then
    // typed with the intent's class name.
    if (!activity)
        activity = platform::UserActivity(intentClass);
    const QUrl link = QMContinueActivityURL(*activity);
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), { link.toString(QUrl::FullyEncoded) }))
        QMXLogError("Could not open the application to continue %@", activity->activityType());
}

} // namespace

QMIntentsExtensionService::QMIntentsExtensionService(QObject* parent)
    : QMIntentsExtensionService(
        QMIntentCallQueue::Limits {}, [] { return QMClock::currentMSecsSinceEpoch(); }, parent)
{
}

// Needs an existing QCoreApplication, since both timers end the process through it. The idle timer
// starts here, so a service that is never called quits after 60 seconds too.
QMIntentsExtensionService::QMIntentsExtensionService(
    QMIntentCallQueue::Limits limits, std::function<qint64()> nowMilliseconds, QObject* parent)
    : QObject(parent)
    , m_calls(limits, std::move(nowMilliseconds))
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
    // The object goes up before the name is claimed: a caller may be waiting for the name to
    // appear, and its call must find the object in place. Only the slots marked Q_SCRIPTABLE are
    // exported.
    if (!bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots))
        return false;
    return bus.registerService(busName);
}

int QMIntentsExtensionService::Handle(const QString& intentClass, const QString& parametersJSON, QString&)
{
    // With a delayed reply Qt ignores the return value and the output argument, so each "return 0"
    // below is a placeholder and every path must send its own reply. The message is copied because
    // the call's context is gone once this slot returns, while the request may still be waiting.
    setDelayedReply(true);
    const QDBusMessage request = message();
    if (intentClass.size() > kMaximumIntentClassLength) {
        QMXLogError("Refused a request whose intent class name is %d characters long.", int(intentClass.size()));
        sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
            QStringLiteral("The intent class name is longer than any intent's."));
        return 0;
    }
    QMXLogInfo("Intents extension is running: %@", intentClass);
    if (parametersJSON.size() > kMaximumParametersLength) {
        sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
            QStringLiteral("The parameters are longer than a request may be."));
        return 0;
    }
    QMIntentCallQueue::Call call;
    call.start = [this, request, intentClass, parametersJSON] { carryOut(request, intentClass, parametersJSON); };
    call.drop = [request, intentClass] {
        QMXLogError("Dropped a %@ request whose caller stopped waiting before its turn.", intentClass);
        QDBusConnection::sessionBus().send(request.createErrorReply(
            QStringLiteral("org.freedesktop.DBus.Error.TimedOut"), QStringLiteral("The caller stopped waiting.")));
    };
    // Asks the bus whether the caller's connection still exists. Without a bus interface or a
    // sender name there is nothing to ask, and the caller counts as waiting.
    call.callerWaits = [request] {
        const QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        return !bus || request.service().isEmpty() || bus->isServiceRegistered(request.service()).value();
    };
    // With a free slot, submit runs start before it returns, so carryOut may already have run by
    // the next line. A refused call gets its only reply here.
    if (!m_calls.submit(std::move(call))) {
        QMXLogError("Refused a %@ request: %d requests wait already.", intentClass, m_calls.waitingCount());
        sendErrorReply(busyErrorName, QStringLiteral("Quillmark is busy with other requests; try again in a moment."));
        return 0;
    }
    // A call dropped at once ends here too.
    settleEndedCalls();
    return 0;
}

int QMIntentsExtensionService::Options(
    const QString& intentClass, const QString& parameter, const QString& parametersJSON, QString& optionsJSON)
{
    // A call keeps the service from ending as one idle.
    settleEndedCalls();
    // sendErrorReply also turns off the automatic reply, so the 0 returned here never reaches the
    // caller as a code.
    const auto refuse = [this](const QString& text) {
        sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"), text);
        return 0;
    };
    if (intentClass.size() > kMaximumIntentClassLength || parametersJSON.size() > kMaximumParametersLength)
        return refuse(QStringLiteral("The intent class name or the parameters are longer than any intent's."));
    if (!QMIntentParametersWithOptions(intentClass).contains(parameter))
        return refuse(QStringLiteral("The intent has no choices for that parameter."));
    // Here an empty text stands for an object without parameters; carryOut parses its text as it
    // comes.
    const QMResult<QVariant> parameters
        = qm_VariantFromJSONText((parametersJSON.isEmpty() ? QStringLiteral("{}") : parametersJSON).toUtf8());
    std::unique_ptr<QMIntent> intent;
    if (parameters && parameters->metaType() == QMetaType::fromType<QVariantMap>())
        intent = QMIntentFromArchive(intentClass, parameters->toMap());
    if (!intent)
        return refuse(QStringLiteral("The parameters are not a JSON object."));

    // The code starts at 6 for a store that cannot be opened and drops to 5 once the store is
    // there. Choices raise it to 4, but an error beside them sets it back to 5 with the choices
    // kept. An answer without choices leaves 5 and an empty list.
    QVariantMap answer { { QStringLiteral("options"), QVariantList() } };
    QMIntentResponseCode code = QMIntentResponseCode::failureRequiringAppLaunch;
    if (QMIntentsExtensionHandler::dataModel()) {
        code = QMIntentResponseCode::failure;
        if (std::shared_ptr<QMIntentHandlerObject> handler = QMIntentsExtensionHandler::handlerFor(*intent)) {
            // The callback writes to this function's locals by reference, so it relies on being
            // called before QMProvideIntentOptions returns.
            QMProvideIntentOptions(*intent, parameter, handler, [&](QMIntentOptionsAnswer provided) {
                if (!provided.options)
                    return;
                answer.insert(QStringLiteral("options"), *provided.options);
                code = QMIntentResponseCode::success;
                if (provided.error) {
                    answer.insert(QStringLiteral("error"), *provided.error);
                    code = QMIntentResponseCode::failure;
                }
            });
        }
    }
    answer.insert(QStringLiteral("code"), static_cast<int>(code));
    optionsJSON = jsonText(answer);
    return static_cast<int>(code);
}

// Runs as a queued call's start. Every path must end in exactly one answer, because that answer
// also calls finished(), which gives the slot back; without it the slot would stay taken and the
// idle timer stopped.
void QMIntentsExtensionService::carryOut(
    const QDBusMessage& request, const QString& intentClass, const QString& parametersJSON)
{
    // Counted before parsing, so a request answered with InvalidArgs below is included.
    ++m_carriedOut;
    // Answers come on the main thread or any other; each once.
    const QPointer<QMIntentsExtensionService> self(this);
    const auto answer = [self, request](const QDBusMessage& reply) {
        QDBusConnection::sessionBus().send(reply);
        // The queue and the timers belong to the main thread, so this part is posted there. Being
        // queued, it also runs after start has returned when the answer comes within carryOut. The
        // service may be gone by then, hence the check of self inside the posted function.
        QMetaObject::invokeMethod(
            qApp,
            [self] {
                if (self) {
                    self->m_calls.finished();
                    self->settleEndedCalls();
                }
            },
            Qt::QueuedConnection);
    };
    // Builds both output arguments by hand, the code and the JSON text. A continue-in-app answer
    // hands its activity over before the reply goes out.
    const auto reply = [request, intentClass, answer](const QVariantMap& response) {
        const int code = response.value(QStringLiteral("code")).toInt();
        if (code == static_cast<int>(QMIntentResponseCode::continueInApp))
            handActivityToApplication(response, intentClass);
        answer(request.createReply({ code, jsonText(response) }));
    };

    const QMResult<QVariant> parameters = qm_VariantFromJSONText(parametersJSON.toUtf8());
    std::unique_ptr<QMIntent> intent;
    if (parameters && parameters->metaType() == QMetaType::fromType<QVariantMap>())
        intent = QMIntentFromArchive(intentClass, parameters->toMap());
    if (!intent) {
        answer(request.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
            QStringLiteral("Unknown intent class or parameters that are not a JSON object.")));
        return;
    }
    // The store is checked before the handler so that the caller can tell 6, launch the
    // application first, from 5, no handler for this intent.
    const std::shared_ptr<QMDataModel> dataModel = QMIntentsExtensionHandler::dataModel();
    if (!dataModel) {
        reply(QMIntentAnswerWithCode(QMIntentResponseCode::failureRequiringAppLaunch));
        return;
    }
    std::shared_ptr<QMIntentHandlerObject> handler = QMIntentsExtensionHandler::handlerFor(*intent);
    if (!handler) {
        reply(QMIntentAnswerWithCode(QMIntentResponseCode::failure));
        return;
    }
    // Off the main thread, so a long request leaves it free to take (or
    // refuse) the calls of others.
    auto owned = std::make_shared<std::unique_ptr<QMIntent>>(std::move(intent));
    platform::DispatchQueue::global(platform::QualityOfService::UserInitiated)
        .async([owned, handler = std::move(handler), reply]() mutable {
            QMRunIntentRequest(std::move(*owned), std::move(handler), reply);
        });
}

// Called after each change to the queue. Starting a running timer begins its minute anew, which is
// how an Options call, never queued, still puts off the end.
void QMIntentsExtensionService::settleEndedCalls()
{
    // The idle clock runs only while no call runs or waits.
    if (m_calls.isIdle())
        m_idle.start();
    else
        m_idle.stop();
}
