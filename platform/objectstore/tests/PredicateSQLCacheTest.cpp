// The SQL kept by predicate shape: a predicate answered from a kept shape
// gets exactly what compiling it afresh gives, and only shapes whose SQL
// cannot depend on their constants' values are reused.

#include "TestGraph.h"

#include "platform/objectstore/sql/PredicateSQLCache.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QUrl>
#include <QUuid>

using namespace platform;
using E = Expression;
using testgraph::Graph;

namespace {

// Builds keys for a half-open range: first 500 and count 100 give 500 to 599. No rows need to
// exist for them, since the tests that use them only compile.
QList<ManagedObjectID> entryKeys(const QString& storeID, qint64 first, qint64 count)
{
    QList<ManagedObjectID> keys;
    for (qint64 pk = first; pk < first + count; ++pk)
        keys.append(ManagedObjectID::permanent(QStringLiteral("Entry"), pk, storeID));
    return keys;
}

} // namespace

// Each answer of the cache is compared with that of a compiler that keeps nothing, and the reuse
// counter then shows whether the cache really took a kept shape or compiled again. Both checks are
// needed: a cache that never reuses would pass the first, and one that reuses too freely could
// pass the second.
TEST(PredicateSQLCache, answers_every_predicate_as_a_fresh_compile_and_reuses_only_what_holds_for_any_value)
{
    Graph graph(testgraph::loadModel(testgraph::journalModelJSON()));
    const SchemaMapping mapping(graph.model());
    const EntityDescription* entry = graph.model().entityNamed("Entry");
    const PredicateCompiler compiler(mapping);
    const QString store = QStringLiteral("STORE-1");
    const ManagedObjectID journal1 = ManagedObjectID::permanent(QStringLiteral("Journal"), 1, store);
    const ManagedObjectID journal2 = ManagedObjectID::permanent(QStringLiteral("Journal"), 2, store);
    const ManagedObjectID tag = ManagedObjectID::permanent(QStringLiteral("Tag"), 2, store);
    // An unsaved object has only a temporary ID, so a comparison with it must not share a shape
    // with one against a saved object.
    const ManagedObjectID unsaved = ManagedObjectID::temporary(QStringLiteral("Journal"));
    const QDateTime day1 = QDateTime::fromString(QStringLiteral("2024-03-01T10:00:00.000Z"), Qt::ISODateWithMs);
    const QDateTime day2 = QDateTime::fromString(QStringLiteral("2025-07-09T08:30:00.000Z"), Qt::ISODateWithMs);
    // One expression placed twice in the same predicate. When the shape is reused, the new value
    // has to arrive in both places.
    const E shared(QStringLiteral("same"));
    const E sharedToo(QStringLiteral("other"));
    const auto diacritics = ComparisonOption::CaseInsensitive | ComparisonOption::DiacriticInsensitive;

    // Three compiles run per case. With 2 reuses, the first fills the cache and both others use
    // it; with 1, the second has a shape of its own and only the repeated first is reused; with 0,
    // nothing could be kept.
    struct Case {
        const char* label;
        Predicate first;
        Predicate second;
        // Compiles of first, second, first answered from a kept shape.
        int reuses;
    };
    // Whatever a compile does to a constant before binding it, such as folding "Äb", must be done
    // again for the new constant on reuse. In the mixed list, "x" cannot be compared with a number
    // and is left out, so the second list must likewise skip "y" and bind only 7 and 8.5. A null
    // in a list, the list's size, the comparison options, the constant's type and an object's
    // entity all belong to the shape. When adding a value type or operator, add one pair of equal
    // shape and one that must differ.
    const std::vector<Case> cases = {
        { "text equal", E::keyPath("title").equalTo("a"), E::keyPath("title").equalTo("b"), 2 },
        { "folded text", E::keyPath("title").equalTo(QStringLiteral("Äb"), diacritics),
            E::keyPath("title").equalTo(QStringLiteral("éC"), diacritics), 2 },
        { "text operator", E::keyPath("title").contains("x", ComparisonOption::CaseInsensitive),
            E::keyPath("title").contains("%y_", ComparisonOption::CaseInsensitive), 2 },
        { "text list", E::keyPath("title").in(QStringList { "a", "b", "c" }),
            E::keyPath("title").in(QStringList { "d", "e", "f" }), 2 },
        { "folded text list", E::keyPath("title").in(QStringList { "A", "b" }, ComparisonOption::CaseInsensitive),
            E::keyPath("title").in(QStringList { "C", "d" }, ComparisonOption::CaseInsensitive), 2 },
        { "list with a null member", E::keyPath("title").in(QVariantList { QStringLiteral("a"), QVariant() }),
            E::keyPath("title").in(QVariantList { QStringLiteral("b"), QVariant() }), 2 },
        { "mixed members: only the comparable ones are listed",
            E::keyPath("count").in(QVariantList { 1, QStringLiteral("x"), 2.5 }),
            E::keyPath("count").in(QVariantList { 7, QStringLiteral("y"), 8.5 }), 2 },
        { "numbers, and and negation", E::keyPath("count").equalTo(3) && !E::keyPath("score").greaterThan(1.5),
            E::keyPath("count").equalTo(4) && !E::keyPath("score").greaterThan(-2.5), 2 },
        { "dates, uuids, links and bytes",
            E::keyPath("created").lessThan(day1) && E::keyPath("ident").equalTo(QUuid::createUuid())
                && E::keyPath("link").equalTo(QUrl("https://a.example/1"))
                && E::keyPath("payload").equalTo(QByteArray("ab")),
            E::keyPath("created").lessThan(day2) && E::keyPath("ident").equalTo(QUuid::createUuid())
                && E::keyPath("link").equalTo(QUrl("https://b.example/2"))
                && E::keyPath("payload").equalTo(QByteArray("cd")),
            2 },
        { "to-one object", E::keyPath("journal").equalTo(journal1), E::keyPath("journal").equalTo(journal2), 2 },
        { "to-one key path", E::keyPath("journal.name").beginsWith("J"), E::keyPath("journal.name").beginsWith("K"),
            2 },
        { "any over a to-many", E::keyPath("tags.name").any().equalTo("x", ComparisonOption::CaseInsensitive),
            E::keyPath("tags.name").any().equalTo("y", ComparisonOption::CaseInsensitive), 2 },
        { "subquery count",
            E::subquery(E::keyPath("tags"), "t", E::variable("t").valueForKeyPath("name").equalTo("x"))
                .count()
                .greaterThan(0),
            E::subquery(E::keyPath("tags"), "t", E::variable("t").valueForKeyPath("name").equalTo("y"))
                .count()
                .greaterThan(1),
            2 },
        { "one constant used twice", E::keyPath("title").equalTo(shared) || E::keyPath("body").equalTo(shared),
            E::keyPath("title").equalTo(sharedToo) || E::keyPath("body").equalTo(sharedToo), 2 },
        // Different shapes: nothing is reused, and each gets its own SQL.
        { "a value, then null", E::keyPath("title").equalTo("a"), E::keyPath("title").equalTo(nullptr), 1 },
        { "lists of other sizes", E::keyPath("title").in(QStringList { "a", "b" }),
            E::keyPath("title").in(QStringList { "a", "b", "c" }), 1 },
        { "another option", E::keyPath("title").equalTo("a"),
            E::keyPath("title").equalTo("a", ComparisonOption::CaseInsensitive), 1 },
        { "a number, then a text", E::keyPath("count").equalTo(3), E::keyPath("count").equalTo("3"), 1 },
        { "an object of another entity", E::keyPath("journal").equalTo(journal1), E::keyPath("journal").equalTo(tag),
            1 },
        { "a saved object, then an unsaved one", E::keyPath("journal").equalTo(journal1),
            E::keyPath("journal").equalTo(unsaved), 1 },
        // The same shapes, whose SQL holds for their values alone.
        { "two constants compared", E(1).equalTo(1), E(1).equalTo(2), 0 },
        { "a constant in a list", E("a").in(QStringList { "a" }), E("b").in(QStringList { "a" }), 0 },
        { "a long key list as one parameter", E::evaluatedObject().in(entryKeys(store, 1, 100)),
            E::evaluatedObject().in(entryKeys(store, 500, 100)), 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new cache per case keeps shapes from one case out of the next, which the exact counts
        // below depend on.
        PredicateSQLCache cache(mapping);
        // Coming back to the first predicate shows that the second neither replaced its kept SQL
        // nor left its own constants behind.
        for (const Predicate* predicate : { &c.first, &c.second, &c.first }) {
            SCOPED_TRACE(predicate->format().toStdString());
            // Compiled outside the cache, so the expected result cannot be affected by anything
            // kept.
            const QMResult<CompiledPredicate> expected = compiler.compile(*predicate, entry);
            ASSERT_TRUE(expected.ok());
            const QMResult<CompiledPredicate> answered = cache.compile(*predicate, entry);
            ASSERT_TRUE(answered.ok());
            // SQL and parameters are checked apart because equal SQL is not enough. For title "a"
            // and then "b" the text is the same, and only the parameters reveal a value left over
            // from the earlier predicate.
            EXPECT_EQ(answered->sql, expected->sql);
            EXPECT_EQ(answered->parameters, expected->parameters);
        }
        EXPECT_EQ(cache.reuseCount(), c.reuses);
    }
}

// Failures must not enter the cache, where a later lookup could take them for usable SQL.
TEST(PredicateSQLCache, a_failed_compile_keeps_nothing_and_fails_again)
{
    Graph graph(testgraph::loadModel(testgraph::journalModelJSON()));
    const SchemaMapping mapping(graph.model());
    const EntityDescription* entry = graph.model().entityNamed("Entry");
    PredicateSQLCache cache(mapping);
    const Predicate unknownKey = E::keyPath("nosuchkey").equalTo("a");
    // The second attempt is the one that matters: it meets whatever the first one left behind and
    // must fail with the same code, not return an empty success.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QMResult<CompiledPredicate> answered = cache.compile(unknownKey, entry);
        ASSERT_FALSE(answered.ok());
        EXPECT_EQ(answered.error().code(), PredicateInvalidError);
    }
    EXPECT_EQ(cache.reuseCount(), 0);
    // This predicate compiles for a real entity, so the null entity alone causes the error. It
    // must be reported as a result, not dereferenced.
    EXPECT_FALSE(cache.compile(E::keyPath("title").equalTo("a"), nullptr).ok());
}

