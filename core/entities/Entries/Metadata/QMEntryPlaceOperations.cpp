// Reverse geocoding of a chosen place (its details replace the entry's
// place) and the time zone of a coordinate (given to a copy of the entry's
// place, keeping the entry's wall-clock time).

#include "core/entities/Entries/Metadata/QMEntryMetadataOperations.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Geocoding/QMLocationGeocoder.h"
#include "core/model/Store/QMContextSaving.h"

// ---- Reverse geocode ----

QMEntryReverseGeocodeLocationOperation::QMEntryReverseGeocodeLocationOperation(
    QMLocation* location, QMEntry* entry, bool preserveTimeZone)
    : QMEntryReverseGeocodeLocationOperation(
        location ? std::optional(location->coordinate()) : std::nullopt, entry, preserveTimeZone)
{
}

// Without a coordinate m_location stays empty, and main() then finishes without a lookup.
QMEntryReverseGeocodeLocationOperation::QMEntryReverseGeocodeLocationOperation(
    const std::optional<QMLocationCoordinate2D>& coordinate, QMEntry* entry, bool preserveTimeZone)
    : QMAsyncOperation(entry, QMMetadataLocationFetchStatusChanged)
    , m_coordinate(coordinate)
    , m_preserveTimeZone(preserveTimeZone)
{
    // The lookup works on a copy the operation owns, so the caller's place
    // need not outlive the operation.
    if (m_coordinate)
        m_location = QMLocation::locationForCLLocation(
            QMLocationFix::withCoordinate(m_coordinate->latitude, m_coordinate->longitude));
}

// Describes this operation by its kind, coordinate and time zone choice; the shared part comes
// from requestOfKind.
QMEntryMetadataRequest QMEntryReverseGeocodeLocationOperation::request() const
{
    QMEntryMetadataRequest request = requestOfKind(QMEntryMetadataRequest::Kind::ReverseGeoLocation);
    request.coordinate = m_coordinate;
    request.preserveTimeZone = m_preserveTimeZone;
    return request;
}

// Looks up the details of the owned place, then moves to the entry's context to store them and
// save. Each path that gets past the substitute work must reach finishOperation() once, also when
// cancelled or without a result.
void QMEntryReverseGeocodeLocationOperation::main()
{
    if (runSubstituteWork())
        return;
    // The cast also gives null for an empty m_location, so this one check covers a missing
    // coordinate.
    auto* location = dynamic_cast<QMLocation*>(m_location.get());
    if (!location) {
        finishOperation();
        return;
    }
    postStatusChange();
    // The callbacks hold this shared pointer, which keeps the operation alive until the lookup has
    // answered.
    const auto self = std::static_pointer_cast<QMEntryReverseGeocodeLocationOperation>(shared_from_this());
    location->fetchDetailsWithCompletion([self](QMDetachedObject detailed) {
        if (!detailed || self->isCancelled()) {
            self->finishOperation();
            return;
        }
        // Entry and context are touched only inside this block. Both callbacks finish the
        // operation, so it ends whichever of them runs.
        self->onEntryContext(
            [self, detailed] {
                // A later weather request cancels this on this queue.
                if (!self->isCancelled()) {
                    QMEntry* target = self->entry();
                    // The captured `detailed` keeps the object alive while its raw pointer is
                    // handed to the entry.
                    target->setLocation(dynamic_cast<QMLocation*>(detailed.get()), true, self->m_preserveTimeZone);
                    if (platform::ManagedObjectContext* context = target->managedObjectContext())
                        saveThrottled(*context);
                }
                self->finishOperation();
            },
            [self] { self->finishOperation(); });
    });
    postStatusChange();
}

// ---- Time zone ----

QMEntryTimezoneUpdateOperation::QMEntryTimezoneUpdateOperation(
    QMEntry* entry, const std::optional<QMLocationCoordinate2D>& coord)
    : QMAsyncOperation(entry, std::nullopt)
    , m_coord(coord)
{
}

// The same description as for reverse geocoding, but with the time zone kind and no time zone
// flag.
QMEntryMetadataRequest QMEntryTimezoneUpdateOperation::request() const
{
    QMEntryMetadataRequest request = requestOfKind(QMEntryMetadataRequest::Kind::Timezone);
    request.coordinate = m_coord;
    return request;
}

// Asks the geocoding service for the zone of the coordinate and gives it to a copy of the entry's
// current place. As above, each path after the substitute work ends in finishOperation().
void QMEntryTimezoneUpdateOperation::main()
{
    if (runSubstituteWork())
        return;
    if (!m_coord) {
        finishOperation();
        return;
    }
    const auto self = std::static_pointer_cast<QMEntryTimezoneUpdateOperation>(shared_from_this());
    QMReverseGeocodingService::shared()->reverseGeocode(
        *m_coord, [self](const QList<QMPlacemark>& placemarks, const std::optional<QMError>&) {
            // The error is not looked at: no placemarks, or a first placemark without a valid
            // zone, ends the operation and leaves the entry as it was.
            if (self->isCancelled() || placemarks.isEmpty() || !placemarks.first().timeZone
                || !placemarks.first().timeZone->isValid()) {
                self->finishOperation();
                return;
            }
            // Copied out by value, because the placemark list is only a reference passed to this
            // callback and the block below may run later.
            const QTimeZone zone = *placemarks.first().timeZone;
            self->onEntryContext(
                [self, zone] {
                    QMEntry* target = self->entry();
                    // Without a place there is nothing to give the zone to;
                    // storing "no place" would clear the entry's weather.
                    if (QMLocation* current = target->location(); current && !self->isCancelled()) {
                        // A location can belong to several entries. Setting the zone on a copy
                        // keeps it from changing under the others.
                        const QMDetachedObject copy = current->mutableCopy();
                        if (auto* place = dynamic_cast<QMLocation*>(copy.get())) {
                            place->setTimeZone(zone);
                            // The flag preserves the wall-clock time: an entry written at 9:00
                            // still reads 9:00 in the new zone.
                            target->setLocation(place, true);
                            if (platform::ManagedObjectContext* context = target->managedObjectContext())
                                saveThrottled(*context);
                        }
                    }
                    // Outside the condition, so an entry without a place or a cancelled operation
                    // finishes too.
                    self->finishOperation();
                },
                [self] { self->finishOperation(); });
        });
}
