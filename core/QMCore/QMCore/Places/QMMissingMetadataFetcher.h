#pragma once
// Fills missing entry metadata (places, weather) and processes visits on a
// repeating timer.
//
// Stand-in until the places subsystem is built: the timer and its lifetime
// are real; a pass finds nothing to fill yet.

#include "QMCore/Store/QMManagedObjectContext.h"

#include "platform/dispatch/DispatchTimer.h"
#include "platform/dispatch/OperationQueue.h"

#include <memory>
#include <mutex>
#include <optional>

class QMMissingMetadataFetcher {
public:
    // `context`: a private context marked as making automated changes.
    QMMissingMetadataFetcher(std::unique_ptr<QMManagedObjectContext> context,
                             platform::OperationQueue& visitOperationQueue);
    ~QMMissingMetadataFetcher();

    // Unless already started: a repeating timer every 60 seconds.
    void startUpdatingMetadata();
    void stopUpdatingMetadata();
    bool isUpdatingMetadata() const;

    QMManagedObjectContext& context() const { return *m_context; }
    platform::OperationQueue& visitOperationQueue() const { return m_visitQueue; }

private:
    std::unique_ptr<QMManagedObjectContext> m_context;
    platform::OperationQueue& m_visitQueue;
    mutable std::mutex m_mutex;
    std::optional<platform::DispatchTimer> m_timer;
};
