#pragma once
// Keeps the full-text index of a store coordinator's store in step with the
// store, and rebuilds it.
//
// Once started it follows every save of every context on its coordinator
// and every transaction of other processes that history replay merged
// (QMHistoryReplayDidMergeTransactionsNotification): changed entries, tags,
// attachments, journals and places are read again on a private update
// context and written to the index; deleted ones are removed by the value
// their index row was written with (entry uuid, tag, journal and place
// name, attachment identifier). While a rebuild runs or a caller has paused
// it, changes are persisted as search-index requests instead and replayed
// when it may work again (and at the next start).
//
// The maintainer is a handle on shared state: operations it has queued (a
// full rebuild above all) finish before the handle's destructor returns, so
// a caller may request a rebuild and drop the maintainer at once. The
// coordinator must outlive the maintainer.

#include "qmcoreservices_export.h"
#include "core/services/Search/QMPersistentSearchIndexRequestKind.h"
#include "core/services/Search/QMSearchIndexQueue.h"

#include "platform/foundation/QMError.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMEntry;
class QMManagedObjectContext;
class QMSearchIndexRequests;

// Progress of a rebuild: a fraction in 0…1 while rows are written (on the
// update context's queue), then once (1.0, true, outcome) on the
// maintainer's operation queue. The outcome error is code
// QMSearchIndexErrorRebuildCancelled of kQMSearchIndexDomain after a cancel,
// or the error that stopped the rebuild.
using QMSearchIndexProgressBlock
    = std::function<void(float progress, bool finished, const std::optional<QMError>& error)>;

class QMCORESERVICES_EXPORT QMSearchMaintainer {
public:
    using ObjectIDs = QSet<platform::ManagedObjectID>;
    using Values = QSet<QString>;

    // Prepares the index at QMSearchIndex::defaultSearchIndexURL(); any
    // failure other than the new-file code deletes the file and prepares it
    // again; failures log "Error preparing search index: %@". The maintainer
    // gets an index queue on that file and, unless the first preparation
    // succeeded, starts a full rebuild ("Rebuilding search index"). When the
    // file cannot be opened at all the maintainer still runs without an
    // index queue (its writes fail and are logged) until a rebuild opens it.
    static std::unique_ptr<QMSearchMaintainer> createSearchMaintainerWithCoordinator(
        platform::PersistentStoreCoordinator& coordinator);
    // The same for the index file at `indexPath`.
    static std::unique_ptr<QMSearchMaintainer> createSearchMaintainerWithCoordinator(
        platform::PersistentStoreCoordinator& coordinator, const QString& indexPath);

    // `searchQueue` must not be null.
    QMSearchMaintainer(
        platform::PersistentStoreCoordinator& coordinator, std::shared_ptr<QMSearchIndexQueue> searchQueue);
    // Stops maintaining and waits for the work already queued.
    ~QMSearchMaintainer();
    QMSearchMaintainer(const QMSearchMaintainer&) = delete;
    QMSearchMaintainer& operator=(const QMSearchMaintainer&) = delete;

    // Follows the saves of every context on the coordinator and the merged
    // history of other processes.
    void startMaintaining();
    // Stops following them and cancels the operations still waiting.
    void stopMaintaining();
    bool isMaintaining() const;
    // Replays the persisted requests of every kind (entry, tag, journal,
    // attachment, place); logs "Processing delayed Index Maintenance
    // changes...". Returns at once.
    void processPendingChanges();
    // Brings the entry rows level with the store, whichever process wrote
    // it and also while this one was not running (no history of that time
    // reaches it): every entry without a row, or whose row carries another
    // modification date, is written; rows of entries no longer in the
    // store are removed. Queued like a change; while a rebuild runs or the
    // maintainer is paused it does nothing (the rebuild writes every entry).
    // Returns at once; `caughtUp`, when given, runs on a queue of the
    // maintainer once the rows are written (or nothing was done).
    void catchUpWithStore(std::function<void()> caughtUp = {});
    // The catch-up reads the entries' values this many at a time.
    static constexpr qsizetype kCatchUpPageSize = 1000;
    // Pages of entries the catch-ups have read since the maintainer was made.
    qint64 catchUpPageReadCount() const;
    // At quit: from now on what is queued or being written (a large
    // import's rows above all) is persisted as requests, which the next
    // start replays, instead of written. Returns at once; waitUntilIdle()
    // then returns as soon as the requests are saved.
    void handOverRemainingWork();
    // Empty: background handling needs no stopping.
    void stopBackgroundHandling() { }

