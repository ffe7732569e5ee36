// Classes generated from the test model, used end to end on a store: typed,
// scalar and primitive accessors, name classes, relationships with their
// mutable-set accessors, and objects coming back as their own classes.

#include "CodegenTestSupport.h"

#include "platform/objectstore/tests/codegen/QMTestAttachment.h"
#include "platform/objectstore/tests/codegen/QMTestLabel.h"
#include "platform/objectstore/tests/codegen/QMTestNote.h"
#include "platform/objectstore/tests/codegen/QMTestNotebook.h"
#include "platform/objectstore/tests/codegen/QMTestPhoto.h"
#include "platform/objectstore/tests/codegen/QMTestPlace.h"
#include "platform/objectstore/tests/codegen/QMTestRecording.h"
#include "platform/objectstore/tests/codegen/QMTestStep.h"

#include "platform/objectstore/model/EntityDescription.h"
#include "platform/objectstore/tests/ErrorExpectations.h"

#include <functional>

using namespace platform;
using namespace codegentest;

namespace {

class GeneratedEntityTest : public NotesStoreTest { };

// Equal values; string lists also in the list form the store keeps in memory.
bool sameStored(const QVariant& actual, const QVariant& expected)
{
    // The expected value decides how to compare. The actual one may be a list of variants, which
    // toStringList() brings to the same form.
    if (expected.metaType() == QMetaType::fromType<QStringList>())
        return actual.toStringList() == expected.toStringList();
    return actual == expected;
}

// Gives null when the fetch fails, when there is not exactly one note, or when the object is not
// of the generated class. Callers assert on the result before using it.
QMTestNote* fetchOnlyNote(ManagedObjectContext& context)
{
    QMResult<FetchRequestResult> result = context.executeFetchRequest(QMTestNote::fetchRequest());
    EXPECT_TRUE(result.ok());
    if (!result.ok() || result->objects.size() != 1)
        return nullptr;
    // The checked cast makes an object of another class come back as null. The object belongs to
    // the context, so the pointer is of no use once that context is gone.
    return dynamic_cast<QMTestNote*>(result->objects.first());
}

// Each attribute is set through a typed accessor and then checked twice, by key and by typed
// getter. This is done first on the object itself and again on a copy fetched through another
// context after the save.
TEST_F(GeneratedEntityTest, typed_accessors_write_their_keys_and_read_back_after_save)
{
    // The format with milliseconds is needed to read the .250, and the comparison after saving
    // shows that the fraction is kept.
    const QDateTime created = QDateTime::fromString("2024-03-01T10:15:30.250Z", Qt::ISODateWithMs);
    const QUuid identifier = QUuid::fromString(QStringLiteral("{6f1c2a8e-3b4d-4e5f-8a9b-0c1d2e3f4a5b}"));
    struct Case {
        const char* key;
        QVariant stored; // what valueForKey must hold
        // Writes the attribute through the accessor under test; some cases use the object setter
        // and others the scalar one.
        std::function<void(QMTestNote*)> set;
        // Reads through the typed getter, often the counterpart of the setter used, so both kinds
        // must agree on one stored value. It runs on the written and on the fetched note.
        std::function<bool(QMTestNote*)> readsBack;
    };
    // The values sit where a loss would show. 5000000000 does not fit in 32 bits, an empty body
    // must not turn into null, and a false isPinned must not turn into unset. 12.5 and 0.25 are
    // exact in binary, so == is sound for them. The thumbnail starts with a zero byte, hence its
    // explicit length of 3. Integers are expected as qint64 by key even where the accessor is
    // narrower, as with the qint16 priority.
    const std::vector<Case> cases = {
        { "title", QStringLiteral("Morning"), [](QMTestNote* n) { n->setTitle("Morning"); },
            [](QMTestNote* n) { return n->title() == "Morning"; } },
        { "body", QStringLiteral(""), [](QMTestNote* n) { n->setBody(QStringLiteral("")); },
            [](QMTestNote* n) { return !n->body().isNull() && n->body().isEmpty(); } },
        { "wordCount", QVariant::fromValue<qint64>(Q_INT64_C(5000000000)),
            [](QMTestNote* n) { n->setWordCount(Q_INT64_C(5000000000)); },
            [](QMTestNote* n) { return n->wordCountValue() == Q_INT64_C(5000000000); } },
        { "priority", QVariant::fromValue<qint64>(-7), [](QMTestNote* n) { n->setPriorityValue(-7); },
            [](QMTestNote* n) { return n->priority() == std::optional<qint16>(-7); } },
        { "colorHex", QVariant::fromValue<qint64>(0xFF8800), [](QMTestNote* n) { n->setColorHexValue(0xFF8800); },
            [](QMTestNote* n) { return n->colorHexValue() == 0xFF8800; } },
        { "editingTime", 12.5, [](QMTestNote* n) { n->setEditingTimeValue(12.5); },
            [](QMTestNote* n) { return n->editingTimeValue() == 12.5; } },
        { "ratio", 0.25, [](QMTestNote* n) { n->setRatio(0.25f); },
            [](QMTestNote* n) { return n->ratioValue() == 0.25f; } },
        { "starred", true, [](QMTestNote* n) { n->setStarredValue(true); },
            [](QMTestNote* n) { return n->starred() == std::optional<bool>(true); } },
        { "isPinned", false, [](QMTestNote* n) { n->setIsPinned(false); },
            [](QMTestNote* n) { return n->isPinned() == std::optional<bool>(false); } },
        { "createdAt", created, [&](QMTestNote* n) { n->setCreatedAt(created); },
            [&](QMTestNote* n) { return n->createdAt() == created; } },
        { "link", QUrl("https://example.org/a?b=1"),
            [](QMTestNote* n) { n->setLink(QUrl("https://example.org/a?b=1")); },
            [](QMTestNote* n) { return n->link() == QUrl("https://example.org/a?b=1"); } },
        { "thumbnail", QByteArray("\x00\x01\xff", 3),
            [](QMTestNote* n) { n->setThumbnail(QByteArray("\x00\x01\xff", 3)); },
            [](QMTestNote* n) { return n->thumbnail() == QByteArray("\x00\x01\xff", 3); } },
        { "identifier", identifier, [&](QMTestNote* n) { n->setIdentifier(identifier); },
            [&](QMTestNote* n) { return n->identifier() == std::optional<QUuid>(identifier); } },
        { "keywords", QStringList { "a", "b c" },
            [](QMTestNote* n) {
                // The item with a space in it must stay one item.
                n->setKeywords({ "a", "b c" });
            },
            [](QMTestNote* n) {
                return n->keywords() == QStringList({ "a", "b c" });
            } },
        { "extra", QStringList { "x" }, [](QMTestNote* n) { n->setExtra(QStringList { "x" }); },
            [](QMTestNote* n) { return n->extra().toStringList() == QStringList { "x" }; } },
    };

    auto writer = newContext();
    QMTestNote* note = QMTestNote::insertInManagedObjectContext(writer.get());
    ASSERT_NE(note, nullptr);
    // The cases fill different keys of one note, so none overwrites another and all can be checked
    // again after a single save.
    for (const Case& c : cases) {
        c.set(note);
        // The check by key comes first and shows that the setter wrote under the model's name; the
        // typed getter alone could not show that.
        EXPECT_TRUE(sameStored(note->valueForKey(c.key), c.stored)) << c.key;
        EXPECT_TRUE(c.readsBack(note)) << c.key << " before saving";
    }
    saveOrFail(*writer);

    // A context of its own, so the values have to come through the store and not from the object
    // that was just written.
    auto reader = newContext();
    QMTestNote* loaded = fetchOnlyNote(*reader);
    ASSERT_NE(loaded, nullptr) << "fetched objects are made as the generated entity's class";
    // Compared after the save on purpose, because a new object has only a temporary ID until then.
    EXPECT_EQ(loaded->objectID(), note->objectID());
    for (const Case& c : cases) {
        EXPECT_TRUE(c.readsBack(loaded)) << c.key << " after saving";
        EXPECT_TRUE(sameStored(loaded->valueForKey(c.key), c.stored)) << c.key;
    }
}

TEST_F(GeneratedEntityTest, new_objects_read_model_defaults_and_missing_numbers_as_zero)
{
    auto context = newContext();
    QMTestNote* note = QMTestNote::insertInManagedObjectContext(context.get());
    ASSERT_NE(note, nullptr);
    // The title, the priority of 3 and the starred flag come from defaults in the model, so these
    // read as set without any setter having run.
    EXPECT_EQ(note->title(), "Untitled");
    EXPECT_EQ(note->priority(), std::optional<qint16>(3));
    EXPECT_EQ(note->starred(), std::optional<bool>(false));
    // Never set: the object accessors say so, the scalar ones read zero.
    EXPECT_EQ(note->wordCount(), std::nullopt);
    EXPECT_EQ(note->isPinned(), std::nullopt);
    EXPECT_EQ(note->identifier(), std::nullopt);
    EXPECT_EQ(note->wordCountValue(), 0);
    EXPECT_EQ(note->colorHexValue(), 0);
    EXPECT_EQ(note->editingTimeValue(), 0.0);
    EXPECT_EQ(note->ratioValue(), 0.0f);
    EXPECT_FALSE(note->isPinnedValue());
    // Null and not merely empty, which is how a body never set differs from one set to "".
    EXPECT_TRUE(note->body().isNull());
    EXPECT_FALSE(note->createdAt().isValid());
    EXPECT_TRUE(note->keywords().isEmpty());
    // Typed IDs and derived keys.
    const QMTestNoteID id = note->objectID();
    EXPECT_TRUE(id.isTemporaryID());
    EXPECT_EQ(id.entityName(), "Note");
    // A derived key answers with the accessor's own type, here qint16, while the attribute key
    // "priority" holds a qint64.
    EXPECT_EQ(note->valueForKey("priorityValue"), QVariant::fromValue<qint16>(3));
    // An unknown key gives an invalid variant and no failure.
    EXPECT_FALSE(note->valueForKey("noSuchKey").isValid());
}

// The note class overrides some of the generated setters by hand. The test shows which paths run
// those overrides and which go around them.
TEST_F(GeneratedEntityTest, scalar_setters_go_through_the_overridable_object_setters)
{
    auto context = newContext();
    QMTestNote* note = QMTestNote::insertInManagedObjectContext(context.get());
    note->setStarredValue(true);
    note->setStarred(std::nullopt);
    note->setPrimitiveStarredValue(true);
    // Three sets but two entries: the scalar setter passed "true" on to the object setter, the
    // direct call gave "null", and the primitive set left no trace.
    EXPECT_EQ(note->starredSetterCalls, QStringList({ "true", "null" })) << "primitive sets bypass the setter";
    // The primitive set still took effect, since the value had been cleared just before it and now
    // reads true.
    EXPECT_TRUE(note->primitiveStarredValue());
    EXPECT_TRUE(note->starredValue());

    // Filled first so that there is something to clear; without it the null check below would pass
    // even if the override never ran.
    note->setCachedSummary("cached");
    note->setTitle("New title");
    EXPECT_TRUE(note->cachedSummary().isNull()) << "the hand-written override ran";
    // The override must also pass the title on, not just drop the cached text.
    EXPECT_EQ(note->primitiveTitle(), "New title");
}

TEST_F(GeneratedEntityTest, primitive_sets_change_values_without_recording_a_change)
{
    auto context = newContext();
    QMTestNote* note = QMTestNote::insertInManagedObjectContext(context.get());
    // A newly inserted object counts as a change itself. Saving first gives a context without
    // changes, so what is seen later comes from the sets below.
    saveOrFail(*context);
    ASSERT_FALSE(context->hasChanges());
    note->setPrimitiveWordCountValue(41);
    note->setPrimitiveBody("quiet");
    EXPECT_EQ(note->wordCountValue(), 41);
    EXPECT_EQ(note->body(), "quiet");
    // Both values already read back as new, yet the context has nothing to save.
    EXPECT_FALSE(context->hasChanges());
    // A value other than the 41 set above, so the ordinary setter makes a real change.
    note->setWordCountValue(42);
    EXPECT_TRUE(context->hasChanges());
    // Changes are kept under the attribute's key and as qint64, not under the name of the scalar
    // accessor.
    EXPECT_EQ(note->changedValues().value("wordCount"), QVariant::fromValue<qint64>(42));
}

TEST_F(GeneratedEntityTest, name_classes_answer_the_model_names_in_model_order)
{
    // Reads the names straight from the model, giving the entity's own properties in declared
    // order without inherited ones. The entity must exist in the model.
    const auto ownNames = [](const QString& entity, bool attributes) {
        QStringList names;
        const EntityDescription* e = notesModel().entityNamed(entity);
        if (attributes) {
            for (const AttributeDescription& a : e->ownAttributes())
                names.append(a.name());
        } else {
            for (const RelationshipDescription& r : e->ownRelationships())
                names.append(r.name());
        }
        return names;
    };
    // Compared as a list, so order and completeness both count. An attribute added to Note in the
    // model has to be added here at the same position.
    const QStringList noteAttributes {
        QMTestNoteAttributes::title(),
        QMTestNoteAttributes::body(),
        QMTestNoteAttributes::wordCount(),
        QMTestNoteAttributes::priority(),
        QMTestNoteAttributes::colorHex(),
        QMTestNoteAttributes::editingTime(),
        QMTestNoteAttributes::ratio(),
        QMTestNoteAttributes::starred(),
        QMTestNoteAttributes::isPinned(),
        QMTestNoteAttributes::createdAt(),
        QMTestNoteAttributes::link(),
        QMTestNoteAttributes::thumbnail(),
        QMTestNoteAttributes::identifier(),
        QMTestNoteAttributes::keywords(),
        QMTestNoteAttributes::extra(),
        QMTestNoteAttributes::cachedSummary(),
    };
    EXPECT_EQ(noteAttributes, ownNames("Note", true));
    // template_ carries an underscore because template is a C++ keyword; the name it answers must
    // still be the model's.
    const QStringList noteRelationships {
        QMTestNoteRelationships::notebook(),
        QMTestNoteRelationships::labels(),
        QMTestNoteRelationships::attachments(),
        QMTestNoteRelationships::place(),
        QMTestNoteRelationships::steps(),
        QMTestNoteRelationships::template_(),
    };
    EXPECT_EQ(noteRelationships, ownNames("Note", false));
    // A sub-entity's name classes add its own names to the parent's.
    EXPECT_EQ(
        QStringList({ QMTestPhotoAttributes::width(), QMTestPhotoAttributes::height() }), ownNames("Photo", true));
    // Not among Photo's own names, which are only width and height, but reachable through its name
    // class all the same.
    EXPECT_EQ(QMTestPhotoAttributes::caption(), "caption");
    EXPECT_EQ(QMTestRecordingRelationships::note(), "note");
    // Entity user information, every value as text.
    EXPECT_EQ(QMTestNoteUserInfo::exportKind(), "note");
    // Numbers and booleans are also text here: "2" and "true".
    EXPECT_EQ(QMTestNoteUserInfo::revision(), "2");
    EXPECT_EQ(QMTestNoteUserInfo::syncable(), "true");

    // Static calls that need no object or context. A sub-entity answers its own name and not its
    // parent's.
    EXPECT_EQ(QMTestNote::entityName(), "Note");
    EXPECT_EQ(QMTestPhoto::entityName(), "Photo");
    EXPECT_EQ(QMTestAttachment::entityName(), "Attachment");
    EXPECT_EQ(QMTestNote::fetchRequest().entityName, "Note");
}

TEST_F(GeneratedEntityTest, class_operations_need_a_context)
{
    auto context = newContext();
    const EntityDescription* entity = QMTestPhoto::entityInManagedObjectContext(context.get());
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->name(), "Photo");
    EXPECT_EQ(entity->superentity()->name(), "Attachment");
    // Without a context both the lookup and the insertion give null instead of failing.
    EXPECT_EQ(QMTestPhoto::entityInManagedObjectContext(nullptr), nullptr);
    EXPECT_EQ(QMTestNote::insertInManagedObjectContext(nullptr), nullptr);
    // Neither the lookup nor the refused insertion left an object in the real context.
    EXPECT_TRUE(context->insertedObjects().isEmpty());
}

