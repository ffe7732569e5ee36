// Per-entry place, weather and time-zone capture: queued fetch operations, superseded work
// cancelled, weather chained after place.
#include "core/entities/Entries/Metadata/QMEntryMetadataFetcher.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/EntryContext/QMEntryContextQueue.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Places/Records/QMLocation.h"

namespace {

// Guards the one Work held by fetcherSharedWork(), which a caller may replace while worker threads
// are reading it.
std::mutex fetcherWorkLock;
QMEntryMetadataFetcher::Work& fetcherSharedWork()
{
    // One instance serves the whole process, so an installed work applies to every fetcher,
    // including those that already exist.
    static QMEntryMetadataFetcher::Work work;
    return work;
}

// Callers hold m_lock, because the weak reference itself is reset here. An expired reference is
// simply cleared.
template <typename T> void cancelAndClear(std::weak_ptr<T>& reference)
{
    if (const auto operation = reference.lock())
        operation->cancel();
    reference.reset();
}

template <typename T> bool isUnfinished(const std::weak_ptr<T>& reference)
{
    const auto operation = reference.lock();
    // An operation that nobody keeps alive any more counts as finished. One still waiting in the
    // queue counts as unfinished, unlike in isExecutingNow, which is false until the operation
    // starts.
    return operation && !operation->isFinished();
}

template <typename T> bool isExecutingNow(const std::weak_ptr<T>& reference)
{
    const auto operation = reference.lock();
    return operation && operation->isExecuting();
}

} // namespace

// The count of operations added and not yet finished. Shared with the
// completion hooks of the operations, which may outlive the fetcher.
struct QMEntryMetadataFetcher::Drain {
    // Guards only the count. The context is set in the fetcher's constructor, before any
    // completion hook exists, and is then read without the lock.
    std::mutex lock;
    int pending = 0;
    platform::ManagedObjectContext::WeakRef context;
};

void QMEntryMetadataFetcher::setOperationWork(Work work)
{
    std::lock_guard guard(fetcherWorkLock);
    fetcherSharedWork() = std::move(work);
}

QMEntryMetadataFetcher::Work QMEntryMetadataFetcher::operationWork()
{
    std::lock_guard guard(fetcherWorkLock);
    // Returns a copy, so the caller runs the work without holding the lock, and a replacement
    // installed meanwhile leaves the running one intact.
    return fetcherSharedWork();
}

QMEntryMetadataFetcher::QMEntryMetadataFetcher(QMEntry* entry)
    : m_entry(entry)
    , m_drain(std::make_shared<Drain>())
{
    if (platform::ManagedObjectContext* context = entry ? entry->managedObjectContext() : nullptr)
        m_drain->context = context->weakRef();
}

QMEntryMetadataFetcher::~QMEntryMetadataFetcher()
{
    // Only an entry that dies with work queued gets here before the drain:
    // nothing may write it any more.
    m_operationQueue.cancelAllOperations();
}

void QMEntryMetadataFetcher::addToQueue(const std::shared_ptr<platform::Operation>& operation)
{
    {
        std::lock_guard guard(m_drain->lock);
        // Counted before the operation is queued. A quick operation could otherwise finish first,
        // take the count to -1 and never meet the test for zero.
        ++m_drain->pending;
    }
    const std::shared_ptr<Drain> drain = m_drain;
    // This is empty unless a shared_ptr owns the fetcher, and the entry would then never be told
    // of the drain. The hook holds the Drain strongly but the fetcher weakly, so a late completion
    // still has a valid count to lower.
    const std::weak_ptr<QMEntryMetadataFetcher> weakSelf = weak_from_this();
    // Setting a completion block replaces the one in place. Callback operations arrive with a
    // block that runs their completion hooks, so it is carried along and run first.
    std::function<void()> previous = operation->completionBlock();
    operation->setCompletionBlock([drain, weakSelf, previous = std::move(previous)] {
        if (previous)
            previous();
        bool drained = false;
        {
            std::lock_guard guard(drain->lock);
            // Lowered and tested under one lock, so a single completion sees each drop to zero.
            // With two operations queued the count goes 2, 1, 0 and the entry is told once; if the
            // first finishes before the second is added it goes 1, 0, 1, 0 and the entry is told
            // twice.
            drained = --drain->pending == 0;
        }
        if (!drained)
            return;
        // Answered on the entry's context; the entry asks again whether
        // work was added meanwhile.
        QMPerformOnContextOrElse(
            drain->context,
            [weakSelf] {
                // The strong reference keeps the fetcher alive through the call, even if the entry
                // lets go of it in fetchingIsDone.
                if (const auto self = weakSelf.lock()) {
                    if (self->m_entry)
                        self->m_entry->fetchingIsDone(self.get());
                }
            },
            nullptr);
    });
    m_operationQueue.addOperation(operation);
}

