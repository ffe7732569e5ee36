// Loading rows: values decoded straight from the statement, the
// coordinator's row cache (reused by faults and fetches only while no
// connection has committed), faults of a group loaded together, and fetches
// that return loaded objects.

#include "ContextTestSupport.h"

#include "platform/objectstore/sql/ValueCodec.h"
#include "platform/objectstore/store/StoreConnection.h"
#include "platform/objectstore/tests/ErrorExpectations.h"

#include <QDateTime>
#include <QUrl>
#include <QUuid>

#include <sqlite3.h>

using namespace platform;
using namespace contexttest;

namespace {

// Writes to the store file through a connection of its own, as another
// process would.
void writeFromOutside(const QString& path, const QString& sql)
{
    // The ASSERT macros leave just this helper when they fail, so a caller goes on to its next
    // statement with the failure recorded.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // Waits up to 10 seconds for a lock held by the coordinator's own connection. Without a busy
    // timeout SQLite would answer SQLITE_BUSY at once and the write would be lost.
    sqlite3_busy_timeout(db, 10000);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
    // The message buffer belongs to SQLite's allocator and must go back through sqlite3_free. It
    // stays null on success, which sqlite3_free accepts, so both outcomes share this line.
    sqlite3_free(message);
    sqlite3_close(db);
}

// Gives each test the two ways of reading a row, by ID as a fault does and through a fetch with a
// predicate, plus the column names needed to change the same row with plain SQL behind the
// coordinator's back.
class RowLoadingTest : public ContextTest {
protected:
    // Each call is a save of its own and therefore a commit, which ends the reuse of rows cached
    // before it. Tests that count cache hits insert all their rows first and read them afterwards.
    ManagedObjectID insertEntry(const QString& title)
    {
        return storetest::insertRow(coordinator, "Entry", { { "title", title }, { "count", 1 } });
    }
    // Raw SQL needs the name of the column, not of the attribute: title is kept in ZTITLE, for
    // example. The entity and the attribute must both exist in the model, since the lookups are
    // used directly.
    QString column(const QString& entity, const QString& attribute) const
    {
        const EntityDescription* e = coordinator.managedObjectModel().entityNamed(entity);
        return store->mapping().columnName(e->attributeNamed(attribute));
    }
    QVariant loaded(const ManagedObjectID& id, const QString& key)
    {
        QMResult<QList<RowSnapshot>> rows = coordinator.rowsForObjectIDs({ id });
        // Rows that do not exist are left out of a successful result, so the size is checked as
        // well as the status. The invalid QVariant returned on failure looks the same as a NULL
        // column, and this expectation is what tells the two apart.
        EXPECT_TRUE(rows.ok() && rows->size() == 1);
        return rows.ok() && rows->size() == 1 ? rows->first().values.value(key) : QVariant();
    }
    // The same row read by a fetch rather than as a fault.
    QVariant fetched(const ManagedObjectID& id, const QString& key)
    {
        RowFetch fetch;
        fetch.entityName = QStringLiteral("Entry");
        // Comparing the evaluated object itself with an ID narrows the fetch to one row, so the
        // result can be held against what loaded() gives for the same ID.
        fetch.predicate = Expression::evaluatedObject().equalTo(QVariant::fromValue(id));
        QMResult<FetchResult> result = coordinator.fetchRows(fetch);
        EXPECT_TRUE(result.ok() && result->snapshots.size() == 1);
        return result.ok() && result->snapshots.size() == 1 ? result->snapshots.first().values.value(key) : QVariant();
    }
};

// Puts each literal into the column with plain SQL, loads the row, and compares the result with
// what attributeValueFromStorage makes of the same stored value. It checks that the two ways of
// decoding agree; it does not spell out the decoded values themselves.
TEST_F(RowLoadingTest, column_values_decode_like_stored_values_in_every_form)
{
    const QByteArray uuidBytes = QUuid::createUuid().toRfc4122();
    struct Case {
        const char* attribute;
        QString sqlLiteral; // what the column holds
        QVariant stored; // the same as a storage value
    };
    // The stored value mirrors the form of the literal rather than the type of the attribute: 42
    // in title is paired with a qint64, and NULL with an invalid QVariant. 9007199254740993 is
    // 2^53 + 1, which a double cannot hold exactly. The three payload bytes need their explicit
    // length, because the first one is zero and would end a C string.
    const QList<Case> cases = {
        { "title", "'plain'", QVariant(QStringLiteral("plain")) },
        { "title", "''", QVariant(QString("")) },
        { "title", "'na\xc3\xafve \xe2\x9c\x93'", QVariant(QStringLiteral("na\u00efve \u2713")) },
        { "title", "42", QVariant::fromValue<qint64>(42) }, // an integer in a text column
        { "title", "X'6869'", QVariant(QByteArray("hi")) }, // a blob in a text column
        { "count", "-7", QVariant::fromValue<qint64>(-7) },
        { "count", "'12'", QVariant(QStringLiteral("12")) },
        { "count", "3.75", QVariant(3.75) },
        { "score", "2.5", QVariant(2.5) },
        { "score", "9007199254740993", QVariant::fromValue<qint64>(9007199254740993LL) },
        { "score", "'1.5'", QVariant(QStringLiteral("1.5")) },
        { "starred", "1", QVariant::fromValue<qint64>(1) },
        { "starred", "0", QVariant::fromValue<qint64>(0) },
        { "starred", "0.0", QVariant(0.0) },
        { "created", "1623456789123", QVariant::fromValue<qint64>(1623456789123LL) },
        { "created", "-1000", QVariant::fromValue<qint64>(-1000) },
        { "created", "1623456789123.0", QVariant(1623456789123.0) },
        { "link", "'https://example.org/a%20b?q=1'", QVariant(QStringLiteral("https://example.org/a%20b?q=1")) },
        { "payload", "X'00ff10'", QVariant(QByteArray("\x00\xff\x10", 3)) },
        { "payload", "X''", QVariant(QByteArray("")) },
        { "payload", "'text'", QVariant(QStringLiteral("text")) },
        { "ident", "X'" + QString::fromLatin1(uuidBytes.toHex()) + "'", QVariant(uuidBytes) },
        { "title", "NULL", QVariant() },
        { "count", "NULL", QVariant() },
        { "payload", "NULL", QVariant() },
    };
    const EntityDescription* entry = coordinator.managedObjectModel().entityNamed("Entry");
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 = %2").arg(QLatin1String(c.attribute), c.sqlLiteral).toStdString());
        // A new row for each case keeps the value of one case from being seen by the next.
        const ManagedObjectID id = insertEntry("row");
        // The statement leaves Z_OPT alone, and a cached row with an unchanged Z_OPT is not
        // decoded again, so the row must not be loaded before this write. The link literal
        // contains %20, which QString::arg also takes for a place marker; it survives because the
        // last arg call replaces the lowest number left, which is %3.
        writeFromOutside(store->path(),
            QStringLiteral("UPDATE ZENTRY SET %1 = %2 WHERE Z_PK = %3")
                .arg(column("Entry", c.attribute), c.sqlLiteral)
                .arg(id.primaryKey()));
        const QMResult<QVariant> expected = attributeValueFromStorage(c.stored, *entry->attributeNamed(c.attribute));
        ASSERT_TRUE(expected.ok());
        const QVariant value = loaded(id, c.attribute);
        // QVariant compares numbers across types, so an integer 1 equals a double 1.0. The type is
        // checked separately to catch a value decoded into the wrong one.
        EXPECT_EQ(value.metaType(), expected->metaType());
        EXPECT_EQ(value, *expected);
    }
}

