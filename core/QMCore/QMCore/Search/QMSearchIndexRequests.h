#pragma once
// Hands requests to re-index objects to the search index's maintainer.
//
// Placeholder for the search subsystem: the identifiers are named by the
// texts of their object-store URIs and given, with the request kind, to a
// handler that runs on this object's own private-queue context. Without a
// handler each text is stored as a "PersistentSearchIndexRequest" (operation
// "update") and the context saved, for the maintainer to work off later.

#include "QMCore/Store/QMManagedObjectContext.h"

#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QMSearchIndexRequests {
public:
    using Handler = std::function<void(const QString& kind, const QStringList& identifiers,
                                       platform::ManagedObjectContext& context)>;

    // `coordinator` must outlive this object.
    explicit QMSearchIndexRequests(platform::PersistentStoreCoordinator& coordinator, Handler handler = {});
    ~QMSearchIndexRequests();

    // Turns `identifiers` into their URI texts (temporary identifiers, which
    // have none, are left out) and queues them with `kind` on the private
    // context; nothing when no text remains. Returns at once.
    void enqueuePendingUpdateRequests(const QString& kind, const QSet<platform::ManagedObjectID>& identifiers);

    QMManagedObjectContext& context() { return *m_context; }

private:
    platform::PersistentStoreCoordinator& m_coordinator;
    Handler m_handler;
    std::unique_ptr<QMManagedObjectContext> m_context;
};
