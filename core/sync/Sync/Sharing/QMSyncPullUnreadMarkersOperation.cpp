// Pulling the server's unread entries of shared journals and setting or clearing each entry's
// unreadMarkerID.
#include "core/sync/Sync/Sharing/QMSyncPullUnreadMarkersOperation.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/sync/WebRecords/Sharing/QMWebUnreadMarker.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QHash>
#include <QStringList>

// Makes the local markers match the server's list in two steps inside one block on the context:
// markers that are not listed are cleared, then the listed ones are set. main() moves the work to
// a global queue, pull() makes the request there, and apply() changes the store. The flag
// "changed" carries the outcome of both steps to the save at the end.
QMSyncPullUnreadMarkersOperation::QMSyncPullUnreadMarkersOperation(
    std::shared_ptr<platform::ManagedObjectContext> context, std::shared_ptr<QMWebClient> client)
    : QMAsynchronousSyncOperation(std::move(context))
    , m_client(std::move(client))
{
}

void QMSyncPullUnreadMarkersOperation::main()
{
    // A cancelled operation never gets here: the platform finishes it
    // without running main().
    markExecuting();
    auto self = std::static_pointer_cast<QMSyncPullUnreadMarkersOperation>(shared_from_this());
    platform::DispatchQueue::global(platform::QualityOfService::Default).async([self] {
        self->pull();
        self->markFinished();
    });
}

void QMSyncPullUnreadMarkersOperation::pull()
{
    if (!m_client)
        return;
    const QMResult<QList<QMWebUnreadMarker>> markers = m_client->fetchUnreadMarkers();
    // An error must not be passed on as an empty list: apply() would then find no marker ID listed
    // and clear them all.
    if (!markers) {
        QMSyncEngineLogError("UNREAD MARKERS - Fetch with Error: %@", markers.error().localizedDescription());
        return;
    }
    apply(*markers);
}

void QMSyncPullUnreadMarkersOperation::apply(const QList<QMWebUnreadMarker>& markers)
{
    // Entry uuid to marker ID; a later marker for the same entry wins.
    QHash<QString, QString> markerIDs;
    for (const QMWebUnreadMarker& marker : markers)
        markerIDs.insert(marker.entryId, marker.id);
    // Taken from the hash and not from the raw list, so a replaced marker counts as unlisted. With
    // (A, m1) followed by (A, m2) only m2 is listed, and an entry A still holding m1 is cleared
    // below and then given m2.
    const QStringList listedIDs = markerIDs.values();
    bool changed = false;
    platform::ManagedObjectContext& moc = context();
    moc.performAndWait([&] {
        using platform::Expression;
        const Expression markerKey = Expression::keyPath(QMEntryAttributes::unreadMarkerID());
        platform::FetchRequest stale = QMEntry::fetchRequest();
        stale.predicate = markerKey.notEqualTo(nullptr) && !markerKey.in(Expression(listedIDs));
        // If this fetch fails, clearing is skipped but the listed markers are still set.
        if (const QMResult<platform::FetchRequestResult> found = moc.executeFetchRequest(stale)) {
            for (QMEntry* entry : objectsAs<QMEntry>(found->objects)) {
                entry->setUnreadMarkerID(QString());
                changed = true;
            }
        }
        // Only entries found in the store come back, so a marker for an entry that is not here yet
        // has no effect in this pass. A failed lookup is treated like an empty one.
        const std::optional<QList<QMEntry*>> listed = QMEntryQueries::entriesForUUIDs(markerIDs.keys(), moc);
        for (QMEntry* entry : listed.value_or(QList<QMEntry*>())) {
            const QString uuid = entry->uuid();
            const auto markerID = markerIDs.constFind(uuid);
            // The end check has to come before *markerID is read, because an end iterator must not
            // be dereferenced.
            if (uuid.isNull() || markerID == markerIDs.cend()) {
                QMLogError("Error updating Local Entry with ID %@", uuid);
                continue;
            }
            if (entry->unreadMarkerID() != *markerID) {
                entry->setUnreadMarkerID(*markerID);
                changed = true;
            }
        }
    });
    // Only for changes of its own: what else the engine's context holds
    // waits for the engine's delayed save.
    if (changed)
        moc.performAndWait([&] { saveIfPossible(moc); });
}
