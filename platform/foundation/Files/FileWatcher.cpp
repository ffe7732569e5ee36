/*
 * Turns Qt's directory and file events into one callback for each file that differs. watch()
 * checks the folder, connects both signals to rescan() and records a first set of stamps. On an
 * event, rescan() scans the folder again, compares the result with m_stamps, stores it, renews the
 * file watches and only then calls back. The path in the event is ignored; the difference between
 * the two scans decides what is reported.
 */
#include "platform/foundation/Files/FileWatcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>

#include <cerrno>
#include <sys/stat.h>

namespace platform {

FileWatcher::FileWatcher(QString directory, QStringList nameFilters, Callback callback)
    : m_directory(std::move(directory))
    , m_nameFilters(std::move(nameFilters))
    , m_callback(std::move(callback))
    , m_watcher(std::make_unique<QFileSystemWatcher>())
{
}

// Defined here, where QFileSystemWatcher is a complete type, as deleting it through the unique_ptr
// requires.
FileWatcher::~FileWatcher() = default;

QMResult<std::unique_ptr<FileWatcher>> FileWatcher::watch(
    const QString& directory, const QStringList& nameFilters, Callback callback)
{
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(directory));
    if (!QFileInfo(absolute).isDir())
        return QMError::fromErrno(QFileInfo::exists(absolute) ? ENOTDIR : ENOENT, absolute);

    std::unique_ptr<FileWatcher> watcher(new FileWatcher(absolute, nameFilters, std::move(callback)));
    if (!watcher->m_watcher->addPath(absolute))
        return QMError::withDescription(
            QMPOSIXErrorDomain, EIO, QStringLiteral("Cannot watch the directory %1").arg(absolute));

    // The object lives on the heap, so this pointer stays valid when the unique_ptr moves to the
    // caller. The connections end with m_watcher, which the object owns.
    FileWatcher* self = watcher.get();
    QObject::connect(watcher->m_watcher.get(), &QFileSystemWatcher::directoryChanged, [self] { self->rescan(); });
    QObject::connect(watcher->m_watcher.get(), &QFileSystemWatcher::fileChanged, [self] { self->rescan(); });
    // This is the baseline: files already present are not reported as created.
    watcher->m_stamps = watcher->scan();
    watcher->watchFiles();
    return watcher;
}

QHash<QString, FileWatcher::Stamp> FileWatcher::scan() const
{
    QHash<QString, Stamp> stamps;
    const QStringList names
        = QDir(m_directory)
              .entryList(m_nameFilters,
                  QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::CaseSensitive);
    for (const QString& name : names) {
        const QString path = m_directory + QLatin1Char('/') + name;
        struct stat status { };
        if (::stat(QFile::encodeName(path).constData(), &status) != 0)
            continue; // gone since the listing; the next event reports it
        Stamp stamp;
        stamp.device = status.st_dev;
        stamp.inode = status.st_ino;
        stamp.size = status.st_size;
        stamp.modifiedNs = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
        // The status change time also moves when a program sets the modification time back, so a
        // same-size edit hidden that way still gives a different stamp.
        stamp.changedNs = qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
        stamps.insert(path, stamp);
    }
    return stamps;
}

void FileWatcher::rescan()
{
    QHash<QString, Stamp> current = scan();
    QStringList changed;
    for (auto it = current.cbegin(); it != current.cend(); ++it) {
        const auto previous = m_stamps.constFind(it.key());
        if (previous == m_stamps.cend() || !(previous.value() == it.value()))
            changed.append(it.key());
    }
    for (auto it = m_stamps.cbegin(); it != m_stamps.cend(); ++it) {
        if (!current.contains(it.key()))
            changed.append(it.key());
    }
    // Stored before the callbacks run, so a change made by a callback is compared with the new
    // stamps at a later event.
    m_stamps = std::move(current);
    watchFiles();

    // QHash has no fixed order; sorting makes the order of callbacks predictable.
    changed.sort();
    for (const QString& path : changed)
        m_callback(path);
}

// Brings the file watches into line with m_stamps. Qt drops a removed file's path by itself, so
// files() is asked for what is really watched.
void FileWatcher::watchFiles()
{
    const QStringList watchedList = m_watcher->files();
    const QSet<QString> watched(watchedList.cbegin(), watchedList.cend());
    for (auto it = m_watchedInodes.begin(); it != m_watchedInodes.end();) {
        if (!m_stamps.contains(it.key())) {
            if (watched.contains(it.key()))
                m_watcher->removePath(it.key());
            it = m_watchedInodes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_stamps.cbegin(); it != m_stamps.cend(); ++it) {
        const QString& path = it.key();
        const bool isWatched = watched.contains(path);
        if (isWatched && m_watchedInodes.value(path) == it.value().inode)
            continue;
        // A file replaced by a rename is a new inode: its watch must be renewed.
        if (isWatched)
            m_watcher->removePath(path);
        // After a failed addPath no inode stays on record, and the next call tries again.
        if (m_watcher->addPath(path))
            m_watchedInodes.insert(path, it.value().inode);
        else
            m_watchedInodes.remove(path);
    }
}

} // namespace platform
