// A process killed while it migrates a large store in place leaves either
// the old store or the migrated one, whole: it opens (migrating then if it
// is still old) and holds every object.

#include "StoreTestSupport.h"
#include "MigrationTestSupport.h"
#include "fixtures/migration/MigrationModels.h"

#include "platform/objectstore/sql/SQLiteConnection.h"
#include "platform/objectstore/model/VersionedModel.h"
#include "platform/testsupport/SelfProcess.h"
#include "platform/testsupport/LetTimePass.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace platform;
using namespace migrationtest;
using namespace storetest;

namespace {

// Carries the store's path from the parent test to the child process through the environment.
const char* kMigrationChildStoreVariable = "QM_MIGRATION_CHILD_STORE";
// Large enough to give the migration some length, so that kills can land inside it. Entries are
// numbered from 0, which makes the last one "entry 19999".
constexpr int kEntries = 20000;

} // namespace

// Helper mode, run only by the test below.
TEST(MigrationCrashChild, DISABLED_MigrateStore)
{
    // Without the variable, as when someone runs the disabled tests by hand, there is no store to
    // migrate and the test skips.
    const char* path = std::getenv(kMigrationChildStoreVariable);
    if (!path)
        GTEST_SKIP();
    PersistentStoreCoordinator coordinator(
        model(migrationfixtures::journalV2), { model(migrationfixtures::journalV1) });
    ASSERT_TRUE(addStore(coordinator, QString::fromLocal8Bit(path), kMigrate));
}

TEST(MigrationCrashSafety, killed_migration_leaves_the_old_or_the_new_store_intact)
{
    const QString templatePath = newStorePath("migration-crash-template");
    {
        // The block destroys this coordinator before the file is copied: QFile::copy takes one
        // file and knows nothing of a store still in use.
        PersistentStoreCoordinator v1(model(migrationfixtures::journalV1));
        ASSERT_TRUE(addStore(v1, templatePath));
        SaveRequest request;
        // The entries name their journal by this temporary ID, since its permanent one doesn't
        // exist until the save.
        const ManagedObjectID journal = ManagedObjectID::temporary("Journal");
        request.inserted.append({ journal, 0, { { "name", QStringLiteral("big") } } });
        for (int i = 0; i < kEntries; ++i)
            request.inserted.append({ ManagedObjectID::temporary("Entry"), 0,
                { { "title", QStringLiteral("entry %1").arg(i) }, { "body", QString(100, QChar('a' + i % 26)) },
                    { "rating", qint64(i) }, { "journal", QVariant::fromValue(journal) } } });
        ASSERT_TRUE(v1.executeSave(request).ok());
    }

    const ManagedObjectModel v1Model = model(migrationfixtures::journalV1);
    const ManagedObjectModel v2Model = model(migrationfixtures::journalV2);
    int oldSeen = 0;
    int newSeen = 0;
    // Kill delays spread from "before it starts" to "after it is done".
    const int delaysMs[] = { 0, 40, 80, 120, 160, 220, 300, 400, 600, 900, 1400, 2500 };
    for (int delay : delaysMs) {
        SCOPED_TRACE(delay);
        const QString path = newStorePath("migration-crash");
        ASSERT_TRUE(QFile::copy(templatePath, path));
        std::unique_ptr<QProcess> child = testsupport::startSelf(
            "MigrationCrashChild.DISABLED_MigrateStore", { { kMigrationChildStoreVariable, path } });
        // The delay counts from a running process, not from the request to start one.
        ASSERT_TRUE(child->waitForStarted(30000));
        testsupport::letTimePassBlocked(std::chrono::milliseconds(delay));
        // The child gets no chance to clean up; after a long delay it may already have finished.
        child->kill();
        testsupport::finishSelf(*child);

        // Read before a coordinator opens the store with kMigrate, which would upgrade an old
        // store and hide what the kill left.
        QMResult<QVariantMap> metadata
            = PersistentStoreCoordinator::metadataForPersistentStoreOfType(SQLiteStoreType, path);
        ASSERT_TRUE(metadata.ok()) << metadata.error().description().toStdString();
        const bool isOld = isConfigurationCompatibleWithStoreMetadata(v1Model, *metadata);
        const bool isNew = isConfigurationCompatibleWithStoreMetadata(v2Model, *metadata);
        ASSERT_TRUE(isOld != isNew) << "the store is in exactly one version";
        (isOld ? oldSeen : newSeen)++;

        {
            // The block closes this direct connection before the coordinator opens the same file.
            // integrity_check yields the single row "ok" when SQLite finds no damage.
            QMResult<std::unique_ptr<SQLiteConnection>> db = SQLiteConnection::open(path);
            ASSERT_TRUE(db.ok());
            QMResult<SQLiteStatement> check = (*db)->prepare("PRAGMA integrity_check");
            ASSERT_TRUE(check.ok());
            ASSERT_TRUE(check->step().ok());
            EXPECT_EQ(check->column(0).toString(), QStringLiteral("ok"));
        }
        // Uses the same models as the child, so an old store is migrated here and a migrated one
        // just opens; the checks below are the same for both.
        PersistentStoreCoordinator coordinator(v2Model, { v1Model });
        ASSERT_TRUE(addStore(coordinator, path, kMigrate));
        RowFetch entries;
        entries.entityName = "Entry";
        entries.resultType = FetchResultType::Count;
        QMResult<FetchResult> counted = coordinator.fetchRows(entries);
        ASSERT_TRUE(counted.ok());
        EXPECT_EQ(counted->count, kEntries);
        RowFetch last;
        last.entityName = "Entry";
        // The false sorts descending, so the limit of 1 picks rating 19999. The title it had in V1
        // must now be found under headline.
        last.sortDescriptors = { { "rating", false } };
        last.fetchLimit = 1;
        QMResult<FetchResult> fetched = coordinator.fetchRows(last);
        ASSERT_TRUE(fetched.ok());
        ASSERT_EQ(fetched->snapshots.size(), 1);
        EXPECT_EQ(fetched->snapshots.first().values.value("headline"),
            QVariant(QStringLiteral("entry %1").arg(kEntries - 1)));
        EXPECT_TRUE(fetched->snapshots.first().values.value("journal").value<ManagedObjectID>().isValid());
    }
    // Not an assertion on timing: only a note of what the kills hit.
    RecordProperty("killed_before_commit", oldSeen);
    // Each round that gets past the version check adds to one of the two counters, so after a full
    // run they sum to 12.
    RecordProperty("killed_after_commit", newSeen);
}
