// Remote-change notifications between coordinators and between processes,
// and history replay into each side's main context.

#include "HistoryTestSupport.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueRunner.h"
#include "MergeConflictRetry.h"
#include "platform/objectstore/history/HistoryConstants.h"
#include "platform/testsupport/CallRecorder.h"
#include "platform/testsupport/SelfProcess.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <cstdlib>
#include <mutex>

using namespace platform;
using namespace historytest;
using namespace std::chrono_literals;

namespace {

// Collects the remote-change notifications one coordinator posts.
class RemoteChangeRecorder {
public:
    // The callback captures this, so a recorder has to stay at its address while it is registered.
    // Passing the coordinator as the sender limits the record to that coordinator's notifications.
    explicit RemoteChangeRecorder(const PersistentStoreCoordinator& coordinator)
        : m_token(NotificationCenter::defaultCenter().addObserver(NSPersistentStoreRemoteChangeNotification,
            &coordinator, {}, [this](const Notification& n) { m_received.record(n.userInfo); }))
    {
    }
    QList<QVariantMap> received() const { return m_received.calls(); }
    qsizetype count() const { return m_received.count(); }

private:
    testsupport::CallRecorder<QVariantMap> m_received;
    // Declared after m_received, so it is built last and destroyed first: the callback it stands
    // for writes into m_received, which must exist for as long as the callback can run.
    ObserverToken m_token;
};

// What the system's code does on a remote change: fetch the transactions
// other authors wrote after the last merged token and merge each into the
// main context on the main queue.
class HistoryReplayer {
public:
    // The starting token is read here, so anything committed earlier is never replayed. The caller
    // must therefore have loaded its objects before, with no foreign save in between; runSide
    // ensures that with its "-ready" flags.
    HistoryReplayer(PersistentStoreCoordinator& coordinator, ManagedObjectContext& mainContext, QString author)
        : m_coordinator(coordinator)
        , m_context(mainContext)
        , m_author(std::move(author))
        , m_lastToken(coordinator.currentPersistentHistoryToken())
    {
        m_observer = NotificationCenter::defaultCenter().addObserver(
            NSPersistentStoreRemoteChangeNotification, &coordinator, {}, [this](const Notification&) {
                // The handler only queues the work, so the context is touched on the main queue
                // whichever thread posts the notification. The block holds its own reference to
                // the flag and tests it before using this, because it may run after the replayer
                // is gone.
                DispatchQueue::main().async([this, alive = m_alive] {
                    if (*alive)
                        replay();
                });
            });
    }
    ~HistoryReplayer()
    {
        // The observer goes first so that no new block is queued; clearing the flag then disarms
        // those already waiting. The flag itself outlives the replayer through the copies those
        // blocks hold.
        m_observer.reset();
        *m_alive = false;
    }
    int mergedTransactions() const { return m_merged; }

private:
    void replay()
    {
        // Several notifications may be pending at once. The first replay then takes all new
        // transactions, and the later ones start from the advanced token and find nothing left to
        // merge.
        PersistentHistoryChangeRequest request = PersistentHistoryChangeRequest::fetchHistoryAfterToken(m_lastToken);
        // Own transactions are left out because the context already has those changes. The author
        // given here must equal the one the context saves under, or a side would replay its own
        // saves.
        request.fetchPredicate = Predicate::comparison(Expression::keyPath(PersistentHistoryAuthorKey),
            PredicateOperatorType::NotEqualTo, Expression::constant(m_author));
        QMResult<PersistentHistoryResult> result = m_coordinator.executeHistoryRequest(request);
        // A failed assertion leaves only this method. The test is marked as failed but goes on,
        // with the token unchanged, so the next notification fetches the same range again.
        ASSERT_TRUE(result.ok()) << result.error().description().toStdString();
        for (const PersistentHistoryTransaction& t : result->transactions) {
            m_context.mergeChangesFromContextDidSaveNotification(t.objectIDNotification());
            // The token moves on after each merge, which relies on the transactions arriving
            // oldest first: the last one becomes the starting point of the next fetch.
            m_lastToken = t.token;
            ++m_merged;
        }
    }

