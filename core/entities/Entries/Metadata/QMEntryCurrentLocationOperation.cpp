// Capture of the present place: every place the location manager reports
// is stored in the entry (a later one without a place name does not replace
// an earlier named one until the final call), each one far enough from the
// last to need new weather starts a weather lookup, and the final call
// saves.

#include "core/entities/Entries/Metadata/QMEntryMetadataOperations.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Metadata/QMEntryMetadataFetcher.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Positioning/QMLocationManager.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/model/Store/QMContextSaving.h"

// Build through create(): the constructor alone leaves the callback operation without its
// dependency on this one.
QMEntryCurrentLocationOperation::QMEntryCurrentLocationOperation(QMEntry* entry, const QDateTime& date,
    bool preservingWallClockTime, const std::weak_ptr<QMEntryMetadataFetcher>& fetcher,
    QMEntryMetadataCallbackOperation::Callback callback)
    : QMAsyncOperation(entry, QMMetadataLocationFetchStatusChanged)
    , m_locationManager(&QMLocationManager::shared())
    , m_fetcher(fetcher)
    , m_date(date)
    , m_preservingWallClockTime(preservingWallClockTime)
{
    // The callback waits for this operation: create() adds that, as the
    // operation has no shared owner yet here.
    if (callback) {
        m_callbackOperation = QMEntryMetadataCallbackOperation::withCallback(std::move(callback));
        // The strong pointer keeps the callback operation alive until releaseCallbackOperation().
        // The weak one still finds it afterwards, for as long as something else holds it.
        m_weakCallbackOperation = m_callbackOperation;
    }
}

void QMEntryCurrentLocationOperation::releaseCallbackOperation()
{
    // The lock guards the strong pointer against callbackOperation() on another thread. The
    // constructor and create() go without it because nobody else has the operation yet.
    std::lock_guard guard(m_callbackLock);
    m_callbackOperation.reset();
}

// Null when no callback was given, or when it has been released and nothing else holds it.
std::shared_ptr<QMEntryMetadataCallbackOperation> QMEntryCurrentLocationOperation::callbackOperation() const
{
    std::lock_guard guard(m_callbackLock);
    return m_callbackOperation ? m_callbackOperation : m_weakCallbackOperation.lock();
}

std::shared_ptr<QMEntryCurrentLocationOperation> QMEntryCurrentLocationOperation::create(QMEntry* entry,
    const QDateTime& date, bool preservingWallClockTime, const std::weak_ptr<QMEntryMetadataFetcher>& fetcher,
    QMEntryMetadataCallbackOperation::Callback callback)
{
    auto operation = std::make_shared<QMEntryCurrentLocationOperation>(
        entry, date, preservingWallClockTime, fetcher, std::move(callback));
    if (operation->m_callbackOperation)
        operation->m_callbackOperation->addDependency(operation);
    return operation;
}

QMEntryMetadataRequest QMEntryCurrentLocationOperation::request() const
{
    QMEntryMetadataRequest request = requestOfKind(QMEntryMetadataRequest::Kind::CurrentLocation);
    request.date = m_date;
    request.preserveTimeZone = m_preservingWallClockTime;
    return request;
}

// Asks the location manager from the entry's context and passes its reports to takeLocation(). The
// operation stays open after main() returns and ends through finishOperation().
void QMEntryCurrentLocationOperation::main()
{
    if (runSubstituteWork())
        return;
    postStatusChange();
    // Shared by all reports of this run and kept beyond main(), so that each report can be
    // compared with the last place accepted.
    const auto previous = std::make_shared<Previous>();
    const std::weak_ptr<QMEntryCurrentLocationOperation> weakSelf
        = std::static_pointer_cast<QMEntryCurrentLocationOperation>(shared_from_this());
    // An entry outside any context could keep nothing it is given.
    onEntryContext(
        [weakSelf, previous] {
            const auto self = weakSelf.lock();
            if (!self)
                return;
            // A place the user chose by hand is never replaced. It is checked before asking, and
            // again for each report, since the user can choose one while the search runs.
            QMLocation* current = self->entry()->location();
            // A capture superseded before it got here need not ask.
            if (self->isCancelled() || (current && current->userSetManuallyValue())) {
                self->finishOperation();
                return;
            }
            self->m_locationManager->fetchLocation([weakSelf, previous](
                                                       const QMDetachedObject& location, bool isFinal) {
                const auto self = weakSelf.lock();
                // Reports may still come in after the operation has ended; they are dropped.
                if (!self || self->isFinished())
                    return;
                // The lambda refers to this callback's arguments, so it has to run before the call
                // returns. A false result means the entry could not be reached, and waiting for
                // more reports would be pointless.
                const bool reached = self->onEntryContextNow([&] { self->takeLocation(previous, location, isFinal); });
                if (!reached)
                    self->finishOperation();
            });
        },
        [weakSelf] {
            if (const auto self = weakSelf.lock())
                self->finishOperation();
        });
}

// Runs on the entry's context. Every path taken by a final report finishes the operation, or the
// callback waiting on it would never run. Other reports finish it only when it is cancelled or the
// user has set a place.
void QMEntryCurrentLocationOperation::takeLocation(
    const std::shared_ptr<Previous>& previous, const QMDetachedObject& location, bool isFinal)
{
    if (isFinished())
        return;
    if (isCancelled()) {
        finishOperation();
        return;
    }
    // The cast gives null for an empty report as well as for another type. Unless it is the final
    // one, the search goes on.
    auto* found = dynamic_cast<QMLocation*>(location.get());
    if (!found) {
        if (isFinal)
            finishOperation();
        return;
    }
    QMEntry* target = entry();
    if (QMLocation* current = target->location(); current && current->userSetManuallyValue()) {
        finishOperation();
        return;
    }
    auto* before = dynamic_cast<QMLocation*>(previous->location.get());
    // Compared before previous is overwritten; afterwards the place would be measured against
    // itself. If a named place A is kept and an unnamed B is dropped below, the next report C is
    // compared with A, and B starts no weather lookup.
    const bool needsWeather = QMWeather::shouldUpdateWeatherWhenMovingFromLocation(before, found);
    if (!isFinal && before && before->hasDetails() && !found->hasDetails()) {
        QMLogVerbose("Got a nil place name, keep previous place name.");
        return;
    }
    // Marks the place as captured. Were the flag true, the next report would take it for the
    // user's choice and stop.
    found->setUserSetManuallyValue(false);
    previous->location = location;
    if (needsWeather) {
        if (const auto fetcher = m_fetcher.lock()) {
            const auto weather = fetcher->fetchWeather(found->coordinate(), m_date, nullptr, nullptr);
            // The callback is to wait for the weather too. It cannot have started yet, because it
            // depends on this operation, which is still unfinished.
            if (const auto callbackOperation = m_weakCallbackOperation.lock())
                callbackOperation->addDependency(weather);
        }
    }
    target->setLocation(found, m_preservingWallClockTime);
    // Earlier places are set on the entry but not saved here; the one save comes with the final
    // report.
    if (isFinal) {
        if (platform::ManagedObjectContext* context = target->managedObjectContext())
            saveThrottled(*context);
        finishOperation();
    }
}
