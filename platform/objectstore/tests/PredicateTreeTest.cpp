// Predicate trees: builders, readable formatting, substitution of free variables, and in-memory
// evaluation with subqueries.
#include "TestGraph.h"

#include "platform/objectstore/predicate/Predicate.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace platform;
using E = Expression;

namespace {
// Combined as C | D, these are the options that format as [cd].
constexpr auto C = ComparisonOption::CaseInsensitive;
constexpr auto D = ComparisonOption::DiacriticInsensitive;
} // namespace

// Code that walks a predicate, such as a compiler, depends on this structure, so the test fixes
// the node types and where each operand hangs.
TEST(PredicateTree, builders_make_an_inspectable_tree)
{
    const Predicate p = E::keyPath("journal.name").equalTo("Work", C) && E::keyPath("tags.name").any().beginsWith("tr");
    // These two assertions stop the test before the subpredicates are indexed below.
    ASSERT_EQ(p.predicateType(), PredicateType::And);
    ASSERT_EQ(p.subpredicates().size(), 2);

    const Predicate& first = p.subpredicates().at(0);
    EXPECT_EQ(first.predicateType(), PredicateType::Comparison);
    EXPECT_EQ(first.predicateOperatorType(), PredicateOperatorType::EqualTo);
    EXPECT_EQ(first.options(), ComparisonOptions(C));
    // Direct is what a comparison has when neither any(), all() nor none() was called on its left
    // side.
    EXPECT_EQ(first.comparisonModifier(), ComparisonModifier::Direct);
    EXPECT_EQ(first.leftExpression().expressionType(), ExpressionType::KeyPath);
    EXPECT_EQ(first.leftExpression().keyPathComponents(), (QStringList { "journal", "name" }));
    // A key path that starts from nothing in particular still has an operand, the evaluated
    // object, so code that walks the tree needs no special case for a missing base.
    EXPECT_EQ(first.leftExpression().operand().expressionType(), ExpressionType::EvaluatedObject);
    EXPECT_EQ(first.rightExpression().constantValue(), QVariant(QStringLiteral("Work")));
    EXPECT_EQ(p.subpredicates().at(1).comparisonModifier(), ComparisonModifier::Any);

    // The @count at the end of the string becomes a Count node around the path "tags", equal to
    // the one count() builds. Both spellings thus reach later code as the same tree.
    const Expression count = E::keyPath("tags.@count");
    EXPECT_EQ(count.expressionType(), ExpressionType::Count);
    EXPECT_EQ(count.operand().keyPathString(), QStringLiteral("tags"));
    EXPECT_EQ(E::keyPath("tags").count(), count);

    // Chained calls are merged into a single path of two components on the variable, not one path
    // nested in another.
    const Expression path = E::variable("t").valueForKeyPath("journal").valueForKeyPath("name");
    EXPECT_EQ(path.keyPathComponents(), (QStringList { "journal", "name" }));
    EXPECT_EQ(path.operand().variable(), QStringLiteral("t"));

    // Constants are held canonically.
    EXPECT_EQ(E(7).constantValue().metaType(), QMetaType::fromType<qint64>());
    // A null QString is turned into an invalid QVariant, as nullptr is. A QVariant made directly
    // from a null QString would count as valid, and null would then have two forms.
    EXPECT_FALSE(E(QString()).constantValue().isValid());
    EXPECT_FALSE(E(nullptr).constantValue().isValid());
}

