#pragma once
// Fetches an entry's place, address, time zone, weather and activity on its
// own operation queue, one operation per request, and calls the entry's
// fetchingIsDone() on the entry's context queue whenever its operation count
// changes. What an operation does is supplied by the entry-context services
// (setOperationWork); without it an operation finishes at once.
//
// Completions reach the entry's context only while it exists: one that
// arrives after the context was destroyed does nothing (user completions
// included).

#include "QMCore/Places/QMLocationCoordinate.h"

#include "platform/foundation/QMError.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/value/ManagedObjectID.h"

#include <QDateTime>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QMEntry;
class QMLocation;
class QMWeatherServiceClient;
namespace platform {
class OperationQueue;
}

class QMEntryMetadataFetcher : public std::enable_shared_from_this<QMEntryMetadataFetcher> {
public:
    enum class Kind { CurrentLocation, ReverseGeoLocation, Timezone, Weather, UserActivity };
    struct Request {
        Kind kind = Kind::CurrentLocation;
        std::optional<QMLocationCoordinate2D> coordinate;
        QDateTime date;
        bool preserveTimeZone = false;
        platform::ManagedObjectID entryID;
    };
    // Runs on the fetcher's queue; `isCancelled` tells a cancelled request.
    using Work = std::function<void(const Request& request, const std::function<bool()>& isCancelled)>;
    static void setOperationWork(Work work);

    // `entry` must be in a context; the fetcher never outlives the entry
    // that holds it.
    explicit QMEntryMetadataFetcher(QMEntry* entry);
    ~QMEntryMetadataFetcher();

    void fetchReverseGeoLocationAndWeatherWithLocation(QMLocation* location, const QDateTime& date, bool preserveTimeZone);
    void fetchReverseGeoLocationFromCoordinate(const QMLocationCoordinate2D& coordinate);
    void fetchTimezoneFromCoordinate(const QMLocationCoordinate2D& coordinate);
    void fetchCurrentLocation();
    void fetchWeatherWithCoordinate(const QMLocationCoordinate2D& coordinate, const QDateTime& date);
    void fetchUserActivity();
    // The weather at `coordinate` for `date` through `serviceClient` (null:
    // the client the weather manager picks for the date). A record found
    // replaces the entry's weather on the context's queue, and the context
    // is saved; a failed lookup leaves the stored weather as it is.
    // `completion` runs once, on the context's queue, with none or the
    // lookup's error. A weather lookup still running is cancelled.
    void fetchWeatherFromCoordinate(const QMLocationCoordinate2D& coordinate, const QDateTime& date,
                                    const std::shared_ptr<QMWeatherServiceClient>& serviceClient,
                                    std::function<void(const std::optional<QMError>& error)> completion);
    // Cancels pending place and weather requests and queues a current-place
    // request for the entry (with `date` and the wall-clock flag), followed
    // by `callback` (when given) once the others are done.
    void fetchCurrentLocationAndWeather(const QDateTime& date, bool preservingWallClockTime,
                                        std::function<void()> callback);

    void cancelReverseGeoLocationOperation();
    void cancelCurrentLocationOperation();
    void cancelWeatherOperation();
    void cancelUserActivityOperation();

    bool isLocationOperationUnderway() const;
    bool isWeatherOperationUnderway() const;
    bool isUserActivityOperationUnderway() const;
    bool hasQueuedOperations() const;
    // Blocks until every queued request has finished and handed its
    // completion on. Never call it from the work of a request.
    void waitUntilAllOperationsAreFinished();

private:
    struct State;
    void enqueue(Request request);
    void cancelKind(Kind kind);
    void operationCountChanged();

    QMEntry* m_entry;
    // The entry's context, which may die before a request completes.
    platform::ManagedObjectContext::WeakRef m_context;
    // Without a context completions run where they arrive.
    bool m_hasContext = false;
    std::shared_ptr<State> m_state;
};
