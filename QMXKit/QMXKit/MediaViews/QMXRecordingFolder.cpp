// The removal of a recording's folder, refused for anything but the folder the recorder made.
#include "QMXKit/MediaViews/QMXRecordingFolder.h"

#include <QDir>
#include <QFileInfo>

bool QMXRemoveRecordingFolder(const QUrl& file, const QString& folder)
{
    if (folder.isEmpty() || !file.isLocalFile())
        return false;
    const QString path = file.toLocalFile();
    // A relative name would be read against the working folder.
    if (path.isEmpty() || !QFileInfo(path).isAbsolute() || !QFileInfo(folder).isAbsolute())
        return false;
    const QString parent = QFileInfo(QDir::cleanPath(path)).absolutePath();
    if (parent != QDir::cleanPath(folder) || parent == QDir::rootPath() || parent == QDir::homePath())
        return false;
    return QDir(parent).removeRecursively();
}
