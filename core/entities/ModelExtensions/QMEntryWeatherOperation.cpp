// The weather of an entry: looked up when the entry has a place and a date
// not later than now, else cleared. A lookup cancelled while out writes
// nothing; its failure still reaches the waiting callbacks.

#include "core/entities/Entries/Metadata/QMEntryMetadataOperations.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/ModelExtensions/QMEntryWeatherOperationError.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/entities/Places/Weather/QMWeatherManager.h"
#include "core/entities/Places/Weather/QMWeatherServiceClient.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/Store/QMContextSaving.h"

#include <algorithm>

// Looks up the weather for one entry in stages: main() enters the entry's context and either
// clears the weather or calls requestWeather(), which asks a client and enters the context again
// to store the answer. An invalid date is replaced by the current one at construction, so request
// and lookup use the same moment. Once a lookup or clearing has begun, a path that still holds the
// operation ends in finishOperation(), with recordError() before it on failure. m_lock guards the
// error and the callback list.
QMEntryWeatherOperation::QMEntryWeatherOperation(QMEntry* entry, const QDateTime& date,
    std::shared_ptr<QMWeatherServiceClient> serviceClient, const QMLocationCoordinate2D& coord)
    : QMAsyncOperation(entry, QMMetadataLocationFetchStatusChanged)
    , m_coord(coord)
    , m_date(date.isValid() ? date : QMClock::currentDateUtc())
    , m_serviceClient(std::move(serviceClient))
{
}

QMEntryMetadataRequest QMEntryWeatherOperation::request() const
{
    QMEntryMetadataRequest request = requestOfKind(QMEntryMetadataRequest::Kind::Weather);
    request.coordinate = m_coord;
    request.date = m_date;
    return request;
}

std::optional<QMError> QMEntryWeatherOperation::error() const
{
    std::lock_guard guard(m_lock);
    return m_error;
}

// Hands out a copy, so a caller can walk the list while completion hooks remove callbacks from it.
std::vector<std::shared_ptr<QMEntryMetadataCallbackOperation>> QMEntryWeatherOperation::callbackOperations() const
{
    std::lock_guard guard(m_lock);
    return m_callbackOperations;
}

void QMEntryWeatherOperation::addCallbackOperation(const std::shared_ptr<QMEntryMetadataCallbackOperation>& callback)
{
    if (!callback)
        return;
    callback->addDependency(shared_from_this());
    // The hook holds the operation weakly: the list below owns the callback, and a strong capture
    // would make the callback own the operation in return.
    const std::weak_ptr<QMEntryWeatherOperation> weakSelf
        = std::static_pointer_cast<QMEntryWeatherOperation>(shared_from_this());
    // A raw pointer is enough, as it is only compared and never followed. A shared one stored in
    // the callback's own hook would keep that callback alive.
    QMEntryMetadataCallbackOperation* const identity = callback.get();
    callback->addCompletionHook([weakSelf, identity] {
        const auto self = weakSelf.lock();
        if (!self)
            return;
        std::lock_guard guard(self->m_lock);
        auto& list = self->m_callbackOperations;
        list.erase(std::remove_if(
                       list.begin(), list.end(), [identity](const auto& listed) { return listed.get() == identity; }),
            list.end());
    });
    std::lock_guard guard(m_lock);
    m_callbackOperations.push_back(callback);
}

void QMEntryWeatherOperation::recordError(const QMError& error)
{
    {
        // The inner block ends the lock before callbackOperations() takes it again, and setError()
        // then runs without it.
        std::lock_guard guard(m_lock);
        m_error = error;
    }
    for (const auto& callback : callbackOperations())
        callback->setError(error);
}

void QMEntryWeatherOperation::main()
{
    // When this returns true, main() leaves the entry alone and does not call finishOperation()
    // itself.
    if (runSubstituteWork())
        return;
    const auto self = std::static_pointer_cast<QMEntryWeatherOperation>(shared_from_this());
    onEntryContext(
        [self] {
            QMEntry* target = self->entry();
            if (target->hasNecessaryInformationForWeatherUpdate()) {
                self->requestWeather();
                return;
            }
            // Weather stored for an earlier place or date must not outlive it: an entry moved to
            // tomorrow loses its weather here.
            target->setWeather(nullptr);
            if (platform::ManagedObjectContext* context = target->managedObjectContext())
                saveThrottled(*context);
            self->recordError(makeError(QMEntryWeatherOperationError::entryMissingInformationForWeatherUpdate));
            self->finishOperation();
        },
        [self] {
            // This fallback has no entry to clear, so it only reports, with the same code 1 as an
            // entry that lacks a place.
            self->recordError(makeError(QMEntryWeatherOperationError::entryMissingInformationForWeatherUpdate));
            self->finishOperation();
        });
}

void QMEntryWeatherOperation::requestWeather()
{
    // A client given at construction wins over the one the manager picks for the date.
    std::shared_ptr<QMWeatherServiceClient> client
        = m_serviceClient ? m_serviceClient : QMWeatherManager::weatherServiceClient(m_date);
    const auto self = std::static_pointer_cast<QMEntryWeatherOperation>(shared_from_this());
    if (!client) {
        // Without a client the lookup fails, and the weather already stored stays.
        recordError(QMError(QMWeatherManagerErrorDomain, QMWeatherManagerNoServiceError));
        finishOperation();
        return;
    }
    // The client keeps its callbacks and the operation keeps its client:
    // the callbacks hold the operation weakly so the two never keep each
    // other alive. The queue holds the operation until it finishes.
    const std::weak_ptr<QMEntryWeatherOperation> weakSelf = self;
    client->weather(
        m_coord.latitude, m_coord.longitude, m_date,
        [weakSelf](const QMDetachedObject& weather) {
            const std::shared_ptr<QMEntryWeatherOperation> self = weakSelf.lock();
            if (!self)
                return;
            // This early check spares a trip to the context; the one made on the context's queue
            // decides.
            if (self->isCancelled()) {
                self->finishOperation();
                return;
            }
            self->onEntryContext(
                [self, weather] {
                    // Cancelling happens on this queue: checked here, a
                    // superseded lookup cannot slip a write in.
                    if (self->isCancelled()) {
                        self->finishOperation();
                        return;
                    }
                    QMEntry* target = self->entry();
                    // The cast gives null for an object that is not a QMWeather, and the entry's
                    // weather is then cleared.
                    target->setWeather(dynamic_cast<QMWeather*>(weather.get()));
                    if (platform::ManagedObjectContext* context = target->managedObjectContext())
                        saveThrottled(*context);
                    self->finishOperation();
                },
                [self] {
                    self->recordError(makeError(QMEntryWeatherOperationError::missingEntryManagedObjectContext));
                    self->finishOperation();
                });
        },
        [weakSelf](const QMError& error) {
            if (const std::shared_ptr<QMEntryWeatherOperation> self = weakSelf.lock()) {
                // A failed lookup touches only the operation, so it needs no context and keeps the
                // entry's stored weather.
                self->recordError(error);
                self->finishOperation();
            }
        });
}
