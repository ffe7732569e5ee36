#pragma once
// Writes rows of one store: saves from contexts and batch requests. Every
// call is one write transaction on the store's writer connection, which the
// caller has locked: either all of it is applied or none. Stores opened
// with history tracking record each call as one history transaction in the
// same SQLite transaction (HistoryRecorder.h), batch requests included.

#include "platform/foundation/QMError.h"
#include "platform/objectstore/store/BatchRequests.h"
#include "platform/objectstore/store/SaveRequest.h"

#include <QList>

namespace platform {

class PersistentStore;
class StoreConnection;
class EntityDescription;
class HistoryRecorder;

class RowWriter {
public:
    // `writer` is `store`'s writing connection, locked by the caller.
    RowWriter(PersistentStore& store, StoreConnection& writer);

    // Fails with NSManagedObjectMergeError (QMCocoaErrorDomain 133020) when
    // an update or delete names a row whose Z_OPT differs from the expected
    // one or that is gone; the error lists every such object and its current
    // snapshot (see StoreConstants.h). Inserted rows start at version 1;
    // every update raises the version by one. The result carries the new
    // history token when the save recorded a transaction.
    QMResult<SaveResult> executeSave(const SaveRequest& request);

    // Permanent IDs for temporary ones, allocated in one transaction.
    QMResult<QList<ManagedObjectID>> obtainPermanentIDs(const QList<ManagedObjectID>& ids);

    // Raises the version of every changed row.
    QMResult<BatchResult> executeBatchUpdate(const BatchUpdateRequest& request);
    // Also removes the deleted rows from join tables and clears to-one
    // references to them (raising those rows' versions), so no row is left
    // pointing at a deleted one. Delete rules are not applied.
    QMResult<BatchResult> executeBatchDelete(const BatchDeleteRequest& request);

private:
    // The steps of one save (RowWriterSave.cpp).
    class Save;

    // Permanent IDs for the temporary ones among `ids` (others are kept), in
    // the caller's write transaction so that no other writer can hand out
    // the same keys.
    QMResult<QList<ManagedObjectID>> allocatePermanentIDs(const QList<ManagedObjectID>& ids);
    QMStatus removeReferences(const EntityDescription* entity, const QList<qint64>& keys, HistoryRecorder& history);
    QMResult<QList<ManagedObjectID>> matchingRows(
        const EntityDescription* entity, bool includesSubentities, const std::optional<Predicate>& predicate);

    PersistentStore& m_store;
    StoreConnection& m_connection;
};

} // namespace platform
