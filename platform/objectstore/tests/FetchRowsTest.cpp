// Fetching rows through the coordinator: results must agree with the
// in-memory evaluator on the same data, for predicates, sorting, limits and
// offsets; dictionary, count and ID results; batched faulting.

#include "StoreTestSupport.h"

#include "platform/objectstore/predicate/PredicateEvaluator.h"
#include "platform/objectstore/value/ComparisonRules.h"
#include "platform/objectstore/value/TextFolding.h"
#include "platform/objectstore/tests/ErrorExpectations.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <algorithm>
#include <random>

using namespace platform;
using namespace storetest;

namespace {

// The rows of the store as predicate subjects, to-many members read back
// through destinationObjectIDs.
class SnapshotGraph {
public:
    // Presents one fetched row to PredicateEvaluator. It keeps a plain pointer to its graph and
    // follows relationships through it on demand, so the graph must outlive its subjects and stay
    // where it was built; subjects in a copied graph would still point to the first one.
    class Subject : public PredicateSubject {
    public:
        Subject(const SnapshotGraph* graph, RowSnapshot row)
            : m_graph(graph)
            , m_row(std::move(row))
        {
        }
        const EntityDescription* entity() const override
        {
            // Entities are looked up in journalModel(), so the graph works only for coordinators
            // that use that model.
            return journalModel().entityNamed(m_row.objectID.entityName());
        }
        ManagedObjectID objectID() const override { return m_row.objectID; }
        // The kind of key decides which alternative the result holds: a QVariant for an attribute,
        // a subject pointer for a to-one, a list of pointers for a to-many. Callers use std::get,
        // which throws if they ask for another one.
        SubjectValue valueForKey(const QString& key) const override
        {
            const RelationshipDescription* r = entity()->relationshipNamed(key);
            // Any key that is not a relationship is read as an attribute. A value absent from the
            // row gives an invalid QVariant, which counts as null.
            if (!r)
                return m_row.values.value(key);
            // An unset to-one converts to a default ID, for which the graph has no subject, so the
            // result is nullptr.
            if (!r->isToMany())
                return m_graph->subject(m_row.values.value(key).value<ManagedObjectID>());
            QList<const PredicateSubject*> members;
            // A member whose entity was not loaded into the graph would appear as nullptr. This is
            // why the tests name Journal, Entry and Tag together.
            for (const ManagedObjectID& id : m_graph->m_toMany.value({ m_row.objectID, key }))
                members.append(m_graph->subject(id));
            return members;
        }
        const RowSnapshot& row() const { return m_row; }

    private:
        const SnapshotGraph* m_graph;
        RowSnapshot m_row;
    };

    // Fetches each entity without predicate, sort or limit, so the reference data doesn't rely on
    // the features being tested. Relationships are kept as IDs and resolved later, so the order of
    // the entity names doesn't matter.
    SnapshotGraph(PersistentStoreCoordinator& coordinator, const QStringList& entities)
    {
        for (const QString& name : entities) {
            RowFetch spec;
            spec.entityName = name;
            QMResult<FetchResult> rows = coordinator.fetchRows(spec);
            EXPECT_TRUE(rows.ok());
            for (const RowSnapshot& row : rows->snapshots) {
                m_subjects.insert(row.objectID, std::make_shared<Subject>(this, row));
                for (const RelationshipDescription* r : journalModel().entityNamed(name)->relationships()) {
                    if (r->isToMany())
                        m_toMany.insert(
                            { row.objectID, r->name() }, *coordinator.destinationObjectIDs(row.objectID, r->name()));
                }
            }
        }
    }