TEST_F(RowLoadingTest, every_fetched_row_names_its_own_to_one_destination)
{
    // More journals than a read remembers, each shared by two entries, and
    // entries without one in between.
    constexpr int journals = 300;
    // Journals and entries go into one save, with the entries naming their journals by temporary
    // ID. The save has to turn those references into permanent keys.
    SaveRequest request;
    QList<ManagedObjectID> journalIDs;
    for (int j = 0; j < journals; ++j) {
        journalIDs.append(ManagedObjectID::temporary("Journal"));
        request.inserted.append({ journalIDs.last(), 0, { { "name", QStringLiteral("j%1").arg(j) } } });
    }
    QHash<QString, int> journalOfTitle; // -1: none
    for (int i = 0; i < 3 * journals; ++i) {
        const QString title = QStringLiteral("e%1").arg(i);
        // Every third entry has no journal. The other two of each three share one: entries 0 and 1
        // get journal 0, entries 3 and 4 get journal 7, entries 129 and 130 get 301 % 300 = 1. As
        // 7 and 300 have no common factor, each of the 300 journals is used by exactly one such
        // pair, and neighbouring pairs point to different journals.
        const int journal = i % 3 == 2 ? -1 : (i / 3 * 7) % journals;
        journalOfTitle.insert(title, journal);
        QHash<QString, QVariant> values { { "title", title }, { "count", i } };
        if (journal >= 0)
            values.insert("journal", QVariant::fromValue(journalIDs.at(journal)));
        request.inserted.append({ ManagedObjectID::temporary("Entry"), 0, values });
    }
    QMResult<SaveResult> saved = coordinator.executeSave(request);
    ASSERT_TRUE(saved.ok());

    RowFetch fetch;
    fetch.entityName = QStringLiteral("Entry");
    QMResult<FetchResult> result = coordinator.fetchRows(fetch);
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result->snapshots.size(), 3 * journals);
    // The fetch has no sort descriptors, so no order is assumed; the title leads each row back to
    // the journal it was given.
    for (const RowSnapshot& row : std::as_const(result->snapshots)) {
        const QString title = row.values.value("title").toString();
        ASSERT_TRUE(journalOfTitle.contains(title)) << title.toStdString();
        const int journal = journalOfTitle.value(title);
        const QVariant destination = row.values.value("journal");
        if (journal < 0) {
            EXPECT_FALSE(destination.isValid()) << title.toStdString();
        } else {
            // The request knew the journal by its temporary ID, while the fetched row carries the
            // permanent one, hence the way through permanentIDs.
            EXPECT_EQ(destination.value<ManagedObjectID>(), saved->permanentIDs.value(journalIDs.at(journal)))
                << title.toStdString();
        }
    }
}

