// Fetching, purging and merging persistent history, and saving against
// concurrent writers with the in-memory-wins retry.

#include "HistoryTestSupport.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "MergeConflictRetry.h"
#include "platform/objectstore/history/HistoryConstants.h"
#include "platform/objectstore/store/HistoryRecorder.h"
#include "platform/objectstore/tests/ErrorExpectations.h"
#include "platform/testsupport/LetTimePass.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <thread>

using namespace platform;
using namespace historytest;

namespace {

// Builds the predicate "key op value": the key is read as a key path on each transaction and the
// value stands as a constant. The fetch tests put the result in a request's `fetchPredicate` to
// filter by author or bundle.
Predicate keyComparison(const QString& key, PredicateOperatorType op, const QVariant& value)
{
    return Predicate::comparison(Expression::keyPath(key), op, Expression::constant(value));
}

// Opens one store file with history enabled for each test. GoogleTest builds a new fixture object
// per test, so tokens and transactions don't carry over from one test to the next.
class HistoryFetch : public ::testing::Test {
protected:
    // The store is opened here rather than in a constructor because ASSERT_TRUE needs a void
    // function to return from. A fatal failure here also makes GoogleTest skip the test body.
    void SetUp() override
    {
        path = storetest::newStorePath("history-fetch");
        store = storetest::addStore(coordinator, path, historyOptions());
        ASSERT_TRUE(store);
    }

    // One save by a context with `author`, inserting one tag; its token.
    PersistentHistoryToken saveAs(const QString& author)
    {
        // A new context per call lets each save carry its own author. One insert and one save give
        // one transaction with exactly one change, which the range test below checks.
        auto context = newContext(coordinator, author);
        context->insertNewObjectForEntityForName(QStringLiteral("Tag"));
        const QMStatus saved = context->save();
        EXPECT_TRUE(saved.ok());
        // With no current token this yields a default token instead of reading an empty optional.
        // The failed expectation above doesn't stop the function, so this line must cope with that
        // case.
        return coordinator.currentPersistentHistoryToken().value_or(PersistentHistoryToken());
    }

    // Keeps the order of the transactions and any repeated author, so comparing the list checks
    // order and duplicates as well as membership.
    static QStringList authorsOf(const QList<PersistentHistoryTransaction>& transactions)
    {
        QStringList authors;
        for (const PersistentHistoryTransaction& t : transactions)
            authors.append(t.author);
        return authors;
    }

