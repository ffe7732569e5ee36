// To-many relationships with hundreds of members: which changes count as
// changes, what a save writes on both sides, and what undo, rollback and a
// fetch with pending changes see.

#include "ContextTestSupport.h"

#include "platform/foundation/UndoManager.h"
#include "platform/objectstore/predicate/Expression.h"

#include <QSet>

using namespace platform;
using namespace contexttest;

namespace {

// SetUp() stores one tag with 300 entries, and the fixture's tests reach those objects by ID in
// contexts of their own, so they start from rows and not from objects left by the setup. The
// many-to-many relationship is changed from either side, and the effect is followed through the
// change state, a save read by a second context, undo, rollback and fetches. The order of the
// members does not count there, so members are compared as sets of titles. The last test covers
// the opposite case, an ordered relationship where the sequence is part of the value.
constexpr int memberCount = 300;

class LargeToManyTest : public ContextTest {
protected:
    // Saved: tag "T0" on entries e0..e299 and tags "T1".."T3" without
    // entries; entries e300..e349 without tags.
    void SetUp() override
    {
        ContextTest::SetUp();
        auto context = newContext();
        QList<ManagedObject*> tags;
        QList<ManagedObject*> entries;
        for (int t = 0; t < 4; ++t) {
            tags.append(context->insertNewObjectForEntityForName("Tag"));
            tags.last()->setValueForKey("name", QStringLiteral("T%1").arg(t));
        }
        for (int i = 0; i < memberCount + 50; ++i) {
            ManagedObject* e = context->insertNewObjectForEntityForName("Entry");
            e->setValueForKey("title", QStringLiteral("e%1").arg(i));
            // Only the entry's side is set; the tag's entries follow as the inverse. The 50
            // entries left out give the tests members to add.
            if (i < memberCount)
                e->addObject("tags", tags.first());
            entries.append(e);
        }
        saveOrFail(*context);
        // Read only after the save, when the IDs are permanent; other contexts could not look up
        // the temporary ones.
        for (ManagedObject* t : tags)
            tagIDs.append(t->objectID());
        for (ManagedObject* e : entries)
            entryIDs.append(e->objectID());
    }

    // Titles are used because objects of different contexts cannot be compared by pointer, and a
    // set because the order is not fixed.
    QSet<QString> titlesOf(ManagedObject* tag) const
    {
        QSet<QString> titles;
        for (ManagedObject* e : tag->objectsForKey("entries"))
            titles.insert(e->valueForKey("title").toString());
        return titles;
    }
    // Includes from and excludes to: (300, 350) gives e300 to e349.
    static QSet<QString> titlesOfRange(int from, int to)
    {
        QSet<QString> titles;
        for (int i = from; i < to; ++i)
            titles.insert(QStringLiteral("e%1").arg(i));
        return titles;
    }

