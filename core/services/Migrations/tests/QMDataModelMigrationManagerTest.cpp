// The migration manager: order, records, reruns after failure, saving with the record, the
// "Migration" context, one at a time.
#include "MigrationTestSupport.h"

#include "core/foundation/Support/QMTestingProcess.h"
#include "core/services/Migrations/QMDataModelMigrationErrors.h"
#include "core/services/Migrations/QMDataModelMigrationManager.h"
#include "core/services/Migrations/QMMigrationRecord.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/testsupport/CallRecorder.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace migrationtest;

namespace {

// What the migrations of one test did, in the order they did it.
using MigrationRunLog = testsupport::CallRecorder<QString>;

// Domain and code are the same for every test error; only the description varies. The manager
// tests use it just to make a migration report failure.
QMError testError(const QString& text)
{
    return QMError::fromRecord(QStringLiteral("MigrationTest"), 7, { { QMLocalizedDescriptionKey, text } });
}

// A migration that logs its name and reports `error` (none: success).
QMDataModelMigrationPtr loggingMigration(
    const QString& name, MigrationRunLog& log, std::optional<QMError> error = std::nullopt)
{
    // The name and error are copied into the block, but the log is held by reference, so it must
    // outlive every launch that may run the migration. The block completes before it returns,
    // which makes the order of log entries the order of the runs.
    return std::make_shared<QMDataModelMigration>(
        name, [name, &log, error](QMManagedObjectContext&, QMDataModelMigration::Completion completion) {
            log.record(name);
            completion(error);
        });
}

// A plain copy of what a record held, usable after the context that owns the record object is
// gone. Without a record, runDate stays an invalid QDateTime.
struct RecordState {
    bool exists = false;
    QDateTime runDate;
};

RecordState recordNamed(QMTestStore& store, const QString& name)
{
    RecordState state;
    // Looks through a new context, so a record that is merely pending in the migration's own
    // context doesn't count as existing.
    inFreshContext(store, [&](platform::ManagedObjectContext& context) {
        if (QMMigrationRecord* record = QMMigrationRecord::existingRecord(name, context)) {
            state.exists = true;
            state.runDate = record->runDate();
        }
    });
    return state;
}

// Counts records under every name, which shows a duplicate that recordNamed, answering for one
// name, would hide.
int recordCount(QMTestStore& store)
{
    return countOf<QMMigrationRecord>(store);
}

// Runs the manager once, as a launch does, and waits for its callback.
void launchOnce(QMDataModelMigrationManager& manager, QMTestStore& store)
{
    // The callback shares ownership of the signal, so if the wait times out and this function
    // returns, a late callback still fires a live object.
    auto done = std::make_shared<Signal>();
    manager.performMigrationsIfNecessary(&store.coordinator(), [done] { done->fire(); });
    // A failed ASSERT leaves only this helper; the calling test carries on with its own
    // expectations.
    ASSERT_TRUE(done->wait()) << "the migration callback never ran";
}

// Builds a manager that really runs its migrations inside a test program. The default check
// follows the process-wide testing mark, and when that is set the manager calls back at once and
// runs nothing, so the check is replaced by one that answers false.
std::unique_ptr<QMDataModelMigrationManager> managerWith(QList<QMDataModelMigrationPtr> migrations)
{
    auto manager = QMDataModelMigrationManager::createForTesting(std::move(migrations));
    manager->setTestingProcessCheck([] { return false; });
    return manager;
}

} // namespace

TEST(QMDataModelMigrationManager, runs_pending_migrations_in_order_and_records_each_success)
{
    QMTestStore store;
    MigrationRunLog log;
    auto manager = managerWith(
        { loggingMigration("first", log), loggingMigration("second", log), loggingMigration("third", log) });
    // The second of slack lets the comparison hold even if a run date were cut to whole seconds: a
    // run at 10:00:00.900 kept as 10:00:00 still lies after 09:59:59.900.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);

    launchOnce(*manager, store);

    EXPECT_EQ(log.calls(), (QStringList { "first", "second", "third" }));
    for (const QString name : { "first", "second", "third" }) {
        const RecordState record = recordNamed(store, name);
        EXPECT_TRUE(record.exists) << name.toStdString();
        EXPECT_GE(record.runDate, before) << name.toStdString();
    }
    EXPECT_EQ(recordCount(store), 3);
}

