// Change events: the objects-did-change notification for changes made in
// the context itself, and the values an object changed in the current event.

#include "ContextTestSupport.h"

#include "platform/objectstore/context/MergedChangeKeys.h"

#include <QCoreApplication>

using namespace platform;
using namespace contexttest;

namespace {

// Compares ids without regard to order. A key missing from the user info gives an invalid variant
// and so an empty set: absent and empty look alike here, and a test that needs to tell them apart
// asks contains().
QSet<ManagedObjectID> idSet(const QVariant& list)
{
    QSet<ManagedObjectID> ids;
    for (const QVariant& v : list.toList())
        ids.insert(v.value<ManagedObjectID>());
    return ids;
}

// Records each change notification of one context over a journal "Daily" with the entries "one"
// and "two". A test makes changes, ends the event, and then reads what was posted.
class ContextChangeEventTest : public ContextTest {
protected:
    void SetUp() override
    {
        ContextTest::SetUp();
        // The rows go in through the coordinator, without the context under test, so it starts
        // with no changes and no objects for them.
        journal = storetest::insertRow(coordinator, "Journal", { { "name", QStringLiteral("Daily") } });
        for (const char* title : { "one", "two" })
            entries.append(storetest::insertRow(coordinator, "Entry",
                { { "title", QString::fromLatin1(title) }, { "journal", QVariant::fromValue(journal) } }));
        context = newContext();
        context->setNotificationCenter(center);
        // Bound to this context as sender, so posts of other contexts on the same center are not
        // recorded. The token is kept in a member so that the observation lasts as long as the
        // fixture.
        observer = center.addObserver(
            ManagedObjectContextObjectsDidChangeNotification, context.get(), {}, [this](const Notification& n) {
                // Recorded before the hook runs, so a hook can already find the current post as
                // the last one in the list.
                posted.append(n.userInfo);
                if (onPost)
                    onPost(n);
            });
    }

