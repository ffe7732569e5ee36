// Throttled saving, fetching and counting off the caller's queue, visible
// changes of other contexts' saves and detached objects.

#include "core/services/DataModel/QMDataModel.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMContextChanges.h"
#include "core/model/Store/QMContextFetching.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/ManagedObjects/QMDetachedObjects.h"
#include "core/foundation/Scheduling/QMBackgroundTask.h"
#include "core/foundation/Scheduling/QMBlockThrottle.h"

#include "LogCapture.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/testsupport/WaitUntil.h"
#include "platform/dispatch/MainQueueRunner.h"
#include "platform/testsupport/LetTimePass.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <functional>

using namespace platform;

namespace {

// Runs the main queue until `done` holds; the timeout only guards against
// hangs.
bool pumpUntil(const std::function<bool()>& done)
{
    // False means the time ran out before `done` held, which is why callers assert on the result.
    return runMainQueueUntil(done, testsupport::kWaitLimit);
}

// Counts did-save notifications of one context.
struct ContextSaveCounter {
    // The observer captures `this`, so a counter has to stay where it was built. Create it before
    // the save it should count, as earlier saves are missed.
    explicit ContextSaveCounter(ManagedObjectContext& context)
        : token(NotificationCenter::defaultCenter().addObserver(
            ManagedObjectContextDidSaveNotification, &context, Executor {}, [this](const Notification&) { ++saves; }))
    {
    }
    // Atomic because the notification may arrive on the context's queue while the test's thread
    // reads the count. It is declared before the token, so it is initialised before the observer
    // is added and destroyed after the token.
    std::atomic<int> saves { 0 };
    ObserverToken token;
};

// The store helpers work on any entity; the tests store tags of the
// shipped model by entity and key name.
const QString shippedTagNameKey = QStringLiteral("name");

// Leaves the tag unsaved. Call it on the context's own queue, which for the main context is the
// main thread; the object belongs to the context, not to the caller.
ManagedObject* insertTag(ManagedObjectContext& context, const QString& name)
{
    ManagedObject* tag = context.insertNewObjectForEntityForName(QStringLiteral("Tag"));
    tag->setValueForKey(shippedTagNameKey, name);
    return tag;
}

} // namespace

TEST(ContextThrottledSave, bursts_coalesce_into_one_save_with_one_background_task)
{
    QMTestStore store;
    auto context = store.newPrivateContext();
    ContextSaveCounter counter(*context);
    // The register of background tasks is shared by the whole process, so the tests compare with
    // the number found at the start and do not expect zero.
    const int tasksBefore = QMBackgroundTask::registeredTaskIdentifiers().size();
    context->performAndWait([&] {
        setThrottledSaveInterval(*context, 0.2);
        // All five requests are made in one block that holds the context's queue. Even if the
        // throttle runs at once for the first, its save can't start until the block ends, and by
        // then all five tags are there to be saved together.
        for (int i = 0; i < 5; ++i) {
            insertTag(*context, QStringLiteral("tag %1").arg(i));
            saveThrottled(*context);
        }
        EXPECT_TRUE(context->userInfo().contains(QMSaveThrottleKeepAliveKey));
        // Five requests add one task, not five: the task covers the outstanding save, however
        // often it is asked for.
        EXPECT_EQ(QMBackgroundTask::registeredTaskIdentifiers().size(), tasksBefore + 1);
    });
    ASSERT_TRUE(pumpUntil([&] { return counter.saves >= 1; }));
    // A second save would need a further run of the throttle: once none is
    // pending, and the context has done what the last run queued on it, every
    // save there is going to be has been made.
    std::shared_ptr<QMBlockThrottle> throttle;
    context->performAndWait([&] { throttle = getOrCreateSaveThrottle(*context); });
    ASSERT_TRUE(pumpUntil([&] { return !throttle->isScheduled(); }));
    // An empty block works as a barrier: by the time it has run, the work queued on the context
    // before it is done.
    context->performAndWait([] {});
    EXPECT_EQ(counter.saves, 1);
    context->performAndWait([&] {
        EXPECT_FALSE(context->hasChanges());
        // The keep-alive entry and the task entry last only as long as a save is outstanding. If
        // either stayed behind, the context or the background task would be held on to after the
        // work was done.
        EXPECT_FALSE(context->userInfo().contains(QMSaveThrottleKeepAliveKey));
        EXPECT_FALSE(context->userInfo().contains(QMSaveThrottleBackgroundTaskKey));
    });
    EXPECT_EQ(QMBackgroundTask::registeredTaskIdentifiers().size(), tasksBefore);
}