std::shared_ptr<QMEntryCurrentLocationOperation> QMEntryMetadataFetcher::currentLocation() const
{
    // The fetch methods reassign these weak references, so even turning one into a strong pointer
    // needs the lock. The result is null when no operation was made or the last one is gone.
    std::lock_guard guard(m_lock);
    return m_currentLocation.lock();
}

std::shared_ptr<QMEntryReverseGeocodeLocationOperation> QMEntryMetadataFetcher::reverseGeocodelocation() const
{
    std::lock_guard guard(m_lock);
    return m_reverseGeocodelocation.lock();
}

std::shared_ptr<QMEntryTimezoneUpdateOperation> QMEntryMetadataFetcher::timezone() const
{
    std::lock_guard guard(m_lock);
    return m_timezone.lock();
}

std::shared_ptr<QMEntryWeatherOperation> QMEntryMetadataFetcher::weather() const
{
    std::lock_guard guard(m_lock);
    return m_weather.lock();
}

std::shared_ptr<QMEntryUserActivityOperation> QMEntryMetadataFetcher::userActivity() const
{
    std::lock_guard guard(m_lock);
    return m_userActivity.lock();
}

std::shared_ptr<QMEntryCurrentLocationOperation> QMEntryMetadataFetcher::fetchCurrentLocationAndWeather(
    const QDateTime& date, bool preservingWallClockTime, std::function<void()> callback)
{
    std::shared_ptr<QMEntryCurrentLocationOperation> operation;
    {
        std::lock_guard guard(m_lock);
        cancelAndClear(m_reverseGeocodelocation);
        cancelAndClear(m_currentLocation);
        cancelAndClear(m_weather);
        // Created and remembered under the same lock that cancelled the older work, so no reader
        // sees the gap between them. The operation gets only a weak reference to the fetcher.
        operation = QMEntryCurrentLocationOperation::create(
            m_entry, date, preservingWallClockTime, weak_from_this(), std::move(callback));
        m_currentLocation = operation;
    }
    const auto callbackOperation = operation->callbackOperation();
    addToQueue(operation);
    if (callbackOperation) {
        addToQueue(callbackOperation);
        // Let go only now that the callback operation is queued; the local pointer has kept it
        // valid up to here.
        operation->releaseCallbackOperation();
    }
    return operation;
}