// A photo and a recording are saved on one note and then fetched as attachments. Each must come
// back as its own class with its own attributes and still be usable through the parent class.
TEST_F(GeneratedEntityTest, sub_entities_come_back_as_their_own_classes_from_a_parent_fetch)
{
    auto writer = newContext();
    QMTestNote* note = QMTestNote::insertInManagedObjectContext(writer.get());
    QMTestPhoto* photo = QMTestPhoto::insertInManagedObjectContext(writer.get());
    QMTestRecording* recording = QMTestRecording::insertInManagedObjectContext(writer.get());
    ASSERT_TRUE(photo && recording);
    photo->setWidthValue(640);
    photo->setCaption("view");
    recording->setSecondsValue(3.5);
    // One member is added by the generated method and the other through the set accessor. The
    // photo's note is checked below without ever being set directly.
    note->addAttachmentsObject(photo);
    note->attachmentsSet().add(recording);
    EXPECT_EQ(photo->note(), note);
    saveOrFail(*writer);

    auto reader = newContext();
    QMResult<FetchRequestResult> all = reader->executeFetchRequest(QMTestAttachment::fetchRequest());
    ASSERT_TRUE(all.ok());
    QStringList kinds;
    for (ManagedObject* o : all->objects) {
        // Casting to the parent class must work for both objects; what they really are shows in
        // kind().
        auto* attachment = dynamic_cast<QMTestAttachment*>(o);
        ASSERT_NE(attachment, nullptr);
        kinds.append(attachment->kind());
        EXPECT_NE(attachment->note(), nullptr);
    }
    // The fetch asks for no order, so the names are sorted before they are compared.
    kinds.sort();
    EXPECT_EQ(kinds, QStringList({ "photo", "recording" }));
    QMTestNote* loaded = fetchOnlyNote(*reader);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->attachments().size(), 2);
    for (QMTestAttachment* a : loaded->attachments()) {
        if (auto* p = dynamic_cast<QMTestPhoto*>(a)) {
            EXPECT_EQ(p->widthValue(), 640);
            EXPECT_EQ(p->caption(), "view");
        } else {
            // Only two attachments were saved, one of each class, so whatever is not a photo must
            // be the recording.
            EXPECT_EQ(dynamic_cast<QMTestRecording*>(a)->secondsValue(), 3.5);
        }
    }
}

