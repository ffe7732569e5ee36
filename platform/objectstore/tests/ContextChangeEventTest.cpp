// Change events: the objects-did-change notification for changes made in
// the context itself, and the values an object changed in the current event.

#include "ContextTestSupport.h"

#include <QCoreApplication>

using namespace platform;
using namespace contexttest;

namespace {

QSet<ManagedObjectID> idSet(const QVariant& list)
{
    QSet<ManagedObjectID> ids;
    for (const QVariant& v : list.toList())
        ids.insert(v.value<ManagedObjectID>());
    return ids;
}

class ContextChangeEventTest : public ContextTest {
protected:
    void SetUp() override
    {
        ContextTest::SetUp();
        journal = storetest::insertRow(coordinator, "Journal", {{"name", QStringLiteral("Daily")}});
        for (const char* title : {"one", "two"})
            entries.append(storetest::insertRow(coordinator, "Entry",
                                                {{"title", QString::fromLatin1(title)},
                                                 {"journal", QVariant::fromValue(journal)}}));
        context = newContext();
        context->setNotificationCenter(center);
        observer = center.addObserver(ManagedObjectContextObjectsDidChangeNotification, context.get(), {},
                                      [this](const Notification& n) {
                                          posted.append(n.userInfo);
                                          if (onPost)
                                              onPost(n);
                                      });
    }

    NotificationCenter center;
    ManagedObjectID journal;
    QList<ManagedObjectID> entries;
    std::unique_ptr<ManagedObjectContext> context;
    ObserverToken observer;
    QList<QVariantMap> posted;
    std::function<void(const Notification&)> onPost;
};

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
    EXPECT_EQ(idSet(info.value(NSInsertedObjectsKey)), QSet<ManagedObjectID>{fresh->objectID()});
    // The journal lost a member through the deletion's nullify of the inverse.
    EXPECT_EQ(idSet(info.value(NSUpdatedObjectsKey)), (QSet<ManagedObjectID>{entries[0], journal}));
    EXPECT_EQ(idSet(info.value(NSDeletedObjectsKey)), QSet<ManagedObjectID>{entries[1]});
    EXPECT_FALSE(info.contains(NSRefreshedObjectsKey));
}

TEST_F(ContextChangeEventTest, a_second_event_reports_only_its_own_changes)
{
    context->performAndWait([&] { context->objectWithID(entries[0])->setValueForKey("title", QStringLiteral("a")); });
    context->performAndWait([&] {
        context->objectWithID(entries[1])->setValueForKey("body", QStringLiteral("b"));
        // Changed and changed back within the event: not an update.
        ManagedObject* first = context->objectWithID(entries[0]);
        first->setValueForKey("count", 5);
        first->setValueForKey("count", QVariant());
    });
    // Nothing changed: nothing posted.
    context->performAndWait([] {});

    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(idSet(posted[0].value(NSUpdatedObjectsKey)), QSet<ManagedObjectID>{entries[0]});
    EXPECT_EQ(idSet(posted[1].value(NSUpdatedObjectsKey)), QSet<ManagedObjectID>{entries[1]});
    EXPECT_FALSE(posted[1].contains(NSInsertedObjectsKey));
}

TEST_F(ContextChangeEventTest, current_event_values_reset_with_the_event_but_changed_values_do_not)
{
    ManagedObject* entry = context->objectWithID(entries[0]);
    ManagedObject* otherJournal = context->insertNewObjectForEntityForName("Journal");
    context->processPendingChanges();

    entry->setValueForKey("title", QStringLiteral("edited"));
    entry->setValueForKey("journal", QVariant::fromValue(otherJournal));
    QVariantMap seenByObserver;
    onPost = [&](const Notification&) { seenByObserver = entry->changedValuesForCurrentEvent(); };

    const QVariantMap expected{{"title", QStringLiteral("edited")},
                               {"journal", QVariant::fromValue(otherJournal->objectID())}};
    EXPECT_EQ(entry->changedValuesForCurrentEvent(), expected);
    context->processPendingChanges();
    EXPECT_EQ(seenByObserver, expected) << "observers read the event being posted";
    EXPECT_TRUE(entry->changedValuesForCurrentEvent().isEmpty());
    EXPECT_EQ(entry->changedValues(), expected);

    // The next event holds only its own change, with the current value.
    entry->setValueForKey("starred", true);
    EXPECT_EQ(entry->changedValuesForCurrentEvent(), (QVariantMap{{"starred", true}}));
}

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
    EXPECT_EQ(remaining, QSet<ManagedObjectID>{entries[1]});
    EXPECT_EQ(idSet(other->changedValuesForCurrentEvent().value("entries")), QSet<ManagedObjectID>{entries[0]});
}

TEST_F(ContextChangeEventTest, save_and_refresh_end_events)
{
    ManagedObject* entry = context->objectWithID(entries[0]);
    entry->setValueForKey("title", QStringLiteral("saved"));
    saveOrFail(*context);
    ASSERT_EQ(posted.size(), 1) << "save processes the pending changes first";
    EXPECT_EQ(idSet(posted[0].value(NSUpdatedObjectsKey)), QSet<ManagedObjectID>{entries[0]});

    entry->setValueForKey("body", QStringLiteral("kept"));
    context->processPendingChanges();
    posted.clear();
    context->refreshObject(entry, true);
    context->processPendingChanges();
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(idSet(posted[0].value(NSRefreshedObjectsKey)), QSet<ManagedObjectID>{entries[0]});
    EXPECT_FALSE(posted[0].contains(NSUpdatedObjectsKey));
}

TEST_F(ContextChangeEventTest, main_queue_changes_outside_blocks_end_with_the_main_queue_pass)
{
    ManagedObjectContext main(ManagedObjectContextConcurrencyType::MainQueue);
    main.setPersistentStoreCoordinator(&coordinator);
    main.setNotificationCenter(center);
    QList<QVariantMap> mainPosts;
    ObserverToken token = center.addObserver(ManagedObjectContextObjectsDidChangeNotification, &main, {},
                                             [&](const Notification& n) { mainPosts.append(n.userInfo); });

    main.objectWithID(entries[0])->setValueForKey("title", QStringLiteral("main one"));
    main.objectWithID(entries[1])->setValueForKey("title", QStringLiteral("main two"));
    EXPECT_TRUE(mainPosts.isEmpty());
    // The test runs on the main thread; one pass of its event loop runs the
    // queued end of the event.
    for (int pass = 0; pass < 1000 && mainPosts.isEmpty(); ++pass)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(mainPosts.size(), 1) << "both edits belong to one event";
    EXPECT_EQ(idSet(mainPosts[0].value(NSUpdatedObjectsKey)), (QSet<ManagedObjectID>{entries[0], entries[1]}));
}

} // namespace
