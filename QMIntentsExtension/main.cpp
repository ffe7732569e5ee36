// QMIntentsExtension: starts logging into "SiriIntents" and exits cleanly until its subsystem is built.
#include "QMXKit/Logging/QMXProcessLogging.h"

#include "QMCore/Logging/QMQtMessages.h"

#include "platform/logging/Log.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QMInstallQtMessageHandler();
    QCoreApplication application(argc, argv);
    QMXStartProcessLogging(QMXLoggingProcess::intentsExtension);
    platform::Log::flush();
    return 0;
}
