#pragma once
// The queue folder: one owner-only copy per queued log, named by its uuid.
// A copy gets its name only once it is complete, so the folder lists no
// half-written log. The folder itself is made owner-only.

#include "qmcoresync_export.h"
#include "core/sync/EncryptedLogs/LogFile.h"

#include "platform/foundation/QMError.h"

#include <QDateTime>
#include <QList>
#include <QUrl>

#include <functional>
#include <optional>

class QMCORESYNC_EXPORT EventLoggingUploadQueue {
public:
    // Reads an item's creation date; logFileCreationDate unless a test
    // gives another.
    using CreationDateReader = std::function<std::optional<LogFileDate>(const QString& path)>;

    explicit EventLoggingUploadQueue(QUrl storageDirectory, CreationDateReader creationDate = logFileCreationDate);

    const QUrl& storageDirectory() const { return m_storageDirectory; }

    // The folder's entries (hidden ones included), oldest first; entries of
    // the same or an unreadable date keep their name order. Empty when the
    // folder cannot be listed.
    QList<LogFile> listQueuedFiles() const;

    // Copies the log's file into the folder under its uuid. Fails, leaving
    // nothing behind, when the uuid is not canonical UUID text, a copy of
    // that uuid is already queued, the source cannot be read or the folder
    // cannot be made or written (its file system must offer unnamed files).
    QMStatus enqueueCopy(const LogFile& log) const;

    // Deletes the copy of `log` when there is one.
    QMStatus dequeue(const LogFile& log) const;

    QMStatus ensureStorageDirectory() const;

    // Deletes the entries created more than `days` calendar days before
    // `now` or after it; an entry whose date cannot be read is kept (it
    // might be a fresh log). The first failure ends the purge.
    QMStatus purgeFiles(int days, const QDateTime& now) const;

private:
    QString pathFor(const QString& uuid) const;

    QUrl m_storageDirectory;
    CreationDateReader m_creationDate;
};
