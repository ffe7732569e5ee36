// The one owner of the position service: its source, authorization and its observers, and one
// search shared by every caller.
#include "core/entities/Places/Positioning/QMLocationManager.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Positioning/QMPlatformPositionSource.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/foundation/Support/QMTestingProcess.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

// Queues callers, runs at most one search for all of them and answers as fixes and placemarks come
// in. A fix enters through didUpdateLocations, which hands it to the geocoder and calls
// notifyBlocks; the geocoder's answer returns through placemarkArrived, which calls notifyBlocks
// again. Only an answer judged final there empties m_locationBlocks and ends the search. Two
// generation counters tell delayed timers that their search or wait is over. None of this state
// has a lock, so it belongs to the main thread alone.
QMLocationAuthorizationStatus QMLocationAuthorizationStatusFromPlatform(int status, int accuracy)
{
    using Status = QMLocationAuthorizationStatus;
    switch (status) {
    case 0:
        return Status::notDetermined;
    case 1:
        return Status::restricted;
    case 2:
        return Status::denied;
    case 3:
    case 4:
        // Accuracy counts only for the two granted statuses: (4, 1) gives notPrecise, (3, 0)
        // authorizedAlways and (3, 2) unknown, while (2, 1) is still denied.
        if (accuracy == 1)
            return Status::notPrecise;
        if (accuracy == 0)
            return status == 3 ? Status::authorizedAlways : Status::authorizedWhenInUse;
        return Status::unknown;
    default:
        return Status::unknown;
    }
}

QMLocationManager& QMLocationManager::shared()
{
    // Never released: the geocoder's handler and the timers reach it by
    // address from the main queue.
    static QMLocationManager* const manager = new QMLocationManager();
    return *manager;
}

QMLocationManager::QMLocationManager()
{
    m_geocoder = QMLocationGeocoder::create(
        [this](const std::optional<QMPlacemark>& placemark) { placemarkArrived(placemark); });
}

void QMLocationManager::setPositionSource(std::shared_ptr<QMPositionSource> source)
{
    // Must come before adoptSource: endSearch stops whatever m_source holds, and after the
    // exchange the old source would be left running.
    endSearch();
    m_locationBlocks.clear();
    m_approximateBlocks.clear();
    // Makes a wait timer armed earlier stale; it could otherwise cut short the wait of callers who
    // register after the exchange.
    ++m_waitGeneration;
    m_placemark.reset();
    m_geocoder->setLocation(std::nullopt);
    adoptSource(std::move(source));
    didChangeAuthorization();
}

void QMLocationManager::chooseSourceIfNeeded()
{
    // The platform's service unless one was installed; a test host reaches
    // no real service unless a test installs one.
    if (m_sourceChosen || isTestingProcess())
        return;
    adoptSource(QMMakePlatformPositionSource());
    didChangeAuthorization();
}

bool QMLocationManager::isAuthorized() const
{
    // Rests on the enum's order: 4, 5 and 6 pass, 0 to 3 do not, so a new status must be numbered
    // on the right side of 3.
    return quint8(m_authStatus) > 3;
}

bool QMLocationManager::shouldPromptForAuthorization() const
{
    return m_authStatus == QMLocationAuthorizationStatus::notDetermined;
}

void QMLocationManager::requestAuthorization()
{
    chooseSourceIfNeeded();
    if (m_source)
        didChangeAuthorization();
}

int QMLocationManager::addAuthStatusObserver(AuthStatusObserver observer)
{
    const int identifier = ++m_nextObserver;
    m_authObservers.append({ identifier, std::move(observer) });
    return identifier;
}

void QMLocationManager::removeAuthStatusObserver(int identifier)
{
    m_authObservers.removeIf([identifier](const auto& entry) { return entry.first == identifier; });
}

void QMLocationManager::didChangeAuthorization()
{
    m_authStatus = m_source ? m_source->authorizationStatus() : QMLocationAuthorizationStatus::denied;
    // The copy lets an observer add or remove observers while the loop runs; one removed meanwhile
    // is still called this time.
    const auto observers = m_authObservers;
    for (const auto& [identifier, observer] : observers)
        observer(m_authStatus);
    platform::NotificationCenter::defaultCenter().post(QMLocationManagerDidChangeAuthorizationNotificationName, this);
}

void QMLocationManager::adoptSource(std::shared_ptr<QMPositionSource> source)
{
    // Set for a null source too, so that an installed "none" is not replaced by the platform's
    // source at the next search.
    m_sourceChosen = true;
    // The handlers hold a bare `this` and the old source may have other owners, so it is silenced
    // before it is let go.
    if (m_source) {
        m_source->positionUpdated = nullptr;
        m_source->errorOccurred = nullptr;
        m_source->authorizationChanged = nullptr;
    }
    m_source = std::move(source);
    if (!m_source)
        return;
    m_source->positionUpdated = [this] { didUpdateLocations(); };
    m_source->errorOccurred
        = [this](QMPositionErrorCode code, const QString& description) { didFailWithError(code, description); };
    m_source->authorizationChanged = [this] { didChangeAuthorization(); };
}