    // Kept as a member so that a derived fixture can open the same file through a second
    // coordinator.
    QString path;
    PersistentStoreCoordinator coordinator { storetest::journalModel() };
    std::shared_ptr<PersistentStore> store;
};

// Pins down the bounds of a fetch: the `after` token is exclusive and the `upTo` token inclusive,
// and a predicate narrows what lies between them.
TEST_F(HistoryFetch, selects_transactions_by_token_range_and_predicate)
{
    // A braced initializer list is evaluated left to right, so tokens[0] to tokens[3] follow the
    // order of the saves. "a" saves twice so that an author filter has to drop more than one
    // transaction.
    const QList<PersistentHistoryToken> tokens { saveAs("a"), saveAs("b"), saveAs("a"), saveAs("c") };
    const QString bundle = HistoryRecorder::processBundleIdentifier();
    struct Case {
        const char* name;
        // An empty optional leaves that end of the range open, or the fetch unfiltered.
        std::optional<PersistentHistoryToken> after;
        std::optional<PersistentHistoryToken> upTo;
        std::optional<Predicate> predicate;
        QStringList authors;
    };
    // For "between first and third", tokens[0] shuts out the first "a" and tokens[2] lets in the
    // second, so "b", "a" remain and "c" lies past the bound. All saves come from this process, so
    // "other bundles" finds nothing.
    const QList<Case> cases {
        { "everything", std::nullopt, std::nullopt, std::nullopt, { "a", "b", "a", "c" } },
        { "after the second", tokens[1], std::nullopt, std::nullopt, { "a", "c" } },
        { "after the last", tokens[3], std::nullopt, std::nullopt, {} },
        { "between first and third", tokens[0], tokens[2], std::nullopt, { "b", "a" } },
        { "other authors", std::nullopt, std::nullopt,
            keyComparison(PersistentHistoryAuthorKey, PredicateOperatorType::NotEqualTo, "a"), { "b", "c" } },
        { "other bundles", std::nullopt, std::nullopt,
            keyComparison(PersistentHistoryBundleIDKey, PredicateOperatorType::NotEqualTo, bundle), {} },
        { "this bundle after the first", tokens[0], std::nullopt,
            keyComparison(PersistentHistoryBundleIDKey, PredicateOperatorType::EqualTo, bundle), { "b", "a", "c" } },
    };
    for (const Case& c : cases) {
        PersistentHistoryChangeRequest request = PersistentHistoryChangeRequest::fetchHistoryAfterToken(c.after);
        request.upToToken = c.upTo;
        request.fetchPredicate = c.predicate;
        QMResult<PersistentHistoryResult> result = coordinator.executeHistoryRequest(request);
        ASSERT_TRUE(result.ok()) << c.name;
        EXPECT_EQ(authorsOf(result->transactions), c.authors) << c.name;
        // The filters pick whole transactions: one that matches still brings its single change
        // along.
        for (const PersistentHistoryTransaction& t : result->transactions)
            EXPECT_EQ(t.changes.size(), 1) << c.name;
    }
}

TEST_F(HistoryFetch, fetch_after_a_date_skips_older_transactions)
{
    saveAs("old");
    testsupport::letTimePassBlocked(
        std::chrono::milliseconds(20)); // the cut falls strictly between the two saves' times
    const QDateTime cut = QDateTime::currentDateTimeUtc();
    // Times are kept in whole milliseconds, so without this second wait "new" could get the same
    // time as the cut.
    testsupport::letTimePassBlocked(std::chrono::milliseconds(20));
    saveAs("new");
    QMResult<PersistentHistoryResult> result
        = coordinator.executeHistoryRequest(PersistentHistoryChangeRequest::fetchHistoryAfterDate(cut));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(authorsOf(result->transactions), QStringList { "new" });
}

// Deleting up to a token includes that token's own transaction. With saves 1, 2 and 3, a purge at
// t2 removes two and leaves "3".
TEST_F(HistoryFetch, deleting_history_removes_covered_transactions_and_expires_older_tokens)
{
    const PersistentHistoryToken t1 = saveAs("1");
    const PersistentHistoryToken t2 = saveAs("2");
    saveAs("3");

    QMResult<PersistentHistoryResult> deleted
        = coordinator.executeHistoryRequest(PersistentHistoryChangeRequest::deleteHistoryBeforeToken(t2));
    ASSERT_TRUE(deleted.ok());
    EXPECT_EQ(deleted->deletedCount, 2);
    EXPECT_EQ(authorsOf(fetchAfter(coordinator, std::nullopt)), QStringList { "3" });
    // t2 itself is gone from the history but still works as a starting point, because nothing
    // after it is missing.
    EXPECT_EQ(authorsOf(fetchAfter(coordinator, t2)), QStringList { "3" });

    // Transactions after t1 were deleted in part: a reader at t1 must learn it.
    QMResult<PersistentHistoryResult> expired
        = coordinator.executeHistoryRequest(PersistentHistoryChangeRequest::fetchHistoryAfterToken(t1));
    EXPECT_TRUE(storetest::failedWith(expired, QMCocoaErrorDomain, NSPersistentHistoryTokenExpiredError));

    // Numbers keep rising after a purge: a new save is after every old token.
    const PersistentHistoryToken t4 = saveAs("4");
    EXPECT_GT(t4, t2);

    // The bound lies one second ahead so that it is later than both remaining saves, "3" and "4",
    // hence a count of 2.
    QMResult<PersistentHistoryResult> byDate = coordinator.executeHistoryRequest(
        PersistentHistoryChangeRequest::deleteHistoryBeforeDate(QDateTime::currentDateTimeUtc().addSecs(1)));
    ASSERT_TRUE(byDate.ok());
    EXPECT_EQ(byDate->deletedCount, 2);
    EXPECT_TRUE(fetchAfter(coordinator, std::nullopt).isEmpty());
    // Emptying the history doesn't reset the position: the current token is still that of the last
    // save.
    EXPECT_EQ(coordinator.currentPersistentHistoryToken(), t4);
}

TEST_F(HistoryFetch, a_token_of_another_store_is_refused)
{
    saveAs("x");
    // A random identifier that doesn't match the open store's, written in upper case without
    // braces.
    const PersistentHistoryToken foreign(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), 0);
    for (const PersistentHistoryChangeRequest& request :
        { PersistentHistoryChangeRequest::fetchHistoryAfterToken(foreign),
            PersistentHistoryChangeRequest::deleteHistoryBeforeToken(foreign) }) {
        QMResult<PersistentHistoryResult> result = coordinator.executeHistoryRequest(request);
        EXPECT_TRUE(storetest::failedWith(result, QMCocoaErrorDomain, NSPersistentStoreIncompatibleSchemaError));
    }
    // The refused delete must not have touched the history, so the one saved transaction is still
    // there.
    EXPECT_EQ(fetchAfter(coordinator, std::nullopt).size(), 1);
}

