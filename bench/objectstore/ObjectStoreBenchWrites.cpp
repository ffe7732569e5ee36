// The writes: inserting and saving entries in batches of 1,000, and merging
// a 1,000-object save made through another coordinator of this process.
//
// "history": the store is opened as the system opens its own (persistent
// history and remote-change notifications on); the raw side writes the
// same history rows in the same transaction. "nohistory": neither does.

#include "ObjectStoreBenchHarness.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QHash>

using namespace platform;

namespace objectstorebench {

namespace {

// ---- Insert and save in batches of 1,000 ----

void Insert1000_objectstore(benchmark::State& state, bool history)
{
    const QString path = scratchCopy(storeEntries, QStringLiteral("insert-os"));
    OpenStore open = openStore(path, history ? historyOptions() : QVariantMap());
    // Runs on across rounds, so no entry is inserted twice: with batches of 1,000 the second round
    // starts at storeEntries + 1,000. The SQLite side counts the same way and so writes the same
    // values.
    qint64 next = storeEntries;
    for (auto _ : state) {
        // Built before the clock starts: generating the values is part of neither side's time.
        std::vector<EntryValues> batch;
        for (int i = 0; i < batchSize; ++i)
            batch.push_back(entryValues(next++));
        timed(state, [&] {
            inContext(*open.coordinator, [&](ManagedObjectContext& context) {
                QList<ManagedObject*> journals;
                QList<ManagedObject*> tags;
                // Keys count from 1 but the lists from 0, so v.journal == 0 picks the Journal with
                // key 1. The raw side gets the same row by binding v.journal + 1. The lookups are
                // inside the timed block and count towards the batch.
                for (int j = 1; j <= journalCount; ++j)
                    journals.append(context.objectWithID(ManagedObjectID::permanent("Journal", j, open.storeID)));
                for (int t = 1; t <= tagCount; ++t)
                    tags.append(context.objectWithID(ManagedObjectID::permanent("Tag", t, open.storeID)));
                for (const EntryValues& v : batch) {
                    ManagedObject* e = context.insertNewObjectForEntityForName(QStringLiteral("Entry"));
                    e->setValueForKey(QStringLiteral("uuid"), v.uuid);
                    e->setValueForKey(QStringLiteral("creationDate"), v.creationDate);
                    e->setValueForKey(QStringLiteral("markdownText"), v.markdownText);
                    e->setValueForKey(QStringLiteral("starred"), v.starred);
                    e->setValueForKey(QStringLiteral("journal"), QVariant::fromValue(journals.at(v.journal)));
                    for (int t : v.tags)
                        e->addObject(QStringLiteral("tags"), tags.at(t));
                }
                // One save for the whole batch, inside the timed block. A failed save ends the
                // run, so a partial batch never yields a figure.
                if (QMStatus s = context.save(); !s)
                    abortWith(s.error().description());
            });
        });
    }
    state.SetItemsProcessed(state.iterations() * batchSize);
}

// The same entries through four tables' worth of plain SQL: reserve a block of keys, insert each
// entry, then its tag links, all in one transaction a batch. The statements are prepared once,
// outside the timing, and reused.
void Insert1000_sqlite(benchmark::State& state, bool history)
{
    const QString path = scratchCopy(storeEntries, QStringLiteral("insert-raw"));
    sqlite3* db = openRaw(path, false);
    // Reserves the keys of a whole batch with one update. RETURNING gives the maximum after the
    // addition, together with the entity number that each inserted row needs.
    sqlite3_stmt* allocate
        = prepareRaw(db, "UPDATE Z_PRIMARYKEY SET Z_MAX = Z_MAX + ?1 WHERE Z_NAME = 'Entry' RETURNING Z_MAX, Z_ENT");
    sqlite3_stmt* insertEntry = prepareRaw(db,
        "INSERT INTO ZENTRY (Z_PK, Z_ENT, Z_OPT, ZUUID, ZCREATIONDATE, ZMARKDOWNTEXT, ZSTARRED, ZJOURNAL) "
        "VALUES (?1, ?2, 1, ?3, ?4, ?5, ?6, ?7)");
    sqlite3_stmt* insertTag = prepareRaw(db, "INSERT INTO Z_ENTRY_TAGS (Z_PK1, Z_PK2) VALUES (?1, ?2)");
    RawHistoryWriter historyWriter(db);
    qint64 next = storeEntries;
    for (auto _ : state) {
        std::vector<EntryValues> batch;
        for (int i = 0; i < batchSize; ++i)
            batch.push_back(entryValues(next++));
        timed(state, [&] {
            // Takes the write lock at once, so the key block is read and raised under the same
            // lock as the inserts that use it.
            execRaw(db, "BEGIN IMMEDIATE");
            sqlite3_bind_int(allocate, 1, batchSize);
            if (sqlite3_step(allocate) != SQLITE_ROW)
                abortWith(QStringLiteral("key allocation"));
            // Steps back to the last key used before this batch. If Z_MAX was 20,000 and the batch
            // is 1,000, the update returns 21,000, pk starts at 20,000 and the rows get 20,001 to
            // 21,000.
            qint64 pk = sqlite3_column_int64(allocate, 0) - batchSize;
            const int ent = sqlite3_column_int(allocate, 1);
            // Only after both columns are read, as the reset discards the row. It must also come
            // before COMMIT, which SQLite refuses while a writing statement is still in progress.
            sqlite3_reset(allocate);
            // The 0 is a mere filler: without history the value is never passed on.
            const qint64 transaction = history ? historyWriter.beginTransaction() : 0;
            for (const EntryValues& v : batch) {
                ++pk;
                sqlite3_bind_int64(insertEntry, 1, pk);
                sqlite3_bind_int(insertEntry, 2, ent);
                bindText(insertEntry, 3, v.uuid);
                sqlite3_bind_int64(insertEntry, 4, v.creationDate.toMSecsSinceEpoch());
                bindText(insertEntry, 5, v.markdownText);
                sqlite3_bind_int(insertEntry, 6, v.starred ? 1 : 0);
                sqlite3_bind_int64(insertEntry, 7, v.journal + 1);
                if (sqlite3_step(insertEntry) != SQLITE_DONE)
                    abortWith(QStringLiteral("insert entry"));
                // A stepped statement has to be reset before it takes new bindings for the next
                // entry.
                sqlite3_reset(insertEntry);
                for (int t : v.tags) {
                    sqlite3_bind_int64(insertTag, 1, pk);
                    sqlite3_bind_int64(insertTag, 2, t + 1);
                    if (sqlite3_step(insertTag) != SQLITE_DONE)
                        abortWith(QStringLiteral("insert tag"));
                    sqlite3_reset(insertTag);
                }
                // One change for each entry, after its tag links; the links get no change of their
                // own.
                if (history)
                    historyWriter.change(transaction, 0, pk, nullptr);
            }
            // Inside the timed block, so the cost of committing counts here as that of save() does
            // on the other side.
            execRaw(db, "COMMIT");
        });
    }
    for (sqlite3_stmt* s : { allocate, insertEntry, insertTag })
        sqlite3_finalize(s);
    closeRaw(db);
    state.SetItemsProcessed(state.iterations() * batchSize);
}

// ---- Merge a 1,000-object save made through another coordinator ----
// Warm and flattering: the writer is another coordinator of this process
// and its save is not timed, nor is any notification; the plain-SQLite side
// re-reads the same 1,000 rows with 1,000 single-row queries. The honest
// pair is Merge1000_twoprocess (ObjectStoreBenchProcesses.cpp).

qint64 warmMergeKey(int i)
{
    // Every seventh key from 20,001: i = 0 gives 20001, i = 1 gives 20008, i = 999 gives 26994.
    // The store must hold an entry at each of these keys, or the check on the held objects aborts.
    return 20001 + qint64(i) * 7;
}

QList<ManagedObjectID> warmMergeIDs(const QString& storeID)
{
    QList<ManagedObjectID> ids;
    for (int i = 0; i < mergeCount; ++i)
        ids.append(ManagedObjectID::permanent(QStringLiteral("Entry"), warmMergeKey(i), storeID));
    return ids;
}

// Two coordinators open the same file. In each round the writer edits and saves through one, the
// observer keeps the notification, and only then does the clock run while the context on the other
// merges it and reads the objects it has held since the start.
void Merge1000_objectstore(benchmark::State& state)
{
    const QString path = scratchCopy(storeEntries, QStringLiteral("merge-os"));
    OpenStore here = openStore(path);
    OpenStore there = openStore(path);
    NotificationCenter center;
    ManagedObjectContext context(ManagedObjectContextConcurrencyType::PrivateQueue);
    context.setPersistentStoreCoordinator(here.coordinator.get());
    ManagedObjectContext writer(ManagedObjectContextConcurrencyType::PrivateQueue);
    writer.setPersistentStoreCoordinator(there.coordinator.get());
    writer.setNotificationCenter(center);
    Notification saved;
    // Listens to this writer alone and overwrites `saved` at each save. It has to hold the current
    // round's notification before the timed block reads it.
    ObserverToken token = center.addObserver(
        ManagedObjectContextDidSaveNotification, &writer, Executor(), [&](const Notification& n) { saved = n; });
    QList<ManagedObject*> held;
    context.performAndWait([&] {
        FetchRequest request;
        request.entityName = QStringLiteral("Entry");
        request.predicate = Expression::evaluatedObject().in(warmMergeIDs(here.storeID));
        held = must(context.executeFetchRequest(request), "load held entries").objects;
    });
    if (held.size() != mergeCount)
        abortWith(QStringLiteral("holding %1 entries").arg(held.size()));
    int round = 0;
    for (auto _ : state) {
        ++round;
        // Different in each round, so an object still showing the previous round's text fails the
        // check below.
        const QString text = QStringLiteral("edited in round %1").arg(round);
        writer.performAndWait([&] {
            for (const ManagedObjectID& id : warmMergeIDs(there.storeID))
                writer.objectWithID(id)->setValueForKey(QStringLiteral("markdownText"), text);
            if (QMStatus s = writer.save(); !s)
                abortWith(s.error().description());
            writer.reset();
        });
        timed(state, [&] {
            context.performAndWait([&] {
                context.mergeChangesFromContextDidSaveNotification(saved);
                // Reading each object is timed too: work that the merge leaves until a value is
                // asked for still counts, and a stale object aborts the run.
                for (ManagedObject* o : held) {
                    if (o->valueForKey(QStringLiteral("markdownText")).toString() != text)
                        abortWith(QStringLiteral("a merged entry kept its old text"));
                }
            });
        });
    }
}

// The counterpart on two connections to one file: `other` commits the edits untimed, then `db`
// re-reads each changed row into a hash that plays the part of the held objects. The list of
// changed keys stands in for the notification.
void Merge1000_sqlite(benchmark::State& state)
{
    const QString path = scratchCopy(storeEntries, QStringLiteral("merge-raw"));
    sqlite3* db = openRaw(path, false);
    sqlite3* other = openRaw(path, false);
    const std::string sql = std::string(entryColumns) + "WHERE Z_PK = ?1";
    sqlite3_stmt* read = prepareRaw(db, sql.c_str());
    sqlite3_stmt* write = prepareRaw(other, "UPDATE ZENTRY SET ZMARKDOWNTEXT = ?1, Z_OPT = Z_OPT + 1 WHERE Z_PK = ?2");
    QHash<qint64, RawEntry> held;
    for (int i = 0; i < mergeCount; ++i) {
        sqlite3_bind_int64(read, 1, warmMergeKey(i));
        if (sqlite3_step(read) == SQLITE_ROW)
            held.insert(warmMergeKey(i), readRawEntry(read));
        // Also ends the read. A SELECT left on its row would keep its read transaction open, so
        // this connection would go on seeing the old snapshot in WAL mode, or block the other's
        // COMMIT in rollback mode.
        sqlite3_reset(read);
    }
    int round = 0;
    for (auto _ : state) {
        ++round;
        const QString text = QStringLiteral("edited in round %1").arg(round);
        execRaw(other, "BEGIN IMMEDIATE");
        QList<qint64> changed;
        for (int i = 0; i < mergeCount; ++i) {
            bindText(write, 1, text);
            sqlite3_bind_int64(write, 2, warmMergeKey(i));
            sqlite3_step(write);
            sqlite3_reset(write);
            changed.append(warmMergeKey(i));
        }
        // Committed before the clock starts; until then `db` would still read the old text.
        execRaw(other, "COMMIT");
        timed(state, [&] {
            for (qint64 pk : changed) {
                sqlite3_bind_int64(read, 1, pk);
                if (sqlite3_step(read) == SQLITE_ROW)
                    held[pk] = readRawEntry(read);
                sqlite3_reset(read);
            }
            // Checked inside the timing, as on the other side. std::as_const keeps the loop on the
            // hash's const iterators, which never detach it.
            for (const RawEntry& e : std::as_const(held)) {
                if (e.markdownText != text)
                    abortWith(QStringLiteral("a re-read entry kept its old text"));
            }
        });
    }
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    closeRaw(db);
    closeRaw(other);
}

} // namespace

void registerWriteBenchmarks()
{
    // Registers both sides under one name stem for each setting, with `history` handed on as the
    // extra argument. With manual time the library reports only the time handed to it, not the
    // preparation around it. Ten rounds of 1,000 leave the store 10,000 entries larger than it
    // began.
    for (const bool history : { true, false }) {
        const std::string name = history ? "Insert1000_history" : "Insert1000_nohistory";
        benchmark::RegisterBenchmark((name + "_objectstore").c_str(), Insert1000_objectstore, history)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(10);
        benchmark::RegisterBenchmark((name + "_sqlite").c_str(), Insert1000_sqlite, history)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(10);
    }
    // The merge rounds edit the same rows again and again, so unlike the inserts they do not add
    // entries from round to round.
    benchmark::RegisterBenchmark("Merge1000_oneprocess_warm_objectstore", Merge1000_objectstore)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    benchmark::RegisterBenchmark("Merge1000_oneprocess_warm_sqlite", Merge1000_sqlite)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
}

} // namespace objectstorebench
