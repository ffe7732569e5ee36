#pragma once
// Where each process of the system keeps its log files: a folder of its own
// under the application group's log directory.
//
// QMXGroupLogsDirectoryPath() is a stand-in until the shared-container
// configuration (QuillmarkConfig) exists: that class will own the group
// identifier and its "Data/Logs" directory, and this function will forward to
// it.

#include <QString>
#include <QUrl>

// The application group the stand-in uses; QuillmarkConfig will select it.
inline const QString QMXLoggingGroupIdentifier = QStringLiteral("QMTEAMID.quillmarkapp2");

// Per-process log folders.
inline const QString QMXLogFolderMainApplication = QStringLiteral("Main");
inline const QString QMXLogFolderAgent = QStringLiteral("Agent");
inline const QString QMXLogFolderShareExtension = QStringLiteral("ShareExt");
inline const QString QMXLogFolderIntentsExtension = QStringLiteral("SiriIntents");
inline const QString QMXLogFolderWidgetsExtension = QStringLiteral("Widgets");

// "<group container>/Data/Logs", created when missing. Empty when the group
// container cannot be determined.
QString QMXGroupLogsDirectoryPath();

// The file URL of one process's folder below QMXGroupLogsDirectoryPath().
QUrl QMXLogFolderURL(const QString& processFolder);
