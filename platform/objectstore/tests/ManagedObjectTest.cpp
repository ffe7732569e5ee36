// Managed objects in a context: identity, faults, relationships kept in step
// on both sides, change tracking and entity classes.

#include "ContextTestSupport.h"

#include "platform/objectstore/model/EntityDescription.h"

#include <functional>

using namespace platform;
using namespace contexttest;

namespace {

// Tests that need stored data call saveJournal() first and then open a new context, where the
// objects start as faults to be loaded from their rows. Effects are checked on the object's
// values, on the change state of object and context, and on the store itself, asked through the
// coordinator and so past any context. The test of ordered relationships builds its own
// coordinator, because it needs another model. The last test registers a C++ class for an entity,
// which is not tied to a context and is therefore taken back at its end.
class ManagedObjectTest : public ContextTest {
protected:
    // A saved journal with five entries e0..e4 (count i).
    void saveJournal()
    {
        auto context = newContext();
        ManagedObject* journal = context->insertNewObjectForEntityForName("Journal");
        journal->setValueForKey("name", QStringLiteral("Work"));
        for (int i = 0; i < 5; ++i) {
            ManagedObject* entry = context->insertNewObjectForEntityForName("Entry");
            entry->setValueForKey("title", QStringLiteral("e%1").arg(i));
            entry->setValueForKey("count", i);
            // Only the to-one side is set; the journal's entries, which the tests read, follow as
            // the inverse.
            entry->setValueForKey("journal", QVariant::fromValue(journal));
        }
        saveOrFail(*context);
        // Taken after the save, which replaces the temporary ID with one that other contexts can
        // look up.
        journalID = journal->objectID();
    }

