#pragma once
// One search of the user's entries for a list that shows its hits a page at
// a time: the index is asked for the matching entries and metadata, the
// store orders the matches newest first on a reading context of its own
// (never on the caller's queue), and the results are object IDs, so that
// only the rows a list shows become objects. The first page is reported
// (firstPageBlock, on the operation's thread) before the rest of the work:
// the ordered matches of all journals when a journal is searched.
//
// The metadata hits are resolved into objects of `context` on its queue
// (a few rows); the entry IDs belong to the context's coordinator. Read the
// results only in the blocks: firstPage and metadataResults in the first
// page block, everything in the completion block. Cancelling is honoured
// between the steps; a cancelled run reports nothing more.

#include "platform/dispatch/Operation.h"
#include "platform/objectstore/value/ManagedObjectID.h"

#include <QList>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

namespace platform {
class ManagedObject;
class ManagedObjectContext;
}

class QMSearchIndexQueue;

class QMPagedEntrySearchOperation : public platform::Operation {
public:
    static constexpr int kDefaultPageSize = 50;

    // `context` and `searchQueue` must outlive the operation. The search
    // text goes to the index as is.
    QMPagedEntrySearchOperation(const QString& searchString, platform::ManagedObjectContext& context,
                                QMSearchIndexQueue& searchQueue);
    ~QMPagedEntrySearchOperation() override;

    const QString& searchString() const { return m_searchString; }

    // Set before the operation is queued.
    void setJournalID(std::optional<platform::ManagedObjectID> journal) { m_journal = std::move(journal); }
    const std::optional<platform::ManagedObjectID>& journalID() const { return m_journal; }
    void setPageSize(int size) { m_pageSize = std::max(1, size); }
    int pageSize() const { return m_pageSize; }
    // Called once the first page and the metadata are known.
    void setFirstPageBlock(std::function<void()> block) { m_firstPageBlock = std::move(block); }

    // The objects the metadata hits name, in hit order (objects of `context`).
    QList<platform::ManagedObject*> metadataResults() const;
    // The first entries to show, at most a page.
    QList<platform::ManagedObjectID> firstPage() const;
    // Every entry to show (of the journal when set), newest first, then the
    // entries of matching attachments.
    QList<platform::ManagedObjectID> entryResults() const;
    // The matching entries of all journals, newest first.
    QList<platform::ManagedObjectID> allEntriesResults() const;

protected:
    void main() override;

private:
    // The entries (of `journal` when set) whose identifiers are in `uuids`,
    // newest first, read without making objects of them.
    QList<platform::ManagedObjectID> orderedMatches(const QSet<QString>& uuids,
                                                    const std::optional<platform::ManagedObjectID>& journal);

    const QString m_searchString;
    platform::ManagedObjectContext& m_context;
    QMSearchIndexQueue& m_searchQueue;
    std::optional<platform::ManagedObjectID> m_journal;
    int m_pageSize = kDefaultPageSize;
    std::function<void()> m_firstPageBlock;

    mutable std::mutex m_mutex;
    QList<platform::ManagedObject*> m_metadataResults;
    QList<platform::ManagedObjectID> m_firstPage;
    QList<platform::ManagedObjectID> m_entryResults;
    QList<platform::ManagedObjectID> m_allEntriesResults;
};
