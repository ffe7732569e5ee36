// Per-key change observation on generated entity objects: what reaches an
// observer, from which kinds of change, and when it stops.

#include "CodegenTestSupport.h"

#include "platform/objectstore/tests/codegen/QMTestLabel.h"
#include "platform/objectstore/tests/codegen/QMTestNote.h"
#include "platform/objectstore/tests/codegen/QMTestNotebook.h"

using namespace platform;
using namespace codegentest;

namespace {

// What one observer saw: "key: old -> new" per call.
struct Recorder {
    // In the order the calls arrived, so comparing the list checks order and number as well as
    // content.
    QStringList calls;

    // Turns a value into short text for comparison. Lists of objects are given by size and single
    // objects by presence, because pointers differ from run to run.
    static QString text(const QVariant& v)
    {
        // An attribute without a value arrives as an invalid variant. That is "null", as opposed
        // to "none" below, which is a valid variant holding a null object pointer.
        if (!v.isValid())
            return QStringLiteral("null");
        // The exact type is compared too, since canConvert alone may also accept other types that
        // can be converted to a list.
        if (v.canConvert<QList<ManagedObject*>>() && v.metaType() == QMetaType::fromType<QList<ManagedObject*>>())
            return QStringLiteral("%1 objects").arg(v.value<QList<ManagedObject*>>().size());
        if (v.metaType() == QMetaType::fromType<ManagedObject*>())
            return v.value<ManagedObject*>() ? QStringLiteral("object") : QStringLiteral("none");
        return v.toString();
    }
    // The function returned keeps a pointer to this recorder, so the recorder must outlive the
    // token it is registered with. The tests declare recorders before tokens, and locals are
    // destroyed in reverse order.
    KeyValueObserver observer()
    {
        return [this](const KeyValueChange& change) {
            calls.append(QStringLiteral("%1: %2 -> %3").arg(change.key, text(change.oldValue), text(change.newValue)));
        };
    }
};

class EntityObservationTest : public NotesStoreTest { };

// "isPinned" can be null while "isPinnedValue" reads null as false, so the two observers may see
// different old values, or one may see a change where the other sees none.
TEST_F(EntityObservationTest, scalar_and_object_keys_both_hear_a_change_of_either)
{
    struct Case {
        const char* edit;
        std::function<void(QMTestNote*)> run;
        QStringList pinned; // calls seen by the observer of "isPinned"
        QStringList pinnedValue; // ... of "isPinnedValue"
    };
    // A new note has no value for isPinned. Setting true therefore goes from null to true under
    // the object key and from false to true under the scalar key, whichever way the edit is made.
    // A primitive set changes the value but calls neither observer.
    const std::vector<Case> cases = {
        { "scalar setter", [](QMTestNote* n) { n->setIsPinnedValue(true); }, { "isPinned: null -> true" },
            { "isPinnedValue: false -> true" } },
        { "object setter", [](QMTestNote* n) { n->setIsPinned(true); }, { "isPinned: null -> true" },
            { "isPinnedValue: false -> true" } },
        { "by key", [](QMTestNote* n) { n->setValueForKey("isPinned", true); }, { "isPinned: null -> true" },
            { "isPinnedValue: false -> true" } },
        // Null to false changes the attribute but not the number it reads as.
        { "null to false", [](QMTestNote* n) { n->setIsPinnedValue(false); }, { "isPinned: null -> false" }, {} },
        { "primitive set", [](QMTestNote* n) { n->setPrimitiveIsPinnedValue(true); }, {}, {} },
        { "other key", [](QMTestNote* n) { n->setWordCountValue(3); }, {}, {} },
    };
    for (const Case& c : cases) {
        // Each case needs a new note that still reads null; on a shared one the second case would
        // set true over true.
        auto context = newContext();
        QMTestNote* note = QMTestNote::insertInManagedObjectContext(context.get());
        Recorder pinned;
        Recorder pinnedValue;
        ObserverToken t1 = note->addObserver(QMTestNoteAttributes::isPinned(), pinned.observer());
        ObserverToken t2 = note->addObserver("isPinnedValue", pinnedValue.observer());
        c.run(note);
        EXPECT_EQ(pinned.calls, c.pinned) << c.edit;
        EXPECT_EQ(pinnedValue.calls, c.pinnedValue) << c.edit;
    }
}

TEST_F(EntityObservationTest, relationship_edits_reach_observers_on_every_side)
{
    auto context = newContext();
    QMTestNote* note = QMTestNote::insertInManagedObjectContext(context.get());
    QMTestNotebook* home = QMTestNotebook::insertInManagedObjectContext(context.get());
    QMTestNotebook* work = QMTestNotebook::insertInManagedObjectContext(context.get());
    QMTestLabel* label = QMTestLabel::insertInManagedObjectContext(context.get());
    // Set before any observer is added, so this first assignment is not recorded and home starts
    // with one note.
    note->setNotebook(home);

    Recorder noteSide, homeSide, workSide, labelSide, labelsSide;
    // The tokens are held to the end of the test, because releasing one stops its calls.
    ObserverToken t1 = note->addObserver("notebook", noteSide.observer());
    ObserverToken t2 = home->addObserver("notes", homeSide.observer());
    ObserverToken t3 = work->addObserver("notes", workSide.observer());
    ObserverToken t4 = label->addObserver("notes", labelSide.observer());
    ObserverToken t5 = note->addObserver("labels", labelsSide.observer());

    // Moving the note: its key, the old owner's and the new owner's lists.
    note->setNotebook(work);
    EXPECT_EQ(noteSide.calls, QStringList { "notebook: object -> object" });
    // One assignment on the note gives exactly one call on each notebook: home loses its only note
    // and work gains it.
    EXPECT_EQ(homeSide.calls, QStringList { "notes: 1 objects -> 0 objects" });
    EXPECT_EQ(workSide.calls, QStringList { "notes: 0 objects -> 1 objects" });

    // Editing from the other side of a many-to-many relationship.
    label->notesSet().add(note);
    EXPECT_EQ(labelSide.calls, QStringList { "notes: 0 objects -> 1 objects" });
    EXPECT_EQ(labelsSide.calls, QStringList { "labels: 0 objects -> 1 objects" });

    // Deleting the label nullifies the note's side.
    context->deleteObject(label);
    // The first call came from adding the note to the label, the second from the deletion.
    // value(1) below gives an empty string, not a crash, if the second is missing.
    EXPECT_EQ(labelsSide.calls.size(), 2);
    EXPECT_EQ(labelsSide.calls.value(1), "labels: 1 objects -> 0 objects");
    EXPECT_TRUE(note->labels().isEmpty());
}

TEST_F(EntityObservationTest, unchanged_values_and_released_tokens_call_nobody)
{
    auto context = newContext();
    QMTestNote* note = QMTestNote::insertInManagedObjectContext(context.get());
    Recorder kept, released;
    ObserverToken keep = note->addObserver("title", kept.observer());
    ObserverToken drop = note->addObserver("title", released.observer());
    note->setTitle("Untitled"); // the default: no change
    EXPECT_TRUE(kept.calls.isEmpty());
    // Only this registration ends; the other observer of the same key must go on hearing changes.
    drop.reset();
    note->setTitle("A");
    {
        // Registered and released without a change in between, so it must stay silent when the
        // title becomes "B".
        ObserverToken scoped = note->addObserver("title", released.observer());
    }
    note->setTitle("B");
    EXPECT_EQ(kept.calls, QStringList({ "title: Untitled -> A", "title: A -> B" }));
    EXPECT_TRUE(released.calls.isEmpty());

    // A token may outlive the object's context.
    ObserverToken late = note->addObserver("title", kept.observer());
    // The note goes with its context while two tokens on it are still held. One is released on the
    // next line, the other when the test ends.
    context.reset();
    late.reset();
}

TEST_F(EntityObservationTest, observers_may_change_values_from_their_call)
{
    auto context = newContext();
    QMTestNote* note = QMTestNote::insertInManagedObjectContext(context.get());
    Recorder words;
    // Writes to the same note while its change of "body" is still being reported. Empty parts are
    // skipped, so double spaces add no words and an empty body counts zero.
    ObserverToken t1 = note->addObserver("body", [note](const KeyValueChange& change) {
        note->setWordCountValue(change.newValue.toString().split(' ', Qt::SkipEmptyParts).size());
    });
    ObserverToken t2 = note->addObserver("wordCountValue", words.observer());
    note->setBody("one two three");
    // The nested change is reported once. The count was never set and reads 0, and the three words
    // of the new body make it 3.
    EXPECT_EQ(words.calls, QStringList { "wordCountValue: 0 -> 3" });
    EXPECT_EQ(note->wordCountValue(), 3);
}

TEST_F(EntityObservationTest, merges_and_refreshes_report_what_they_change)
{
    auto writer = newContext();
    QMTestNote* saved = QMTestNote::insertInManagedObjectContext(writer.get());
    saved->setTitle("Before");
    // The note has to be in the store before a second context can read its title by object ID.
    saveOrFail(*writer);

    auto viewer = newContext();
    auto* note = dynamic_cast<QMTestNote*>(viewer->objectWithID(saved->objectID()));
    ASSERT_NE(note, nullptr);
    // Makes sure the viewer has read the old title before the other context changes it, which
    // gives the merge an old value to report.
    ASSERT_EQ(note->title(), "Before");
    Recorder title, stars;
    ObserverToken t1 = note->addObserver("title", title.observer());
    ObserverToken t2 = note->addObserver("starredValue", stars.observer());

    // Another context saves; merging its did-save refreshes this object.
    NotificationCenter center;
    writer->setNotificationCenter(center);
    // Limited to saves of the writer. The viewer is captured by reference, so both it and the
    // writer must stay alive while this token is held.
    ObserverToken merging = center.addObserver(ManagedObjectContextDidSaveNotification, writer.get(), {},
        [&](const Notification& n) { viewer->mergeChangesFromContextDidSaveNotification(n); });
    saved->setTitle("After");
    saved->setStarredValue(true);
    saveOrFail(*writer);
    // Checked straight after the save with no event loop run in between, so the notification and
    // the merge must take place within save().
    EXPECT_EQ(title.calls, QStringList { "title: Before -> After" });
    EXPECT_EQ(stars.calls, QStringList { "starredValue: false -> true" });

    // Discarding an unsaved change reports the way back.
    note->setTitle("Local");
    // With false the local edit is not kept. The title returns to "After", the value from the last
    // merge, not to the "Before" that was read first.
    viewer->refreshObject(note, false);
    // The middle entry is the local edit itself; the refresh adds only the last one.
    EXPECT_EQ(title.calls, QStringList({ "title: Before -> After", "title: After -> Local", "title: Local -> After" }));
}

} // namespace