    ManagedObjectID journalID;
};

TEST_F(ManagedObjectTest, one_object_per_id_in_a_context)
{
    saveJournal();
    auto context = newContext();
    ManagedObject* byID = context->objectWithID(journalID);
    ASSERT_NE(byID, nullptr);
    EXPECT_EQ(context->objectWithID(journalID), byID);
    // The same row named without its store, and found by a fetch.
    EXPECT_EQ(context->objectWithID(ManagedObjectID::permanent("Journal", journalID.primaryKey())), byID);
    FetchRequest request;
    request.entityName = "Journal";
    QMResult<FetchRequestResult> fetched = context->executeFetchRequest(request);
    ASSERT_TRUE(fetched.ok());
    ASSERT_EQ(fetched->objects.size(), 1);
    // A second object for the same row would let two copies of its values drift apart, so the
    // fetch has to hand back the one already registered.
    EXPECT_EQ(fetched->objects.first(), byID);
    // Through a relationship too.
    ManagedObject* entry = byID->objectsForKey("entries").first();
    EXPECT_EQ(entry->objectForKey("journal"), byID);
    // Another context has its own object.
    auto other = newContext();
    // Objects are not shared between contexts; what passes from one to the other is the ID.
    EXPECT_NE(other->objectWithID(journalID), byID);
}

TEST_F(ManagedObjectTest, faults_load_their_row_on_first_access_in_batches)
{
    saveJournal();
    auto context = newContext();
    ManagedObject* journal = context->objectWithID(journalID);
    EXPECT_TRUE(journal->isFault());
    EXPECT_EQ(journal->valueForKey("name").toString(), "Work");
    EXPECT_FALSE(journal->isFault());

    const QList<ManagedObject*> entries = journal->objectsForKey("entries");
    ASSERT_EQ(entries.size(), 5);
    // Loading the relationship tells which entries belong to it, but does not yet load their
    // values.
    for (ManagedObject* e : entries)
        EXPECT_TRUE(e->isFault());
    // Firing one loads the whole relationship's faults at once.
    EXPECT_EQ(entries.at(2)->valueForKey("title").toString(), "e2");
    // Reading a single title has loaded all five rows, which spares code that walks the list a
    // query for each entry.
    for (ManagedObject* e : entries)
        EXPECT_FALSE(e->isFault()) << e->objectID().description().toStdString();
    EXPECT_EQ(entries.at(4)->valueForKey("count").toInt(), 4);
    EXPECT_FALSE(context->hasChanges());
}

TEST_F(ManagedObjectTest, existing_object_with_id_checks_the_row)
{
    saveJournal();
    auto context = newContext();
    // Where objectWithID() hands out a fault, this call reads the row: the object comes back
    // loaded, and a missing row is an error at once instead of a surprise on the first access.
    QMResult<ManagedObject*> found = context->existingObjectWithID(journalID);
    ASSERT_TRUE(found.ok());
    EXPECT_FALSE((*found)->isFault());
    EXPECT_EQ((*found)->valueForKey("name").toString(), "Work");

    // Two ways to have no row: a permanent ID whose key no journal has, and a temporary ID made
    // here that belongs to no object. Both end in the same error, so a caller needs no separate
    // case.
    const QList<ManagedObjectID> missing { ManagedObjectID::permanent("Journal", 999, store->identifier()),
        ManagedObjectID::temporary("Journal") };
    for (const ManagedObjectID& id : missing) {
        QMResult<ManagedObject*> gone = context->existingObjectWithID(id);
        ASSERT_FALSE(gone.ok()) << id.description().toStdString();
        EXPECT_TRUE(gone.error().is(QMCocoaErrorDomain, NSManagedObjectReferentialIntegrityError));
    }
}

TEST_F(ManagedObjectTest, existing_objects_with_ids_load_the_rows_there_are_and_leave_out_the_rest)
{
    saveJournal();
    QList<ManagedObjectID> ids;
    {
        // The IDs come from a context apart, so the one under test starts with none of the entries
        // loaded.
        auto reader = newContext();
        for (ManagedObject* e : reader->objectWithID(journalID)->objectsForKey("entries"))
            ids.append(e->objectID());
    }
    ASSERT_EQ(ids.size(), 5);
    auto context = newContext();
    // One entry deleted here, one row that never was.
    ManagedObject* deleted = context->objectWithID(ids.at(3));
    // The deletion is not saved, so the row is still in the store; the result has to respect what
    // is pending in this context.
    context->deleteObject(deleted);
    // Put between existing IDs, so the entries behind it must still get their own values. The
    // entry to delete was picked before this insert; afterwards index 3 names another one.
    ids.insert(1, ManagedObjectID::permanent("Entry", 999, store->identifier()));

    const QList<ManagedObject*> found = context->existingObjectsWithIDs(ids);
    QStringList titles;
    for (ManagedObject* e : found) {
        EXPECT_FALSE(e->isFault()) << e->objectID().description().toStdString();
        // Title and count are joined so that values loaded into the wrong object would show, as in
        // "e2=3".
        titles.append(e->valueForKey("title").toString() + QLatin1Char('=') + e->valueForKey("count").toString());
    }
    QStringList expected;
    // arg() replaces both marks with the same number, which gives e0=0, e1=1, e2=2 and e4=4; e3 is
    // the deleted entry.
    for (int i : { 0, 1, 2, 4 })
        expected.append(QStringLiteral("e%1=%1").arg(i));
    // Sorted because the order of the result is not part of what is checked.
    titles.sort();
    EXPECT_EQ(titles, expected);
    EXPECT_EQ(context->existingObjectsWithIDs({}), QList<ManagedObject*>());
}

TEST_F(ManagedObjectTest, refaulting_unchanged_objects_lets_go_of_their_values_and_keeps_changed_ones)
{
    saveJournal();
    auto context = newContext();
    ManagedObject* journal = context->objectWithID(journalID);
    QList<ManagedObject*> entries = journal->objectsForKey("entries");
    ASSERT_EQ(entries.size(), 5);
    // The relationship fixes no order, so sorting by count makes index i the entry "e" plus i.
    // Reading count also loads the entries, so there are values to let go of.
    std::sort(entries.begin(), entries.end(), [](ManagedObject* a, ManagedObject* b) {
        return a->valueForKey("count").toInt() < b->valueForKey("count").toInt();
    });
    entries.at(1)->setValueForKey("title", QStringLiteral("changed"));
    ManagedObject* added = context->insertNewObjectForEntityForName("Entry");
    added->setValueForKey("title", QStringLiteral("new"));
    // Processes the changes now, so that they are recorded before the next call has to tell
    // changed objects from unchanged ones.
    context->processPendingChanges();

    // The list mixes unchanged, changed and inserted objects, and the call sorts them out itself.
    // A changed object made a fault would lose its pending value, and an inserted one has no row
    // to read it back from.
    context->refaultUnchangedObjects(entries + QList<ManagedObject*> { added, journal });
    EXPECT_TRUE(entries.at(0)->isFault());
    EXPECT_TRUE(entries.at(4)->isFault());
    // The inserted entry was given no journal, so the journal counts as unchanged and can be
    // refaulted.
    EXPECT_TRUE(journal->isFault());
    EXPECT_FALSE(entries.at(1)->isFault());
    EXPECT_FALSE(added->isFault());
    // Read again, each is what the store holds, and the changes are kept.
    EXPECT_EQ(entries.at(0)->valueForKey("title").toString(), "e0");
    EXPECT_EQ(entries.at(4)->valueForKey("count").toInt(), 4);
    EXPECT_EQ(journal->valueForKey("name").toString(), "Work");
    EXPECT_EQ(entries.at(1)->valueForKey("title").toString(), "changed");
    EXPECT_EQ(added->valueForKey("title").toString(), "new");
    // Refaulting drops the values but not the object, so pointers held elsewhere still name the
    // registered object.
    EXPECT_EQ(context->objectWithID(entries.at(0)->objectID()), entries.at(0));
    EXPECT_TRUE(context->hasChanges());
}

TEST_F(ManagedObjectTest, to_one_and_to_many_keep_their_inverses_in_step)
{
    auto context = newContext();
    ManagedObject* work = context->insertNewObjectForEntityForName("Journal");
    ManagedObject* home = context->insertNewObjectForEntityForName("Journal");
    ManagedObject* entry = context->insertNewObjectForEntityForName("Entry");
    ManagedObject* tag = context->insertNewObjectForEntityForName("Tag");

    entry->setValueForKey("journal", QVariant::fromValue(work));
    EXPECT_EQ(work->objectsForKey("entries"), QList<ManagedObject*> { entry });

    // Reassigning the to-one leaves the old owner's to-many.
    entry->setValueForKey("journal", QVariant::fromValue(home));
    // Had the entry stayed here, two journals would list it although its to-one can name only one.
    EXPECT_TRUE(work->objectsForKey("entries").isEmpty());
    EXPECT_EQ(home->objectsForKey("entries"), QList<ManagedObject*> { entry });

    // Adding to a to-many sets the member's to-one and leaves the old owner.
    work->addObject("entries", entry);
    EXPECT_EQ(entry->objectForKey("journal"), work);
    EXPECT_TRUE(home->objectsForKey("entries").isEmpty());

    // Many-to-many: both sides.
    entry->addObject("tags", tag);
    EXPECT_EQ(tag->objectsForKey("entries"), QList<ManagedObject*> { entry });
    // Removed from the opposite side to the one it was added on, so both directions are covered.
    tag->removeObject("entries", entry);
    EXPECT_TRUE(entry->objectsForKey("tags").isEmpty());

    // Objects of another entity or another context are refused.
    auto stranger = newContext();
    ManagedObject* foreignJournal = stranger->insertNewObjectForEntityForName("Journal");
    // The two are wrong for different reasons: the tag is of another entity, the journal is of the
    // right entity but belongs to another context. Refusal leaves the old value and does not clear
    // it.
    for (ManagedObject* wrong : { tag, foreignJournal }) {
        entry->setValueForKey("journal", QVariant::fromValue(wrong));
        EXPECT_EQ(entry->objectForKey("journal"), work);
    }
    // The refusal must leave the other side alone too, or a journal would list an entry of a
    // context it does not belong to.
    EXPECT_TRUE(foreignJournal->objectsForKey("entries").isEmpty());

    // Clearing the to-one clears the to-many side.
    entry->setValueForKey("journal", QVariant());
    EXPECT_TRUE(work->objectsForKey("entries").isEmpty());

    // The same holds for saved objects loaded in another context.
    entry->setValueForKey("journal", QVariant::fromValue(work));
    entry->addObject("tags", tag);
    saveOrFail(*context);
    auto other = newContext();
    ManagedObject* savedEntry = other->objectWithID(entry->objectID());
    ManagedObject* savedWork = other->objectWithID(work->objectID());
    ManagedObject* savedHome = other->objectWithID(home->objectID());
    EXPECT_EQ(savedEntry->objectForKey("journal"), savedWork);
    EXPECT_EQ(savedEntry->objectsForKey("tags").size(), 1);
    savedHome->addObject("entries", savedEntry);
    EXPECT_EQ(savedEntry->objectForKey("journal"), savedHome);
    // The entries of this journal were not read before the move, and the stored row still links
    // the entry to it. The first load therefore has to take the pending change into account.
    EXPECT_TRUE(savedWork->objectsForKey("entries").isEmpty());
    saveOrFail(*other);
    // Asked of the coordinator, so the answer is what the save stored and not what a context
    // holds. The IDs come from objects of the first context and fit here because its save made
    // them permanent.
    EXPECT_EQ(
        *coordinator.destinationObjectIDs(home->objectID(), "entries"), QList<ManagedObjectID> { entry->objectID() });
    EXPECT_TRUE(coordinator.destinationObjectIDs(work->objectID(), "entries")->isEmpty());
}

// Each change of an object's own values or relationships, from either side
// of a relationship, moves its count; a change that changes nothing and
// changes of its partners' own values leave it.
TEST_F(ManagedObjectTest, the_value_change_count_moves_with_every_change_of_the_objects_own_values)
{
    saveJournal();
    auto context = newContext();
    ManagedObject* entry = context->insertNewObjectForEntityForName("Entry");
    ManagedObject* work = context->objectWithID(journalID);
    ManagedObject* home = context->insertNewObjectForEntityForName("Journal");
    ManagedObject* tag = context->insertNewObjectForEntityForName("Tag");
    // The steps build on one another and must run in this order: "the same title again" changes
    // nothing only because the step before set that title, and clearing the journal needs the one
    // set by the move.
    const struct {
        const char* label;
        std::function<void()> change;
        bool moves;
    } steps[] = {
        { "a title set", [&] { entry->setValueForKey("title", QStringLiteral("one")); }, true },
        { "the same title again", [&] { entry->setValueForKey("title", QStringLiteral("one")); }, false },
        { "a primitive value set", [&] { entry->setPrimitiveValueForKey("count", 3); }, true },
        { "its journal set", [&] { entry->setValueForKey("journal", QVariant::fromValue(work)); }, true },
        { "the same journal again", [&] { entry->setValueForKey("journal", QVariant::fromValue(work)); }, false },
        { "its journal's name set", [&] { work->setValueForKey("name", QStringLiteral("Other")); }, false },
        { "moved by the other journal", [&] { home->addObject("entries", entry); }, true },
        { "tagged from the tag's side", [&] { tag->addObject("entries", entry); }, true },
        { "untagged from the tag's side", [&] { tag->removeObject("entries", entry); }, true },
        { "its journal cleared", [&] { entry->setValueForKey("journal", QVariant()); }, true },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.label);
        const quint64 before = entry->valueChangeCount();
        step.change();
        // Only a difference is asked for, not a step of exactly one, so a single change may move
        // the count more than once.
        EXPECT_EQ(entry->valueChangeCount() != before, step.moves);
    }
    // A saved object read again from its row moves too.
    ManagedObject* saved = context->objectWithID(journalID);
    const quint64 before = saved->valueChangeCount();
    // Passing false turns the object into a fault, so the read of name below loads the row again.
    // Anything derived from the values and kept by this count would otherwise miss the reload.
    context->refreshObject(saved, false);
    (void)saved->valueForKey("name");
    EXPECT_NE(saved->valueChangeCount(), before);
    context->rollback();
}

