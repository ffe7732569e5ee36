#include "QMXKit/Logging/QMXLogDirectory.h"

#include "platform/foundation/Container.h"

#include <QDir>

QString QMXGroupLogsDirectoryPath()
{
    const QMResult<QString> group = platform::Container::groupContainerPath(QMXLoggingGroupIdentifier);
    if (!group)
        return {};
    const QString logs = QDir(*group).filePath(QStringLiteral("Data/Logs"));
    QDir().mkpath(logs);
    return logs;
}

QUrl QMXLogFolderURL(const QString& processFolder)
{
    const QString logs = QMXGroupLogsDirectoryPath();
    if (logs.isEmpty())
        return {};
    return QUrl::fromLocalFile(QDir(logs).filePath(processFolder));
}