std::shared_ptr<QMEntryReverseGeocodeLocationOperation> QMEntryMetadataFetcher::fetchReverseGeoLocationAndWeatherWith(
    QMLocation* location, const QDateTime& date, bool preserveTimeZone)
{
    std::shared_ptr<QMEntryWeatherOperation> weatherOperation;
    std::shared_ptr<QMEntryReverseGeocodeLocationOperation> geocoding;
    {
        std::lock_guard guard(m_lock);
        cancelAndClear(m_currentLocation);
        cancelAndClear(m_reverseGeocodelocation);
        cancelAndClear(m_weather);
        // Read once, here on the caller's side. Without a location the weather gets a
        // value-initialised coordinate, while the geocoding below is handed the null pointer
        // itself.
        const QMLocationCoordinate2D coordinate = location ? location->coordinate() : QMLocationCoordinate2D {};
        weatherOperation = std::make_shared<QMEntryWeatherOperation>(m_entry, date, nullptr, coordinate);
        m_weather = weatherOperation;
        geocoding = std::make_shared<QMEntryReverseGeocodeLocationOperation>(location, m_entry, preserveTimeZone);
        m_reverseGeocodelocation = geocoding;
    }
    // Must be set before either operation is queued, or the weather could start ahead of the
    // geocoding it has to follow.
    weatherOperation->addDependency(geocoding);
    addToQueue(geocoding);
    addToQueue(weatherOperation);
    return geocoding;
}

std::shared_ptr<QMEntryReverseGeocodeLocationOperation> QMEntryMetadataFetcher::fetchReverseGeoLocationFromCoordinate(
    QMLocation* location)
{
    std::optional<QMLocationCoordinate2D> coordinate;
    if (location)
        coordinate = location->coordinate();
    // A null location becomes a value-initialised coordinate, so the operation made by the
    // overload always holds a coordinate.
    return fetchReverseGeoLocationFromCoordinate(coordinate.value_or(QMLocationCoordinate2D {}));
}

std::shared_ptr<QMEntryReverseGeocodeLocationOperation> QMEntryMetadataFetcher::fetchReverseGeoLocationFromCoordinate(
    const QMLocationCoordinate2D& coordinate)
{
    std::shared_ptr<QMEntryReverseGeocodeLocationOperation> geocoding;
    {
        std::lock_guard guard(m_lock);
        // A running capture of the current place is left alone here, unlike in
        // fetchReverseGeoLocationAndWeatherWith. Weather is cancelled without a replacement.
        cancelAndClear(m_reverseGeocodelocation);
        cancelAndClear(m_weather);
        geocoding = std::make_shared<QMEntryReverseGeocodeLocationOperation>(coordinate, m_entry, false);
        m_reverseGeocodelocation = geocoding;
    }
    addToQueue(geocoding);
    return geocoding;
}

