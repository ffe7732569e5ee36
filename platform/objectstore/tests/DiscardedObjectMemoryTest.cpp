// What an insert keeps once it was discarded before a save: a small shell,
// not its values, whichever way it was discarded, once its change event is
// out; with an undo manager that may bring it back, its values stay, and so
// do those of a deleted object that was stored. A saved object turned back
// into a fault keeps no more than a fault that was never loaded.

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

// Gives the heap in use by the whole process, so one reading means little; the tests below take
// the difference of two and divide it by the number of objects.
std::size_t heapBytesInUse()
{
    // A weak function that nothing defines has a null address, so this asks whether the sanitizer
    // runtime is linked in and calls it only then.
    if (__sanitizer_get_current_allocated_bytes)
        return __sanitizer_get_current_allocated_bytes();
    const struct mallinfo2 info = mallinfo2();
    // glibc counts blocks it maps directly apart from those in its arenas, so both are added;
    // otherwise a large block could go unnoticed.
    return info.uordblks + info.hblkhd;
}

// Far more than an object's own bookkeeping: 4 KiB of text in UTF-16.
const QString bulkyBody(2048, QLatin1Char('x'));

// Holds the journal across calls of makeAndDiscard(). The test sets both fields before the first
// call: the pointer is good only while its object is in the context, the ID finds the stored
// journal again.
class DiscardedObjectMemoryTest : public ContextTest {
protected:
    // Makes `count` entries with a bulky body (each its own copy) and a
    // journal, and discards them with `discard`.
    void makeAndDiscard(ManagedObjectContext& context, int count,
        const std::function<void(ManagedObjectContext&, ManagedObject* entry)>& discard)
    {
        for (int i = 0; i < count; ++i) {
            // A discard such as reset() takes the journal out of the context along with the entry.
            // The next entry must not be tied to an object outside the context, so the journal is
            // then looked up again by its ID.
            if (journal->managedObjectContext() != &context)
                journal = context.objectWithID(journalID);
            ManagedObject* entry = context.insertNewObjectForEntityForName("Entry");
            entry->setValueForKey("title", QStringLiteral("entry %1").arg(i));
            // Built from the raw characters because a plain QString copy would share bulkyBody's
            // buffer. A kept body would then cost almost nothing and the measurement would miss
            // it.
            entry->setValueForKey("body", QString(bulkyBody.constData(), bulkyBody.size()));
            entry->setValueForKey("journal", QVariant::fromValue(journal));
            discard(context, entry);
        }
        // Entries discarded in the last event may hold their values until that event is out, so it
        // is sent before the caller reads the heap.
        context.processPendingChanges();
    }

    ManagedObject* journal = nullptr;
    ManagedObjectID journalID;
};

TEST_F(DiscardedObjectMemoryTest, a_discarded_object_keeps_only_a_small_shell)
{
    // The first two ways differ in whether insert and deletion fall into one change event. The
    // last two act on the whole context and so ignore the entry.
    const struct {
        const char* way;
        std::function<void(ManagedObjectContext&, ManagedObject*)> discard;
    } ways[] = {
        { "unsaved insert deleted", [](ManagedObjectContext& c, ManagedObject* e) { c.deleteObject(e); } },
        { "deleted in a later event",
            [](ManagedObjectContext& c, ManagedObject* e) {
                // Sends the insert's own event first, so that the deletion belongs to a later one.
                c.processPendingChanges();
                c.deleteObject(e);
            } },
        { "rolled back", [](ManagedObjectContext& c, ManagedObject*) { c.rollback(); } },
        { "reset", [](ManagedObjectContext& c, ManagedObject*) { c.reset(); } },
    };
    // Enough objects to thin out one-off allocations: a cache growing by 30,000 bytes adds just
    // 100 bytes to the average.
    constexpr int count = 300;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        auto context = newContext();
        context->performAndWait([&] {
            journal = context->insertNewObjectForEntityForName("Journal");
            journal->setValueForKey("name", QStringLiteral("J"));
            // The journal has to be stored before any entry is discarded, or a rollback or reset
            // would discard it too and journalID would lead to no stored row.
            saveOrFail(*context);
            journalID = journal->objectID();
            // Caches and statements settle in a first round.
            makeAndDiscard(*context, 20, way.discard);
            const std::size_t before = heapBytesInUse();
            makeAndDiscard(*context, count, way.discard);
            // Converted to double before subtracting, since the heap may shrink and an unsigned
            // difference would wrap to a huge number. A drop of 30,000 bytes gives -100 per object
            // and passes.
            const double perObject = (double(heapBytesInUse()) - double(before)) / count;
            // The limit leaves room for a shell but not for a body. 300 entries may keep up to
            // 460,800 bytes together, while their bodies alone would take 1,228,800.
            EXPECT_LT(perObject, 1536) << "bytes kept per discarded entry";
        });
    }
}