void QMLocationManager::setSearchTimeout(std::chrono::milliseconds timeout)
{
    m_timeout = timeout;
}

std::optional<QMPositionUpdate> QMLocationManager::freshFix() const
{
    if (!m_source)
        return std::nullopt;
    std::optional<QMPositionUpdate> last = m_source->lastPosition();
    if (!last || !last->timestamp.isValid())
        return std::nullopt;
    const qint64 age = last->timestamp.msecsTo(QMClock::currentDateUtc());
    if (age >= std::chrono::duration_cast<std::chrono::milliseconds>(freshFixAge).count())
        return std::nullopt;
    return last;
}

std::optional<QMPlacemark> QMLocationManager::currentPlacemark() const
{
    const std::optional<QMPositionUpdate> fix = freshFix();
    if (!m_placemark || !fix)
        return std::nullopt;
    // Compares with the present fix, not the one looked up: a placemark 25 m away is withheld but
    // kept, and serves again once a fix comes within 20 m.
    if (QMLocationCoordinateDistance(m_placemark->coordinate, fix->fix.coordinate) > placemarkMatchDistance)
        return std::nullopt;
    return m_placemark;
}

QMDetachedObject QMLocationManager::location() const
{
    const std::optional<QMPositionUpdate> fix = freshFix();
    if (!fix)
        return nullptr;
    if (const std::optional<QMPlacemark> placemark = currentPlacemark())
        return QMLocationGeocoder::locationForPlacemark(*placemark, fix->fix);
    return QMLocation::locationForCLLocation(fix->fix);
}

bool QMLocationManager::isSearching() const
{
    return m_searching;
}

void QMLocationManager::fetchLocation(LocationBlock block)
{
    if (!platform::DispatchQueue::isMainThread()) {
        platform::DispatchQueue::main().async([this, block = std::move(block)] { fetchLocation(block); });
        return;
    }
    m_locationBlocks.append(std::move(block));
    if (const std::optional<QMPositionUpdate> fix = freshFix()) {
        m_geocoder->updateLocation(fix->fix);
        notifyBlocks(NotifyReason::updated);
        // At 4 m without a matching placemark the caller has had a non-final answer and stays
        // listed; at 12 m the code goes on to a search.
        if (fix->horizontalAccuracy >= 0 && fix->horizontalAccuracy <= finalAccuracy) {
            // No search starts: the callers wait for the placemark alone.
            if (!m_locationBlocks.isEmpty())
                armWaitLimit();
            return;
        }
    }
    beginUpdates();
}

void QMLocationManager::fetchApproximateLocation(ApproximateBlock block)
{
    if (!platform::DispatchQueue::isMainThread()) {
        platform::DispatchQueue::main().async([this, block = std::move(block)] { fetchApproximateLocation(block); });
        return;
    }
    if (const std::optional<QMPositionUpdate> fix = freshFix()) {
        if (const QMDetachedObject location = QMLocation::locationForCLLocation(fix->fix)) {
            block(location);
            return;
        }
    }
    m_approximateBlocks.append(std::move(block));
    beginUpdates();
}

void QMLocationManager::startWithTimeout(double seconds, LocationBlock handler)
{
    // The number only chooses the kind of answer, 30 the repeated one and 2 the single one; a
    // search runs for m_timeout either way.
    if (seconds >= 5) {
        fetchLocation(std::move(handler));
        return;
    }
    fetchApproximateLocation(
        [handler = std::move(handler)](const QMDetachedObject& location) { handler(location, true); });
}

void QMLocationManager::armWaitLimit()
{
    const quint64 generation = ++m_waitGeneration;
    platform::DispatchQueue::main().after(m_timeout, [this, generation] {
        // Only the newest timer acts, and not while a search runs, since that search has its own
        // time-out.
        if (generation != m_waitGeneration || m_searching || m_locationBlocks.isEmpty())
            return;
        notifyBlocks(NotifyReason::finished);
    });
}

void QMLocationManager::beginUpdates()
{
    platform::DispatchQueue::main().async([this] {
        chooseSourceIfNeeded();
        if (!m_source) {
            // Nothing can deliver a fix: the search ends at once.
            QMLocationLogWarn("Error fetching location: %@", { QStringLiteral("no position service") });
            notifyBlocks(NotifyReason::finished);
            return;
        }
        // A caller who joins a running search starts no new timer: 40 s into a 45 s search, 5 s of
        // it remain.
        if (!m_searching) {
            m_searching = true;
            const quint64 generation = ++m_searchGeneration;
            platform::DispatchQueue::main().after(m_timeout, [this, generation] { timeoutFired(generation); });
        }
        m_source->startUpdates();
    });
}