// Runs the kept SQL against real rows, so a constant bound in the wrong place shows up as wrong
// keys and not only as different text.
TEST(PredicateSQLCache, reused_sql_selects_the_rows_of_its_own_constants)
{
    Graph graph(testgraph::loadModel(testgraph::journalModelJSON()));
    // Titles that differ only in case make the folded comparison select two rows for "alpha" and
    // two for "BETA".
    for (const char* title : { "Alpha", "beta", "Gamma", "alpha", "Beta" })
        graph.insert("Entry")->set("title", QString::fromUtf8(title));
    const SchemaMapping mapping(graph.model());
    auto db = testgraph::openMemoryDatabase();
    ASSERT_TRUE(db);
    graph.save(*db, mapping);
    const EntityDescription* entry = graph.model().entityNamed("Entry");
    PredicateSQLCache cache(mapping);
    // The four titles share one shape. The last matches no row, so a parameter kept from an
    // earlier round would be noticed at once.
    for (const char* title : { "alpha", "BETA", "gamma", "delta" }) {
        SCOPED_TRACE(title);
        // "none" matches no title and only brings the list to two members; the list size must stay
        // constant for the shape to be reused.
        const Predicate predicate = E::keyPath("title").in(
            QStringList { QString::fromUtf8(title), QStringLiteral("none") }, ComparisonOption::CaseInsensitive);
        const QMResult<CompiledPredicate> compiled = cache.compile(predicate, entry);
        ASSERT_TRUE(compiled.ok());
        // The table has to be called t0 here, because the compiled condition refers to its columns
        // through that alias.
        auto statement = db->prepare(
            QStringLiteral("SELECT t0.Z_PK FROM ZENTRY t0 WHERE (%1) ORDER BY t0.Z_PK").arg(compiled->sql));
        ASSERT_TRUE(statement.ok());
        // No start is given on either side, so the numbering of the compile and that of the
        // binding agree by default.
        ASSERT_TRUE(statement->bindAll(compiled->parameters).ok());
        QList<qint64> keys;
        while (statement->step().valueOr(false))
            keys.append(statement->columnInt64(0));
        EXPECT_EQ(keys, graph.evaluate(predicate, QStringLiteral("Entry")));
    }
    // The first of the four rounds compiles and the other three reuse its SQL.
    EXPECT_EQ(cache.reuseCount(), 3);
}
