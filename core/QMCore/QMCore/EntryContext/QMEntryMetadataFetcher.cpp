/*
 * Turns requests for an entry's metadata into operations on a queue owned by each fetcher, all run
 * by one work function shared across the process. An operation is listed as pending before it is
 * queued; when it finishes, its completion block takes it off the list and then tells the entry on
 * the entry's context. The underway checks and the cancel methods read that same list under its
 * lock. fetchWeatherFromCoordinate goes another way: it asks a weather client directly, stores the
 * result on the entry and saves.
 */
#include "QMCore/EntryContext/QMEntryMetadataFetcher.h"

#include "QMCore/Entries/QMEntry.h"
#include "QMCore/Places/QMLocation.h"
#include "QMCore/Places/QMWeather.h"
#include "QMCore/Places/QMWeatherManager.h"
#include "QMCore/Places/QMWeatherServiceClient.h"
#include "QMCore/Store/QMContextHelpers.h"
#include "QMCore/Store/QMContextSaving.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/Operation.h"
#include "platform/dispatch/OperationQueue.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <map>

namespace {

std::mutex workLock;
QMEntryMetadataFetcher::Work& sharedWork()
{
    // Built on first use, so the work function can be installed during start-up whatever the order
    // of static initialisation.
    static QMEntryMetadataFetcher::Work work;
    return work;
}

using ContextRef = platform::ManagedObjectContext::WeakRef;

} // namespace

// Held through a shared pointer that completion blocks copy, so the list and its lock stay valid
// for operations that outlive the fetcher. It is a multimap because several requests of one kind
// may be pending at once.
struct QMEntryMetadataFetcher::State {
    platform::OperationQueue queue{ QStringLiteral("QMEntryMetadataFetcher") };
    mutable std::mutex lock;
    // Operations not yet finished, by kind.
    std::multimap<Kind, std::shared_ptr<platform::Operation>> pending;
};

// Affects later requests only: enqueue copies the function into each operation, so those already
// queued keep the one they were given.
void QMEntryMetadataFetcher::setOperationWork(Work work)
{
    std::lock_guard guard(workLock);
    sharedWork() = std::move(work);
}

QMEntryMetadataFetcher::QMEntryMetadataFetcher(QMEntry* entry)
    : m_entry(entry), m_state(std::make_shared<State>())
{
    if (platform::ManagedObjectContext* context = entry ? entry->managedObjectContext() : nullptr) {
        m_context = context->weakRef();
        // Kept beside the weak reference to tell an entry that never had a context from one whose
        // context has since gone; callbacks run directly only in the first case.
        m_hasContext = true;
    }
}

QMEntryMetadataFetcher::~QMEntryMetadataFetcher()
{
    // Operations hold only the state, so they may finish after this.
    m_state->queue.cancelAllOperations();
}

// The fetcher must be owned by a shared_ptr when this runs. Otherwise weak_from_this gives an
// empty pointer and the entry is never told that the operation finished.
void QMEntryMetadataFetcher::enqueue(Request request)
{
    // The work receives the object ID, not the entry itself, because a managed object belongs to
    // its context.
    if (m_entry)
        request.entryID = m_entry->objectID();
    Work work;
    {
        std::lock_guard guard(workLock);
        work = sharedWork();
    }
    const std::shared_ptr<State> state = m_state;
    const std::weak_ptr<QMEntryMetadataFetcher> weakSelf = weak_from_this();
    const ContextRef context = m_context;
    auto operation = platform::BlockOperation::create();
    // The operation stores both blocks below, so a strong pointer captured in them would make it
    // keep itself alive.
    const std::weak_ptr<platform::Operation> weakOperation = operation;
    operation->addExecutionBlock([work, request, weakOperation] {
        // With no work installed the operation has nothing to do and simply finishes. Cancelling
        // does not interrupt running work: the work has to call the function it is given, which
        // also answers true once the operation no longer exists.
        if (work)
            work(request, [weakOperation] {
                const auto op = weakOperation.lock();
                return !op || op->isCancelled();
            });
    });
    operation->setCompletionBlock([state, weakSelf, context, weakOperation, kind = request.kind] {
        {
            std::lock_guard guard(state->lock);
            const auto op = weakOperation.lock();
            for (auto it = state->pending.begin(); it != state->pending.end(); ++it) {
                if (it->second == op || !op) {
                    state->pending.erase(it);
                    break;
                }
            }
        }
        (void)kind;
        // Runs after the erase and with the lock released. The entry is handed this fetcher and
        // may call the underway checks, which take the same non-recursive lock and must no longer
        // count this operation.
        performIfAlive(context, [weakSelf](platform::ManagedObjectContext&) {
            if (const auto self = weakSelf.lock())
                self->operationCountChanged();
        });
    });
    {
        std::lock_guard guard(m_state->lock);
        // Must come before addOperation: a quick operation could otherwise finish before it was
        // listed, and its record would then stay and report work underway for good.
        m_state->pending.emplace(request.kind, operation);
    }
    m_state->queue.addOperation(operation);
}

