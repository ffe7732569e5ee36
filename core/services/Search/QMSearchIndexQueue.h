#pragma once
// The serial queue that owns one connection to a search index file: every
// use of that connection runs as a block on the queue, one at a time. Several
// queues (and private QMSearchIndex objects) may be open on one file; SQLite's
// file locking keeps them apart. A rebuild throws the file away and writes a
// new one at the same path: a queue still on the old file reopens on the new
// one before its next block, so no reader keeps searching what was deleted.

#include "qmcoreservices_export.h"
#include "core/services/Search/QMSearchIndex.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <sys/types.h>

namespace platform {
class SQLiteConnection;
}

class QMCORESERVICES_EXPORT QMSearchIndexQueue {
public:
    // Opens (creating when missing) a connection to the file and registers
    // the tokenizer on it; null when the connection cannot be opened.
    static std::shared_ptr<QMSearchIndexQueue> queueWithIndexFileURL(const QString& indexFileURL);
    // Closes the connection.
    ~QMSearchIndexQueue();
    QMSearchIndexQueue(const QMSearchIndexQueue&) = delete;
    QMSearchIndexQueue& operator=(const QMSearchIndexQueue&) = delete;

    const QString& indexFileURL() const { return m_indexFileURL; }

    // Runs `block` synchronously on the queue with the queue's index (built
    // once over the queue's connection, and again after the file was
    // replaced), or with null after close(). Must not be called from a block
    // of this queue.
    void inSearchIndex(const std::function<void(QMSearchIndex*)>& block) const;
    // Closes the connection; later blocks receive null.
    void close();

private:
    // The device and inode of a file; none when it is not there.
    using FileIdentity = std::optional<std::pair<dev_t, ino_t>>;

    QMSearchIndexQueue(
        const QString& indexFileURL, std::shared_ptr<platform::SQLiteConnection> database, FileIdentity opened);
    QMSearchIndex* searchIndexForDatabase() const;
    static FileIdentity identityOf(const QString& path);
    // On the queue: a new connection when another file now stands at the path.
    void reopenIfReplaced() const;

    QString m_indexFileURL;
    platform::DispatchQueue m_queue;
    // Touched only on m_queue.
    mutable std::shared_ptr<platform::SQLiteConnection> m_database;
    mutable std::unique_ptr<QMSearchIndex> m_index;
    mutable FileIdentity m_opened;
};