// A UUID takes 16 bytes and the column is given two. The load has to report a conversion error
// instead of handing back a row with the value missing.
TEST_F(RowLoadingTest, a_malformed_stored_uuid_fails_the_load)
{
    const ManagedObjectID id = insertEntry("row");
    writeFromOutside(store->path(),
        QStringLiteral("UPDATE ZENTRY SET %1 = X'0102' WHERE Z_PK = %2")
            .arg(column("Entry", "ident"))
            .arg(id.primaryKey()));
    EXPECT_TRUE(
        storetest::failedWith(coordinator.rowsForObjectIDs({ id }), ObjectStoreErrorDomain, ValueConversionError));
}

// Once some connection commits, every cached row is read again; a row the
// commit changed is decoded anew, one it did not (same Z_OPT) is not.
TEST_F(RowLoadingTest, after_a_commit_only_the_rows_it_changed_are_decoded_again)
{
    struct Writer {
        const char* name;
        std::function<void(const ManagedObjectID&, const QString&)> write;
        // False means the unchanged bystander row is decoded again too, so reading it after the
        // write adds no cache hit.
        bool keepsOtherRows = true; // a batch request drops the whole cache
    };
    const QList<Writer> writers = {
        { "a save through this coordinator",
            [this](const ManagedObjectID& id, const QString& title) {
                auto context = newContext();
                context->objectWithID(id)->setValueForKey("title", title);
                saveOrFail(*context);
            } },
        { "another coordinator on the same file",
            [this](const ManagedObjectID& id, const QString& title) {
                // The context is declared after its coordinator and so is destroyed before it.
                // Both are gone when the writer returns, which leaves the reader nothing but the
                // committed file to notice the change by.
                PersistentStoreCoordinator other(storetest::journalModel());
                ASSERT_TRUE(storetest::addStore(other, store->path()));
                ManagedObjectContext context(ManagedObjectContextConcurrencyType::PrivateQueue);
                context.setPersistentStoreCoordinator(&other);
                context.performAndWait([&] {
                    context.objectWithID(id)->setValueForKey("title", title);
                    ASSERT_TRUE(context.save().ok());
                });
            } },
        { "a plain SQLite connection",
            [this](const ManagedObjectID& id, const QString& title) {
                // Z_OPT is raised by hand because it is what tells a changed row from an unchanged
                // one. With the title alone rewritten, the cached row would still count as
                // current.
                writeFromOutside(store->path(),
                    QStringLiteral("UPDATE ZENTRY SET ZTITLE = '%1', Z_OPT = Z_OPT + 1 "
                                   "WHERE Z_PK = %2")
                        .arg(title)
                        .arg(id.primaryKey()));
            } },
        { "a batch update",
            [this](const ManagedObjectID& id, const QString& title) {
                BatchUpdateRequest request;
                request.entityName = "Entry";
                request.predicate = Expression::evaluatedObject().equalTo(QVariant::fromValue(id));
                request.propertiesToUpdate = { { "title", title } };
                ASSERT_TRUE(coordinator.executeBatchUpdate(request).ok());
            },
            false },
    };
    struct Reader {
        const char* name;
        std::function<QVariant(const ManagedObjectID&)> read;
    };
    const QList<Reader> readers = {
        { "faulting", [this](const ManagedObjectID& id) { return loaded(id, QStringLiteral("title")); } },
        { "fetching", [this](const ManagedObjectID& id) { return fetched(id, QStringLiteral("title")); } },
    };
    // Two readers and four writers make eight rounds, each with two new rows, so no round depends
    // on what an earlier one left in the cache.
    for (const Reader& reader : readers) {
        const auto& read = reader.read;
        for (const Writer& writer : writers) {
            SCOPED_TRACE(std::string(reader.name) + " after " + writer.name);
            const ManagedObjectID id = insertEntry("before");
            const ManagedObjectID bystander = insertEntry("bystander");
            // These first reads come after both inserts have committed and put the two rows into
            // the cache. The counter is not checked until the reads that follow.
            EXPECT_EQ(read(id), QVariant(QStringLiteral("before")));
            EXPECT_EQ(read(bystander), QVariant(QStringLiteral("bystander")));

            // Nothing committed since: answered from the cache.
            qint64 hits = coordinator.rowCacheHitCount();
            EXPECT_EQ(read(id), QVariant(QStringLiteral("before")));
            EXPECT_EQ(coordinator.rowCacheHitCount(), hits + 1);

            writer.write(id, QStringLiteral("after"));
            // Taken again after the write, so that hits counted while the writer itself was
            // working do not enter the sums below.
            hits = coordinator.rowCacheHitCount();
            EXPECT_EQ(read(id), QVariant(QStringLiteral("after")));
            EXPECT_EQ(coordinator.rowCacheHitCount(), hits);
            EXPECT_EQ(read(bystander), QVariant(QStringLiteral("bystander")));
            // For the first three writers the bystander is still version 1 and counts as a hit,
            // giving hits + 1. After the batch update it is decoded anew and the counter stays at
            // hits.
            EXPECT_EQ(coordinator.rowCacheHitCount(), hits + (writer.keepsOtherRows ? 1 : 0));
            hits = coordinator.rowCacheHitCount();
            // Read again since the commit: cached once more.
            EXPECT_EQ(read(id), QVariant(QStringLiteral("after")));
            EXPECT_EQ(coordinator.rowCacheHitCount(), hits + 1);
        }
    }
}

