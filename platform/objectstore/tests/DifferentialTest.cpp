// Random predicates over a random object graph must select the same objects
// through the SQL compiler (run on a real in-memory SQLite database) and
// through the in-memory evaluator.

#include "TestGraph.h"

#include "platform/objectstore/predicate/Predicate.h"
#include "platform/objectstore/value/Values.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QUrl>
#include <QUuid>

#include <random>

using namespace platform;
using testgraph::Graph;
using testgraph::Object;

namespace {

// Generates random graphs and predicates from fixed seeds and compares two evaluations of each
// predicate. shapes() lists the key paths that each entity offers and the kind of value they
// yield, and Generator draws from it to build predicate trees. randomGraph fills its objects from
// the same Generator, so constants in predicates often meet equal stored values. The test saves
// each graph to a database, fetches keys through SQL and compares them with the in-memory result.
// Each Generator has one random engine, so adding or moving a draw changes what it produces
// afterwards.
struct Slot {
    QString path; // relative to the base; empty = the base object itself
    ValueKind kind;
    QString entity; // for Object slots
};

// What the generator may refer to from an object of each entity.
struct EntityShape {
    // Paths that yield at most one value per object, including those that go through the to-one
    // journal.
    QList<Slot> scalars;
    // Paths that cross a to-many relationship and so yield a value per related object; these are
    // used with ANY, ALL, NONE and IN.
    QList<Slot> collections;
    // To-many paths without a suffix; leaf() appends ".@count" to them.
    QStringList countable;
    QList<std::pair<QString, QString>> subqueryCollections; // path, element entity
};

const QHash<QString, EntityShape>& shapes()
{
    // Flags such as starred and hidden are listed as Number, and the number constants include true
    // and false to match them. Each list needs at least one element, because oneOf() cannot pick
    // from an empty one.
    static const QHash<QString, EntityShape> table {
        { QStringLiteral("Entry"),
            { { { "title", ValueKind::String, {} }, { "body", ValueKind::String, {} },
                  { "count", ValueKind::Number, {} }, { "score", ValueKind::Number, {} },
                  { "starred", ValueKind::Number, {} }, { "created", ValueKind::Date, {} },
                  { "link", ValueKind::URL, {} }, { "payload", ValueKind::Data, {} }, { "ident", ValueKind::UUID, {} },
                  { "journal.name", ValueKind::String, {} }, { "journal.hidden", ValueKind::Number, {} },
                  { "title.length", ValueKind::Number, {} }, { "body.length", ValueKind::Number, {} },
                  { "journal.name.length", ValueKind::Number, {} }, { "journal", ValueKind::Object, "Journal" },
                  { "", ValueKind::Object, "Entry" } },
                { { "tags.name", ValueKind::String, {} }, { "tags.name.length", ValueKind::Number, {} },
                    { "tags.weight", ValueKind::Number, {} }, { "tags", ValueKind::Object, "Tag" },
                    { "tags.entries.title", ValueKind::String, {} }, { "tags.entries", ValueKind::Object, "Entry" },
                    { "journal.entries.count", ValueKind::Number, {} },
                    { "journal.entries.title", ValueKind::String, {} } },
                { "tags", "journal.entries", "tags.entries" },
                { { "tags", "Tag" }, { "journal.entries", "Entry" } } } },
        { QStringLiteral("Tag"),
            { { { "name", ValueKind::String, {} }, { "name.length", ValueKind::Number, {} },
                  { "weight", ValueKind::Number, {} }, { "", ValueKind::Object, "Tag" } },
                { { "entries.title", ValueKind::String, {} }, { "entries.title.length", ValueKind::Number, {} },
                    { "entries.count", ValueKind::Number, {} }, { "entries", ValueKind::Object, "Entry" },
                    { "entries.journal.name", ValueKind::String, {} },
                    { "entries.journal", ValueKind::Object, "Journal" } },
                { "entries", "entries.tags" }, { { "entries", "Entry" } } } },
        { QStringLiteral("Journal"),
            { { { "name", ValueKind::String, {} }, { "name.length", ValueKind::Number, {} },
                  { "hidden", ValueKind::Number, {} }, { "", ValueKind::Object, "Journal" } },
                { { "entries.title", ValueKind::String, {} }, { "entries.tags.name", ValueKind::String, {} },
                    { "entries.tags", ValueKind::Object, "Tag" }, { "entries.score", ValueKind::Number, {} } },
                { "entries", "entries.tags" }, { { "entries", "Entry" }, { "entries.tags", "Tag" } } } },
    };
    return table;
}

// A place key paths can start from: SELF or a SUBQUERY variable.
struct Base {
    QString variable; // empty = SELF
    QString entity;

