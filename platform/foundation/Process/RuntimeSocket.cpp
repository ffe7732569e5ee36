// A local socket's path in the private runtime folder, or its checked fallback, named by purpose
// and key hash.
#include "platform/foundation/Process/RuntimeSocket.h"

#include "platform/foundation/Digests.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A folder only this user may enter: ours, a real folder, no access for
// group or others.
bool isPrivateFolder(const QString& path)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// `parent`/quillmark, made 0700 when missing; empty when it is not private.
QString quillmarkFolderIn(const QString& parent, const QString& name)
{
    const QString folder = QDir(parent).filePath(name);
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return isPrivateFolder(folder) ? folder : QString();
}

QString socketIn(const QString& folder, const QString& file)
{
    if (folder.isEmpty())
        return {};
    const QString path = QDir(folder).filePath(file);
    return QFile::encodeName(path).size() <= RuntimeSocket::maximumPathLength ? path : QString();
}

} // namespace

QMResult<QString> RuntimeSocket::path(const QString& purpose, const QString& key)
{
    const QString digest = digestHex(DigestAlgorithm::sha256, key.toUtf8()).left(16);
    const QString file = purpose + QLatin1Char('-') + digest + QStringLiteral(".socket");

    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime)) {
        if (QString path = socketIn(quillmarkFolderIn(runtime, QStringLiteral("quillmark")), file); !path.isEmpty())
            return path;
    }
    const QString fallback = QStringLiteral("quillmark-") + QString::number(::geteuid());
    for (const QString& temporary : { QDir::tempPath(), QStringLiteral("/tmp") }) {
        if (QString path = socketIn(quillmarkFolderIn(temporary, fallback), file); !path.isEmpty())
            return path;
    }
    return QMError::withDescription(QMPOSIXErrorDomain, QMPOSIXErrorCode(EACCES),
        QStringLiteral(
            "No private folder for the socket \"%1\" (the runtime folder is missing, not ours, or open to others).")
            .arg(file));
}

} // namespace platform