TEST(QMDataModelMigrationManager, a_recorded_migration_does_not_run_again)
{
    QMTestStore store;
    MigrationRunLog log;
    // Nothing here calls save, so the manager, working in a context of its own, can find this
    // record only if createRecord has already stored it.
    inFreshContext(store, [](platform::ManagedObjectContext& context) {
        ASSERT_TRUE(QMMigrationRecord::createRecord(QStringLiteral("second"), context).ok());
    });
    auto manager = managerWith({ loggingMigration("first", log), loggingMigration("second", log) });

    launchOnce(*manager, store);
    // By the second launch both names have a record, "second" from the setup and "first" from the
    // launch before, so the log must still hold a single entry.
    launchOnce(*manager, store);

    EXPECT_EQ(log.calls(), QStringList { "first" });
}

TEST(QMDataModelMigrationManager, a_failed_migration_leaves_no_record_and_runs_at_every_launch_until_it_succeeds)
{
    QMTestStore store;
    MigrationRunLog log;
    // Number of failures still to come. The block shares ownership of it, so the count carries
    // over from one launch to the next.
    auto failures = std::make_shared<std::atomic_int>(2);
    auto flaky = std::make_shared<QMDataModelMigration>(
        "flaky", [&log, failures](QMManagedObjectContext&, QMDataModelMigration::Completion completion) {
            log.record("flaky");
            // fetch_sub answers the value before the subtraction: the runs see 2, 1 and 0, so the
            // first two fail and the third succeeds.
            if (failures->fetch_sub(1) > 0)
                completion(testError("not yet"));
            else
                completion(std::nullopt);
        });
    auto manager = managerWith({ flaky, loggingMigration("after", log) });

    launchOnce(*manager, store);
    EXPECT_FALSE(recordNamed(store, "flaky").exists);
    EXPECT_TRUE(recordNamed(store, "after").exists) << "a failure must not stop the later migrations";

    launchOnce(*manager, store);
    EXPECT_FALSE(recordNamed(store, "flaky").exists);

    const QDateTime beforeSuccess = QDateTime::currentDateTime().addSecs(-1);
    launchOnce(*manager, store);
    const RecordState record = recordNamed(store, "flaky");
    EXPECT_TRUE(record.exists);
    EXPECT_GE(record.runDate, beforeSuccess);

    // The fourth launch must add nothing, as both migrations have records by now. The log
    // therefore reads: "flaky" and "after" from the first launch, then one "flaky" each from the
    // second and third.
    launchOnce(*manager, store);
    EXPECT_EQ(log.calls(), (QStringList { "flaky", "after", "flaky", "flaky" }));
}

TEST(QMDataModelMigrationManager, unsaved_changes_are_saved_with_the_record_only_on_success)
{
    for (const bool succeeds : { true, false }) {
        SCOPED_TRACE(succeeds ? "success" : "failure");
        // Declared inside the loop so that each outcome starts from an empty store; a tag or
        // record left by the success pass would spoil the failure pass.
        QMTestStore store;
        auto insertsTag = std::make_shared<QMDataModelMigration>(
            "insertsTag", [succeeds](QMManagedObjectContext& context, QMDataModelMigration::Completion completion) {
                // The tag is inserted on the context's own queue, and the wait makes sure it is
                // there before the completion is called. The block doesn't save, so the tag
                // reaches the store only if the manager saves the context.
                context.performAndWait(
                    [&] { QMTag::insertInManagedObjectContext(&context)->setName(QStringLiteral("Unsaved")); });
                // The explicit optional gives both branches of the conditional a common type.
                completion(succeeds ? std::nullopt : std::optional<QMError>(testError("failed")));
            });
        auto manager = managerWith({ insertsTag });

        launchOnce(*manager, store);

        // Both counts are read through fresh contexts: on success tag and record are stored
        // together, on failure neither is.
        EXPECT_EQ(countOf<QMTag>(store), succeeds ? 1 : 0);
        EXPECT_EQ(recordNamed(store, "insertsTag").exists, succeeds);
    }
}

