// Version-based migrations: which versions run and in what order, numeric comparison,
// noCoordinator, records and reported failures.
#include "MigrationTestSupport.h"

#include "core/services/Migrations/QMBuildNumber.h"
#include "core/services/Migrations/QMCoreNamedMigrations.h"
#include "core/services/Migrations/QMCoreVersionBasedMigrations.h"
#include "core/services/Migrations/QMDataModelMigrationErrors.h"
#include "core/services/Migrations/QMDataModelMigrationManager.h"
#include "core/services/Migrations/QMMigrationRecord.h"
#include "core/foundation/Preferences/QMPrefs.h"

#include "platform/testsupport/CallRecorder.h"

#include <gtest/gtest.h>

using namespace migrationtest;

namespace {

using VersionedRunLog = testsupport::CallRecorder<QString>;

// The block keeps a reference to `log`, so the log must outlive each migration built here; name
// and error are copied. It completes before it returns, and passing no error means success.
QMVersionBasedDataModelMigrationPtr versioned(
    const char* version, const QString& name, VersionedRunLog& log, std::optional<QMError> error = std::nullopt)
{
    return QMVersionBasedDataModelMigration::create(QString::fromLatin1(version), name,
        [name, &log, error](QMManagedObjectContext&, QMDataModelMigration::Completion completion) {
            // Recorded before completing, so the name is already in the log when whoever waits for
            // the completion wakes up.
            log.record(name);
            completion(error);
        });
}

// The shape of the core's list: out of version order, with two pairs of
// equal versions.
QMVersionBasedDataModelMigrationList sampleList(VersionedRunLog& log)
{
    // The letter gives the place in the list and the number the version, which makes expected
    // orders easy to read. Sorted by version with ties left in list order, it is a61, b62, d75,
    // f90, e91, g91, c102, h102.
    return { versioned("61", "a61", log), versioned("62", "b62", log), versioned("102", "c102", log),
        versioned("75", "d75", log), versioned("91", "e91", log), versioned("90", "f90", log),
        versioned("91", "g91", log), versioned("102", "h102", log) };
}

struct Outcome {
    std::optional<QMError> error;
    QString completionQueue;
    bool completedBeforeReturn = false;
};

// Turns the callback into a plain result: it starts the list on a context of the store, waits for
// the completion and returns what that saw.
Outcome schedule(QMTestStore& store, const QMVersionBasedDataModelMigrationList& list,
    const std::optional<QString>& previous, const QString& current)
{
    // The scheduler gets this context by reference, so it has to stay in scope until the wait
    // below is over.
    auto context
        = QMDataModelMigrationOperation::makeMigrationContext(&store.coordinator(), QMMigrationTransactionAuthor);
    // Outcome and signal are shared with the completion, so one that arrives after the wait has
    // given up still writes to living objects.
    auto outcome = std::make_shared<Outcome>();
    auto done = std::make_shared<Signal>();
    QMDataModelMigrationManager::scheduleVersionBasedMigrations(
        list, previous, current, *context, [outcome, done](const std::optional<QMError>& error) {
            // Asked inside the completion, because the answer is the queue running at that moment.
            // It can be null outside any queue, and the name is then left empty.
            platform::OperationQueue* queue = platform::OperationQueue::current();
            outcome->error = error;
            outcome->completionQueue = queue ? queue->name() : QString();
            done->fire();
        });
    // Read before the wait, which would make it true in any case. A quick queue may also have
    // finished by now, so callers rely on the flag just where completing at once is required.
    outcome->completedBeforeReturn = done->hasFired();
    EXPECT_TRUE(done->wait()) << "the version-based completion never ran";
    return *outcome;
}

} // namespace

