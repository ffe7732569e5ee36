#pragma once
// Keeps the full-text index of a store coordinator's store and rebuilds it.
//
// The maintainer is a handle on shared state: operations it has queued (a
// full rebuild above all) keep that state alive and finish even when the
// handle is destroyed first, so a caller may request a rebuild and drop the
// maintainer at once. The coordinator must outlive every queued rebuild.
//
// Keeping the index in step with individual saves is not done yet: the
// save-observation and request-replay operations below only keep their
// state and log.

#include "QMCore/Search/QMSearchIndexQueue.h"

#include "platform/foundation/QMError.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMEntry;

// Progress of a rebuild: a fraction in 0…1 while rows are written (on the
// rebuild's context queue), then once (1.0, true, outcome) on the
// maintainer's operation queue. The outcome error is code
// QMSearchIndexErrorRebuildCancelled of kQMSearchIndexDomain after a cancel,
// or the error that stopped the rebuild.
using QMSearchIndexProgressBlock =
    std::function<void(float progress, bool finished, const std::optional<QMError>& error)>;

class QMSearchMaintainer {
public:
    // Prepares the index at QMSearchIndex::defaultSearchIndexURL(); any
    // failure other than the new-file code deletes the file and prepares it
    // again; failures log "Error preparing search index: %@". The maintainer
    // gets an index queue on that file and, unless the first preparation
    // succeeded, starts a full rebuild ("Rebuilding search index"). Null
    // when the file cannot be opened at all (search is then off).
    static std::unique_ptr<QMSearchMaintainer>
    createSearchMaintainerWithCoordinator(platform::PersistentStoreCoordinator& coordinator);
    // The same for the index file at `indexPath`.
    static std::unique_ptr<QMSearchMaintainer>
    createSearchMaintainerWithCoordinator(platform::PersistentStoreCoordinator& coordinator, const QString& indexPath);

    // `searchQueue` must not be null.
    QMSearchMaintainer(platform::PersistentStoreCoordinator& coordinator, std::shared_ptr<QMSearchIndexQueue> searchQueue);
    ~QMSearchMaintainer();
    QMSearchMaintainer(const QMSearchMaintainer&) = delete;
    QMSearchMaintainer& operator=(const QMSearchMaintainer&) = delete;

    // Registers for the notifications that keep the index in step with saves.
    void startMaintaining();
    // Works off the persisted index requests; logs
    // "Processing delayed Index Maintenance changes...".
    void processPendingChanges();
    // Empty: background handling needs no stopping.
    void stopBackgroundHandling() {}

    // Adds `progressBlock` (when given) to the observers and queues a full
    // rebuild on the maintainer's serial operation queue; returns at once.
    // While a rebuild runs the block joins it and no second one starts.
    // A rebuild deletes the index file, prepares it afresh and writes one row
    // per entry with a uuid, per attachment identifier, tag, journal and
    // place name, from a private context on the coordinator; the operation
    // queue waits for that pass, so requests made meanwhile join it.
    void rebuildSearchIndexWithProgressBlock(QMSearchIndexProgressBlock progressBlock = {});
    // Joins the running rebuild, or calls `progressBlock` once with
    // (1.0, true, none) when none runs. Queued; returns at once.
    void notifyOfRebuildProgress(QMSearchIndexProgressBlock progressBlock);
    // Asks the running rebuild to stop before its next row; any thread.
    void cancelRebuild();
    // Whether a rebuild is running.
    bool rebuilding() const;

    // The text indexed for `entry`: its plain-text rendering when it uses
    // rich text, else its markdown without embedded moments ("" without
    // markdown). Runs on the entry's context queue.
    static QString searchTextForEntry(QMEntry& entry);

    bool isMaintaining() const;
    platform::PersistentStoreCoordinator& coordinator() const;
    // The index queue in use (a rebuild replaces it).
    std::shared_ptr<QMSearchIndexQueue> searchQueue() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};
