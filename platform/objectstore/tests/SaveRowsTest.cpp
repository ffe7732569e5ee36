// Saving through the coordinator: one transaction per save, optimistic
// locking, batch requests, object IDs and their URIs.

#include "StoreTestSupport.h"
#include "platform/objectstore/tests/ErrorExpectations.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace storetest;

namespace {

// Each test starts from one journal, five entries e0 to e4 with counts 0 to 4 that all belong to
// it, and one tag without entries. Each row is at version 1, the number the requests in the tests
// give as the version they last saw.
class SaveRowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = addStore(coordinator, newStorePath("save"));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // store without checking it again.
        ASSERT_TRUE(store);
        journal = insertRow(coordinator, "Journal", { { "name", QStringLiteral("Work") } });
        for (int i = 0; i < 5; ++i)
            entries.append(insertRow(coordinator, "Entry",
                { { "title", QStringLiteral("e%1").arg(i) }, { "count", i },
                    { "journal", QVariant::fromValue(journal) } }));
        tag = insertRow(coordinator, "Tag", { { "name", QStringLiteral("t") } });
    }

    // Gathers the rows of the three entities for comparing the store before and after a save.
    // Links between entries and tags are not part of it, so tests that touch tags ask
    // destinationObjectIDs as well.
    QList<RowSnapshot> allRows()
    {
        QList<RowSnapshot> rows;
        for (const char* entity : { "Journal", "Entry", "Tag" }) {
            RowFetch spec;
            spec.entityName = entity;
            rows += coordinator.fetchRows(spec)->snapshots;
        }
        return rows;
    }

    PersistentStoreCoordinator coordinator { journalModel() };
    std::shared_ptr<PersistentStore> store;
    ManagedObjectID journal;
    ManagedObjectID tag;
    QList<ManagedObjectID> entries;
};

TEST_F(SaveRowsTest, updates_raise_versions_and_write_only_changed_values)
{
    SaveRequest request;
    // An update names the row, the version it was based on and just the values that change. The
    // invalid QVariant clears the journal, while count is not mentioned and must keep its stored
    // 0.
    request.updated.append({ entries[0], 1, { { "title", QStringLiteral("changed") }, { "journal", QVariant() } } });
    request.relationshipChanges.append({ entries[0], "tags", { tag }, {}, {} });
    const QMResult<SaveResult> saved = coordinator.executeSave(request);
    ASSERT_TRUE(saved.ok()) << saved.error().description().toStdString();
    // Changed columns and a new tag link on the same row in one save raise its version by one
    // step, from 1 to 2, not by one for each kind of change.
    EXPECT_EQ(saved->versions.value(entries[0]), 2);
    const RowSnapshot row = rowOf(coordinator, entries[0]);
    EXPECT_EQ(row.version, 2);
    EXPECT_EQ(row.values.value("title").toString(), "changed");
    EXPECT_EQ(row.values.value("count").toLongLong(), 0); // untouched
    EXPECT_FALSE(row.values.value("journal").isValid());
    // Both inverse sides are checked: the tag now lists the entry, and the journal is down from
    // five entries to four.
    EXPECT_EQ(*coordinator.destinationObjectIDs(tag, "entries"), QList<ManagedObjectID> { entries[0] });
    EXPECT_EQ(coordinator.destinationObjectIDs(journal, "entries")->size(), 4);

    // Deleting a row removes its join-table rows too.
    SaveRequest deletion;
    // The deletion has to name version 2, the one the save above stored; version 1 would now count
    // as a conflict.
    deletion.deleted.append({ entries[0], 2 });
    ASSERT_TRUE(coordinator.executeSave(deletion).ok());
    // For a row that no longer exists rowOf gives a snapshot with an invalid object ID.
    EXPECT_FALSE(rowOf(coordinator, entries[0]).objectID.isValid());
    EXPECT_TRUE(coordinator.destinationObjectIDs(tag, "entries")->isEmpty());
}