    // The pointer belongs to the graph. It is nullptr for an ID that was not loaded, including the
    // default ID of an unset to-one.
    const Subject* subject(const ManagedObjectID& id) const
    {
        auto it = m_subjects.constFind(id);
        return it == m_subjects.constEnd() ? nullptr : it->get();
    }
    // Walks a hash, so the order is arbitrary. Callers sort the result themselves or gather it
    // into maps.
    QList<const Subject*> of(const QString& entity) const
    {
        QList<const Subject*> out;
        for (const auto& s : m_subjects) {
            if (s->objectID().entityName() == entity)
                out.append(s.get());
        }
        return out;
    }

private:
    QHash<ManagedObjectID, std::shared_ptr<Subject>> m_subjects;
    // Keyed by the owning row's ID and the relationship name.
    QHash<std::pair<ManagedObjectID, QString>, QList<ManagedObjectID>> m_toMany;
};

// Follows a dotted key to the value to sort by. For "journal.name" the first step gives the
// journal's subject and the last its name. Steps before the last must be to-one relationships and
// the last an attribute, or std::get throws.
QVariant sortValue(const SnapshotGraph& graph, const SnapshotGraph::Subject* s, const SortDescriptor& sort)
{
    const QStringList path = sort.key.split('.');
    const PredicateSubject* current = s;
    QVariant value;
    for (qsizetype i = 0; i < path.size(); ++i) {
        // An unset relationship on the way makes the whole path null: an entry without a journal
        // has a null "journal.name".
        if (!current)
            return {};
        const SubjectValue v = current->valueForKey(path[i]);
        if (i + 1 == path.size()) {
            value = std::get<QVariant>(v);
        } else {
            current = std::get<const PredicateSubject*>(v);
        }
    }
    (void)graph;
    value = normalizedValue(value);
    // Folding changes the order and not just the ties: "home" comes before "Travel" when folded,
    // but after "Work" by plain code points.
    if (sort.caseInsensitive && valueKind(value) == ValueKind::String)
        value = foldText(value.toString(), ComparisonOption::CaseInsensitive);
    return value;
}

// SQLite's order: NULL before every value; ties by primary key.
QList<ManagedObjectID> expectedOrder(const SnapshotGraph& graph, QList<const SnapshotGraph::Subject*> rows,
    const QList<SortDescriptor>& sorts, int offset, int limit)
{
    std::sort(rows.begin(), rows.end(), [&](const auto* a, const auto* b) {
        for (const SortDescriptor& sort : sorts) {
            const QVariant va = sortValue(graph, a, sort);
            const QVariant vb = sortValue(graph, b, sort);
            int c = 0;
            // Null against a value gives 0 - 1 = -1, so null comes first; two nulls give 0 and
            // leave the decision to the next key. compareValues is used only when both sides have
            // a value.
            if (isNullValue(va) || isNullValue(vb))
                c = int(!isNullValue(va)) - int(!isNullValue(vb));
            else
                c = compareValues(va, vb);
            // A descending key reverses the null rule as well, so nulls come last there.
            if (c != 0)
                return sort.ascending ? c < 0 : c > 0;
        }
        // Stays ascending even when the sort keys descend. Without it equal rows would come out in
        // no fixed order, as std::sort is not stable.
        return a->objectID().primaryKey() < b->objectID().primaryKey();
    });
    QList<ManagedObjectID> ids;
    for (const auto* r : rows)
        ids.append(r->objectID());
    // The offset applies before the limit: offset 3 and limit 5 keep positions 3 to 7. An offset
    // beyond the end leaves an empty list.
    ids = ids.mid(offset);
    if (limit > 0)
        ids = ids.mid(0, limit);
    return ids;
}

// Fills a store with three journals, six tags and 40 entries whose values repeat often and are
// sometimes missing, so that sorts meet ties and nulls and filters split the rows.
class FetchRowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = addStore(coordinator, "/dev/null/fetch");
        ASSERT_TRUE(store);
        // A fixed seed gives the same data on each run. The values are taken with % because the
        // standard fixes the engine's output but not that of its distributions. Adding, removing
        // or moving a draw changes all the values after it.
        std::mt19937 random(20240501);
        const QStringList journalNames { "Work", "home", "Travel" };
        for (const QString& name : journalNames)
            journals.append(insertRow(coordinator, "Journal", { { "name", name } }));
        for (int i = 0; i < 6; ++i)
            tags.append(insertRow(coordinator, "Tag", { { "name", QStringLiteral("t%1").arg(i) }, { "weight", i } }));
        // "alpha" and "Alpha" differ only in case, which separates case-sensitive from
        // case-insensitive comparisons; "Éclair" brings in a letter outside ASCII.
        const QStringList titles { "alpha", "Alpha", "beta", "Gamma", "delta", "Éclair" };
        SaveRequest request;
        for (int i = 0; i < 40; ++i) {
            QHash<QString, QVariant> values;
            values.insert("title", titles[random() % titles.size()]);
            values.insert("count", static_cast<int>(random() % 6));
            values.insert("score", (random() % 100) / 100.0);
            values.insert("starred", random() % 2 == 0);
            values.insert(
                "created", QDateTime::fromMSecsSinceEpoch(1700000000000LL + (random() % 10) * 86400000LL, Qt::UTC));
            // About a third of the entries get no body and, below, a quarter no journal. The null
            // comparisons and the group without a journal need such rows.
            if (random() % 3)
                values.insert("body", QStringLiteral("body %1").arg(i));
            if (random() % 4)
                values.insert("journal", QVariant::fromValue(journals[random() % journals.size()]));
            // A temporary ID lets the tag changes below refer to the entry before the store has
            // given it a key.
            const ManagedObjectID id = ManagedObjectID::temporary("Entry");
            request.inserted.append(RowSnapshot { id, 0, values });
            RelationshipChange change { id, "tags", {}, {}, {} };
            for (const ManagedObjectID& tag : tags) {
                // Each tag is drawn separately, so an entry may have none, which matters to
                // "tags.@count" and to any().
                if (random() % 3 == 0)
                    change.added.append(tag);
            }
            request.relationshipChanges.append(change);
        }
        QMResult<SaveResult> saved = coordinator.executeSave(request);
        ASSERT_TRUE(saved.ok()) << saved.error().description().toStdString();
    }

    PersistentStoreCoordinator coordinator { journalModel() };
    std::shared_ptr<PersistentStore> store;
    QList<ManagedObjectID> journals;
    // In insertion order, so tags[2] is the one named "t2".
    QList<ManagedObjectID> tags;
};

