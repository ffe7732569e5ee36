#pragma once
// The application's own data-model migrations, registered with the core's
// migration manager once per launch before the store opens: named ones that
// run once per store ("osxMigrationToMoveMigrationsToNames", which gives
// three build-based fixes their one chance, and "Estimate last review
// date"), and the build-based fixes themselves (the done count reset, the
// old backup folder removed, reminder templates turned into templates).

#include "core/services/Migrations/QMVersionBasedDataModelMigration.h"

#include <QDate>
#include <QList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QMDataModelMigrationManager;
class QMXPrefs;

class QMXMigrations {
public:
    static void configureMigrations(QMDataModelMigrationManager& manager);
    static void configureMigrations();

    // The named migrations, in registration order.
    static QList<QMDataModelMigrationPtr> namedMigrations();
    // The three build-based migrations, in order.
    static QMVersionBasedDataModelMigrationList versionBasedMigrations();

    // "Estimate last review date": a missing date becomes today moved by
    // (5 - days of use) days, once there were at least 5 days of use.
    static void estimateLastReviewDate(QMXPrefs& prefs, const QDate& today);
    // "deleteBackups": the folder and everything in it; false when it could
    // not be removed (logged).
    static bool deleteBackups(const std::optional<QUrl>& backupRoot);
    // "migrate reminders", on the context's queue.
    static void migrateReminders(QMManagedObjectContext& context);
};