TEST(QMVersionBasedMigrations, selects_the_versions_after_the_previous_build_up_to_the_current_in_version_order)
{
    // `immediate` marks the rows that must complete before the scheduling call returns; the others
    // must complete on the migrations' own queue.
    struct Case {
        std::optional<QString> previous;
        QString current;
        QStringList expected;
        bool immediate;
    };
    // The previous build is excluded and the current one included: 61 to 62 runs b62 alone, and
    // 101 to 102 runs both migrations of 102. An empty range such as 100 to 100 still completes
    // through the queue, while a build that is absent or no whole number completes at once. "6O"
    // ends in a letter, not a zero.
    const QList<Case> cases = {
        { "101", "102", { "c102", "h102" }, false },
        { "89", "91", { "f90", "e91", "g91" }, false },
        { "61", "62", { "b62" }, false },
        { "-5", "1000", { "a61", "b62", "d75", "f90", "e91", "g91", "c102", "h102" }, false },
        { "100", "100", {}, false },
        { "103", "90", {}, false },
        { std::nullopt, "102", {}, true },
        { "", "102", {}, true },
        { "60", "", {}, true },
        { "6O", "102", {}, true },
        { "1.5", "102", {}, true },
        { " 60", "102", {}, true },
        { "60", "abc", {}, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("previous %1, current %2").arg(c.previous.value_or("(none)"), c.current).toStdString());
        // Each row gets its own store and log, so records and calls of one row cannot reach the
        // next.
        QMTestStore store;
        VersionedRunLog log;
        const Outcome outcome = schedule(store, sampleList(log), c.previous, c.current);
        EXPECT_EQ(log.calls(), c.expected);
        EXPECT_FALSE(outcome.error.has_value());
        if (c.immediate) {
            // No queue name is checked here, since the completion runs within the scheduling call.
            EXPECT_TRUE(outcome.completedBeforeReturn);
        } else {
            EXPECT_EQ(outcome.completionQueue, QStringLiteral("VersionBasedMigrations"));
        }
    }
}

TEST(QMVersionBasedMigrations, whole_numbers_are_compared_not_digits)
{
    QMTestStore store;
    VersionedRunLog log;
    // As text, "1101" and "1110" sort before "225", and no version would lie between "224" and
    // "1110". As numbers, 225, 1101 and 1110 are all in range and run in that order.
    const Outcome outcome = schedule(store,
        { versioned("1110", "late", log), versioned("225", "early", log), versioned("1101", "middle", log) },
        QStringLiteral("224"), QStringLiteral("1110"));
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(log.calls(), (QStringList { "early", "middle", "late" }));
}