// Runs 8 predicates with 5 sortings and 5 windows, 200 fetches in all, and compares each with the
// result worked out in memory by PredicateEvaluator and expectedOrder.
TEST_F(FetchRowsTest, predicate_sort_limit_and_offset_agree_with_the_evaluator)
{
    const SnapshotGraph graph(coordinator, { "Journal", "Entry", "Tag" });
    // The fourth predicate is used again by its index at the end of the test, so new ones belong
    // after it.
    const QList<Predicate> predicates {
        Predicate::truePredicate(),
        Expression::keyPath("title").equalTo("alpha", ComparisonOption::CaseInsensitive),
        Expression::keyPath("count").greaterThan(3),
        Expression::keyPath("journal.name").equalTo("Work"),
        Expression::keyPath("journal").equalTo(nullptr),
        Expression::keyPath("body").equalTo(nullptr) || Expression::keyPath("score").lessThan(0.3),
        Expression::keyPath("tags.name").any().beginsWith("t1"),
        Expression::keyPath("tags.@count").greaterThanOrEqualTo(2) && !Expression::keyPath("starred").equalTo(true),
    };
    // The empty list leaves primary key order. Sorting by "journal.name" also has to place the
    // entries that have no journal.
    const QList<QList<SortDescriptor>> sortings {
        {},
        { { "count", true, false }, { "title", false, false } },
        { { "journal.name", true, true }, { "created", false, false } },
        { { "title", true, true } },
        { { "score", false, false } },
    };
    // Pairs of offset and limit, where a limit of 0 means none. {7, 0} is an offset on its own and
    // {100, 0} starts beyond all 40 entries.
    const QList<std::pair<int, int>> windows { { 0, 0 }, { 0, 5 }, { 3, 5 }, { 7, 0 }, { 100, 0 } };
    int checked = 0;
    for (const Predicate& predicate : predicates) {
        // Collected once per predicate, in no particular order; expectedOrder takes its own copy
        // to sort and cut for each sorting and window.
        QList<const SnapshotGraph::Subject*> matching;
        for (const auto* s : graph.of("Entry")) {
            if (PredicateEvaluator::evaluate(predicate, *s))
                matching.append(s);
        }
        for (const auto& sorts : sortings) {
            for (const auto& [offset, limit] : windows) {
                RowFetch spec;
                spec.entityName = "Entry";
                spec.predicate = predicate;
                spec.sortDescriptors = sorts;
                spec.fetchOffset = offset;
                spec.fetchLimit = limit;
                spec.resultType = FetchResultType::ObjectIDs;
                const QMResult<FetchResult> fetched = coordinator.fetchRows(spec);
                ASSERT_TRUE(fetched.ok()) << fetched.error().description().toStdString();
                const QList<ManagedObjectID> expected = expectedOrder(graph, matching, sorts, offset, limit);
                EXPECT_EQ(fetched->objectIDs, expected) << predicate.format().toStdString() << " sorts " << sorts.size()
                                                        << " offset " << offset << " limit " << limit;
                // The count honours offset and limit too: with the true predicate, {3, 5} counts 5
                // and {100, 0} counts 0.
                spec.resultType = FetchResultType::Count;
                EXPECT_EQ(coordinator.fetchRows(spec)->count, expected.size()) << predicate.format().toStdString();
                ++checked;
            }
        }
    }
    // Makes sure the loops ran in full, since an empty list would let the test pass without
    // checking anything.
    EXPECT_EQ(checked, predicates.size() * sortings.size() * windows.size());
    // The data is varied enough for the filters to mean something.
    RowFetch all;
    all.entityName = "Entry";
    all.predicate = predicates[3];
    all.resultType = FetchResultType::Count;
    // Some entries but not all 40 must be in "Work"; otherwise a fetch that ignored its predicate
    // could still agree.
    EXPECT_GT(coordinator.fetchRows(all)->count, 0);
    EXPECT_LT(coordinator.fetchRows(all)->count, 40);
}