// One note goes through every generated way of editing an unordered relationship. After each edit
// the note's list, the set's count and the labels' own lists must agree.
TEST_F(GeneratedEntityTest, to_many_edits_keep_both_sides_in_step)
{
    auto context = newContext();
    QMTestNote* note = QMTestNote::insertInManagedObjectContext(context.get());
    QMTestLabel* a = QMTestLabel::insertInManagedObjectContext(context.get());
    QMTestLabel* b = QMTestLabel::insertInManagedObjectContext(context.get());
    QMTestLabel* c = QMTestLabel::insertInManagedObjectContext(context.get());
    struct Step {
        const char* edit;
        std::function<void()> run;
        QList<QMTestLabel*> labels; // expected, in any order
    };
    // The steps build on each other, so a new one shifts what all later ones expect. Some repeat
    // on purpose: addLabels names b, which is already there and must not appear twice, and
    // removeLabels names a, which is already gone and must do no harm. That leaves the note empty
    // before setLabels fills it again.
    const std::vector<Step> steps = {
        { "addLabelsObject", [&] { note->addLabelsObject(a); }, { a } },
        { "labelsSet().add", [&] { note->labelsSet().add(b); }, { a, b } },
        { "addLabels",
            [&] {
                note->addLabels({ b, c });
            },
            { a, b, c } },
        { "removeLabelsObject", [&] { note->removeLabelsObject(a); }, { b, c } },
        { "labelsSet().remove", [&] { note->labelsSet().remove(b); }, { c } },
        { "removeLabels",
            [&] {
                note->removeLabels({ c, a });
            },
            {} },
        { "setLabels",
            [&] {
                note->setLabels({ a, c });
            },
            { a, c } },
    };
    for (const Step& step : steps) {
        step.run();
        QList<QMTestLabel*> now = note->labels();
        // The relationship has no order, so both lists are sorted by pointer to compare them as
        // sets.
        std::sort(now.begin(), now.end());
        QList<QMTestLabel*> expected = step.labels;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(now, expected) << step.edit;
        EXPECT_EQ(note->labelsSet().count(), expected.size()) << step.edit;
        // All three labels are looked at, not only the expected ones, so a removed label that
        // still lists the note is found too.
        for (QMTestLabel* label : { a, b, c })
            EXPECT_EQ(label->notes().contains(note), expected.contains(label)) << step.edit;
    }
}

