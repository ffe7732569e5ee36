// History recorded before a lightweight migration that renumbers entities
// still names the right entities and objects afterwards, and a token taken
// before the migration still replays what comes after it.

#include "HistoryTestSupport.h"
#include "MigrationTestSupport.h"

#include "platform/objectstore/history/PersistentHistoryTransaction.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace historytest;

namespace {

// Entities are numbered by name: Journal 1, Note 2, Scrap 3.
const char* const kVersion1 = R"json({
  "format": 1, "name": "HistoryV1",
  "entities": [
    {"name": "Journal", "attributes": [{"name": "name", "type": "string"}]},
    {"name": "Note", "attributes": [{"name": "text", "type": "string"}]},
    {"name": "Scrap", "attributes": [{"name": "text", "type": "string"}]}
  ]
})json";

// Album takes number 1 and moves Journal and Note up; Scrap is gone.
const char* const kVersion2 = R"json({
  "format": 1, "name": "HistoryV2",
  "entities": [
    {"name": "Album", "attributes": [{"name": "title", "type": "string"}]},
    {"name": "Journal", "attributes": [{"name": "name", "type": "string"}]},
    {"name": "Note", "attributes": [{"name": "text", "type": "string"}]}
  ]
})json";

// Starts from the same options the history was recorded with and lays the migration options over
// them. QVariantMap::insert replaces the value of a key already present, so where both maps hold a
// key, the one from kMigrate wins.
QVariantMap migratingHistoryOptions()
{
    QVariantMap options = historyOptions();
    for (auto it = migrationtest::kMigrate.begin(); it != migrationtest::kMigrate.end(); ++it)
        options.insert(it.key(), it.value());
    return options;
}

// Gives one inner list per transaction, in the order received, so one comparison checks the order
// and grouping of transactions as well as the text of each change.
QList<QStringList> describeAll(const QList<PersistentHistoryTransaction>& transactions)
{
    QList<QStringList> out;
    for (const PersistentHistoryTransaction& t : transactions)
        out.append(describeChanges(t));
    return out;
}

// Note goes from number 2 to 3 and Journal from 1 to 2. Were an old change left with its recorded
// number, the note's insert, stored under 2, would read as a Journal in version 2, and the label
// comparisons below would fail.
TEST(HistoryMigrationTest, history_from_before_a_renumbering_migration_names_the_right_entities)
{
    const QString path = storetest::newStorePath("history-migration");
    const ManagedObjectModel v1 = migrationtest::model(kVersion1);
    const ManagedObjectModel v2 = migrationtest::model(kVersion2);

    // Only text and a token are carried out of the block that follows. The managed objects belong
    // to a context that ends with it, so their pointers must not be used afterwards.
    QString journal, note, scrap;
    std::optional<PersistentHistoryToken> afterFirst;
    {
        // Coordinator and context are local to this block, so the version 1 side is torn down,
        // context first, before the same path is opened with version 2.
        PersistentStoreCoordinator coordinator(v1);
        ASSERT_TRUE(storetest::addStore(coordinator, path, historyOptions()));
        auto context = newContext(coordinator, QStringLiteral("writer"));
        ManagedObject* j = context->insertNewObjectForEntityForName("Journal");
        ManagedObject* n = context->insertNewObjectForEntityForName("Note");
        ManagedObject* s = context->insertNewObjectForEntityForName("Scrap");
        ASSERT_TRUE(context->save().ok());
        journal = label(j);
        note = label(n);
        scrap = label(s);
        const QList<PersistentHistoryTransaction> first = fetchAfter(coordinator, std::nullopt);
        ASSERT_EQ(first.size(), 1);
        // One save has happened so far, so the last transaction is also the first. This token
        // marks the point between the inserts and the edits below.
        afterFirst = first.last().token;

        // Edits one kept and one removed entity in a single save, so the migration has to drop
        // part of a transaction: the Scrap update goes while the Note update beside it stays.
        n->setValueForKey("text", QStringLiteral("edited"));
        s->setValueForKey("text", QStringLiteral("edited"));
        ASSERT_TRUE(context->save().ok());
    }
    // Makes sure a label really spells out the entity name. Without that, equal labels before and
    // after the migration would not prove that the entity was kept.
    ASSERT_TRUE(journal.startsWith("Journal#"));

    PersistentStoreCoordinator coordinator(v2, { v1 });
    ASSERT_TRUE(storetest::addStore(coordinator, path, migratingHistoryOptions()));

    // Every change of a kept entity keeps its entity and key; the removed
    // entity's changes are gone.
    const QList<PersistentHistoryTransaction> all = fetchAfter(coordinator, std::nullopt);
    // Three inserts shrink to two and two updates to one, but both transactions remain. The labels
    // were taken under version 1 and are compared with ones read under version 2, so name and key
    // must both match.
    const QList<QStringList> expected {
        QStringList { journal + " insert", note + " insert" },
        QStringList { note + " update text" },
    };
    EXPECT_EQ(describeAll(all), expected);
    ASSERT_EQ(all.size(), 2);

    // A process that had replayed the first transaction goes on with the
    // second, then with what the new model writes.
    auto context = newContext(coordinator, QStringLiteral("writer"));
    // Album now holds the number that Journal had in version 1, so this insert puts a reused
    // number into the same history as the older changes.
    ManagedObject* album = context->insertNewObjectForEntityForName("Album");
    ManagedObject* n = nullptr;
    // The note is reached through the ID stored in the migrated history, not by a search, which
    // shows that the ID can be used with the new model. If no Note change turns up, n stays null
    // and the assertion after the loop stops the test before it is dereferenced.
    for (const PersistentHistoryChange& change : all.first().changes) {
        if (change.changedObjectID.entityName() == "Note")
            n = context->objectWithID(change.changedObjectID);
    }
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(label(n), note);
    // This value was written by the second version 1 save, so the row's data came across as well
    // as its identity.
    EXPECT_EQ(n->valueForKey("text").toString(), "edited");
    n->setValueForKey("text", QStringLiteral("again"));
    ASSERT_TRUE(context->save().ok());
    // The old token must leave out the inserts, which it already covers, and return two
    // transactions: the edit made before the migration and the save made just now.
    const QList<PersistentHistoryTransaction> later = fetchAfter(coordinator, afterFirst);
    const QList<QStringList> expectedLater {
        QStringList { note + " update text" },
        QStringList { label(album) + " insert", note + " update text" },
    };
    EXPECT_EQ(describeAll(later), expectedLater);
}

} // namespace