TEST_F(SaveRowsTest, a_conflict_fails_the_whole_save_and_reports_current_rows)
{
    // Another context saved entries[1] and deleted entries[2] meanwhile.
    SaveRequest other;
    other.updated.append({ entries[1], 1, { { "title", QStringLiteral("theirs") } } });
    other.deleted.append({ entries[2], 1 });
    ASSERT_TRUE(coordinator.executeSave(other).ok());
    // Taken after the other save, so the comparison at the end expects their changes to stay and
    // none of ours to appear.
    const QList<RowSnapshot> before = allRows();

    const ManagedObjectID fresh = ManagedObjectID::temporary("Tag");
    // Mixes changes that would succeed alone with two that cannot: entries[1] is at version 2 by
    // now, and entries[2] no longer exists. The insert, the good update, the good deletion and the
    // tag link must all be undone along with them.
    SaveRequest mine;
    mine.inserted.append({ fresh, 0, { { "name", QStringLiteral("new") } } });
    mine.updated.append({ entries[0], 1, { { "title", QStringLiteral("mine") } } }); // fine on its own
    mine.updated.append({ entries[1], 1, { { "title", QStringLiteral("mine") } } }); // stale
    mine.deleted.append({ entries[2], 1 }); // gone
    mine.deleted.append({ entries[3], 1 }); // fine on its own
    mine.relationshipChanges.append({ entries[4], "tags", { tag }, {}, {} });
    const QMResult<SaveResult> saved = coordinator.executeSave(mine);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().domain(), QMCocoaErrorDomain);
    // The value Core Data gives to NSManagedObjectMergeError.
    EXPECT_EQ(saved.error().code(), 133020);
    const QVariantList ids = saved.error().userInfo().value(ConflictingObjectIDsKey).toList();
    const QVariantList snapshots = saved.error().userInfo().value(ConflictingSnapshotsKey).toList();
    // Both conflicts are reported, so the save does not stop collecting at the first one. The two
    // lists run in parallel: ids[i] belongs to snapshots[i].
    ASSERT_EQ(ids.size(), 2);
    ASSERT_EQ(snapshots.size(), 2);
    EXPECT_EQ(ids[0].value<ManagedObjectID>(), entries[1]);
    EXPECT_EQ(snapshots[0].value<RowSnapshot>().version, 2);
    EXPECT_EQ(snapshots[0].value<RowSnapshot>().values.value("title").toString(), "theirs");
    EXPECT_EQ(ids[1].value<ManagedObjectID>(), entries[2]);
    // A deleted row has no current state to show, and an invalid entry holds its place so that the
    // lists stay aligned.
    EXPECT_FALSE(snapshots[1].isValid());

    // Nothing of the failed save was applied.
    EXPECT_EQ(allRows(), before);
    EXPECT_TRUE(coordinator.destinationObjectIDs(tag, "entries")->isEmpty());
}

TEST_F(SaveRowsTest, invalid_saves_change_nothing)
{
    const QList<RowSnapshot> before = allRows();
    struct Case {
        const char* name;
        // The braces below fill the request by position: inserted rows first, updated rows second,
        // relationship changes last.
        SaveRequest request;
        QString domain = ObjectStoreErrorDomain;
        int code = ValueConversionError;
    };
    const ManagedObjectID temp = ManagedObjectID::temporary("Entry");
    // The first five cases fail while their values or members are checked and use the default
    // domain and code. The last names the key of a stored entry under another store's identifier,
    // which is refused as a schema mismatch and not as a conversion error.
    const Case cases[] = {
        { "unknown key", { { { temp, 0, { { "nope", 1 } } } }, {}, {}, {} } },
        { "value of the wrong type", { {}, { { entries[0], 1, { { "count", QStringLiteral("x") } } } }, {}, {} } },
        { "to-one to the wrong entity",
            { {}, { { entries[0], 1, { { "journal", QVariant::fromValue(tag) } } } }, {}, {} } },
        { "to-many set as a value", { { { temp, 0, { { "tags", QVariant() } } } }, {}, {}, {} } },
        { "member of the wrong entity", { {}, {}, {}, { { entries[0], "tags", { journal }, {}, {} } } } },
        { "ID of another store",
            { {}, { { ManagedObjectID::permanent("Entry", entries[0].primaryKey(), "OTHER"), 1, {} } }, {}, {} },
            QMCocoaErrorDomain, NSPersistentStoreIncompatibleSchemaError },
    };
    for (const Case& c : cases) {
        SaveRequest request = c.request;
        // Adds a row that is valid by itself. If a request were refused only after part of it had
        // been kept, this tag would show up in the comparison below.
        request.inserted.append({ ManagedObjectID::temporary("Tag"), 0, { { "name", QStringLiteral("x") } } });
        EXPECT_TRUE(storetest::failedWith(coordinator.executeSave(request), c.domain, c.code)) << c.name;
        EXPECT_EQ(allRows(), before) << c.name;
    }
}