TEST_F(GeneratedEntityTest, ordered_to_many_edits_by_index_keep_order_and_inverses)
{
    auto context = newContext();
    QMTestNote* note = QMTestNote::insertInManagedObjectContext(context.get());
    QList<QMTestStep*> s;
    for (int i = 0; i < 4; ++i) {
        s.append(QMTestStep::insertInManagedObjectContext(context.get()));
        s.last()->setText(QStringLiteral("s%1").arg(i));
    }
    // Joins the texts, so one comparison covers members and order and a failure prints something
    // like s1,s2,s0.
    const auto texts = [&](const QList<QMTestStep*>& steps) {
        QStringList t;
        for (QMTestStep* step : steps)
            t.append(step->text());
        return t.join(',');
    };
    // Starts with s0. Putting s1 at 0 gives s1,s0, and putting s2 at 1 through the set accessor
    // gives s1,s2,s0.
    note->addStepsObject(s[0]);
    note->insertObjectInStepsAtIndex(s[1], 0);
    note->stepsSet().insert(s[2], 1);
    EXPECT_EQ(texts(note->steps()), "s1,s2,s0");
    // Index 1 holds s2, which gives way to s3; the others keep their places, and the note side of
    // both steps must follow.
    note->replaceObjectInStepsAtIndex(1, s[3]);
    EXPECT_EQ(texts(note->steps()), "s1,s3,s0");
    EXPECT_EQ(s[2]->note(), nullptr) << "the replaced member leaves";
    EXPECT_EQ(s[3]->note(), note);
    // Takes out s1, so s3 moves to index 0 and s0 to index 1, the positions checked below.
    note->removeObjectFromStepsAtIndex(0);
    EXPECT_EQ(texts(note->steps()), "s3,s0");
    EXPECT_EQ(s[1]->note(), nullptr);
    note->removeObjectFromStepsAtIndex(5); // out of range: nothing
    EXPECT_EQ(note->stepsSet().at(1), s[0]);
    EXPECT_EQ(note->stepsSet().indexOf(s[3]), 0);
    // One past the end of the two remaining steps gives null.
    EXPECT_EQ(note->stepsSet().at(2), nullptr);
    saveOrFail(*context);

    auto reader = newContext();
    QMTestNote* loaded = fetchOnlyNote(*reader);
    ASSERT_NE(loaded, nullptr);
    // The order must survive the store as well, since this list is read through a new context.
    EXPECT_EQ(texts(loaded->steps()), "s3,s0");
}

