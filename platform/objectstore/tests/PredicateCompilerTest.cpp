// The predicate compiler: literal user text and like patterns, rejected predicates, parameter
// numbering, and long lists.
#include "TestGraph.h"

#include "platform/objectstore/ObjectStoreError.h"
#include "platform/objectstore/model/ValueTransformer.h"
#include "platform/objectstore/sql/PredicateCompiler.h"
#include "platform/objectstore/value/TextOperators.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace platform;
using E = Expression;
using testgraph::Graph;
using testgraph::Object;

using testgraph::keysOf;

namespace {

// Texts that would do harm or match too much if any layer read them as syntax: quotes that end an
// SQL literal, the LIKE wildcards % and _, the like-pattern wildcards * and ?, a parameter marker,
// a function call, embedded NULs, and two very long strings. A new operator that handles user text
// should pass with all of these.
QStringList hostileTexts()
{
    // The explicit length 3 keeps the NUL inside "a\0b"; without it the C string would end after
    // "a".
    return {
        QStringLiteral("'); DROP TABLE \"ZENTRY\"; --"),
        QStringLiteral("\" OR 1=1 --"),
        QStringLiteral("'"),
        QStringLiteral("%"),
        QStringLiteral("_"),
        QStringLiteral("\\"),
        QStringLiteral("*"),
        QStringLiteral("?"),
        QStringLiteral("?1"),
        QStringLiteral("%_\\*?[]^$"),
        QStringLiteral("qm_match(8, 0, 'a', 'a')"),
        QString::fromUtf8("a\0b", 3),
        QString(QChar(0)),
        QString(100000, QLatin1Char('a')) + QStringLiteral("%"),
        QString(50000, QLatin1Char('\'')) + QString(50000, QLatin1Char('_')),
    };
}

} // namespace