    // An empty path stands for the base object itself. With variable "x1" the path "name" gives
    // the name of the object bound to x1, while an empty variable starts from SELF.
    Expression at(const QString& path) const
    {
        const Expression root = variable.isEmpty() ? Expression::evaluatedObject() : Expression::variable(variable);
        return path.isEmpty() ? root : root.valueForKeyPath(path);
    }
};

class Generator {
public:
    Generator(const Graph& graph, unsigned seed)
        : m_graph(graph)
        , m_rng(seed)
    {
    }

    // Gives 0 to n - 1, so n must be at least 1. A seed repeats its sequence with the same
    // standard library, but uniform_int_distribution may map the engine's output differently in
    // another one.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    // pick(100) gives 0 to 99, so 0 percent is never true and 100 percent is always true.
    bool chance(int percent) { return pick(100) < percent; }
    // The list must not be empty. The result refers into the list, so a caller that passes a
    // temporary list has to copy the element within the same statement.
    template <typename T> const T& oneOf(const QList<T>& list) { return list.at(pick(static_cast<int>(list.size()))); }

    QString text()
    {
        // Fragments on which two text implementations tend to differ: one letter in composed and
        // decomposed form, letters whose upper case is longer or depends on the language,
        // wildcards of SQL and of LIKE patterns, quotes, a backslash, a character outside the
        // 16-bit range and an embedded NUL.
        static const QStringList fragments { "a", "A", "b", "\u00e9", "\u00c9", "e\u0301", "E\u0301", "\u00df", "SS",
            "ss", "\u0130", "i", "\u0131", "Stra\u00dfe", "STRASSE", "r\u00e9sum\u00e9", "Resume", "na\u00efve",
            "NAIVE", "%", "_", "*", "?", "\\", "'", "\"", "x y", "\U0001F600", QString(QChar(0)), "\u03a9", "\u03c9",
            "\u01c5", "\u01c6" };
        QString out;
        // Zero to three fragments, so about one text in four is empty.
        const int parts = pick(4);
        for (int i = 0; i < parts; ++i)
            out += oneOf(fragments);
        return out;
    }

    QString likePattern()
    {
        QString p = text();
        const int edits = pick(3);
        for (int i = 0; i < edits; ++i) {
            const QString wildcard = chance(50) ? QStringLiteral("*") : QStringLiteral("?");
            // The + 1 lets a wildcard land at the very end and keeps the range valid for an empty
            // text. Positions count UTF-16 units, so one can also fall between a letter and its
            // combining accent.
            p.insert(pick(static_cast<int>(p.size()) + 1), wildcard);
        }
        return p;
    }

