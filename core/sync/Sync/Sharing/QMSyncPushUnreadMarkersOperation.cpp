// Sending pending unread-marker removals in one request and deleting those the server settled.
#include "core/sync/Sync/Sharing/QMSyncPushUnreadMarkersOperation.h"

#include "core/model/HTTP/QMHTTPStatus.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/sync/Sync/Sharing/QMSyncUnreadMarker.h"
#include "core/sync/WebClient/QMWebClient.h"

#include "platform/dispatch/DispatchQueue.h"

// Works from a snapshot: collect() copies object IDs and marker IDs out of the context, push()
// sends the marker IDs and judges the outcome, and deleteMarkers() deletes by the collected object
// IDs. Passing IDs and not managed objects lets the steps run in separate blocks on the context
// with the network call between them. It also keeps records inserted during the request out of the
// delete.
QMSyncPushUnreadMarkersOperation::QMSyncPushUnreadMarkersOperation(
    std::shared_ptr<platform::ManagedObjectContext> context, std::shared_ptr<QMWebClient> client)
    : QMAsynchronousSyncOperation(std::move(context))
    , m_client(std::move(client))
{
}

QMSyncPushUnreadMarkersOperation::QMSyncPushUnreadMarkersOperation(
    platform::ManagedObjectContext& context, std::shared_ptr<QMWebClient> client)
    : QMAsynchronousSyncOperation(context)
    , m_client(std::move(client))
{
}

bool QMSyncPushUnreadMarkersOperation::serverSettled(const std::optional<int>& statusCode)
{
    // With no status code the result is false. For example, 204 and 404 count as settled, while
    // 503 does not.
    return statusCode && (QMHTTPStatusIsSuccess(*statusCode) || QMHTTPStatusIsClientError(*statusCode));
}

void QMSyncPushUnreadMarkersOperation::main()
{
    // A cancelled operation never gets here: the platform finishes it
    // without running main().
    markExecuting();
    auto self = std::static_pointer_cast<QMSyncPushUnreadMarkersOperation>(shared_from_this());
    platform::DispatchQueue::global(platform::QualityOfService::Default).async([self] {
        self->push();
        self->markFinished();
    });
}

void QMSyncPushUnreadMarkersOperation::push()
{
    const SyncUnreadMarkerRequests requests = collect();
    // Covers both an empty store and a failed fetch, since collect() returns empty lists for
    // either.
    if (requests.objectIDs.isEmpty())
        return;
    // Starts as true so that records without a marker ID are deleted although no request is made
    // for them.
    bool settled = true;
    if (!requests.markerIDs.isEmpty()) {
        // Stays empty when there is no client, so serverSettled() answers false and the records
        // are kept.
        std::optional<int> statusCode;
        // Without a session nothing reached the server: the markers stay.
        const QMStatus status = m_client ? m_client->removeUnreadMarkers(requests.markerIDs, &statusCode)
                                         : QMStatus(QMSyncErrorMake(QMSyncError::notSignedIn));
        if (status) {
            QMSyncEngineLogInfo(
                "UNREAD MARKERS - Successfully removed %d unread markers", static_cast<int>(requests.markerIDs.size()));
        } else {
            QMSyncEngineLogError("UNREAD MARKERS - Sync with Error: %@", status.error().localizedDescription());
            settled = serverSettled(statusCode);
        }
    }
    if (settled)
        deleteMarkers(requests.objectIDs);
}

SyncUnreadMarkerRequests QMSyncPushUnreadMarkersOperation::collect()
{
    SyncUnreadMarkerRequests requests;
    platform::ManagedObjectContext& moc = context();
    moc.performAndWait([&] {
        const QMResult<platform::FetchRequestResult> result
            = moc.executeFetchRequest(QMSyncUnreadMarker::fetchRequest());
        if (!result)
            return;
        for (QMSyncUnreadMarker* marker : objectsAs<QMSyncUnreadMarker>(result->objects)) {
            // Added before the marker ID is checked, so the two lists can differ in length and
            // must not be paired by index. Three records with the IDs m1, null and m3 give three
            // object IDs and two marker IDs.
            requests.objectIDs.append(marker->objectID());
            const QString markerID = marker->unreadMarkerID();
            if (!markerID.isNull())
                requests.markerIDs.append(markerID);
        }
    });
    return requests;
}

void QMSyncPushUnreadMarkersOperation::deleteMarkers(const QList<platform::ManagedObjectID>& objectIDs)
{
    platform::ManagedObjectContext& moc = context();
    moc.performAndWait([&] {
        for (const platform::ManagedObjectID& objectID : objectIDs) {
            // An ID that yields no object is passed over, and the remaining ones are still
            // deleted.
            if (platform::ManagedObject* marker = moc.objectWithID(objectID))
                moc.deleteObject(marker);
        }
    });
    // The deletes reach the store only with this save; records still stored would be collected
    // again by the next push.
    moc.performAndWait([&] { saveIfPossible(moc); });
}
