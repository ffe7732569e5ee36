// What an insert keeps once it was discarded before a save: a small shell,
// not its values, whichever way it was discarded, once its change event is
// out; with an undo manager that may bring it back, its values stay, and so
// do those of a deleted object that was stored.

#include "ContextTestSupport.h"

#include "platform/foundation/UndoManager.h"

#include <malloc.h>

#include <cstddef>
#include <functional>

using namespace platform;
using namespace contexttest;

// The sanitizer runtime's own count where it replaces malloc (the test
// programs link it in sanitizing builds), else glibc's.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace {

std::size_t heapBytesInUse()
{
    if (__sanitizer_get_current_allocated_bytes)
        return __sanitizer_get_current_allocated_bytes();
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Far more than an object's own bookkeeping: 4 KiB of text in UTF-16.
const QString bulkyBody(2048, QLatin1Char('x'));

class DiscardedObjectMemoryTest : public ContextTest {
protected:
    // Makes `count` entries with a bulky body (each its own copy) and a
    // journal, and discards them with `discard`.
    void makeAndDiscard(ManagedObjectContext& context, int count,
                        const std::function<void(ManagedObjectContext&, ManagedObject* entry)>& discard)
    {
        for (int i = 0; i < count; ++i) {
            if (journal->managedObjectContext() != &context)
                journal = context.objectWithID(journalID);
            ManagedObject* entry = context.insertNewObjectForEntityForName("Entry");
            entry->setValueForKey("title", QStringLiteral("entry %1").arg(i));
            entry->setValueForKey("body", QString(bulkyBody.constData(), bulkyBody.size()));
            entry->setValueForKey("journal", QVariant::fromValue(journal));
            discard(context, entry);
        }
        context.processPendingChanges();
    }

    ManagedObject* journal = nullptr;
    ManagedObjectID journalID;
};

TEST_F(DiscardedObjectMemoryTest, a_discarded_object_keeps_only_a_small_shell)
{
    const struct {
        const char* way;
        std::function<void(ManagedObjectContext&, ManagedObject*)> discard;
    } ways[] = {
        { "unsaved insert deleted", [](ManagedObjectContext& c, ManagedObject* e) { c.deleteObject(e); } },
        { "deleted in a later event",
          [](ManagedObjectContext& c, ManagedObject* e) {
              c.processPendingChanges();
              c.deleteObject(e);
          } },
        { "rolled back", [](ManagedObjectContext& c, ManagedObject*) { c.rollback(); } },
        { "reset", [](ManagedObjectContext& c, ManagedObject*) { c.reset(); } },
    };
    constexpr int count = 300;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        auto context = newContext();
        context->performAndWait([&] {
            journal = context->insertNewObjectForEntityForName("Journal");
            journal->setValueForKey("name", QStringLiteral("J"));
            saveOrFail(*context);
            journalID = journal->objectID();
            // Caches and statements settle in a first round.
            makeAndDiscard(*context, 20, way.discard);
            const std::size_t before = heapBytesInUse();
            makeAndDiscard(*context, count, way.discard);
            const double perObject = (double(heapBytesInUse()) - double(before)) / count;
            EXPECT_LT(perObject, 1536) << "bytes kept per discarded entry";
        });
    }
}

TEST_F(DiscardedObjectMemoryTest, with_an_undo_manager_a_discarded_insert_keeps_its_values_for_undo)
{
    auto context = newContext();
    UndoManager undo;
    context->setUndoManager(&undo);
    context->performAndWait([&] {
        ManagedObject* entry = context->insertNewObjectForEntityForName("Entry");
        entry->setValueForKey("title", QStringLiteral("kept"));
        context->processPendingChanges();
        context->deleteObject(entry);
        context->processPendingChanges();
        EXPECT_EQ(entry->managedObjectContext(), nullptr);
        undo.undo();
        EXPECT_EQ(entry->managedObjectContext(), context.get());
        EXPECT_EQ(entry->valueForKey("title").toString(), QStringLiteral("kept"));
    });
    context->setUndoManager(nullptr);
}

TEST_F(DiscardedObjectMemoryTest, a_discarded_insert_reads_as_an_empty_object_once_its_event_is_out)
{
    auto context = newContext();
    context->performAndWait([&] {
        ManagedObject* journalObject = context->insertNewObjectForEntityForName("Journal");
        ManagedObject* entry = context->insertNewObjectForEntityForName("Entry");
        entry->setValueForKey("title", QStringLiteral("gone"));
        entry->setValueForKey("journal", QVariant::fromValue(journalObject));
        context->processPendingChanges();

        // Those told of the deletion still read what was deleted.
        QStringList seen;
        ObserverToken observer = context->notificationCenter().addObserver(
            ManagedObjectContextObjectsDidChangeNotification, context.get(), {},
            [&](const Notification&) { seen.append(entry->valueForKey("title").toString()); });
        context->deleteObject(entry);
        EXPECT_EQ(entry->managedObjectContext(), nullptr);
        EXPECT_EQ(entry->valueForKey("title").toString(), QStringLiteral("gone"));
        context->processPendingChanges();
        EXPECT_EQ(seen, QStringList { QStringLiteral("gone") });

        EXPECT_FALSE(entry->isDeleted());
        EXPECT_FALSE(entry->hasChanges());
        EXPECT_FALSE(entry->valueForKey("title").isValid());
        EXPECT_EQ(entry->objectForKey("journal"), nullptr);
        EXPECT_TRUE(journalObject->objectsForKey("entries").isEmpty());
        // Written again it holds the value, as any object outside a context.
        entry->setPrimitiveValueForKey("title", QStringLiteral("again"));
        EXPECT_EQ(entry->primitiveValueForKey("title").toString(), QStringLiteral("again"));
    });
}

TEST_F(DiscardedObjectMemoryTest, a_deleted_object_that_was_stored_keeps_its_last_values)
{
    auto context = newContext();
    context->performAndWait([&] {
        ManagedObject* entry = context->insertNewObjectForEntityForName("Entry");
        entry->setValueForKey("title", QStringLiteral("stored"));
        saveOrFail(*context);
        context->deleteObject(entry);
        saveOrFail(*context);
        context->processPendingChanges();
        EXPECT_EQ(entry->managedObjectContext(), nullptr);
        EXPECT_EQ(entry->valueForKey("title").toString(), QStringLiteral("stored"));
    });
}

} // namespace
