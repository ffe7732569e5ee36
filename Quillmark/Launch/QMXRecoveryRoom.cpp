// The reserved room of the unsaved words: made at the start, written in place on a full disk.
#include "Quillmark/Launch/QMXRecoveryRoom.h"

#include "QMXKit/Logging/QMXLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace QMXRecoveryRoom {

namespace {

const QString kRoomPrefix = QStringLiteral(".Quillmark unsaved words room ");

int g_descriptor = -1;
QString g_path;

// Empty rooms whose process has ended; one that holds words stays.
void removeLeftRooms(const QDir& folder)
{
    const QFileInfoList rooms
        = folder.entryInfoList({ kRoomPrefix + QStringLiteral("*") }, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& room : rooms) {
        bool isNumber = false;
        const qint64 pid = room.fileName().mid(kRoomPrefix.size()).toLongLong(&isNumber);
        const bool alive = isNumber && pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
        if (!alive && room.size() == 0)
            QFile::remove(room.absoluteFilePath());
    }
}

} // namespace

bool isRoomName(const QString& fileName)
{
    return fileName.startsWith(kRoomPrefix);
}

bool reserve(const QStringList& folders)
{
    if (g_descriptor >= 0)
        return true;
    for (const QString& folder : folders) {
        if (!QFileInfo(folder).isDir())
            continue;
        removeLeftRooms(QDir(folder));
        const QString path = QDir(folder).filePath(kRoomPrefix + QString::number(::getpid()));
        const QByteArray name = QFile::encodeName(path);
        const int descriptor = ::open(name.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (descriptor < 0)
            continue;
        // Blocks held without a size: the file reads as empty until used.
        if (::fallocate(descriptor, FALLOC_FL_KEEP_SIZE, 0, off_t(reservedBytes)) != 0) {
            const int code = errno;
            ::close(descriptor);
            ::unlink(name.constData());
            QMXLogError("No room could be kept for unsaved words in %@: %@", folder,
                QString::fromLocal8Bit(std::strerror(code)));
            continue;
        }
        g_descriptor = descriptor;
        g_path = path;
        return true;
    }
    return false;
}

QString path()
{
    return g_path;
}

QMResult<QString> use(const QByteArray& bytes, const QString& fileName, bool* cut)
{
    if (g_descriptor < 0)
        return QMError::fromErrno(ENOENT, QString());
    const qint64 length = std::min<qint64>(bytes.size(), reservedBytes);
    if (cut)
        *cut = length < bytes.size();
    qint64 written = 0;
    while (written < length) {
        const ssize_t step = ::pwrite(g_descriptor, bytes.constData() + written, size_t(length - written), written);
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
            return QMError::fromErrno(step < 0 ? errno : EIO, g_path);
        written += step;
    }
    // Within the reserved blocks: the size needs no new room.
    if (::ftruncate(g_descriptor, off_t(length)) != 0 || ::fsync(g_descriptor) != 0)
        return QMError::fromErrno(errno, g_path);
    ::close(g_descriptor);
    g_descriptor = -1;
    QString kept = std::exchange(g_path, QString());
    const QString named = QDir(QFileInfo(kept).absolutePath()).filePath(fileName);
    if (::rename(QFile::encodeName(kept).constData(), QFile::encodeName(named).constData()) == 0)
        kept = named;
    return kept;
}

void release()
{
    if (g_descriptor < 0)
        return;
    ::close(g_descriptor);
    g_descriptor = -1;
    ::unlink(QFile::encodeName(std::exchange(g_path, QString())).constData());
}

} // namespace QMXRecoveryRoom
