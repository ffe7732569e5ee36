#pragma once
// Requests on a store's persistent history, run by
// PersistentStoreCoordinator::executeHistoryRequest.

#include "platform_objectstore_export.h"
#include "platform/objectstore/history/PersistentHistoryToken.h"
#include "platform/objectstore/history/PersistentHistoryTransaction.h"
#include "platform/objectstore/predicate/Predicate.h"

#include <QDateTime>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

class PersistentStore;

struct PLATFORM_OBJECTSTORE_EXPORT PersistentHistoryChangeRequest {
    enum class Kind { Fetch, Delete };

    // Transactions after `token` (not the token's own), oldest first.
    static PersistentHistoryChangeRequest fetchHistoryAfterToken(const std::optional<PersistentHistoryToken>& token);
    // Transactions with a timestamp later than `date`, oldest first.
    static PersistentHistoryChangeRequest fetchHistoryAfterDate(const QDateTime& date);
    // Deletes the transactions the token covers: its own and all before it.
    static PersistentHistoryChangeRequest deleteHistoryBeforeToken(const PersistentHistoryToken& token);
    // Deletes the transactions with a timestamp before `date`.
    static PersistentHistoryChangeRequest deleteHistoryBeforeDate(const QDateTime& date);

    Kind kind = Kind::Fetch;
    // Fetch: lower bound (exclusive); none = from the first transaction.
    // Delete: upper bound (inclusive). Names the store unless `store` is set.
    std::optional<PersistentHistoryToken> token;
    // Fetch: only transactions after this date; delete: before it.
    std::optional<QDateTime> date;
    // Fetch: upper bound (inclusive) on the transactions returned.
    std::optional<PersistentHistoryToken> upToToken;
    // Fetch: keeps only the transactions the predicate accepts (keys of
    // PersistentHistoryTransaction).
    std::optional<Predicate> fetchPredicate;
    // The store to read; none: the token's store, else the only store.
    std::shared_ptr<PersistentStore> store;
    // Delete by token: at most this many changes go in one write
    // transaction, the writer free for others between two (0: all in one).
    // A transaction whose changes went in part counts as deleted: tokens
    // before it expire and fetches pass over it.
    qint64 changesPerBatch = 0;
    // Delete in batches: asked after each batch; false stops the deletion
    // there, what went staying gone.
    std::function<bool()> continueAfterBatch;
};

struct PersistentHistoryResult {
    // Fetch: the matching transactions with their changes, oldest first.
    QList<PersistentHistoryTransaction> transactions;
    // Delete: the number of transactions deleted.
    qint64 deletedCount = 0;
};

} // namespace platform