TEST_F(ManagedObjectTest, ordered_relationships_keep_positions_through_a_save)
{
    // Declared before both contexts, which are given its address, so it is destroyed after them.
    PersistentStoreCoordinator rules(deleteRulesModel());
    ASSERT_TRUE(storetest::addStore(rules, storetest::newStorePath("ordered")));
    ManagedObjectContext context(ManagedObjectContextConcurrencyType::MainQueue);
    context.setPersistentStoreCoordinator(&rules);
    ManagedObject* owner = context.insertNewObjectForEntityForName("Owner");
    QList<ManagedObject*> items;
    for (const char* name : { "a", "b", "c" }) {
        items.append(context.insertNewObjectForEntityForName("Item"));
        items.last()->setValueForKey("name", QString::fromLatin1(name));
        owner->addObject("steps", items.last());
    }
    // The third item is a member already, so this moves it to the front and does not list it
    // twice.
    owner->insertObject("steps", items.at(2), 0); // c a b
    EXPECT_EQ(owner->objectsForKey("steps"), (QList<ManagedObject*> { items[2], items[0], items[1] }));
    // The move must not be taken for a removal that clears the item's own side.
    EXPECT_EQ(items[2]->objectForKey("stepOwner"), owner);
    ASSERT_TRUE(context.save().ok());

    // A second context has no list in memory, so the sequence it shows was stored with the rows.
    ManagedObjectContext reader(ManagedObjectContextConcurrencyType::MainQueue);
    reader.setPersistentStoreCoordinator(&rules);
    QStringList names;
    for (ManagedObject* item : reader.objectWithID(owner->objectID())->objectsForKey("steps"))
        names.append(item->valueForKey("name").toString());
    EXPECT_EQ(names, (QStringList { "c", "a", "b" }));
}

