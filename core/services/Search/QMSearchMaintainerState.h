#pragma once
// The shared state behind a QMSearchMaintainer handle; private to the
// maintainer's sources (QMSearchMaintainer*.cpp, QMSearchIndexRebuild.cpp).

#include "core/services/Search/QMSearchIndexRequests.h"
#include "core/services/Search/QMSearchMaintainer.h"
#include "core/model/Store/QMManagedObjectContext.h"

#include "platform/dispatch/OperationQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QHash>

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

class QMSearchIndex;

using QMSearchKind = QMPersistentSearchIndexRequestKind;

// What the index keeps of one kind of stored object.
struct QMSearchIndexedKind {
    QMPersistentSearchIndexRequestKind kind;
    // Its entity (sub-entities count as the kind).
    QString entityName;
    // The attribute whose value names the index row (and a deleted object).
    QString identifyingAttribute;
    // The metadata type of its rows; empty for entries, which have rows of their own.
    QString metadataType;
};

// The five kinds by case number.
const QMSearchIndexedKind& QMSearchIndexedKindInfo(QMPersistentSearchIndexRequestKind kind);

// An entry's body as last saved, noted as a save begins: the text its
// index row was written with is made again from it, to remove the row's
// words (QMSearchIndex::updateEntryWithID).
struct QMSearchSavedBody {
    QString markdown;
    QString richTextJSON;
};
// The saved bodies of a save's changed entries whose body changes, by
// object, and of its deleted ones, by identifier.
struct QMSearchSavedBodies {
    QHash<platform::ManagedObjectID, QMSearchSavedBody> modified;
    QHash<QString, QMSearchSavedBody> deleted;
};

// One kind's share of a save or transaction.
struct QMSearchKindChanges {
    QMSearchMaintainer::ObjectIDs modified;
    QMSearchMaintainer::Values deleted;
    // Entries only; empty where the save's bodies are not known.
    QMSearchSavedBodies savedBodies;
    bool isEmpty() const { return modified.isEmpty() && deleted.isEmpty(); }
};
using QMSearchChangeSet = std::array<QMSearchKindChanges, 5>;

struct QMSearchMaintainer::State : std::enable_shared_from_this<QMSearchMaintainer::State> {
    // `queue` is null when the index file could not be opened.
    State(platform::PersistentStoreCoordinator& coordinator, std::shared_ptr<QMSearchIndexQueue> queue,
        const QString& indexPath);
    ~State();

    platform::PersistentStoreCoordinator& coordinator;
    platform::OperationQueue operations;
    std::unique_ptr<QMManagedObjectContext> updateContext;
    std::unique_ptr<QMSearchIndexRequests> requests;

    mutable std::mutex mutex;
    std::shared_ptr<QMSearchIndexQueue> searchQueue; // guarded by mutex; may be null
    // The index file (also while no queue could be opened on it).
    const QString indexPath;
    std::vector<QMSearchIndexProgressBlock> progressBlocks; // guarded by mutex
    // Saving context -> the identifying values of the indexed objects it is
    // deleting, noted when it announces the save (a did-save names deleted
    // objects by ID only). Guarded by mutex.
    QHash<const void*, QHash<platform::ManagedObjectID, QString>> deletionsBySavingContext;
    // Saving context -> the bodies its changed and deleted entries had when
    // last saved, noted with the deletions. Guarded by mutex.
    QHash<const void*, QHash<platform::ManagedObjectID, QMSearchSavedBody>> savedBodiesBySavingContext;

    std::atomic<bool> maintaining { false };
    std::atomic<bool> rebuilding { false };
    std::atomic<bool> paused { false };
    std::atomic<bool> cancelled { false };
    // Set at quit: what is still to write is persisted for the next start.
    std::atomic<bool> handingOver { false };
    // Passes over the persisted requests under way. Their pages merge no
    // term lists: each merge rewrites every list, and a large import's
    // pass would merge again and again as its rows grow. The pass merges
    // once, at its end.
    std::atomic<int> pendingPasses { 0 };
    std::atomic<qint64> catchUpPageReads { 0 };