// For each operator and each text, three answers must agree: a plain QString check over the
// titles, the rows the compiled SQL selects, and the in-memory evaluator. The SQL text must also
// stay the same for every text, so that constants reach the database as parameters only.
TEST(PredicateCompiler, matches_user_text_literally_without_changing_the_sql)
{
    Graph graph(testgraph::loadModel(testgraph::journalModelJSON()));
    const QStringList texts = hostileTexts();
    // Each text is stored once bare and once wrapped as x…y. For "'" the bare title satisfies all
    // five operators, while "x'y" satisfies CONTAINS alone, so an operator that ignores its
    // anchoring selects a row too many.
    for (const QString& text : texts) {
        graph.insert("Entry")->set("title", text);
        graph.insert("Entry")->set("title", QStringLiteral("x") + text + QStringLiteral("y"));
    }
    // These titles catch wrong matches. An unescaped "%" would also select "abc" and "", an
    // unescaped "_" would select "a", and "a\0b" cut at its NUL would become equal to "a".
    for (const char* decoy : { "abc", "", "a", "ab", "%%", "a\\b" })
        graph.insert("Entry")->set("title", QString::fromUtf8(decoy));
    const SchemaMapping mapping(graph.model());
    auto db = testgraph::openMemoryDatabase();
    // The database pointer is dereferenced from here on, so a failed open has to end the test.
    ASSERT_TRUE(db);
    graph.save(*db, mapping);
    const EntityDescription* entry = graph.model().entityNamed("Entry");
    const PredicateCompiler compiler(mapping);

    // Both members are plain function pointers, so the lambdas below cannot capture; the text has
    // to come in as an argument.
    struct Shape {
        const char* label;
        Predicate (*make)(const QString&);
        // States the expected answer with QString operations alone, so a mistake shared by the SQL
        // and the evaluator still shows.
        bool (*oracle)(const QString& title, const QString& text);
    };
    // The case-insensitive suffix check lowers both sides, so its oracle folds the title as well
    // as the text. The IN list has a single member, which makes its oracle plain equality.
    const Shape shapes[] = {
        { "==", [](const QString& t) { return E::keyPath("title").equalTo(t); },
            [](const QString& title, const QString& text) { return title == text; } },
        { "CONTAINS", [](const QString& t) { return E::keyPath("title").contains(t); },
            [](const QString& title, const QString& text) { return title.contains(text); } },
        { "BEGINSWITH", [](const QString& t) { return E::keyPath("title").beginsWith(t); },
            [](const QString& title, const QString& text) { return title.startsWith(text); } },
        { "ENDSWITH[c]",
            [](const QString& t) { return E::keyPath("title").endsWith(t, ComparisonOption::CaseInsensitive); },
            [](const QString& title, const QString& text) { return title.toLower().endsWith(text.toLower()); } },
        { "IN", [](const QString& t) { return E::keyPath("title").in(QStringList { t }); },
            [](const QString& title, const QString& text) { return title == text; } },
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.label);
        // Starts empty for each shape because different operators have different SQL; only texts
        // under the same operator are compared.
        QString firstSQL;
        for (const QString& text : texts) {
            const Predicate predicate = shape.make(text);
            const QMResult<CompiledPredicate> compiled = compiler.compile(predicate, entry);
            ASSERT_TRUE(compiled.ok());
            // The first text sets the reference, and each later one must compile to the identical
            // string.
            if (firstSQL.isEmpty())
                firstSQL = compiled->sql;
            EXPECT_EQ(compiled->sql, firstSQL) << "constants must never change the SQL text";
            // One parameter also holds for IN, since its list has one member. The
            // 100,001-character text is bound whole and not split up.
            ASSERT_EQ(compiled->parameters.size(), 1);
            // Only the first text contains DROP, so a hit here means that a constant was written
            // into the SQL.
            EXPECT_FALSE(compiled->sql.contains(QStringLiteral("DROP")));

            // Built by walking the objects in the order the graph returns them. The comparisons
            // below are between lists, so the SQL and the evaluator must agree on order as well as
            // on members.
            QList<Object*> expected;
            for (Object* o : graph.objectsOf("Entry")) {
                if (shape.oracle(o->get("title").toString(), text))
                    expected.append(o);
            }
            const QList<qint64> fromSQL = testgraph::fetch(*db, mapping, predicate, "Entry");
            // The failure message shows 40 characters at most, because some texts are 100,000
            // characters long.
            EXPECT_EQ(fromSQL, keysOf(expected)) << text.left(40).toStdString();
            EXPECT_EQ(graph.evaluate(predicate, "Entry"), keysOf(expected)) << text.left(40).toStdString();
        }
    }

    // The database is intact.
    auto count = db->prepare(QStringLiteral("SELECT COUNT(*) FROM ZENTRY"));
    ASSERT_TRUE(count.ok());
    // A column can be read only after a step that yields a row. valueOr(false) turns a failed step
    // into false, so an error stops the test here as well.
    ASSERT_TRUE(count->step().valueOr(false));
    // With 15 texts stored twice and 6 further titles, 36 rows are expected.
    EXPECT_EQ(count->columnInt64(0), graph.objectsOf("Entry").size());
}

// The same characters are used as an escaped pattern and as a raw one, so the difference in the
// rows comes from escapedLikePattern alone.
TEST(PredicateCompiler, escaped_like_patterns_match_literally)
{
    Graph graph(testgraph::loadModel(testgraph::journalModelJSON()));
    Object* literal = graph.insert("Entry");
    literal->set("title", "100% *done*?");
    // Matches the raw pattern: each * takes an "x" and ? takes the "!". The percent sign is an
    // ordinary character in these patterns, so it has to be present in the title.
    graph.insert("Entry")->set("title", "100% xdonex!");
    const SchemaMapping mapping(graph.model());
    auto db = testgraph::openMemoryDatabase();
    graph.save(*db, mapping);

    // After escaping, * and ? stand for themselves, so only the title that contains them is left,
    // in SQL and in memory alike.
    const Predicate escaped = E::keyPath("title").like(escapedLikePattern("100% *done*?"));
    EXPECT_EQ(testgraph::fetch(*db, mapping, escaped, "Entry"), QList<qint64> { literal->pk() });
    EXPECT_EQ(graph.evaluate(escaped, "Entry"), QList<qint64> { literal->pk() });
    // Unescaped, the pattern selects both rows, since * and ? also match the literal characters
    // "*" and "?" of the first title.
    const Predicate wild = E::keyPath("title").like("100% *done*?");
    EXPECT_EQ(testgraph::fetch(*db, mapping, wild, "Entry").size(), 2);
}

