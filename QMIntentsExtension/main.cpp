// QMIntentsExtension: the intents service, started on demand by the session
// bus. It sets up its log ("SiriIntents"), claims its bus name and serves
// requests until it has been idle for a minute. QUILLMARK_QUIT_AFTER_LAUNCH=1
// (tests) ends it with 0 once it holds its name.
#include "QMIntentsExtension/QMIntentsExtensionComposition.h"
#include "QMIntentsExtension/QMIntentsExtensionService.h"

#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Logging/QMXProcessCrashReporting.h"
#include "QMXKit/Logging/QMXProcessLogging.h"

#include "core/foundation/Logging/QMQtMessages.h"

#include "platform/logging/Log.h"

#include <QCoreApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    QMInstallQtMessageHandler();
    QCoreApplication application(argc, argv);
    // Every shared object is installed before anything reaches one; they go
    // in reverse order once main() returns.
    const QMIntentsExtensionComposition composition(
        [] { QMXStartProcessLogging(QMXLoggingProcess::intentsExtension); });
    QMXStartProcessCrashReporting();
    QMIntentsExtensionService service;
    if (!service.registerOnSessionBus()) {
        QMXLogError("The intents extension could not claim its name on the session bus.");
        platform::Log::flush();
        return 1;
    }
    if (qEnvironmentVariableIntValue("QUILLMARK_QUIT_AFTER_LAUNCH") == 1)
        QTimer::singleShot(0, &application, &QCoreApplication::quit);
    const int status = application.exec();
    platform::Log::flush();
    return status;
}
