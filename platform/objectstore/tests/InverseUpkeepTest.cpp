// Keeping inverses in step without loading the other side's to-many
// members, and merged objects loading together when next read.

#include "ContextTestSupport.h"

using namespace platform;
using namespace contexttest;

namespace {

// Changes one side of a relationship and checks that the other side agrees, though its members
// were not read before. SetUp saves a small graph through a context of its own and keeps just the
// IDs, so a test starts with a new context and nothing loaded. Reading "entries" loads that side,
// so a test must make its changes before the first such read, or it would no longer cover the
// unloaded case. Several tests then read again through a further context to see what reached the
// store. The last one merges changes saved through a second coordinator.
class InverseUpkeepTest : public ContextTest {
protected:
    // A saved journal "J" with `entries` saved entries titled e0, e1...,
    // a saved journal "K" without entries, and saved tag "T" on entry e0.
    void SetUp() override
    {
        ContextTest::SetUp();
        auto context = newContext();
        ManagedObject* j = context->insertNewObjectForEntityForName("Journal");
        j->setValueForKey("name", "J");
        ManagedObject* k = context->insertNewObjectForEntityForName("Journal");
        k->setValueForKey("name", "K");
        ManagedObject* t = context->insertNewObjectForEntityForName("Tag");
        t->setValueForKey("name", "T");
        for (int i = 0; i < 3; ++i) {
            ManagedObject* e = context->insertNewObjectForEntityForName("Entry");
            e->setValueForKey("title", QStringLiteral("e%1").arg(i));
            // Only the entry's side is set; the journal's "entries", read after the save to
            // collect the IDs, is filled through the inverse.
            e->setValueForKey("journal", QVariant::fromValue(j));
            if (i == 0)
                e->addObject("tags", t);
        }
        saveOrFail(*context);
        // IDs are kept instead of objects, because the objects belong to the context that ends
        // with SetUp. They are taken after the save, when they are the stored ones.
        journalJ = j->objectID();
        journalK = k->objectID();
        tagT = t->objectID();
        for (ManagedObject* e : j->objectsForKey("entries"))
            entryIDs.insert(e->valueForKey("title").toString(), e->objectID());
    }

    static QStringList titles(const QList<ManagedObject*>& objects)
    {
        QStringList list;
        for (ManagedObject* o : objects)
            list.append(o->valueForKey("title").toString());
        // Members are compared without regard to their order, so expected lists must be in text
        // order. Duplicates are kept, and an entry linked twice would show up twice.
        list.sort();
        return list;
    }

