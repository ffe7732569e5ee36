#pragma once
// The application's legacy migrations and lock password store behind the
// migration sheet's interfaces (QMXLegacyMigration.h).

#include "Quillmark/Migration/QMXLegacyMigration.h"

#include <memory>

// The legacy application's own journal; none when it cannot be found.
std::unique_ptr<QMXLegacyMigration> QMXLegacyMigrationOfDefaultJournal();
// The legacy package at `url`; a URL that is no package gives a migration
// whose import fails with the reason.
std::unique_ptr<QMXLegacyMigration> QMXLegacyMigrationOfPackage(const QUrl& url);
// The application lock's password store (its passcode manager); none when
// the application has no lock coordinator with one.
std::shared_ptr<QMXLockPasswordStore> QMXApplicationLockPasswordStore();