TEST_F(SaveRowsTest, permanent_ids_are_allocated_once_and_used_by_inserts)
{
    // Two entries with a tag between them show that the answers keep the order of the request
    // while the keys are counted per entity. If the last entry had key 5, the entries here would
    // get 6 and 7, and the tag would get the number after the last tag.
    const QList<ManagedObjectID> temporary { ManagedObjectID::temporary("Entry"), ManagedObjectID::temporary("Tag"),
        ManagedObjectID::temporary("Entry") };
    const QMResult<QList<ManagedObjectID>> ids = coordinator.obtainPermanentIDs(temporary);
    ASSERT_TRUE(ids.ok());
    ASSERT_EQ(ids->size(), 3);
    EXPECT_EQ(ids->at(0).entityName(), "Entry");
    EXPECT_EQ(ids->at(0).primaryKey(), entries.last().primaryKey() + 1);
    EXPECT_EQ(ids->at(2).primaryKey(), entries.last().primaryKey() + 2);
    EXPECT_EQ(ids->at(1).primaryKey(), tag.primaryKey() + 1);
    for (const ManagedObjectID& id : *ids)
        EXPECT_FALSE(id.isTemporaryID());

    // A row inserted under an ID obtained earlier keeps that ID, so it can be read back by it
    // without looking in permanentIDs.
    SaveRequest request;
    request.inserted.append({ ids->at(0), 0, { { "title", QStringLiteral("pre-assigned") } } });
    ASSERT_TRUE(coordinator.executeSave(request).ok());
    EXPECT_EQ(rowOf(coordinator, ids->at(0)).values.value("title").toString(), "pre-assigned");
    // The next fresh key does not collide with the allocated ones.
    EXPECT_EQ(insertRow(coordinator, "Entry", {}).primaryKey(), ids->at(2).primaryKey() + 1);
}

TEST_F(SaveRowsTest, inserted_rows_filled_in_different_key_orders_keep_each_value_in_its_column)
{
    // Values filled key by key share a key layout per order: the same slot
    // numbers name different properties in each of these rows.
    const auto filled = [](const QList<std::pair<QString, QVariant>>& values) {
        // Inserting one key at a time fixes the order in which the keys take their slots, which is
        // the point of the test.
        PropertyValues out;
        for (const auto& [key, value] : values)
            out.insert(key, value);
        return out;
    };
    // In the first row slot 0 holds the title, in the second it holds the count. An insert that
    // bound values by the slot numbers of an earlier row would swap the two. The fifth row returns
    // to the order of the first after others have come between.
    const QList<PropertyValues> rows {
        filled({ { "title", QStringLiteral("first") }, { "count", 11 } }),
        filled({ { "count", 12 }, { "title", QStringLiteral("second") } }),
        filled({ { "journal", QVariant::fromValue(journal) }, { "title", QStringLiteral("third") } }),
        filled({ { "title", QStringLiteral("fourth") }, { "journal", QVariant::fromValue(journal) } }),
        filled({ { "title", QStringLiteral("fifth") }, { "count", 15 } }),
    };
    SaveRequest request;
    QList<ManagedObjectID> temporary;
    for (const PropertyValues& values : rows) {
        temporary.append(ManagedObjectID::temporary("Entry"));
        request.inserted.append({ temporary.last(), 0, values });
    }
    const QMResult<SaveResult> saved = coordinator.executeSave(request);
    ASSERT_TRUE(saved.ok()) << saved.error().description().toStdString();
    const struct {
        const char* title;
        QVariant count;
        bool inJournal;
    } expected[] = {
        { "first", 11, false },
        { "second", 12, false },
        { "third", {}, true },
        { "fourth", {}, true },
        { "fifth", 15, false },
    };
    for (qsizetype i = 0; i < temporary.size(); ++i) {
        const RowSnapshot row = rowOf(coordinator, saved->permanentIDs.value(temporary.at(i)));
        EXPECT_EQ(row.values.value("title").toString(), expected[i].title) << i;
        // Here -1 stands for a row without a count; none of the rows stores that number, so a
        // missing value cannot be mistaken for a real one.
        EXPECT_EQ(row.values.value("count").isValid() ? row.values.value("count").toLongLong() : -1,
            expected[i].count.isValid() ? expected[i].count.toLongLong() : -1)
            << i;
        // An ID that was never set has primary key 0, which no stored row uses, so 0 means the
        // entry has no journal.
        EXPECT_EQ(row.values.value("journal").value<ManagedObjectID>().primaryKey(),
            expected[i].inJournal ? journal.primaryKey() : 0)
            << i;
    }
}