    QVariant value(ValueKind kind, const QString& entity = {})
    {
        // 9007199254740993 is 2^53 + 1, which a double cannot hold. Converted to double it becomes
        // 9007199254740992.0, also in the list, so a back end that compares through doubles would
        // call the two equal. The pairs 3 and 3.0 or 0 and 0.0 check that integers and doubles do
        // compare as numbers.
        static const QList<QVariant> numbers { QVariant::fromValue<qint64>(-2), QVariant::fromValue<qint64>(0),
            QVariant::fromValue<qint64>(1), QVariant::fromValue<qint64>(3), QVariant::fromValue<qint64>(2147483647),
            QVariant::fromValue<qint64>(9007199254740993LL), QVariant(-1.5), QVariant(0.0), QVariant(0.5),
            QVariant(2.0), QVariant(3.0), QVariant(9007199254740992.0), QVariant(1e300), QVariant(true),
            QVariant(false) };
        // Two of the dates lie one millisecond apart, which catches a loss of precision, and one
        // lies before 1970.
        static const QList<QVariant> dates { QDateTime::fromMSecsSinceEpoch(0, Qt::UTC),
            QDateTime::fromMSecsSinceEpoch(1700000000123LL, Qt::UTC),
            QDateTime::fromMSecsSinceEpoch(1700000000124LL, Qt::UTC),
            QDateTime::fromMSecsSinceEpoch(-86400000LL * 365, Qt::UTC) };
        // The first and last URL differ only in case, which makes the comparison options matter.
        static const QList<QVariant> urls { QUrl("https://example.com/a"), QUrl("https://example.com/b?q=1"),
            QUrl("file:///tmp/x%20y"), QUrl("HTTPS://EXAMPLE.COM/A") };
        // The length is given for the blob that starts with a zero byte, since the constructor
        // would otherwise stop there and make it empty.
        static const QList<QVariant> blobs { QByteArray(""), QByteArray("\x00\x01", 2), QByteArray("abc"),
            QByteArray("\xff") };
        static const QList<QVariant> uuids { QUuid(), QUuid("{6f1b2a3c-0000-4000-8000-000000000001}"),
            QUuid("{ffffffff-0000-4000-8000-000000000002}") };
        switch (kind) {
        case ValueKind::String:
            return text();
        case ValueKind::Number:
            return oneOf(numbers);
        case ValueKind::Date:
            return oneOf(dates);
        case ValueKind::URL:
            return oneOf(urls);
        case ValueKind::Data:
            return oneOf(blobs);
        case ValueKind::UUID:
            return oneOf(uuids);
        case ValueKind::Object: {
            // Of ten rolls, 0 makes a permanent ID from the number 999, 1 a new temporary ID, and
            // 2 takes an object of a randomly chosen entity, which may be the wrong one. The other
            // seven take an object of the requested entity.
            const int roll = pick(10);
            if (roll == 0)
                return QVariant::fromValue(ManagedObjectID::permanent(entity, 999));
            if (roll == 1)
                return QVariant::fromValue(ManagedObjectID::temporary(entity));
            const QString from = roll == 2 ? oneOf(QList<QString> { "Journal", "Entry", "Tag" }) : entity;
            // The graph must already hold objects of this entity, or oneOf() has nothing to pick.
            // randomGraph keeps to this by asking only for attribute kinds while it fills the
            // graph.
            const QList<Object*> objects = m_graph.objectsOf(from);
            return QVariant::fromValue(oneOf(objects)->objectID());
        }
        default:
            return QVariant();
        }
    }

    // A constant for comparing with `kind`: usually of that kind, sometimes
    // null or of another kind.
    QVariant constantFor(ValueKind kind, const QString& entity)
    {
        static const QList<ValueKind> kinds { ValueKind::String, ValueKind::Number, ValueKind::Date, ValueKind::URL,
            ValueKind::Data, ValueKind::UUID };
        // Rolls 0 to 7 give null, 8 to 15 a value of a randomly drawn kind, which may be the right
        // one again, and the other 84 the requested kind.
        const int roll = pick(100);
        if (roll < 8)
            return QVariant();
        if (roll < 16)
            return value(oneOf(kinds), QStringLiteral("Entry"));
        return value(kind, entity);
    }

    PredicateOperatorType op(ValueKind kind)
    {
        // In is left out because it needs a collection on the right-hand side; leaf() chooses it
        // separately.
        static const QList<PredicateOperatorType> ordering { PredicateOperatorType::EqualTo,
            PredicateOperatorType::NotEqualTo, PredicateOperatorType::LessThan,
            PredicateOperatorType::LessThanOrEqualTo, PredicateOperatorType::GreaterThan,
            PredicateOperatorType::GreaterThanOrEqualTo };
        static const QList<PredicateOperatorType> text { PredicateOperatorType::BeginsWith,
            PredicateOperatorType::EndsWith, PredicateOperatorType::Contains, PredicateOperatorType::Like };
        // Strings and URLs get a text operator half of the time. Other kinds get one in 5 percent
        // of cases, so that both back ends must also agree on operators that do not fit the value.
        if ((kind == ValueKind::String || kind == ValueKind::URL) ? chance(50) : chance(5))
            return oneOf(text);
        return oneOf(ordering);
    }

    ComparisonOptions options(ValueKind kind)
    {
        // Kinds without text still get options in one case in ten, to check that both back ends
        // treat them alike there.
        if (kind != ValueKind::String && kind != ValueKind::URL && !chance(10))
            return {};
        return ComparisonOptions::fromInt(pick(4));
    }

