#pragma once
// Sends every pending unread-marker removal (QMSyncUnreadMarker) to the
// server in one request, then forgets the ones the server has settled.
//
// The fetched markers are deleted when the server accepted them, when it
// refused them with a 4xx status (sending them again cannot help), and when
// none of them carried a marker ID (then nothing is sent). After a transport
// failure or a 5xx status they stay for the next push. Markers inserted
// after the fetch always stay for the next push.
//
// The work runs on a global queue after main() returns; every store access
// is a blocking perform on the operation's context, and the network call
// waits between them, outside any block on the context.

#include "qmcoresync_export.h"
#include "core/sync/NetServices/QMAsynchronousSyncOperation.h"

#include "platform/objectstore/value/ManagedObjectID.h"

#include <QList>
#include <QStringList>

#include <memory>

class QMWebClient;

// What one push collected: every marker fetched, and the marker IDs of
// those that have one, in fetch order.
struct SyncUnreadMarkerRequests {
    QList<platform::ManagedObjectID> objectIDs;
    QStringList markerIDs;
};

class QMCORESYNC_TESTING_EXPORT QMSyncPushUnreadMarkersOperation : public QMAsynchronousSyncOperation {
public:
    // The engine's private context and its session's web client.
    QMSyncPushUnreadMarkersOperation(
        std::shared_ptr<platform::ManagedObjectContext> context, std::shared_ptr<QMWebClient> client);
    QMSyncPushUnreadMarkersOperation(platform::ManagedObjectContext& context, std::shared_ptr<QMWebClient> client);

    const std::shared_ptr<QMWebClient>& client() const { return m_client; }
    const char* typeName() const override { return "QMSyncPushUnreadMarkersOperation"; }

    // Whether a removal that failed with this outcome may be dropped: the
    // server answered with a 2xx or 4xx status.
    static bool serverSettled(const std::optional<int>& statusCode);

protected:
    void main() override;

private:
    void push();
    // Every stored marker; empty when the fetch fails. On the context.
    SyncUnreadMarkerRequests collect();
    void deleteMarkers(const QList<platform::ManagedObjectID>& objectIDs);

    std::shared_ptr<QMWebClient> m_client;
};
