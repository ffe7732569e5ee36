// Permanent keys: allocated per table in one counter step, inside the save
// that writes the rows, so a failed save consumes none.

#include "ContextTestSupport.h"

#include "platform/objectstore/ObjectStoreError.h"
#include "platform/objectstore/store/PersistentStore.h"
#include "platform/objectstore/tests/ErrorExpectations.h"

#include <QSet>

using namespace platform;
using namespace contexttest;

namespace {

// Each test reads the counters of the Note and Item tables first and states the keys it expects as
// offsets from them, so no test depends on where a new store starts counting. The counters are
// read over a separate read-only SQLite connection, which shows what is committed in the file and
// not what the coordinator holds in memory. Keys are obtained in two ways, by saving a context and
// by asking the coordinator directly. Photo and Audio sit under the abstract Item, so two concrete
// entities draw on one counter while Note has its own.
const char* kInheritanceModel = R"json({
  "format": 1,
  "entities": [
    {"name": "Note", "attributes": [{"name": "text", "type": "string"}],
     "relationships": [{"name": "items", "destination": "Item", "inverse": "note", "toMany": true}]},
    {"name": "Item", "abstract": true, "attributes": [{"name": "label", "type": "string"}],
     "relationships": [{"name": "note", "destination": "Note", "inverse": "items"}]},
    {"name": "Photo", "parent": "Item"},
    {"name": "Audio", "parent": "Item"}
  ]
})json";

const ManagedObjectModel& inheritanceModel()
{
    // Built on the first call; the reference stays valid until the program ends, so the fixture
    // and counter() work from the same model.
    static const ManagedObjectModel model = testgraph::loadModel(kInheritanceModel);
    return model;
}

class KeyAllocationTest : public ContextTest {
protected:
    KeyAllocationTest()
        : ContextTest(inheritanceModel())
    {
    }

    // The key counter of `root`'s table, read from the store file.
    qint64 counter(const QString& root)
    {
        auto db = SQLiteConnection::open(store->path(), SQLiteConnection::OpenMode::ReadOnly);
        EXPECT_TRUE(db.ok());
        // The mapping has to be built from the model the store was opened with, or the number
        // would select another table's counter row.
        const int number = SchemaMapping(inheritanceModel()).entityNumber(inheritanceModel().entityNamed(root));
        // EXPECT_TRUE only records a failure, and ASSERT_TRUE does not compile in a function that
        // returns a value, so this return is what keeps a failed result from being dereferenced.
        if (!db.ok())
            return -1;
        QMResult<SQLiteStatement> statement
            = (*db)->prepare(QStringLiteral("SELECT Z_MAX FROM Z_PRIMARYKEY WHERE Z_ENT = ?1"));
        EXPECT_TRUE(statement.ok());
        if (!statement.ok() || !statement->bind(1, number).ok())
            return -1;
        const QMResult<bool> row = statement->step();
        // A failed step and a query that finds no row both give -1.
        return row.ok() && *row ? statement->columnInt64(0) : -1;
    }
};

} // namespace

TEST_F(KeyAllocationTest, a_save_gives_each_table_consecutive_unique_keys)
{
    auto context = newContext();
    const qint64 notesBefore = counter("Note");
    const qint64 itemsBefore = counter("Item");

    ManagedObject* note = context->insertNewObjectForEntityForName("Note");
    // Photo and Audio share Item's table, and so its keys.
    QList<ManagedObject*> items;
    for (const char* entity : { "Photo", "Audio", "Photo", "Audio", "Audio" }) {
        ManagedObject* item = context->insertNewObjectForEntityForName(entity);
        // The note still has a temporary ID here, so the save has to put its new key into all five
        // item rows; the row check below looks for exactly that.
        item->setValueForKey("note", QVariant::fromValue(note));
        items.append(item);
    }
    for (ManagedObject* o : items)
        EXPECT_TRUE(o->objectID().isTemporaryID());
    saveOrFail(*context);

    EXPECT_FALSE(note->objectID().isTemporaryID());
    EXPECT_EQ(note->objectID().primaryKey(), notesBefore + 1);
    EXPECT_EQ(counter("Note"), notesBefore + 1);
    // The counter holds the last key given out, not the next free one: five items move it from n
    // to n + 5 and get the keys n + 1 to n + 5.
    EXPECT_EQ(counter("Item"), itemsBefore + items.size());
    QSet<qint64> keys;
    for (ManagedObject* o : items) {
        ASSERT_FALSE(o->objectID().isTemporaryID());
        EXPECT_EQ(o->objectID().storeIdentifier(), store->identifier());
        keys.insert(o->objectID().primaryKey());
        // The context must find the object under its new ID, so the registration has to move along
        // with the ID.
        EXPECT_EQ(context->objectRegisteredForID(o->objectID()), o);
        const RowSnapshot row = storetest::rowOf(coordinator, o->objectID());
        EXPECT_EQ(row.objectID.entityName(), o->objectID().entityName());
        EXPECT_EQ(row.values.value("note").value<ManagedObjectID>(), note->objectID());
    }
    // Size, minimum and maximum together show that the keys have no gap: five different whole
    // numbers from n + 1 to n + 5. Which item gets which key is left open.
    EXPECT_EQ(keys.size(), items.size());
    EXPECT_EQ(*std::min_element(keys.begin(), keys.end()), itemsBefore + 1);
    EXPECT_EQ(*std::max_element(keys.begin(), keys.end()), itemsBefore + items.size());

    // A later save continues after the keys handed out.
    ManagedObject* next = context->insertNewObjectForEntityForName("Photo");
    saveOrFail(*context);
    EXPECT_EQ(next->objectID().primaryKey(), itemsBefore + items.size() + 1);
}