    // While paused or rebuilding, changes are persisted instead of written;
    // when neither is set any more, the persisted requests are replayed at
    // once. The decision is made when a change's operation runs.
    void setPaused(bool paused);
    void setRebuilding(bool rebuilding);
    bool paused() const;
    bool mustDeferProcessing() const;

    // Schedule one kind's changes: one operation on the maintainer's serial
    // queue, which persists them while deferring and otherwise hands them
    // to the update context. Return at once.
    void updateWithModifiedEntryIDs(const ObjectIDs& modified, const Values& deletedUUIDs);
    void updateWithModifiedTags(const ObjectIDs& modified, const Values& deletedTags);
    void updateWithModifiedAttachments(const ObjectIDs& modified, const Values& deletedAttachments);
    void updateWithModifiedJournals(const ObjectIDs& modified, const Values& deletedJournals);
    void updateWithModifiedPlaces(const ObjectIDs& modified, const Values& deletedPlaces);

    // Write one kind's changes to the index: each changed object still in
    // the store is read and written, then each deleted value's row is
    // removed. Must run on the update context's queue (updateContext()),
    // never on the main thread.
    void updateInContextWithModifiedEntryIDs(const ObjectIDs& modified, const Values& deletedUUIDs);
    void updateInContextWithModifiedTags(const ObjectIDs& modified, const Values& deletedTags);
    void updateInContextWithModifiedAttachments(const ObjectIDs& modified, const Values& deletedAttachments);
    void updateInContextWithModifiedJournals(const ObjectIDs& modified, const Values& deletedJournals);
    void updateInContextWithModifiedPlaces(const ObjectIDs& modified, const Values& deletedPlaces);

    // Adds `progressBlock` (when given) to the observers and queues a full
    // rebuild on the maintainer's serial operation queue; returns at once.
    // While a rebuild runs the block joins it and no second one starts.
    // A rebuild deletes the index file, prepares it afresh and writes one row
    // per entry with a uuid, per attachment identifier, tag, journal and
    // place name, on the update context; changes saved meanwhile are
    // persisted and replayed when it ends.
    void rebuildSearchIndexWithProgressBlock(QMSearchIndexProgressBlock progressBlock = {});
    // Joins the running rebuild, or calls `progressBlock` once with
    // (1.0, true, none) when none runs. Queued; returns at once.
    void notifyOfRebuildProgress(QMSearchIndexProgressBlock progressBlock);
    // Asks the running rebuild to stop before its next row; any thread.
    void cancelRebuild();
    // Whether a rebuild is running.
    bool rebuilding() const;

    // The text indexed for `entry`: its plain-text rendering when it uses
    // rich text, else its markdown without embedded media references (""
    // without markdown). Runs on the entry's context queue.
    static QString searchTextForEntry(QMEntry& entry);
    // The same for an entry whose body is `markdown` and `richTextJSON`
    // (such as the body it had when last saved); any thread.
    static QString searchTextForBody(const QString& markdown, const QString& richTextJSON);

    platform::PersistentStoreCoordinator& coordinator() const;
    // The index queue in use (a rebuild replaces it); null while the index
    // file could not be opened.
    std::shared_ptr<QMSearchIndexQueue> searchQueue() const;
    QMManagedObjectContext& updateContext() const;
    QMSearchIndexRequests& requestsManager() const;

    // Returns once every operation, request replay and index update queued
    // so far (and what they queued in turn) has run. Not from those queues.
    void waitUntilIdle() const;

    struct State;

private:
    // `searchQueue` may be null: no queue could be opened on `indexPath`.
    QMSearchMaintainer(platform::PersistentStoreCoordinator& coordinator,
        std::shared_ptr<QMSearchIndexQueue> searchQueue, const QString& indexPath);

    std::shared_ptr<State> m_state;
};