TEST(QMDataModelMigrationManager, each_migration_gets_an_automated_private_context_with_author_Migration)
{
    QMTestStore store;
    // Filled in on the migration's queue and read by the test after launchOnce. The signal that
    // launchOnce waits for orders the writes before the reads, so no lock is needed.
    struct Seen {
        QString author;
        bool automated = false;
        bool privateQueue = false;
        QString queueName;
    };
    auto seen = std::make_shared<Seen>();
    auto inspect = std::make_shared<QMDataModelMigration>(
        "inspect", [seen](QMManagedObjectContext& context, QMDataModelMigration::Completion completion) {
            platform::OperationQueue* queue = platform::OperationQueue::current();
            // With no current queue the name stays empty, and the comparison at the end of the
            // test fails instead of a null pointer being read.
            seen->queueName = queue ? queue->name() : QString();
            seen->author = context.transactionAuthor();
            seen->automated = makesAutomatedChanges(context);
            seen->privateQueue
                = context.concurrencyType() == platform::ManagedObjectContextConcurrencyType::PrivateQueue;
            completion(std::nullopt);
        });
    auto manager = managerWith({ inspect });

    launchOnce(*manager, store);

    EXPECT_EQ(seen->author, QStringLiteral("Migration"));
    EXPECT_TRUE(seen->automated);
    EXPECT_TRUE(seen->privateQueue);
    EXPECT_EQ(seen->queueName, QStringLiteral("Migration"));
}

TEST(QMDataModelMigrationManager, migrations_run_one_at_a_time_even_when_a_block_completes_later)
{
    QMTestStore store;
    MigrationRunLog log;
    // The block returns at once, and its completion comes 200 ms later from another queue. A
    // manager that took the block's return for the end of the migration would log "next" before
    // "slow finished".
    auto slow = std::make_shared<QMDataModelMigration>(
        "slow", [&log](QMManagedObjectContext&, QMDataModelMigration::Completion completion) {
            log.record("slow started");
            // The completion is copied into the delayed work because the block's own parameter is
            // gone by then. The log is only borrowed, which relies on the test waiting for the
            // final callback.
            platform::DispatchQueue::global().after(std::chrono::milliseconds(200), [&log, completion] {
                log.record("slow finished");
                completion(std::nullopt);
            });
        });
    auto manager = managerWith({ slow, loggingMigration("next", log) });
    auto done = std::make_shared<Signal>();
    // Calls the manager directly instead of through launchOnce so that the callback can write to
    // the log as well, showing that it comes after the last migration.
    manager->performMigrationsIfNecessary(&store.coordinator(), [&log, done] {
        log.record("callback");
        done->fire();
    });
    ASSERT_TRUE(done->wait());

    EXPECT_EQ(log.calls(), (QStringList { "slow started", "slow finished", "next", "callback" }));
}

TEST(QMDataModelMigrationManager, eligibility_is_decided_for_every_migration_before_the_first_runs)
{
    QMTestStore store;
    MigrationRunLog log;
    // "writer" records "later" while running; "later" was already found
    // pending, so it still runs in this launch.
    auto writer = std::make_shared<QMDataModelMigration>(
        "writer", [&log](QMManagedObjectContext& context, QMDataModelMigration::Completion completion) {
            log.record("writer");
            // If the manager looked for a record just before each migration, it would find this
            // one, skip "later" and leave only "writer" in the log. The status is dropped on
            // purpose; the order of runs is what counts here.
            context.performAndWait([&] { (void)QMMigrationRecord::createRecord(QStringLiteral("later"), context); });
            completion(std::nullopt);
        });
    auto manager = managerWith({ writer, loggingMigration("later", log) });

    launchOnce(*manager, store);

    EXPECT_EQ(log.calls(), (QStringList { "writer", "later" }));
}

