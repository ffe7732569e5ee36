// The measurements that need a second process: the first open of a store in
// a fresh process, and merging a save that another process made.

#include "ObjectStoreBenchHarness.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/history/HistoryConstants.h"
#include "platform/objectstore/store/RowReader.h"

#include <QHash>

#include <condition_variable>
#include <mutex>
#include <sstream>

using namespace platform;

namespace objectstorebench {

namespace {

using Benchmark = std::pair<const char*, void (*)(benchmark::State&)>;

// ---- The first open plus the first 50 in a fresh process ----
// Each iteration starts a child that opens the store (for the object store:
// loads the model, makes the coordinator, adds the store, makes a context)
// and reads and touches the first 50 entries, timing only that; it answers
// with its CPU and wall seconds. The iteration's time is the child's CPU
// time; "first_open_wall_ms" its wall time.

template <typename Open> void answerFirstOpen(const Open& open)
{
    // The wall clock is started first and read last, so the wall interval encloses the CPU
    // interval. The answer is sent only after both are taken, which keeps the write to the parent
    // out of the figures.
    const double wall = wallSeconds();
    const double cpu = processCPUSeconds();
    open();
    std::ostringstream answer;
    // The default of six significant digits would print 0.0123456789 as 0.0123457; nine keep it
    // whole.
    answer.precision(9);
    // The order, CPU then wall, is what firstOpenInFreshProcess parses.
    answer << processCPUSeconds() - cpu << ' ' << wallSeconds() - wall;
    reply(answer.str());
}

void firstOpenChild_objectstore(const QString& path)
{
    answerFirstOpen([&] {
        // The coordinator is local to the timed lambda, so its destruction is timed too, as
        // closeRaw is on the SQLite side. It has to outlive inContext, whose context works on it.
        OpenStore open = openStore(path);
        inContext(*open.coordinator, [&](ManagedObjectContext& context) {
            const FetchRequestResult result = must(context.executeFetchRequest(first50Request()), "first 50");
            qint64 sum = 0;
            for (ManagedObject* o : result.objects)
                sum += touch(o);
            benchmark::DoNotOptimize(sum);
            if (result.objects.size() != 50)
                abortWith(QStringLiteral("the first screen has %1 entries").arg(result.objects.size()));
        });
    });
}

void firstOpenChild_sqlite(const QString& path)
{
    answerFirstOpen([&] {
        sqlite3* db = openRaw(path, false);
        checkRawMetadata(db);
        sqlite3_stmt* statement = prepareRaw(db, first50SQL.c_str());
        // The rows are all decoded before the first one is touched, matching the object-store
        // side, which gets its complete result before reading it.
        std::vector<RawEntry> entries;
        while (sqlite3_step(statement) == SQLITE_ROW)
            entries.push_back(readRawEntry(statement));
        sqlite3_finalize(statement);
        qint64 sum = 0;
        for (const RawEntry& e : entries)
            sum += touch(e);
        benchmark::DoNotOptimize(sum);
        if (entries.size() != 50)
            abortWith(QStringLiteral("the first screen has %1 entries").arg(entries.size()));
        closeRaw(db);
    });
}

void firstOpenInFreshProcess(benchmark::State& state, const std::string& role, const char* label)
{
    // One copy serves all iterations; only the process is new each time. The benchmark argument is
    // the number of entries in the store.
    const QString path = scratchCopy(int(state.range(0)), QString::fromLatin1(label));
    double wall = 0;
    for (auto _ : state) {
        // The child lives for one iteration: the destructor at the end of the loop body waits for
        // it to exit, so two children never overlap.
        ChildProcess child(role, path);
        std::istringstream answer(child.readLine());
        // A failed extraction leaves cpu at zero, so the check below also catches an empty or
        // malformed answer, not just a zero measurement.
        double cpu = 0;
        double childWall = 0;
        answer >> cpu >> childWall;
        if (cpu <= 0)
            abortWith(QStringLiteral("the child timed nothing"));
        state.SetIterationTime(cpu);
        wall += childWall;
    }
    // Seconds summed over the iterations become a mean in milliseconds: a sum of 0.5 over 20
    // iterations gives 25.
    state.counters["first_open_wall_ms"] = wall * 1000.0 / double(state.iterations());
    // The table of ratios reads "wall_ms".
    state.counters["wall_ms"] = state.counters["first_open_wall_ms"];
}

void OpenFirst50_freshprocess_objectstore(benchmark::State& state)
{
    firstOpenInFreshProcess(state, "first-open-objectstore", "fresh-os");
}

void OpenFirst50_freshprocess_sqlite(benchmark::State& state)
{
    firstOpenInFreshProcess(state, "first-open-sqlite", "fresh-raw");
}

// ---- Merge another process's 1,000-object save ----
// The writer is a child process with the store opened as the system opens
// it (history on). Timed, in wall time: the command to the child, its
// fetch, edit and save of 1,000 entries, the wake-up that reaches this
// process, and here the history fetch after the last token, the merge into
// a context holding the 1,000 entries, and reading their new text. The
// plain-SQLite side does the same: the child updates the rows and writes
// the same history rows in one transaction and says so on its pipe; this
// side reads the changed keys from the history and re-reads the rows with
// the one statement the store's batched fault uses.

qint64 crossMergeKey(int i)
{
    // Keys run from 30001 (i = 0) to 36994 (i = 999) in steps of 7, so they are distinct and stay
    // below storeEntries. Parent and child each compute them, so both must use this same function.
    return 30001 + qint64(i) * 7;
}

QList<ManagedObjectID> crossMergeIDs(const QString& storeID)
{
    QList<ManagedObjectID> ids;
    for (int i = 0; i < mergeCount; ++i)
        ids.append(ManagedObjectID::permanent(QStringLiteral("Entry"), crossMergeKey(i), storeID));
    return ids;
}

QString roundText(const std::string& round)
{
    // The text differs in every round, so the readers' comparison cannot pass on a value left from
    // the round before. Round "3" gives "edited in round 3" in both processes, because the parent
    // sends the name it formats here itself.
    return QStringLiteral("edited in round %1").arg(QString::fromStdString(round));
}

void mergeWriterChild_objectstore(const QString& path)
{
    OpenStore there = openStore(path, historyOptions());
    ManagedObjectContext writer(ManagedObjectContextConcurrencyType::PrivateQueue);
    writer.setPersistentStoreCoordinator(there.coordinator.get());
    FetchRequest request;
    request.entityName = QStringLiteral("Entry");
    request.predicate = Expression::evaluatedObject().in(crossMergeIDs(there.storeID));
    // Sent once the store is open and the request is built, so the parent's first timed round does
    // not include this start-up.
    reply("ready");
    std::string round;
    // Ends when the parent's ChildProcess is destroyed and closes this child's input.
    while (readCommand(round)) {
        const QString text = roundText(round);
        writer.performAndWait([&] {
            const FetchRequestResult edited = must(writer.executeFetchRequest(request), "entries to edit");
            for (ManagedObject* o : edited.objects)
                o->setValueForKey(QStringLiteral("markdownText"), text);
            if (QMStatus s = writer.save(); !s)
                abortWith(s.error().description());
            // Drops the edited objects, so the next round begins with a fetch again instead of
            // working on objects still held here.
            writer.reset();
        });
        reply("saved");
    }
}

void mergeWriterChild_sqlite(const QString& path)
{
    sqlite3* db = openRaw(path, false);
    sqlite3_stmt* write = prepareRaw(db, "UPDATE ZENTRY SET ZMARKDOWNTEXT = ?1, Z_OPT = Z_OPT + 1 WHERE Z_PK = ?2");
    {
        // The inner block ends the history writer's life before closeRaw, since it holds
        // statements prepared on this connection.
        RawHistoryWriter history(db);
        reply("ready");
        std::string round;
        while (readCommand(round)) {
            const QString text = roundText(round);
            // IMMEDIATE takes the write lock at the start, so the transaction does not have to
            // upgrade from a read lock halfway. The 1,000 updates, the one transaction row and its
            // 1,000 change rows then become visible together at COMMIT.
            execRaw(db, "BEGIN IMMEDIATE");
            const qint64 transaction = history.beginTransaction();
            for (int i = 0; i < mergeCount; ++i) {
                bindText(write, 1, text);
                sqlite3_bind_int64(write, 2, crossMergeKey(i));
                if (sqlite3_step(write) != SQLITE_DONE)
                    abortWith(QStringLiteral("update entry"));
                // A stepped statement must be reset before the next pass can bind new values to
                // it.
                sqlite3_reset(write);
                history.change(transaction, 1, crossMergeKey(i), "[\"markdownText\"]");
            }
            execRaw(db, "COMMIT");
            // Must follow COMMIT: the parent queries the history as soon as it reads this line and
            // would otherwise find no new rows.
            reply("saved");
        }
    }
    sqlite3_finalize(write);
    closeRaw(db);
}

void expectReply(ChildProcess& child, const char* expected)
{
    const std::string line = child.readLine();
    if (line != expected)
        abortWith(QStringLiteral("the child said \"%1\"").arg(QString::fromStdString(line)));
}

void Merge1000_twoprocess_objectstore(benchmark::State& state)
{
    const QString path = scratchCopy(storeEntries, QStringLiteral("merge2-os"));
    OpenStore here = openStore(path, historyOptions());
    ManagedObjectContext context(ManagedObjectContextConcurrencyType::PrivateQueue);
    context.setPersistentStoreCoordinator(here.coordinator.get());
    // The observer below captures these three by reference and may run on another thread. They are
    // declared before its token, so they are destroyed after it.
    std::mutex mutex;
    std::condition_variable wakeUp;
    int remoteChanges = 0;
    ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        NSPersistentStoreRemoteChangeNotification, here.coordinator.get(), Executor(), [&](const Notification&) {
            std::lock_guard lock(mutex);
            ++remoteChanges;
            wakeUp.notify_all();
        });
    QList<ManagedObject*> held;
    context.performAndWait([&] {
        FetchRequest request;
        request.entityName = QStringLiteral("Entry");
        request.predicate = Expression::evaluatedObject().in(crossMergeIDs(here.storeID));
        held = must(context.executeFetchRequest(request), "load held entries").objects;
    });
    if (held.size() != mergeCount)
        abortWith(QStringLiteral("holding %1 entries").arg(held.size()));
    // Taken before the writer starts, so the first history fetch returns what was saved from here
    // on.
    std::optional<PersistentHistoryToken> last = here.coordinator->currentPersistentHistoryToken();
    ChildProcess writer("merge-writer-objectstore", path);
    expectReply(writer, "ready");
    int round = 0;
    for (auto _ : state) {
        const std::string name = std::to_string(++round);
        const QString text = roundText(name);
        int seen = 0;
        {
            // The count is noted before the command goes out. If the notification arrives before
            // the wait begins, for example moving the count from 3 to 4, the predicate is already
            // true and the wake-up is not lost.
            std::lock_guard lock(mutex);
            seen = remoteChanges;
        }
        timedWall(state, [&] {
            writer.send(name);
            {
                std::unique_lock lock(mutex);
                wakeUp.wait(lock, [&] { return remoteChanges > seen; });
            }
            context.performAndWait([&] {
                const PersistentHistoryResult history
                    = must(here.coordinator->executeHistoryRequest(
                               PersistentHistoryChangeRequest::fetchHistoryAfterToken(last)),
                        "history after the last token");
                // Transactions are merged in the order the history returns them, and the token
                // moves forward with each one, so the next round fetches only newer ones. With an
                // empty history the token stays put and the text check below aborts.
                for (const PersistentHistoryTransaction& transaction : history.transactions) {
                    context.mergeChangesFromContextDidSaveNotification(transaction.objectIDNotification());
                    last = transaction.token;
                }
                // Done inside performAndWait because the objects belong to a private-queue
                // context, and inside the timing because reading the new values is part of the
                // merge's cost.
                for (ManagedObject* o : held) {
                    if (o->valueForKey(QStringLiteral("markdownText")).toString() != text)
                        abortWith(QStringLiteral("a merged entry kept its old text"));
                }
            });
        });
        // The notification, not this line, ended the timed wait. The reply is still consumed each
        // round, so the next round's check does not read a stale one and the child has finished
        // before it gets another command.
        expectReply(writer, "saved");
    }
}

void Merge1000_twoprocess_sqlite(benchmark::State& state)
{
    const QString path = scratchCopy(storeEntries, QStringLiteral("merge2-raw"));
    sqlite3* db = openRaw(path, false);
    sqlite3_stmt* read = prepareRaw(db, entriesByKeyListSQL.c_str());
    sqlite3_stmt* changes
        = prepareRaw(db, "SELECT Z_TRANSACTIONID, Z_ENTITYPK FROM Z_CHANGE WHERE Z_TRANSACTIONID > ?1 ORDER BY Z_PK");
    sqlite3_stmt* newest = prepareRaw(db, "SELECT COALESCE(MAX(Z_PK), 0) FROM Z_TRANSACTION");
    // Passes all keys as one text parameter, so a single statement reads the whole batch.
    // Inserting under an existing key replaces the old row, so re-reading 1,000 held entries
    // leaves the hash at 1,000.
    const auto readRows = [&](const QList<qint64>& keys, QHash<qint64, RawEntry>& into) {
        bindText(read, 1, platform::keyListParameter(keys));
        while (sqlite3_step(read) == SQLITE_ROW) {
            RawEntry e = readRawEntry(read);
            into.insert(e.pk, std::move(e));
        }
        sqlite3_reset(read);
    };
    QList<qint64> keys;
    for (int i = 0; i < mergeCount; ++i)
        keys.append(crossMergeKey(i));
    QHash<qint64, RawEntry> held;
    readRows(keys, held);
    if (held.size() != mergeCount)
        abortWith(QStringLiteral("holding %1 entries").arg(held.size()));
    // The aggregate yields a row even for an empty table, where COALESCE turns the null maximum
    // into 0; anything else is therefore an error.
    if (sqlite3_step(newest) != SQLITE_ROW)
        abortWith(QStringLiteral("no history"));
    qint64 last = sqlite3_column_int64(newest, 0);
    sqlite3_finalize(newest);
    ChildProcess writer("merge-writer-sqlite", path);
    expectReply(writer, "ready");
    int round = 0;
    for (auto _ : state) {
        const std::string name = std::to_string(++round);
        const QString text = roundText(name);
        timedWall(state, [&] {
            writer.send(name);
            // Here the reply itself is the wake-up, so it is awaited inside the timing.
            expectReply(writer, "saved");
            QList<qint64> changed;
            sqlite3_bind_int64(changes, 1, last);
            while (sqlite3_step(changes) == SQLITE_ROW) {
                // Raising last during the loop does not disturb the running query, which keeps the
                // value bound above. If that was 5 and the rows belong to transaction 6, last ends
                // at 6 and the next round starts after it.
                last = std::max(last, sqlite3_column_int64(changes, 0));
                changed.append(sqlite3_column_int64(changes, 1));
            }
            sqlite3_reset(changes);
            readRows(changed, held);
            // Checks every held entry, not just the changed ones, so a key absent from the history
            // shows up as old text.
            for (const RawEntry& e : std::as_const(held)) {
                if (e.markdownText != text)
                    abortWith(QStringLiteral("a re-read entry kept its old text"));
            }
        });
    }
    sqlite3_finalize(read);
    sqlite3_finalize(changes);
    closeRaw(db);
}

} // namespace