TEST(ContextThrottledSave, cancel_prevents_the_save_and_releases_the_context)
{
    QMTestStore store;
    auto context = store.newPrivateContext();
    ContextSaveCounter counter(*context);
    context->performAndWait([&] {
        setThrottledSaveInterval(*context, 0.05);
        // The first request of an idle throttle runs at once; this one
        // makes the next wait its interval.
        insertTag(*context, QStringLiteral("saved"));
        saveThrottled(*context);
    });
    ASSERT_TRUE(pumpUntil([&] { return counter.saves >= 1; }));
    context->performAndWait([&] {
        // A longer interval than the first leaves time to cancel before the save is due.
        // Requesting and cancelling in the same block also keeps the context's queue busy, so no
        // save can slip in between.
        setThrottledSaveInterval(*context, 0.3);
        insertTag(*context, QStringLiteral("kept unsaved"));
        saveThrottled(*context);
        cancelThrottledSave(*context);
        EXPECT_FALSE(context->userInfo().contains(QMSaveThrottleKeepAliveKey));
        EXPECT_FALSE(context->userInfo().contains(QMSaveThrottleBackgroundTaskKey));
    });
    testsupport::letTimePassBlocked(std::chrono::milliseconds(800)); // past the cancelled save's time: it must not come
    // The one save counted is the first, uncancelled one. Cancelling drops the request but not the
    // data: the second tag is still a pending change.
    EXPECT_EQ(counter.saves, 1);
    context->performAndWait([&] { EXPECT_TRUE(context->hasChanges()); });
}

TEST(ContextThrottledSave, a_main_context_destroyed_while_its_save_is_due_does_not_hang)
{
    // A generous watchdog only: the fault this guards against is a hang.
    std::atomic<bool> finished = false;
    // A hang can't fail an expectation, since the test would never get that far. A second thread
    // therefore waits for the flag and ends the process with a message if it never comes.
    std::thread watchdog([&finished] {
        if (!testsupport::waitUntil([&finished] { return finished.load(); })) {
            std::fputs("the main context's destruction waited for its own throttled save\n", stderr);
            std::abort();
        }
    });
    {
        // The inner scope makes the store and its main context go away at the closing brace,
        // before `finished` is set; that destruction is the step being watched.
        QMTestStore store;
        ManagedObjectContext& main = store.mainContext();
        insertTag(main, QStringLiteral("due"));
        // An idle throttle runs at once, on a worker; the save it asks for
        // belongs on the main queue, which stays busy until the context goes.
        getOrCreateSaveThrottle(main)->scheduleWork();
        testsupport::letTimePassBlocked(std::chrono::milliseconds(300)); // gives the worker time to ask for the save
    }
    finished = true;
    // A thread must be joined before its object is destroyed, or the program terminates. Setting
    // the flag first lets the watchdog return promptly.
    watchdog.join();
    // Whatever is still queued on the main queue runs now, with the context already gone, and not
    // in the middle of a later test.
    DispatchQueue::drainMainQueue();
}