TEST_F(KeyAllocationTest, a_failed_save_uses_no_keys_and_keeps_temporary_ids)
{
    auto first = newContext();
    ManagedObject* note = first->insertNewObjectForEntityForName("Note");
    saveOrFail(*first);
    const qint64 itemsBefore = counter("Item");
    const qint64 notesBefore = counter("Note");

    auto second = newContext();
    ManagedObject* stale = second->objectWithID(note->objectID());
    // Reading a value loads the row, so this context remembers the version from before the next
    // save of the first one. Left as a fault, the object could load the newer row later and the
    // save would meet no conflict.
    stale->valueForKey("text");
    note->setValueForKey("text", QStringLiteral("first"));
    saveOrFail(*first);

    stale->setValueForKey("text", QStringLiteral("second"));
    ManagedObject* photo = second->insertNewObjectForEntityForName("Photo");
    ManagedObject* other = second->insertNewObjectForEntityForName("Note");
    const ManagedObjectID temporaryID = photo->objectID();
    const QMStatus failed = second->save();
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error().is(QMCocoaErrorDomain, NSManagedObjectMergeError));
    // A failed save leaves the inserted objects as they were, still registered under their
    // temporary IDs, so the same context can simply be saved again.
    EXPECT_EQ(photo->objectID(), temporaryID);
    EXPECT_TRUE(other->objectID().isTemporaryID());
    EXPECT_EQ(second->objectRegisteredForID(temporaryID), photo);
    EXPECT_EQ(counter("Item"), itemsBefore);
    EXPECT_EQ(counter("Note"), notesBefore);

    // The refresh brings the note up to the stored version and so removes the conflict; the two
    // inserted objects are still pending and go into the retry.
    second->refreshObject(stale, true);
    saveOrFail(*second);
    EXPECT_EQ(photo->objectID().primaryKey(), itemsBefore + 1);
    EXPECT_EQ(other->objectID().primaryKey(), notesBefore + 1);
    EXPECT_EQ(storetest::rowOf(coordinator, photo->objectID()).objectID.entityName(), "Photo");
}

TEST_F(KeyAllocationTest, obtained_ids_follow_the_given_order_per_table)
{
    const qint64 itemsBefore = counter("Item");
    const qint64 notesBefore = counter("Note");
    // This ID is permanent already, so it must come back as it is and take no key from Note, even
    // though the test saved no such row.
    const ManagedObjectID kept = ManagedObjectID::permanent("Note", 42, store->identifier());
    // Audio and Photo stand apart on purpose: results keep their place in the list while each
    // table counts for itself, which gives Audio n + 1, Photo n + 2 and Note m + 1.
    const QList<ManagedObjectID> given { ManagedObjectID::temporary("Audio"), kept, ManagedObjectID::temporary("Note"),
        ManagedObjectID::temporary("Photo") };
    const QMResult<QList<ManagedObjectID>> ids = coordinator.obtainPermanentIDs(given);
    ASSERT_TRUE(ids.ok()) << ids.error().description().toStdString();
    ASSERT_EQ(ids->size(), given.size());
    EXPECT_EQ(ids->at(0), ManagedObjectID::permanent("Audio", itemsBefore + 1, store->identifier()));
    EXPECT_EQ(ids->at(1), kept);
    EXPECT_EQ(ids->at(2), ManagedObjectID::permanent("Note", notesBefore + 1, store->identifier()));
    EXPECT_EQ(ids->at(3), ManagedObjectID::permanent("Photo", itemsBefore + 2, store->identifier()));
    EXPECT_EQ(counter("Item"), itemsBefore + 2);

    // An abstract entity fails the whole call; no key is used.
    const QMResult<QList<ManagedObjectID>> abstract
        = coordinator.obtainPermanentIDs({ ManagedObjectID::temporary("Photo"), ManagedObjectID::temporary("Item") });
    EXPECT_TRUE(storetest::failedWith(abstract, ObjectStoreErrorDomain, ValueConversionError));
    // Photo comes first in the list and could have had a key, yet the counter stays at n + 2, so
    // the abstract entity is found before any key is committed.
    EXPECT_EQ(counter("Item"), itemsBefore + 2);
}
