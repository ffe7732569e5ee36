#pragma once
// One search of the user's entries: asks the full-text index for matching
// entries and metadata (attachments, tags, journals, places), resolves the
// hits into objects of `context`, and finds the places whose address or
// locality name begins with the search text.
//
// Create it with std::make_shared, set `journal`, add it to an operation
// queue and read the results in the completion block. The index is used on
// the index queue and the store on the context's queue, both synchronously,
// so the operation thread waits for them (for the main context: for the
// main thread). The results are written before main() returns; read them
// only after the operation has finished. Cancelling is honoured before the
// index lookup, after it, and before the store work begins. An operation
// runs once.

#include "platform/dispatch/Operation.h"

#include "QMCore/Search/QMSearchMetadataResult.h"

#include <QList>
#include <QString>

#include <mutex>

namespace platform {
class ManagedObject;
class ManagedObjectContext;
}

class QMEntry;
class QMJournal;
class QMLocation;
class QMSearchIndexQueue;

class QMEntrySearchOperation : public platform::Operation {
public:
    // `context` and `searchQueue` must outlive the operation. The search
    // text goes to the index as is (an FTS5 query, possibly ending in "*").
    QMEntrySearchOperation(const QString& searchString, platform::ManagedObjectContext& context,
                           QMSearchIndexQueue& searchQueue);
    ~QMEntrySearchOperation() override;

    const QString& searchString() const { return m_searchString; }
    platform::ManagedObjectContext& context() const { return m_context; }
    QMSearchIndexQueue& searchQueue() const { return m_searchQueue; }

    // Restricts entryResults to one journal (of any context; it is looked up
    // in `context` by identifier). Set before the operation is queued.
    virtual QMJournal* journal() const;
    virtual void setJournal(QMJournal* journal);

    // The entries to show: the matching entries (of `journal` when set),
    // newest first, then the entries of matching attachments.
    virtual QList<QMEntry*> entryResults() const;
    virtual void setEntryResults(const QList<QMEntry*>& results);
    // The objects the metadata hits name, in hit order.
    virtual QList<platform::ManagedObject*> metadataResults() const;
    virtual void setMetadataResults(const QList<platform::ManagedObject*>& results);
    // The metadata hits as the index gave them.
    virtual QList<QMSearchMetadataResult> unmappedMetadataResults() const;
    virtual void setUnmappedMetadataResults(const QList<QMSearchMetadataResult>& results);
    // The matching entries of all journals, newest first.
    virtual QList<QMEntry*> allEntriesResults() const;
    virtual void setAllEntriesResults(const QList<QMEntry*>& results);
    // One place per distinct address / locality name beginning with the text.
    virtual QList<QMLocation*> addresses() const;
    virtual void setAddresses(const QList<QMLocation*>& results);
    virtual QList<QMLocation*> cities() const;
    virtual void setCities(const QList<QMLocation*>& results);

protected:
    void main() override;

    // The places of entries whose locality name / address begins with the
    // search text (a final "*" dropped), one per distinct text. Run on the
    // context's queue.
    virtual QList<QMLocation*> searchLocationsByLocalityName();
    virtual QList<QMLocation*> searchLocationsByAddress();

private:
    QList<QMLocation*> searchLocations(const QString& attribute);

    const QString m_searchString;
    platform::ManagedObjectContext& m_context;
    QMSearchIndexQueue& m_searchQueue;

    mutable std::mutex m_mutex;
    QMJournal* m_journal = nullptr;
    QList<QMEntry*> m_entryResults;
    QList<platform::ManagedObject*> m_metadataResults;
    QList<QMSearchMetadataResult> m_unmappedMetadataResults;
    QList<QMEntry*> m_allEntriesResults;
    QList<QMLocation*> m_addresses;
    QList<QMLocation*> m_cities;
};
