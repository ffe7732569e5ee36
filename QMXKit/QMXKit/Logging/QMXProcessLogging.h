#pragma once
// The start of logging in each process of the system: which folder under
// the group's log directory it writes to and whether the verbose-logging
// preference counts. Every process that logs to a file calls it at start-up
// once its application object exists; from then on Qt's own messages land
// in that process's log file too. The command-line framework logs to the
// console only, so it is not here.

#include "qmxkit_export.h"
#include <QString>
#include <QStringList>

enum class QMXLoggingProcess {
    mainApplication,
    agent, // the panel helper
    shareExtension,
    intentsExtension,
    widgetsExtension,
    browserExtension, // the browser extension's native-messaging host
};

// The process's folder name ("Main", "Agent", "ShareExt", "SiriIntents",
// "Widgets", "BrowserExt").
QMXKIT_EXPORT QString QMXLogFolderOfProcess(QMXLoggingProcess process);
// Whether the process turns verbose logging on when the kit preference asks
// for it (the main application, the helper and the share extension).
QMXKIT_EXPORT bool QMXProcessHonoursVerboseLogging(QMXLoggingProcess process);

// The start every process runs in this order: the bridge of Qt's messages
// installed (a no-op when it is installed already), the shared
// configuration, the kit preferences, then console and file logging in the
// process's folder. The terminal shows warnings and errors only; the
// verbose preference (where the process honours it) or "--verbose" among
// the program's arguments turns on every level, in the file and on the
// terminal.
QMXKIT_EXPORT void QMXStartProcessLogging(QMXLoggingProcess process);

// "--verbose", the one logging option of every program.
inline const QString QMXVerboseLoggingArgument = QStringLiteral("--verbose");
// `arguments` without the logging option, for programs that take the rest
// as files or links to open.
QMXKIT_EXPORT QStringList QMXArgumentsWithoutLoggingOptions(QStringList arguments);
