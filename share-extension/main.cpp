// Quillmark_Share_Extension: starts logging into "ShareExt" and usage analytics and exits cleanly until the rest of its subsystem is built.
#include "QMXKit/Logging/QMXProcessLogging.h"

#include "QMCore/Analytics/QMEventTrackingStart.h"
#include "QMCore/Logging/QMQtMessages.h"

#include "platform/logging/Log.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QMInstallQtMessageHandler();
    QCoreApplication application(argc, argv);
    QMXStartProcessLogging(QMXLoggingProcess::shareExtension);
    QMStartEventTracking();
    platform::Log::flush();
    return 0;
}
