// The two bases of the sync operations, the block operation and the small
// operations that clear or save one entry's sync state.

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/sync/NetServices/QMAsynchronousSyncOperation.h"
#include "core/sync/Sync/Operations/QMBlockOperation.h"
#include "core/sync/Sync/Operations/QMSyncClearEntrySyncStateOperation.h"
#include "core/sync/Sync/Operations/QMSyncClearRemoteEntryOperation.h"
#include "core/sync/Sync/Operations/QMSyncSaveOperation.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/dispatch/OperationQueue.h"

#include <gtest/gtest.h>

#include <atomic>

using platform::ManagedObjectContext;

namespace {

// main() returns without finishing, so the operation stays in the executing state until the test
// calls markFinished(). That makes the time between cancelling and finishing observable.
class WaitingSyncOperation : public QMAsynchronousSyncOperation {
public:
    using QMAsynchronousSyncOperation::QMAsynchronousSyncOperation;
    const char* typeName() const override { return "WaitingSyncOperation"; }
    // Set by main() on the queue's thread, read by the test.
    std::atomic<ManagedObjectContext*> seenContext { nullptr };

protected:
    void main() override
    {
        markExecuting();
        // Stored after markExecuting(), so a test that sees the pointer can rely on the executing
        // state being set.
        seenContext = &context();
    }
};

// One remote entry "E1" of remote journal "J1", saved, with sync state.
struct RemoteEntryFixture {
    QMTestStore store;
    // Refers into the store, which is therefore declared first and outlives it.
    ManagedObjectContext& context = store.mainContext();
    QMRemoteEntry* remoteEntry = nullptr;

    RemoteEntryFixture()
    {
        QMRemoteJournal* journal = QMRemoteJournal::journalWithID(QStringLiteral("J1"), context, true);
        remoteEntry = QMRemoteEntry::insertInManagedObjectContext(&context);
        remoteEntry->setUuid(QStringLiteral("E1"));
        remoteEntry->setJournal(journal);
        remoteEntry->setRevisionID(qint64(7));
        remoteEntry->setChangeID(QStringLiteral("C7"));
        // Saving leaves the context without changes, so hasChanges() in the tests tells whether
        // the operation itself touched something.
        QMTestStore::save(context);
    }
};

// expectChange says whether the operation should have an effect; both tests derive all their
// expectations from it.
struct ClearCase {
    const char* name;
    QMSyncEntryIdentifier identifier;
    bool cancelled;
    bool expectChange;
};

class QMSyncClearOperationTable : public ::testing::TestWithParam<ClearCase> { };

// Journal and entry must both match, so each of them is wrong once. The last case names the right
// record and is held back by the cancellation alone.
const ClearCase kClearCases[] = {
    { "matching", { QStringLiteral("J1"), QStringLiteral("E1") }, false, true },
    { "otherJournal", { QStringLiteral("J2"), QStringLiteral("E1") }, false, false },
    { "otherEntry", { QStringLiteral("J1"), QStringLiteral("E2") }, false, false },
    { "cancelled", { QStringLiteral("J1"), QStringLiteral("E1") }, true, false },
};

} // namespace

TEST_P(QMSyncClearOperationTable, clearing_the_remote_entry_deletes_only_its_record)
{
    const ClearCase& c = GetParam();
    RemoteEntryFixture f;
    auto operation = std::make_shared<QMSyncClearRemoteEntryOperation>(c.identifier, f.context);
    if (c.cancelled)
        operation->cancel();
    operation->start();

    EXPECT_TRUE(operation->isFinished());
    EXPECT_EQ(f.remoteEntry->isDeleted(), c.expectChange);
    // The deletion stays pending in the context, because the operation does not save.
    EXPECT_EQ(f.context.hasChanges(), c.expectChange);
}

TEST_P(QMSyncClearOperationTable, clearing_the_sync_state_keeps_the_record_without_revision_and_change)
{
    const ClearCase& c = GetParam();
    RemoteEntryFixture f;
    auto operation = std::make_shared<QMSyncClearEntrySyncStateOperation>(c.identifier, f.context);
    if (c.cancelled)
        operation->cancel();
    operation->start();

    EXPECT_FALSE(f.remoteEntry->isDeleted());
    // In the cases without effect the record keeps revision 7 and "C7"; in the matching case both
    // are gone while the record stays.
    EXPECT_EQ(f.remoteEntry->revisionID().has_value(), !c.expectChange);
    EXPECT_EQ(f.remoteEntry->changeID().isNull(), c.expectChange);
    EXPECT_EQ(f.context.hasChanges(), c.expectChange);
}

