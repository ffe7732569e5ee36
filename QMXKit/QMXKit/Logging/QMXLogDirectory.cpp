// Each process's own log folder under the application group's log directory.
#include "QMXKit/Logging/QMXLogDirectory.h"

#include "QMXKit/Configuration/QuillmarkConfig.h"

#include <QDir>

QString QMXGroupLogsDirectoryPath()
{
    const QUrl logs = QuillmarkConfig::sharedConfig().groupLogsDirectoryURL();
    return logs.isEmpty() ? QString() : logs.toLocalFile();
}

QUrl QMXLogFolderURL(const QString& processFolder)
{
    const QString logs = QMXGroupLogsDirectoryPath();
    if (logs.isEmpty())
        return {};
    return QUrl::fromLocalFile(QDir(logs).filePath(processFolder));
}