TEST_F(ManagedObjectTest, change_tracking_and_committed_values)
{
    saveJournal();
    auto context = newContext();
    ManagedObject* journal = context->objectWithID(journalID);
    EXPECT_FALSE(journal->hasChanges());

    // Primitive sets change the value without recording a change.
    journal->setPrimitiveValueForKey("name", QStringLiteral("Quiet"));
    EXPECT_EQ(journal->valueForKey("name").toString(), "Quiet");
    EXPECT_FALSE(journal->isUpdated());
    EXPECT_FALSE(context->hasChanges());

    journal->setValueForKey("name", QStringLiteral("Play"));
    EXPECT_TRUE(journal->isUpdated());
    EXPECT_TRUE(context->hasChanges());
    EXPECT_EQ(journal->changedValues(), (QVariantMap { { "name", QStringLiteral("Play") } }));
    // The committed value is the saved one, not the one in place just before the change: the
    // primitive set to "Quiet" leaves it at "Work".
    EXPECT_EQ(journal->committedValuesForKeys({ "name" }), (QVariantMap { { "name", QStringLiteral("Work") } }));
    EXPECT_EQ(context->updatedObjects(), QList<ManagedObject*> { journal });

    // Setting the saved value back leaves nothing to save.
    journal->setValueForKey("name", QStringLiteral("Work"));
    // The state comes from comparing with the saved value, not from having called the setter.
    EXPECT_FALSE(journal->isUpdated());
    EXPECT_FALSE(context->hasChanges());

    // Inserted objects report every set property; defaults apply.
    ManagedObject* fresh = context->insertNewObjectForEntityForName("Journal");
    EXPECT_TRUE(fresh->isInserted());
    EXPECT_TRUE(fresh->objectID().isTemporaryID());
    EXPECT_EQ(fresh->valueForKey("hidden"), QVariant(false));
    // The test never set hidden; its default was filled in at insertion. An inserted object has no
    // row to compare with, so the default is reported as a change too.
    EXPECT_EQ(fresh->changedValues(), (QVariantMap { { "hidden", false } }));
    EXPECT_EQ(context->insertedObjects(), QList<ManagedObject*> { fresh });
    saveOrFail(*context);
    EXPECT_FALSE(fresh->isInserted());
    EXPECT_FALSE(fresh->objectID().isTemporaryID());
    // The save gives the object its permanent ID in place, so the context has to find the same
    // pointer under the new ID.
    EXPECT_EQ(context->objectRegisteredForID(fresh->objectID()), fresh);
    EXPECT_FALSE(context->hasChanges());

    // Transient attributes are changes of the context but never of the row.
    ManagedObject* entry = journal->objectsForKey("entries").first();
    // Remembered so that the save below can be shown to leave the row alone; the version would
    // move if the row were written.
    const qint64 version = storetest::rowOf(coordinator, entry->objectID()).version;
    entry->setValueForKey("scratch", QStringLiteral("memo"));
    EXPECT_TRUE(context->hasChanges());
    saveOrFail(*context);
    EXPECT_EQ(storetest::rowOf(coordinator, entry->objectID()).version, version);
    entry->setValueForKey("scratch", QStringLiteral("memo"));
    // Setting the same text again is no change, which also shows that the object kept its
    // transient value through the save.
    EXPECT_FALSE(context->hasChanges());
}

