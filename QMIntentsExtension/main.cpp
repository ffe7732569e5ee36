// QMIntentsExtension: the intents service, started on demand by the session
// bus. It sets up its log ("SiriIntents"), claims its bus name and serves
// requests until it has been idle for a minute.
#include "QMIntentsExtension/QMIntentsExtensionService.h"

#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Logging/QMXProcessLogging.h"

#include "QMCore/Logging/QMQtMessages.h"

#include "platform/logging/Log.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QMInstallQtMessageHandler();
    QCoreApplication application(argc, argv);
    QMXStartProcessLogging(QMXLoggingProcess::intentsExtension);
    QMIntentsExtensionService service;
    if (!service.registerOnSessionBus()) {
        QMXLogError("The intents extension could not claim its name on the session bus.");
        platform::Log::flush();
        return 1;
    }
    const int status = application.exec();
    platform::Log::flush();
    return status;
}