std::shared_ptr<QMEntryWeatherOperation> QMEntryMetadataFetcher::fetchWeather(const QMLocationCoordinate2D& coordinate,
    const QDateTime& date, std::shared_ptr<QMWeatherServiceClient> serviceClient,
    QMEntryMetadataCallbackOperation::ErrorPassingCallback callback)
{
    QMLogDebug("Fetching weather at coordinate (%g, %g) for date (%@).", coordinate.latitude, coordinate.longitude,
        date.isValid() ? date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000")) : QStringLiteral("[null]"));
    std::shared_ptr<QMEntryWeatherOperation> operation;
    std::shared_ptr<QMEntryMetadataCallbackOperation> callbackOperation;
    {
        std::lock_guard guard(m_lock);
        cancelAndClear(m_reverseGeocodelocation);
        operation = std::make_shared<QMEntryWeatherOperation>(m_entry, date, std::move(serviceClient), coordinate);
        if (const auto previous = m_weather.lock(); previous && !previous->isFinished()) {
            // Callers waiting for the replaced lookup wait for this one too.
            for (const auto& waiting : previous->callbackOperations()) {
                // A finished callback has already run, so there is nothing left to hand on.
                if (!waiting->isFinished())
                    operation->addCallbackOperation(waiting);
            }
            // Cancelled only after the hand-over. A waiting callback by then depends on the new
            // operation too, so the end of the old one cannot release it early: a callback first
            // given to lookup A and handed to B runs once, after both.
            previous->cancel();
        }
        if (callback) {
            callbackOperation = QMEntryMetadataCallbackOperation::withErrorPassingCallback(std::move(callback));
            operation->addCallbackOperation(callbackOperation);
        }
        m_weather = operation;
    }
    // The callback can be queued first because it already waits for the weather operation. This
    // order also keeps the count above zero between the two: 1, 2, then 1 when the weather ends
    // and 0 when the callback has run, which makes one drain.
    if (callbackOperation)
        addToQueue(callbackOperation);
    addToQueue(operation);
    return operation;
}

void QMEntryMetadataFetcher::fetchWeatherFromCoordinate(const QMLocationCoordinate2D& coordinate, const QDateTime& date,
    const std::shared_ptr<QMWeatherServiceClient>& serviceClient,
    std::function<void(const std::optional<QMError>& error)> completion)
{
    // The wrapper is never an empty function, so a callback operation is queued even when
    // `completion` is empty; the test inside covers that case.
    fetchWeather(
        coordinate, date, serviceClient, [completion = std::move(completion)](const std::optional<QMError>& error) {
            if (completion)
                completion(error);
        });
}

std::shared_ptr<QMEntryTimezoneUpdateOperation> QMEntryMetadataFetcher::fetchTimezoneFromCoordinate(
    const QMLocationCoordinate2D& coordinate)
{
    std::shared_ptr<QMEntryTimezoneUpdateOperation> operation;
    {
        std::lock_guard guard(m_lock);
        // Only an earlier time-zone update is superseded; place and weather work carries on.
        cancelAndClear(m_timezone);
        operation = std::make_shared<QMEntryTimezoneUpdateOperation>(m_entry, coordinate);
        m_timezone = operation;
    }
    addToQueue(operation);
    return operation;
}

std::shared_ptr<QMEntryUserActivityOperation> QMEntryMetadataFetcher::fetchUserActivity()
{
    std::shared_ptr<QMEntryUserActivityOperation> operation;
    {
        std::lock_guard guard(m_lock);
        cancelAndClear(m_userActivity);
        operation = std::make_shared<QMEntryUserActivityOperation>(m_entry);
        m_userActivity = operation;
    }
    addToQueue(operation);
    return operation;
}

void QMEntryMetadataFetcher::cancelReverseGeoLocationOperation()
{
    // The getter has released m_lock by the time cancel() runs. If the operation is replaced in
    // between, the one cancelled is the older one.
    if (const auto operation = reverseGeocodelocation())
        operation->cancel();
}

void QMEntryMetadataFetcher::cancelCurrentLocationOperation()
{
    if (const auto operation = currentLocation())
        operation->cancel();
}

void QMEntryMetadataFetcher::cancelWeatherOperation()
{
    if (const auto operation = weather())
        operation->cancel();
}

void QMEntryMetadataFetcher::cancelUserActivityOperation()
{
    if (const auto operation = userActivity())
        operation->cancel();
}

bool QMEntryMetadataFetcher::isLocationOperationUnderway() const
{
    std::lock_guard guard(m_lock);
    return isUnfinished(m_reverseGeocodelocation) || isUnfinished(m_currentLocation);
}

bool QMEntryMetadataFetcher::isWeatherOperationUnderway() const
{
    std::lock_guard guard(m_lock);
    // Weather still queued behind its geocoding gives false here, although hasQueuedOperations()
    // is already true.
    return isExecutingNow(m_weather);
}

bool QMEntryMetadataFetcher::isUserActivityOperationUnderway() const
{
    std::lock_guard guard(m_lock);
    return isExecutingNow(m_userActivity);
}

bool QMEntryMetadataFetcher::hasQueuedOperations() const
{
    // Uses the drain's count and its lock, not m_lock. An operation counts until its completion
    // block has lowered the number.
    std::lock_guard guard(m_drain->lock);
    return m_drain->pending != 0;
}

void QMEntryMetadataFetcher::waitUntilAllOperationsAreFinished()
{
    // Called with no lock held, since completing operations need the drain's lock. The
    // fetchingIsDone report travels through the entry's context separately, so returning from here
    // does not show that it has arrived.
    m_operationQueue.waitUntilAllOperationsAreFinished();
}