TEST_F(ManagedObjectTest, changed_keys_and_key_queries_answer_as_changed_values)
{
    saveJournal();
    // Each state is put to changedValues(), changedKeys() and hasChangedValueForKey(), and the
    // three must agree.
    const struct {
        const char* name;
        // Brings an object of `context` into the state to query.
        std::function<ManagedObject*(ManagedObjectContext&, ManagedObjectID)> make;
        // In alphabetical order, because QVariantMap returns its keys sorted and changedKeys() is
        // held to the same list.
        QStringList keys;
    } cases[] = {
        { "fault", [](ManagedObjectContext& c, ManagedObjectID id) { return c.objectWithID(id); }, {} },
        { "loaded, unchanged",
            [](ManagedObjectContext& c, ManagedObjectID id) {
                ManagedObject* j = c.objectWithID(id);
                // Loads the to-many; loading by itself must not be reported as a change.
                j->objectsForKey("entries");
                return j;
            },
            {} },
        { "attribute changed",
            [](ManagedObjectContext& c, ManagedObjectID id) {
                ManagedObject* j = c.objectWithID(id);
                j->setValueForKey("name", QStringLiteral("Play"));
                return j;
            },
            { "name" } },
        { "attribute changed back",
            [](ManagedObjectContext& c, ManagedObjectID id) {
                ManagedObject* j = c.objectWithID(id);
                j->setValueForKey("name", QStringLiteral("Play"));
                j->setValueForKey("name", QStringLiteral("Work"));
                return j;
            },
            {} },
        { "loaded to-many gains a member",
            [](ManagedObjectContext& c, ManagedObjectID id) {
                ManagedObject* j = c.objectWithID(id);
                j->objectsForKey("entries");
                ManagedObject* e = c.insertNewObjectForEntityForName("Entry");
                // Set from the entry's side only, yet the journal's own to-many has to count as
                // changed.
                e->setValueForKey("journal", QVariant::fromValue(j));
                return j;
            },
            { "entries" } },
        { "to-one cleared, attribute and to-many changed",
            [](ManagedObjectContext& c, ManagedObjectID id) {
                // The object handed back is an entry and not the journal, so the keys asked for
                // later are those of Entry.
                ManagedObject* e = c.objectWithID(id)->objectsForKey("entries").first();
                e->setValueForKey("journal", QVariant());
                e->setValueForKey("count", 40);
                e->addObject("tags", c.insertNewObjectForEntityForName("Tag"));
                return e;
            },
            { "count", "journal", "tags" } },
        { "inserted: every set property",
            [](ManagedObjectContext& c, ManagedObjectID id) {
                ManagedObject* e = c.insertNewObjectForEntityForName("Entry");
                e->setValueForKey("title", QStringLiteral("new"));
                e->setValueForKey("starred", false);
                e->setValueForKey("journal", QVariant::fromValue(c.objectWithID(id)));
                // An empty to-many of an inserted object is not reported, so tags is absent from
                // the expected keys, while starred is present although its value is false.
                e->setValueForKey("tags", QVariant::fromValue(QList<ManagedObject*> {}));
                return e;
            },
            { "journal", "starred", "title" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new context for each state keeps the unsaved changes of one case out of the next; the
        // stored journal stays the same for all.
        auto context = newContext();
        ManagedObject* object = c.make(*context, journalID);
        ASSERT_NE(object, nullptr);
        const QVariantMap values = object->changedValues();
        EXPECT_EQ(values.keys(), c.keys);
        EXPECT_EQ(object->changedKeys(), c.keys);
        // Collects each attribute and relationship of the entity, so keys that did not change are
        // checked to answer false as well.
        QStringList asked;
        for (const AttributeDescription* a : object->entity()->attributes())
            asked.append(a->name());
        for (const RelationshipDescription* r : object->entity()->relationships())
            asked.append(r->name());
        // A name the entity does not have must answer false like an unchanged key.
        asked.append(QStringLiteral("noSuchKey"));
        for (const QString& key : asked)
            EXPECT_EQ(object->hasChangedValueForKey(key), c.keys.contains(key)) << key.toStdString();
    }
}

// Global because the context creates the objects through the registered factory, so the test
// cannot hand them a place to record in. The test resets these values before it relies on them.
int insertAwakenings = 0;
int fetchAwakenings = 0;
QStringList lifecycle;

// The overrides do nothing but record, which lets the test check how often and in which order the
// context calls them.
class Stamp : public ManagedObject {
public:
    void awakeFromInsert() override { ++insertAwakenings; }
    void awakeFromFetch() override { ++fetchAwakenings; }
    void willSave() override { lifecycle.append("willSave"); }
    void didSave() override { lifecycle.append("didSave"); }
    // The flag is read at the moment of the call, and arg() writes a bool as 1 or 0:
    // "prepareForDeletion:1" means that the object already counted as deleted.
    void prepareForDeletion() override { lifecycle.append(QStringLiteral("prepareForDeletion:%1").arg(isDeleted())); }
    void didTurnIntoFault() override { lifecycle.append("didTurnIntoFault"); }
};

TEST_F(ManagedObjectTest, entity_classes_are_made_for_their_entity)
{
    // Applies to tags made from here on in any context, whether inserted or made as a fault for a
    // stored row.
    ManagedObject::registerClass("Tag", [] { return std::make_unique<Stamp>(); });
    insertAwakenings = fetchAwakenings = 0;
    auto context = newContext();
    ManagedObject* tag = context->insertNewObjectForEntityForName("Tag");
    EXPECT_NE(dynamic_cast<Stamp*>(tag), nullptr);
    EXPECT_EQ(dynamic_cast<Stamp*>(context->insertNewObjectForEntityForName("Journal")), nullptr);
    // One and not two: the journal inserted just above is no Stamp, so it does not count here.
    EXPECT_EQ(insertAwakenings, 1);
    saveOrFail(*context);

    auto other = newContext();
    ManagedObject* fault = other->objectWithID(tag->objectID());
    EXPECT_NE(dynamic_cast<Stamp*>(fault), nullptr);
    // Creating the fault makes the Stamp but loads no row; awakeFromFetch() comes with the first
    // value read.
    EXPECT_EQ(fetchAwakenings, 0);
    fault->valueForKey("name");
    EXPECT_EQ(fetchAwakenings, 1);

    // Drops the callbacks recorded by the first context's save, so the list below holds only what
    // the refresh and the deletion cause.
    lifecycle.clear();
    // Makes the loaded tag a fault again, so that the deletion starts from a fault.
    other->refreshObject(fault, false);
    other->deleteObject(fault);
    ASSERT_TRUE(other->save().ok());
    // A deleted object still gets both save callbacks, and the one didTurnIntoFault comes from the
    // refresh, not from the deletion.
    EXPECT_EQ(lifecycle, (QStringList { "didTurnIntoFault", "prepareForDeletion:1", "willSave", "didSave" }));
    // A null factory ends the registration, so tags made by later tests are plain managed objects
    // again.
    ManagedObject::registerClass("Tag", nullptr);
}

} // namespace