    QVariant rhsFor(PredicateOperatorType o, ValueKind kind, const QString& entity)
    {
        // The cases that miss these rolls end in constantFor(), so text operators also meet nulls,
        // numbers and dates.
        if (o == PredicateOperatorType::Like && chance(85))
            return likePattern();
        if (isTextOperator(o) && chance(85))
            return text();
        return constantFor(kind, entity);
    }

    QVariantList collectionFor(ValueKind kind, const QString& entity)
    {
        QVariantList members;
        // Zero to four members. Empty collections, nulls, repeated values and mixed kinds can all
        // occur.
        const int n = pick(5);
        for (int i = 0; i < n; ++i)
            members.append(constantFor(kind, entity));
        return members;
    }

    Predicate predicate(const QList<Base>& scope, int depth)
    {
        // Depth 0 forces a leaf, which ends the recursion through NOT, AND and OR; above that, 45
        // percent become leaves early.
        if (depth <= 0 || chance(45))
            return leaf(scope, depth);
        // Rolls 0 and 1 give NOT, 2 to 5 AND, and 6 to 9 OR.
        const int roll = pick(10);
        if (roll < 2)
            return Predicate::notPredicate(predicate(scope, depth - 1));
        QList<Predicate> members;
        const int n = pick(4); // 0 members: empty AND / OR
        for (int i = 0; i < n; ++i)
            members.append(predicate(scope, depth - 1));
        return roll < 6 ? Predicate::andPredicate(members) : Predicate::orPredicate(members);
    }

    Predicate leaf(const QList<Base>& scope, int depth)
    {
        // Inside a subquery most leaves test the innermost variable. The others may refer to an
        // outer variable or to SELF, which makes the subquery depend on the row around it.
        const Base& base = scope.size() > 1 && chance(70) ? scope.last() : oneOf(scope);
        // Indexing a const QHash returns a copy, which this reference keeps alive until the
        // function ends. An entity missing from the table would give an empty shape with nothing
        // to pick from.
        const EntityShape& shape = shapes()[base.entity];
        // Each test below checks only its upper bound, so the branches must stay in ascending
        // order. A roll of 40 passes 3 and 33 and lands in the key path against key path case,
        // which covers 33 to 42.
        const int roll = pick(100);

        if (roll < 3)
            return chance(50) ? Predicate::truePredicate() : Predicate::falsePredicate();
        if (roll < 33) { // key path vs constant (or a substitution variable)
            const Slot& slot = oneOf(shape.scalars);
            const PredicateOperatorType o = op(slot.kind);
            // The variable is chosen without regard to the slot's kind, and variables() may leave
            // it without a value.
            Expression rhs = chance(10) ? Expression::variable(chance(50) ? "v1" : "v2")
                                        : Expression::constant(rhsFor(o, slot.kind, slot.entity));
            return Predicate::comparison(base.at(slot.path), o, rhs, randomScalarModifier(), options(slot.kind));
        }
        if (roll < 43) { // key path vs key path, possibly across scopes
            const Base& other = oneOf(scope);
            const Slot& a = oneOf(shape.scalars);
            // Slots of the same kind always qualify, others in 15 percent of cases, so most
            // comparisons make sense but some mix kinds.
            QList<Slot> candidates;
            for (const Slot& s : shapes()[other.entity].scalars) {
                if (s.kind == a.kind || chance(15))
                    candidates.append(s);
            }
            // The list can be empty: a Date slot of Entry compared with a Journal finds no Date
            // there, and unless another slot got in by chance, one is picked from the whole list.
            const Slot& b = candidates.isEmpty() ? oneOf(shapes()[other.entity].scalars) : oneOf(candidates);
            return Predicate::comparison(
                base.at(a.path), op(a.kind), other.at(b.path), ComparisonModifier::Direct, options(a.kind));
        }
        if (roll < 63) { // ANY / ALL / NONE over a to-many
            const Slot& slot = oneOf(shape.collections);
            static const QList<ComparisonModifier> modifiers { ComparisonModifier::Any, ComparisonModifier::All,
                ComparisonModifier::None };
            // In needs a collection on the right and the other operators a single constant, so the
            // operator is settled before the right-hand side is built.
            const PredicateOperatorType o = chance(15) ? PredicateOperatorType::In : op(slot.kind);
            const Expression rhs = o == PredicateOperatorType::In
                ? Expression(collectionFor(slot.kind, slot.entity))
                : Expression::constant(rhsFor(o, slot.kind, slot.entity));
            return Predicate::comparison(base.at(slot.path), o, rhs, oneOf(modifiers), options(slot.kind));
        }
        if (roll < 73) { // IN over a scalar
            const Slot& slot = oneOf(shape.scalars);
            return Predicate::comparison(base.at(slot.path), PredicateOperatorType::In,
                Expression(collectionFor(slot.kind, slot.entity)), ComparisonModifier::Direct, options(slot.kind));
        }
        if (roll < 85) { // @count
            const QString& path = oneOf(shape.countable);
            return Predicate::comparison(base.at(path + QStringLiteral(".@count")), op(ValueKind::Number),
                Expression(static_cast<qint64>(pick(4))));
        }
        // SUBQUERY(collection, $x, ...).@count
        const auto& [path, element] = oneOf(shape.subqueryCollections);
        // The number of enclosing scopes makes the name unique along the nesting: the outermost
        // subquery uses x1 and one inside it x2, so an inner variable does not hide an outer one.
        const QString variable = QStringLiteral("x%1").arg(scope.size());
        QList<Base> inner = scope;
        inner.append(Base { variable, element });
        // Caps the condition at one level of NOT, AND or OR, so depth 3 gives 1 and depth 0 gives
        // -1, a single leaf. That leaf may be a subquery again, so such nesting ends by chance, at
        // 15 in 100 per level, and not by depth.
        const Predicate condition = predicate(inner, std::min(depth - 1, 1));
        return Predicate::comparison(Expression::subquery(base.at(path), variable, condition).count(),
            op(ValueKind::Number), Expression(static_cast<qint64>(pick(3))));
    }

