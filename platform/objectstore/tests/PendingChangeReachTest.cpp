// Which saved objects a fetch over unsaved changes checks in memory because
// something they reach changed: only those whose reached objects changed a
// key the fetch reads there, and the fetch results that follow from it.

#include "ContextTestSupport.h"

#include "platform/objectstore/context/RelationshipPaths.h"
#include "platform/objectstore/model/EntityDescription.h"

#include <functional>

using namespace platform;
using namespace contexttest;

namespace {

using E = Expression;

// Journal A holds e0 and e1, journal B holds e2; tag x (weight 1) is on e0
// and e3, which is in no journal. All saved.
class PendingChangeReachTest : public ContextTest {
protected:
    void SetUp() override
    {
        ContextTest::SetUp();
        // The graph is built and saved in a context of its own, so the contexts the tests open
        // start with no unsaved changes.
        auto setup = newContext();
        ManagedObject* a = setup->insertNewObjectForEntityForName("Journal");
        ManagedObject* b = setup->insertNewObjectForEntityForName("Journal");
        ManagedObject* x = setup->insertNewObjectForEntityForName("Tag");
        a->setValueForKey("name", QStringLiteral("A"));
        b->setValueForKey("name", QStringLiteral("B"));
        x->setValueForKey("name", QStringLiteral("x"));
        x->setValueForKey("weight", 1);
        for (int i = 0; i < 4; ++i) {
            ManagedObject* entry = setup->insertNewObjectForEntityForName("Entry");
            entry->setValueForKey("title", QStringLiteral("e%1").arg(i));
            if (i < 3)
                entry->setValueForKey("journal", QVariant::fromValue(i < 2 ? a : b));
            if (i == 0 || i == 3)
                entry->addObject("tags", x);
        }
        saveOrFail(*setup);
    }

    // The one saved object of `entity` whose `key` is `value`.
    static ManagedObject* named(
        ManagedObjectContext& context, const QString& entity, const QString& key, const QString& value)
    {
        // The lookup is itself a fetch in the given context and sees its unsaved changes. An
        // object must therefore be found by its old name before a change renames it. Unless
        // exactly one object matches, the expectation fails and the result is null.
        FetchRequest request;
        request.entityName = entity;
        request.predicate = E::keyPath(key).equalTo(value);
        QMResult<FetchRequestResult> found = context.executeFetchRequest(request);
        EXPECT_TRUE(found.ok() && found->objects.size() == 1) << qPrintable(entity) << " " << qPrintable(value);
        return found.ok() && found->objects.size() == 1 ? found->objects.first() : nullptr;
    }

    static ManagedObject* journal(ManagedObjectContext& c, const QString& name)
    {
        return named(c, "Journal", "name", name);
    }
    static ManagedObject* entry(ManagedObjectContext& c, const QString& title)
    {
        return named(c, "Entry", "title", title);
    }

    // Only the entry's side of the relationship is set; the tests that count a journal's entries
    // rely on the journal's side following from it.
    static void addEntry(ManagedObjectContext& context, const QString& title, ManagedObject* toJournal)
    {
        ManagedObject* fresh = context.insertNewObjectForEntityForName("Entry");
        fresh->setValueForKey("title", title);
        fresh->setValueForKey("journal", QVariant::fromValue(toJournal));
    }

    // The titles of the entries the walk from the context's unsaved changes
    // reaches for a fetch of entries by `predicate` sorted by `sortKeys`;
    // "(every object)" when it has to give up.
    QStringList reached(
        ManagedObjectContext& context, const std::optional<Predicate>& predicate, const QStringList& sortKeys = {})
    {
        const EntityDescription* entries = coordinator.managedObjectModel().entityNamed("Entry");
        // Inserted, updated and deleted objects are all starting points, since each kind can alter
        // what a related entry sees.
        const QList<ManagedObject*> changed
            = context.insertedObjects() + context.updatedObjects() + context.deletedObjects();
        // First the keys that the predicate and the sort keys read across relationships are worked
        // out, then the walk goes from the changed objects back to the entries that reach them.
        const std::optional<QSet<ManagedObject*>> found
            = objectsReachingChangedReads(relationshipReads(predicate, sortKeys, entries), changed);
        // Giving up is kept apart from finding nothing: the marker says that no object can be
        // ruled out, while an empty list says that none needs a check.
        if (!found)
            return { QStringLiteral("(every object)") };
        QStringList titles;
        for (ManagedObject* o : *found)
            titles.append(o->valueForKey("title").toString());
        // A set has no fixed order, so the titles are sorted before they are compared.
        titles.sort();
        return titles;
    }

