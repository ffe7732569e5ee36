#pragma once
// Fetches an entry's place, address, time zone, weather and activity on its
// own operation queue, one operation per request, and calls the entry's
// fetchingIsDone() on the entry's context queue whenever its operation count
// changes. What an operation does is supplied by the entry-context services
// (setOperationWork); without it an operation finishes at once.

#include "QMCore/Places/QMLocationCoordinate.h"

#include "platform/objectstore/value/ManagedObjectID.h"

#include <QDateTime>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QMEntry;
class QMLocation;
namespace platform {
class ManagedObjectContext;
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

    void cancelReverseGeoLocationOperation();
    void cancelCurrentLocationOperation();
    void cancelWeatherOperation();
    void cancelUserActivityOperation();

    bool isLocationOperationUnderway() const;
    bool isWeatherOperationUnderway() const;
    bool isUserActivityOperationUnderway() const;
    bool hasQueuedOperations() const;

private:
    struct State;
    void enqueue(Request request);
    void cancelKind(Kind kind);
    void operationCountChanged();

    QMEntry* m_entry;
    platform::ManagedObjectContext* m_context;
    std::shared_ptr<State> m_state;
};