TEST(QMVersionBasedMigrations, a_context_without_coordinator_completes_at_once_with_noCoordinator)
{
    VersionedRunLog log;
    QMManagedObjectContext context(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    std::optional<QMError> reported;
    bool called = false;
    // Version 5 lies between 1 and 9, so the migration would be due; the missing coordinator alone
    // keeps it from running. The error separates this from a run with nothing to do, which
    // completes without one.
    QMDataModelMigrationManager::scheduleVersionBasedMigrations({ versioned("5", "never", log) }, QStringLiteral("1"),
        QStringLiteral("9"), context, [&](const std::optional<QMError>& error) {
            called = true;
            reported = error;
        });
    ASSERT_TRUE(called);
    ASSERT_TRUE(reported.has_value());
    EXPECT_TRUE(reported->is(QMDataModelMigrationErrorDomain, QMDataModelMigrationError::noCoordinator));
    EXPECT_TRUE(log.calls().isEmpty());
}

TEST(QMVersionBasedMigrations, each_run_leaves_a_record_and_a_failure_is_reported_to_the_enclosing_migration)
{
    QMTestStore store;
    VersionedRunLog log;
    // A distinct domain, code and text let the check below recognise this very failure after it
    // has passed through the scheduler.
    const QMError failure = QMError::fromRecord(
        QStringLiteral("MigrationTest"), 3, { { QMLocalizedDescriptionKey, QStringLiteral("broken") } });
    const Outcome outcome = schedule(store,
        { versioned("2", "ok", log), versioned("3", "broken", log, failure), versioned("4", "after", log) },
        QStringLiteral("1"), QStringLiteral("4"));

    EXPECT_EQ(log.calls(), (QStringList { "ok", "broken", "after" })) << "a failure does not stop the list";
    ASSERT_TRUE(outcome.error.has_value());
    // The list reports one general error of the manager's domain, and the failures of its members
    // travel inside it, so a caller needs QMDataModelMigrationFailures to learn what went wrong.
    EXPECT_TRUE(outcome.error->is(
        QMDataModelMigrationManagerMigrationErrorDomain, QMDataModelMigrationManagerMigrationError::failed));
    EXPECT_EQ(QMDataModelMigrationFailures(*outcome.error), QList<QMError> { failure });
    // A record stands for success: "broken" has none although it ran, and "after" has one although
    // the migration before it failed.
    inFreshContext(store, [](platform::ManagedObjectContext& context) {
        EXPECT_NE(QMMigrationRecord::existingRecord(QStringLiteral("ok"), context), nullptr);
        EXPECT_EQ(QMMigrationRecord::existingRecord(QStringLiteral("broken"), context), nullptr);
        EXPECT_NE(QMMigrationRecord::existingRecord(QStringLiteral("after"), context), nullptr);
    });
}

TEST(QMVersionBasedMigrations, an_enclosing_named_migration_with_a_failed_member_is_not_recorded_and_runs_again)
{
    QMTestStore store;
    VersionedRunLog log;
    // Shared, so that each copy of the block counts down the same number.
    auto failuresLeft = std::make_shared<std::atomic_int>(1);
    auto flaky = QMVersionBasedDataModelMigration::create(QStringLiteral("50"), QStringLiteral("flaky"),
        [&log, failuresLeft](QMManagedObjectContext&, QMDataModelMigration::Completion completion) {
            log.record(QStringLiteral("flaky"));
            // fetch_sub returns the value before the subtraction: the first run sees 1 and fails,
            // the second sees 0 and succeeds.
            if (failuresLeft->fetch_sub(1) > 0)
                completion(QMError::fromRecord(
                    QStringLiteral("MigrationTest"), 1, { { QMLocalizedDescriptionKey, QStringLiteral("once") } }));
            else
                completion(std::nullopt);
        });
    auto enclosing = std::make_shared<QMDataModelMigration>(QStringLiteral("enclosing"),
        [flaky](QMManagedObjectContext& context, QMDataModelMigration::Completion completion) {
            // The completion is handed straight on, so the result of the inner list becomes the
            // result of the enclosing migration. Version 50 lies between 10 and 60 at each launch.
            QMDataModelMigrationManager::scheduleVersionBasedMigrations(
                { flaky }, QStringLiteral("10"), QStringLiteral("60"), context, completion);
        });
    auto manager = QMDataModelMigrationManager::createForTesting({ enclosing });
    manager->setTestingProcessCheck([] { return false; });

    // Launch 0 fails and leaves no record, launch 1 runs again and is recorded, and launch 2 finds
    // the record and skips the block. That is why the log ends with two calls, not three.
    for (int launchNumber = 0; launchNumber < 3; ++launchNumber) {
        auto done = std::make_shared<Signal>();
        manager->performMigrationsIfNecessary(&store.coordinator(), [done] { done->fire(); });
        ASSERT_TRUE(done->wait());
        bool recorded = false;
        // The manager's callback carries no error, so success is read from the record in the
        // store.
        inFreshContext(store, [&](platform::ManagedObjectContext& context) {
            recorded = QMMigrationRecord::existingRecord(QStringLiteral("enclosing"), context) != nullptr;
        });
        EXPECT_EQ(recorded, launchNumber > 0) << "launch " << launchNumber;
    }
    EXPECT_EQ(log.calls(), (QStringList { "flaky", "flaky" }));
}

TEST(QMBuildNumber, parses_whole_decimal_numbers_only)
{
    // A sign is accepted, blanks at either end are not, and twenty nines exceed the range of
    // qint64. "0" must give a real 0, distinct from the empty result for text that is no number.
    const QList<std::pair<QString, std::optional<qint64>>> cases = {
        { "61", 61 },
        { "+7", 7 },
        { "-12", -12 },
        { "0", 0 },
        { "", std::nullopt },
        { "-", std::nullopt },
        { "1.0", std::nullopt },
        { "12a", std::nullopt },
        { " 1", std::nullopt },
        { "1 ", std::nullopt },
        { "99999999999999999999", std::nullopt },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(QMParseBuildNumber(text), expected) << text.toStdString();
}

TEST(QMCoreMigrationLists, the_version_based_list_has_the_28_names_and_versions_in_build_order)
{
    // This is the order of the list, not of the versions: 102 follows 65, and 91 stands before 90.
    // Place matters for the equal versions 91 and 102, which run in list order. Records are looked
    // up by name, so a changed spelling would look like a migration that never ran.
    const QList<std::pair<qint64, QString>> expected = {
        { 61, "destroyJournalAuxiliarySyncUUIDs" },
        { 62, "VisitPhotoCount" },
        { 63, "Repair photo types" },
        { 65, "Separate front and back cover photos" },
        { 102, "Repair visit locations that were accidentally deleted." },
        { 75, "Find entries with thumbnails to upload" },
        { 76, "Restrict journals if needed" },
        { 81, "Mark master key synchronizable" },
        { 78, "addChecklistCountsToQMEntryMigration" },
        { 79, "resetIsSketchValueMigration" },
        { 82, "addMissingAudioDurationValuesMigration" },
        { 83, "addEntityNameToDatabaseMigration" },
        { 84, "resyncAudiosWithMissingMD5Migration" },
        { 86, "rebuildSearchIndexMigrationCore" },
        { 87, "fixIsPromiseOnVideos" },
        { 88, "fixTemplatesMissingUUIDs" },
        { 91, "removeNullIslandLocations" },
        { 90, "clearJournalHash" },
        { 91, "addDeviceToVisit" },
        { 94, "migrate encryption keys to host-independent" },
        { 95, "push missing visit data to the server" },
        { 97, "encryptNonSyncedJournals" },
        { 98, "ensureVisitsHaveUUIDs" },
        { 99, "validateExistingAttachments" },
        { 100, "removeDeletedEntries" },
        { 101, "migrateAdvancedSyncSettingsToiCloud" },
        { 102, "trimAndMergeTags" },
        { 103, "fixEntriesWithNoBody" },
    };
    QList<std::pair<qint64, QString>> actual;
    for (const auto& migration : QMCoreVersionBasedMigrations()) {
        actual.append({ migration->version(), migration->name() });
        // Without a custom eligibility, the build range alone decides whether a migration of this
        // list runs.
        EXPECT_FALSE(migration->customEligibility());
    }
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(QMDataModelMigrationManager::visitPhotosMigration()->version(), 62);
    // The version is passed in as text and parsed, so the same migration can carry 7 here and 61
    // in the list.
    EXPECT_EQ(QMDataModelMigrationManager::destroyJournalAuxiliarySyncUUIDs(QStringLiteral("7"))->version(), 7);
}

TEST(QMCoreMigrationLists, the_shared_manager_starts_with_the_17_named_migrations_in_order)
{
    // The names are the keys of the stored records, so odd spellings have to stay exactly as they
    // are.
    const QStringList expected = {
        "migrationToMoveMigrationsToNames",
        "fixPhotosWithNilMD5",
        "distintIDFromUserID",
        "shrinkOversizedThumbnails",
        "removeStaleRemoteMoments",
        "rebuildSearchIndexForAdditionalSearchParameters",
        "recalculateDerivedDates2",
        "populateFileSize",
        "migrateToSyncSettings",
        "migrateUsageTrackingPrefToCore",
        "migrationToReDownloadEntriesWithAttachmentsWithMissingMD5s-3",
        "addEntryToRemoteEntryRelationship",
        "removeEntrySyncState",
        "migrationToUseVarioraForStoringErolledExperimentsFromQMIPrefs",
        "Migrate Welcome Entry",
        "Clear journal sync cursor if needed",
        "Make Keys Accessible To Access Group",
    };
    QStringList names;
    for (const auto& migration : QMDataModelMigrationManager::sharedManager().migrations())
        names.append(migration->name());
    // Just the first 17 are compared, so migrations added to the shared manager after them do not
    // break the test.
    EXPECT_EQ(names.mid(0, 17), expected);
    EXPECT_EQ(&QMDataModelMigrationManager::sharedManager(), &QMDataModelMigrationManager::sharedManager());
}

TEST(QMCoreMigrationLists, the_core_list_starts_after_the_recorded_build_else_runs_nothing)
{
    const QString current = QMCoreCurrentBuild();
    ASSERT_TRUE(QMParseBuildNumber(current).has_value())
        << "the core bundle's CFBundleVersion: " << current.toStdString();
    // Remembers whether shared preferences were already installed. If not, the test installs its
    // own and removes them at the end.
    QMPrefs* installedBefore = QMPrefs::sharedPrefs();
    if (!installedBefore) {
        QMResult<std::shared_ptr<QMPrefs>> prefs = QMPrefs::createForTesting();
        ASSERT_TRUE(prefs.ok()) << prefs.error().description().toStdString();
        QMPrefs::setSharedPrefs(*prefs);
    }
    const QString saved = QMPrefs::shared().previousCoreBundleVersion();

    // With no build recorded, the previous build is taken to be the current one. The range after
    // it is then empty, as in the 100 to 100 row above.
    QMPrefs::shared().setPreviousCoreBundleVersion(QString());
    EXPECT_EQ(QMCorePreviousBuild(current), current) << "a first launch runs none of the list";
    // A recorded build comes back unchanged, so the list would go on with version 62.
    QMPrefs::shared().setPreviousCoreBundleVersion(QStringLiteral("61"));
    EXPECT_EQ(QMCorePreviousBuild(current), QStringLiteral("61"));

    // The saved value goes back while the preferences are still installed, as the next step may
    // take them away.
    QMPrefs::shared().setPreviousCoreBundleVersion(saved);
    if (!installedBefore)
        QMPrefs::setSharedPrefs(nullptr);
}