// A second coordinator on the same file stands for another process.
class HistoryMerge : public HistoryFetch {
protected:
    // This override replaces the base version, so it has to call it. That call must come first,
    // since it sets `path` and creates the file the second coordinator then opens.
    void SetUp() override
    {
        HistoryFetch::SetUp();
        ASSERT_TRUE(storetest::addStore(writerCoordinator, path, historyOptions()));
    }
    // Uses the same model as the first coordinator, so both sides see the same entities in the
    // shared file.
    PersistentStoreCoordinator writerCoordinator { storetest::journalModel() };
};

// Covers one object of each kind: edited on both sides, edited only remotely, deleted remotely and
// inserted remotely.
TEST_F(HistoryMerge, merging_transactions_refreshes_held_objects_keeping_local_changes)
{
    auto local = newContext(coordinator, QStringLiteral("local"));
    QList<ManagedObject*> entries;
    for (int i = 0; i < 3; ++i) {
        entries.append(local->insertNewObjectForEntityForName(QStringLiteral("Entry")));
        entries.last()->setValueForKey(QStringLiteral("title"), QStringLiteral("title %1").arg(i));
        entries.last()->setValueForKey(QStringLiteral("body"), QStringLiteral("body %1").arg(i));
    }
    ASSERT_TRUE(local->save().ok());
    // Taken after the local save, so a fetch from here returns only what the remote context writes
    // next.
    const std::optional<PersistentHistoryToken> start = coordinator.currentPersistentHistoryToken();
    // IDs are taken once the rows exist, so the other coordinator can look them up. They also
    // allow ids[2] to be checked after its object has left the context.
    const QList<ManagedObjectID> ids { entries[0]->objectID(), entries[1]->objectID(), entries[2]->objectID() };
    entries[0]->setValueForKey(QStringLiteral("body"), QStringLiteral("mine")); // unsaved

    auto remote = newContext(writerCoordinator, QStringLiteral("remote"));
    ManagedObject* r0 = *remote->existingObjectWithID(ids[0]);
    ManagedObject* r1 = *remote->existingObjectWithID(ids[1]);
    ManagedObject* r2 = *remote->existingObjectWithID(ids[2]);
    // The title changes only remotely, while the body also has an unsaved local edit. The merge
    // should take the first and leave the second alone.
    r0->setValueForKey(QStringLiteral("title"), QStringLiteral("theirs"));
    r0->setValueForKey(QStringLiteral("body"), QStringLiteral("theirs"));
    r1->setValueForKey(QStringLiteral("count"), 5);
    remote->deleteObject(r2);
    ManagedObject* added = remote->insertNewObjectForEntityForName(QStringLiteral("Entry"));
    ASSERT_TRUE(remote->save().ok());

    // The observer's lambda writes to these lists by reference, so they are declared before it and
    // outlive it.
    QVariantList refreshed, removed;
    ObserverToken observer = local->notificationCenter().addObserver(
        ManagedObjectContextObjectsDidChangeNotification, local.get(), {}, [&](const Notification& n) {
            refreshed += n.userInfo.value(NSRefreshedObjectsKey).toList();
            removed += n.userInfo.value(NSDeletedObjectsKey).toList();
        });
    const auto fromOthers = keyComparison(PersistentHistoryAuthorKey, PredicateOperatorType::NotEqualTo, "local");
    const QList<PersistentHistoryTransaction> transactions = fetchAfter(coordinator, start, fromOthers);
    ASSERT_EQ(transactions.size(), 1);
    local->mergeChangesFromContextDidSaveNotification(transactions.first().objectIDNotification());

    EXPECT_EQ(entries[0]->valueForKey(QStringLiteral("title")).toString(), QStringLiteral("theirs"));
    EXPECT_EQ(entries[0]->valueForKey(QStringLiteral("body")).toString(), QStringLiteral("mine"));
    EXPECT_EQ(entries[1]->valueForKey(QStringLiteral("count")).toInt(), 5);
    // The remote deletion drops the object from the context, so entries[2] must not be used from
    // here on.
    EXPECT_EQ(local->objectRegisteredForID(ids[2]), nullptr);
    // The inserted object can be looked up by ID, yet the exact list below shows that it isn't
    // reported as refreshed.
    EXPECT_TRUE(local->existingObjectWithID(added->objectID()).ok());
    EXPECT_EQ(refreshed, (QVariantList { QVariant::fromValue(ids[0]), QVariant::fromValue(ids[1]) }));
    EXPECT_EQ(removed, QVariantList { QVariant::fromValue(ids[2]) });

    // The merged object saves without a conflict: its version moved on.
    ASSERT_TRUE(local->save().ok());
    // Reads the row from the store rather than the context, to show that the save wrote the local
    // body without undoing the remote title.
    const RowSnapshot row = storetest::rowOf(coordinator, ids[0]);
    EXPECT_EQ(row.values.value(QStringLiteral("title")).toString(), QStringLiteral("theirs"));
    EXPECT_EQ(row.values.value(QStringLiteral("body")).toString(), QStringLiteral("mine"));
}