    platform::ObserverToken willSaveObserver;
    platform::ObserverToken didSaveObserver;
    platform::ObserverToken historyObserver;

    bool mustDeferProcessing() const { return rebuilding || paused || handingOver; }
    // Merges the index's term lists when they have grown enough since the last merge.
    void mergeTermListsIfGrown();
    // Persists `modified` and `deleted` as requests for a later pass.
    void persistForLater(QMSearchKind kind, const ObjectIDs& modified, const Values& deleted);
    std::shared_ptr<QMSearchIndexQueue> currentSearchQueue() const;

    // --- Observation (QMSearchMaintainerObservation.cpp)
    void startObserving();
    void stopObserving();
    // Whether a save of `context` writes to the coordinator's store.
    bool savesToCoordinator(platform::ManagedObjectContext* context) const;
    // The kind of an entity of the coordinator's model, if it is indexed.
    std::optional<QMPersistentSearchIndexRequestKind> kindOfEntity(const QString& entityName) const;
    void contextWillSave(const platform::Notification& notification);
    void contextDidSave(const platform::Notification& notification);
    void historyDidMerge(const platform::Notification& notification);
    void scheduleChanges(const QMSearchChangeSet& changes);

    // --- Updates (QMSearchMaintainerUpdates.cpp)
    // One operation on `operations`: persists while deferring, else hands
    // the changes to the update context without waiting.
    void schedule(QMPersistentSearchIndexRequestKind kind, const ObjectIDs& modified, const Values& deleted,
        const QMSearchSavedBodies& savedBodies = {});
    // On the update context's queue.
    void updateInContext(QMPersistentSearchIndexRequestKind kind, const ObjectIDs& modified, const Values& deleted,
        const QMSearchSavedBodies& savedBodies = {});
    void updateEntriesInContext(
        const ObjectIDs& modified, const Values& deleted, const QMSearchSavedBodies& savedBodies);
    // Makes the index again from the store once it holds many retired rows.
    void rebuildIfManyRetiredRows();
    void updateMetadataInContext(const QMSearchIndexedKind& kind, const ObjectIDs& modified, const Values& deleted);
    void processPendingChanges();
    void setRebuilding(bool value);

    // --- Holding the index's transaction across a pass's pages
    // (QMSearchMaintainerHeldWrites.cpp), on the update context's queue.
    // A pass over a large import's requests commits the index once every
    // few pages instead of every page: each commit has FTS write, sort and
    // merge its words as a segment of their own. Should the transaction be
    // rolled back, what was written in it is written again, one batch at a
    // time; should the process end first, the next start's catch-up writes
    // the rows the index lacks.
    struct HeldWrites {
        std::shared_ptr<QMSearchIndexQueue> queue;
        int pages = 0;
        std::array<QMSearchKindChanges, 5> written;
        // A held transaction failed in this pass: its later pages commit alone.
        bool refused = false;
    };
    HeldWrites held;
    // One page of a pass: its writes join the held transaction, which
    // commits every kSearchPagesPerHeldCommit pages.
    void replayPageInContext(QMSearchKind kind, const ObjectIDs& modified, const Values& deleted);
    // Notes what a write while the transaction is held changes.
    void noteHeldWrites(QMSearchKind kind, const ObjectIDs& modified, const Values& deleted);
    // Commits what is held (at a pass's end); writes it again on a failure.
    void commitHeldWrites();
    // Writes again, batch by batch, what a rolled-back transaction held.
    void rewriteHeldWrites();

    // --- Catching up (QMSearchMaintainerCatchUp.cpp)
    // One operation on `operations`, then the work on the update context.
    void catchUpWithStore(std::function<void()> caughtUp);
    void catchUpInContext();

    // --- Rebuild (QMSearchIndexRebuild.cpp)
    void addProgressBlock(QMSearchIndexProgressBlock block);
    void updateProgress(float progress, bool finished, const std::optional<QMError>& error);
    void rebuildIndex();
    void writeIndex(QMSearchIndex& writer);
    void cleanupRebuild(std::optional<QMError> error, bool generateErrorIfNeeded);
    void finishRebuild(std::optional<QMError> error, bool generateErrorIfNeeded);

    void waitUntilIdle();
};