// The text is compared in full, so spaces, brackets and escapes are part of the contract.
TEST(PredicateTree, formats_readably)
{
    // The milliseconds are not zero, so a format that drops them would be caught.
    const QDateTime date = QDateTime::fromString("2024-01-02T03:04:05.006Z", Qt::ISODateWithMs);
    struct Case {
        Predicate predicate;
        const char* text;
    };
    // A double keeps its fraction, so 2.0 cannot be mistaken for the integer 2. Quotes,
    // backslashes and line breaks inside texts are escaped. Parentheses appear where an OR stands
    // inside an AND or under NOT, since "a == 1 AND b == 2 OR c == 3" would group differently. An
    // empty AND is true and an empty OR is false, which leaves the outcome unchanged when either
    // is joined to more terms of its kind.
    const Case cases[] = {
        { E::keyPath("journal.name").equalTo("x", C), R"(journal.name ==[c] "x")" },
        { E::keyPath("title").like("a*\"b\"", C | D), R"(title LIKE[cd] "a*\"b\"")" },
        { E::keyPath("tags.name").any().equalTo("x"), R"(ANY tags.name == "x")" },
        { E::keyPath("tags.weight").all().greaterThan(2.0), "ALL tags.weight > 2.0" },
        { E::keyPath("tags").none().in(QList<ManagedObjectID> { ManagedObjectID::permanent("Tag", 3) }),
            "NONE tags IN {object(Tag/p3)}" },
        { E::keyPath("tags.@count").greaterThan(2), "tags.@count > 2" },
        { E::subquery(E::keyPath("tags"), "t", E::variable("t").valueForKeyPath("name").beginsWith("a"))
                .count()
                .greaterThan(0),
            R"(SUBQUERY(tags, $t, $t.name BEGINSWITH "a").@count > 0)" },
        { E::evaluatedObject().in(QVariantList {}), "SELF IN {}" },
        { E::keyPath("created").lessThan(date), R"(created < date("2024-01-02T03:04:05.006Z"))" },
        { E::keyPath("count").notEqualTo(nullptr), "count != nil" },
        { E::keyPath("count").equalTo(E::variable("limit")), "count == $limit" },
        { !(E::keyPath("a").equalTo(1) || E::keyPath("b").equalTo(true)), "NOT (a == 1 OR b == true)" },
        { E::keyPath("a").equalTo(1) && (E::keyPath("b").equalTo(2) || E::keyPath("c").equalTo(3)),
            "a == 1 AND (b == 2 OR c == 3)" },
        { Predicate::andPredicate({}), "TRUEPREDICATE" },
        { Predicate::orPredicate({}), "FALSEPREDICATE" },
        { E::keyPath("note").equalTo(QString("line\nbreak\\")), R"(note == "line\nbreak\\")" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.predicate.format().toStdString(), c.text);
}

// A variable is free unless a surrounding SUBQUERY declares it. Here "min", "missing", "tag" and
// "gone" are free, while "t" belongs to the subquery.
TEST(PredicateTree, substitution_replaces_free_variables_only)
{
    const Predicate p = E::keyPath("count").greaterThan(E::variable("min"))
        && E::keyPath("title").equalTo(E::variable("missing"))
        && E::subquery(E::keyPath("tags"), "t", E::variable("t").valueForKeyPath("name").equalTo(E::variable("tag")))
               .count()
               .greaterThan(0)
        && E::variable("gone").valueForKeyPath("name").equalTo("x");

    // "t" is given a value on purpose, to show that it does not reach the subquery's own variable.
    // "missing" and "gone" are left unbound.
    const Predicate bound = p.withSubstitutionVariables({ { "min", 3 }, { "tag", "work" }, { "t", "ignored" } });
    const QList<Predicate>& parts = bound.subpredicates();
    // Three && operators give one AND of four parts, not nested pairs, so the parts can be indexed
    // in the order written.
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0].rightExpression(), E(3));
    EXPECT_FALSE(parts[1].rightExpression().constantValue().isValid()) << "an unbound variable becomes null";
    const Expression subquery = parts[2].leftExpression().operand();
    const Predicate inner = subquery.predicate();
    EXPECT_EQ(inner.leftExpression().operand().expressionType(), ExpressionType::Variable)
        << "the SUBQUERY's own variable stays";
    // "tag" is free even inside the subquery, so substitution has to go into its predicate and
    // replace it there.
    EXPECT_EQ(inner.rightExpression(), E("work"));
    EXPECT_EQ(parts[3].leftExpression().expressionType(), ExpressionType::ConstantValue)
        << "a key path from a substituted variable is null";

    // The original is untouched; substitution is repeatable.
    EXPECT_EQ(p.subpredicates()[0].rightExpression().expressionType(), ExpressionType::Variable);
    // Leaving out "t" gives an equal tree, which confirms that its value was ignored everywhere.
    // Binding "min" to 4 must then give a different one, or the equality would prove nothing.
    EXPECT_EQ(p.withSubstitutionVariables({ { "min", 3 }, { "tag", "work" } }), bound);
    EXPECT_FALSE(p.withSubstitutionVariables({ { "min", 4 } }) == bound);
}

// Evaluates against graph objects without a database, with free variables passed in at the call
// and not substituted beforehand.
TEST(PredicateTree, evaluates_in_memory_with_variables_and_subqueries)
{
    testgraph::Graph graph(testgraph::loadModel(testgraph::journalModelJSON()));
    testgraph::Object* journal = graph.insert("Journal");
    journal->set("name", "Work");
    testgraph::Object* entry = graph.insert("Entry");
    entry->set("title", "Plan");
    entry->set("count", 4);
    graph.relate(entry, "journal", journal);
    testgraph::Object* tag = graph.insert("Tag");
    tag->set("name", "travel");
    graph.relate(entry, "tags", tag);
    // Has no title, journal or tags, which makes it the object for the null cases.
    testgraph::Object* loose = graph.insert("Entry");

    EXPECT_TRUE(E::keyPath("journal.name").equalTo("WORK", C).evaluateWithObject(*entry));
    EXPECT_FALSE(E::keyPath("journal.name").equalTo("WORK").evaluateWithObject(*entry));
    // A path through an unset to-one gives null, and null equals null here.
    EXPECT_TRUE(E::keyPath("journal.name").equalTo(nullptr).evaluateWithObject(*loose));
    EXPECT_TRUE(E::keyPath("count").greaterThan(E::variable("min")).evaluateWithObject(*entry, { { "min", 3 } }));
    // With "min" unbound the right side is null. An ordering against null is false, although the
    // same comparison with 3 is true for a count of 4.
    EXPECT_FALSE(E::keyPath("count").greaterThan(E::variable("min")).evaluateWithObject(*entry, {}));
    // An unset title and an unbound variable are both null, so equality holds.
    EXPECT_TRUE(E::keyPath("title").equalTo(E::variable("unset")).evaluateWithObject(*loose));

    // The subquery variable shadows an outer one of the same name and is
    // restored afterwards.
    const Predicate nested = E::subquery(E::keyPath("tags"), "t",
        E::subquery(
            E::variable("t").valueForKeyPath("entries"), "t", E::variable("t").valueForKeyPath("title").equalTo("Plan"))
                .count()
                .equalTo(1)
            && E::variable("t").valueForKeyPath("name").equalTo("travel"))
                                 .count()
                                 .equalTo(1);
    EXPECT_TRUE(nested.evaluateWithObject(*entry));

    // Invalid for the entity: a to-many compared directly, @count of an attribute.
    EXPECT_FALSE(E::keyPath("tags.name").equalTo("travel").evaluateWithObject(*entry));
    // "Plan" has four characters, so this would be true if @count on a text were taken as its
    // length.
    EXPECT_FALSE(E::keyPath("title.@count").equalTo(4).evaluateWithObject(*entry));
    // An operand that cannot be resolved makes the comparison false even for "not equal". It must
    // not be treated as merely a different value, which would select every object.
    EXPECT_FALSE(E::keyPath("title").notEqualTo(E::keyPath("title.size")).evaluateWithObject(*entry));
}