    ManagedObjectID journalJ, journalK, tagT;
    QHash<QString, ManagedObjectID> entryIDs;
};

// Had linking read the journal's entries, e0, e1 and e2 would be registered as well and the count
// would be 6 instead of 3. The count must be checked before the members are read, as that read
// loads them.
TEST_F(InverseUpkeepTest, linking_to_a_saved_object_does_not_load_its_members)
{
    auto context = newContext();
    ManagedObject* j = context->objectWithID(journalJ);
    ManagedObject* t = context->objectWithID(tagT);
    ManagedObject* e = context->insertNewObjectForEntityForName("Entry");
    e->setValueForKey("title", "new");
    e->setValueForKey("journal", QVariant::fromValue(j));
    e->addObject("tags", t);
    // Only the journal, the tag and the new entry: no saved entry was loaded.
    EXPECT_EQ(context->registeredObjects().size(), 3);
    // Once read, the members are the saved ones plus the new entry.
    EXPECT_EQ(titles(j->objectsForKey("entries")), QStringList({ "e0", "e1", "e2", "new" }));
    // The tag's side joins both sources in the same way: e0 comes from the store and "new" from
    // the unsaved link.
    EXPECT_EQ(titles(t->objectsForKey("entries")), QStringList({ "e0", "new" }));
}

TEST_F(InverseUpkeepTest, unloaded_side_changes_show_as_updates_and_are_saved)
{
    auto context = newContext();
    ManagedObject* j = context->objectWithID(journalJ);
    ManagedObject* k = context->objectWithID(journalK);
    ManagedObject* e1 = context->objectWithID(entryIDs.value("e1"));
    // Moving one entry changes three objects: the entry, the journal it leaves and the journal it
    // joins. Neither journal was set directly or had its entries read, yet both must count as
    // updated.
    e1->setValueForKey("journal", QVariant::fromValue(k));
    ASSERT_TRUE(j->isUpdated());
    ASSERT_TRUE(k->isUpdated());
    EXPECT_TRUE(context->updatedObjects().contains(j));

    QVariantList updatedIDs;
    // The observer copies the list out while the save runs. The list holds object IDs and not
    // objects, which is why it is searched for journalJ and journalK.
    auto token = context->notificationCenter().addObserver(ManagedObjectContextDidSaveNotification, context.get(),
        Executor(), [&](const Notification& n) { updatedIDs = n.userInfo.value(NSUpdatedObjectsKey).toList(); });
    saveOrFail(*context);
    EXPECT_TRUE(updatedIDs.contains(QVariant::fromValue(journalJ)));
    EXPECT_TRUE(updatedIDs.contains(QVariant::fromValue(journalK)));
    EXPECT_FALSE(j->isUpdated());
    EXPECT_FALSE(context->hasChanges());

    // A new context has no pending changes of its own, so what it reads shows that the move was
    // written for both journals.
    auto fresh = newContext();
    EXPECT_EQ(titles(fresh->objectWithID(journalJ)->objectsForKey("entries")), QStringList({ "e0", "e2" }));
    EXPECT_EQ(titles(fresh->objectWithID(journalK)->objectsForKey("entries")), QStringList({ "e1" }));
}

// Nothing is saved here, so the store still has e0 in the journal and on the tag. The reads have
// to take the stored members and leave out the removed one.
TEST_F(InverseUpkeepTest, removal_from_an_unloaded_side_applies_when_it_loads)
{
    auto context = newContext();
    ManagedObject* j = context->objectWithID(journalJ);
    ManagedObject* t = context->objectWithID(tagT);
    ManagedObject* e0 = context->objectWithID(entryIDs.value("e0"));
    // An invalid QVariant clears the to-one relationship; the tag is taken off through the to-many
    // side of the entry instead.
    e0->setValueForKey("journal", QVariant());
    e0->removeObject("tags", t);
    EXPECT_EQ(titles(j->objectsForKey("entries")), QStringList({ "e1", "e2" }));
    EXPECT_TRUE(t->objectsForKey("entries").isEmpty());
}

// As an import does it: many new entries join a journal whose entries were
// never read and move on to another, some come back; once read, each is
// where it was left, once.
TEST_F(InverseUpkeepTest, entries_moved_through_an_unloaded_side_end_up_once_where_they_were_left)
{
    auto context = newContext();
    ManagedObject* j = context->objectWithID(journalJ);
    ManagedObject* k = context->objectWithID(journalK);
    QStringList inJ { "e0", "e1", "e2" };
    QStringList inK;
    for (int i = 0; i < 300; ++i) {
        ManagedObject* e = context->insertNewObjectForEntityForName("Entry");
        // Padded to three digits, n000 to n299, so the titles have one length and sort in the
        // order they were made.
        const QString title = QStringLiteral("n%1").arg(i, 3, 10, QLatin1Char('0'));
        e->setValueForKey("title", title);
        e->setValueForKey("journal", QVariant::fromValue(j));
        // The entry has joined J and leaves it again before J's entries were read, so the join
        // must not survive in what J shows later.
        e->setValueForKey("journal", QVariant::fromValue(k));
        // Every tenth comes back, and is set to its journal twice.
        if (i % 10 == 0) {
            // With 300 entries, 30 come back to J and 270 stay in K. The second, identical set
            // must not list the entry twice; J ends with 33 members, counting the three saved
            // ones.
            e->setValueForKey("journal", QVariant::fromValue(j));
            e->setValueForKey("journal", QVariant::fromValue(j));
            inJ.append(title);
        } else {
            inK.append(title);
        }
    }
    ManagedObject* e1 = context->objectWithID(entryIDs.value("e1"));
    // A saved entry goes out and back. It is already in the expected list for J and must appear
    // there once, and not at all in K.
    e1->setValueForKey("journal", QVariant::fromValue(k));
    e1->setValueForKey("journal", QVariant::fromValue(j));
    inJ.sort();
    inK.sort();
    EXPECT_EQ(titles(j->objectsForKey("entries")), inJ);
    EXPECT_EQ(titles(k->objectsForKey("entries")), inK);

    saveOrFail(*context);
    // The same lists are expected from the store, so the save must have written where each entry
    // ended and not the steps between.
    auto fresh = newContext();
    EXPECT_EQ(titles(fresh->objectWithID(journalJ)->objectsForKey("entries")), inJ);
    EXPECT_EQ(titles(fresh->objectWithID(journalK)->objectsForKey("entries")), inK);
}

TEST_F(InverseUpkeepTest, rollback_and_refresh_drop_unloaded_side_changes)
{
    auto context = newContext();
    ManagedObject* j = context->objectWithID(journalJ);
    ManagedObject* k = context->objectWithID(journalK);
    ManagedObject* e1 = context->objectWithID(entryIDs.value("e1"));
    e1->setValueForKey("journal", QVariant::fromValue(k));
    // Neither journal's entries were read before the rollback, so the move is still waiting to be
    // applied to them. If it were kept, the reads below would show e1 in K and not in J.
    context->rollback();
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(titles(j->objectsForKey("entries")), QStringList({ "e0", "e1", "e2" }));
    EXPECT_TRUE(k->objectsForKey("entries").isEmpty());

    auto other = newContext();
    ManagedObject* otherK = other->objectWithID(journalK);
    ManagedObject* e2 = other->objectWithID(entryIDs.value("e2"));
    e2->setValueForKey("journal", QVariant::fromValue(otherK));
    // The false asks for a refresh that does not keep the unsaved changes. Both ends are refreshed
    // because the move was recorded on the entry as well as on the journal.
    other->refreshObject(otherK, false);
    other->refreshObject(e2, false);
    EXPECT_TRUE(otherK->objectsForKey("entries").isEmpty());
}

TEST_F(InverseUpkeepTest, merged_updates_load_together_when_next_read)
{
    auto reader = newContext();
    QList<ManagedObject*> held;
    for (const ManagedObjectID& id : std::as_const(entryIDs)) {
        held.append(reader->objectWithID(id));
        // Reading the title loads each object, so that a fault found after the merge was caused by
        // the merge and was not there from the start.
        ASSERT_FALSE(held.last()->valueForKey("title").toString().isEmpty());
    }

    // Another coordinator on the same file, as another process would have.
    PersistentStoreCoordinator elsewhere(coordinator.managedObjectModel());
    auto otherStore = storetest::addStore(elsewhere, store->path());
    ASSERT_NE(otherStore, nullptr);
    NotificationCenter center;
    ManagedObjectContext writer(ManagedObjectContextConcurrencyType::PrivateQueue);
    writer.setPersistentStoreCoordinator(&elsewhere);
    // The writer must use this center before it saves, since the observer below is registered on
    // it and would otherwise not receive the notification.
    writer.setNotificationCenter(center);
    Notification saved;
    auto token = center.addObserver(
        ManagedObjectContextDidSaveNotification, &writer, Executor(), [&](const Notification& n) { saved = n; });
    // The context has a private queue, so its work is done inside performAndWait. The call returns
    // once the block is finished, so the notification has been copied before the reader merges it.
    writer.performAndWait([&] {
        for (const ManagedObjectID& id : std::as_const(entryIDs)) {
            // An ID also names its store, so the reader's IDs are rebuilt with the same entity and
            // primary key and the identifier of the store as the second coordinator opened it.
            ManagedObject* e = writer.objectWithID(
                ManagedObjectID::permanent(id.entityName(), id.primaryKey(), otherStore->identifier()));
            e->setValueForKey("body", QStringLiteral("edited"));
        }
        ASSERT_TRUE(writer.save());
    });

    reader->mergeChangesFromContextDidSaveNotification(saved);
    ASSERT_TRUE(held.first()->isFault());
    // Only the first object is read here. The fault checks must come before the last loop, whose
    // reads would load each object by itself and hide whether they had loaded together.
    EXPECT_EQ(held.first()->valueForKey("body").toString(), "edited");
    // Reading one loaded the others with it.
    for (ManagedObject* o : held)
        EXPECT_FALSE(o->isFault()) << qPrintable(o->objectID().description());
    for (ManagedObject* o : held)
        EXPECT_EQ(o->valueForKey("body").toString(), "edited");
}

} // namespace
