#pragma once
// Store access for analytics events on the event store's private context.
// Persisting, fetching, counting and removing are synchronous blocks on the
// context's queue; raising retry counts is asynchronous. Built on a null
// context (the store could not be opened) every operation does nothing and
// reads answer empty.

#include "qmcoreservices_export.h"
#include "core/services/Analytics/Pathlog/PathlogEvent.h"

#include <QList>

#include <functional>
#include <optional>

namespace platform {
class ManagedObject;
class ManagedObjectContext;
}

// A record that has been in this many failed batches is dropped, so one
// event the service refuses cannot hold the queue for ever.
inline constexpr int PathlogMaximumRetryCount = 10;
// Records fetched and updated per round when counting failures.
inline constexpr int PathlogRetryChunkSize = 500;

class QMCORESERVICES_EXPORT PathlogEventRetryCounter {
public:
    explicit PathlogEventRetryCounter(platform::ManagedObjectContext* context)
        : m_context(context)
    {
    }

    // Raises the retry count of each event's record by one, in chunks, on
    // the context's queue; returns at once. Records reaching
    // PathlogMaximumRetryCount are deleted. `onComplete` runs on that queue.
    void incrementRetryCountForEvents(const QList<PathlogEventRef>& events, std::function<void()> onComplete = {});

private:
    platform::ManagedObjectContext* m_context;
};

class QMCORESERVICES_EXPORT PathlogEventPersistenceService {
public:
    explicit PathlogEventPersistenceService(platform::ManagedObjectContext* context);

    bool isAvailable() const { return m_context != nullptr; }

    void persistPathlogEvent(const PathlogEvent& event);
    // Every stored event in store order; none when the fetch failed.
    std::optional<QList<PathlogEventRef>> fetchAllPathlogEvents();
    // At most `limit` events, oldest first; none when the fetch failed.
    std::optional<QList<PathlogEventRef>> fetchPathlogEvents(int limit);
    // 0 when the count fails.
    quint64 countAllPathlogEvents();
    void removePathlogEvents(const QList<PathlogEventRef>& events);
    void clearPathlogEvents();
    void incrementRetryCountForEvents(const QList<PathlogEventRef>& events, std::function<void()> onComplete = {});
    // The stored retry count of an event's record; none when there is none.
    std::optional<int> retryCountForEvent(const PathlogEvent& event);

    // Context queue only.
    platform::ManagedObject* findPathlogEventCoreDataWithUUID(const QUuid& uuid);
    platform::ManagedObject* createPathlogEventCoreDataWithPathlogEvent(const PathlogEvent& event);
    bool saveManagedObjectContext();
    static PathlogEventRef mapToPathlogEventWithPathlogEventCoreData(platform::ManagedObject& record);

private:
    std::optional<QList<PathlogEventRef>> fetch(int limit, bool oldestFirst);

    platform::ManagedObjectContext* m_context;
    PathlogEventRetryCounter m_retryCounter;
};
