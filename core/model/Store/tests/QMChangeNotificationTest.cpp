// Change notifications: fixed names, deletions by ID and kind, empty or foreign information, kinds
// and subkinds, unions and senders.
#include "core/model/Store/QMChangeNotification.h"
#include "core/model/Store/QMNotificationNames.h"

#include "StoreSideTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

using namespace platform;
using storeside::SampleChecklist;
using storeside::SampleMemo;
using storeside::SampleNote;

namespace {

// The base fixture supplies the contexts, inserts and saves; what is added here is a way to check
// a notification from inside its delivery, while the context that sent it is still on its own
// queue.
class QMChangeNotificationTest : public storeside::StoreSideTest {
protected:
    // Saves `context` and runs `inspect` on the did-save notification while
    // it is delivered, on the context's queue, as an observer would.
    void saveAndInspect(ManagedObjectContext& context, const std::function<void(const Notification&)>& inspect)
    {
        // The expectations in `inspect` run only if a notification arrives. Without this flag and
        // the check after the save, a save that posted nothing would pass every one of them
        // unnoticed.
        bool seen = false;
        // Naming `&context` as the sender keeps saves of other contexts out. The callback holds
        // `seen` and `inspect` by reference, so it must not be called once this function has
        // returned.
        ObserverToken token = NotificationCenter::defaultCenter().addObserver(
            ManagedObjectContextDidSaveNotification, &context, {}, [&](const Notification& n) {
                seen = true;
                inspect(n);
            });
        saveOrFail(context);
        EXPECT_TRUE(seen);
    }
};

// Comparing as sets ignores the order in which objects are listed. Where order matters, the tests
// compare lists of IDs instead.
QSet<ManagedObject*> setOf(std::initializer_list<ManagedObject*> objects)
{
    return QSet<ManagedObject*>(objects.begin(), objects.end());
}

} // namespace