// Only the to-one side is set here; the lists on the other side must follow without being edited.
TEST_F(GeneratedEntityTest, to_one_edits_move_objects_between_owners)
{
    auto context = newContext();
    QMTestNote* first = QMTestNote::insertInManagedObjectContext(context.get());
    QMTestNote* second = QMTestNote::insertInManagedObjectContext(context.get());
    QMTestNotebook* home = QMTestNotebook::insertInManagedObjectContext(context.get());
    QMTestNotebook* work = QMTestNotebook::insertInManagedObjectContext(context.get());
    QMTestPlace* place = QMTestPlace::insertInManagedObjectContext(context.get());

    first->setNotebook(home);
    second->setNotebook(home);
    EXPECT_EQ(home->notes().size(), 2);
    // Assigning the new notebook is enough. The note leaves home's list and enters work's in the
    // same call, so it is never in both.
    first->setNotebook(work);
    EXPECT_EQ(home->notes(), QList<QMTestNote*> { second });
    EXPECT_EQ(work->notes(), QList<QMTestNote*> { first });

    // A place serves several notes; clearing it on one keeps the other.
    first->setPlace(place);
    second->setPlace(place);
    // Clearing by null removes only the first note from the place's list.
    first->setPlace(nullptr);
    EXPECT_EQ(second->place(), place);
    EXPECT_EQ(place->notes(), QList<QMTestNote*> { second });

    // A one-way relationship to an entity without a class.
    ManagedObject* templ = context->insertNewObjectForEntityForName("Template");
    // The setter takes the plain object type, as there is no generated class for this entity.
    first->setTemplate(templ);
    EXPECT_EQ(first->template_(), templ);
    // Saving shows that the store accepts a relationship that has no other side to keep in step.
    saveOrFail(*context);
}