void QMEntryMetadataFetcher::operationCountChanged()
{
    if (m_entry)
        m_entry->fetchingIsDone(this);
}

// Cancels without removing. Records leave the list in the completion block, so an underway check
// can still answer true right after a cancel.
void QMEntryMetadataFetcher::cancelKind(Kind kind)
{
    std::lock_guard guard(m_state->lock);
    const auto range = m_state->pending.equal_range(kind);
    for (auto it = range.first; it != range.second; ++it)
        it->second->cancel();
}

// With a location, two requests are queued, both with its coordinate. With null, three are queued:
// CurrentLocation first, then geocoding and weather without a coordinate. Earlier requests are not
// cancelled, so repeated calls add up.
void QMEntryMetadataFetcher::fetchReverseGeoLocationAndWeatherWithLocation(QMLocation* location, const QDateTime& date,
                                                                          bool preserveTimeZone)
{
    Request geocoding{ Kind::ReverseGeoLocation, std::nullopt, date, preserveTimeZone, {} };
    if (location)
        geocoding.coordinate = location->coordinate();
    else
        enqueue(Request{ Kind::CurrentLocation, std::nullopt, date, preserveTimeZone, {} });
    enqueue(geocoding);
    Request weather = geocoding;
    weather.kind = Kind::Weather;
    enqueue(weather);
}

void QMEntryMetadataFetcher::fetchReverseGeoLocationFromCoordinate(const QMLocationCoordinate2D& coordinate)
{
    enqueue(Request{ Kind::ReverseGeoLocation, coordinate, {}, false, {} });
}

void QMEntryMetadataFetcher::fetchTimezoneFromCoordinate(const QMLocationCoordinate2D& coordinate)
{
    enqueue(Request{ Kind::Timezone, coordinate, {}, false, {} });
}

void QMEntryMetadataFetcher::fetchCurrentLocation()
{
    enqueue(Request{ Kind::CurrentLocation, std::nullopt, {}, false, {} });
}

void QMEntryMetadataFetcher::fetchWeatherWithCoordinate(const QMLocationCoordinate2D& coordinate, const QDateTime& date)
{
    enqueue(Request{ Kind::Weather, coordinate, date, false, {} });
}

void QMEntryMetadataFetcher::fetchUserActivity()
{
    enqueue(Request{ Kind::UserActivity, std::nullopt, {}, false, {} });
}

void QMEntryMetadataFetcher::cancelReverseGeoLocationOperation()
{
    cancelKind(Kind::ReverseGeoLocation);
}

void QMEntryMetadataFetcher::cancelCurrentLocationOperation()
{
    cancelKind(Kind::CurrentLocation);
}

void QMEntryMetadataFetcher::cancelWeatherOperation()
{
    cancelKind(Kind::Weather);
}

void QMEntryMetadataFetcher::cancelUserActivityOperation()
{
    cancelKind(Kind::UserActivity);
}

bool QMEntryMetadataFetcher::isLocationOperationUnderway() const
{
    std::lock_guard guard(m_state->lock);
    // Geocoding counts as location work too, so this stays true while either kind is pending.
    return m_state->pending.count(Kind::CurrentLocation) + m_state->pending.count(Kind::ReverseGeoLocation) > 0;
}

bool QMEntryMetadataFetcher::isWeatherOperationUnderway() const
{
    std::lock_guard guard(m_state->lock);
    return m_state->pending.count(Kind::Weather) > 0;
}