TEST(ContextThrottledSave, a_store_freed_while_a_save_is_queued_leaves_the_save_to_find_no_store)
{
    // Held by pointer so that the store can be freed in the middle of the test while the shared
    // pointer below keeps the context alive.
    auto store = std::make_unique<QMTestStore>();
    std::shared_ptr<ManagedObjectContext> context = store->newPrivateContext();
    const int tasksBefore = QMBackgroundTask::registeredTaskIdentifiers().size();
    std::atomic<bool> asked = false;
    std::atomic<bool> storeFreed = false;
    // The context's queue is held until the store has gone, so the save the
    // throttle queues there can only run after it.
    context->perform([&] {
        insertTag(*context, QStringLiteral("unsaved"));
        saveThrottled(*context);
        asked = true;
        EXPECT_TRUE(testsupport::waitUntil([&] { return storeFreed.load(); }));
    });
    // The store may go only after the save has been asked for. With no store at the time of the
    // request nothing would be scheduled, and the case would not arise.
    ASSERT_TRUE(testsupport::waitUntil([&] { return asked.load(); }));
    store.reset();
    // Set only once the reset has returned. Releasing the context's queue earlier could let the
    // save run while the store still exists.
    storeFreed = true;
    // Such a save writes nothing and posts no notification to wait for, so the removal of the
    // keep-alive entry is taken as the sign that it has run.
    const auto saveRan = [&] {
        bool ran = false;
        context->performAndWait([&] { ran = !context->userInfo().contains(QMSaveThrottleKeepAliveKey); });
        return ran;
    };
    ASSERT_TRUE(pumpUntil(saveRan)) << "the queued save never ran";
    context->performAndWait([&] {
        EXPECT_EQ(context->persistentStoreCoordinator(), nullptr);
        // The tag is not lost: with no coordinator left it can't be stored and stays a pending
        // change. The background task still has to be given back, or it would remain registered
        // for good.
        EXPECT_TRUE(context->hasChanges());
        EXPECT_FALSE(context->userInfo().contains(QMSaveThrottleBackgroundTaskKey));
    });
    EXPECT_EQ(QMBackgroundTask::registeredTaskIdentifiers().size(), tasksBefore);
}

TEST(ContextThrottledSave, without_a_store_nothing_is_scheduled)
{
    // A coordinator with a model but no store added to it. Empty user information afterwards means
    // that the request left no throttle, keep-alive entry or task behind.
    PersistentStoreCoordinator coordinator(QMTestStore::model());
    ManagedObjectContext context(ManagedObjectContextConcurrencyType::PrivateQueue);
    context.setPersistentStoreCoordinator(&coordinator);
    context.performAndWait([&] {
        saveThrottled(context);
        EXPECT_TRUE(context.userInfo().isEmpty());
    });
}

TEST(ContextThrottledSave, a_context_without_merge_policy_is_logged_with_the_call_stack_and_still_saved)
{
    const QString prefix = QStringLiteral("Merge policy is nil. This is likely to crash. ");
    // Only a missing policy is logged. Error is a policy like any other, even though it resolves
    // no conflicts, so it must stay silent.
    const struct {
        MergePolicy policy;
        bool logged;
    } cases[] = {
        { MergePolicy::None, true },
        { MergePolicy::Error, false },
        { MergePolicy::MergeByPropertyObjectTrump, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.policy));
        QMTestStore store;
        auto context = store.newPrivateContext();
        ContextSaveCounter counter(*context);
        storeside::LogCapture log;
        context->performAndWait([&] {
            context->setMergePolicy(c.policy);
            setThrottledSaveInterval(*context, 0.05);
            insertTag(*context, QStringLiteral("tag"));
            saveThrottled(*context);
        });
        // Waited for in every case, including the one without a policy: the message is a warning
        // and does not stop the save.
        ASSERT_TRUE(pumpUntil([&] { return counter.saves >= 1; }));
        QStringList lines;
        // Keeps what follows the prefix, which is the call stack, so that the checks below look at
        // the frames alone.
        for (const platform::LogMessage& m : log.records()) {
            if (m.message.startsWith(prefix))
                lines.append(m.message.mid(prefix.size()));
        }
        if (!c.logged) {
            EXPECT_TRUE(lines.isEmpty()) << lines.join(' ').toStdString();
            continue;
        }
        ASSERT_EQ(lines.size(), 1);
        // The stack names the caller, one frame a line.
        EXPECT_GE(lines.first().count(QLatin1Char('\n')), 2) << lines.first().toStdString();
        EXPECT_TRUE(lines.first().contains(QStringLiteral("saveThrottled"))) << lines.first().toStdString();
        for (const platform::LogMessage& m : log.records()) {
            if (m.message.startsWith(prefix)) {
                EXPECT_EQ(m.flag, static_cast<unsigned long>(QMLogFlagError));
            }
        }
    }
}

