// "length" after a string attribute: the text's length in UTF-16 code
// units, the same through the SQL back end, the in-memory evaluator, and a
// context fetch that merges unsaved changes.

#include "ContextTestSupport.h"
#include "TestGraph.h"

#include "platform/objectstore/ObjectStoreError.h"
#include "platform/objectstore/sql/PredicateCompiler.h"
#include "platform/objectstore/tests/ErrorExpectations.h"

#include <gtest/gtest.h>

#include <random>

using namespace platform;

using testgraph::keysOf;

namespace {

// Texts whose UTF-16 length differs from their code-point or byte count.
const QString kAstral = QStringLiteral("\U0001F600"); // 2 units, 1 code point
const QString kPrecomposed = QStringLiteral("\u00e9"); // 1 unit, 2 UTF-8 bytes
const QString kDecomposed = QStringLiteral("e\u0301"); // 2 units
// The units add up as 1 for the letter a, 2 for the surrogate pair, 1 for the precomposed letter
// and 1 for the combining accent, which makes 5.
const QString kMixed = QStringLiteral("a\U0001F600\u00e9\u0301"); // 5 units, 4 code points

// Each case runs twice over the same objects: once through graph.evaluate() on the live graph, and
// once through testgraph::fetch() on the SQLite copy written by graph.save(). Both are held to a
// hand-written list of rows, so an error shared by the two back ends still shows.
TEST(TextLengthPredicate, both_back_ends_count_utf16_units_and_keep_null_null)
{
    testgraph::Graph graph(testgraph::loadModel(testgraph::journalModelJSON()));
    testgraph::Object* named = graph.insert("Journal");
    named->set("name", kAstral + kAstral); // 4
    testgraph::Object* unnamed = graph.insert("Journal");
    // A journal whose name is null, as opposed to an entry with no journal at all. Both must make
    // journal.name.length null, and the rows below include each kind.
    unnamed->set("name", QVariant());

    // A null journal pointer means that no relationship is made for that entry.
    struct Row {
        QVariant title;
        testgraph::Object* journal;
    };
    // The order matters, because the cases below name rows by index. By journal, rows 0, 1 and 4
    // belong to the named one, 2 and 5 to the unnamed one, and 3 and 6 have none. A new row
    // belongs at the end, and each case it matches then needs its index.
    const Row rows[] = {
        { QStringLiteral(""), named }, // 0
        { kPrecomposed, named }, // 1
        { kDecomposed, unnamed }, // 2
        { kAstral, nullptr }, // 2
        { kMixed, named }, // 5
        { QVariant(), unnamed }, // null
        { QStringLiteral("abc"), nullptr }, // 3
    };
    QList<testgraph::Object*> entries;
    for (const Row& row : rows) {
        testgraph::Object* e = graph.insert("Entry");
        e->set("title", row.title);
        if (row.journal)
            graph.relate(e, "journal", row.journal);
        entries.append(e);
    }
    const SchemaMapping mapping(graph.model());
    auto db = testgraph::openMemoryDatabase();
    ASSERT_TRUE(db);
    graph.save(*db, mapping);

    const Expression length = Expression::keyPath("title.length");
    const Expression journalLength = Expression::keyPath("journal.name.length");
    // The null row 5 decides several cases. It fails length > 0, and it also fails length < 2, so
    // negating that comparison selects it along with rows 2, 3, 4 and 6. Bare SQL would give NULL
    // for NOT (NULL < 2) and drop the row, so the compiled query has to treat a comparison with
    // null as false before it negates.
    const struct {
        const char* name;
        Predicate predicate;
        QList<int> selected; // indexes into rows
    } cases[] = {
        { "empty text is 0", length.equalTo(0), { 0 } },
        { "precomposed letter is 1", length.equalTo(1), { 1 } },
        { "astral and decomposed are 2", length.equalTo(2), { 2, 3 } },
        { "mixed text is 5", length.equalTo(5), { 4 } },
        { "null text has no length", length.equalTo(nullptr), { 5 } },
        { "null is not greater than 0", length.greaterThan(0), { 1, 2, 3, 4, 6 } },
        { "negated comparison keeps the null row", !length.lessThan(2), { 2, 3, 4, 5, 6 } },
        { "IN over lengths", length.in(QVariantList { 3, 5 }), { 4, 6 } },
        { "through a to-one", journalLength.equalTo(4), { 0, 1, 4 } },
        { "missing to-one and null name are null", journalLength.equalTo(nullptr), { 2, 3, 5, 6 } },
        { "the usual non-empty test", length.greaterThan(0) && Expression::keyPath("journal").notEqualTo(nullptr),
            { 1, 2, 4 } },
    };
    for (const auto& c : cases) {
        QList<testgraph::Object*> expected;
        for (int i : c.selected)
            expected.append(entries[i]);
        // Both back ends and keysOf() give keys in ascending order, so comparing the lists
        // compares the selected sets, whatever order a case lists its rows in.
        EXPECT_EQ(graph.evaluate(c.predicate, "Entry"), keysOf(expected)) << c.name << " (in memory)";
        EXPECT_EQ(testgraph::fetch(*db, mapping, c.predicate, "Entry"), keysOf(expected)) << c.name << " (SQL)";
    }

    // Over a to-many key path the elements are the members' lengths.
    testgraph::Object* tag = graph.insert("Tag");
    // The tag name has 2 units while the title of entry 6 has 3, so a match on 2 can only come
    // from the tag. The other entries have no tags, and any() over no elements must not match.
    tag->set("name", kAstral);
    graph.relate(entries[6], "tags", tag);
    // save() writes the whole graph, so the graph with the tag goes into an empty database instead
    // of on top of the rows already in db.
    auto tagged = testgraph::openMemoryDatabase();
    ASSERT_TRUE(tagged);
    graph.save(*tagged, mapping);
    const Predicate anyTwo = Expression::keyPath("tags.name.length").any().equalTo(2);
    EXPECT_EQ(graph.evaluate(anyTwo, "Entry"), keysOf({ entries[6] }));
    EXPECT_EQ(testgraph::fetch(*tagged, mapping, anyTwo, "Entry"), keysOf({ entries[6] }));
}

TEST(TextLengthPredicate, length_after_anything_but_a_string_attribute_is_rejected)
{
    const ManagedObjectModel model = testgraph::loadModel(testgraph::journalModelJSON());
    const SchemaMapping mapping(model);
    const PredicateCompiler compiler(mapping);
    const EntityDescription* entry = model.entityNamed("Entry");
    ASSERT_NE(entry, nullptr);
    // These cover length after attributes that are not strings, after a relationship and after
    // another length. The last path shows that no further key may follow length either, since it
    // ends the path with a number.
    const char* paths[] = { "count.length", "payload.length", "link.length", "title.length.length", "journal.length",
        "title.length.count" };
    for (const char* path : paths) {
        const QMResult<CompiledPredicate> compiled = compiler.compile(Expression::keyPath(path).greaterThan(0), entry);
        // The error domain and code are both checked, so a compile that fails for some other
        // reason does not pass as a rejection.
        EXPECT_TRUE(storetest::failedWith(compiled, ObjectStoreErrorDomain, PredicateInvalidError)) << path;
    }
    // The control case: same compiler, entity and comparison, with a valid path. It shows that the
    // failures above come from the paths themselves.
    const QMResult<CompiledPredicate> valid
        = compiler.compile(Expression::keyPath("title.length").greaterThan(0), entry);
    ASSERT_TRUE(valid.ok());
    // SQLite's built-in length() counts code points in text, which would give 1 for kAstral where
    // 2 is expected. The query therefore has to go through qm_length.
    EXPECT_TRUE(valid->sql.contains("qm_length")) << valid->sql.toStdString();
}

// Random length predicates over a store with unsaved changes: the context's
// merged fetch, the in-memory evaluator over the live objects, and the store
// after saving must all select the same entries.
class TextLengthPendingChanges : public contexttest::ContextTest { };

TEST_F(TextLengthPendingChanges, merged_fetch_agrees_with_evaluator_and_with_the_saved_store)
{
    // The fixed seed makes a failure repeatable with the same standard library. All random choices
    // draw from this one generator in sequence, so adding or removing a pick() changes everything
    // chosen after it.
    std::mt19937 rng(4242);
    // Gives 0 to n - 1; n must be at least 1, because an empty range is undefined for the
    // distribution.
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // The lengths here are null, 0, 1, 2, 2, 4, 5, 2 and 3. Every value from 0 to 5 occurs, which
    // matches the range of constants that leaf() compares with.
    const QList<QVariant> texts { QVariant(), QStringLiteral(""), kPrecomposed, kDecomposed, kAstral, kAstral + kAstral,
        kMixed, QStringLiteral("ab"), QStringLiteral("abc") };
    auto text = [&] { return texts.at(pick(static_cast<int>(texts.size()))); };

    auto setup = newContext();
    QList<ManagedObject*> journals;
    for (int i = 0; i < 3; ++i) {
        ManagedObject* j = setup->insertNewObjectForEntityForName("Journal");
        j->setValueForKey("name", text());
        journals.append(j);
    }
    for (int i = 0; i < 30; ++i) {
        ManagedObject* e = setup->insertNewObjectForEntityForName("Entry");
        e->setValueForKey("title", text());
        e->setValueForKey("body", text());
        // About a quarter of the entries get no journal, so journal.name.length is null for them
        // as well as for entries whose journal has a null name.
        if (pick(4) != 0)
            e->setValueForKey("journal", QVariant::fromValue(journals.at(pick(3))));
    }
    saveOrFail(*setup);

    auto context = newContext();
    FetchRequest all;
    all.entityName = "Entry";
    QMResult<FetchRequestResult> saved = context->executeFetchRequest(all);
    ASSERT_TRUE(saved.ok());
    ASSERT_EQ(saved->objects.size(), 30);
    // Unsaved: titles and bodies changed (to astral text, to null), some
    // entries deleted, new ones inserted. (Saved entries are matched against
    // their journals as saved, so no journal is renamed here.)
    QList<ManagedObject*> live;
    // The list live mirrors what the context should now contain: saved entries minus deleted ones,
    // plus the insertions below. The continue in case 0 moves on to the next entry and so keeps a
    // deleted one out of the list. Picks 3 and 4 leave the entry as saved.
    for (ManagedObject* e : saved->objects) {
        switch (pick(5)) {
        case 0:
            context->deleteObject(e);
            continue;
        case 1:
            e->setValueForKey("title", text());
            break;
        case 2:
            e->setValueForKey("body", text());
            break;
        default:
            break;
        }
        live.append(e);
    }
    for (int i = 0; i < 6; ++i) {
        ManagedObject* e = context->insertNewObjectForEntityForName("Entry");
        e->setValueForKey("title", text());
        e->setValueForKey("body", text());
        if (pick(3) != 0)
            e->setValueForKey("journal", QVariant::fromValue(context->objectWithID(journals.at(pick(3))->objectID())));
        live.append(e);
    }
    ASSERT_TRUE(context->hasChanges());

    const QStringList paths { "title.length", "body.length", "journal.name.length" };
    const QList<PredicateOperatorType> ops { PredicateOperatorType::EqualTo, PredicateOperatorType::NotEqualTo,
        PredicateOperatorType::LessThan, PredicateOperatorType::GreaterThan, PredicateOperatorType::LessThanOrEqualTo };
    // Builds one comparison. One in six is against null, 5 in 36 are against another length path
    // (possibly the same one), and the remaining 25 in 36 are against a number from 0 to 5. The
    // pick(3) must stay in step with the size of paths.
    auto leaf = [&]() -> Predicate {
        const Expression path = Expression::keyPath(paths.at(pick(static_cast<int>(paths.size()))));
        const PredicateOperatorType op = ops.at(pick(static_cast<int>(ops.size())));
        if (pick(6) == 0)
            return Predicate::comparison(path, op, Expression(nullptr));
        if (pick(6) == 0)
            return Predicate::comparison(path, op, Expression::keyPath(paths.at(pick(3))));
        return Predicate::comparison(path, op, Expression(static_cast<qint64>(pick(6))));
    };
    QList<Predicate> predicates;
    for (int i = 0; i < 60; ++i) {
        Predicate p = leaf();
        // Half the predicates join a second leaf with AND or OR. The negation comes afterwards, so
        // it covers the whole compound and tests how null comparisons behave beneath a NOT.
        if (pick(2) == 0)
            p = pick(2) == 0 ? (p && leaf()) : (p || leaf());
        if (pick(4) == 0)
            p = !p;
        predicates.append(p);
    }

    // Results come from different contexts and the requests set no sort order, so neither pointers
    // nor positions can be compared. Sorted ID texts can.
    auto idsOf = [](const QList<ManagedObject*>& objects) {
        QStringList ids;
        for (ManagedObject* o : objects)
            ids.append(o->objectID().description());
        ids.sort();
        return ids;
    };
    QList<QList<ManagedObject*>> pendingResults;
    int nonTrivial = 0;
    for (const Predicate& p : predicates) {
        FetchRequest request;
        request.entityName = "Entry";
        request.predicate = p;
        QMResult<FetchRequestResult> merged = context->executeFetchRequest(request);
        ASSERT_TRUE(merged.ok()) << p.format().toStdString() << ": " << merged.error().description().toStdString();
        QList<ManagedObject*> expected;
        for (ManagedObject* e : live) {
            if (p.evaluateWithObject(e->predicateSubject()))
                expected.append(e);
        }
        EXPECT_EQ(idsOf(merged->objects), idsOf(expected)) << p.format().toStdString();
        // Counts predicates that select some entries but not all. Without this check the
        // comparisons could agree merely because nearly every result was empty or complete.
        if (!expected.isEmpty() && expected.size() != live.size())
            ++nonTrivial;
        // The objects are kept, not their IDs, so that the IDs are read after the save and
        // inserted entries are compared under the ID they have by then.
        pendingResults.append(merged->objects);
    }
    EXPECT_GT(nonTrivial, 20);

    // Saved, the same predicates run in SQL alone.
    saveOrFail(*context);
    // A new context has no pending changes, so nothing is merged into these fetches.
    auto fresh = newContext();
    for (qsizetype i = 0; i < predicates.size(); ++i) {
        FetchRequest request;
        request.entityName = "Entry";
        request.predicate = predicates[i];
        QMResult<FetchRequestResult> stored = fresh->executeFetchRequest(request);
        ASSERT_TRUE(stored.ok());
        EXPECT_EQ(idsOf(stored->objects), idsOf(pendingResults[i])) << predicates[i].format().toStdString();
    }
}

} // namespace