TEST_F(RowLoadingTest, a_memory_store_never_answers_with_a_row_it_has_since_saved_over)
{
    PersistentStoreCoordinator memory(storetest::journalModel());
    ASSERT_TRUE(storetest::addStore(memory, QStringLiteral("/dev/null/rows")));
    const ManagedObjectID id = storetest::insertRow(memory, "Entry", { { "title", QStringLiteral("before") } });
    // Reads the row once before the save, so that an answer remembered from here would show up
    // below as the old title.
    ASSERT_TRUE(memory.rowsForObjectIDs({ id }).ok());
    ManagedObjectContext context(ManagedObjectContextConcurrencyType::PrivateQueue);
    context.setPersistentStoreCoordinator(&memory);
    context.performAndWait([&] {
        context.objectWithID(id)->setValueForKey("title", QStringLiteral("after"));
        ASSERT_TRUE(context.save().ok());
    });
    // Asking for the same ID twice gives two rows, one for each place in the request. The version
    // is 2 because the insert stored 1 and the save raised it once.
    const QMResult<QList<RowSnapshot>> rows = memory.rowsForObjectIDs({ id, id });
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 2);
    EXPECT_EQ(rows->first().values.value("title"), QVariant(QStringLiteral("after")));
    EXPECT_EQ(rows->first().version, 2);
}