TEST_F(GeneratedEntityTest, modelled_delete_rules_apply_to_generated_objects)
{
    auto context = newContext();
    QMTestNote* note = QMTestNote::insertInManagedObjectContext(context.get());
    QMTestNotebook* notebook = QMTestNotebook::insertInManagedObjectContext(context.get());
    QMTestLabel* label = QMTestLabel::insertInManagedObjectContext(context.get());
    QMTestPhoto* photo = QMTestPhoto::insertInManagedObjectContext(context.get());
    QMTestStep* step = QMTestStep::insertInManagedObjectContext(context.get());
    note->setNotebook(notebook);
    note->addLabelsObject(label);
    note->addAttachmentsObject(photo);
    note->addStepsObject(step);
    // Saved first, so the deletions below act on stored objects and not on ones that were just
    // inserted.
    saveOrFail(*context);

    // Deny: a notebook with notes cannot go.
    context->deleteObject(notebook);
    // The deletion itself is accepted and only the save refuses it, because the note still belongs
    // to the notebook.
    EXPECT_TRUE(storetest::failedWith(context->save(), QMCocoaErrorDomain, NSValidationRelationshipDeniedDeleteError));
    // The refused deletion is still pending after the failed save. Rolling back removes it, so
    // that the next save deals with the note alone.
    context->rollback();

    // Cascade to attachments and steps, nullify labels.
    context->deleteObject(note);
    saveOrFail(*context);
    auto reader = newContext();
    // A failed count gives -1, which cannot be mistaken for the expected 0. The photo is counted
    // through its parent entity's request.
    EXPECT_EQ(reader->countForFetchRequest(QMTestAttachment::fetchRequest()).valueOr(-1), 0);
    EXPECT_EQ(reader->countForFetchRequest(QMTestStep::fetchRequest()).valueOr(-1), 0);
    QMResult<FetchRequestResult> labels = reader->executeFetchRequest(QMTestLabel::fetchRequest());
    ASSERT_TRUE(labels.ok());
    // The label is still there, unlike the attachment and the step.
    ASSERT_EQ(labels->objects.size(), 1);
    // The request is for labels, so the cast needs no check; the deleted note must be gone from
    // the label's list.
    EXPECT_TRUE(static_cast<QMTestLabel*>(labels->objects.first())->notes().isEmpty());
}

} // namespace