namespace {

// Journal keeps its name on deletion; Note's kept text becomes "body" in
// version 2, and Album moves both entities' numbers up.
const char* const kTombstoneVersion1 = R"json({
  "format": 1, "name": "TombstoneV1",
  "entities": [
    {"name": "Journal", "attributes": [{"name": "name", "type": "string", "preservesValueInHistoryOnDeletion": true}]},
    {"name": "Note", "attributes": [
      {"name": "text", "type": "string", "preservesValueInHistoryOnDeletion": true},
      {"name": "written", "type": "date", "preservesValueInHistoryOnDeletion": true},
      {"name": "draft", "type": "string", "preservesValueInHistoryOnDeletion": true}]}
  ]
})json";

// Note covers three cases at once: text is renamed through its renamingIdentifier, written stays
// as it was, and draft has no counterpart.
const char* const kTombstoneVersion2 = R"json({
  "format": 1, "name": "TombstoneV2",
  "entities": [
    {"name": "Album", "attributes": [{"name": "title", "type": "string"}]},
    {"name": "Journal", "attributes": [{"name": "name", "type": "string", "preservesValueInHistoryOnDeletion": true}]},
    {"name": "Note", "attributes": [
      {"name": "body", "type": "string", "renamingIdentifier": "text", "preservesValueInHistoryOnDeletion": true},
      {"name": "written", "type": "date", "preservesValueInHistoryOnDeletion": true}]}
  ]
})json";

// Both objects are deleted before the migration, so their values can only come from the history.
// For the note, "gone" moves from text to body, the date stays under written, and the draft value
// disappears.
TEST(HistoryMigrationTest, kept_values_of_deleted_objects_survive_a_migration_under_their_new_names)
{
    const QString path = storetest::newStorePath("history-migration-tombstones");
    const ManagedObjectModel v1 = migrationtest::model(kTombstoneVersion1);
    const ManagedObjectModel v2 = migrationtest::model(kTombstoneVersion2);
    // The last millisecond of 1999 in UTC makes small losses visible: dropping the fraction or
    // shifting the time would give a value that no longer equals this one.
    const QDateTime written = QDateTime::fromString(QStringLiteral("1999-12-31T23:59:59.999Z"), Qt::ISODateWithMs);

    QString journal, note;
    {
        PersistentStoreCoordinator coordinator(v1);
        ASSERT_TRUE(storetest::addStore(coordinator, path, historyOptions()));
        auto context = newContext(coordinator, QStringLiteral("writer"));
        ManagedObject* j = context->insertNewObjectForEntityForName("Journal");
        j->setValueForKey("name", QStringLiteral("Travel"));
        ManagedObject* n = context->insertNewObjectForEntityForName("Note");
        n->setValueForKey("text", QStringLiteral("gone"));
        n->setValueForKey("written", written);
        n->setValueForKey("draft", QStringLiteral("dropped by version 2"));
        // Saving before the deletion puts insert and delete into separate transactions, which is
        // why the deletions are looked up at index 1 below.
        ASSERT_TRUE(context->save().ok());
        // Labels are read while the objects still exist, since the deletion that follows is saved
        // as well.
        journal = label(j);
        note = label(n);
        context->deleteObject(j);
        context->deleteObject(n);
        ASSERT_TRUE(context->save().ok());
    }

    PersistentStoreCoordinator coordinator(v2, { v1 });
    ASSERT_TRUE(storetest::addStore(coordinator, path, migratingHistoryOptions()));
    const QList<PersistentHistoryTransaction> all = fetchAfter(coordinator, std::nullopt);
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(describeChanges(all.at(1)), (QStringList { journal + " delete", note + " delete" }));
    // Keying by entity name works because each entity has one deletion here; a second one of the
    // same entity would overwrite the first.
    QMap<QString, QVariantMap> tombstones;
    for (const PersistentHistoryChange& change : all.at(1).changes)
        tombstones.insert(change.changedObjectID.entityName(), change.tombstone);
    const QMap<QString, QVariantMap> expected {
        { QStringLiteral("Journal"), { { QStringLiteral("name"), QStringLiteral("Travel") } } },
        { QStringLiteral("Note"),
            { { QStringLiteral("body"), QStringLiteral("gone") }, { QStringLiteral("written"), written } } },
    };
    // Whole maps are compared, so a leftover text or draft key fails the test just as a missing
    // body would.
    EXPECT_EQ(tombstones, expected);
}

} // namespace