TEST_F(RowLoadingTest, cached_and_read_rows_come_back_in_the_order_asked_without_missing_ones)
{
    QList<ManagedObjectID> ids;
    for (int i = 0; i < 6; ++i)
        ids.append(insertEntry(QStringLiteral("e%1").arg(i)));
    // Every other row cached.
    for (int i = 0; i < 6; i += 2)
        ASSERT_TRUE(coordinator.rowsForObjectIDs({ ids[i] }).ok());
    const ManagedObjectID tag = storetest::insertRow(coordinator, "Tag", { { "name", QStringLiteral("t") } });
    ASSERT_TRUE(coordinator.rowsForObjectIDs({ ids[0] }).ok()); // the insert above committed: cache anew
    // No row has this key: the test inserts six entries, and the ID is expected to drop out of the
    // result without an error.
    const ManagedObjectID missing = ManagedObjectID::permanent("Entry", 99999, store->identifier());
    // A key of the entry table asked for as another entity (with its own table, where it is missing).
    const ManagedObjectID entryAsJournal
        = ManagedObjectID::permanent("Journal", ids[2].primaryKey(), store->identifier());
    // IDs without the store identifier name the only store.
    const ManagedObjectID bare = ManagedObjectID::permanent("Entry", ids[3].primaryKey());
    // Eight IDs are asked for and six rows come back. The unknown key and the entry key asked for
    // as a Journal are dropped, e0 appears twice, and cached and uncached rows keep the order of
    // the request instead of coming in two groups.
    const QList<ManagedObjectID> asked = { ids[5], missing, ids[0], bare, tag, ids[1], entryAsJournal, ids[0] };
    const QMResult<QList<RowSnapshot>> rows = coordinator.rowsForObjectIDs(asked);
    ASSERT_TRUE(rows.ok());
    QStringList titles;
    for (const RowSnapshot& row : *rows)
        titles.append(row.values.value(row.objectID.entityName() == "Tag" ? "name" : "title").toString());
    EXPECT_EQ(titles, (QStringList { "e5", "e0", "e3", "t", "e1", "e0" }));
    // The row asked for without a store identifier comes back under its full ID, equal to the one
    // the insert returned.
    EXPECT_EQ(rows->at(2).objectID, ids[3]);
}