TEST_F(SaveRowsTest, many_new_rows_of_mixed_entities_and_columns_keep_their_own_values)
{
    // More rows than one statement writes, entities taking turns and three
    // sets of columns among the entries, so that rows wait for their like
    // and the last ones of each kind are written after the others.
    SaveRequest request;
    QList<ManagedObjectID> temporary;
    // Every fourth row is a tag, which makes 37 tags and 113 entries. The entries change between
    // title alone, title with count, and count with journal by i % 3: row 0 has just a title, row
    // 1 a title and a count, row 2 a count and a journal.
    for (int i = 0; i < 150; ++i) {
        temporary.append(ManagedObjectID::temporary(i % 4 == 3 ? "Tag" : "Entry"));
        PropertyValues values;
        if (i % 4 == 3)
            values.insert("name", QStringLiteral("tag %1").arg(i));
        else if (i % 3 == 0)
            values.insert("title", QStringLiteral("entry %1").arg(i));
        else if (i % 3 == 1)
            values = { { "title", QStringLiteral("entry %1").arg(i) }, { "count", i } };
        else
            values = { { "count", i }, { "journal", QVariant::fromValue(journal) } };
        request.inserted.append({ temporary.last(), 0, values });
    }
    const QMResult<SaveResult> saved = coordinator.executeSave(request);
    ASSERT_TRUE(saved.ok()) << saved.error().description().toStdString();
    // The expected values are worked out again from the index by the same rules, so a row that
    // received the values of its neighbour is noticed. The lookup goes through permanentIDs, which
    // must have an entry for each temporary ID.
    for (int i = 0; i < temporary.size(); ++i) {
        const ManagedObjectID id = saved->permanentIDs.value(temporary.at(i));
        ASSERT_TRUE(id.isValid()) << i;
        const RowSnapshot row = rowOf(coordinator, id);
        EXPECT_EQ(row.version, 1) << i;
        if (i % 4 == 3) {
            EXPECT_EQ(row.values.value("name").toString(), QStringLiteral("tag %1").arg(i));
            continue;
        }
        const bool titled = i % 3 != 2;
        EXPECT_EQ(row.values.value("title").toString(), titled ? QStringLiteral("entry %1").arg(i) : QString()) << i;
        EXPECT_EQ(
            row.values.value("count").isValid() ? row.values.value("count").toLongLong() : -1, i % 3 == 0 ? -1 : i)
            << i;
        EXPECT_EQ(
            row.values.value("journal").value<ManagedObjectID>().primaryKey(), i % 3 == 2 ? journal.primaryKey() : 0)
            << i;
    }
    // Of the 150 rows 50 have i % 3 == 2, and 12 of those (11, 23, up to 143) are tags. The
    // remaining 38 join the five entries made by SetUp.
    EXPECT_EQ(coordinator.destinationObjectIDs(journal, "entries")->size(), 5 + 38);
}

