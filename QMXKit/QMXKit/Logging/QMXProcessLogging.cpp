// Starting a process's logging: its folder under the group's log directory and the verbose-logging
// preference.
#include "QMXKit/Logging/QMXProcessLogging.h"

#include "QMXKit/Configuration/QuillmarkConfig.h"
#include "QMXKit/Logging/QMXLogDirectory.h"
#include "QMXKit/Logging/QMXLogSetup.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/foundation/Logging/QMQtMessages.h"

#include <QCoreApplication>

// The switch has no default branch, so a compiler that checks enumerations can point here when an
// enumerator is added without a folder.
QString QMXLogFolderOfProcess(QMXLoggingProcess process)
{
    switch (process) {
    case QMXLoggingProcess::mainApplication:
        return QMXLogFolderMainApplication;
    case QMXLoggingProcess::agent:
        return QMXLogFolderAgent;
    case QMXLoggingProcess::shareExtension:
        return QMXLogFolderShareExtension;
    case QMXLoggingProcess::intentsExtension:
        return QMXLogFolderIntentsExtension;
    case QMXLoggingProcess::widgetsExtension:
        return QMXLogFolderWidgetsExtension;
    case QMXLoggingProcess::browserExtension:
        return QMXLogFolderBrowserExtension;
    }
    // Reached only by a value that is none of the enumerators, for instance one cast from an
    // integer.
    return QMXLogFolderMainApplication;
}

bool QMXProcessHonoursVerboseLogging(QMXLoggingProcess process)
{
    switch (process) {
    case QMXLoggingProcess::mainApplication:
    case QMXLoggingProcess::agent:
    case QMXLoggingProcess::shareExtension:
        return true;
    case QMXLoggingProcess::intentsExtension:
    case QMXLoggingProcess::widgetsExtension:
    case QMXLoggingProcess::browserExtension:
        break;
    }
    return false;
}

void QMXStartProcessLogging(QMXLoggingProcess process)
{
    QMInstallQtMessageHandler();
    QuillmarkConfig::sharedConfig();
    const QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    // The preference is read only for a process that honours it, while the argument works in all
    // of them. mid(1) skips the program's own path, and contains() compares whole arguments, so
    // "--verbose-ish" turns nothing on.
    const bool verbose = (QMXProcessHonoursVerboseLogging(process) && prefs.verboseLogging())
        || QCoreApplication::arguments().mid(1).contains(QMXVerboseLoggingArgument);
    QMXSetupLogging(QMXLogFolderURL(QMXLogFolderOfProcess(process)), verbose);
}

QStringList QMXArgumentsWithoutLoggingOptions(QStringList arguments)
{
    // The list is the function's own copy, so the caller's stays intact; every repetition of the
    // option goes and the rest keep their order.
    arguments.removeAll(QMXVerboseLoggingArgument);
    return arguments;
}