TEST_F(RowLoadingTest, touching_one_fault_of_a_batch_loads_every_other_with_its_own_row)
{
    constexpr int entries = 1000;
    auto setup = newContext();
    for (int i = 0; i < entries; ++i)
        setup->insertNewObjectForEntityForName("Entry")->setValueForKey("title", QStringLiteral("e%1").arg(i));
    saveOrFail(*setup);

    FetchRequest request;
    request.entityName = "Entry";
    request.sortDescriptors = { { "title", true, false } };
    // The batch is as large as the result, so all 1000 objects belong to one group and a single
    // touch can load them together.
    request.fetchBatchSize = entries;
    auto context = newContext();
    const QMResult<FetchRequestResult> result = context->executeFetchRequest(request);
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result->objects.size(), entries);
    // Titles are looked up by ID and not by position, because they sort as text: e10 comes before
    // e2, so the object at index 700 is not e700.
    QHash<ManagedObjectID, QString> expected;
    for (ManagedObject* o : result->objects)
        expected.insert(o->objectID(), QString());
    {
        // The expected titles, read apart from the context.
        const QMResult<QList<RowSnapshot>> rows = coordinator.rowsForObjectIDs(expected.keys());
        ASSERT_TRUE(rows.ok());
        for (const RowSnapshot& row : *rows)
            expected[row.objectID] = row.values.value("title").toString();
    }
    // Rows that vanish under the context, among those of the batch.
    QList<ManagedObjectID> gone;
    // The positions lie near the start, in the middle and near the end, two of them side by side.
    // Index 700, touched below, is not among them, so the object that starts the load still has
    // its row.
    for (int i : { 1, 2, 500, 998 })
        gone.append(result->objects.at(i)->objectID());
    QStringList keys;
    for (const ManagedObjectID& id : gone)
        keys.append(QString::number(id.primaryKey()));
    writeFromOutside(store->path(), QStringLiteral("DELETE FROM ZENTRY WHERE Z_PK IN (%1)").arg(keys.join(',')));

    // The whole batch loads with the first object touched (the first batch
    // loaded at fetch time, so refault it by touching a later one).
    ManagedObject* touched = result->objects.at(700);
    // Every object is turned back into a fault first; one that was still loaded would be missing
    // from the row count below.
    for (ManagedObject* o : result->objects)
        context->refreshObject(o, false);
    const qint64 before = coordinator.loadedRowCount();
    EXPECT_EQ(touched->valueForKey("title").toString(), expected.value(touched->objectID()));
    // One touch reads the 996 rows that still exist, 1000 less the four deleted.
    EXPECT_EQ(coordinator.loadedRowCount() - before, entries - gone.size());
    // The fault state is checked before any value is read, because reading a value would itself
    // load the object and hide a row the batch had missed.
    for (ManagedObject* o : result->objects) {
        if (gone.contains(o->objectID())) {
            EXPECT_TRUE(o->isFault()) << o->objectID().description().toStdString();
            continue;
        }
        ASSERT_FALSE(o->isFault()) << o->objectID().description().toStdString();
        EXPECT_EQ(o->valueForKey("title").toString(), expected.value(o->objectID()));
    }
}