TEST_F(FetchRowsTest, dictionaries_group_by_and_count_expressions)
{
    // Entries per journal, grouped in the store.
    RowFetch spec;
    spec.entityName = "Entry";
    spec.resultType = FetchResultType::Dictionaries;
    spec.propertiesToFetch = { "journal.name" };
    spec.propertiesToGroupBy = { "journal.name" };
    // Counting the evaluated object counts the rows of each group.
    spec.expressions = { { "entries", Expression::evaluatedObject(), ExpressionDescription::Function::Count } };
    spec.sortDescriptors = { { "journal.name", true, false } };
    const QMResult<FetchResult> grouped = coordinator.fetchRows(spec);
    ASSERT_TRUE(grouped.ok()) << grouped.error().description().toStdString();

    const SnapshotGraph graph(coordinator, { "Journal", "Entry", "Tag" });
    QMap<QString, qint64> expected; // null journal under ""
    for (const auto* e : graph.of("Entry")) {
        const auto* journal = std::get<const PredicateSubject*>(e->valueForKey("journal"));
        expected[journal ? std::get<QVariant>(journal->valueForKey("name")).toString() : QString()]++;
    }
    // The group without a journal has no "journal.name" in its dictionary. The missing value turns
    // into an empty string, the same key the expected map uses for it.
    QMap<QString, qint64> actual;
    for (const QVariantMap& row : grouped->dictionaries)
        actual[row.value("journal.name").toString()] = row.value("entries").toLongLong();
    EXPECT_EQ(actual, expected);
    // Compared separately because two dictionaries for the same journal would collapse into one
    // map entry above.
    EXPECT_EQ(grouped->dictionaries.size(), expected.size());
    EXPECT_FALSE(grouped->dictionaries.first().contains("journal.name")); // NULL sorts first and is left out

    // A count over a relationship per row, with a to-one's object ID.
    RowFetch perJournal;
    perJournal.entityName = "Journal";
    perJournal.resultType = FetchResultType::Dictionaries;
    perJournal.propertiesToFetch = { "name" };
    // Here "@count" does the counting within each row, so no function and no grouping are needed,
    // and the result has one dictionary per journal.
    perJournal.expressions = { { "entryCount", Expression::keyPath("entries.@count"), {} },
        { "self", Expression::evaluatedObject(), {} } };
    const QMResult<FetchResult> counts = coordinator.fetchRows(perJournal);
    ASSERT_TRUE(counts.ok()) << counts.error().description().toStdString();
    ASSERT_EQ(counts->dictionaries.size(), 3);
    for (const QVariantMap& row : counts->dictionaries) {
        // The same totals reached another way: grouped from the entries above, counted through the
        // journal's to-many here.
        EXPECT_EQ(row.value("entryCount").toLongLong(), expected.value(row.value("name").toString()));
        EXPECT_TRUE(journals.contains(row.value("self").value<ManagedObjectID>()));
    }

    // Invalid requests fail instead of returning something made up.
    RowFetch bad = spec;
    // "title" is neither grouped by nor counted, so a group with several titles would have no
    // single value to return.
    bad.propertiesToFetch = { "journal.name", "title" };
    EXPECT_TRUE(storetest::failedWith(coordinator.fetchRows(bad), ObjectStoreErrorDomain, PredicateInvalidError));
    bad = perJournal;
    // "entries" is a to-many relationship, which has no single value for a dictionary; "nope",
    // below, is not in the model at all.
    bad.propertiesToFetch = { "entries" };
    EXPECT_TRUE(storetest::failedWith(coordinator.fetchRows(bad), ObjectStoreErrorDomain, PredicateInvalidError));
    bad.propertiesToFetch = { "nope" };
    EXPECT_TRUE(storetest::failedWith(coordinator.fetchRows(bad), ObjectStoreErrorDomain, PredicateInvalidError));
}