// The names must match those passed to ChildProcess above. For a merge writer the call returns
// only after its command input has ended.
bool runProcessChild(const std::string& role, const QString& path)
{
    if (role == "first-open-objectstore")
        firstOpenChild_objectstore(path);
    else if (role == "first-open-sqlite")
        firstOpenChild_sqlite(path);
    else if (role == "merge-writer-objectstore")
        mergeWriterChild_objectstore(path);
    else if (role == "merge-writer-sqlite")
        mergeWriterChild_sqlite(path);
    else
        return false;
    return true;
}

void registerProcessBenchmarks()
{
    for (auto [name, fn] : { Benchmark { "OpenFirst50_freshprocess_objectstore", OpenFirst50_freshprocess_objectstore },
             Benchmark { "OpenFirst50_freshprocess_sqlite", OpenFirst50_freshprocess_sqlite } }) {
        // The manual time is the child's CPU time set in firstOpenInFreshProcess. Each of the two
        // store sizes gets 20 iterations, hence 20 child processes.
        benchmark::RegisterBenchmark(name, fn)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Arg(10000)
            ->Arg(storeEntries)
            ->Iterations(20);
    }
    for (auto [name, fn] : { Benchmark { "Merge1000_twoprocess_objectstore", Merge1000_twoprocess_objectstore },
             Benchmark { "Merge1000_twoprocess_sqlite", Merge1000_twoprocess_sqlite } }) {
        // No size argument: both functions copy a store of storeEntries themselves. Ten iterations
        // are ten rounds served by one writer child.
        benchmark::RegisterBenchmark(name, fn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
    }
}

} // namespace objectstorebench
