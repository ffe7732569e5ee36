#pragma once
// The persistent-history tables of a store file and the queries on them.
//
//   Z_TRANSACTION  (Z_PK INTEGER PRIMARY KEY AUTOINCREMENT, Z_TIMESTAMP
//                  [ms since the epoch, UTC], Z_AUTHOR, Z_BUNDLEID,
//                  Z_PROCESSID, Z_CONTEXTNAME, Z_ORIGIN): one row per
//                  recorded save or batch request. Z_PK is the transaction
//                  number of tokens; AUTOINCREMENT keeps numbers rising even
//                  after old rows are deleted. Z_ORIGIN names the store
//                  instance (one coordinator's open store) that wrote it.
//   Z_CHANGE       (Z_PK, Z_TRANSACTIONID, Z_CHANGETYPE [0 insert, 1 update,
//                  2 delete], Z_ENTITY [entity number], Z_ENTITYPK,
//                  Z_COLUMNS [JSON array of changed keys, updates only],
//                  Z_TOMBSTONE [deletes only: the kept attribute values,
//                  see HistoryTombstone.h; NULL when none]): the changed
//                  objects of a transaction; removed with it.
//   Z_HISTORYSTATE (Z_KEY = 1, Z_PURGED): the highest transaction number
//                  deleted so far, to recognise expired tokens.
//
// Every function runs on a connection the caller has locked; the writing
// ones inside the caller's write transaction.

#include "platform/foundation/QMError.h"
#include "platform/objectstore/history/PersistentHistoryChangeRequest.h"

#include <QHash>
#include <QStringList>

namespace platform {

class PersistentStore;
class StoreConnection;

namespace HistoryTables {

// CREATE ... IF NOT EXISTS statements: safe on a store that has them.
QStringList schemaStatements();
// The tables and indexes schemaStatements creates.
QStringList schemaObjectNames();

// Whether the store has every history table, index and column this version
// writes (false for a store made before some of them existed).
QMResult<bool> hasCurrentLayout(StoreConnection& connection);
// Creates the missing history tables and adds the columns older stores lack,
// keeping the history they hold. In the caller's write transaction.
QMStatus createOrUpgrade(StoreConnection& connection);

// After a migration renamed or removed attributes of the entity now
// numbered `entityNumber`: the tombstones of its delete changes take the new
// names (`names`: old name -> new name); values of attributes not in `names`
// are dropped. Does nothing on a store without tombstones.
QMStatus renameTombstoneKeys(StoreConnection& connection, int entityNumber, const QHash<QString, QString>& names);

// The number of the last transaction ever recorded (0 when none).
QMResult<qint64> lastTransactionNumber(StoreConnection& connection);

QMResult<QList<PersistentHistoryTransaction>> fetch(
    PersistentStore& store, StoreConnection& connection, const PersistentHistoryChangeRequest& request);

// Deletes the transactions the request names; returns how many.
QMResult<qint64> deleteHistory(StoreConnection& connection, const PersistentHistoryChangeRequest& request);

struct HistoryBatch {
    qint64 deletedTransactions = 0;
    // No change of a transaction up to the bound is left.
    bool finished = false;
};
// Deletes up to `changeLimit` changes of the oldest transactions numbered
// up to `upTo`, and the transactions left without changes; a transaction
// left with some of its changes is noted as deleted.
QMResult<HistoryBatch> deleteHistoryBatch(StoreConnection& connection, qint64 upTo, qint64 changeLimit);

} // namespace HistoryTables

} // namespace platform
