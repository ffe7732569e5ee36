// Fetching through a context: results reflect unsaved inserts, updates and
// deletions, with predicates, sorting, offset and limit applied to the
// merged result.

#include "ContextTestSupport.h"
#include "platform/objectstore/tests/ErrorExpectations.h"

using namespace platform;
using namespace contexttest;

namespace {

// The bound is inclusive: with 2, an entry whose count is 2 matches.
Predicate countAtLeast(int n)
{
    return Expression::keyPath("count").greaterThanOrEqualTo(Expression::constant(n));
}

// Each test starts from five saved entries, e0 to e4, whose count equals the number in the title.
// The expected lists below are worked out from that.
class ContextFetchTest : public ContextTest {
protected:
    void SetUp() override
    {
        ContextTest::SetUp();
        auto setup = newContext();
        QList<ManagedObject*> inserted;
        for (int i = 0; i < 5; ++i) {
            ManagedObject* entry = setup->insertNewObjectForEntityForName("Entry");
            entry->setValueForKey("title", QStringLiteral("e%1").arg(i));
            entry->setValueForKey("count", i);
            inserted.append(entry);
        }
        saveOrFail(*setup);
        // A separate loop after the save, in insertion order, so that saved[i] is the ID of the
        // entry titled e followed by i.
        for (ManagedObject* entry : inserted)
            saved.append(entry->objectID());
    }

    // A limit of 0 means no limit, and an offset of 0 starts at the first match.
    FetchRequest entries(std::optional<Predicate> predicate, QList<SortDescriptor> sort, int limit = 0, int offset = 0)
    {
        FetchRequest request;
        request.entityName = "Entry";
        request.predicate = std::move(predicate);
        request.sortDescriptors = std::move(sort);
        request.fetchLimit = limit;
        request.fetchOffset = offset;
        return request;
    }

    // The titles of the objects, their count and their IDs all agree.
    void expectResults(ManagedObjectContext& context, const FetchRequest& request, const QStringList& expected)
    {
        // Objects, count and IDs are asked for separately. The count has to respect limit and
        // offset as well: a request limited to 2 must count 2, even when five entries match.
        EXPECT_EQ(fetchTitles(context, request), expected);
        QMResult<qint64> count = context.countForFetchRequest(request);
        ASSERT_TRUE(count.ok());
        EXPECT_EQ(*count, expected.size());
        // Works on a copy, so the caller's request keeps its own result type.
        FetchRequest ids = request;
        ids.resultType = FetchRequestResultType::ManagedObjectIDs;
        QMResult<FetchRequestResult> idResult = context.executeFetchRequest(ids);
        ASSERT_TRUE(idResult.ok());
        EXPECT_EQ(idResult->objectIDs.size(), expected.size());
    }

