// Whole-file operations of the coordinator: replacing and destroying store
// files.

#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include "platform/objectstore/sql/SQLiteConnection.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

const QStringList kCompanionSuffixes { QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal") };
// Files that only accompany a store while it exists: the wake-up file the
// history writers rewrite on every commit goes with the store.
const QStringList kDestroyedCompanionSuffixes { QStringLiteral("-wal"), QStringLiteral("-shm"),
    QStringLiteral("-journal"), QStringLiteral("-qmchanges") };

QMStatus removeFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        return {};
    QFile file(path);
    if (!file.remove())
        return persistentStoreError(
            QMFileWriteUnknownError, QStringLiteral("Cannot remove %1: %2").arg(path, file.errorString()), path);
    return {};
}

// Checkpoints the store file at `path` (if any) and leaves it in rollback
// journal mode, so no -wal file holds part of its content. Opening it also
// rolls back a transaction a killed process left in a hot journal.
QMStatus settleJournal(const QString& path)
{
    if (!QFileInfo::exists(path))
        return {};
    QMResult<std::unique_ptr<SQLiteConnection>> connection
        = SQLiteConnection::open(path, SQLiteConnection::OpenMode::ReadWrite);
    if (!connection)
        return connection.error();
    return (*connection)->execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
}

// Makes a rename in the directory of `path` durable.
void syncDirectory(const QString& path)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
}

} // namespace

QMStatus PersistentStoreCoordinator::replacePersistentStore(
    const QString& destinationPath, const QString& sourcePath, const QString& type)
{
    if (type != SQLiteStoreType)
        return persistentStoreError(
            NSPersistentStoreInvalidTypeError, QStringLiteral("Unknown store type \"%1\".").arg(type), destinationPath);
    const QString destination = QFileInfo(destinationPath).absoluteFilePath();
    const QString source = QFileInfo(sourcePath).absoluteFilePath();
    for (const auto& store : persistentStores()) {
        if (store->path() == destination || store->path() == source)
            return persistentStoreError(NSPersistentStoreOpenError,
                QStringLiteral("A store being replaced or copied is in use."), store->path());
    }
    if (QMResult<QVariantMap> metadata = PersistentStore::metadataForStoreAtPath(source); !metadata)
        return metadata.error();

    // Copy through SQLite's backup so the copy is consistent and includes
    // what the source still holds in its WAL; then move it into place.
    const QString temporary
        = destination + QStringLiteral(".replacing-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QMResult<std::unique_ptr<SQLiteConnection>> from
            = SQLiteConnection::open(source, SQLiteConnection::OpenMode::ReadOnly);
        if (!from)
            return from.error();
        QMResult<std::unique_ptr<SQLiteConnection>> to = SQLiteConnection::open(temporary);
        if (!to)
            return to.error();
        sqlite3_backup* backup = sqlite3_backup_init((*to)->handle(), "main", (*from)->handle(), "main");
        if (!backup) {
            QMError error = SQLiteConnection::errorFor(
                (*to)->handle(), sqlite3_errcode((*to)->handle()), QStringLiteral("copying the store"));
            (void)removeFile(temporary);
            return error;
        }
        const int rc = sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE) {
            (void)removeFile(temporary);
            return SQLiteConnection::errorFor(nullptr, rc, QStringLiteral("copying the store"));
        }
        // Durable before it replaces anything.
        if (QMStatus s = (*to)->execute(QStringLiteral("PRAGMA journal_mode=DELETE")); !s) {
            (void)removeFile(temporary);
            return s;
        }
    }
    // The old file's WAL must not outlive it: a WAL left beside the new file
    // would be replayed into it. Folding it into the old file first keeps the
    // old store whole until the rename, which swaps the two atomically.
    // Best effort: a destination that is no store at all is simply replaced.
    (void)settleJournal(destination);
    for (const QString& suffix : kCompanionSuffixes) {
        if (QMStatus s = removeFile(destination + suffix); !s)
            return s;
    }
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(destination).constData()) != 0) {
        const int error = errno;
        (void)removeFile(temporary);
        return QMError::fromErrno(error, destination);
    }
    syncDirectory(destination);
    return {};
}

QMStatus PersistentStoreCoordinator::destroyPersistentStore(const QString& path, const QString& type)
{
    if (type != SQLiteStoreType)
        return persistentStoreError(
            NSPersistentStoreInvalidTypeError, QStringLiteral("Unknown store type \"%1\".").arg(type), path);
    if (path.startsWith(InMemoryStorePathPrefix))
        return {};
    const QString canonical = QFileInfo(path).absoluteFilePath();
    for (const auto& store : persistentStores()) {
        if (store->path() == canonical)
            (void)removePersistentStore(store);
    }
    if (QMStatus s = removeFile(canonical); !s)
        return s;
    for (const QString& suffix : kDestroyedCompanionSuffixes) {
        if (QMStatus s = removeFile(canonical + suffix); !s)
            return s;
    }
    return {};
}

} // namespace platform