TEST(QMDataModelMigrationManager, the_same_name_registered_twice_runs_twice_and_leaves_one_record)
{
    QMTestStore store;
    MigrationRunLog log;
    // Neither copy has a record when eligibility is decided, so both are pending and both run. The
    // second success finds the record of the first and renews its date instead of adding another,
    // hence a count of 1.
    auto manager = managerWith({ loggingMigration("twice", log), loggingMigration("twice", log) });

    launchOnce(*manager, store);

    EXPECT_EQ(log.calls(), (QStringList { "twice", "twice" }));
    EXPECT_EQ(recordCount(store), 1);
}

// Sets each custom answer against what the records alone would give: "unwanted" has no record but
// is refused, "recordedButWanted" has one but is accepted. Only the second may run.
TEST(QMDataModelMigrationManager, custom_eligibility_alone_decides)
{
    QMTestStore store;
    MigrationRunLog log;
    inFreshContext(store, [](platform::ManagedObjectContext& context) {
        ASSERT_TRUE(QMMigrationRecord::createRecord(QStringLiteral("recordedButWanted"), context).ok());
    });
    auto unwanted = loggingMigration("unwanted", log);
    unwanted->setCustomEligibility([](platform::ManagedObjectContext&, const QMDataModelMigration&) { return false; });
    auto wanted = loggingMigration("recordedButWanted", log);
    QString askedName;
    // Keeps the name it was asked about, to show that the check receives the migration it was set
    // on.
    wanted->setCustomEligibility([&askedName](platform::ManagedObjectContext&, const QMDataModelMigration& migration) {
        askedName = migration.name();
        return true;
    });
    auto manager = managerWith({ unwanted, wanted });

    launchOnce(*manager, store);

    EXPECT_EQ(log.calls(), QStringList { "recordedButWanted" });
    EXPECT_EQ(askedName, QStringLiteral("recordedButWanted"));
}

TEST(QMDataModelMigrationManager, an_empty_list_still_calls_back_from_the_Migration_queue)
{
    QMTestStore store;
    auto manager = managerWith({});
    auto done = std::make_shared<Signal>();
    QString queueName;
    manager->performMigrationsIfNecessary(&store.coordinator(), [&queueName, done] {
        platform::OperationQueue* queue = platform::OperationQueue::current();
        // The placeholder tells a callback that ran outside any operation queue from one that ran
        // on a queue without a name.
        queueName = queue ? queue->name() : QStringLiteral("(none)");
        done->fire();
    });
    ASSERT_TRUE(done->wait());
    EXPECT_EQ(queueName, QStringLiteral("Migration"));
    // The limit of one operation belongs to the queue itself, so it can be checked without running
    // a migration.
    EXPECT_EQ(manager->operationQueue().maxConcurrentOperationCount(), 1);
}

TEST(QMDataModelMigrationManager, a_test_host_calls_back_at_once_and_runs_nothing)
{
    QMTestStore store;
    MigrationRunLog log;
    auto manager = managerWith({ loggingMigration("never", log) });
    // Replaces the check that managerWith installed, so the manager now takes itself to be in a
    // test host.
    manager->setTestingProcessCheck([] { return true; });
    bool calledBack = false;

    // A plain flag is enough here, without a signal or a wait, because the callback has to run on
    // this thread before the call returns.
    manager->performMigrationsIfNecessary(&store.coordinator(), [&calledBack] { calledBack = true; });

    EXPECT_TRUE(calledBack) << "the callback must run before performMigrationsIfNecessary returns";
    EXPECT_TRUE(log.calls().isEmpty());
    EXPECT_EQ(recordCount(store), 0);
}

TEST(QMDataModelMigrationManager, the_default_test_host_check_follows_the_mark_a_test_program_sets)
{
    QMTestStore store;
    MigrationRunLog log;
    // Made without managerWith, which would replace the default check that this test is about.
    auto manager = QMDataModelMigrationManager::createForTesting({ loggingMigration("never", log) });
    // The mark is shared by the whole process, so the earlier value is kept and put back to leave
    // other tests unaffected. Restoring it before the expectations works because the manager reads
    // it and calls back during the call.
    const bool wasMarked = isTestingProcess();
    setTestingProcess(true);
    bool calledBack = false;
    manager->performMigrationsIfNecessary(&store.coordinator(), [&calledBack] { calledBack = true; });
    setTestingProcess(wasMarked);

    EXPECT_TRUE(calledBack);
    EXPECT_TRUE(log.calls().isEmpty());
}