// Counts with conditions, grouped and over a filter, against the evaluator:
// each group's rows where the condition holds as it would in a filter, with
// the condition's constants bound beside the filter's.
TEST_F(FetchRowsTest, counts_with_conditions_agree_with_the_evaluator)
{
    const SnapshotGraph graph(coordinator, { "Journal", "Entry", "Tag" });
    // Counts run from 0 to 5, so this drops the entries with 5. The conditions then apply to what
    // is left.
    const Predicate filter = Expression::keyPath("count").lessThan(5);
    // The names become keys in the result dictionaries, so they must differ from each other and
    // from "all" and "bodiesStarred".
    const QList<std::pair<QString, Predicate>> conditions {
        { "starred", Expression::keyPath("starred").equalTo(true) },
        { "alphaInWork",
            Expression::keyPath("title").equalTo("alpha", ComparisonOption::CaseInsensitive)
                && Expression::keyPath("journal.name").equalTo("Work") },
        { "noBodyOrLow", Expression::keyPath("body").equalTo(nullptr) || Expression::keyPath("score").lessThan(0.3) },
        { "laterBody", Expression::keyPath("body").greaterThan("body 2") },
        { "tagged", Expression::keyPath("tags.name").any().beginsWith("t1") },
    };
    RowFetch spec;
    spec.entityName = "Entry";
    spec.predicate = filter;
    spec.resultType = FetchResultType::Dictionaries;
    spec.propertiesToFetch = { "journal.name" };
    spec.propertiesToGroupBy = { "journal.name" };
    spec.expressions = { { "all", Expression::evaluatedObject(), ExpressionDescription::Function::Count } };
    for (const auto& [name, condition] : conditions)
        spec.expressions.append(
            { name, Expression::evaluatedObject(), ExpressionDescription::Function::Count, condition });
    // A column counted where a condition holds: only its non-null values.
    spec.expressions.append({ "bodiesStarred", Expression::keyPath("body"), ExpressionDescription::Function::Count,
        Expression::keyPath("starred").equalTo(true) });
    const QMResult<FetchResult> grouped = coordinator.fetchRows(spec);
    ASSERT_TRUE(grouped.ok()) << grouped.error().description().toStdString();

    QMap<QString, QMap<QString, qint64>> expected; // by journal name ("" for none), then count
    for (const auto* e : graph.of("Entry")) {
        // Rows outside the filter are left out before any counting, so they take no part in "all"
        // either.
        if (!PredicateEvaluator::evaluate(filter, *e))
            continue;
        const auto* journal = std::get<const PredicateSubject*>(e->valueForKey("journal"));
        QMap<QString, qint64>& counts
            = expected[journal ? std::get<QVariant>(journal->valueForKey("name")).toString() : QString()];
        counts["all"] += 1;
        // Adding 0 still creates the key. A condition that no row of a group meets is then present
        // with 0, as it is in the actual map, and the two can compare equal.
        for (const auto& [name, condition] : conditions)
            counts[name] += PredicateEvaluator::evaluate(condition, *e) ? 1 : 0;
        const bool starred = std::get<QVariant>(e->valueForKey("starred")).toBool();
        // Needs both a true "starred" and a body: a starred entry without a body adds nothing.
        counts["bodiesStarred"] += starred && !std::get<QVariant>(e->valueForKey("body")).isNull() ? 1 : 0;
    }
    QMap<QString, QMap<QString, qint64>> actual;
    for (const QVariantMap& row : grouped->dictionaries) {
        QMap<QString, qint64>& counts = actual[row.value("journal.name").toString()];
        // Goes by the requested expressions and not by the keys of the row, so a count missing
        // from a dictionary is read as 0.
        for (const ExpressionDescription& description : spec.expressions)
            counts[description.name] = row.value(description.name).toLongLong();
    }
    EXPECT_EQ(actual, expected);
    // Every condition holds for some rows and fails for others, so a count
    // that ignored it (or held for none) would show.
    for (const auto& [name, condition] : conditions) {
        // Summed over all groups, because within a single journal a condition may well hold for
        // every row or for none.
        qint64 held = 0, all = 0;
        for (const auto& counts : expected) {
            held += counts.value(name);
            all += counts.value("all");
        }
        EXPECT_GT(held, 0) << name.toStdString();
        EXPECT_LT(held, all) << name.toStdString();
    }

    // Substitution variables reach the conditions too.
    RowFetch variable = spec;
    // Filter and grouping are kept from the copied request; only the expressions are replaced.
    variable.expressions = { { "named", Expression::evaluatedObject(), ExpressionDescription::Function::Count,
        Expression::keyPath("journal.name").equalTo(Expression::variable("NAME")) } };
    variable.substitutionVariables = { { "NAME", "Work" } };
    const QMResult<FetchResult> named = coordinator.fetchRows(variable);
    ASSERT_TRUE(named.ok()) << named.error().description().toStdString();
    for (const QVariantMap& row : named->dictionaries) {
        const QString journal = row.value("journal.name").toString();
        // The condition tests the value the rows are grouped by, so it holds for a whole group or
        // not at all: the "Work" group counts all its rows and the others, including the one
        // without a journal, count 0.
        EXPECT_EQ(row.value("named").toLongLong(), journal == "Work" ? expected[journal]["all"] : 0)
            << journal.toStdString();
    }
}