TEST(QMNotificationNames, carry_their_fixed_strings)
{
    // The expected strings are written out again instead of being taken from the constants, so
    // changing a constant fails here. The spelling is not uniform: the third has no leading k, and
    // the second has no Notification suffix.
    const struct {
        QString name;
        const char* expected;
    } cases[] = {
        { QMNotificationName::userWasUpdated, "kUserWasUpdatedNotification" },
        { QMNotificationName::userKeyWasSavedToCloudKit, "kUserKeyWasSavedToCloudKit" },
        { QMNotificationName::encryptionKeyStatusDidChangeNotification, "encryptionKeyStatusDidChangeNotification" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.name, QString::fromLatin1(c.expected));
}

TEST_F(QMChangeNotificationTest, save_that_only_deleted_an_entry_reports_it_by_id_and_kind)
{
    auto context = newContext();
    ManagedObject* entry
        = insert(*context, QStringLiteral("Entry"), { { QStringLiteral("text"), QStringLiteral("x") } });
    insert(*context, QStringLiteral("Journal"));
    // Both objects are stored by this first save, so the save inspected below has the deletion as
    // its only change. The journal stays untouched and must not turn up in that notification.
    saveOrFail(*context);
    ManagedObjectID entryID;
    // The ID is taken after the first save and before the deletion, on the context's queue, so the
    // later comparisons use the identity the entry had while it was stored.
    context->performAndWait([&] {
        entryID = entry->objectID();
        context->deleteObject(entry);
    });

    saveAndInspect(*context, [&](const Notification& n) {
        EXPECT_EQ(managedObjectIDs(n), QList<ManagedObjectID> { entryID });
        EXPECT_EQ(deletedObjectIDs(n), QList<ManagedObjectID> { entryID });
        // The object is already deleted here, yet its kind can still be told from its ID. The
        // empty answer for Journal shows that the entity name really filters and does not let
        // every ID through.
        EXPECT_EQ(managedObjectIDsOfEntity(n, QStringLiteral("Entry")), QList<ManagedObjectID> { entryID });
        EXPECT_TRUE(managedObjectIDsOfEntity(n, QStringLiteral("Journal")).isEmpty());
        EXPECT_TRUE(insertedObjectIDs(n).isEmpty());
        EXPECT_TRUE(updatedObjectIDs(n).isEmpty());
    });

    // A notification that lists the deleted object itself gives it back as
    // an object, by entity and by class.
    const Notification withObjects { ManagedObjectContextObjectsDidChangeNotification, context.get(),
        { { NSDeletedObjectsKey, QVariantList { QVariant::fromValue(entry) } } } };
    EXPECT_EQ(managedObjects(withObjects), setOf({ entry }));
    EXPECT_EQ(managedObjectsOfEntity(withObjects, QStringLiteral("Entry")), setOf({ entry }));
    EXPECT_TRUE(managedObjectsOfEntity(withObjects, QStringLiteral("Journal")).isEmpty());
    // The base class matches every managed object, so the entry is found. SampleNote leaves it
    // out, because the entry is not an instance of that class.
    EXPECT_EQ(managedObjectsOfType<ManagedObject>(withObjects), setOf({ entry }));
    EXPECT_TRUE(managedObjectsOfType<SampleNote>(withObjects).isEmpty());
}

TEST_F(QMChangeNotificationTest, notification_without_user_info_or_with_foreign_values_is_empty)
{
    auto context = newContext();
    // Three ways of holding nothing usable: no information at all, values under known keys that
    // are not lists, and a real list whose elements are a string and an invalid variant. Each must
    // read as empty instead of failing or yielding null objects.
    const Notification cases[] = {
        { ManagedObjectContextDidSaveNotification, context.get(), {} },
        { ManagedObjectContextDidSaveNotification, context.get(),
            { { NSInsertedObjectsKey, QStringLiteral("not a list") }, { NSUpdatedObjectsKey, 42 } } },
        { ManagedObjectContextDidSaveNotification, context.get(),
            { { NSDeletedObjectsKey, QVariantList { QStringLiteral("x"), QVariant() } } } },
    };
    for (const Notification& n : cases) {
        context->performAndWait([&] {
            EXPECT_TRUE(insertedManagedObjects(n).isEmpty());
            EXPECT_TRUE(updatedManagedObjects(n).isEmpty());
            EXPECT_TRUE(deletedManagedObjects(n).isEmpty());
            EXPECT_TRUE(refreshedManagedObjects(n).isEmpty());
            EXPECT_TRUE(managedObjects(n).isEmpty());
            EXPECT_TRUE(managedObjectIDs(n).isEmpty());
            EXPECT_FALSE(containsManagedObjectsOfEntity(n, QStringLiteral("Entry")));
            EXPECT_FALSE(containsManagedObjectsOfType<ManagedObject>(n));
            // The extra parentheses keep the comma between the template arguments from splitting
            // the macro's argument in two.
            EXPECT_TRUE((managedObjectsOfTypes<SampleNote, SampleMemo>(n).isEmpty()));
        });
    }
}

TEST_F(QMChangeNotificationTest, kinds_select_listed_entities_and_their_subkinds)
{
    auto context = newContext();
    ManagedObject* entry = insert(*context, QStringLiteral("Entry"));
    ManagedObject* journal = insert(*context, QStringLiteral("Journal"));
    ManagedObject* tag = insert(*context, QStringLiteral("Tag"));
    ManagedObject* photo = insert(*context, QStringLiteral("Photo"));
    ManagedObject* note = insert(*context, QStringLiteral("SampleNote"));
    ManagedObject* checklist = insert(*context, QStringLiteral("SampleChecklist"));
    ManagedObject* memo = insert(*context, QStringLiteral("SampleMemo"));

    saveAndInspect(*context, [&](const Notification& n) {
        EXPECT_EQ(insertedManagedObjects(n), setOf({ entry, journal, tag, photo, note, checklist, memo }));
        // Matching goes down the hierarchy, never up: SampleNote finds the note and the checklist,
        // SampleChecklist finds the checklist alone. No Attachment was inserted, so that row
        // matches only through the photo. An empty list of names selects nothing, not everything,
        // and an unknown name is no error.
        const struct {
            QStringList entities;
            QSet<ManagedObject*> expected;
        } cases[] = {
            { { QStringLiteral("Entry"), QStringLiteral("Journal") }, setOf({ entry, journal }) },
            { { QStringLiteral("Attachment") }, setOf({ photo }) },
            { { QStringLiteral("SampleNote") }, setOf({ note, checklist }) },
            { { QStringLiteral("SampleChecklist") }, setOf({ checklist }) },
            { {}, {} },
            { { QStringLiteral("Unknown") }, {} },
        };
        for (const auto& c : cases)
            EXPECT_EQ(managedObjectsOfEntities(n, c.entities), c.expected) << c.entities.join(',').toStdString();

        EXPECT_TRUE(containsManagedObjectsOfEntity(n, QStringLiteral("Attachment")));
        EXPECT_FALSE(containsManagedObjectsOfEntity(n, QStringLiteral("Unknown")));

        const QSet<SampleNote*> notes = managedObjectsOfType<SampleNote>(n);
        // If an object had not been created as its own class, the cast would put a null pointer
        // into the expected set and the comparison would fail.
        EXPECT_EQ(notes, (QSet<SampleNote*> { dynamic_cast<SampleNote*>(note), dynamic_cast<SampleNote*>(checklist) }));
        EXPECT_EQ((managedObjectsOfTypes<SampleChecklist, SampleMemo>(n)), setOf({ checklist, memo }));
        // An empty list of types selects nothing, in line with the empty list of entity names
        // above.
        EXPECT_TRUE(managedObjectsOfTypes<>(n).isEmpty());
        EXPECT_TRUE(containsManagedObjectsOfType<SampleMemo>(n));
    });

    // An update of the memo alone no longer contains notes.
    context->performAndWait([&] { memo->setValueForKey(QStringLiteral("title"), QStringLiteral("t")); });
    // The note and the checklist are still in the context but did not change, so the answer has to
    // come from this notification's lists, not from what the context holds.
    saveAndInspect(*context, [&](const Notification& n) {
        EXPECT_EQ(updatedManagedObjects(n), setOf({ memo }));
        EXPECT_FALSE(containsManagedObjectsOfType<SampleNote>(n));
        EXPECT_TRUE(containsManagedObjectsOfType<SampleMemo>(n));
    });
}

TEST_F(QMChangeNotificationTest, union_lists_an_object_once_in_key_order)
{
    auto context = newContext();
    ManagedObject* a = insert(*context, QStringLiteral("Tag"));
    ManagedObject* b = insert(*context, QStringLiteral("Tag"));
    ManagedObject* c = insert(*context, QStringLiteral("Tag"));
    saveOrFail(*context);
    context->performAndWait([&] {
        // The lists come in different forms: a typed list of objects, a mixed list with an ID for
        // `a`, and a list of plain objects. Inserted gives c, updated gives a and c again,
        // refreshed gives b and a again. Keeping the first sighting of each leaves c, a, b.
        const Notification n { ManagedObjectContextObjectsDidChangeNotification, context.get(),
            { { NSInsertedObjectsKey, QVariant::fromValue(QList<ManagedObject*> { c }) },
                { NSUpdatedObjectsKey, QVariantList { QVariant::fromValue(a->objectID()), QVariant::fromValue(c) } },
                { NSRefreshedObjectsKey, QVariantList { QVariant::fromValue(b), QVariant::fromValue(a) } } } };
        EXPECT_EQ(managedObjects(n), setOf({ a, b, c }));
        EXPECT_EQ(refreshedManagedObjects(n), setOf({ a, b }));
        EXPECT_EQ(managedObjectIDs(n), (QList<ManagedObjectID> { c->objectID(), a->objectID(), b->objectID() }));
    });
}

TEST_F(QMChangeNotificationTest, context_is_the_sender_of_context_notifications_only)
{
    auto context = newContext();
    // The address of this integer stands for a sender that is not a context. Taking it for one
    // would yield a bad pointer, so the notification's name has to decide whether the sender may
    // be read as a context.
    int other = 0;
    const struct {
        Notification notification;
        ManagedObjectContext* expected;
    } cases[] = {
        { { ManagedObjectContextDidSaveNotification, nullptr, {} }, nullptr },
        { { ManagedObjectContextDidSaveNotification, context.get(), {} }, context.get() },
        { { ManagedObjectContextWillSaveNotification, context.get(), {} }, context.get() },
        { { ManagedObjectContextObjectsDidChangeNotification, context.get(), {} }, context.get() },
        { { QMNotificationName::userWasUpdated, &other, {} }, nullptr },
    };
    for (const auto& c : cases)
        EXPECT_EQ(managedObjectContext(c.notification), c.expected) << c.notification.name.toStdString();
}