// Calls the merge from a worker thread while this thread keeps serving the main queue, then checks
// the object the local context already held.
TEST_F(HistoryMerge, remote_context_save_merges_on_the_contexts_own_queue)
{
    auto local = newContext(coordinator);
    ManagedObject* entry = local->insertNewObjectForEntityForName(QStringLiteral("Entry"));
    entry->setValueForKey(QStringLiteral("title"), QStringLiteral("before"));
    ASSERT_TRUE(local->save().ok());
    const std::optional<PersistentHistoryToken> start = coordinator.currentPersistentHistoryToken();

    auto remote = newContext(writerCoordinator);
    (*remote->existingObjectWithID(entry->objectID()))
        ->setValueForKey(QStringLiteral("title"), QStringLiteral("after"));
    ASSERT_TRUE(remote->save().ok());
    const QList<PersistentHistoryTransaction> transactions = fetchAfter(coordinator, start);
    ASSERT_EQ(transactions.size(), 1);

    // Atomic because the worker sets it while this thread polls it.
    std::atomic<bool> done { false };
    std::thread worker([&] {
        ManagedObjectContext::mergeChangesFromRemoteContextSave(
            transactions.first().objectIDNotification().userInfo, { local.get() });
        done = true;
    });
    // The queue has to run before the join: joining first would leave it unserved while the worker
    // may be waiting on it. A timeout is only an EXPECT, because returning with the thread still
    // joinable would end the process.
    EXPECT_TRUE(runMainQueueUntil([&] { return done.load(); }, std::chrono::seconds(30)));
    worker.join();
    EXPECT_EQ(entry->valueForKey(QStringLiteral("title")).toString(), QStringLiteral("after"));
}