TEST_F(SaveRowsTest, a_new_row_that_collides_late_in_a_long_save_leaves_no_new_row)
{
    const QList<RowSnapshot> before = allRows();
    QList<ManagedObjectID> temporary;
    for (int i = 0; i < 70; ++i)
        temporary.append(ManagedObjectID::temporary("Entry"));
    // Permanent IDs are obtained up front so that one of them can be exchanged for a key that is
    // already in use.
    const QMResult<QList<ManagedObjectID>> ids = coordinator.obtainPermanentIDs(temporary);
    ASSERT_TRUE(ids.ok());
    SaveRequest request;
    for (const ManagedObjectID& id : *ids)
        request.inserted.append({ id, 0, { { "title", QStringLiteral("new") } } });
    // The key of a row already stored, among the last rows.
    request.inserted[66].objectID = entries[2];
    // Row 66 of 70 carries the key of entries[2]. Rows ahead of it may already have been written
    // when the collision is found, so they have to be rolled back with it.
    EXPECT_FALSE(coordinator.executeSave(request).ok());
    EXPECT_EQ(allRows(), before);
    // The failed save took its whole transaction back: the next one writes.
    const ManagedObjectID next = insertRow(coordinator, "Entry", { { "title", QStringLiteral("after") } });
    ASSERT_TRUE(next.isValid());
    EXPECT_EQ(rowOf(coordinator, next).values.value("title").toString(), "after");
    // SetUp leaves seven rows, so exactly eight are expected: the one inserted after the failure
    // and none of the 70.
    EXPECT_EQ(allRows().size(), before.size() + 1);
}

TEST_F(SaveRowsTest, batch_update_and_delete_report_counts_and_ids)
{
    BatchUpdateRequest update;
    update.entityName = "Entry";
    // Counts run from 0 to 4, so this matches entries[3] and entries[4].
    update.predicate = Expression::keyPath("count").greaterThanOrEqualTo(3);
    update.propertiesToUpdate = { { "starred", true }, { "body", QVariant() } };
    update.returnsObjectIDs = true;
    const QMResult<BatchResult> updated = coordinator.executeBatchUpdate(update);
    ASSERT_TRUE(updated.ok()) << updated.error().description().toStdString();
    EXPECT_EQ(updated->count, 2);
    EXPECT_EQ(updated->objectIDs, (QList<ManagedObjectID> { entries[3], entries[4] }));
    EXPECT_EQ(rowOf(coordinator, entries[3]).values.value("starred"), QVariant(true));
    // A batch update raises the version of the rows it changes and leaves the others at 1. That is
    // how a save based on the older state is found out below.
    EXPECT_EQ(rowOf(coordinator, entries[3]).version, 2);
    EXPECT_EQ(rowOf(coordinator, entries[2]).version, 1);
    // A context holding version 1 now conflicts.
    SaveRequest stale;
    stale.updated.append({ entries[3], 1, { { "title", QStringLiteral("x") } } });
    EXPECT_TRUE(storetest::failedWith(coordinator.executeSave(stale), QMCocoaErrorDomain, NSManagedObjectMergeError));

    // The request is used again with its predicate unchanged; a property the entity does not have
    // is refused with a conversion error.
    update.propertiesToUpdate = { { "nope", 1 } };
    EXPECT_TRUE(
        storetest::failedWith(coordinator.executeBatchUpdate(update), ObjectStoreErrorDomain, ValueConversionError));

    // Links a tag to an entry that the next deletion removes, so there is a join row for the batch
    // delete to clear away.
    SaveRequest link;
    link.relationshipChanges.append({ entries[1], "tags", { tag }, {}, {} });
    ASSERT_TRUE(coordinator.executeSave(link).ok());

    BatchDeleteRequest remove;
    remove.entityName = "Entry";
    // Matches entries[0] and entries[1], which leaves three of the five.
    remove.predicate = Expression::keyPath("count").lessThan(2);
    const QMResult<BatchResult> deleted = coordinator.executeBatchDelete(remove);
    ASSERT_TRUE(deleted.ok());
    EXPECT_EQ(deleted->count, 2);
    EXPECT_TRUE(deleted->objectIDs.isEmpty()); // not asked for
    RowFetch count;
    count.entityName = "Entry";
    count.resultType = FetchResultType::Count;
    EXPECT_EQ(coordinator.fetchRows(count)->count, 3);
    EXPECT_TRUE(coordinator.destinationObjectIDs(tag, "entries")->isEmpty());

    // Deleting the journal clears the entries' references to it.
    BatchDeleteRequest journals;
    // Without a predicate the request covers every journal, here the single one from SetUp.
    journals.entityName = "Journal";
    journals.returnsObjectIDs = true;
    const QMResult<BatchResult> gone = coordinator.executeBatchDelete(journals);
    ASSERT_TRUE(gone.ok());
    EXPECT_EQ(gone->objectIDs, QList<ManagedObjectID> { journal });
    // entries[2] was not matched by the earlier deletion and still exists, so this reads a live
    // row whose reference has been cleared.
    EXPECT_FALSE(rowOf(coordinator, entries[2]).values.value("journal").isValid());
}

