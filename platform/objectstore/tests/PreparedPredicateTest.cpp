// A prepared predicate asked of many objects gives the plain evaluator's
// answer for every one, IN against constant collections above all: members
// of every kind, folding options, quantifiers, negation and subqueries, and
// an IN that the whole predicate requires (a term of an AND), which is asked
// before the other terms.

#include "TestGraph.h"

#include "platform/objectstore/predicate/PredicateEvaluator.h"

#include <gtest/gtest.h>

#include <QUrl>

using namespace platform;

namespace {

TEST(PreparedPredicate, answers_as_the_evaluator_for_every_object_it_is_asked_about)
{
    testgraph::Graph graph(testgraph::loadModel(testgraph::journalModelJSON()));
    testgraph::Object* red = graph.insert("Tag");
    red->set("name", QStringLiteral("Red"));
    testgraph::Object* blue = graph.insert("Tag");
    blue->set("name", QStringLiteral("blue"));

    struct Row {
        QVariant title;
        QVariant link;
        QVariant count;
        QList<testgraph::Object*> tags;
    };
    const QUrl site(QStringLiteral("https://example.org/a"));
    const Row rows[] = {
        { QStringLiteral("Alpha"), site, 1, { red } }, // 0
        { QStringLiteral("alpha"), QVariant(), 2, { blue } }, // 1
        { QStringLiteral("\u00c9t\u00e9"), QUrl(QStringLiteral("https://example.org/b")), 3, {} }, // 2 "Été"
        { QStringLiteral("ete"), QVariant(), QVariant(), { red, blue } }, // 3
        { QVariant(), QVariant(), 4, {} }, // 4 no title
        { QStringLiteral("https://example.org/a"), QVariant(), 5, {} }, // 5 a URL's text
        { QStringLiteral(""), QVariant(), 6, {} }, // 6 empty title
    };
    QList<testgraph::Object*> entries;
    for (const Row& row : rows) {
        testgraph::Object* entry = graph.insert("Entry");
        entry->set("title", row.title);
        entry->set("link", row.link);
        entry->set("count", row.count);
        for (testgraph::Object* tag : row.tags)
            graph.relate(entry, "tags", tag);
        entries.append(entry);
    }

    const Expression title = Expression::keyPath("title");
    const ComparisonOptions folded = ComparisonOption::CaseInsensitive | ComparisonOption::DiacriticInsensitive;
    const QVariantList names { QStringLiteral("Alpha"), QStringLiteral("ete"), QStringLiteral("Gamma") };
    const struct {
        const char* name;
        Predicate predicate;
        QList<int> selected;
    } cases[] = {
        { "texts, exact", title.in(names), { 0, 3 } },
        { "texts, case folded", title.in(names, ComparisonOption::CaseInsensitive), { 0, 1, 3 } },
        { "texts, case and accents folded", title.in(names, folded), { 0, 1, 2, 3 } },
        { "a URL member never equals a text", title.in(QVariantList { site }), {} },
        { "a text member never equals a URL", Expression::keyPath("link").in(QVariantList { site.toString() }), {} },
        { "URLs among other members", Expression::keyPath("link").in(QVariantList { 7, site, QStringLiteral("x") }),
            { 0 } },
        { "numbers, among a text", Expression::keyPath("count").in(QVariantList { 2, 5, QStringLiteral("3") }),
            { 1, 5 } },
        { "a null member", title.in(QVariantList { QVariant(), QStringLiteral("ete") }), { 3, 4 } },
        { "the empty text", title.in(QVariantList { QString(""), QStringLiteral("x") }), { 6 } },
        { "an empty collection", title.in(QVariantList {}), {} },
        { "not a collection", title.in(Expression::constant(QStringLiteral("Alpha"))), {} },
        { "negated", !title.in(names), { 1, 2, 4, 5, 6 } },
        { "any of a to-many",
            Expression::keyPath("tags.name")
                .any()
                .in(QVariantList { QStringLiteral("red") }, ComparisonOption::CaseInsensitive),
            { 0, 3 } },
        { "all of a to-many", Expression::keyPath("tags.name").all().in(QVariantList { QStringLiteral("Red") }),
            { 0, 2, 4, 5, 6 } },
        { "inside a subquery",
            Expression::subquery(Expression::keyPath("tags"), QStringLiteral("t"),
                Expression::variable("t").valueForKeyPath("name").in(QVariantList { QStringLiteral("blue") }))
                .count()
                .greaterThan(0),
            { 1, 3 } },
        { "two INs sharing one list, with different options",
            title.in(names) || title.in(names, ComparisonOption::CaseInsensitive), { 0, 1, 3 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One prepared predicate for all rows, as a fetch uses it.
        const PreparedPredicate prepared(c.predicate);
        QList<int> selected;
        for (qsizetype index = 0; index < entries.size(); ++index) {
            const bool plain = PredicateEvaluator::evaluate(c.predicate, *entries[index]);
            EXPECT_EQ(prepared.evaluate(*entries[index]), plain) << "row " << index;
            if (plain)
                selected.append(int(index));
        }
        EXPECT_EQ(selected, c.selected);
    }
}

TEST(PreparedPredicate, an_in_the_whole_predicate_requires_answers_as_the_evaluator)
{
    testgraph::Graph graph(testgraph::loadModel(testgraph::journalModelJSON()));
    testgraph::Object* home = graph.insert("Journal");
    home->set("name", QStringLiteral("Home"));
    testgraph::Object* blue = graph.insert("Tag");
    blue->set("name", QStringLiteral("blue"));

    struct Row {
        QVariant title;
        QVariant link;
        QVariant count;
        bool atHome;
        bool tagged;
    };
    const QUrl site(QStringLiteral("https://example.org/a"));
    const Row rows[] = {
        { QStringLiteral("Alpha"), site, 1, true, false }, // 0
        { QStringLiteral("alpha"), QVariant(), 2, true, true }, // 1
        { QStringLiteral("\u00c9t\u00e9"), QVariant(), 3, false, false }, // 2 "Été"
        { QStringLiteral("ete"), QVariant(), QVariant(), false, true }, // 3
        { QVariant(), QVariant(), 4, true, false }, // 4 no title
        { QStringLiteral("Gamma"), QVariant(), 5, false, false }, // 5
    };
    QList<testgraph::Object*> entries;
    for (const Row& row : rows) {
        testgraph::Object* entry = graph.insert("Entry");
        entry->set("title", row.title);
        entry->set("link", row.link);
        entry->set("count", row.count);
        if (row.atHome)
            graph.relate(entry, "journal", home);
        if (row.tagged)
            graph.relate(entry, "tags", blue);
        entries.append(entry);
    }

    const Expression title = Expression::keyPath("title");
    const Expression count = Expression::keyPath("count");
    const Expression journalName = Expression::keyPath("journal.name");
    const QVariantList names { QStringLiteral("Alpha"), QStringLiteral("ete"), QStringLiteral("Gamma") };
    const struct {
        const char* name;
        Predicate predicate;
        QList<int> selected;
    } cases[] = {
        { "an AND's first term", title.in(names) && count.greaterThan(1), { 5 } },
        { "an AND's last term", count.greaterThan(0) && title.in(names), { 0, 5 } },
        { "beside a relationship's key path", journalName.equalTo(QStringLiteral("Home")) && title.in(names), { 0 } },
        { "case folded", count.greaterThan(0) && title.in(names, ComparisonOption::CaseInsensitive), { 0, 1, 5 } },
        { "case and accents folded",
            title.in(names, ComparisonOption::CaseInsensitive | ComparisonOption::DiacriticInsensitive)
                && count.greaterThan(2),
            { 2, 5 } },
        { "a null title among the members",
            title.in(QVariantList { QVariant(), QStringLiteral("ete") }) && count.greaterThan(0), { 4 } },
        { "a URL attribute", Expression::keyPath("link").in(QVariantList { site }) && count.greaterThan(0), { 0 } },
        { "a number attribute", count.in(QVariantList { 2, 5 }) && title.notEqualTo(nullptr), { 1, 5 } },
        { "not a collection", title.in(Expression::constant(QStringLiteral("Alpha"))) && count.greaterThan(0), {} },
        { "in a nested AND",
            Predicate::andPredicate({ count.greaterThan(1),
                Predicate::andPredicate({ journalName.equalTo(QStringLiteral("Home")),
                    title.in(names, ComparisonOption::CaseInsensitive) }) }),
            { 1 } },
        { "two required INs", title.in(names, ComparisonOption::CaseInsensitive) && count.in(QVariantList { 1, 5 }),
            { 0, 5 } },
        { "under OR it is not required", title.in(names) || count.equalTo(2), { 0, 1, 3, 5 } },
        { "under NOT it is not required", !(title.in(names) && count.greaterThan(0)), { 1, 2, 3, 4 } },
        { "an OR beside it", count.greaterThan(1) && (title.in(names) || journalName.equalTo(QStringLiteral("Home"))),
            { 1, 4, 5 } },
        { "a to-many key path is not the object's own value",
            Expression::keyPath("tags.name").any().in(QVariantList { QStringLiteral("blue") }) && count.greaterThan(0),
            { 1 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PreparedPredicate prepared(c.predicate);
        QList<int> selected;
        for (qsizetype index = 0; index < entries.size(); ++index) {
            const bool plain = PredicateEvaluator::evaluate(c.predicate, *entries[index]);
            EXPECT_EQ(prepared.evaluate(*entries[index]), plain) << "row " << index;
            if (prepared.evaluate(*entries[index]))
                selected.append(int(index));
        }
        EXPECT_EQ(selected, c.selected);
    }
}

} // namespace
