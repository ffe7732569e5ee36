#pragma once
// The serial queue that owns the full-text index: every use of the index
// runs as a block on it, so the database is used by one thread at a time.
//
// Placeholder for the search subsystem (see QMSearchIndex).

#include "QMCore/Search/QMSearchIndex.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/QMError.h"

#include <QString>

#include <functional>
#include <memory>

class QMSearchIndexQueue {
public:
    QMSearchIndexQueue();
    ~QMSearchIndexQueue();
    QMSearchIndexQueue(const QMSearchIndexQueue&) = delete;
    QMSearchIndexQueue& operator=(const QMSearchIndexQueue&) = delete;

    // QMSearchIndex::defaultSearchIndexURL().
    static QMResult<QString> defaultIndexPath();

    // Opens the index at `path` (closing any open one) on the queue.
    QMStatus openIndexAtPath(const QString& path);
    // Closes the index; later blocks receive null.
    void closeIndex();
    bool isOpen() const;
    // The file last given to openIndexAtPath (kept after a failed open or a
    // close); empty before.
    QString indexFilePath() const;

    // Runs `block` synchronously on the queue with the open index, or with
    // null when none is open. Must not be called from a block of this queue.
    void inSearchIndex(const std::function<void(QMSearchIndex*)>& block) const;

private:
    platform::DispatchQueue m_queue;
    // Touched only on m_queue.
    std::unique_ptr<QMSearchIndex> m_index;
    QString m_path;
};
