#pragma once
// The per-entry coordinator of automatic place, weather and time-zone
// capture. It owns one operation queue, schedules the fetch operations on
// it, remembers the latest operation of each kind, cancels work a newer
// request supersedes, chains the weather after the place it belongs to,
// runs completion callbacks once everything they wait for has finished,
// and tells its entry (fetchingIsDone, on the entry's context) each time
// its queue has drained.
//
// The entry holds its fetcher; the fetcher and its operations refer to the
// entry only by address and reach it only on the entry's context while
// that lives, so nothing keeps the pair alive past the drain. Requests are
// made on the entry's context queue. The fetcher never writes the entry
// itself: the operations do.

#include "qmcoreentities_export.h"
#include "core/entities/Entries/Metadata/QMEntryMetadataOperations.h"
#include "core/entities/EntryContext/QMEntryMetadataRequest.h"
#include "core/entities/Places/QMLocationCoordinate.h"

#include "platform/dispatch/OperationQueue.h"
#include "platform/foundation/QMError.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <mutex>

class QMEntry;
class QMLocation;
class QMWeatherServiceClient;

class QMCOREENTITIES_TESTING_EXPORT QMEntryMetadataFetcher
    : public std::enable_shared_from_this<QMEntryMetadataFetcher> {
public:
    using Kind = QMEntryMetadataRequest::Kind;
    using Request = QMEntryMetadataRequest;

    static inline const QString& locationFetchStatusChangedNotification = QMMetadataLocationFetchStatusChanged;
    static inline const QString& entryUserInfoKey = kQMMetadataFetcherEntry;
    static inline const QString queueCountKeyPath = QStringLiteral("operationCount");

    // Test seam for code above the fetcher: an installed work replaces what
    // every fetch operation does (it runs on the operation's worker thread,
    // told whether the operation was cancelled), so no service is reached.
    // An empty function restores the real work.
    using Work = std::function<void(const Request& request, const std::function<bool()>& isCancelled)>;
    static void setOperationWork(Work work);
    static Work operationWork();

    explicit QMEntryMetadataFetcher(QMEntry* entry);
    ~QMEntryMetadataFetcher();
    QMEntryMetadataFetcher(const QMEntryMetadataFetcher&) = delete;
    QMEntryMetadataFetcher& operator=(const QMEntryMetadataFetcher&) = delete;

    QMEntry* entry() const { return m_entry; }
    platform::OperationQueue& operationQueue() { return m_operationQueue; }

    // The latest operation of each kind while something keeps it alive.
    std::shared_ptr<QMEntryCurrentLocationOperation> currentLocation() const;
    std::shared_ptr<QMEntryReverseGeocodeLocationOperation> reverseGeocodelocation() const;
    std::shared_ptr<QMEntryTimezoneUpdateOperation> timezone() const;
    std::shared_ptr<QMEntryWeatherOperation> weather() const;
    std::shared_ptr<QMEntryUserActivityOperation> userActivity() const;

    // The present place and its weather; `callback` (when given) runs on a
    // worker thread once the capture and every weather lookup it started
    // have finished. Cancels reverse geocode, current place and weather.
    std::shared_ptr<QMEntryCurrentLocationOperation> fetchCurrentLocationAndWeather(
        const QDateTime& date, bool preservingWallClockTime, std::function<void()> callback);
    // The weather at the chosen place, then its details (which replace the
    // entry's place). Cancels current place, reverse geocode and weather.
    std::shared_ptr<QMEntryReverseGeocodeLocationOperation> fetchReverseGeoLocationAndWeatherWith(
        QMLocation* location, const QDateTime& date, bool preserveTimeZone);
    std::shared_ptr<QMEntryReverseGeocodeLocationOperation> fetchReverseGeoLocationAndWeatherWithLocation(
        QMLocation* location, const QDateTime& date, bool preserveTimeZone)
    {
        return fetchReverseGeoLocationAndWeatherWith(location, date, preserveTimeZone);
    }
    // The details of a place; cancels reverse geocode and weather.
    std::shared_ptr<QMEntryReverseGeocodeLocationOperation> fetchReverseGeoLocationFromCoordinate(QMLocation* location);
    std::shared_ptr<QMEntryReverseGeocodeLocationOperation> fetchReverseGeoLocationFromCoordinate(
        const QMLocationCoordinate2D& coordinate);

    // The weather at `coordinate` for `date` (none: now) through
    // `serviceClient` (null: the weather manager's choice). Cancels the
    // reverse geocode; an earlier weather operation is cancelled and hands
    // its waiting callbacks to the new one. `callback` runs once, on a
    // worker thread, after every weather operation it was handed to, with
    // the error recorded on it or none.
    std::shared_ptr<QMEntryWeatherOperation> fetchWeather(const QMLocationCoordinate2D& coordinate,
        const QDateTime& date, std::shared_ptr<QMWeatherServiceClient> serviceClient,
        QMEntryMetadataCallbackOperation::ErrorPassingCallback callback);
    // fetchWeather for a caller that waits for the answer: `completion`
    // runs once, with none or the error.
    void fetchWeatherFromCoordinate(const QMLocationCoordinate2D& coordinate, const QDateTime& date,
        const std::shared_ptr<QMWeatherServiceClient>& serviceClient,
        std::function<void(const std::optional<QMError>& error)> completion);
    void fetchWeatherWithCoordinate(const QMLocationCoordinate2D& coordinate, const QDateTime& date)
    {
        fetchWeather(coordinate, date, nullptr, nullptr);
    }
    std::shared_ptr<QMEntryTimezoneUpdateOperation> fetchTimezoneFromCoordinate(
        const QMLocationCoordinate2D& coordinate);
    std::shared_ptr<QMEntryUserActivityOperation> fetchUserActivity();

    // Cancel the remembered operation of the kind; the reference stays.
    void cancelReverseGeoLocationOperation();
    void cancelCurrentLocationOperation();
    void cancelWeatherOperation();
    void cancelUserActivityOperation();

    // A remembered reverse-geocode or current-place operation has not
    // finished (queued counts).
    bool isLocationOperationUnderway() const;
    // The remembered operation of the kind is executing.
    bool isWeatherOperationUnderway() const;
    bool isUserActivityOperationUnderway() const;

    // Operations added and not yet finished.
    bool hasQueuedOperations() const;
    // Blocks until the queue is empty. Never from the queue's own work, nor
    // from the main thread while an operation waits for the main queue.
    void waitUntilAllOperationsAreFinished();

private:
    struct Drain;
    void addToQueue(const std::shared_ptr<platform::Operation>& operation);

    QMEntry* m_entry;
    platform::OperationQueue m_operationQueue;
    std::shared_ptr<Drain> m_drain;
    mutable std::mutex m_lock;
    std::weak_ptr<QMEntryCurrentLocationOperation> m_currentLocation;
    std::weak_ptr<QMEntryReverseGeocodeLocationOperation> m_reverseGeocodelocation;
    std::weak_ptr<QMEntryTimezoneUpdateOperation> m_timezone;
    std::weak_ptr<QMEntryWeatherOperation> m_weather;
    std::weak_ptr<QMEntryUserActivityOperation> m_userActivity;
};