TEST_F(SaveRowsTest, uri_representation_round_trips_and_refuses_anything_else)
{
    const QUrl uri = coordinator.URIRepresentation(entries[2]);
    EXPECT_EQ(uri.scheme(), "x-coredata");
    // QUrl turns the host into lower case, while the store identifier is in upper case, so the
    // host is converted back before the comparison.
    EXPECT_EQ(uri.host().toUpper(), store->identifier());
    EXPECT_EQ(uri.path(), QStringLiteral("/Entry/p%1").arg(entries[2].primaryKey()));
    EXPECT_EQ(coordinator.managedObjectIDForURIRepresentation(uri), entries[2]);
    // Going through text as well shows that a URI that was written down and parsed again still
    // finds the same ID.
    EXPECT_EQ(coordinator.managedObjectIDForURIRepresentation(QUrl(uri.toString())), entries[2]);
    EXPECT_TRUE(coordinator.URIRepresentation(ManagedObjectID::temporary("Entry")).isEmpty());

    // A coordinator without that store refuses it.
    PersistentStoreCoordinator other(journalModel());
    // This coordinator has the same model, so it knows the entity Entry; what it lacks is a store
    // with the identifier in the URI.
    ASSERT_TRUE(addStore(other, "/dev/null/other"));
    EXPECT_FALSE(other.managedObjectIDForURIRepresentation(uri).has_value());

    const QString id = store->identifier();
    const QString foreign = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Just one spelling per object is accepted. p01 would be a second way to write key 1, and a
    // user name, port, query or fragment would be further variants of the same address. The long
    // number exceeds the largest signed 64-bit value, 9223372036854775807, and must be refused
    // instead of wrapping round to some other key.
    const QStringList refused {
        "x-coredata://" + foreign + "/Entry/p1", // store not added
        "x-coredata://" + id + "/Nope/p1", // unknown entity
        "x-coredata://" + id + "/entry/p1", // entity names are case-sensitive
        "x-coredata://" + id + "/Entry/t1", // temporary ID
        "x-coredata://" + id + "/Entry/p0", // no key 0
        "x-coredata://" + id + "/Entry/p-1",
        "x-coredata://" + id + "/Entry/p01",
        "x-coredata://" + id + "/Entry/p99999999999999999999", // overflows
        "x-coredata://" + id + "/Entry/p1/extra",
        "x-coredata://" + id + "/Entry/p1?x=1",
        "x-coredata://" + id + "/Entry/p1#f",
        "x-coredata://user@" + id + "/Entry/p1",
        "x-coredata://" + id + ":80/Entry/p1",
        "x-coredata://" + id + "/Entry/p1%27%20OR%201=1",
        "x-coredata://not-a-uuid/Entry/p1",
        "x-coredata:///Entry/p1",
        "http://" + id + "/Entry/p1",
        "",
    };
    for (const QString& text : refused)
        EXPECT_FALSE(coordinator.managedObjectIDForURIRepresentation(QUrl(text)).has_value()) << text.toStdString();
}

} // namespace