// Each case makes two contexts start from the same row, saves theirs first and then saves ours
// through the merging retry.
TEST_F(HistoryMerge, saving_against_a_concurrent_writer_keeps_both_sides_properties)
{
    struct Case {
        const char* name;
        QVariantMap theirs; // saved first by the other coordinator; empty map = they delete
        QVariantMap mine; // then saved here; empty map = we delete
        bool succeeds;
        QVariantMap stored; // the row afterwards; empty = gone
    };
    // In "same property" the row starts as title "t", body "b". They store title "theirs" and
    // count 7, then we store title "mine". Our title wins, their count stays and the untouched
    // body is still "b". Updating a row they deleted is the one case that fails; deleting it again
    // succeeds.
    const QList<Case> cases {
        { "different properties", { { "title", "theirs" } }, { { "body", "mine" } }, true,
            { { "title", "theirs" }, { "body", "mine" } } },
        { "same property: in memory wins", { { "title", "theirs" }, { "count", 7 } }, { { "title", "mine" } }, true,
            { { "title", "mine" }, { "count", 7 }, { "body", "b" } } },
        { "we update what they deleted", {}, { { "title", "mine" } }, false, {} },
        { "both delete", {}, {}, true, {} },
        { "we delete what they updated", { { "title", "theirs" } }, {}, true, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one store, so each seeds its own row.
        auto seed = newContext(coordinator);
        ManagedObject* object = seed->insertNewObjectForEntityForName(QStringLiteral("Entry"));
        object->setValueForKey(QStringLiteral("title"), QStringLiteral("t"));
        object->setValueForKey(QStringLiteral("body"), QStringLiteral("b"));
        ASSERT_TRUE(seed->save().ok());
        const ManagedObjectID id = object->objectID();

        auto mineContext = newContext(coordinator);
        // Our object is looked up before their save, so our context starts from the older row.
        // Looking it up afterwards would leave no conflict to merge.
        ManagedObject* mine = *mineContext->existingObjectWithID(id);
        auto theirsContext = newContext(writerCoordinator);
        ManagedObject* theirs = *theirsContext->existingObjectWithID(id);
        if (c.theirs.isEmpty())
            theirsContext->deleteObject(theirs);
        for (auto it = c.theirs.begin(); it != c.theirs.end(); ++it)
            theirs->setValueForKey(it.key(), it.value());
        ASSERT_TRUE(theirsContext->save().ok());

        if (c.mine.isEmpty())
            mineContext->deleteObject(mine);
        for (auto it = c.mine.begin(); it != c.mine.end(); ++it)
            mine->setValueForKey(it.key(), it.value());
        const QMStatus saved = saveMergingConflicts(*mineContext);
        EXPECT_EQ(saved.ok(), c.succeeds);
        if (!saved.ok()) {
            EXPECT_TRUE(storetest::failedWith(saved, QMCocoaErrorDomain, NSManagedObjectMergeError));
        }

        const RowSnapshot row = storetest::rowOf(coordinator, id);
        // A deleted row comes back as a snapshot with an invalid object ID, so this checks both
        // that kept rows exist and that deleted ones are gone.
        EXPECT_EQ(row.objectID.isValid(), !c.stored.isEmpty());
        // Only the listed properties are compared, as strings, so the number 7 and its stored form
        // match whatever their variant types. With an empty map the loop does nothing.
        for (auto it = c.stored.begin(); it != c.stored.end(); ++it)
            EXPECT_EQ(row.values.value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
    }
}

} // namespace
