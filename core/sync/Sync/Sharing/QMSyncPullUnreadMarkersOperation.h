#pragma once
// Mirrors the server's list of unread entries of shared journals onto the
// local entries: an entry the list names takes its marker ID in
// unreadMarkerID, an entry whose marker ID is no longer listed loses it.
// Entries that already carry the listed ID are left untouched, and the
// context is saved only when a marker changed, so an unchanged list saves
// nothing.
//
// A failed fetch changes nothing. The work runs on a global queue after
// main() returns; the store is touched only in blocking performs on the
// operation's context, after the network call has returned.

#include "qmcoresync_export.h"
#include "core/sync/NetServices/QMAsynchronousSyncOperation.h"

#include <QList>

#include <memory>

class QMWebClient;
struct QMWebUnreadMarker;

class QMCORESYNC_TESTING_EXPORT QMSyncPullUnreadMarkersOperation : public QMAsynchronousSyncOperation {
public:
    // The engine's private context and its session's web client.
    QMSyncPullUnreadMarkersOperation(
        std::shared_ptr<platform::ManagedObjectContext> context, std::shared_ptr<QMWebClient> client);

    const char* typeName() const override { return "QMSyncPullUnreadMarkersOperation"; }

protected:
    void main() override;

private:
    void pull();
    // On the context: clears stale markers, sets the listed ones, saves.
    void apply(const QList<QMWebUnreadMarker>& markers);

    std::shared_ptr<QMWebClient> m_client;
};