TEST(ContextFetching, object_requests_come_back_as_the_receivers_objects_and_others_pass_through)
{
    QMTestStore store;
    QMManagedObjectContext& main = store.mainContext();
    insertTag(main, QStringLiteral("a"));
    insertTag(main, QStringLiteral("b"));
    // The fetch runs off this context's queue, so the tags are saved first to be found in the
    // store and not only in this context.
    QMTestStore::save(main);

    FetchRequest request;
    request.entityName = QStringLiteral("Tag");
    std::optional<FetchRequestResult> objects;
    bool objectsDone = false;
    qm_executeFetchRequest(main, request, [&](std::optional<FetchRequestResult> result, std::optional<QMError> error) {
        // The completion comes on the main thread, the main context's own queue. Plain variables
        // are therefore enough for the results: pumpUntil runs the callback and reads the flag on
        // the same thread.
        EXPECT_TRUE(DispatchQueue::isMainThread());
        EXPECT_FALSE(error.has_value());
        objects = std::move(result);
        objectsDone = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return objectsDone; }));
    // Any change to the request that the fetch needs along the way has to be made on a copy, since
    // the caller may use its request again, as this test does.
    EXPECT_EQ(request.resultType, FetchRequestResultType::ManagedObjects) << "the caller's request changed";
    ASSERT_TRUE(objects.has_value());
    ASSERT_EQ(objects->objects.size(), 2);
    // Objects may be used only with the context they belong to, so results fetched elsewhere have
    // to be handed over as the receiver's own objects.
    for (ManagedObject* object : objects->objects)
        EXPECT_EQ(object->managedObjectContext(), &main);

    // Rows of plain values belong to no context and need no handing over, so they arrive as they
    // were fetched, and the list of objects stays empty.
    FetchRequest dictionaries = request;
    dictionaries.resultType = FetchRequestResultType::Dictionaries;
    dictionaries.propertiesToFetch = { shippedTagNameKey };
    std::optional<FetchRequestResult> rows;
    bool rowsDone = false;
    qm_executeFetchRequest(main, dictionaries, [&](std::optional<FetchRequestResult> result, std::optional<QMError>) {
        rows = std::move(result);
        rowsDone = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return rowsDone; }));
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->dictionaries.size(), 2);
    EXPECT_TRUE(rows->objects.isEmpty());
}

