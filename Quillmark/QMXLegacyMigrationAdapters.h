#pragma once
// Stand-in until the lock's password store is merged: the application gives
// no lock password store, so a legacy password is not adopted yet.
// The application's legacy migrations and lock password store behind the
// migration sheet's interfaces (QMXLegacyMigration.h).

#include "Quillmark/QMXLegacyMigration.h"

#include <memory>

// The legacy application's own journal; none when it cannot be found.
std::unique_ptr<QMXLegacyMigration> QMXLegacyMigrationOfDefaultJournal();
// The legacy package at `url`; a URL that is no package gives a migration
// whose import fails with the reason.
std::unique_ptr<QMXLegacyMigration> QMXLegacyMigrationOfPackage(const QUrl& url);
// The application lock's password store.
std::shared_ptr<QMXLockPasswordStore> QMXApplicationLockPasswordStore();
