// Reverse geocoding: the installed geocoding service, and the geocoder that updates a location from
// a coordinate.
#include "core/entities/Places/Geocoding/QMLocationGeocoder.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Places/Geocoding/TimeZoneFallback.h"
#include "core/foundation/Scheduling/QMBlockThrottle.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/SharedObjects.h"

namespace {

// Names need an online service; the zone comes from the offline polygons.
class QMOfflineReverseGeocodingService : public QMReverseGeocodingService {
public:
    // Answers before returning, on the caller's thread, with exactly one placemark and no error.
    // Where the polygons give no valid zone, timeZone stays unset and the placemark is still
    // delivered.
    void reverseGeocode(const QMLocationCoordinate2D& coordinate, Completion completion) override
    {
        QMPlacemark placemark;
        placemark.coordinate = coordinate;
        const QTimeZone zone = TimeZoneFallback::timeZoneForCoordinate(coordinate);
        if (zone.isValid())
            placemark.timeZone = zone;
        completion({ placemark }, std::nullopt);
    }
};

// Guards the installed pointer. installedGeocodingService() hands out a bare reference without
// locking, so its callers must hold this lock while they read or assign through it.
std::mutex geocodingServiceLock;
std::shared_ptr<QMReverseGeocodingService>& installedGeocodingService()
{
    static std::shared_ptr<QMReverseGeocodingService> service;
    return service;
}

constexpr double geocoderWorkInterval = 1.0;

} // namespace

// Returns a copy of the pointer, so a service replaced by setShared lives on for callers still
// using it. The inner block ends the lock before the fault is reported; the mutex is not
// recursive, and a report that came back to this class would otherwise deadlock.
std::shared_ptr<QMReverseGeocodingService> QMReverseGeocodingService::shared()
{
    {
        std::lock_guard guard(geocodingServiceLock);
        if (installedGeocodingService())
            return installedGeocodingService();
    }
    platform::sharedObjectMissing("QMReverseGeocodingService::shared()");
    return builtIn();
}

std::shared_ptr<QMReverseGeocodingService> QMReverseGeocodingService::builtIn()
{
    static const std::shared_ptr<QMReverseGeocodingService> offline
        = std::make_shared<QMOfflineReverseGeocodingService>();
    return offline;
}

void QMReverseGeocodingService::setShared(std::shared_ptr<QMReverseGeocodingService> service)
{
    std::lock_guard guard(geocodingServiceLock);
    installedGeocodingService() = std::move(service);
}

// Public so that std::make_shared can reach it, but Passkey is private, which leaves create() as
// the way in.
QMLocationGeocoder::QMLocationGeocoder(Passkey, PlacemarkHandler handler)
    : m_handler(std::move(handler))
{
}

std::shared_ptr<QMLocationGeocoder> QMLocationGeocoder::create(PlacemarkHandler handler)
{
    auto geocoder = std::make_shared<QMLocationGeocoder>(Passkey(), std::move(handler));
    // The throttle is made after the geocoder because its block needs a weak pointer to it. A
    // strong one would form a cycle, geocoder to throttle to block to geocoder, and none of them
    // would be freed.
    const std::weak_ptr<QMLocationGeocoder> weak = geocoder;
    geocoder->m_throttle = QMBlockThrottle::create(platform::DispatchQueue::main(), geocoderWorkInterval, [weak] {
        if (const auto self = weak.lock())
            self->geocodeLatest();
    });
    return geocoder;
}

void QMLocationGeocoder::updateLocation(const QMLocationFix& fix)
{
    // Stored before scheduling, so that the run finds the new position.
    setLocation(fix);
    scheduleWork();
}

void QMLocationGeocoder::updateWithCoordinate(const QMLocationCoordinate2D& coordinate)
{
    updateLocation(QMLocationFix::withCoordinate(coordinate.latitude, coordinate.longitude));
}

std::optional<QMLocationFix> QMLocationGeocoder::location() const
{
    std::lock_guard guard(m_lock);
    return m_location;
}

// Passing no fix clears the position; a run already scheduled then returns without a request.
void QMLocationGeocoder::setLocation(const std::optional<QMLocationFix>& fix)
{
    std::lock_guard guard(m_lock);
    m_location = fix;
}