TEST(ContextFetching, counts_report_in_order_and_stop_at_the_first_failure)
{
    QMTestStore store;
    QMManagedObjectContext& main = store.mainContext();
    insertTag(main, QStringLiteral("a"));
    QMTestStore::save(main);
    FetchRequest tags;
    tags.entityName = QStringLiteral("Tag");
    FetchRequest entries;
    entries.entityName = QStringLiteral("Entry");
    FetchRequest broken;
    broken.entityName = QStringLiteral("NoSuchEntity");

    struct Case {
        const char* name;
        QList<FetchRequest> requests;
        std::optional<QList<qint64>> counts;
    };
    // With one tag and no entries stored, asking for tags, entries and tags again gives 1, 0, 1:
    // one count for each request, repeats included. In the last row the tags could be counted, but
    // the failure after them discards that count too.
    const QList<Case> cases = {
        { "empty list", {}, QList<qint64> {} },
        { "in order", { tags, entries, tags }, QList<qint64> { 1, 0, 1 } },
        { "failure", { tags, broken }, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool done = false;
        std::optional<QList<qint64>> counts;
        std::optional<QMError> error;
        qm_countsForFetchRequests(main, c.requests, [&](std::optional<QList<qint64>> result, std::optional<QMError> e) {
            counts = result;
            error = e;
            done = true;
        });
        ASSERT_TRUE(pumpUntil([&] { return done; }));
        EXPECT_EQ(counts, c.counts);
        // Either the counts or an error is delivered, not both. An empty list of requests is a
        // success with an empty result, not a missing one.
        EXPECT_EQ(error.has_value(), !c.counts.has_value());
    }

    bool done = false;
    qint64 count = 0;
    qm_countForFetchRequest(main, broken, [&](qint64 value, std::optional<QMError> error) {
        count = value;
        EXPECT_TRUE(error.has_value());
        done = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    // The two ways of counting report failure differently: this one gives QMNotFoundCount along
    // with an error, while the safe count answers 0, which a caller can't tell from an entity
    // without objects.
    EXPECT_EQ(count, QMNotFoundCount);
    EXPECT_EQ(safeCountForFetchRequest(main, broken), 0u);
}

TEST(ContextFetching, delete_all_instances_deletes_without_saving)
{
    QMTestStore store;
    QMManagedObjectContext& main = store.mainContext();
    insertTag(main, QStringLiteral("a"));
    insertTag(main, QStringLiteral("b"));
    QMTestStore::save(main);
    qm_deleteAllInstancesOfEntity(main, QStringLiteral("Tag"));
    EXPECT_EQ(main.deletedObjects().size(), 2);
    FetchRequest tags;
    tags.entityName = QStringLiteral("Tag");
    // The main context already leaves out its own pending deletions and counts 0, while a second
    // context, which sees only what is stored, still counts 2. The caller has to save to make the
    // deletion last.
    EXPECT_EQ(safeCountForFetchRequest(main, tags), 0u);
    auto other = store.newPrivateContext();
    other->performAndWait([&] { EXPECT_EQ(safeCountForFetchRequest(*other, tags), 2u); });
}

TEST(ContextChanges, visible_changes_depend_on_who_saved_and_what)
{
    // Replaces a check that holds for the whole process, so it has to be in place before the
    // in-memory model is prepared and is put back at the end for the tests that follow.
    QMDataModel::setTestingProcessCheck([] { return true; });
    std::shared_ptr<QMDataModel> model = QMDataModel::prepareInMemoryStoreForTesting(true);
    ASSERT_TRUE(model);
    QMManagedObjectContext& main = model->mainContext();
    auto storeContext = model->contextWithConcurrencyType(ManagedObjectContextConcurrencyType::PrivateQueue);
    auto childOfMain = model->contextWithConcurrencyType(ManagedObjectContextConcurrencyType::PrivateQueue);
    childOfMain->setParentContext(&main);
    auto grandchild = std::make_unique<QMManagedObjectContext>(ManagedObjectContextConcurrencyType::PrivateQueue);
    grandchild->setParentContext(childOfMain.get());
    auto childOfOther = std::make_unique<QMManagedObjectContext>(ManagedObjectContextConcurrencyType::PrivateQueue);
    childOfOther->setParentContext(storeContext.get());
    // A separate store with contexts of its own, for a save that can't concern the model's main
    // context.
    QMTestStore foreign;

    // The listed value is a plain number, not an object. A visible answer can therefore depend
    // only on the list having something in it, not on what the objects are.
    const QVariantMap changes { { NSInsertedObjectsKey, QVariantList { QVariant(1) } } };
    struct Case {
        const char* name;
        ManagedObjectContext* saver;
        ManagedObjectContext* receiver;
        QVariantMap userInfo;
        bool visible;
    };
    // A save moves changes up one level. The main context and its descendants see what
    // `storeContext` or the main context saves, but a child of `storeContext` saves only into its
    // parent, and the main context sees nothing until that parent saves in turn.
    const QList<Case> cases = {
        { "own save", &main, &main, changes, false },
        { "another store", &foreign.mainContext(), &main, changes, false },
        { "nothing listed", storeContext.get(), &main, {}, false },
        { "saved to the store", storeContext.get(), &main, changes, true },
        { "parent saved into its child", &main, childOfMain.get(), changes, true },
        { "grandparent saved", &main, grandchild.get(), changes, true },
        { "child of another context", childOfOther.get(), &main, changes, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The notification is built by hand and nothing is saved, so each row picks its own saver,
        // receiver and contents.
        const Notification notification { ManagedObjectContextDidSaveNotification, c.saver, c.userInfo };
        EXPECT_EQ(qm_saveNotificationContainsVisibleChanges(*c.receiver, notification), c.visible);
    }
    EXPECT_TRUE(isQuillmarkContext(*childOfMain));
    EXPECT_FALSE(isQuillmarkContext(foreign.mainContext()));
    // The answer follows the shared data model: the same main context counted as one of its
    // contexts a moment ago and no longer does once the model is unset.
    QMDataModel::setSharedDataModel(nullptr);
    EXPECT_FALSE(isQuillmarkContext(main));
    QMDataModel::setTestingProcessCheck({});
    // Children go before their parents and contexts before the model. They were linked by plain
    // pointers, so no context is left with a parent that has already been destroyed.
    grandchild.reset();
    childOfOther.reset();
    childOfMain.reset();
    storeContext.reset();
    model.reset();
    DispatchQueue::drainMainQueue();
}

TEST(DetachedObjects, copies_compare_by_attributes_and_attach_without_relationships)
{
    QMTestStore store;
    QMManagedObjectContext& main = store.mainContext();
    ManagedObject* tag = insertTag(main, QStringLiteral("walks"));
    ManagedObject* entry = main.insertNewObjectForEntityForName(QStringLiteral("Entry"));
    // Gives the original a relationship, so that the empty one on the attached copy at the end
    // shows that relationships are left out on purpose.
    tag->addObject(QStringLiteral("entries"), entry);

    std::shared_ptr<ManagedObject> detached = detachedCopy(*tag);
    ASSERT_TRUE(detached);
    // A detached copy has no context to own it, which is why it comes as a shared pointer; the
    // attached copy further down is a plain pointer that belongs to the main context.
    EXPECT_EQ(detached->managedObjectContext(), nullptr);
    EXPECT_TRUE(isEqualAttributes(*detached, tag));
    EXPECT_FALSE(isEqualAttributes(*detached, nullptr));
    std::shared_ptr<ManagedObject> other
        = newDetachedInstanceWithEntityName(QStringLiteral("Tag"), QMTestStore::model());
    ASSERT_TRUE(other);
    // The new instance has no name yet, while the copy is called "walks". Only after the
    // attributes are copied do the two compare equal, although they remain separate objects.
    EXPECT_FALSE(isEqualAttributes(*detached, other.get()));
    // The target comes first and the source second; swapped, the call would overwrite the name
    // with the empty one.
    copyAttributesFromObject(*other, *detached);
    EXPECT_TRUE(isEqualAttributes(*other, detached.get()));
    // An entity name that the model does not know gives null, so callers have to check the result
    // before using it.
    EXPECT_EQ(newDetachedInstanceWithEntityName(QStringLiteral("NoSuchEntity"), QMTestStore::model()), nullptr);

    ManagedObject* attached = attachedCopy(*tag);
    ASSERT_NE(attached, nullptr);
    EXPECT_NE(attached, tag);
    EXPECT_EQ(attached->managedObjectContext(), &main);
    EXPECT_EQ(attached->valueForKey(shippedTagNameKey).toString(), QStringLiteral("walks"));
    EXPECT_TRUE(attached->objectsForKey(QStringLiteral("entries")).isEmpty());
}