    QList<ManagedObjectID> saved;
};

TEST_F(ContextFetchTest, pending_changes_count_in_fetches_and_counts)
{
    auto context = newContext();
    // Unsaved: a new entry (10), e1 deleted, e2 no longer matching (-1),
    // e0 matching now (7).
    ManagedObject* fresh = context->insertNewObjectForEntityForName("Entry");
    fresh->setValueForKey("title", QStringLiteral("new"));
    fresh->setValueForKey("count", 10);
    context->deleteObject(context->objectWithID(saved[1]));
    context->objectWithID(saved[2])->setValueForKey("count", -1);
    context->objectWithID(saved[0])->setValueForKey("count", 7);

    // The second value selects the direction, true for ascending.
    const SortDescriptor byCount { "count", true, false };
    const SortDescriptor byCountDescending { "count", false, false };
    const SortDescriptor byTitle { "title", true, false };
    struct Case {
        const char* name;
        FetchRequest request;
        QStringList expected;
    };
    // With the changes merged, the order by count is e2 (-1), e3 (3), e4 (4), e0 (7), new (10).
    // Offset 1 with limit 2 therefore gives e3 and e4. Limits must be applied after merging: the
    // two highest are new and e0, while the saved counts alone would give e4 and e3. An offset of
    // 9 passes the five entries and yields an empty result, not an error.
    const Case cases[] = {
        { "predicate and sort", entries(countAtLeast(2), { byCount }), { "e3", "e4", "e0", "new" } },
        { "descending with limit", entries(std::nullopt, { byCountDescending }, 2), { "new", "e0" } },
        { "offset and limit", entries(std::nullopt, { byCount }, 2, 1), { "e3", "e4" } },
        { "offset past the end", entries(std::nullopt, { byCount }, 0, 9), {} },
        { "text predicate", entries(Expression::keyPath("title").beginsWith(Expression::constant("e")), { byTitle }),
            { "e0", "e2", "e3", "e4" } },
        { "no match", entries(countAtLeast(100), { byCount }), {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectResults(*context, c.request, c.expected);
    }

    // Without pending changes the store's answer is the saved state.
    FetchRequest savedOnly = entries(countAtLeast(2), { byCount });
    // The saved counts decide here, so e2 matches with its stored 2 although it holds -1 in
    // memory, and e0 stays out with its stored 0.
    savedOnly.includesPendingChanges = false;
    EXPECT_EQ(fetchTitles(*context, savedOnly), (QStringList { "e2", "e3", "e4" }));
}

TEST_F(ContextFetchTest, fetches_without_pending_changes_go_to_the_store)
{
    auto context = newContext();
    // Counts of at least 1, highest first, are e4, e3, e2, e1; skipping one and taking two leaves
    // e3 and e2.
    EXPECT_EQ(fetchTitles(*context, entries(countAtLeast(1), { { "count", false, false } }, 2, 1)),
        (QStringList { "e3", "e2" }));
    // Changes to another entity leave Entry fetches to the store.
    context->insertNewObjectForEntityForName("Tag");
    // The four are e1 to e4. The new tag must not alter the number.
    EXPECT_EQ(*context->countForFetchRequest(entries(countAtLeast(1), {})), 4);
    // Fetched objects are the registered ones and keep in-memory edits.
    ManagedObject* e4 = context->objectWithID(saved[4]);
    e4->setValueForKey("title", QStringLiteral("edited"));
    // Only e4 has a count of 4 or more. The predicate does not read the title, so the match is the
    // same either way, and the edited title shows that the fetch returned the registered object
    // without overwriting it.
    const QStringList titles = fetchTitles(*context, entries(countAtLeast(4), {}));
    EXPECT_EQ(titles, QStringList { "edited" });
}

TEST_F(ContextFetchTest, unsaved_changes_of_related_objects_count_for_predicates_and_sorting)
{
    {
        // Journal A holds e0 and e1, B holds e2 and e3; tag "x" is on e0 and e4.
        auto setup = newContext();
        ManagedObject* a = setup->insertNewObjectForEntityForName("Journal");
        ManagedObject* b = setup->insertNewObjectForEntityForName("Journal");
        ManagedObject* x = setup->insertNewObjectForEntityForName("Tag");
        a->setValueForKey("name", QStringLiteral("A"));
        b->setValueForKey("name", QStringLiteral("B"));
        x->setValueForKey("name", QStringLiteral("x"));
        // Entries 0 and 1 go to journal A, 2 and 3 to B, and e4 is left without a journal.
        for (int i = 0; i < 4; ++i)
            setup->objectWithID(saved[i])->setValueForKey("journal", QVariant::fromValue(i < 2 ? a : b));
        for (int i : { 0, 4 })
            setup->objectWithID(saved[i])->addObject("tags", x);
        saveOrFail(*setup);
    }
    auto context = newContext();
    // Unsaved: journal A renamed to Z, tag x renamed to y. No entry changes.
    FetchRequest journals;
    journals.entityName = "Journal";
    journals.predicate = Expression::keyPath("name").equalTo("A");
    QMResult<FetchRequestResult> a = context->executeFetchRequest(journals);
    // The size is checked before first() is called below, which needs a list that is not empty.
    ASSERT_TRUE(a.ok() && a->objects.size() == 1);
    // The fetched object is the context's own, so this edit becomes a pending change that later
    // fetches in the same context have to see.
    a->objects.first()->setValueForKey("name", QStringLiteral("Z"));
    FetchRequest tags;
    tags.entityName = "Tag";
    QMResult<FetchRequestResult> x = context->executeFetchRequest(tags);
    ASSERT_TRUE(x.ok() && x->objects.size() == 1);
    x->objects.first()->setValueForKey("name", QStringLiteral("y"));

    // This path leaves Entry and reads from Journal. A pending change to a journal can therefore
    // change which entries match, even though no entry was edited.
    const Expression journalName = Expression::keyPath("journal.name");
    // Counts the tags named x on an entry and matches when there is at least one. After the rename
    // to y the count is 0 for e0 and e4, so nothing matches.
    const Predicate taggedX = Expression::subquery(
        Expression::keyPath("tags"), "t", Expression::variable("t").valueForKeyPath("name").equalTo("x"))
                                  .count()
                                  .greaterThan(0);
    struct Case {
        const char* name;
        FetchRequest request;
        QStringList expected;
    };
    // The journal names are now Z for e0 and e1 and B for e2 and e3. Sorting puts B before Z,
    // giving e2, e3, e0, e1, whereas the saved names A and B would give e0 to e3 in order. The
    // comparison with null leaves out e4, which has no journal.
    const Case cases[] = {
        { "old name no longer matches", entries(journalName.equalTo("A"), {}), {} },
        { "new name matches", entries(journalName.equalTo("Z"), { { "title", true, false } }), { "e0", "e1" } },
        { "sorted by the new name",
            entries(journalName.notEqualTo(nullptr), { { "journal.name", true, false }, { "title", true, false } }),
            { "e2", "e3", "e0", "e1" } },
        { "ANY over a to-many",
            entries(Expression::keyPath("tags.name").any().equalTo("y"), { { "title", true, false } }),
            { "e0", "e4" } },
        { "SUBQUERY over a to-many", entries(taggedX, {}), {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectResults(*context, c.request, c.expected);
    }
    // The store alone still answers with the saved names.
    FetchRequest savedOnly = entries(journalName.equalTo("A"), { { "title", true, false } });
    // Here the rename is ignored, so A still finds e0 and e1.
    savedOnly.includesPendingChanges = false;
    EXPECT_EQ(fetchTitles(*context, savedOnly), (QStringList { "e0", "e1" }));
}

TEST_F(ContextFetchTest, a_look_up_by_identifiers_finds_every_unsaved_object_that_matches)
{
    {
        // Journal A holds e0 and e1, B holds e2 and e3; e4 is in none.
        auto setup = newContext();
        ManagedObject* a = setup->insertNewObjectForEntityForName("Journal");
        ManagedObject* b = setup->insertNewObjectForEntityForName("Journal");
        a->setValueForKey("name", QStringLiteral("A"));
        b->setValueForKey("name", QStringLiteral("B"));
        for (int i = 0; i < 4; ++i)
            setup->objectWithID(saved[i])->setValueForKey("journal", QVariant::fromValue(i < 2 ? a : b));
        saveOrFail(*setup);
    }
    auto context = newContext();
    FetchRequest journals;
    journals.entityName = "Journal";
    // Sorting by name fixes which result is which: index 0 is journal A and index 1 is journal B.
    journals.sortDescriptors = { { "name", true, false } };
    QMResult<FetchRequestResult> found = context->executeFetchRequest(journals);
    ASSERT_TRUE(found.ok() && found->objects.size() == 2);
    const QVariant a = QVariant::fromValue(found->objects.at(0));
    const QVariant b = QVariant::fromValue(found->objects.at(1));
    // Returns the new entry so that a caller can go on working with it, as the insert and delete
    // of n4 does.
    const auto insert = [&](const QString& title, const QVariant& journal) {
        ManagedObject* entry = context->insertNewObjectForEntityForName("Entry");
        entry->setValueForKey("title", title);
        entry->setValueForKey("journal", journal);
        return entry;
    };
    // Unsaved: many new entries named by no look-up; n1 in A, n2 in B, n3
    // in A under a name not asked for, n4 in A inserted and deleted again;
    // e0 renamed, e1 deleted, e3 moved to A, e4 put in A.
    for (int i = 0; i < 200; ++i)
        insert(QStringLiteral("other%1").arg(i), i % 2 ? a : b);
    insert(QStringLiteral("n1"), a);
    insert(QStringLiteral("n2"), b);
    insert(QStringLiteral("n3"), a);
    // n4 is in the list asked for and in journal A, so its deletion is the only thing that keeps
    // it out of the results.
    context->deleteObject(insert(QStringLiteral("n4"), a));
    // The store still has this row under e0. A look-up for e0 must drop it, and a look-up for the
    // new title must find it.
    context->objectWithID(saved[0])->setValueForKey("title", QStringLiteral("renamed"));
    context->deleteObject(context->objectWithID(saved[1]));
    context->objectWithID(saved[3])->setValueForKey("journal", a);
    context->objectWithID(saved[4])->setValueForKey("journal", a);

    const Expression title = Expression::keyPath("title");
    const Expression journalName = Expression::keyPath("journal.name");
    // Leaves out n3, the new title of e0 and the 200 others, so matches among those would show up
    // as extra results.
    const QVariantList asked { QStringLiteral("e0"), QStringLiteral("e1"), QStringLiteral("e2"), QStringLiteral("e3"),
        QStringLiteral("e4"), QStringLiteral("n1"), QStringLiteral("n2"), QStringLiteral("n4") };
    const SortDescriptor byTitle { "title", true, false };
    struct Case {
        const char* name;
        FetchRequest request;
        QStringList expected;
    };
    // Journal A now holds e3, e4, n1, n3, the renamed entry and the odd-numbered others; B holds
    // e2, n2 and the even-numbered ones. The listed titles in A are thus e3, e4 and n1, whichever
    // term comes first. With case folding, E0 finds nothing because e0 was renamed. Beside the
    // count term, e2 drops out with its 2. Under OR, n3 has to come in through the second term, so
    // the list alone cannot narrow the candidates.
    const Case cases[] = {
        { "identifiers first", entries(title.in(asked) && journalName.equalTo("A"), { byTitle }),
            { "e3", "e4", "n1" } },
        { "journal first", entries(journalName.equalTo("A") && title.in(asked), { byTitle }), { "e3", "e4", "n1" } },
        { "the other journal", entries(journalName.equalTo("B") && title.in(asked), { byTitle }), { "e2", "n2" } },
        { "identifiers alone", entries(title.in(asked), { byTitle }), { "e2", "e3", "e4", "n1", "n2" } },
        { "case folded",
            entries(title.in(QVariantList { QStringLiteral("E3"), QStringLiteral("N1"), QStringLiteral("E0") },
                        ComparisonOption::CaseInsensitive)
                    && journalName.equalTo("A"),
                { byTitle }),
            { "e3", "n1" } },
        { "a saved entry renamed into the list", entries(title.in(QVariantList { QStringLiteral("renamed") }), {}),
            { "renamed" } },
        { "beside another term", entries(title.in(asked) && countAtLeast(3), { byTitle }), { "e3", "e4" } },
        { "under OR", entries(title.in(asked) || title.equalTo("n3"), { byTitle }),
            { "e2", "e3", "e4", "n1", "n2", "n3" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectResults(*context, c.request, c.expected);
    }
    // Under NOT: in A and outside the list, the new entries of A among them.
    QStringList expected { QStringLiteral("n3"), QStringLiteral("renamed") };
    // The insert loop put odd numbers in A, which adds 100 titles here, other1 to other199, for
    // 102 expected in total.
    for (int i = 1; i < 200; i += 2)
        expected.append(QStringLiteral("other%1").arg(i));
    QStringList titles = fetchTitles(*context, entries(!title.in(asked) && journalName.equalTo("A"), {}));
    // The request has no sort descriptors, so its order is not relied on. Sorting both lists the
    // same way compares their contents, and still notices a missing or repeated title.
    std::sort(expected.begin(), expected.end());
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, expected);
}

TEST_F(ContextFetchTest, unknown_entities_fail)
{
    auto context = newContext();
    FetchRequest request;
    // An entity the model does not have must come back as a failed result with this domain and
    // code, so a caller can tell it from a valid fetch that merely finds nothing.
    request.entityName = "Nothing";
    EXPECT_TRUE(
        storetest::failedWith(context->executeFetchRequest(request), ObjectStoreErrorDomain, PredicateInvalidError));
}

} // namespace
