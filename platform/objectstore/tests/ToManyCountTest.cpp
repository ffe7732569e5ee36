// Counting to-many relationships kept in join tables: a plain count reads
// the join table alone; restricted destinations, SUBQUERY counts and longer
// paths still read the members' rows. Both back ends must agree throughout.

#include "TestGraph.h"

#include "platform/objectstore/sql/PredicateCompiler.h"

#include <gtest/gtest.h>

using namespace platform;
using E = Expression;
using testgraph::Graph;
using testgraph::Object;

namespace {

// Entry and Tag name each other as inverses, so one join table serves both directions. Shelf's two
// relationships have no inverse and end at an abstract root (items) and at one of that root's
// sub-entities (photos); that difference decides whether the join table alone is enough to count.
const char* toManyCountModel = R"json({
  "format": 1,
  "entities": [
    {"name": "Entry", "attributes": [{"name": "title", "type": "string"}],
     "relationships": [{"name": "tags", "destination": "Tag", "inverse": "entries", "toMany": true}]},
    {"name": "Tag", "attributes": [{"name": "name", "type": "string"}],
     "relationships": [{"name": "entries", "destination": "Entry", "inverse": "tags", "toMany": true}]},
    {"name": "Shelf", "attributes": [{"name": "name", "type": "string"}],
     "relationships": [{"name": "items", "destination": "Item", "toMany": true},
                       {"name": "photos", "destination": "Photo", "toMany": true}]},
    {"name": "Item", "abstract": true, "attributes": [{"name": "label", "type": "string"}]},
    {"name": "Photo", "parent": "Item"},
    {"name": "Audio", "parent": "Item"}
  ]
})json";

class ToManyCount : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 4; ++i) {
            entries.append(graph.insert("Entry"));
            entries.last()->set("title", QStringLiteral("e%1").arg(i));
        }
        for (const char* name : { "none", "one", "three", "all" }) {
            tags.append(graph.insert("Tag"));
            tags.last()->set("name", name);
        }
        // The tags end up with 0, 1, 3 and 4 entries, and the entries with 3, 2, 2 and 1 tags.
        // Reading the join table from the wrong side, or dropping the tag without entries,
        // therefore gives visibly different numbers.
        graph.relate(entries[0], "tags", tags[1]);
        for (int i = 0; i < 3; ++i)
            graph.relate(entries[i], "tags", tags[2]);
        for (Object* e : entries)
            graph.relate(e, "tags", tags[3]);

        shelves.append(graph.insert("Shelf"));
        shelves.append(graph.insert("Shelf"));
        Object* photo = graph.insert("Photo");
        Object* audio = graph.insert("Audio");
        // The photo reaches shelf 0 through both relationships and the audio lies on both shelves,
        // so a count that mixed up relationships or shelves would come out too high.
        graph.relate(shelves[0], "items", photo);
        graph.relate(shelves[0], "items", audio);
        graph.relate(shelves[0], "photos", photo);
        graph.relate(shelves[1], "items", audio);

        db = testgraph::openMemoryDatabase();
        // Saving comes last because the tests compare these rows with the live graph. A change to
        // the graph after this point would make the two back ends disagree.
        graph.save(*db, mapping);
    }

    QString countSQL(const Expression& e, const QString& entity)
    {
        const QMResult<CompiledExpression> c
            = PredicateCompiler(mapping).compileExpression(e, graph.model().entityNamed(entity));
        // The streamed text is evaluated only when the check fails, so error() is not called on a
        // successful result.
        EXPECT_TRUE(c.ok()) << c.error().description().toStdString();
        return c.ok() ? c->sql : QString();
    }

    // The value of the count expression for every row of `entity`, by key.
    QMap<qint64, qint64> counts(const Expression& e, const QString& entity)
    {
        const EntityDescription* description = graph.model().entityNamed(entity);
        const QMResult<CompiledExpression> c = PredicateCompiler(mapping).compileExpression(e, description);
        EXPECT_TRUE(c.ok());
        if (!c.ok())
            return {};
        // The compiled fragment is spliced in as a column of a query whose outer table is aliased
        // t0, so it has to refer to the current row by that alias. Its parameters are the only
        // ones in the statement.
        QMResult<SQLiteStatement> statement
            = db->prepare(QStringLiteral("SELECT t0.Z_PK, %1 FROM %2 t0")
                              .arg(c->sql, SchemaMapping::quoted(mapping.tableName(description))));
        EXPECT_TRUE(statement.ok()) << statement.error().description().toStdString();
        QMap<qint64, qint64> out;
        if (!statement.ok() || !statement->bindAll(c->parameters).ok())
            return out;
        // A failing step ends the loop just as the end of the rows does. The map is then short of
        // keys, which the caller's comparison reports.
        for (QMResult<bool> row = statement->step(); row.ok() && *row; row = statement->step())
            out.insert(statement->columnInt64(0), statement->columnInt64(1));
        return out;
    }

    void expect(const Predicate& predicate, const QString& entity, const QList<Object*>& expected)
    {
        // Callers may list the expected objects in any order; the keys are sorted because both
        // back ends are compared as ascending key lists.
        QList<qint64> keys;
        for (Object* o : expected)
            keys.append(o->pk());
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(testgraph::fetch(*db, mapping, predicate, entity), keys)
            << "SQL: " << predicate.format().toStdString();
        EXPECT_EQ(graph.evaluate(predicate, entity), keys) << "in memory: " << predicate.format().toStdString();
    }

    QString table(const QString& entity) { return mapping.tableName(graph.model().entityNamed(entity)); }

    // Members are initialised in declaration order, and mapping is built from graph.model(), so
    // graph has to stay ahead of it.
    Graph graph { testgraph::loadModel(toManyCountModel) };
    SchemaMapping mapping { graph.model() };
    std::unique_ptr<SQLiteConnection> db;
    QList<Object*> entries, tags, shelves;
};

} // namespace