bool QMEntryMetadataFetcher::isUserActivityOperationUnderway() const
{
    std::lock_guard guard(m_state->lock);
    return m_state->pending.count(Kind::UserActivity) > 0;
}

bool QMEntryMetadataFetcher::hasQueuedOperations() const
{
    std::lock_guard guard(m_state->lock);
    return !m_state->pending.empty();
}

void QMEntryMetadataFetcher::waitUntilAllOperationsAreFinished()
{
    m_state->queue.waitUntilAllOperationsAreFinished();
}

// The lookup is not an operation on the queue: the underway checks do not count it,
// waitUntilAllOperationsAreFinished does not wait for it, and the cancel methods do not reach it.
void QMEntryMetadataFetcher::fetchWeatherFromCoordinate(const QMLocationCoordinate2D& coordinate, const QDateTime& date,
                                                        const std::shared_ptr<QMWeatherServiceClient>& serviceClient,
                                                        std::function<void(const std::optional<QMError>& error)> completion)
{
    cancelReverseGeoLocationOperation();
    cancelWeatherOperation();
    const ContextRef context = m_context;
    const bool hasContext = m_hasContext;
    const std::weak_ptr<QMEntryMetadataFetcher> weakSelf = weak_from_this();
    // Captures copies and not the fetcher, so the completion can still be delivered after the
    // fetcher is gone. It runs through the context if the entry had one, otherwise on whichever
    // thread reports the result.
    auto finish = [context, hasContext, completion](const std::optional<QMError>& error) {
        if (!completion)
            return;
        if (hasContext)
            performIfAlive(context, [completion, error](platform::ManagedObjectContext&) { completion(error); });
        else
            completion(error);
    };
    const std::shared_ptr<QMWeatherServiceClient> client =
        serviceClient ? serviceClient : QMWeatherManager::weatherServiceClient(date);
    if (!client) {
        finish(QMError(QMWeatherManagerErrorDomain, QMWeatherManagerNoServiceError));
        return;
    }
    client->weather(
        coordinate.latitude, coordinate.longitude, date,
        [context, hasContext, weakSelf, finish](const QMDetachedObject& weather) {
            // Without a context nothing is stored, yet the completion gets no error: nullopt says
            // that the lookup succeeded, not that the entry changed.
            if (!hasContext) {
                finish(std::nullopt);
                return;
            }
            performIfAlive(context, [weakSelf, finish, weather](platform::ManagedObjectContext& live) {
                // Locked only here, on the context, since the fetcher may have gone during the
                // lookup. The completion is still called then, without a save.
                const auto self = weakSelf.lock();
                if (self && self->m_entry && weather) {
                    self->m_entry->setWeather(static_cast<QMWeather*>(weather.get()));
                    saveIfPossible(live);
                }
                finish(std::nullopt);
            });
        },
        // A failed lookup keeps whatever weather the entry has.
        [finish](const QMError& error) { finish(error); });
}

void QMEntryMetadataFetcher::fetchCurrentLocationAndWeather(const QDateTime& date, bool preservingWallClockTime,
                                                            std::function<void()> callback)
{
    cancelReverseGeoLocationOperation();
    cancelCurrentLocationOperation();
    cancelWeatherOperation();
    enqueue(Request{ Kind::CurrentLocation, std::nullopt, date, preservingWallClockTime, {} });
    if (!callback)
        return;
    // The callback runs once every queued request has finished.
    auto operation = platform::BlockOperation::create();
    // Does no work of its own; the operation exists for its dependencies and its completion block.
    // It is not listed as pending, so hasQueuedOperations ignores it.
    operation->addExecutionBlock([] {});
    const ContextRef context = m_context;
    operation->setCompletionBlock([context, hasContext = m_hasContext, callback] {
        if (hasContext)
            performIfAlive(context, [callback](platform::ManagedObjectContext&) { callback(); });
        else
            callback();
    });
    // Takes in the request queued above and cancelled operations still in the queue, but nothing
    // added later. The dependencies must be set before addOperation, or the callback could run too
    // early.
    for (const std::shared_ptr<platform::Operation>& queued : m_state->queue.operations())
        operation->addDependency(queued);
    m_state->queue.addOperation(operation);
}