TEST_F(DiscardedObjectMemoryTest, a_saved_object_turned_back_into_a_fault_keeps_no_more_than_a_fault)
{
    constexpr int count = 300;
    // IDs outlive the writer context and its objects, so they are what passes from one context to
    // the next here.
    QList<ManagedObjectID> ids;
    {
        auto writer = newContext();
        writer->performAndWait([&] {
            ManagedObject* owner = writer->insertNewObjectForEntityForName("Journal");
            owner->setValueForKey("name", QStringLiteral("J"));
            QList<ManagedObject*> made;
            for (int i = 0; i < count; ++i) {
                ManagedObject* entry = writer->insertNewObjectForEntityForName("Entry");
                entry->setValueForKey("title", QStringLiteral("entry %1").arg(i));
                entry->setValueForKey("body", QString(bulkyBody.constData(), bulkyBody.size()));
                entry->setValueForKey("journal", QVariant::fromValue(owner));
                made.append(entry);
            }
            // The IDs are collected after this save, so they name stored rows that other contexts
            // can load.
            saveOrFail(*writer);
            for (ManagedObject* entry : made)
                ids.append(entry->objectID());
        });
    }
    const struct {
        const char* way;
        std::function<void(ManagedObjectContext&, const QList<ManagedObject*>&)> refault;
    } ways[] = {
        { "refaulted unchanged",
            [](ManagedObjectContext& c, const QList<ManagedObject*>& objects) { c.refaultUnchangedObjects(objects); } },
        { "refreshed without merging",
            [](ManagedObjectContext& c, const QList<ManagedObject*>& objects) {
                for (ManagedObject* o : objects)
                    c.refreshObject(o, false);
            } },
    };
    {
        // Rows, caches and statements settle first.
        auto reader = newContext();
        // An ASSERT inside a lambda leaves only the lambda, so a failure here is recorded and the
        // test still goes on to the loop below.
        reader->performAndWait([&] { ASSERT_EQ(reader->existingObjectsWithIDs(ids).size(), count); });
    }
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        auto context = newContext();
        context->performAndWait([&] {
            // The measured faults are made first; the rows they load are
            // in the store's row cache already.
            QList<ManagedObject*> faults;
            for (const ManagedObjectID& id : ids)
                faults.append(context->objectWithID(id));
            // Taken while the objects exist but hold no values, so the cost of the faults
            // themselves is part of the baseline.
            const std::size_t asFaults = heapBytesInUse();
            const QList<ManagedObject*> loaded = context->existingObjectsWithIDs(ids);
            // Compares pointers: loading must fill the very faults made above, in the same order.
            // New objects would add their own size to the result.
            ASSERT_EQ(loaded, faults);
            // Shows that values were really loaded; without that, turning the objects back into
            // faults would free nothing and the limit would prove nothing.
            ASSERT_FALSE(loaded.first()->isFault());
            way.refault(*context, loaded);
            context->processPendingChanges();
            EXPECT_TRUE(loaded.last()->isFault());
            const double perObject = (double(heapBytesInUse()) - double(asFaults)) / count;
            // 300 entries may keep less than 19,200 bytes in total, so five bodies of 4096 bytes
            // left behind would already exceed it.
            EXPECT_LT(perObject, 64) << "bytes kept per refaulted entry beyond a fault's";
            // Comes after the measurement because reading a value loads the fault again. The IDs
            // were gathered in insertion order, so index 7 is the entry titled with 7.
            EXPECT_EQ(loaded.at(7)->valueForKey("title").toString(), QStringLiteral("entry 7"));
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
        // Ends the insert's event before the deletion, so that the single undo() below is expected
        // to take back the deletion and leave the insert standing.
        context->processPendingChanges();
        context->deleteObject(entry);
        context->processPendingChanges();
        EXPECT_EQ(entry->managedObjectContext(), nullptr);
        undo.undo();
        EXPECT_EQ(entry->managedObjectContext(), context.get());
        EXPECT_EQ(entry->valueForKey("title").toString(), QStringLiteral("kept"));
    });
    // The undo manager is declared after the context and so is destroyed before it; the context
    // must let go of the pointer first.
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
        // Sends the insert's event before the observer is added, so the observer hears of the
        // deletion alone and `seen` ends up with exactly one title.
        context->processPendingChanges();

        // Those told of the deletion still read what was deleted.
        QStringList seen;
        ObserverToken observer
            = context->notificationCenter().addObserver(ManagedObjectContextObjectsDidChangeNotification, context.get(),
                {}, [&](const Notification&) { seen.append(entry->valueForKey("title").toString()); });
        context->deleteObject(entry);
        // The entry leaves the context at once, but its values stay readable until the event has
        // gone out: first the direct read below, then the observer's.
        EXPECT_EQ(entry->managedObjectContext(), nullptr);
        EXPECT_EQ(entry->valueForKey("title").toString(), QStringLiteral("gone"));
        context->processPendingChanges();
        EXPECT_EQ(seen, QStringList { QStringLiteral("gone") });

        EXPECT_FALSE(entry->isDeleted());
        EXPECT_FALSE(entry->hasChanges());
        // An invalid QVariant, meaning no value at all, where the title still read "gone" a moment
        // before.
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
        // The first save made the entry a stored object, and this one carries out its deletion.
        // That is the difference from the discarded insert above, which loses its values once its
        // event is out.
        saveOrFail(*context);
        context->processPendingChanges();
        EXPECT_EQ(entry->managedObjectContext(), nullptr);
        EXPECT_EQ(entry->valueForKey("title").toString(), QStringLiteral("stored"));
    });
}