    ComparisonModifier randomScalarModifier()
    {
        // ANY/ALL/NONE on a scalar act on a one-element collection.
        const int roll = pick(20);
        if (roll == 0)
            return ComparisonModifier::Any;
        if (roll == 1)
            return ComparisonModifier::None;
        return ComparisonModifier::Direct;
    }

    QVariantMap variables()
    {
        QVariantMap map;
        // Each variable is missing in about 30 percent of the maps, so predicates with an unbound
        // variable are compared as well.
        if (chance(70))
            map.insert(QStringLiteral("v1"), constantFor(ValueKind::String, {}));
        if (chance(70))
            map.insert(QStringLiteral("v2"), constantFor(ValueKind::Number, {}));
        return map;
    }

    // Values with nulls in every attribute.
    QVariant attributeValue(ValueKind kind, int nullPercent = 15)
    {
        if (chance(nullPercent))
            return QVariant();
        return value(kind);
    }

private:
    // Held by reference, so the graph must outlive the generator, and objects added later can be
    // picked too.
    const Graph& m_graph;
    std::mt19937 m_rng;
};

Graph randomGraph(unsigned seed)
{
    Graph graph(testgraph::loadModel(testgraph::journalModelJSON()));
    Generator g(graph, seed);
    QList<Object*> journals, entries, tags;
    for (int i = 0; i < 4; ++i) {
        Object* j = graph.insert("Journal");
        j->set("name", g.attributeValue(ValueKind::String));
        j->set("hidden", g.chance(15) ? QVariant() : QVariant(g.chance(50)));
        journals.append(j);
    }
    for (int i = 0; i < 7; ++i) {
        Object* t = graph.insert("Tag");
        t->set("name", g.attributeValue(ValueKind::String));
        // Weights run from -1 to 3 and so overlap the number constants and the small integers that
        // counts are compared with.
        t->set("weight", g.chance(15) ? QVariant() : QVariant::fromValue<qint64>(g.pick(5) - 1));
        tags.append(t);
    }
    // Overwrites the last tag's weight with 2^53 + 1, so that the large constants meet a stored
    // integer that a double cannot hold.
    tags.last()->set("weight", QVariant::fromValue<qint64>(9007199254740993LL));
    for (int i = 0; i < 24; ++i) {
        Object* e = graph.insert("Entry");
        e->set("title", g.attributeValue(ValueKind::String));
        e->set("body", g.attributeValue(ValueKind::String));
        e->set("count", g.chance(15) ? QVariant() : QVariant::fromValue<qint64>(g.pick(6) - 2));
        e->set(
            "score", g.chance(15) ? QVariant() : QVariant(g.oneOf(QList<double> { -1.5, 0.0, 0.5, 2.0, 3.0, 1e300 })));
        e->set("starred", g.chance(15) ? QVariant() : QVariant(g.chance(50)));
        e->set("created", g.attributeValue(ValueKind::Date));
        e->set("link", g.attributeValue(ValueKind::URL));
        e->set("payload", g.attributeValue(ValueKind::Data));
        e->set("ident", g.attributeValue(ValueKind::UUID));
        // About 15 percent of the entries stay without a journal, so paths such as journal.name
        // also run through a missing object.
        if (g.chance(85))
            graph.relate(e, "journal", g.oneOf(journals));
        // Zero to three draws; the same tag may be drawn more than once.
        const int tagCount = g.pick(4);
        for (int k = 0; k < tagCount; ++k)
            graph.relate(e, "tags", g.oneOf(tags));
        entries.append(e);
    }
    return graph;
}

// Formats keys for the failure message: 3 and 7 become "[3,7]".
QString keys(const QList<qint64>& list)
{
    QStringList parts;
    for (qint64 k : list)
        parts.append(QString::number(k));
    return QStringLiteral("[") + parts.join(QLatin1Char(',')) + QStringLiteral("]");
}

} // namespace

