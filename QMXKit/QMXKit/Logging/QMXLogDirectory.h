#pragma once
// Where each process of the system keeps its log files: a folder of its own
// under the application group's log directory (QuillmarkConfig's
// groupLogsDirectoryURL, "<state root>/<group>/Logs", where the group
// container's "Data/Logs" of earlier versions moves once).

#include "qmxkit_export.h"
#include <QString>
#include <QStringList>
#include <QUrl>

// Per-process log folders. The command-line framework logs to the console
// only and the Safari extension does not log, so neither has a folder.
inline const QString QMXLogFolderMainApplication = QStringLiteral("Main");
inline const QString QMXLogFolderAgent = QStringLiteral("Agent");
inline const QString QMXLogFolderShareExtension = QStringLiteral("ShareExt");
inline const QString QMXLogFolderIntentsExtension = QStringLiteral("SiriIntents");
inline const QString QMXLogFolderWidgetsExtension = QStringLiteral("Widgets");
inline const QString QMXLogFolderBrowserExtension = QStringLiteral("BrowserExt");

// "<state root>/<group>/Logs", created when missing. Empty when the group
// container cannot be determined.
QMXKIT_TESTING_EXPORT QString QMXGroupLogsDirectoryPath();

// The file URL of one process's folder below QMXGroupLogsDirectoryPath()
// (not created here: the logging set-up makes it).
QMXKIT_TESTING_EXPORT QUrl QMXLogFolderURL(const QString& processFolder);