TEST_F(FetchRowsTest, batched_faulting_and_to_many_members)
{
    RowFetch spec;
    spec.entityName = "Entry";
    spec.resultType = FetchResultType::ObjectIDs;
    QList<ManagedObjectID> ids = coordinator.fetchRows(spec)->objectIDs;
    ASSERT_EQ(ids.size(), 40);
    // Reversed so that the result must follow the order of the request; rows returned in key order
    // would fail the comparison below.
    std::reverse(ids.begin(), ids.end());
    ids.insert(5, ManagedObjectID::permanent("Entry", 99999)); // missing row
    ids.insert(9, ManagedObjectID::permanent("Tag", 99998)); // another table, missing too
    ids.insert(12, tags[2]); // IDs of several tables in one call
    // Statements prepared by the fetch above are already counted, so only the difference shows
    // what this call needed.
    const qint64 preparedBefore = store->reader().statements().prepareCount();
    const QMResult<QList<RowSnapshot>> rows = coordinator.rowsForObjectIDs(ids);
    ASSERT_TRUE(rows.ok());
    // One statement per table, whatever the number of IDs.
    EXPECT_LE(store->reader().statements().prepareCount() - preparedBefore, 3);
    QList<ManagedObjectID> returned;
    for (const RowSnapshot& r : *rows)
        returned.append(r.objectID);
    QList<ManagedObjectID> expected;
    for (const ManagedObjectID& id : ids) {
        // An ID without a row is skipped without failing the call, and the order of the remaining
        // ones is kept.
        if (!rowOf(coordinator, id).objectID.isValid())
            continue;
        // Takes the entity and key from the requested ID and adds the store's identifier, which
        // the two missing IDs were made without.
        expected.append(ManagedObjectID::permanent(id.entityName(), id.primaryKey(), store->identifier()));
    }
    EXPECT_EQ(returned, expected);
    EXPECT_FALSE(returned.contains(ManagedObjectID::permanent("Entry", 99999, store->identifier())));
    // 43 IDs were asked for: 40 entries, one tag and two without a row.
    EXPECT_EQ(returned.size(), 41);

    // Fetched snapshots are cached by version.
    const RowSnapshot& first = rows->first();
    ASSERT_TRUE(coordinator.cachedSnapshot(first.objectID, first.version).has_value());
    EXPECT_EQ(*coordinator.cachedSnapshot(first.objectID, first.version), first);
    // The cache answers only for the version asked for, so an older snapshot is not passed off as
    // a newer one.
    EXPECT_FALSE(coordinator.cachedSnapshot(first.objectID, first.version + 1).has_value());

    // Both sides of the many-to-many agree.
    for (const ManagedObjectID& tag : tags) {
        // Starts from the tags and looks for each one again among the tags of its entries.
        const QList<ManagedObjectID> entries = coordinator.destinationObjectIDs(tag, "entries").value();
        for (const ManagedObjectID& entry : entries)
            EXPECT_TRUE(coordinator.destinationObjectIDs(entry, "tags")->contains(tag));
    }
    // "name" is an attribute, so it has no destinations; the call must fail and not return an
    // empty list.
    EXPECT_TRUE(storetest::failedWith(
        coordinator.destinationObjectIDs(tags[0], "name"), ObjectStoreErrorDomain, PredicateInvalidError));

    // A repeated query reuses its prepared statement.
    RowFetch again;
    again.entityName = "Tag";
    ASSERT_TRUE(coordinator.fetchRows(again).ok());
    // Read after the first run, which may have to prepare the statement. The second run must leave
    // the number unchanged.
    const qint64 prepared = store->reader().statements().prepareCount();
    ASSERT_TRUE(coordinator.fetchRows(again).ok());
    EXPECT_EQ(store->reader().statements().prepareCount(), prepared);
}

