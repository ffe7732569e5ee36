// The activity feed's inputs for a time span: its containment tests, the visits shown and photos
// around a moment.
#include "core/entities/EntryContext/QMActivityFeedInputs.h"

#include "core/entities/EntryContext/QMVisit.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/entities/Users/QMDevice.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/predicate/Expression.h"

namespace {

// Answers two questions for the activity feed: which visits belong to a time span, and which
// photos were taken around a moment. The visit query first collects the identifiers of devices
// marked for the feed, then joins them to a date predicate and fetches from the same context. The
// photo query is separate and reads the photo library passed in. Failed fetches are logged and
// come back as empty lists.
QStringList deviceIdentifiersShownInFeed(platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = QMDevice::fetchRequest();
    request.predicate = platform::Expression::keyPath(QMDeviceAttributes::includeInActivityFeed()).equalTo(true);
    QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result) {
        QMLogError("Error fetching devices shown in the activity feed: %@", result.error().description());
        return {};
    }
    QStringList identifiers;
    // Devices without an identifier are skipped; if no other device is marked, the list is empty
    // and visits are not filtered by device.
    for (QMDevice* device : objectsAs<QMDevice>(result->objects))
        if (!device->uuid().isEmpty())
            identifiers.append(device->uuid());
    return identifiers;
}

} // namespace

QList<QMVisit*> QMVisitsThatShouldDisplayInTimeSpan(
    const QMActivityFeedDataInputTimeSpan& span, platform::ManagedObjectContext& context)
{
    using platform::Expression;
    const Expression arrival = Expression::keyPath(QMVisitAttributes::arrivalDate());
    const Expression departure = Expression::keyPath(QMVisitAttributes::departureDate());
    const QDateTime& start = span.startDate;
    const QDateTime& end = span.endDate;
    // For a span from 10:00 to 12:00 the four parts match, in order, a stay of 10:30–13:00, one of
    // 9:00–10:30, one begun at 9:00 with no departure, and one of 9:00–13:00. A stay of 9:00–10:00
    // only touches the start and matches none. The marker date lies outside the last part, so that
    // it doesn't pass for a real later departure.
    platform::Predicate predicate = (arrival.greaterThan(start) && arrival.lessThan(end))
        || (departure.greaterThan(start) && departure.lessThan(end))
        || (arrival.lessThanOrEqualTo(start) && departure.equalTo(nullptr))
        || (arrival.lessThan(start) && departure.greaterThan(end) && departure.notEqualTo(QMVisitOpenEndedDeparture));
    const QStringList devices = deviceIdentifiersShownInFeed(context);
    // With an empty list the condition is left out, since membership in an empty list would match
    // no visit.
    if (!devices.isEmpty())
        predicate = predicate && Expression::keyPath(QMVisitAttributes::deviceIdentifier()).in(devices);
    platform::FetchRequest request = QMVisit::fetchRequest();
    request.predicate = predicate;
    QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result) {
        QMLogError("Error fetching visits of a time span: %@", result.error().description());
        return {};
    }
    return objectsAs<QMVisit>(result->objects);
}

std::optional<QList<platform::PhotoAsset>> QMOverlappingMediaAssets(
    const QDateTime& date, bool requestAccess, const platform::PhotoLibrary& library)
{
    // With `requestAccess` the status is not looked at and the fetch goes ahead.
    if (!requestAccess) {
        const platform::PhotoAuthorizationStatus status = library.authorizationStatus();
        if (status != platform::PhotoAuthorizationStatus::Authorized
            && status != platform::PhotoAuthorizationStatus::Limited)
            return std::nullopt;
    }
    if (!date.isValid())
        return std::nullopt;
    platform::PhotoFetchOptions options;
    options.createdFrom = date.addSecs(-3600);
    // For 12:00:00 the range runs from 11:00:00 to 13:00:01; the extra second keeps a photo
    // stamped 13:00:00 inside an exclusive upper bound.
    options.createdBefore = date.addSecs(3600 + 1);
    const QList<platform::PhotoAsset> assets = library.fetchAssets(options);
    // A returned list thus has at least one asset; no access, an invalid date and no photos all
    // look the same to the caller.
    if (assets.isEmpty())
        return std::nullopt;
    return assets;
}