// The test framework accepts only letters, digits and underscores in these names, which is why the
// cases are called "otherJournal" and not "other journal".
INSTANTIATE_TEST_SUITE_P(Cases, QMSyncClearOperationTable, ::testing::ValuesIn(kClearCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QMSyncSaveOperation, schedules_a_throttled_save_only_for_a_changed_context)
{
    RemoteEntryFixture f;
    auto idle = std::make_shared<QMSyncSaveOperation>(f.context);
    idle->start();
    EXPECT_TRUE(idle->isFinished());
    // A scheduled save leaves its marks in the user info of the context, so their absence shows
    // that nothing was scheduled.
    EXPECT_FALSE(f.context.userInfo().contains(QMSaveThrottleKeepAliveKey));
    EXPECT_FALSE(f.context.userInfo().contains(QMSaveThrottleKey));

    // Left unsaved on purpose: this pending change is what gives the second operation a reason to
    // schedule a save.
    f.remoteEntry->setChangeID(QStringLiteral("C8"));
    auto save = std::make_shared<QMSyncSaveOperation>(f.context);
    save->start();
    EXPECT_TRUE(f.context.userInfo().contains(QMSaveThrottleKeepAliveKey));
    // The scheduled save is still waiting at this point, and it must not fire once the fixture and
    // its context are gone.
    cancelThrottledSave(f.context);
}

TEST(QMAsynchronousSyncOperation, a_cancelled_running_operation_stays_unfinished_until_it_finishes_itself)
{
    QMTestStore store;
    auto context = std::shared_ptr<ManagedObjectContext>(store.newPrivateContext());
    auto operation = std::make_shared<WaitingSyncOperation>(context);
    EXPECT_TRUE(operation->isAsynchronous());
    EXPECT_EQ(&operation->context(), context.get());

    platform::OperationQueue queue;
    // With one operation at a time the follower can run only after the first has finished, which
    // makes it a witness for the queue's view of that.
    queue.setMaxConcurrentOperationCount(1);
    queue.addOperation(operation);
    std::atomic<bool> followerRan { false };
    queue.addOperation([&] { followerRan = true; });
    // Executing is set before main() runs; wait for main() itself.
    ASSERT_TRUE(platform::runMainQueueUntil(
        [&] { return operation->seenContext.load() != nullptr; }, std::chrono::seconds(30)));
    EXPECT_TRUE(operation->isExecuting());
    EXPECT_EQ(operation->seenContext.load(), context.get());

    operation->cancel();
    EXPECT_TRUE(operation->isCancelled());
    // Cancelling sets a flag and no more. The operation still occupies the queue, so the follower
    // has not run either.
    EXPECT_FALSE(operation->isFinished());
    EXPECT_FALSE(followerRan.load());

    operation->markFinished();
    // The follower runs on the queue's thread once the first operation is finished, so its flag is
    // read only after both are done.
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(operation->isFinished());
    EXPECT_FALSE(operation->isExecuting());
    EXPECT_TRUE(followerRan.load());
}

TEST(QMAsynchronousSyncOperation, holds_a_shared_context_alive)
{
    QMTestStore store;
    std::weak_ptr<ManagedObjectContext> weak;
    std::shared_ptr<WaitingSyncOperation> operation;
    {
        // The inner scope drops the test's own reference, leaving the operation as the owner that
        // keeps the context alive.
        auto context = std::shared_ptr<ManagedObjectContext>(store.newPrivateContext());
        weak = context;
        operation = std::make_shared<WaitingSyncOperation>(context);
    }
    EXPECT_FALSE(weak.expired());
    operation.reset();
    // Expiry at this point shows that the operation does not leave a further reference behind.
    EXPECT_TRUE(weak.expired());
}

TEST(QMBlockOperation, runs_its_block_once_on_the_queue)
{
    int runs = 0;
    // The block counts in a local variable by reference; waiting for the queue before reading it
    // makes that valid without an atomic.
    auto operation = QMBlockOperation::create([&] { ++runs; });
    operation->setName(QStringLiteral("backgroundURLSessionHandler"));
    platform::OperationQueue queue;
    queue.addOperation(operation);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(operation->isFinished());
    EXPECT_FALSE(operation->isAsynchronous());
}
