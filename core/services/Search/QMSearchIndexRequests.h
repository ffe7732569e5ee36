#pragma once
// The persisted search-index requests: changes the search maintainer saw
// while it could not write the index (a rebuild ran, or it was paused),
// stored in the object store as "PersistentSearchIndexRequest" records and
// handed back, in pages, when maintenance resumes. They survive the end of
// the process and are replayed at the next start.
//
// All work on the records runs on one private-queue context of the
// coordinator, created on first use, in submission order: a dequeue
// submitted after an insert sees its records.

#include "qmcoreservices_export.h"
#include "core/services/Search/QMPersistentSearchIndexRequestKind.h"
#include "core/model/Store/QMManagedObjectContext.h"

#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

class QMCORESERVICES_TESTING_EXPORT QMSearchIndexRequests {
public:
    // One page of requests: the objects to index again and the values whose
    // index rows are to go.
    using PageCallback
        = std::function<void(const QSet<platform::ManagedObjectID>& updates, const QSet<QString>& deletes)>;

    // Records are read back this many at a time.
    static constexpr qsizetype pageSize = 200;

    // `coordinator` must outlive this object.
    explicit QMSearchIndexRequests(platform::PersistentStoreCoordinator& coordinator);
    // Waits for the work already submitted.
    ~QMSearchIndexRequests();
    QMSearchIndexRequests(const QMSearchIndexRequests&) = delete;
    QMSearchIndexRequests& operator=(const QMSearchIndexRequests&) = delete;

    platform::PersistentStoreCoordinator& coordinator() const { return m_coordinator; }
    QMManagedObjectContext& context();

    // Stores one "update" record per identifier (by the text of its URI;
    // temporary identifiers have none and are left out), written straight
    // to the store without managed objects. Returns at once; nothing for an
    // empty set. A failed write is logged and the requests are lost.
    void enqueuePendingUpdateRequestsWithKind(
        QMPersistentSearchIndexRequestKind kind, const QSet<platform::ManagedObjectID>& identifiers);
    // Stores one "delete" record per text. Returns at once; nothing for an
    // empty set.
    void enqueuePendingDeleteRequestsWithKind(
        QMPersistentSearchIndexRequestKind kind, const QSet<QString>& identifiers);

    // Submits the dequeue pass of `kind` and returns at once. On the
    // context's queue: the kind's records are cut into pages of pageSize;
    // `callback` gets each page (update records whose object the store no
    // longer knows are left out, duplicates collapse) and must have done its
    // work when it returns; the page's records are then deleted and saved.
    // Without records the callback runs once with two empty sets.
    void enumerateAndDequeuePendingRequestsWithKind(QMPersistentSearchIndexRequestKind kind, PageCallback callback);

private:
    void insertRequests(
        QMPersistentSearchIndexRequestKind kind, const QString& operation, const QStringList& identifiers);
    void dequeueRequests(QMPersistentSearchIndexRequestKind kind, const PageCallback& callback);

    platform::PersistentStoreCoordinator& m_coordinator;
    std::once_flag m_contextOnce;
    std::unique_ptr<QMManagedObjectContext> m_context;
};