    QStringList sortedTitles(ManagedObjectContext& context, const Predicate& predicate)
    {
        FetchRequest request;
        request.entityName = "Entry";
        request.predicate = predicate;
        request.sortDescriptors = { { "title", true, false } };
        return fetchTitles(context, request);
    }
};

using Change = std::function<void(ManagedObjectContext&)>;

// The walk depends on which keys changed, not on whether the predicate holds. Renaming A to Z
// still reports e0 and e1 for a fetch of journals named "A", because their answer may have
// changed.
TEST_F(PendingChangeReachTest, walks_back_only_from_changes_of_keys_the_fetch_reads_there)
{
    const Predicate inJournalA = E::keyPath("journal.name").equalTo("A");
    const Predicate taggedX = E::keyPath("tags.name").any().equalTo("x");
    // Journal A has two saved entries, so adding "n" brings it to three. This predicate reads the
    // journal's entries and not its name, which makes the added entry matter here when it does not
    // for inJournalA.
    const Predicate fullJournal = E::keyPath("journal.entries").count().equalTo(3);
    const Change addToA = [](ManagedObjectContext& c) { addEntry(c, "n", journal(c, "A")); };
    const Change renameA
        = [](ManagedObjectContext& c) { journal(c, "A")->setValueForKey("name", QStringLiteral("Z")); };
    const Change hideA = [](ManagedObjectContext& c) { journal(c, "A")->setValueForKey("hidden", true); };
    const Change moveE2ToA = [](ManagedObjectContext& c) {
        entry(c, "e2")->setValueForKey("journal", QVariant::fromValue(journal(c, "A")));
    };
    const Change renameX
        = [](ManagedObjectContext& c) { named(c, "Tag", "name", "x")->setValueForKey("name", QStringLiteral("y")); };
    const Change weighX = [](ManagedObjectContext& c) { named(c, "Tag", "name", "x")->setValueForKey("weight", 9); };
    const Change tagE1
        = [](ManagedObjectContext& c) { entry(c, "e1")->addObject("tags", named(c, "Tag", "name", "x")); };
    struct Case {
        const char* name;
        Change change;
        // Empty in the case that reads the journal's name through a sort key alone.
        std::optional<Predicate> predicate;
        QStringList sortKeys;
        QStringList expected;
    };
    // Moving e2 changes the entries of both journals but neither name, so a fetch that reads only
    // the name reaches nothing from them. Likewise tagging e1 leaves the tag's name as it was.
    // Renaming tag x reaches e0 and e3, the two entries that carry it, though e3 has no journal.
    const Case cases[] = {
        { "an entry added to the journal", addToA, inJournalA, {}, {} },
        { "an entry moved between journals", moveE2ToA, inJournalA, {}, {} },
        { "the journal's name read through the relationship", renameA, inJournalA, {}, { "e0", "e1" } },
        { "a journal attribute nothing reads", hideA, inJournalA, {}, {} },
        { "the journal's name as a sort key", renameA, std::nullopt, { "journal.name" }, { "e0", "e1" } },
        { "the journal's entries counted through the relationship", addToA, fullJournal, {}, { "e0", "e1", "n" } },
        { "a tag's name read through a to-many", renameX, taggedX, {}, { "e0", "e3" } },
        { "a tag attribute nothing reads", weighX, taggedX, {}, {} },
        { "a tag given to another entry", tagE1, taggedX, {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own context and never saves, so its changes are gone before the next
        // case and the saved graph stays the same.
        auto context = newContext();
        c.change(*context);
        EXPECT_EQ(reached(*context, c.predicate, c.sortKeys), c.expected);
    }
}

// The walk test shows which objects are checked again; this one shows that the results come out
// right, including entries that match only in memory and entries whose saved values match but no
// longer should.
TEST_F(PendingChangeReachTest, fetches_see_every_unsaved_change_their_predicate_reads)
{
    struct Case {
        const char* name;
        Change change;
        Predicate predicate;
        QStringList expected;
    };
    // The journal is looked up once, before the rename, because afterwards no journal is named "A"
    // in this context. The new entry joins under the old name and must still be found under the
    // new one.
    const Change addToAThenRename = [](ManagedObjectContext& c) {
        ManagedObject* a = journal(c, "A");
        addEntry(c, "n", a);
        a->setValueForKey("name", QStringLiteral("Z"));
    };
    // The rename runs twice: under "Z" the saved e0 and e1 must appear beside the new "n", and
    // under "A" they must vanish although the saved journal still has that name. In the count case
    // journal B grows from one entry to two, so e2 and "n" join e0 and e1, whose journal had two
    // from the start. The tag's weight goes from 1 to 9, which passes the limit of 5 only in
    // memory.
    const Case cases[] = {
        { "an added entry is in its journal", [](ManagedObjectContext& c) { addEntry(c, "n", journal(c, "A")); },
            E::keyPath("journal.name").equalTo("A"), { "e0", "e1", "n" } },
        { "a renamed journal's saved and new entries match its new name", addToAThenRename,
            E::keyPath("journal.name").equalTo("Z"), { "e0", "e1", "n" } },
        { "and no longer its old one", addToAThenRename, E::keyPath("journal.name").equalTo("A"), {} },
        { "a moved entry leaves its journal",
            [](ManagedObjectContext& c) {
                // e2 was the only entry of journal B, so once it has moved the fetch for B is
                // empty.
                entry(c, "e2")->setValueForKey("journal", QVariant::fromValue(journal(c, "A")));
            },
            E::keyPath("journal.name").equalTo("B"), {} },
        { "a journal attribute read through the relationship",
            [](ManagedObjectContext& c) { journal(c, "A")->setValueForKey("hidden", true); },
            E::keyPath("journal.hidden").equalTo(true), { "e0", "e1" } },
        { "a journal's count grown by an added entry",
            [](ManagedObjectContext& c) { addEntry(c, "n", journal(c, "B")); },
            E::keyPath("journal.entries").count().equalTo(2), { "e0", "e1", "e2", "n" } },
        { "a tag attribute read through a to-many",
            [](ManagedObjectContext& c) { named(c, "Tag", "name", "x")->setValueForKey("weight", 9); },
            E::keyPath("tags.weight").any().greaterThan(5), { "e0", "e3" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto context = newContext();
        c.change(*context);
        // The fetch runs in the context that holds the unsaved change, and sorts by title, so "n"
        // comes after the saved entries.
        EXPECT_EQ(sortedTitles(*context, c.predicate), c.expected);
    }
}

} // namespace