// A predicate that cannot be turned into SQL must come back as an error with a message that names
// the problem, not as SQL that fails later or selects the wrong rows.
TEST(PredicateCompiler, rejects_predicates_the_store_cannot_run)
{
    const ManagedObjectModel model = testgraph::loadModel(testgraph::journalModelJSON());
    // Loaded from the same JSON, so its entities have the same names but are different objects
    // from those the mapping was built on.
    const ManagedObjectModel other = testgraph::loadModel(testgraph::journalModelJSON());
    const SchemaMapping mapping(model);
    const PredicateCompiler compiler(mapping);
    const EntityDescription* entry = model.entityNamed("Entry");
    struct Case {
        const char* label;
        Predicate predicate;
        // A fragment that must occur in the error's description; the rest of the wording is free
        // to change.
        const char* message;
    };
    // The messages name the place where resolving stopped. "journal.nope" fails at entity
    // "Journal", not at Entry where the path began, and "colour" inside the SUBQUERY is looked up
    // on Tag, the entity its variable ranges over. For to-many paths the cases separate a
    // comparison without ANY, ALL or NONE from a @count placed on something that is no collection.
    const Case cases[] = {
        { "unknown key", E::keyPath("nope").equalTo(1), "no property \"nope\"" },
        { "unknown key behind a to-one", E::keyPath("journal.nope").equalTo(1), "entity \"Journal\" has no property" },
        { "transient attribute", E::keyPath("scratch").equalTo("x"), "transient attribute \"scratch\"" },
        { "to-many compared directly", E::keyPath("tags.name").equalTo("x"), "ANY, ALL or NONE" },
        { "to-many object compared directly", E::keyPath("tags").equalTo(nullptr), "ANY, ALL or NONE" },
        { "key after an attribute", E::keyPath("title.size").equalTo(1), "cannot be followed" },
        { "@count of an attribute", E::keyPath("title.@count").equalTo(1), "is not a collection" },
        { "@count of a to-one", E::keyPath("journal.@count").equalTo(1), "is not a collection" },
        { "@count of to-many attribute values", E::keyPath("tags.name.@count").equalTo(1),
            "does not end in a to-many" },
        { "operator in the middle", E::keyPath("tags.@sum.weight").any().equalTo(1), "\"@sum\" cannot appear" },
        { "IN without a collection", E::keyPath("title").in("abc"), "IN needs a collection" },
        { "IN over a key path", E::keyPath("title").in(E::keyPath("body")), "constant collection" },
        { "SUBQUERY not counted", E::subquery(E::keyPath("tags"), "t", Predicate()).any().equalTo(1), "append @count" },
        { "key path from a constant",
            Predicate::comparison(E(5).valueForKeyPath("x"), PredicateOperatorType::EqualTo, E(1)),
            "must start at SELF or a variable" },
        { "error inside a SUBQUERY",
            E::subquery(E::keyPath("tags"), "t", E::variable("t").valueForKeyPath("colour").equalTo(1))
                .count()
                .greaterThan(0),
            "entity \"Tag\" has no property \"colour\"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QMResult<CompiledPredicate> compiled = compiler.compile(c.predicate, entry);
        // The streamed SQL is evaluated only when the assertion fails, which is exactly when the
        // result holds a value to read.
        ASSERT_FALSE(compiled.ok()) << compiled->sql.toStdString();
        // Every case shares this domain and code, so only the message below tells one rejection
        // from another.
        EXPECT_TRUE(compiled.error().is(ObjectStoreErrorDomain, PredicateInvalidError));
        EXPECT_TRUE(compiled.error().localizedDescription().contains(QString::fromUtf8(c.message)))
            << compiled.error().localizedDescription().toStdString();
    }
    // Having an entity called "Entry" is not enough: the description must belong to the model
    // behind the mapping, or the compile is refused.
    const QMResult<CompiledPredicate> foreign = compiler.compile(Predicate(), other.entityNamed("Entry"));
    ASSERT_FALSE(foreign.ok());
    EXPECT_TRUE(foreign.error().is(ObjectStoreErrorDomain, PredicateInvalidError));
    // An alias becomes part of the SQL text and cannot be bound as a parameter, so anything beyond
    // a plain name has to be refused before it is written there.
    const QMResult<CompiledPredicate> badAlias = compiler.compile(Predicate(), entry, "t0 WHERE 1; DROP TABLE ZENTRY");
    ASSERT_FALSE(badAlias.ok());
    EXPECT_TRUE(badAlias.error().is(ObjectStoreErrorDomain, PredicateInvalidError));
}

// A caller may put the compiled condition into a larger statement that has parameters of its own.
// Numbering from a given start keeps the two sets apart.
TEST(PredicateCompiler, numbers_parameters_from_the_given_start)
{
    Graph graph(testgraph::loadModel(testgraph::journalModelJSON()));
    QList<Object*> entries;
    // The entries get the counts 0 to 4, so the index of an entry is also its count.
    for (int i = 0; i < 5; ++i) {
        entries.append(graph.insert("Entry"));
        entries.last()->set("count", i);
    }
    const SchemaMapping mapping(graph.model());
    auto db = testgraph::openMemoryDatabase();
    graph.save(*db, mapping);

    // count >= 1 AND count != 3, placed after two parameters of the caller.
    const Predicate predicate = E::keyPath("count").greaterThanOrEqualTo(1) && E::keyPath("count").notEqualTo(3);
    // The alias must be the one the FROM clause below gives the table, and the start must be one
    // past the caller's last parameter. Here ?1 and ?2 are the caller's, so the two constants take
    // ?3 and ?4.
    const auto compiled = PredicateCompiler(mapping).compile(predicate, graph.model().entityNamed("Entry"), "t0", 3);
    ASSERT_TRUE(compiled.ok());
    EXPECT_TRUE(compiled->sql.contains("?3") && compiled->sql.contains("?4"));
    EXPECT_FALSE(compiled->sql.contains("?1"));
    // The parentheses around the inserted condition matter once it contains OR, since AND binds
    // tighter and the caller's key range would otherwise cover only a part of it.
    auto statement = db->prepare(
        QStringLiteral("SELECT Z_PK FROM ZENTRY t0 WHERE t0.Z_PK >= ?1 AND t0.Z_PK <= ?2 AND (%1) ORDER BY Z_PK")
            .arg(compiled->sql));
    ASSERT_TRUE(statement.ok());
    // The caller's values are bound from 1 and the compiled ones from 3. That second start has to
    // equal the one given to compile, or values land on the wrong markers.
    ASSERT_TRUE(statement->bindAll({ entries[1]->pk(), entries[4]->pk() }).ok());
    ASSERT_TRUE(statement->bindAll(compiled->parameters, 3).ok());
    QList<qint64> keys;
    while (statement->step().valueOr(false))
        keys.append(statement->columnInt64(0));
    // The key range keeps counts 1 to 4 and the condition then drops 3, which leaves entries 1, 2
    // and 4.
    EXPECT_EQ(keys, (QList<qint64> { entries[1]->pk(), entries[2]->pk(), entries[4]->pk() }));
}

// Each case checks two things: the number of parameters, which shows how the list was passed, and
// the rows, which must not depend on that choice.
TEST(PredicateCompiler, long_lists_of_keys_numbers_and_texts_select_what_short_lists_do)
{
    // Long lists travel as one parameter; short ones as one per member. Both
    // must agree with the evaluator, nulls and negation included.
    Graph graph(testgraph::loadModel(testgraph::journalModelJSON()));
    QList<Object*> entries;
    QList<Object*> tags;
    for (int i = 0; i < 12; ++i)
        tags.append(graph.insert("Tag"));
    // Every seventh entry has no count and every eleventh no title, so null handling is exercised
    // on many rows. Titles repeat after 150 entries: 1 and 151 are both "T1". Entry 5 carries
    // quotes, a backslash, control characters and an emoji, which must survive inside a list
    // passed as one parameter.
    for (int i = 0; i < 300; ++i) {
        Object* entry = graph.insert("Entry");
        if (i % 7 != 0)
            entry->set("count", i % 50);
        // Some titles repeat, some are missing, and one is no plain ASCII.
        if (i % 11 != 0)
            entry->set("title",
                i == 5 ? QStringLiteral("caf\u00e9 \"\\ \U0001F600\t\x01") : QStringLiteral("T%1").arg(i % 150));
        // Tags are dealt out in turn, 25 entries each. Every third entry therefore reaches only
        // tags 0, 3, 6 and 9, so the ANY case has 4 of 12 tags to find.
        graph.relate(entry, "tags", tags[i % tags.size()]);
        entries.append(entry);
    }
    const SchemaMapping mapping(graph.model());
    auto db = testgraph::openMemoryDatabase();
    ASSERT_TRUE(db);
    graph.save(*db, mapping);
    const EntityDescription* entryEntity = graph.model().entityNamed("Entry");
    const EntityDescription* tagEntity = graph.model().entityNamed("Tag");
    const PredicateCompiler compiler(mapping);

    QList<ManagedObjectID> everyThirdEntry;
    // Indices 0, 3, up to 297 give 100 keys.
    for (qsizetype i = 0; i < entries.size(); i += 3)
        everyThirdEntry.append(entries[i]->objectID());
    // A null followed by 100 even numbers. Multiples of 20 are stored as qint64 and the others as
    // int, so the list mixes integer types and must still be treated as one list of numbers.
    QVariantList numbersWithNull { QVariant() };
    for (int n = 0; n < 200; n += 2)
        numbersWithNull.append(n % 20 == 0 ? QVariant(qint64(n)) : QVariant(n));
    // Five keys stay on the short side, where each member has its own parameter.
    QList<ManagedObjectID> shortList = everyThirdEntry.mid(0, 5);
    // Holds 77 texts after the null. The lower-case "t3" is a trap: "T3" is a stored title but not
    // a member, so the exact comparison must leave it out while the case-folded one selects it.
    QVariantList titlesWithNull { QVariant(), QStringLiteral("caf\u00e9 \"\\ \U0001F600\t\x01"), QStringLiteral("t3") };
    for (int n = 0; n < 150; n += 2)
        titlesWithNull.append(QStringLiteral("T%1").arg(n));
    const QVariantList titles = titlesWithNull.mid(1);
    // One number among the texts is enough to rule out the single parameter. It cannot equal a
    // title and gets no parameter, so 78 members give 77.
    QVariantList titlesAndANumber = titles;
    titlesAndANumber.append(7);

    struct Case {
        const char* label;
        Predicate predicate;
        const EntityDescription* entity;
        // 1 means that the whole list travels together; any other value counts the members that
        // are listed one by one.
        qsizetype parameters;
    };
    // A null member does not add a parameter, with or without negation. Folding case keeps 77
    // separate parameters although the same list takes one when compared exactly, so length alone
    // does not decide the form.
    const Case cases[] = {
        { "SELF IN 100 keys", E::evaluatedObject().in(everyThirdEntry), entryEntity, 1 },
        { "NOT SELF IN 100 keys", !E::evaluatedObject().in(everyThirdEntry), entryEntity, 1 },
        { "count IN 100 numbers and a null", E::keyPath("count").in(numbersWithNull), entryEntity, 1 },
        { "NOT count IN 100 numbers and a null", !E::keyPath("count").in(numbersWithNull), entryEntity, 1 },
        { "ANY entries IN 100 keys", E::keyPath("entries").any().in(everyThirdEntry), tagEntity, 1 },
        { "SELF IN 5 keys", E::evaluatedObject().in(shortList), entryEntity, 5 },
        { "title IN 77 texts", E::keyPath("title").in(titles), entryEntity, 1 },
        { "title IN 77 texts and a null", E::keyPath("title").in(titlesWithNull), entryEntity, 1 },
        { "NOT title IN 77 texts and a null", !E::keyPath("title").in(titlesWithNull), entryEntity, 1 },
        { "title IN texts and a number", E::keyPath("title").in(titlesAndANumber), entryEntity, 77 },
        { "title IN 77 texts, case folded", E::keyPath("title").in(titles, ComparisonOption::CaseInsensitive),
            entryEntity, 77 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QMResult<CompiledPredicate> compiled = compiler.compile(c.predicate, c.entity);
        ASSERT_TRUE(compiled.ok());
        EXPECT_EQ(compiled->parameters.size(), c.parameters) << compiled->sql.left(200).toStdString();
        const QString name = c.entity->name();
        const QList<qint64> expected = graph.evaluate(c.predicate, name);
        // Guards against a case in which SQL and evaluator agree only because neither selects
        // anything.
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(testgraph::fetch(*db, mapping, c.predicate, name), expected);
    }
}
