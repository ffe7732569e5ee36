// Moving a folder once: every entry the target lacks moved or copied over, the source removed only
// when empty.
#include "platform/foundation/Files/FolderMove.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace platform {

namespace {

QMStatus makePrivatePath(const QString& path)
{
    if (QFileInfo(path).isDir())
        return {};
    const QString parent = QFileInfo(path).absolutePath();
    if (parent != path) {
        if (QMStatus made = makePrivatePath(parent); !made)
            return made;
    }
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return QMError::fromErrno(errno, path);
    return {};
}

// A copy that keeps the bytes and the mode, for moves across file systems.
QMStatus copyTree(const QString& from, const QString& to)
{
    const QFileInfo info(from);
    if (info.isSymLink()) {
        if (!QFile::link(info.symLinkTarget(), to))
            return QMError::fromErrno(EIO, to);
        return {};
    }
    if (!info.isDir()) {
        if (!QFile::copy(from, to))
            return QMError::fromErrno(EIO, to);
        QFile::setPermissions(to, QFile::permissions(from));
        return {};
    }
    if (::mkdir(QFile::encodeName(to).constData(), 0700) != 0 && errno != EEXIST)
        return QMError::fromErrno(errno, to);
    const QStringList names
        = QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (QMStatus copied = copyTree(QDir(from).filePath(name), QDir(to).filePath(name)); !copied)
            return copied;
    }
    return {};
}

QMStatus moveEntry(const QString& from, const QString& to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return {};
    if (errno != EXDEV)
        return QMError::fromErrno(errno, from);
    // Another file system: the source goes only once the whole copy is there.
    const QString partial = to + QStringLiteral(".moving");
    QFileInfo(partial).isDir() ? (void)QDir(partial).removeRecursively() : (void)QFile::remove(partial);
    if (QMStatus copied = copyTree(from, partial); !copied)
        return copied;
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(to).constData()) != 0)
        return QMError::fromErrno(errno, to);
    const bool removed = QFileInfo(from).isDir() && !QFileInfo(from).isSymLink() ? QDir(from).removeRecursively()
                                                                                 : QFile::remove(from);
    return removed ? QMStatus {} : QMStatus(QMError::fromErrno(EIO, from));
}

} // namespace

QMStatus moveFolderContents(const QString& from, const QString& to)
{
    const QFileInfo source(from);
    if (!source.exists() || !source.isDir() || QDir::cleanPath(from) == QDir::cleanPath(to))
        return {};
    if (QMStatus made = makePrivatePath(QFileInfo(to).absolutePath()); !made)
        return made;
    // The whole folder in one step when nothing is there yet.
    if (!QFileInfo::exists(to))
        return moveEntry(from, to);
    if (!QFileInfo(to).isDir())
        return QMError::fromErrno(ENOTDIR, to);
    const QStringList names
        = QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString target = QDir(to).filePath(name);
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
            // Both places have it: merge folders, leave a file where it is.
            if (QFileInfo(target).isDir() && QFileInfo(QDir(from).filePath(name)).isDir()) {
                if (QMStatus merged = moveFolderContents(QDir(from).filePath(name), target); !merged)
                    return merged;
            }
            continue;
        }
        if (QMStatus moved = moveEntry(QDir(from).filePath(name), target); !moved)
            return moved;
    }
    QDir().rmdir(from); // only when empty
    return {};
}

} // namespace platform