TEST_F(ToManyCount, counts_per_row_match_the_members_including_none)
{
    const QMap<qint64, qint64> perTag = counts(E::keyPath("entries").count(), "Tag");
    EXPECT_EQ(perTag,
        (QMap<qint64, qint64> {
            { tags[0]->pk(), 0 }, { tags[1]->pk(), 1 }, { tags[2]->pk(), 3 }, { tags[3]->pk(), 4 } }));
    // The other direction of the same join table.
    const QMap<qint64, qint64> perEntry = counts(E::keyPath("tags").count(), "Entry");
    // Entry 0 carries "one", "three" and "all", which makes 3; entry 3 carries only "all", which
    // makes 1.
    EXPECT_EQ(perEntry,
        (QMap<qint64, qint64> {
            { entries[0]->pk(), 3 }, { entries[1]->pk(), 2 }, { entries[2]->pk(), 2 }, { entries[3]->pk(), 1 } }));
    EXPECT_EQ(counts(E::keyPath("items").count(), "Shelf"),
        (QMap<qint64, qint64> { { shelves[0]->pk(), 2 }, { shelves[1]->pk(), 1 } }));
    // Shelf 1 holds just the audio, so its photos count is 0, and the row must still appear with
    // that 0.
    EXPECT_EQ(counts(E::keyPath("photos").count(), "Shelf"),
        (QMap<qint64, qint64> { { shelves[0]->pk(), 1 }, { shelves[1]->pk(), 0 } }));
}

TEST_F(ToManyCount, predicates_on_counts_agree_with_the_evaluator)
{
    expect(E::keyPath("entries.@count").equalTo(0), "Tag", { tags[0] });
    expect(E::keyPath("entries.@count").greaterThanOrEqualTo(3), "Tag", { tags[2], tags[3] });
    expect(E::keyPath("tags.@count").equalTo(2), "Entry", { entries[1], entries[2] });
    expect(E::keyPath("items.@count").greaterThan(1), "Shelf", { shelves[0] });
    expect(E::keyPath("photos.@count").equalTo(0), "Shelf", { shelves[1] });
    // Every entry carries "all", so each path reaches some entry. Asking only for more than 0
    // leaves open whether an entry reached through two tags counts once or twice.
    expect(
        E::keyPath("tags.entries.@count").greaterThan(0), "Entry", { entries[0], entries[1], entries[2], entries[3] });
    // Only "all" is attached to e3, so the filtered count is 1 for that tag and 0 for the other
    // three.
    expect(E::subquery(E::keyPath("entries"), "e", E::variable("e").valueForKeyPath("title").equalTo("e3"))
               .count()
               .equalTo(1),
        "Tag", { tags[3] });
}

TEST_F(ToManyCount, only_a_plain_count_over_a_whole_table_skips_the_member_rows)
{
    // memberTable is the table whose presence in the SQL is looked for. For the two-step path that
    // is the table of the entity in the middle, Tag, not of the entities being counted.
    struct Case {
        const char* name;
        Expression counted;
        QString entity;
        QString memberTable;
        bool readsMembers;
    };
    const Case cases[] = {
        { "many-to-many", E::keyPath("entries").count(), "Tag", table("Entry"), false },
        { "one-way to an abstract root", E::keyPath("items").count(), "Shelf", table("Item"), false },
        // Photo shares Item's table: only the member rows tell the kinds apart.
        { "one-way to a sub-entity", E::keyPath("photos").count(), "Shelf", table("Item"), true },
        { "subquery",
            E::subquery(E::keyPath("entries"), "e", E::variable("e").valueForKeyPath("title").equalTo("e1")).count(),
            "Tag", table("Entry"), true },
        { "two steps", E::keyPath("tags.entries").count(), "Entry", table("Tag"), true },
    };
    for (const Case& c : cases) {
        const QString sql = countSQL(c.counted, c.entity);
        // The check works on the SQL text alone and runs no query. The quoted name is searched
        // for, so that a longer table name containing it is not taken for it.
        EXPECT_EQ(sql.contains(SchemaMapping::quoted(c.memberTable)), c.readsMembers)
            << c.name << ": " << sql.toStdString();
    }
}
