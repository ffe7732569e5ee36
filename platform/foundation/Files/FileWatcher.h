#pragma once
// Reports changes to the files of one directory whose names match a filter,
// whether a file is written in place, replaced by a rename (as AtomicFile
// does), created or removed.
//
// A plain QFileSystemWatcher on a file loses track of it once the file is
// replaced by a rename, and a watch on the directory alone misses in-place
// writes; this class watches both, compares each matching file's identity,
// size and times after every event, and calls back once per file that
// differs. Callbacks run on the thread that created the watcher, from its
// Qt event loop; the watcher must be destroyed on that thread, and not from
// inside its own callback.

#include "platform/foundation/QMError.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QFileSystemWatcher;

namespace platform {

class FileWatcher {
public:
    // Receives the absolute path of a file that was created, changed or removed.
    using Callback = std::function<void(const QString& filePath)>;

    // Starts watching `directory` (which must exist) for files matching any of
    // `nameFilters` (wildcards as in QDir, e.g. "*.plist"; empty = all files).
    static QMResult<std::unique_ptr<FileWatcher>> watch(
        const QString& directory, const QStringList& nameFilters, Callback callback);
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    const QString& directory() const { return m_directory; }

private:
    struct Stamp {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        bool operator==(const Stamp&) const = default;
    };

    FileWatcher(QString directory, QStringList nameFilters, Callback callback);
    QHash<QString, Stamp> scan() const;
    void rescan();
    void watchFiles();

    QString m_directory;
    QStringList m_nameFilters;
    Callback m_callback;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    QHash<QString, Stamp> m_stamps;
    // The inode each watched file had when its watch was added.
    QHash<QString, quint64> m_watchedInodes;
};

} // namespace platform
