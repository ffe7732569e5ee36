#pragma once
// One search of the user's entries: asks the full-text index for matching
// entries and metadata (attachments, tags, journals, places), orders the
// matching entries newest first, resolves the metadata hits, and finds the
// places whose address or locality name begins with the search text.
//
// The entry lists may run to tens of thousands, so they are kept as object
// IDs, ordered on a reading context of its own (never on the caller's
// queue), and only the entries a list shows need become objects: a list
// takes firstPage() in the first page block, which runs (on the operation's
// thread) before the rest of the work, and makes further rows from the IDs
// as it scrolls. Every result is kept as IDs; entryResults(),
// allEntriesResults(), metadataResults(), addresses() and cities() make them
// objects of `context`: call them on its queue.
//
// The run never touches `context` or its objects and never waits for its
// queue: it reads through a reading context of its own over the
// coordinator `context` had when the operation was made, so a window may
// close (its context freed) while its search runs; its reports must then be
// dropped. The run holds the store's work (QMStoreWork.h): the store's end
// stops it at its next step and waits for it, so the coordinator outlives
// it.
//
// The index lists the matches newest first by the dates it keeps, so the
// first page costs the store one look-up of its entries and the rest follow
// a page at a time; only matches the index holds without a date (written
// by an older writer) are ordered by the store. For a prefix of a letter or
// two, whose read merges the term lists of most words before its first
// row, the first page is found before that read among the newest rows, by
// matching their texts as the index tokenized them; the read follows.
//
// Create it with std::make_shared on `context`'s queue, set `journal`, add
// it to an operation queue and read the results in the blocks: firstPage
// and metadataResults in the first page block's report on `context`'s
// queue, everything in the completion block's. Cancelling is honoured during
// the index lookup (which stops reading), after it and between the later
// steps and pages; a cancelled run
// reports nothing more. An operation runs once.

#include "qmcoreservices_export.h"
#include "platform/dispatch/Operation.h"
#include "platform/objectstore/value/ManagedObjectID.h"

#include "core/services/Search/QMSearchMetadataResult.h"

#include <QList>
#include <QStringList>
#include <QSet>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

namespace platform {
class ManagedObject;
class ManagedObjectContext;
class PersistentStoreCoordinator;
}

class QMEntry;
class QMJournal;
class QMLocation;
class QMSearchIndexQueue;

class QMCORESERVICES_EXPORT QMEntrySearchOperation : public platform::Operation {
public:
    static constexpr int kDefaultPageSize = 50;

    // On `context`'s queue. `searchQueue` must outlive the operation,
    // `context` every call of the object accessors. The search text goes to
    // the index as is (an FTS5 query, possibly ending in "*").
    QMEntrySearchOperation(
        const QString& searchString, platform::ManagedObjectContext& context, QMSearchIndexQueue& searchQueue);
    ~QMEntrySearchOperation() override;

    const QString& searchString() const { return m_searchString; }
    QMSearchIndexQueue& searchQueue() const { return m_searchQueue; }
    // The store the run reads, as `context` had it when the operation was
    // made; any thread (the store's end waits for the run).
    platform::PersistentStoreCoordinator* coordinator() const { return m_coordinator; }

    // Restricts the entries to show to one journal (of any context; only its
    // object ID is used). Set before the operation is queued.
    virtual QMJournal* journal() const;
    virtual void setJournal(QMJournal* journal);
    std::optional<platform::ManagedObjectID> journalID() const;

    // Set before the operation is queued.
    void setPageSize(int size);
    int pageSize() const;
    // Called once the first page and the metadata are known.
    void setFirstPageBlock(std::function<void()> block);

    // The first entries to show, at most a page.
    QList<platform::ManagedObjectID> firstPage() const;
    // The identifiers (uuid) of firstPage()'s entries, in its order; set
    // before the first page block runs, so that whoever shows the page can
    // look up what else it needs by identifier off the main thread.
    QStringList firstPageIdentifiers() const;
    // The entries to show: the matching entries (of `journal` when set),
    // newest first, then the entries of matching attachments.
    QList<platform::ManagedObjectID> entryResultIDs() const;
    // The matching entries of all journals, newest first.
    QList<platform::ManagedObjectID> allEntriesResultIDs() const;

    // The same two lists as objects of `context` (on its queue).
    virtual QList<QMEntry*> entryResults() const;
    virtual void setEntryResults(const QList<QMEntry*>& results);
    virtual QList<QMEntry*> allEntriesResults() const;
    virtual void setAllEntriesResults(const QList<QMEntry*>& results);
    // The objects the metadata hits name, in hit order (on `context`'s queue).
    virtual QList<platform::ManagedObject*> metadataResults() const;
    virtual void setMetadataResults(const QList<platform::ManagedObject*>& results);
    // The metadata hits as the index gave them.
    virtual QList<QMSearchMetadataResult> unmappedMetadataResults() const;
    virtual void setUnmappedMetadataResults(const QList<QMSearchMetadataResult>& results);
    // One place per distinct address / locality name beginning with the text.
    virtual QList<QMLocation*> addresses() const;
    virtual void setAddresses(const QList<QMLocation*>& results);
    virtual QList<QMLocation*> cities() const;
    virtual void setCities(const QList<QMLocation*>& results);