// A context read pass after pass: reset() keeps every object it made (a
// pointer from before still reads its values), resetDestroyingObjects()
// keeps none, and the context reads on as before either way.
TEST_F(DiscardedObjectMemoryTest, objects_read_before_a_reset_stay_unless_it_destroys_them)
{
    constexpr int count = 200;
    constexpr int passes = 4;
    {
        auto writer = newContext();
        writer->performAndWait([&] {
            for (int i = 0; i < count; ++i) {
                ManagedObject* entry = writer->insertNewObjectForEntityForName("Entry");
                // Padded to three digits because titles sort as text: unpadded, "entry 10" would
                // come before "entry 2", and first() and last() could not be foretold.
                entry->setValueForKey("title", QStringLiteral("entry %1").arg(i, 3, 10, QLatin1Char('0')));
                entry->setValueForKey("body", QString(bulkyBody.constData(), bulkyBody.size()));
            }
            saveOrFail(*writer);
        });
    }
    FetchRequest request;
    request.entityName = QStringLiteral("Entry");
    request.sortDescriptors = { SortDescriptor { QStringLiteral("title"), true } };
    // Loads the values with the fetch, so every pass has full objects with bodies for the reset to
    // keep or drop.
    request.returnsObjectsAsFaults = false;
    const struct {
        const char* way;
        std::function<void(ManagedObjectContext&)> reset;
        bool keepsObjects;
    } ways[] = {
        { "reset", [](ManagedObjectContext& c) { c.reset(); }, true },
        { "reset destroying objects", [](ManagedObjectContext& c) { c.resetDestroyingObjects(); }, false },
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        auto context = newContext();
        context->performAndWait([&] {
            // Set in the first pass. After resetDestroyingObjects() it points to a destroyed
            // object, so it is read only where keepsObjects is true.
            ManagedObject* first = nullptr;
            std::size_t afterFirstPass = 0;
            for (int pass = 0; pass < passes; ++pass) {
                const QMResult<FetchRequestResult> fetched = context->executeFetchRequest(request);
                ASSERT_TRUE(fetched.ok());
                ASSERT_EQ(fetched->objects.size(), count);
                if (pass == 0)
                    first = fetched->objects.first();
                way.reset(*context);
                // Read after one full fetch and reset, so that what the context and store set up
                // on first use counts as baseline.
                if (pass == 0)
                    afterFirstPass = heapBytesInUse();
            }
            EXPECT_TRUE(context->registeredObjects().isEmpty());
            // Objects pile up over the passes when kept: 200 in each of 4 passes makes 800.
            EXPECT_EQ(context->keptObjectCount(), way.keepsObjects ? count * passes : 0);
            if (way.keepsObjects) {
                EXPECT_EQ(first->valueForKey("title").toString(), QStringLiteral("entry 000"));
            } else {
                // The first pass is in the baseline, so the growth is shared among the 600 objects
                // of the other three.
                const double perObject
                    = (double(heapBytesInUse()) - double(afterFirstPass)) / double(count * (passes - 1));
                EXPECT_LT(perObject, 64) << "bytes kept per object read after the first pass";
            }
            const QStringList titles = fetchTitles(*context, request);
            ASSERT_EQ(titles.size(), count);
            EXPECT_EQ(titles.first(), QStringLiteral("entry 000"));
            EXPECT_EQ(titles.last(), QStringLiteral("entry 199"));
            // Inserts and saves go on in the same context.
            ManagedObject* added = context->insertNewObjectForEntityForName("Entry");
            // Sorts after "entry 199", which lets the checks below find it as the last title.
            added->setValueForKey("title", QStringLiteral("entry 200"));
            saveOrFail(*context);
            context->resetDestroyingObjects();
        });
        // A new context holds none of the objects above, so finding the title here shows that the
        // save reached the store.
        auto check = newContext();
        check->performAndWait([&] { EXPECT_EQ(fetchTitles(*check, request).last(), QStringLiteral("entry 200")); });
        check->performAndWait([&] {
            // Leaves the store as the next way found it.
            const QMResult<FetchRequestResult> added = check->executeFetchRequest(request);
            ASSERT_TRUE(added.ok());
            // In title order the last object is "entry 200". Left in the store, it would make the
            // next way fetch 201 entries and fail its size check.
            check->deleteObject(added->objects.last());
            saveOrFail(*check);
        });
    }
}

} // namespace