void QMLocationManager::timeoutFired(quint64 generation)
{
    // Starting and ending a search each raise the counter: the first search holds 1, its end makes
    // it 2, the next search holds 3, so a late timer carrying 1 does nothing.
    if (!m_searching || generation != m_searchGeneration)
        return;
    // Comes before the geocoder is asked: with m_searching false, placemarkArrived reports
    // `finished` and the wait limit may act.
    endSearch();
    // A placemark still being looked up brings the final notice itself,
    // unless it never comes.
    if (!m_geocoder->isGeocoding())
        notifyBlocks(NotifyReason::finished);
    else
        armWaitLimit();
}

void QMLocationManager::endSearch()
{
    if (m_searching) {
        m_searching = false;
        ++m_searchGeneration;
    }
    // Also reached with no search running, so a source must accept stopUpdates without a preceding
    // startUpdates.
    if (m_source)
        m_source->stopUpdates();
}

void QMLocationManager::stop()
{
    endSearch();
}

void QMLocationManager::notifyBlocks(NotifyReason reason)
{
    const std::optional<QMPositionUpdate> fix = freshFix();
    bool isFinal = true;
    if (reason == NotifyReason::updated) {
        // A fix of 4 m with a placemark 12 m away is final; 8 m, an unknown (negative) accuracy or
        // a missing placemark is not. The `finished` reason skips this test and is final even
        // without a fix.
        if (fix)
            isFinal = fix->horizontalAccuracy >= 0 && fix->horizontalAccuracy <= finalAccuracy
                && currentPlacemark().has_value();
        else
            isFinal = !m_searching;
    }
    // Emptied before the calls, so each block runs once and one that asks again from inside its
    // callback joins a new list.
    const QList<ApproximateBlock> approximate = std::exchange(m_approximateBlocks, {});
    for (const ApproximateBlock& block : approximate)
        block(location());
    // Copied and cleared before the calls: a block that fetches again is added to the live list,
    // and clearing afterwards would lose it.
    const QList<LocationBlock> blocks = m_locationBlocks;
    if (isFinal)
        m_locationBlocks.clear();
    for (const LocationBlock& block : blocks)
        block(location(), isFinal);
    // Does not stop a search requested by a block just called, because beginUpdates starts it in a
    // later turn of the main queue.
    if (isFinal)
        endSearch();
}

void QMLocationManager::didUpdateLocations()
{
    const std::optional<QMPositionUpdate> fix = freshFix();
    if (!fix)
        return;
    if (const std::optional<QMLocationFix> pending = m_geocoder->location()) {
        const double distance = QMLocationCoordinateDistance(pending->coordinate, fix->fix.coordinate);
        // The pending lookup stands only if the move is within both 3 m and the fix's accuracy: 2
        // m at 10 m accuracy keeps it, while 4 m at 10 m, or 2 m at 1 m, starts anew. A negative
        // accuracy also starts anew.
        if (distance > 3 || distance > fix->horizontalAccuracy) {
            m_geocoder->setLocation(fix->fix);
            m_geocoder->scheduleWork();
        }
    } else {
        m_geocoder->setLocation(fix->fix);
        m_geocoder->scheduleWork();
    }
    QMLocationLogVerbose("Got new location:    %@",
        { QStringLiteral("<%1, %2> +/- %3m")
                .arg(fix->fix.coordinate.latitude, 0, 'f', 8)
                .arg(fix->fix.coordinate.longitude, 0, 'f', 8)
                .arg(fix->horizontalAccuracy) });
    notifyBlocks(NotifyReason::updated);
}

void QMLocationManager::didFailWithError(QMPositionErrorCode code, const QString& description)
{
    if (code == QMPositionErrorCode::locationUnknown || code == QMPositionErrorCode::headingFailure)
        return;
    QMLocationLogWarn("Error fetching location: %@", { description });
    notifyBlocks(NotifyReason::finished);
}

void QMLocationManager::placemarkArrived(const std::optional<QMPlacemark>& placemark)
{
    // Stored before the notice because location() reads it; an empty result also drops the earlier
    // placemark, leaving callers the bare fix.
    m_placemark = placemark;
    // With no search running (timed out, or a precise fix that started
    // none) the callers wait for this placemark alone: it ends their wait.
    notifyBlocks(m_searching ? NotifyReason::updated : NotifyReason::finished);
}