TEST(QMDataModelMigrationManager, migrations_added_later_are_appended_in_order)
{
    MigrationRunLog log;
    // No store is needed: the test reads the manager's list and launches nothing.
    auto manager = managerWith({ loggingMigration("core", log) });
    manager->addMigration(loggingMigration("app one", log));
    manager->addMigration(loggingMigration("app two", log));
    QStringList names;
    for (const auto& migration : manager->migrations())
        names.append(migration->name());
    EXPECT_EQ(names, (QStringList { "core", "app one", "app two" }));
}

TEST(QMDataModelMigration, description_names_the_class_address_and_name)
{
    QMDataModelMigration migration(QStringLiteral("Repair things"),
        [](QMManagedObjectContext&, QMDataModelMigration::Completion c) { c(std::nullopt); });
    QMVersionBasedDataModelMigration versioned(QStringLiteral("12"), QStringLiteral("v"),
        [](QMManagedObjectContext&, QMDataModelMigration::Completion c) { c(std::nullopt); });
    // The address differs from run to run, so it is matched as lowercase hex digits, while the
    // anchors hold the rest of the text to the exact form.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^<QMDataModelMigration: 0x[0-9a-f]+> Name: Repair things$"))
                    .match(migration.description())
                    .hasMatch())
        << migration.description().toStdString();
    // The class name in the text comes from the className override, so a subclass shows up under
    // its own name.
    EXPECT_TRUE(versioned.description().startsWith(QStringLiteral("<QMVersionBasedDataModelMigration: 0x")));
    EXPECT_EQ(versioned.version(), 12);
}

TEST(QMMigrationRecord, create_update_and_delete)
{
    QMTestStore store;
    inFreshContext(store, [](platform::ManagedObjectContext& context) {
        // A null QString counts as an empty name. The call must fail with its own error code and
        // leave no half-made record pending in the context.
        const QMStatus empty = QMMigrationRecord::createRecord(QString(), context);
        ASSERT_FALSE(empty.ok());
        EXPECT_TRUE(empty.error().is(QMMigrationRecordErrorDomain, QMMigrationRecordError::emptyName));
        EXPECT_FALSE(context.hasChanges());
        EXPECT_EQ(QMMigrationRecord::existingRecord(QStringLiteral("m"), context), nullptr);

        ASSERT_TRUE(QMMigrationRecord::createRecord(QStringLiteral("m"), context).ok());
        QMMigrationRecord* first = QMMigrationRecord::existingRecord(QStringLiteral("m"), context);
        ASSERT_NE(first, nullptr);
        const QDateTime firstDate = first->runDate();
        // Moves the date three days back so that a renewal can be seen: if the second createRecord
        // left the date alone, it would still be firstDate minus three days and the comparison
        // below would fail.
        first->setRunDate(firstDate.addDays(-3));
        ASSERT_TRUE(context.save().ok());

        ASSERT_TRUE(QMMigrationRecord::createRecord(QStringLiteral("m"), context).ok());
        // A context keeps one object for each stored row, so the same pointer means the record was
        // updated in place, not deleted and made anew.
        EXPECT_EQ(QMMigrationRecord::existingRecord(QStringLiteral("m"), context), first);
        EXPECT_GE(first->runDate(), firstDate) << "an existing record gets the new run date";
        EXPECT_EQ(
            QMMigrationFetch<QMMigrationRecord>(context, QMMigrationRecord::fetchRequest()).valueOr({}).size(), 1);

        QMMigrationRecord::deleteRecord(QStringLiteral("m"), context);
        // Deleting a name that has no record must pass quietly.
        QMMigrationRecord::deleteRecord(QStringLiteral("absent"), context);
        EXPECT_EQ(QMMigrationRecord::existingRecord(QStringLiteral("m"), context), nullptr);
    });
}