// A to-many kept as the members' foreign key: changing only the owner's
// side rewrites the member rows, and a coordinator that cached them must
// read the new key; a member whose own update already set it is not
// bumped a second time.
TEST(SaveRowsForeignKeyToMany, owner_side_changes_raise_member_versions_once)
{
    const QString path = newStorePath(QStringLiteral("save-fk-to-many"));
    // Two coordinators on one file: the writer makes all changes, while the reader can learn of
    // them only through the store.
    PersistentStoreCoordinator writer { journalModel() };
    PersistentStoreCoordinator reader { journalModel() };
    ASSERT_TRUE(addStore(writer, path));
    ASSERT_TRUE(addStore(reader, path));
    const ManagedObjectID work = insertRow(writer, "Journal", { { "name", QStringLiteral("Work") } });
    const ManagedObjectID home = insertRow(writer, "Journal", { { "name", QStringLiteral("Home") } });
    QList<ManagedObjectID> entries;
    for (int i = 0; i < 4; ++i)
        entries.append(insertRow(
            writer, "Entry", { { "title", QStringLiteral("e%1").arg(i) }, { "journal", QVariant::fromValue(work) } }));
    // Reading each entry here gives the reader a version 1 copy with the old journal. If it missed
    // the writer's commit, the checks below would see that copy.
    for (const ManagedObjectID& id : entries)
        ASSERT_EQ(rowOf(reader, id).version, 1); // now cached by the reader

    const ManagedObjectID fresh = ManagedObjectID::temporary("Entry");
    SaveRequest request;
    request.inserted.append(
        { fresh, 0, { { "title", QStringLiteral("new") }, { "journal", QVariant::fromValue(home) } } });
    // entries[2] sets its own key to home, while entries[3] changes just its title and leaves the
    // journal to the owner's side.
    request.updated.append({ entries[2], 1, { { "journal", QVariant::fromValue(home) } } });
    request.updated.append({ entries[3], 1, { { "title", QStringLiteral("retitled") } } });
    // Home gains four members and work loses two. entries[2] is in both lists, so its removal from
    // work must not clear the key that already points to home.
    request.relationshipChanges.append({ home, "entries", { entries[0], entries[2], fresh, entries[3] }, {}, {} });
    request.relationshipChanges.append({ work, "entries", {}, { entries[1], entries[2] }, {} });
    const QMResult<SaveResult> saved = writer.executeSave(request);
    ASSERT_TRUE(saved.ok()) << saved.error().description().toStdString();
    const ManagedObjectID inserted = saved->permanentIDs.value(fresh);

    struct Case {
        const char* name;
        ManagedObjectID id;
        QVariant journal;
        qint64 version;
    };
    // The versions count the writes that really changed a row. entries[3] goes from 1 to 2 by its
    // own update and to 3 when the owner's side sets its key. entries[2] stays at 2 because its
    // key was already home, and the new entry stays at 1 for the same reason.
    const QList<Case> cases {
        { "added by the owner only", entries[0], QVariant::fromValue(home), 2 },
        { "removed by the owner only", entries[1], QVariant(), 2 },
        { "key set by its own update, then added and removed elsewhere", entries[2], QVariant::fromValue(home), 2 },
        { "updated without the key, then added", entries[3], QVariant::fromValue(home), 3 },
        { "inserted with the key, then added", inserted, QVariant::fromValue(home), 1 },
    };
    for (const Case& c : cases) {
        for (PersistentStoreCoordinator* coordinator : { &writer, &reader }) {
            const RowSnapshot row = rowOf(*coordinator, c.id);
            EXPECT_EQ(row.values.value("journal"), c.journal) << c.name;
            EXPECT_EQ(row.version, c.version) << c.name;
        }
        // The first two entries were changed through their owners and had no update of their own
        // in the request, so their reported versions are not checked here.
        if (c.id != entries[0] && c.id != entries[1]) {
            EXPECT_EQ(saved->versions.value(c.id), c.version) << c.name << ": the version reported back";
        }
    }

    // The versions reported back are the stored ones: saving from them succeeds.
    SaveRequest next;
    // Uses the reported versions as the expected ones. A number lower or higher than the stored
    // one would make this save fail as a conflict.
    for (const ManagedObjectID& id : { entries[2], entries[3], inserted })
        next.updated.append({ id, saved->versions.value(id), { { "title", QStringLiteral("again") } } });
    const QMResult<SaveResult> again = writer.executeSave(next);
    EXPECT_TRUE(again.ok()) << again.error().description().toStdString();
}