TEST(PredicateBackEnds, sql_and_in_memory_select_the_same_objects_for_random_predicates)
{
    constexpr unsigned kGraphSeeds[] = { 11, 23 };
    // Two graphs make up to 3000 predicates. The last check wants more than 600 that select some
    // objects but not all, since agreement on empty or full results proves little.
    constexpr int kPredicatesPerGraph = 1500;
    int mismatches = 0;
    int nonTrivial = 0;
    for (unsigned graphSeed : kGraphSeeds) {
        Graph graph = randomGraph(graphSeed);
        const SchemaMapping mapping(graph.model());
        auto db = testgraph::openMemoryDatabase();
        ASSERT_TRUE(db);
        graph.save(*db, mapping);
        // Comparing against a graph that was not saved properly would be pointless. HasFailure
        // covers the whole test so far, so a mismatch in the first graph also ends the run here.
        ASSERT_FALSE(testing::Test::HasFailure());

        // A generator with a seed of its own, so the number of draws spent on building the graph
        // does not shift the predicates.
        Generator g(graph, graphSeed * 7919u);
        // The mismatch count runs across both graphs, and ten are enough to stop, which keeps the
        // failure output readable.
        for (int i = 0; i < kPredicatesPerGraph && mismatches < 10; ++i) {
            // Entry is listed three times out of five because it has the most attributes and
            // relationships to cover.
            const QString root = g.oneOf(QList<QString> { "Entry", "Entry", "Entry", "Tag", "Journal" });
            const Predicate predicate = g.predicate({ Base { QString(), root } }, 3);
            const QVariantMap variables = g.variables();
            // SQL gets the predicate with its variables already replaced, while the in-memory
            // evaluator gets the original and the map. The comparison therefore covers both ways
            // of binding variables.
            const Predicate bound = predicate.withSubstitutionVariables(variables);

            const QList<qint64> fromSQL = testgraph::fetch(*db, mapping, bound, root);
            const QList<qint64> inMemory = graph.evaluate(predicate, root, variables);
            // Lists are compared element by element, so both sides must return their keys in the
            // same order.
            if (fromSQL != inMemory) {
                ++mismatches;
                ADD_FAILURE() << "graph " << graphSeed << " predicate #" << i << " on " << root.toStdString() << ":\n  "
                              << bound.format().toStdString() << "\n  SQL:       " << keys(fromSQL).toStdString()
                              << "\n  in memory: " << keys(inMemory).toStdString();
            }
            const qsizetype all = graph.objectsOf(root).size();
            if (!inMemory.isEmpty() && inMemory.size() != all)
                ++nonTrivial;
        }
    }
    EXPECT_EQ(mismatches, 0);
    // The generator must produce predicates that actually discriminate.
    EXPECT_GT(nonTrivial, 600);
}