TEST_F(RowLoadingTest, objects_not_returned_as_faults_are_all_loaded_in_one_read)
{
    constexpr int entries = 120;
    auto setup = newContext();
    for (int i = 0; i < entries; ++i) {
        ManagedObject* entry = setup->insertNewObjectForEntityForName("Entry");
        // Padding to three digits, as in e007, makes the order of the titles as text the same as
        // their order by number.
        entry->setValueForKey("title", QStringLiteral("e%1").arg(i, 3, 10, QLatin1Char('0')));
        // Counts repeat, for instance entries 0 and 11 both get 0, so sorting by count alone
        // leaves ties. The title as second sort key settles them and makes the order fully
        // determined.
        entry->setValueForKey("count", (i * 7) % 11);
    }
    saveOrFail(*setup);
    // A commit from outside empties the row cache, so every row counted
    // below is read from the store.
    writeFromOutside(store->path(), QStringLiteral("UPDATE ZENTRY SET ZBODY = 'b'"));

    struct Case {
        const char* name;
        int batchSize;
        bool sorted;
        bool pending;
        bool child;
        // A value of -1 means the number is not checked, as for the child context.
        qint64 rowsRead; // by the fetch itself, with returnsObjectsAsFaults false
    };
    const QList<Case> cases = {
        { "unbatched", 0, true, false, false, entries },
        { "batched", 25, true, false, false, entries },
        { "batched, unsorted", 25, false, false, false, entries },
        { "batched with pending changes", 25, true, true, false, entries },
        { "batched, unsorted, pending changes", 25, false, true, false, entries },
        { "in a child context", 25, true, false, true, -1 },
    };
    for (const Case& c : cases) {
        for (const bool asFaults : { true, false }) {
            SCOPED_TRACE(QStringLiteral("%1, as faults: %2").arg(QLatin1String(c.name)).arg(asFaults).toStdString());
            auto parent = newContext();
            // Declared after the parent and therefore destroyed before it. New contexts in every
            // round mean that no object loaded by an earlier round lowers the counts.
            auto child = std::make_unique<ManagedObjectContext>(ManagedObjectContextConcurrencyType::PrivateQueue);
            ManagedObjectContext* context = parent.get();
            if (c.child) {
                child->setParentContext(parent.get());
                context = child.get();
            }
            if (c.pending) {
                context->insertNewObjectForEntityForName("Entry")->setValueForKey("title", QStringLiteral("new"));
                writeFromOutside(store->path(), QStringLiteral("UPDATE ZENTRY SET ZBODY = 'c'"));
            }
            FetchRequest request;
            request.entityName = "Entry";
            if (c.sorted)
                request.sortDescriptors = { { "count", true, false }, { "title", false, false } };
            request.fetchBatchSize = c.batchSize;
            request.returnsObjectsAsFaults = asFaults;
            const qint64 before = coordinator.loadedRowCount();
            QMResult<FetchRequestResult> result = FetchRequestResult();
            context->performAndWait([&] { result = context->executeFetchRequest(request); });
            ASSERT_TRUE(result.ok());
            // Measured right after the fetch, before the second fetch and the reading of titles
            // can load further rows.
            const qint64 read = coordinator.loadedRowCount() - before;
            const qint64 expectedCount = entries + (c.pending ? 1 : 0);
            ASSERT_EQ(result->objects.size(), expectedCount);
            qsizetype faults = 0;
            for (ManagedObject* o : result->objects)
                faults += o->isFault() ? 1 : 0;
            if (!asFaults) {
                EXPECT_EQ(faults, 0);
                if (c.rowsRead >= 0) {
                    EXPECT_EQ(read, c.rowsRead);
                }
            } else if (c.batchSize > 0 && !c.child && !c.pending) {
                // Only the first batch is loaded.
                EXPECT_EQ(faults, expectedCount - c.batchSize);
            }

            // The same objects in the same order either way.
            request.returnsObjectsAsFaults = true;
            request.fetchBatchSize = 0;
            QMResult<FetchRequestResult> plain = FetchRequestResult();
            context->performAndWait([&] { plain = context->executeFetchRequest(request); });
            ASSERT_TRUE(plain.ok());
            if (c.sorted) {
                // A context hands out one object per ID, so comparing the two lists of pointers
                // checks identity and order together. Unsorted fetches promise no order and are
                // left out.
                EXPECT_EQ(result->objects, plain->objects);
            }
            // Read on the context's queue: the child is a private-queue context.
            QStringList titles;
            context->performAndWait([&] {
                for (ManagedObject* o : result->objects)
                    titles.append(o->valueForKey("title").toString());
            });
            EXPECT_EQ(titles.size(), expectedCount);
            // An object whose row could not be read would give an invalid value, which turns into
            // a null string here.
            EXPECT_FALSE(titles.contains(QString()));
        }
    }
}

} // namespace
