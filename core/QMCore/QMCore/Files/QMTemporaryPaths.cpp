#include "QMCore/Files/QMTemporaryPaths.h"

#include "QMCore/Logging/QMLog.h"
#include "platform/foundation/TemporaryFiles.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <unistd.h>
#include <stdlib.h>

namespace {

const QString kTempFilePrefix = QStringLiteral("Quillmark_");
const QString kTempFileSuffix = QStringLiteral(".tmp");

} // namespace

QMResult<QString> tempFilePathInDirectory(const QString& directory)
{
    QByteArray pattern = QFile::encodeName(QDir(directory).filePath(kTempFilePrefix + QStringLiteral("XXXXXX") + kTempFileSuffix));
    const int fd = ::mkstemps(pattern.data(), int(kTempFileSuffix.size()));
    if (fd < 0)
        return QMError::fromErrno(errno, directory);
    ::close(fd);
    return QFile::decodeName(pattern);
}

QMResult<QString> tempFilePath()
{
    auto file = platform::TemporaryFiles::createFile(kTempFilePrefix + QStringLiteral("XXXXXX") + kTempFileSuffix);
    if (!file)
        return file.error();
    file->close();
    return file->path();
}

QMResult<QUrl> tempFileURL()
{
    auto path = tempFilePath();
    if (!path)
        return path.error();
    return QUrl::fromLocalFile(*path);
}

QMResult<QUrl> tempFileURL(const QUrl& directory)
{
    auto path = tempFilePathInDirectory(directory.toLocalFile());
    if (!path)
        return path.error();
    return QUrl::fromLocalFile(*path);
}

QMResult<QUrl> tempDirectoryURL()
{
    auto path = platform::TemporaryFiles::createDirectory(QStringLiteral("quillmarkdir.XXXXXX"));
    if (!path) {
        QMLogError("Unable to create a temporary directory: %@", path.error().description());
        return path.error();
    }
    QString directory = *path;
    if (!directory.endsWith(QLatin1Char('/')))
        directory += QLatin1Char('/');
    return QUrl::fromLocalFile(directory);
}

std::optional<QList<QUrl>> existingQuillmarkTempFiles()
{
    auto root = platform::TemporaryFiles::root();
    if (!root)
        return std::nullopt;
    const QDir directory(*root);
    if (!directory.isReadable())
        return std::nullopt;
    QList<QUrl> urls;
    const QStringList names
        = directory.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names)
        urls.append(QUrl::fromLocalFile(directory.filePath(name)));
    return urls;
}
