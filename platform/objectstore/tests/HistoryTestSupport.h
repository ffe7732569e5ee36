#pragma once
// Helpers for the persistent-history tests: stores opened with history
// options, contexts on them, and a readable form of transactions.

#include "StoreTestSupport.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/history/PersistentHistoryChangeRequest.h"

#include <QStringList>

#include <memory>

namespace historytest {

// History tracking and remote-change notifications both on.
QVariantMap historyOptions();

// A main-queue context on `coordinator` with `author` as transactionAuthor.
std::unique_ptr<platform::ManagedObjectContext> newContext(
    platform::PersistentStoreCoordinator& coordinator, const QString& author = {});

// Fails the test (and returns nothing) when the fetch fails.
QList<platform::PersistentHistoryTransaction> fetchAfter(platform::PersistentStoreCoordinator& coordinator,
    const std::optional<platform::PersistentHistoryToken>& token,
    const std::optional<platform::Predicate>& predicate = std::nullopt);

// "Entity#pk insert", "Entity#pk update key1,key2", "Entity#pk delete",
// sorted, for comparing a transaction's changes with a table.
QStringList describeChanges(const platform::PersistentHistoryTransaction& transaction);

// An object's entity and primary key as describeChanges writes them.
QString label(const platform::ManagedObject* object);

} // namespace historytest
