#include "QMCore/Places/QMLocationManager.h"

#include "QMCore/Logging/QMLog.h"
#include "QMCore/Places/QMLocation.h"
#include "QMCore/Places/QMPlatformPositionSource.h"
#include "QMCore/Support/QMTestingProcess.h"

#include "platform/dispatch/DispatchQueue.h"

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
    endSearch();
    m_locationBlocks.clear();
    m_placemark.reset();
    m_geocoder->setLocation(std::nullopt);
    adoptSource(std::move(source));
}

void QMLocationManager::adoptSource(std::shared_ptr<QMPositionSource> source)
{
    m_sourceChosen = true;
    if (m_source) {
        m_source->positionUpdated = nullptr;
        m_source->errorOccurred = nullptr;
    }
    m_source = std::move(source);
    if (!m_source)
        return;
    m_source->positionUpdated = [this] { didUpdateLocations(); };
    m_source->errorOccurred = [this](QMPositionErrorCode code, const QString& description) {
        didFailWithError(code, description);
    };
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
    const qint64 age = last->timestamp.msecsTo(QDateTime::currentDateTimeUtc());
    if (age >= std::chrono::duration_cast<std::chrono::milliseconds>(freshFixAge).count())
        return std::nullopt;
    return last;
}

std::optional<QMPlacemark> QMLocationManager::currentPlacemark() const
{
    const std::optional<QMPositionUpdate> fix = freshFix();
    if (!m_placemark || !fix)
        return std::nullopt;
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
        if (fix->horizontalAccuracy >= 0 && fix->horizontalAccuracy <= finalAccuracy)
            return;
    }
    beginUpdates();
}

void QMLocationManager::beginUpdates()
{
    platform::DispatchQueue::main().async([this] {
        // The platform's service unless one was installed; a test host
        // reaches no real service unless a test installs one.
        if (!m_sourceChosen && !isTestingProcess())
            adoptSource(QMMakePlatformPositionSource());
        if (!m_source) {
            // Nothing can deliver a fix: the search ends at once.
            QMLocationLogWarn("Error fetching location: %@", { QStringLiteral("no position service") });
            notifyBlocks(NotifyReason::finished);
            return;
        }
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
    if (!m_searching || generation != m_searchGeneration)
        return;
    endSearch();
    // A placemark still being looked up brings the final notice itself.
    if (!m_geocoder->isGeocoding())
        notifyBlocks(NotifyReason::finished);
}

void QMLocationManager::endSearch()
{
    if (m_searching) {
        m_searching = false;
        ++m_searchGeneration;
    }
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
        if (fix)
            isFinal = fix->horizontalAccuracy >= 0 && fix->horizontalAccuracy <= finalAccuracy
                && currentPlacemark().has_value();
        else
            isFinal = !m_searching;
    }
    const QList<LocationBlock> blocks = m_locationBlocks;
    if (isFinal)
        m_locationBlocks.clear();
    for (const LocationBlock& block : blocks)
        block(location(), isFinal);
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
    m_placemark = placemark;
    // With no search running (timed out, or a precise fix that started
    // none) the callers wait for this placemark alone: it ends their wait.
    notifyBlocks(m_searching ? NotifyReason::updated : NotifyReason::finished);
}