    PersistentStoreCoordinator& m_coordinator;
    ManagedObjectContext& m_context;
    QString m_author;
    std::optional<PersistentHistoryToken> m_lastToken;
    ObserverToken m_observer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    int m_merged = 0;
};

TEST(RemoteChange, another_coordinators_save_is_announced_and_an_own_save_never)
{
    const QString path = storetest::newStorePath("remote");
    PersistentStoreCoordinator watcher(storetest::journalModel());
    PersistentStoreCoordinator writer(storetest::journalModel());
    PersistentStoreCoordinator quiet(storetest::journalModel());
    // All three coordinators open the same store file. They differ in their options: quiet tracks
    // history but does not ask for remote-change notifications.
    std::shared_ptr<PersistentStore> store = storetest::addStore(watcher, path, historyOptions());
    ASSERT_TRUE(store);
    ASSERT_TRUE(storetest::addStore(writer, path, historyOptions()));
    ASSERT_TRUE(storetest::addStore(quiet, path, { { NSPersistentHistoryTrackingKey, true } }));
    RemoteChangeRecorder atWatcher(watcher);
    RemoteChangeRecorder atWriter(writer);
    RemoteChangeRecorder atQuiet(quiet);

    auto own = newContext(watcher);
    for (int i = 0; i < 5; ++i) {
        own->insertNewObjectForEntityForName(QStringLiteral("Tag"));
        ASSERT_TRUE(own->save().ok());
    }
    // The writer's side proves that the five saves were really announced, without which the
    // watcher's silence below would mean nothing. One notification is enough, since the test does
    // not require one per save.
    EXPECT_TRUE(runMainQueueUntil([&] { return atWriter.count() >= 1; }, 30s));
    // A fallback check has run meanwhile at the watcher (it runs every second).
    runMainQueueUntil([] { return false; }, 2500ms);
    EXPECT_EQ(atWatcher.count(), 0);

    auto other = newContext(writer);
    other->insertNewObjectForEntityForName(QStringLiteral("Tag"));
    ASSERT_TRUE(other->save().ok());
    const std::optional<PersistentHistoryToken> token = writer.currentPersistentHistoryToken();
    // The newest notification is compared by token, not by count, so the wait ends only when the
    // announcement has caught up with the writer's save.
    ASSERT_TRUE(runMainQueueUntil(
        [&] {
            const QList<QVariantMap> got = atWatcher.received();
            return !got.isEmpty()
                && got.last().value(NSPersistentHistoryTokenKey).value<PersistentHistoryToken>() == *token;
        },
        30s));
    // The notification must name the watcher's own store, by file URL and by identifier, although
    // another coordinator made the change.
    const QVariantMap info = atWatcher.received().last();
    EXPECT_EQ(info.value(NSPersistentStoreURLKey).toUrl(), QUrl::fromLocalFile(store->path()));
    EXPECT_EQ(info.value(NSStoreUUIDKey).toString(), store->identifier());
    EXPECT_EQ(atQuiet.count(), 0); // not opened with the notification option
}

TEST(RemoteChange, memory_stores_and_removed_stores_post_nothing)
{
    PersistentStoreCoordinator memory(storetest::journalModel());
    ASSERT_TRUE(storetest::addStore(memory, InMemoryStorePathPrefix + QStringLiteral("history"), historyOptions()));
    RemoteChangeRecorder atMemory(memory);

    const QString path = storetest::newStorePath("removed");
    PersistentStoreCoordinator removed(storetest::journalModel());
    std::shared_ptr<PersistentStore> store = storetest::addStore(removed, path, historyOptions());
    ASSERT_TRUE(store);
    // The store is removed before the recorder is attached, so whatever arrives later would come
    // from a store the coordinator no longer has.
    ASSERT_TRUE(removed.removePersistentStore(store).ok());
    RemoteChangeRecorder atRemoved(removed);

    PersistentStoreCoordinator writer(storetest::journalModel());
    ASSERT_TRUE(storetest::addStore(writer, path, historyOptions()));
    auto context = newContext(writer);
    context->insertNewObjectForEntityForName(QStringLiteral("Tag"));
    ASSERT_TRUE(context->save().ok());
    auto memoryContext = newContext(memory);
    memoryContext->insertNewObjectForEntityForName(QStringLiteral("Tag"));
    ASSERT_TRUE(memoryContext->save().ok());

    // The condition is never true, so this simply runs the main queue for the full 2.5 seconds and
    // gives an unwanted notification time to arrive.
    runMainQueueUntil([] { return false; }, 2500ms);
    EXPECT_EQ(atMemory.count(), 0);
    EXPECT_EQ(atRemoved.count(), 0);
}

// --- Two processes ---------------------------------------------------------

const char* kHistoryChildStoreVariable = "QM_HISTORY_TWO_PROCESS_STORE";
// Each round of runSide writes objects i % 4 and (3i + 1) % 4. These always differ, because their
// difference 2i + 1 is odd: rounds 0 and 1 write the pair 0 and 1, rounds 2 and 3 the pair 2 and
// 3. Changing kObjects can break that.
constexpr int kObjects = 4;
constexpr int kSaves = 60;

// Both processes know the store path, so they arrive at the same file names without further
// exchange, such as "<store>.parent-ready".
QString flagPath(const QString& store, const QString& name)
{
    return store + QStringLiteral(".") + name;
}

// Only the existence of the file carries meaning; opening it for writing creates it empty.
void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// The value `side` writes last into its own property of object `k`.
QString lastValue(const QString& side, int k)
{
    // Repeats the choice of objects in runSide's save loop and must change together with it. With
    // 60 saves, round 57 writes objects 1 and 0 and round 59 writes 3 and 2, so the results are
    // 57, 57, 59 and 59 for k = 0 to 3.
    int last = -1;
    for (int i = 0; i < kSaves; ++i) {
        if (i % kObjects == k || (i * 3 + 1) % kObjects == k)
            last = i;
    }
    return QStringLiteral("%1-%2").arg(side).arg(last);
}

// One side of the two-process run. First both sides save at the same time:
// `side` ("parent" or "child") writes its own property ("title" or "body")
// and the shared "count" of the same entries, with the in-memory-wins retry.
// Then, in turn (parent first), each side makes one last save of a marker
// ("score" for the parent, "starred" for the child) while the other side
// only waits: the other side's objects can show it through history replay
// alone.
void runSide(const QString& path, const QString& side)
{
    const bool parent = side == QLatin1String("parent");
    const QString other = parent ? QStringLiteral("child") : QStringLiteral("parent");
    const QString mine = parent ? QStringLiteral("title") : QStringLiteral("body");
    const QString theirs = parent ? QStringLiteral("body") : QStringLiteral("title");
    const QString marker = parent ? QStringLiteral("score") : QStringLiteral("starred");
    const QString theirMarker = parent ? QStringLiteral("starred") : QStringLiteral("score");
    const auto flag = [&](const QString& who, const char* what) { return flagPath(path, who + QLatin1String(what)); };
    // Waiting runs the main queue, so replays go on while a side waits for the other. After 120
    // seconds it gives up and returns false.
    const auto waitForFlag
        = [&](const QString& file) { return runMainQueueUntil([&] { return QFileInfo::exists(file); }, 120s); };

    PersistentStoreCoordinator coordinator(storetest::journalModel());
    ASSERT_TRUE(storetest::addStore(coordinator, path, historyOptions()));
    auto context = newContext(coordinator, side);
    FetchRequest request;
    request.entityName = QStringLiteral("Entry");
    // Sorting by "created" gives index k the same object in both processes, since the seeding test
    // gives each entry its own second.
    request.sortDescriptors = { SortDescriptor { QStringLiteral("created"), true, false } };
    QMResult<FetchRequestResult> fetched = context->executeFetchRequest(request);
    ASSERT_TRUE(fetched.ok());
    const QList<ManagedObject*> entries = fetched->objects;
    ASSERT_EQ(entries.size(), kObjects);
    for (ManagedObject* entry : entries)
        ASSERT_FALSE(entry->valueForKey(theirMarker).toBool()); // loaded, not faults
    HistoryReplayer replayer(coordinator, *context, side);

    // Neither side saves until both have loaded their entries and taken their starting token;
    // otherwise an early save could fall before the other's token and never be replayed. An
    // assertion that fails in this function leaves it with the later flags unset, and the other
    // side then runs into its time limit.
    touch(flag(side, "-ready"));
    ASSERT_TRUE(waitForFlag(flag(other, "-ready")));
    for (int i = 0; i < kSaves; ++i) {
        for (int k : { i % kObjects, (i * 3 + 1) % kObjects }) {
            entries[k]->setValueForKey(mine, QStringLiteral("%1-%2").arg(side).arg(i));
            // The parent writes even and the child odd numbers to the same property, so both sides
            // keep changing the same value and their saves can conflict.
            entries[k]->setValueForKey(QStringLiteral("count"), parent ? 2 * i : 2 * i + 1);
        }
        const QMStatus saved = saveMergingConflicts(*context);
        ASSERT_TRUE(saved.ok()) << saved.error().description().toStdString();
        runMainQueueUntil([] { return false; }, 1ms); // lets replays in between saves
    }
    // This barrier ends the concurrent part. From here on the sides save in turn, which is why the
    // marker goes through a plain save() with no conflict retry.
    touch(flag(side, "-done"));
    ASSERT_TRUE(waitForFlag(flag(other, "-done")));

    const auto saveMarker = [&] {
        for (ManagedObject* entry : entries)
            entry->setValueForKey(marker, parent ? QVariant(1.5) : QVariant(true));
        const QMStatus saved = context->save();
        ASSERT_TRUE(saved.ok()) << saved.error().description().toStdString();
        touch(flag(side, "-marked"));
    };
    // All four entries must show the marker. The parent looks for a true "starred", the child for
    // a "score" of 1.5. Values are read from the objects already held, with no new fetch.
    const auto showsTheirMarker = [&] {
        for (ManagedObject* entry : entries) {
            const QVariant value = entry->valueForKey(theirMarker);
            if (parent ? !value.toBool() : value.toDouble() != 1.5)
                return false;
        }
        return true;
    };
    if (parent)
        saveMarker();
    // An expectation, not an assertion: even if the child never sees the parent's marker it goes
    // on to save its own, so the parent is not left waiting for it.
    EXPECT_TRUE(runMainQueueUntil(showsTheirMarker, 120s))
        << side.toStdString() << " never saw " << other.toStdString() << "'s marker";
    if (!parent)
        saveMarker();
    // The marker was saved after the other side's last round, and replay takes transactions in
    // order, so that round has been merged too. Object 0 in the parent, for example, must hold
    // "parent-57" as its title and "child-57" as its body.
    for (int k = 0; k < kObjects; ++k) {
        EXPECT_EQ(entries[k]->valueForKey(mine).toString(), lastValue(side, k)) << k;
        EXPECT_EQ(entries[k]->valueForKey(theirs).toString(), lastValue(other, k)) << k;
        // Merging has to update the objects in place; they must still belong to the context they
        // were fetched into.
        EXPECT_EQ(entries[k]->managedObjectContext(), context.get());
    }
    EXPECT_GT(replayer.mergedTransactions(), 0);
    // The child keeps the store open until the parent has seen its marker.
    if (!parent)
        waitForFlag(flag(other, "-checked"));
    // The parent sets its flag without waiting, and that releases the child, so the two cannot
    // block each other here.
    touch(flag(side, "-checked"));
}

// The DISABLED_ prefix keeps GoogleTest from running this in an ordinary run. The parent test
// starts it by its full name, so a rename has to be made in both places.
TEST(TwoProcessHistoryChild, DISABLED_SaveAndReplay)
{
    const char* path = std::getenv(kHistoryChildStoreVariable);
    // Without the variable there is no store to share, as when someone runs the disabled tests by
    // hand.
    if (!path)
        GTEST_SKIP();
    runSide(QString::fromLocal8Bit(path), QStringLiteral("child"));
}

TEST(TwoProcessHistory, concurrent_saves_of_two_processes_all_land_and_reach_the_other_through_history)
{
    const QString path = storetest::newStorePath("two-process");
    QList<ManagedObjectID> ids;
    {
        // The block ends the seeding coordinator and its context before the second process is
        // started.
        PersistentStoreCoordinator seed(storetest::journalModel());
        ASSERT_TRUE(storetest::addStore(seed, path, historyOptions()));
        auto context = newContext(seed);
        for (int k = 0; k < kObjects; ++k) {
            ManagedObject* entry = context->insertNewObjectForEntityForName(QStringLiteral("Entry"));
            // The times 1000 to 1003 are distinct, which makes the sort order, and with it the
            // index k, the same in every fetch.
            entry->setValueForKey(QStringLiteral("created"), QDateTime::fromSecsSinceEpoch(1000 + k, Qt::UTC));
        }
        ASSERT_TRUE(context->save().ok());
        for (ManagedObject* o : context->registeredObjects())
            ids.append(o->objectID());
    }

    // The child is started before the parent enters its own side, because runSide soon blocks
    // until the other side's "-ready" file exists.
    std::unique_ptr<QProcess> child
        = testsupport::startSelf(QStringLiteral("TwoProcessHistoryChild.DISABLED_SaveAndReplay"),
            { { QString::fromLatin1(kHistoryChildStoreVariable), path } });
    runSide(path, QStringLiteral("parent"));
    const testsupport::SelfRun run = testsupport::finishSelf(*child);
    EXPECT_TRUE(run.helperPassed()) << run.output.toStdString();

    // Every last change of both sides is in the store.
    PersistentStoreCoordinator check(storetest::journalModel());
    // A fresh coordinator and context read the stored rows, so nothing here can come from objects
    // merged in memory.
    ASSERT_TRUE(storetest::addStore(check, path));
    auto context = newContext(check);
    FetchRequest request;
    request.entityName = QStringLiteral("Entry");
    request.sortDescriptors = { SortDescriptor { QStringLiteral("created"), true, false } };
    QMResult<FetchRequestResult> fetched = context->executeFetchRequest(request);
    ASSERT_TRUE(fetched.ok());
    ASSERT_EQ(fetched->objects.size(), kObjects);
    for (int k = 0; k < kObjects; ++k) {
        ManagedObject* entry = fetched->objects[k];
        EXPECT_EQ(entry->valueForKey(QStringLiteral("title")).toString(), lastValue(QStringLiteral("parent"), k));
        EXPECT_EQ(entry->valueForKey(QStringLiteral("body")).toString(), lastValue(QStringLiteral("child"), k));
        EXPECT_EQ(entry->valueForKey(QStringLiteral("score")).toDouble(), 1.5);
        EXPECT_TRUE(entry->valueForKey(QStringLiteral("starred")).toBool());
        const int count = entry->valueForKey(QStringLiteral("count")).toInt();
        // Which side wrote last depends on timing, so only a lower bound is checked. The last
        // writes to an object come from round 57 or 59, giving at least 2 * 57 = 114, while the
        // bound is 2 * (60 - 4) = 112.
        EXPECT_TRUE(count >= 2 * (kSaves - kObjects)) << "shared property lost its last writes: " << count;
    }
}

} // namespace