    // Declared first and therefore destroyed last, after the context that posts to it and the
    // token that observes it.
    NotificationCenter center;
    ManagedObjectID journal;
    QList<ManagedObjectID> entries;
    std::unique_ptr<ManagedObjectContext> context;
    ObserverToken observer;
    QList<QVariantMap> posted;
    // Called in the middle of a post, for tests that ask what an observer can see at that moment.
    std::function<void(const Notification&)> onPost;
};

// One block makes one event: everything done inside is gathered, netted and posted once when the
// block ends.
TEST_F(ContextChangeEventTest, one_event_reports_its_inserts_updates_and_deletes)
{
    ManagedObject* fresh = nullptr;
    context->performAndWait([&] {
        fresh = context->insertNewObjectForEntityForName("Entry");
        fresh->setValueForKey("title", QStringLiteral("new"));
        context->objectWithID(entries[0])->setValueForKey("title", QStringLiteral("changed"));
        context->deleteObject(context->objectWithID(entries[1]));
        // Inserted and deleted within the event: reported nowhere.
        context->deleteObject(context->insertNewObjectForEntityForName("Tag"));
        EXPECT_TRUE(posted.isEmpty()) << "posted before the block ended";
    });

    ASSERT_EQ(posted.size(), 1);
    const QVariantMap& info = posted.first();
    EXPECT_EQ(idSet(info.value(NSInsertedObjectsKey)), QSet<ManagedObjectID> { fresh->objectID() });
    // The journal lost a member through the deletion's nullify of the inverse.
    EXPECT_EQ(idSet(info.value(NSUpdatedObjectsKey)), (QSet<ManagedObjectID> { entries[0], journal }));
    EXPECT_EQ(idSet(info.value(NSDeletedObjectsKey)), QSet<ManagedObjectID> { entries[1] });
    // Asks for the key itself: with nothing refreshed it must be missing, not merely hold an empty
    // list.
    EXPECT_FALSE(info.contains(NSRefreshedObjectsKey));
}

// Both entries have unsaved changes by the end, yet each post must name just the entry changed in
// its own block.
TEST_F(ContextChangeEventTest, a_second_event_reports_only_its_own_changes)
{
    context->performAndWait([&] { context->objectWithID(entries[0])->setValueForKey("title", QStringLiteral("a")); });
    context->performAndWait([&] {
        context->objectWithID(entries[1])->setValueForKey("body", QStringLiteral("b"));
        // Changed and changed back within the event: not an update.
        ManagedObject* first = context->objectWithID(entries[0]);
        first->setValueForKey("count", 5);
        // The stored row was given no count, so an invalid value is where it started, and 5
        // followed by this cancels out.
        first->setValueForKey("count", QVariant());
    });
    // Nothing changed: nothing posted.
    context->performAndWait([] {});

    // Three blocks but two posts, since the empty block has nothing to tell.
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(idSet(posted[0].value(NSUpdatedObjectsKey)), QSet<ManagedObjectID> { entries[0] });
    // The first entry still has its unsaved title "a" here. Leaving it out shows that the post
    // goes by the event, not by all unsaved changes.
    EXPECT_EQ(idSet(posted[1].value(NSUpdatedObjectsKey)), QSet<ManagedObjectID> { entries[1] });
    EXPECT_FALSE(posted[1].contains(NSInsertedObjectsKey));
}

// There are two records of change with different lifetimes: the event's values go when the event
// ends, while the changed values stay until a save. The test edits outside a block and ends the
// events by hand.
TEST_F(ContextChangeEventTest, current_event_values_reset_with_the_event_but_changed_values_do_not)
{
    ManagedObject* entry = context->objectWithID(entries[0]);
    ManagedObject* otherJournal = context->insertNewObjectForEntityForName("Journal");
    // Closes the event of the new journal, so that the one examined below starts with the two
    // edits to the entry.
    context->processPendingChanges();

    entry->setValueForKey("title", QStringLiteral("edited"));
    entry->setValueForKey("journal", QVariant::fromValue(otherJournal));
    QVariantMap seenByObserver;
    // Asked during the post: the event's values must still be there for observers, and be cleared
    // afterwards.
    onPost = [&](const Notification&) { seenByObserver = entry->changedValuesForCurrentEvent(); };

    // A to-one appears in the changes as the id of its destination, not as a pointer to the
    // object.
    const QVariantMap expected { { "title", QStringLiteral("edited") },
        { "journal", QVariant::fromValue(otherJournal->objectID()) } };
    EXPECT_EQ(entry->changedValuesForCurrentEvent(), expected);
    context->processPendingChanges();
    EXPECT_EQ(seenByObserver, expected) << "observers read the event being posted";
    EXPECT_TRUE(entry->changedValuesForCurrentEvent().isEmpty());
    EXPECT_EQ(entry->changedValues(), expected);

    // The next event holds only its own change, with the current value.
    entry->setValueForKey("starred", true);
    // Title and journal are still unsaved, but they belong to the event before and must not appear
    // again.
    EXPECT_EQ(entry->changedValuesForCurrentEvent(), (QVariantMap { { "starred", true } }));
}

// Sets one side of the relationship and reads the event's values of both journals, the one that
// lost the entry and the one that gained it.
TEST_F(ContextChangeEventTest, the_other_side_of_a_relationship_reports_its_members)
{
    ManagedObject* entry = context->objectWithID(entries[0]);
    ManagedObject* daily = context->objectWithID(journal);
    ManagedObject* other = context->insertNewObjectForEntityForName("Journal");
    context->processPendingChanges();

    entry->setValueForKey("journal", QVariant::fromValue(other));
    const QVariantMap dailyChanges = daily->changedValuesForCurrentEvent();
    ASSERT_TRUE(dailyChanges.contains("entries"));
    QSet<ManagedObjectID> remaining = idSet(dailyChanges.value("entries"));
    // The value is the whole membership after the change, not the difference: "one" has left, so
    // "two" is what remains.
    EXPECT_EQ(remaining, QSet<ManagedObjectID> { entries[1] });
    EXPECT_EQ(idSet(other->changedValuesForCurrentEvent().value("entries")), QSet<ManagedObjectID> { entries[0] });
}

// No block and no event loop here: the save has to end the first event itself, and the refresh
// then makes an event of its own.
TEST_F(ContextChangeEventTest, save_and_refresh_end_events)
{
    ManagedObject* entry = context->objectWithID(entries[0]);
    entry->setValueForKey("title", QStringLiteral("saved"));
    saveOrFail(*context);
    ASSERT_EQ(posted.size(), 1) << "save processes the pending changes first";
    EXPECT_EQ(idSet(posted[0].value(NSUpdatedObjectsKey)), QSet<ManagedObjectID> { entries[0] });

    entry->setValueForKey("body", QStringLiteral("kept"));
    context->processPendingChanges();
    // The body edit has been reported by now. Clearing the list leaves the refresh as the one
    // thing still to be told.
    posted.clear();
    context->refreshObject(entry, true);
    context->processPendingChanges();
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(idSet(posted[0].value(NSRefreshedObjectsKey)), QSet<ManagedObjectID> { entries[0] });
    // The entry still carries its unsaved body, but being refreshed is not a new edit, so it must
    // not count as updated.
    EXPECT_FALSE(posted[0].contains(NSUpdatedObjectsKey));
}

// Another context saves, and its notification is merged here. Rows with an object in this context
// are told as refreshed, while the others are told by id under keys of their own.
TEST_F(ContextChangeEventTest, a_merge_tells_apart_the_changed_rows_this_context_holds_no_object_for)
{
    const ManagedObjectID third = storetest::insertRow(
        coordinator, "Entry", { { "title", QStringLiteral("three") }, { "journal", QVariant::fromValue(journal) } });
    // Only the first entry has an object here.
    ASSERT_EQ(context->objectWithID(entries[0])->valueForKey("title").toString(), "one");
    auto writer = newContext();
    writer->objectWithID(entries[0])->setValueForKey("title", QStringLiteral("one again"));
    writer->objectWithID(entries[1])->setValueForKey("title", QStringLiteral("two again"));
    writer->deleteObject(writer->objectWithID(third));
    Notification saved;
    // The observer stays for the whole test and overwrites saved at each save of the writer, so
    // the second merge below gets the second save's notification.
    ObserverToken saving = writer->notificationCenter().addObserver(
        ManagedObjectContextDidSaveNotification, writer.get(), {}, [&](const Notification& n) { saved = n; });
    saveOrFail(*writer);
    posted.clear();

    context->mergeChangesFromContextDidSaveNotification(saved);
    ASSERT_EQ(posted.size(), 1);
    // The journal, which lost a member, has an object here: the first entry's.
    EXPECT_EQ(idSet(posted[0].value(NSRefreshedObjectsKey)), (QSet<ManagedObjectID> { entries[0], journal }));
    EXPECT_EQ(idSet(posted[0].value(MergedUnregisteredUpdatedIDsKey)), QSet<ManagedObjectID> { entries[1] });
    EXPECT_EQ(idSet(posted[0].value(MergedUnregisteredDeletedIDsKey)), QSet<ManagedObjectID> { third });
    // The third entry was deleted but has no object here, so it must not also be listed among the
    // deleted objects.
    EXPECT_TRUE(idSet(posted[0].value(NSDeletedObjectsKey)).isEmpty());
    EXPECT_EQ(context->objectRegisteredForID(entries[1]), nullptr) << "telling of a row makes no object for it";
    EXPECT_EQ(context->objectRegisteredForID(entries[0])->valueForKey("title").toString(), "one again");

    // A save of rows none of which has an object here is told too.
    writer->objectWithID(entries[1])->setValueForKey("title", QStringLiteral("two once more"));
    saveOrFail(*writer);
    posted.clear();
    context->mergeChangesFromContextDidSaveNotification(saved);
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(idSet(posted[0].value(MergedUnregisteredUpdatedIDsKey)), QSet<ManagedObjectID> { entries[1] });
    // The second save touched the second entry alone, which still has no object here, so there is
    // a post although nothing was refreshed.
    EXPECT_TRUE(idSet(posted[0].value(NSRefreshedObjectsKey)).isEmpty());
}

// Edits made on the main queue without a block have no closing brace to end their event. The end
// is queued instead, and needs the event loop to turn.
TEST_F(ContextChangeEventTest, main_queue_changes_outside_blocks_end_with_the_main_queue_pass)
{
    ManagedObjectContext main(ManagedObjectContextConcurrencyType::MainQueue);
    main.setPersistentStoreCoordinator(&coordinator);
    main.setNotificationCenter(center);
    QList<QVariantMap> mainPosts;
    // The fixture's observer listens to its own context, so this one needs a separate observer and
    // list.
    ObserverToken token = center.addObserver(ManagedObjectContextObjectsDidChangeNotification, &main, {},
        [&](const Notification& n) { mainPosts.append(n.userInfo); });

    main.objectWithID(entries[0])->setValueForKey("title", QStringLiteral("main one"));
    main.objectWithID(entries[1])->setValueForKey("title", QStringLiteral("main two"));
    // Setting the values posts nothing by itself; the end of the event is still waiting in the
    // queue.
    EXPECT_TRUE(mainPosts.isEmpty());
    // The test runs on the main thread; one pass of its event loop runs the
    // queued end of the event.
    for (int pass = 0; pass < 1000 && mainPosts.isEmpty(); ++pass)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(mainPosts.size(), 1) << "both edits belong to one event";
    EXPECT_EQ(idSet(mainPosts[0].value(NSUpdatedObjectsKey)), (QSet<ManagedObjectID> { entries[0], entries[1] }));
}

// Membership changes of a loaded to-many key within one event, as the
// journal whose "entries" they touch reports them: the event's net change.
struct MembershipCase {
    // Also becomes the last part of the test's name, so it has to be unique and free of spaces.
    const char* name;
    // Given the loaded journal "Daily", its two entries and a second journal.
    std::function<void(
        ManagedObjectContext&, ManagedObject* daily, const QList<ManagedObject*>& entries, ManagedObject* other)>
        change;
    // Whether "Daily" should be among the updated objects of the event; false where the steps
    // cancel each other out.
    bool dailyUpdated;
    // The journal's members in its current-event changes; empty when none.
    QStringList dailyEventMembers;
};

class ContextMembershipEventTest : public ContextChangeEventTest,
                                   public ::testing::WithParamInterface<MembershipCase> { };

// Loads everything first, runs the steps of the case as one event, then compares the journal's
// report with the expected one.
TEST_P(ContextMembershipEventTest, the_event_reports_a_to_many_key_only_when_its_members_differ)
{
    ManagedObject* daily = context->objectWithID(journal);
    QList<ManagedObject*> loaded;
    // Follows the order of entries, so in the cases e[0] is "one" and e[1] is "two".
    for (const ManagedObjectID& id : std::as_const(entries))
        loaded.append(context->objectWithID(id));
    ManagedObject* other = context->insertNewObjectForEntityForName("Journal");
    ASSERT_EQ(daily->objectsForKey("entries").size(), 2) << "the members are loaded before the event";
    // The second journal's insert gets its own event, and its post is thrown away, so that it
    // cannot be taken for the result of the case.
    context->processPendingChanges();
    posted.clear();

    QStringList seen;
    // Turns the reported ids into titles while the event's values still exist. Without a post, or
    // without "entries" in the event, the list stays empty as the cancelling cases expect.
    onPost = [&](const Notification&) {
        for (const QVariant& id : daily->changedValuesForCurrentEvent().value("entries").toList())
            seen.append(context->objectWithID(id.value<ManagedObjectID>())->valueForKey("title").toString());
        // Sorted because the order of members does not matter here; the expected titles in the
        // cases must therefore be in alphabetical order.
        seen.sort();
    };
    context->performAndWait([&] { GetParam().change(*context, daily, loaded, other); });

    // A case that cancels out may post nothing at all, and last() must not be called on an empty
    // list.
    const bool updated = !posted.isEmpty() && idSet(posted.last().value(NSUpdatedObjectsKey)).contains(journal);
    EXPECT_EQ(updated, GetParam().dailyUpdated);
    EXPECT_EQ(seen, GetParam().dailyEventMembers);
}

INSTANTIATE_TEST_SUITE_P(Cases, ContextMembershipEventTest,
    ::testing::Values(
        MembershipCase { "a_new_member_joins",
            [](ManagedObjectContext& c, ManagedObject* daily, const QList<ManagedObject*>&, ManagedObject*) {
                ManagedObject* e = c.insertNewObjectForEntityForName("Entry");
                e->setValueForKey("title", QStringLiteral("three"));
                e->setValueForKey("journal", QVariant::fromValue(daily));
            },
            true, { "one", "three", "two" } },
        MembershipCase { "a_member_leaves_for_another_journal",
            [](ManagedObjectContext&, ManagedObject*, const QList<ManagedObject*>& e, ManagedObject* other) {
                e[0]->setValueForKey("journal", QVariant::fromValue(other));
            },
            true, { "two" } },
        MembershipCase { "a_member_leaves_and_comes_back",
            [](ManagedObjectContext&, ManagedObject* daily, const QList<ManagedObject*>& e, ManagedObject* other) {
                // Away and back within one event: the members end as they began, so the journal
                // has nothing to report even though it was touched twice.
                e[0]->setValueForKey("journal", QVariant::fromValue(other));
                e[0]->setValueForKey("journal", QVariant::fromValue(daily));
            },
            false, {} },
        MembershipCase { "removed_and_added_back_from_the_journals_side",
            [](ManagedObjectContext&, ManagedObject* daily, const QList<ManagedObject*>& e, ManagedObject*) {
                // The same cancelling out, but done from the to-many side instead of through the
                // entry's own key.
                daily->removeObject("entries", e[1]);
                daily->addObject("entries", e[1]);
            },
            false, {} },
        MembershipCase { "a_new_member_inserted_and_deleted_again",
            [](ManagedObjectContext& c, ManagedObject* daily, const QList<ManagedObject*>&, ManagedObject*) {
                ManagedObject* e = c.insertNewObjectForEntityForName("Entry");
                e->setValueForKey("journal", QVariant::fromValue(daily));
                c.deleteObject(e);
            },
            false, {} },
        MembershipCase { "one_swapped_for_another",
            [](ManagedObjectContext& c, ManagedObject* daily, const QList<ManagedObject*>& e, ManagedObject* other) {
                // One leaves and one joins, so the size stays 2. Comparing sizes alone would miss
                // this change; the members have to be compared.
                e[1]->setValueForKey("journal", QVariant::fromValue(other));
                ManagedObject* fresh = c.insertNewObjectForEntityForName("Entry");
                fresh->setValueForKey("title", QStringLiteral("four"));
                daily->addObject("entries", fresh);
            },
            true, { "four", "one" } },
        MembershipCase { "a_member_deleted",
            [](ManagedObjectContext& c, ManagedObject*, const QList<ManagedObject*>& e, ManagedObject*) {
                c.deleteObject(e[0]);
            },
            true, { "two" } }),
    [](const auto& info) { return std::string(info.param.name); });

// The next event must start from the members as the last event left them, not from the saved ones,
// or the journal would be reported again and again until a save.
TEST_F(ContextChangeEventTest, a_to_many_key_changed_in_one_event_is_not_reported_again_by_the_next)
{
    ManagedObject* daily = context->objectWithID(journal);
    ASSERT_EQ(daily->objectsForKey("entries").size(), 2);
    context->performAndWait([&] {
        ManagedObject* e = context->insertNewObjectForEntityForName("Entry");
        e->setValueForKey("journal", QVariant::fromValue(daily));
    });
    // Edits a title and leaves the membership alone, so this event belongs to the entry and not to
    // its journal.
    context->performAndWait([&] { context->objectWithID(entries[0])->setValueForKey("title", QStringLiteral("x")); });
    ASSERT_EQ(posted.size(), 2);
    EXPECT_TRUE(idSet(posted[0].value(NSUpdatedObjectsKey)).contains(journal));
    EXPECT_FALSE(idSet(posted[1].value(NSUpdatedObjectsKey)).contains(journal));
    EXPECT_TRUE(daily->changedValuesForCurrentEvent().isEmpty());
    // Two stored entries and the new one. The unsaved change is still there in full, although the
    // current event no longer has it.
    EXPECT_EQ(daily->changedValues().value("entries").toList().size(), 3) << "changed since the save, all along";
}

} // namespace