    // What the run asked the store for to list its matches before the
    // first page was reported: fetches, and the entries they named or read.
    // `textRows`: entries whose texts were read to find the matches of a
    // short prefix among the newest rows (with the page they make).
    struct StoreReads {
        int fetches = 0;
        qsizetype rows = 0;
        qsizetype textRows = 0;
    };
    StoreReads firstPageStoreReads() const;

protected:
    void main() override;

    // The places of entries whose locality name / address begins with the
    // search text (a final "*" dropped), one per distinct text, as objects
    // of `reader`. Run on the queue of `reader`.
    virtual QList<QMLocation*> searchLocationsByLocalityName(platform::ManagedObjectContext& reader);
    virtual QList<QMLocation*> searchLocationsByAddress(platform::ManagedObjectContext& reader);

private:
    // Cancelled, or the store's work ends.
    bool stopped() const;
    QList<QMLocation*> searchLocations(const QString& attribute, platform::ManagedObjectContext& reader);
    template <typename T> QList<T*> objectsHere(const QList<platform::ManagedObjectID>& ids) const;
    // The entries among the newest `limit` rows (0: every row) of every
    // journal whose identifiers are in `uuids`, newest first; `rowsRead`
    // tells how many rows there were (fewer than `limit`: all of them).
    QList<platform::ManagedObjectID> newestRowMatches(
        const QSet<QString>& uuids, platform::ManagedObjectContext& reader, int limit, int& rowsRead);
    // The entries (of `journal` when set) whose identifiers are in `uuids`,
    // newest first, read without making objects of them.
    QList<platform::ManagedObjectID> orderedMatches(const QStringList& uuids,
        const std::optional<platform::ManagedObjectID>& journal, platform::ManagedObjectContext& reader);
    // The identifiers of the entries `ids`, in their order (empty for one
    // gone from the store).
    QStringList identifiersOf(const QList<platform::ManagedObjectID>& ids, platform::ManagedObjectContext& reader);
    // Those of `ids` that are entries of `journal`, in their order.
    QList<platform::ManagedObjectID> inJournal(const QList<platform::ManagedObjectID>& ids,
        const platform::ManagedObjectID& journal, platform::ManagedObjectContext& reader);
    // Counts a fetch naming or reading `rows` entries while the first page
    // is made.
    void countStoreRead(qsizetype rows);
    // The entries (of `journal` when set) named by `uuids`, in that order;
    // one fetch.
    QList<platform::ManagedObjectID> entriesNamed(const QStringList& uuids,
        const std::optional<platform::ManagedObjectID>& journal, platform::ManagedObjectContext& reader);
    // The first `wanted` entries (of `journal` when set) of `uuids`, newest
    // first as the index listed them; `next` receives how many of `uuids`
    // were read for them.
    QList<platform::ManagedObjectID> firstOfListed(const QStringList& uuids,
        const std::optional<platform::ManagedObjectID>& journal, platform::ManagedObjectContext& reader, int wanted,
        qsizetype& next);
    // The entries of every journal named by `uuids` from `from` on, in their
    // order, a page a fetch; stops between pages.
    QList<platform::ManagedObjectID> restOfListed(
        const QStringList& uuids, qsizetype from, platform::ManagedObjectContext& reader);
    // At least `wanted` of the newest matches when there are that many, from
    // the newest rows first; `complete` when the list is all of them,
    // `dense` when most of the newest rows match. `matched` holds `uuids`.
    QList<platform::ManagedObjectID> newestMatches(const QStringList& uuids, const QSet<QString>& matched,
        const std::optional<platform::ManagedObjectID>& journal, platform::ManagedObjectContext& reader, int wanted,
        bool& complete, bool& dense);

    // A first page found among the index's newest rows, matched by their
    // texts, before the index's read of every match: for a prefix of a
    // letter or two that read merges the term lists of most words.
    struct WalkedPage {
        // The matches walked, newest first: the beginning of the index's
        // whole list.
        QStringList uuids;
        // The first entries of `uuids` to show (of the journal when one is
        // set), read with the texts.
        QList<platform::ManagedObjectID> newest;
        qsizetype listedUpTo = 0;
        // Every row was walked: `uuids` are all the matches.
        bool complete = false;
    };
    // None when the search is not a short prefix of plain words or the
    // newest rows cannot tell (a text not the one indexed, rows without a
    // date, too few matches among the rows walked); the index's read then
    // gives the page.
    std::optional<WalkedPage> walkedFirstPage(const std::optional<platform::ManagedObjectID>& journal, int wanted);

    const QString m_searchString;
    platform::ManagedObjectContext& m_context;
    platform::PersistentStoreCoordinator* const m_coordinator;
    QMSearchIndexQueue& m_searchQueue;

    mutable std::mutex m_mutex;
    QMJournal* m_journal = nullptr;
    std::optional<platform::ManagedObjectID> m_journalID;
    int m_pageSize = kDefaultPageSize;
    std::function<void()> m_firstPageBlock;
    QList<platform::ManagedObjectID> m_firstPage;
    QStringList m_firstPageIdentifiers;
    QList<platform::ManagedObjectID> m_entryResults;
    QList<platform::ManagedObjectID> m_allEntriesResults;
    QList<platform::ManagedObjectID> m_metadataResults;
    QList<QMSearchMetadataResult> m_unmappedMetadataResults;
    QList<platform::ManagedObjectID> m_addresses;
    QList<platform::ManagedObjectID> m_cities;
    // Counted on the run's thread until the first page is reported.
    StoreReads m_storeReads;
    bool m_countStoreReads = true;
};
