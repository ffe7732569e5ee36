// QuillmarkAgent: starts logging into "Agent" and usage analytics and exits cleanly until the rest of its subsystem is built.
#include "QMXKit/Logging/QMXProcessLogging.h"

#include "QMCore/Analytics/QMEventTrackingStart.h"
#include "QMCore/Logging/QMQtMessages.h"

#include "platform/logging/Log.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QMInstallQtMessageHandler();
    QCoreApplication application(argc, argv);
    QMXStartProcessLogging(QMXLoggingProcess::agent);
    QMStartEventTracking();
    platform::Log::flush();
    return 0;
}
