#pragma once
// Repairs place data stored without details, once a minute: GPS-only
// locations (a coordinate, no place name) are reverse geocoded and their
// entries, visits and attachment move to the detailed location; visits
// stored without a location get one from their coordinate (and are then
// geocoded on the visit queue), or are deleted when they have none. Nothing
// tied to another user's entry is touched, nor a location whose entries were
// edited in the last four days.
//
// A lookup still out is not started again on the next tick, and every
// lookup ends within QMLocationDetailsTimeLimitSeconds.
//
// The passes are in Entries/Metadata/QMMissingMetadataFetcherPasses.cpp, beside the
// entries they inspect.

#include "qmcoreentities_export.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/dispatch/OperationQueue.h"
#include "platform/objectstore/context/ManagedObject.h"

#include <QSet>

#include <memory>
#include <mutex>

class QMDispatchRepeater;

class QMCOREENTITIES_EXPORT QMMissingMetadataFetcher {
public:
    // `context`: a private context marked as making automated changes.
    // `visitOperationQueue` runs the visits' geocoding one at a time.
    QMMissingMetadataFetcher(std::unique_ptr<QMManagedObjectContext> context,
        platform::OperationQueue& visitOperationQueue, std::shared_ptr<QMClock> clock = QMClock::system());
    ~QMMissingMetadataFetcher();

    // Unless already started: the passes at once and then every 60 seconds
    // (10 seconds of leeway).
    void startUpdatingMetadata();
    void stopUpdatingMetadata();
    bool isUpdatingMetadata() const;

    // One visit pass and one location pass, as a tick runs them.
    void runPasses();

    QMManagedObjectContext& context() const { return m_state->context; }
    platform::OperationQueue& visitOperationQueue() const { return m_visitQueue; }
    // Objects whose lookup or geocoding operation is still out. Any thread.
    int pendingCount() const;

    // What the lookups still out share with the fetcher; they hold it
    // weakly, so a fetcher that is gone takes no answers.
    struct State {
        explicit State(std::unique_ptr<QMManagedObjectContext> owned)
            : ownedContext(std::move(owned))
            , context(*ownedContext)
        {
        }
        std::unique_ptr<QMManagedObjectContext> ownedContext;
        QMManagedObjectContext& context;
        // By object: an inserted object keeps its address when a save
        // gives it its permanent identifier.
        std::mutex pendingLock;
        QSet<const platform::ManagedObject*> pending;
    };

private:
    void visitPass();
    void locationPass();

    std::shared_ptr<State> m_state;
    platform::OperationQueue& m_visitQueue;
    std::shared_ptr<QMClock> m_clock;
    mutable std::mutex m_mutex;
    std::shared_ptr<QMDispatchRepeater> m_repeater;
};
