// An attachment's place from a position fix, its completion by reverse
// geocoding, and the weather at it.

#include "core/entities/Attachments/Records/QMAttachment.h"

#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Weather/QMWeatherManager.h"
#include "core/entities/Places/Weather/QMWeatherServiceClient.h"
#include "core/entities/Places/Geocoding/TimeZoneFallback.h"
#include "core/foundation/Dates/QMDateExtensions.h"

#include "platform/dispatch/DispatchGroup.h"
#include "platform/dispatch/DispatchQueue.h"

// Without a fix the attachment keeps the location it has; passing nothing does not clear it.
void QMAttachment::assignLocation(const std::optional<QMLocationFix>& fix)
{
    if (!fix)
        return;
    const QMDetachedObject record = QMLocation::locationForCLLocation(fix);
    auto* location = dynamic_cast<QMLocation*>(record.get());
    if (location) {
        // A default-constructed QTimeZone is invalid, so an invalid coordinate and a lookup that
        // finds no zone both end in the same fallback, the system's zone.
        QTimeZone zone;
        if (QMLocationCoordinateIsValid(fix->coordinate))
            zone = TimeZoneFallback::timeZoneForCoordinate(fix->coordinate);
        if (!zone.isValid())
            zone = QTimeZone::systemTimeZone();
        location->setTimeZoneName(QString::fromUtf8(zone.id()));
    }
    setLocation(location);
}

// Fills in a place that has no details yet, then calls the completion on the context's queue. When
// nothing needs fetching the group stays empty and the completion still follows, asynchronously.
// It is not called once the context is gone or the attachment has left it, so a caller can't rely
// on it for cleanup.
void QMAttachment::fetchLocationMetadata(std::function<void()> completion)
{
    platform::ManagedObjectContext* context = managedObjectContext();
    const platform::ManagedObjectContext::WeakRef weakContext
        = context ? context->weakRef() : platform::ManagedObjectContext::WeakRef();
    const platform::DispatchGroup group;
    QMLocation* place = location();
    if (context && place && !place->hasDetails()) {
        // Entered before the fetch starts, so that the notify below can't fire early. Each way out
        // of the callbacks has to leave the group exactly once: a missed leave would hold the
        // completion back for good.
        group.enter();
        place->fetchDetailsWithCompletion([this, group, weakContext](QMDetachedObject found) {
            auto* detailed = dynamic_cast<QMLocation*>(found.get());
            auto pinned = weakContext.lock();
            if (!detailed || !pinned) {
                group.leave();
                return;
            }
            // The record may only be changed on its context's queue, hence the hop. Capturing
            // `found` keeps the detached object alive, since `detailed` is just a raw pointer into
            // it.
            pinned->perform([this, group, weakContext, found, detailed] {
                // Deleted meanwhile: leave it as it is.
                if (!managedObjectContext()) {
                    group.leave();
                    return;
                }
                QMLocation* old = location();
                // The old zone has to be read before setLocation() below, after which location()
                // would answer the new place.
                const std::optional<QTimeZone> oldZone = old ? old->placeTimeZone() : std::nullopt;
                const std::optional<QTimeZone> newZone = detailed->placeTimeZone();
                const QDateTime taken = date();
                // Keeps the local time of day when the zone changes. A date reading 14:00 at UTC+1
                // is 13:00 UTC; moved to a place at UTC-5 it becomes 19:00 UTC and still reads
                // 14:00. If either zone is unknown, the date stays as it is.
                if (taken.isValid() && oldZone && newZone)
                    setDate(preservingWallClockTime(taken, *oldZone, *newZone));
                setLocation(detailed);
                group.leave();
            });
        });
    }
    group.notify(platform::DispatchQueue::main(), [this, weakContext, completion = std::move(completion)] {
        auto pinned = weakContext.lock();
        if (!pinned || !completion)
            return;
        pinned->perform([this, completion] {
            if (managedObjectContext())
                completion();
        });
    });
}

// Every failure reaches the completion as a null weather: no valid date, no place or coordinate,
// no client for that date, or an error from the service. The early exits call it before this
// method returns, so callers have to cope with both immediate and later calls.
void QMAttachment::fetchWeatherAtCurrentLocation(std::function<void(QMDetachedObject weather)> completion)
{
    if (!completion)
        return;
    const QDateTime when = date();
    QMLocation* place = location();
    if (!when.isValid() || !place || !place->latitude() || !place->longitude()) {
        completion(nullptr);
        return;
    }
    const std::shared_ptr<QMWeatherServiceClient> client = QMWeatherManager::weatherServiceClient(when);
    if (!client) {
        completion(nullptr);
        return;
    }
    client->weather(
        place->latitudeValue(), place->longitudeValue(), when,
        [completion](const QMDetachedObject& weather) { completion(weather); },
        [completion](const QMError&) { completion(nullptr); });
}