    // In both lists the index is the number in the name: tagIDs.at(1) is T1 and entryIDs.at(300)
    // is e300.
    QList<ManagedObjectID> tagIDs;
    QList<ManagedObjectID> entryIDs;
};

TEST_F(LargeToManyTest, only_other_members_count_as_a_change_not_another_order)
{
    auto context = newContext();
    ManagedObject* tag = context->objectWithID(tagIDs.first());
    ASSERT_EQ(tag->objectsForKey("entries").size(), memberCount);
    ManagedObject* first = context->objectWithID(entryIDs.first());
    ManagedObject* outsider = context->objectWithID(entryIDs.at(memberCount));

    // One member swapped for another: same size, other members.
    tag->removeObject("entries", first);
    tag->addObject("entries", outsider);
    EXPECT_TRUE(tag->isUpdated());
    EXPECT_TRUE(context->hasChanges());
    // The value is the whole new membership as object IDs, not the difference: 300 - 1 + 1 is 300
    // again, so a check by size alone would see no change.
    const QVariantList changed = tag->changedValues().value("entries").toList();
    ASSERT_EQ(changed.size(), memberCount);
    EXPECT_TRUE(changed.contains(QVariant::fromValue(outsider->objectID())));
    EXPECT_FALSE(changed.contains(QVariant::fromValue(first->objectID())));

    // Swapped back: the saved members again, though now in another order.
    tag->removeObject("entries", outsider);
    tag->addObject("entries", first);
    // Shows that the order really differs from before; without this the next checks would say
    // nothing about order.
    EXPECT_NE(tag->objectsForKey("entries").first(), first);
    EXPECT_FALSE(tag->isUpdated());
    EXPECT_FALSE(tag->changedValues().contains("entries"));
    EXPECT_FALSE(context->updatedObjects().contains(tag));

    // Within one change event the same holds for the event's changes.
    context->performAndWait([&] {
        tag->removeObject("entries", first);
        tag->addObject("entries", first);
        EXPECT_FALSE(tag->changedValuesForCurrentEvent().contains("entries"));
        // A real removal in the same event does count and leaves 299 of the 300 members.
        tag->removeObject("entries", context->objectWithID(entryIDs.at(1)));
        EXPECT_EQ(tag->changedValuesForCurrentEvent().value("entries").toList().size(), memberCount - 1);
    });
}

TEST_F(LargeToManyTest, a_save_writes_added_and_removed_members_on_both_sides)
{
    auto context = newContext();
    ManagedObject* tag = context->objectWithID(tagIDs.first());
    ManagedObject* other = context->objectWithID(tagIDs.at(1));
    // Loads the members first, so additions made from the entry's side also have to reach a list
    // that is already in memory.
    tag->objectsForKey("entries");
    // Every third member leaves; the 50 untagged entries join, half of
    // them from the entry's side.
    for (int i = 0; i < memberCount; i += 3)
        tag->removeObject("entries", context->objectWithID(entryIDs.at(i)));
    for (int i = memberCount; i < memberCount + 50; ++i) {
        ManagedObject* e = context->objectWithID(entryIDs.at(i));
        if (i % 2 == 0)
            tag->addObject("entries", e);
        else
            e->addObject("tags", tag);
        // T1 had no entries, so it ends with exactly e300 to e349, and each of those has two tags.
        e->addObject("tags", other);
    }
    saveOrFail(*context);

    // 350 titles less the 100 multiples of 3 from 0 to 297 leave 250 members.
    QSet<QString> expected = titlesOfRange(0, memberCount + 50);
    for (int i = 0; i < memberCount; i += 3)
        expected.remove(QStringLiteral("e%1").arg(i));
    // A new context has no members in memory, so what it shows comes from the store.
    auto reader = newContext();
    ManagedObject* stored = reader->objectWithID(tagIDs.first());
    EXPECT_EQ(titlesOf(stored), expected);
    EXPECT_EQ(titlesOf(reader->objectWithID(tagIDs.at(1))), titlesOfRange(memberCount, memberCount + 50));
    // Takes entries from each group: e0 and e3 have left, e1 and e299 have stayed (299 is 3 * 99 +
    // 2), e300 joined from the tag's side and e349 from its own.
    const struct {
        int entry;
        qsizetype tags;
    } inverses[]
        = { { 0, 0 }, { 1, 1 }, { 3, 0 }, { memberCount - 1, 1 }, { memberCount, 2 }, { memberCount + 49, 2 } };
    for (const auto& inverse : inverses) {
        const QList<ManagedObject*> tags = reader->objectWithID(entryIDs.at(inverse.entry))->objectsForKey("tags");
        EXPECT_EQ(tags.size(), inverse.tags) << "e" << inverse.entry;
        // Whichever of these entries has any tag at all has T0 among them, so a count above 0 also
        // answers whether the stored tag is included.
        EXPECT_EQ(tags.contains(stored), inverse.tags > 0) << "e" << inverse.entry;
    }
    // Nothing is left to save, and the saved members are the new baseline.
    EXPECT_FALSE(context->hasChanges());
    EXPECT_FALSE(tag->isUpdated());
}

TEST_F(LargeToManyTest, rollback_and_undo_bring_back_the_saved_members_and_inverses)
{
    // Declared before the context, which is given its address, so it outlives the context; the
    // test also detaches it at the end.
    UndoManager undo;
    auto context = newContext();
    context->setUndoManager(&undo);
    ManagedObject* tag = context->objectWithID(tagIDs.first());
    ManagedObject* removed = context->objectWithID(entryIDs.at(7));
    ManagedObject* added = context->objectWithID(entryIDs.at(memberCount + 3));
    const auto edit = [&] {
        // One block for both edits, one made from the tag and one from the entry, so that a single
        // undo() has to take back both.
        context->performAndWait([&] {
            tag->removeObject("entries", removed);
            added->addObject("tags", tag);
        });
        // An ASSERT inside a lambda leaves only the lambda, so the test goes on with the checks
        // after the call.
        ASSERT_TRUE(tag->isUpdated());
        ASSERT_FALSE(removed->objectsForKey("tags").contains(tag));
    };
    // Both entries are checked besides the tag, because the tag could have its members back while
    // an entry still named the wrong tags.
    const auto expectSaved = [&](const char* after) {
        EXPECT_EQ(titlesOf(tag), titlesOfRange(0, memberCount)) << after;
        EXPECT_TRUE(removed->objectsForKey("tags").contains(tag)) << after;
        EXPECT_FALSE(added->objectsForKey("tags").contains(tag)) << after;
        EXPECT_FALSE(tag->isUpdated()) << after;
        EXPECT_FALSE(context->hasChanges()) << after;
    };

    edit();
    context->performAndWait([&] { undo.undo(); });
    expectSaved("undo");
    // The same edit works a second time only if undo restored the members, so the rollback part
    // starts from the saved state too.
    edit();
    context->rollback();
    expectSaved("rollback");
    context->setUndoManager(nullptr);
}

TEST_F(LargeToManyTest, fetches_with_many_pending_changes_check_the_fetched_entity)
{
    auto context = newContext();
    ManagedObject* tag = context->objectWithID(tagIDs.first());
    // Many changed entries and changed tags: members moved between tags,
    // one tag renamed, one tag inserted.
    for (int i = 0; i < memberCount; ++i) {
        ManagedObject* e = context->objectWithID(entryIDs.at(i));
        // T1 is also the name of a tag, so a fetch of tags that took changed entries for matches
        // would return too much. No saved entry has this title, which makes the last case depend
        // on pending changes.
        e->setValueForKey("title", QStringLiteral("T1"));
        // Odd entries gain a second tag and keep T0: e1 gets index 2 (T2), e3 index 1 (T1) and e5
        // index 3 (T3), so each of the three gains members.
        if (i % 2)
            e->addObject("tags", context->objectWithID(tagIDs.at(1 + i % 3)));
    }
    tag->setValueForKey("name", QStringLiteral("renamed"));
    // The saved row of the first tag still says T0, while in this context that name belongs to the
    // new tag. Going by the rows alone would give a wrong answer for both names.
    context->insertNewObjectForEntityForName("Tag")->setValueForKey("name", QStringLiteral("T0"));

    const auto tagNames = [&](const Predicate& predicate, const QVariantMap& variables = {}) {
        FetchRequest request;
        request.entityName = "Tag";
        request.predicate = predicate;
        request.substitutionVariables = variables;
        // The sort makes the result comparable with a fixed list; capitals come before small
        // letters, so "renamed" follows "T3".
        request.sortDescriptors = { SortDescriptor { "name", true } };
        return fetchTitles(*context, request, "name");
    };
    // A variable without a value gives an empty result and not an error. In the last case the
    // inserted T0 is missing because it has no entries, while the renamed tag still has all 300.
    const struct {
        const char* label;
        Predicate predicate;
        QVariantMap variables;
        QStringList names;
    } cases[] = {
        { "unchanged name, changed members", Expression::keyPath("name").equalTo(QStringLiteral("T1")), {}, { "T1" } },
        { "renamed here", Expression::keyPath("name").equalTo(QStringLiteral("renamed")), {}, { "renamed" } },
        { "inserted under a saved tag's old name", Expression::keyPath("name").equalTo(QStringLiteral("T0")), {},
            { "T0" } },
        { "bound variable", Expression::keyPath("name").equalTo(Expression::variable("N")),
            { { "N", QStringLiteral("T2") } }, { "T2" } },
        { "unbound variable matches no name", Expression::keyPath("name").equalTo(Expression::variable("N")), {}, {} },
        { "through changed members", Expression::keyPath("entries.title").any().equalTo(QStringLiteral("T1")), {},
            { "T1", "T2", "T3", "renamed" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(tagNames(c.predicate, c.variables), c.names) << c.label;
}

TEST(LargeOrderedToManyTest, another_order_of_an_ordered_relationship_is_a_change)
{
    // This test needs another model than the fixture above, so it makes its own. TestBody() is
    // pure virtual in testing::Test and must be defined to create an object, and the using lines
    // make the protected members callable from the test.
    class Fixture : public ContextTest {
    public:
        Fixture()
            : ContextTest(deleteRulesModel())
        {
        }
        void TestBody() override { }
        using ContextTest::newContext;
        using ContextTest::saveOrFail;
        using ContextTest::SetUp;
    } fixture;
    // GoogleTest calls SetUp() only on fixtures it creates itself.
    fixture.SetUp();
    auto context = fixture.newContext();
    ManagedObject* owner = context->insertNewObjectForEntityForName("Owner");
    for (int i = 0; i < memberCount; ++i)
        owner->insertObject("steps", context->insertNewObjectForEntityForName("Item"), i);
    fixture.saveOrFail(*context);
    const QList<ManagedObject*> saved = owner->objectsForKey("steps");

    // Inserting an object that is already a member moves it: the last step goes to the front and
    // the size stays 300.
    owner->insertObject("steps", saved.last(), 0);
    EXPECT_TRUE(owner->isUpdated());
    EXPECT_EQ(owner->changedValues().value("steps").toList().first(), QVariant::fromValue(saved.last()->objectID()));
    // Position 299 is the last of 300, so the saved sequence is back, and with it the unchanged
    // state.
    owner->insertObject("steps", saved.last(), memberCount - 1);
    EXPECT_EQ(owner->objectsForKey("steps"), saved);
    EXPECT_FALSE(owner->isUpdated());
}

} // namespace
