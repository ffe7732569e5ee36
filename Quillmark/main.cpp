// The main application. Its windows come with the user-interface subsystems;
// until then it runs the start every process of the system runs (shared
// container, kit preferences, logging into "Main", the shared store, which
// the main application may create and migrate) and ends. A store that
// another process refuses to open because it needs an upgrade is upgraded
// here.

#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/Logging/QMXProcessLogging.h"

#include "QMCore/Analytics/QMEventTrackingStart.h"
#include "QMCore/Configuration/QMEventTrackingLogger.h"
#include "QMCore/Logging/QMQtMessages.h"
#include "QMCore/Sync/QMWallE.h"

#include "platform/logging/Log.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QMInstallQtMessageHandler();
    QCoreApplication application(argc, argv);
    QMXStartProcessLogging(QMXLoggingProcess::mainApplication);
    QMEventTrackingLogger::sharedLogger().start();
    QMStartEventTracking();

    // The process ends right after its start: the clean-up of unused files
    // runs to its end here instead of on a background queue the exit would
    // cut short.
    QMXDataModel::setGarbageCollectionRunner([](const std::shared_ptr<QMDataModel>& dataModel) {
        if (QMStatus collected = QMWallE(dataModel).collect(); !collected)
            std::fprintf(stderr, "Quillmark could not clean up unused files: %s\n",
                         qPrintable(collected.error().description()));
    });
    const QMStatus prepared = QMXDataModel::prepDataModelWithCreateIfNeeded(true);
    platform::Log::flush();
    if (!prepared) {
        std::fprintf(stderr, "Quillmark could not open its store: %s\n",
                     qPrintable(prepared.error().description()));
        return 1;
    }
    return 0;
}