void QMLocationGeocoder::scheduleWork()
{
    m_throttle->scheduleWork();
}

bool QMLocationGeocoder::isGeocoding() const
{
    std::lock_guard guard(m_lock);
    return m_activeRequest != 0;
}

// Takes the position and a request number together under the lock, then calls the service
// unlocked, so location() and setLocation() never wait for it.
void QMLocationGeocoder::geocodeLatest()
{
    std::optional<QMLocationFix> fix;
    quint64 request = 0;
    {
        std::lock_guard guard(m_lock);
        fix = m_location;
        if (!fix)
            return;
        // Numbers start at 1, leaving 0 to mean none. If request 2 starts while 1 is out, the
        // answer to 1 finds 2 active and changes nothing; the answer to 2 sets it to 0.
        request = ++m_lastRequest;
        m_activeRequest = request;
    }
    const std::weak_ptr<QMLocationGeocoder> weak = weak_from_this();
    QMReverseGeocodingService::shared()->reverseGeocode(
        fix->coordinate, [weak, request](const QList<QMPlacemark>& placemarks, const std::optional<QMError>& error) {
            // The service may answer on any thread, so the answer is copied and moved to the main
            // queue. If the geocoder has gone by then, it is dropped.
            platform::DispatchQueue::main().async([weak, request, placemarks, error] {
                const auto self = weak.lock();
                if (!self)
                    return;
                // An error calls the handler with no placemark, while a successful answer with an
                // empty list does not call it at all.
                if (error) {
                    QMLocationLogWarn("Error during reverse geocoding: %@", { error->description() });
                    if (self->m_handler)
                        self->m_handler(std::nullopt);
                } else if (!placemarks.isEmpty() && self->m_handler) {
                    self->m_handler(placemarks.first());
                }
                // Locked only after the handler has run, so the handler can call updateLocation()
                // or location() without deadlocking.
                std::lock_guard guard(self->m_lock);
                // A newer request is left alone.
                if (self->m_activeRequest == request)
                    self->m_activeRequest = 0;
            });
        });
}

QMDetachedObject QMLocationGeocoder::locationForPlacemark(const QMPlacemark& placemark, const QMLocationFix& fix)
{
    QMDetachedObject object = QMLocation::locationForCLLocation(fix);
    // The cast yields null for an empty object as well as for another type, so both end in no
    // location.
    auto* location = dynamic_cast<QMLocation*>(object.get());
    if (!location)
        return nullptr;
    // Off land the water it lies in names the place, so a lake or a sea is
    // not shown as bare coordinates.
    for (const QString* name : { &placemark.name, &placemark.inlandWater, &placemark.ocean }) {
        // The first non-empty name wins: with no name but both waters given, inlandWater is used
        // and ocean ignored. If all three are empty, no place name is set.
        if (!name->isEmpty()) {
            location->setPlaceName(*name);
            break;
        }
    }
    // Empty parts are skipped, so they do not overwrite what the new location already holds.
    if (!placemark.locality.isEmpty())
        location->setLocalityName(placemark.locality);
    if (!placemark.administrativeArea.isEmpty())
        location->setAdministrativeArea(placemark.administrativeArea);
    if (!placemark.country.isEmpty())
        location->setCountry(placemark.country);
    if (placemark.timeZone && placemark.timeZone->isValid())
        location->setTimeZoneName(QString::fromUtf8(placemark.timeZone->id()));
    return object;
}

QMLocation::DetailsLookup QMLocationGeocoder::detailsLookup()
{
    return [](const QMLocationCoordinate2D& coordinate, std::function<void(QMDetachedObject)> done) {
        // The shared service is looked up on each call, so a lookup made earlier still uses a
        // service installed later.
        QMReverseGeocodingService::shared()->reverseGeocode(
            coordinate, [coordinate, done](const QList<QMPlacemark>& placemarks, const std::optional<QMError>&) {
                // The error is not examined; an empty list alone decides that there is no
                // location.
                if (placemarks.isEmpty()) {
                    done(nullptr);
                    return;
                }
                // The location sits at the coordinate asked for, not at the placemark's own. done
                // runs on whichever thread the service answers on.
                done(locationForPlacemark(
                    placemarks.first(), QMLocationFix::withCoordinate(coordinate.latitude, coordinate.longitude)));
            });
    };
}
