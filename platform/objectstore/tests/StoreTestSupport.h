#pragma once
// Helpers for the store coordinator tests: a fresh coordinator on the
// journal model, and short ways to insert rows and read them back.

#include "TestGraph.h"

#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <QByteArray>

#include <memory>

namespace storetest {

// Journal 1-* Entry *-* Tag (testgraph::journalModelJSON()).
const platform::ManagedObjectModel& journalModel();
// The same model with one more Entry attribute: another version hash.
const platform::ManagedObjectModel& changedJournalModel();

// A new store file path in a scratch directory (the file does not exist).
QString newStorePath(const QString& label);

// Adds an SQLite store; fails the test and returns null on error.
std::shared_ptr<platform::PersistentStore> addStore(
    platform::PersistentStoreCoordinator& coordinator, const QString& path, const QVariantMap& options = {});

// Inserts one row with `values` and returns its permanent ID.
platform::ManagedObjectID insertRow(
    platform::PersistentStoreCoordinator& coordinator, const QString& entity, const QHash<QString, QVariant>& values);

// The snapshot of one row; a default snapshot (invalid ID) when missing.
platform::RowSnapshot rowOf(platform::PersistentStoreCoordinator& coordinator, const platform::ManagedObjectID& id);

QByteArray fileBytes(const QString& path);

} // namespace storetest
