#pragma once
// The core's built-in named migrations, in the order the shared migration
// manager holds them. Each runs until its first success on a store; the
// names are stored as record names and never change.

#include "qmcoreservices_export.h"
#include "core/services/Migrations/QMDataModelMigration.h"

#include <QList>
#include <QStringList>

// The 17 names, in list order.
QMCORESERVICES_TESTING_EXPORT QStringList QMCoreNamedMigrationNames();

// The 17 migrations, in list order; the first schedules the core's
// version-based list.
QMCORESERVICES_TESTING_EXPORT QList<QMDataModelMigrationPtr> QMCoreNamedMigrations();