TEST_F(FetchRowsTest, ordered_to_many_members_come_back_in_order)
{
    // Covers two kinds of ordered to-many: "pages" has a to-one inverse in Page, while "stickers"
    // has no inverse.
    const ManagedObjectModel model = testgraph::loadModel(R"json({"format": 1, "entities": [
      {"name": "Album", "attributes": [{"name": "title", "type": "string"}],
       "relationships": [{"name": "pages", "destination": "Page", "inverse": "album", "toMany": true, "ordered": true},
                         {"name": "stickers", "destination": "Sticker", "toMany": true, "ordered": true}]},
      {"name": "Page", "attributes": [{"name": "number", "type": "integer32"}],
       "relationships": [{"name": "album", "destination": "Album", "inverse": "pages"}]},
      {"name": "Sticker", "attributes": [{"name": "label", "type": "string"}]}]})json");
    PersistentStoreCoordinator albums(model);
    ASSERT_TRUE(addStore(albums, "/dev/null/albums"));
    const ManagedObjectID album = ManagedObjectID::temporary("Album");
    SaveRequest request;
    request.inserted.append(RowSnapshot { album, 0, { { "title", QStringLiteral("A") } } });
    QList<ManagedObjectID> pages, stickers;
    for (int i = 0; i < 4; ++i) {
        pages.append(ManagedObjectID::temporary("Page"));
        // Each page names its album itself, so the "pages" change below adds no members and gives
        // only their order.
        request.inserted.append(
            RowSnapshot { pages.last(), 0, { { "number", i }, { "album", QVariant::fromValue(album) } } });
        stickers.append(ManagedObjectID::temporary("Sticker"));
        request.inserted.append(RowSnapshot { stickers.last(), 0, { { "label", QString::number(i) } } });
    }
    // Neither order is the insertion order or its reverse, so members sorted by key in either
    // direction would fail.
    const QList<ManagedObjectID> pageOrder { pages[2], pages[0], pages[3], pages[1] };
    const QList<ManagedObjectID> stickerOrder { stickers[3], stickers[1], stickers[0], stickers[2] };
    request.relationshipChanges.append({ album, "pages", {}, {}, pageOrder });
    // Stickers have no relationship back to the album, so the change has to list them as added as
    // well as give their order.
    request.relationshipChanges.append({ album, "stickers", stickers, {}, stickerOrder });
    const QMResult<SaveResult> saved = albums.executeSave(request);
    ASSERT_TRUE(saved.ok()) << saved.error().description().toStdString();
    // The request was written with temporary IDs, while reads after the save return permanent
    // ones, so the expected lists are translated through the save's result.
    const auto permanent = [&](const QList<ManagedObjectID>& ids) {
        QList<ManagedObjectID> out;
        for (const ManagedObjectID& id : ids)
            out.append(saved->permanentIDs.value(id));
        return out;
    };
    const ManagedObjectID savedAlbum = saved->permanentIDs.value(album);
    EXPECT_EQ(*albums.destinationObjectIDs(savedAlbum, "pages"), permanent(pageOrder));
    EXPECT_EQ(*albums.destinationObjectIDs(savedAlbum, "stickers"), permanent(stickerOrder));
}

} // namespace
