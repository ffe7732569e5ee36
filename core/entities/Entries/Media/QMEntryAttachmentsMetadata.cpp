// Taking over an attachment's date, time zone, place and weather.

#include "core/entities/Entries/Entry/QMEntry.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/entities/Places/Weather/QMWeatherManager.h"
#include "core/entities/Places/Weather/QMWeatherServiceClient.h"
#include "core/model/ManagedObjects/QMDetachedObjects.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

namespace {

// A place whose name or address is known needs no reverse geocoding.
bool placeHasDetails(QMLocation& place)
{
    return !place.placeName().isEmpty() || !place.address().isEmpty() || !place.localityName().isEmpty();
}

// Less than two whole hours before now; any future date counts.
bool isRecent(const QDateTime& date)
{
    return date.secsTo(QMClock::currentDateUtc()) < 2 * 3600;
}

// Runs `change` later on `context`'s queue with the entry `entryID` names,
// when it is still there and not deleted. The context must outlive the
// request, as for every metadata fetch of an entry.
void changeEntryLater(platform::ManagedObjectContext* context, const platform::ManagedObjectID& entryID,
    std::function<void(QMEntry&)> change)
{
    context->perform([context, entryID, change = std::move(change)] {
        const QMResult<platform::ManagedObject*> found = context->existingObjectWithID(entryID);
        auto* live = found ? dynamic_cast<QMEntry*>(*found) : nullptr;
        if (live && !live->isDeleted())
            change(*live);
    });
}

} // namespace

void QMEntry::updateMetdataWithAttachment(QMAttachment* attachment)
{
    if (!attachment)
        return;
    const QDateTime date = attachment->date();
    if (date.isValid())
        setCreationDate(date);
    QMLocation* place = attachment->location();
    if (place) {
        if (const std::optional<QTimeZone> zone = place->placeTimeZone())
            setTimeZone(*zone);
    }

    // Place: the entry gets its own copy of the attachment's place, keeping
    // the attachment's instant; a place without details is completed by the
    // entry's metadata fetcher.
    if (place) {
        if (auto* copy = dynamic_cast<QMLocation*>(attachedCopy(*place))) {
            cancelFetchAndSetLocation(copy, false);
            if (!placeHasDetails(*copy))
                fetchReverseGeoLocationForLocation(copy);
        }
    } else if (!location()) {
        const QDateTime created = creationDate();
        if (created.isValid() && isRecent(created))
            fetchCurrentLocationAndWeather(created, nullptr);
    }

    // Weather for the attachment's date and place. Without both, or when the
    // lookup fails, the entry keeps the weather it has: a missing answer is
    // no reason to throw a recorded one away.
    if (!date.isValid() || !place || !place->latitude() || !place->longitude())
        return;
    const std::shared_ptr<QMWeatherServiceClient> client = QMWeatherManager::weatherServiceClient(date);
    if (!client) {
        QMLogWarn("No weather service for the attachment's date; the entry's weather is kept.");
        return;
    }
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context)
        return;
    const platform::ManagedObjectID entryID = objectID();
    client->weather(
        *place->latitude(), *place->longitude(), date,
        [context, entryID](const QMDetachedObject& weather) {
            // The entry stores its own copy; none clears it (the service
            // knows no weather there).
            changeEntryLater(context, entryID,
                [weather](QMEntry& entry) { entry.setWeather(static_cast<QMWeather*>(weather.get())); });
        },
        [](const QMError& error) {
            QMLogError("%@",
                QStringLiteral("Error fetching weather for an attachment; the entry's weather is kept: ")
                    + error.description());
        });
}
