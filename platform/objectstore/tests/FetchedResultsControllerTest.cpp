// Live results: sections, lookups, and the change records that follow the
// context's own changes and changes merged from other contexts.

#include "ContextTestSupport.h"
#include "HistoryTestSupport.h"

#include "platform/objectstore/context/FetchedResultsController.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Writes each callback as one line: "will", "did", "section +1 b" (or -),
// "delete [0,1] b2", "move [0,0]->[1,2] a1", "update [0,0]->[0,0] a1", "insert [1,0] c1".
class RecordingDelegate : public FetchedResultsControllerDelegate {
public:
    // Holds callbacks in the order they arrive. Tests clear it between steps, so a comparison
    // covers just the cycle under test.
    QStringList lines;

    // The sections as the delegate sees them when told a change begins.
    QStringList layoutsAtWill;

    // Reads the sections back through the controller while the callback runs. Doing it here, and
    // not after the change, is what lets a test tell the old layout from the new one.
    void controllerWillChangeContent(FetchedResultsController& controller) override
    {
        lines.append(QStringLiteral("will"));
        QStringList sections;
        for (const auto& section : controller.sections()) {
            QStringList titles;
            for (ManagedObject* o : section->objects())
                titles.append(o->valueForKey(QStringLiteral("title")).toString());
            // Uses the same text form as FetchedResults::layout(), so a recorded entry can be
            // compared directly with a layout taken before the change.
            sections.append(section->name() + QStringLiteral(": ") + titles.join(QLatin1Char(' ')));
        }
        // One entry is added per cycle, so the size of the list also tells how many cycles began.
        layoutsAtWill.append(sections.join(QStringLiteral(" | ")));
    }
    void controllerDidChangeSection(FetchedResultsController&,
        const std::shared_ptr<FetchedResultsSectionInfo>& section, qint64 index, FetchedResultsChangeType type) override
    {
        // Anything other than Insert is written as "-". The section name is the last argument
        // filled in, so a "%" inside a name is not read as another place marker.
        lines.append(QStringLiteral("section %1%2 %3")
                         .arg(type == FetchedResultsChangeType::Insert ? QStringLiteral("+") : QStringLiteral("-"))
                         .arg(index)
                         .arg(section->name()));
    }
    // indexPath counts rows as they stood before the change, and newIndexPath as they stand after
    // it. With a1 deleted and a2 updated in one cycle, a2 is reported as [0,1]->[0,0].
    void controllerDidChangeObject(FetchedResultsController&, ManagedObject* object,
        const std::optional<FetchedIndexPath>& indexPath, FetchedResultsChangeType type,
        const std::optional<FetchedIndexPath>& newIndexPath) override
    {
        // Objects a merge removed are no longer registered and read empty.
        const QString title = object->managedObjectContext() ? object->valueForKey(QStringLiteral("title")).toString()
                                                             : QStringLiteral("(removed)");
        // Each type writes just the paths that mean something for it: the new one for an insert,
        // the old one for a delete, both for a move or an update. The title is read now, after the
        // change, so renaming a1 to a9 is recorded as a move of "a9".
        switch (type) {
        case FetchedResultsChangeType::Insert:
            // Both texts go into a single arg() call, which replaces the markers in one pass. A
            // title containing "%1" would stay as it is.
            lines.append(QStringLiteral("insert %1 %2").arg(path(newIndexPath), title));
            break;
        case FetchedResultsChangeType::Delete:
            lines.append(QStringLiteral("delete %1 %2").arg(path(indexPath), title));
            break;
        case FetchedResultsChangeType::Move:
            lines.append(QStringLiteral("move %1->%2 %3").arg(path(indexPath), path(newIndexPath), title));
            break;
        case FetchedResultsChangeType::Update:
            lines.append(QStringLiteral("update %1->%2 %3").arg(path(indexPath), path(newIndexPath), title));
            break;
        }
    }
    void controllerDidChangeContent(FetchedResultsController&) override { lines.append(QStringLiteral("did")); }
    // The flag separates a rest that was appended to the rows already shown from a list that had
    // to be built anew. No "will" or "did" is expected around this line.
    void controllerDidReadRest(FetchedResultsController&, bool firstRowsKept) override
    {
        lines.append(firstRowsKept ? QStringLiteral("rest kept") : QStringLiteral("rest new"));
    }

    // Joins the numbers without spaces, so {1, 2} becomes "[1,2]". A missing path becomes "none",
    // which makes an unexpected empty path visible in a failed comparison.
    static QString path(const std::optional<FetchedIndexPath>& p)
    {
        if (!p)
            return QStringLiteral("none");
        QStringList parts;
        for (qint64 i : *p)
            parts.append(QString::number(i));
        return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
    }
};

// Fixture of five saved entries that share one journal. The object pointers kept here belong to
// the context, so they are usable just as long as it lives. The controllers are locals of the
// tests and are gone before the recorder they report to.
class FetchedResults : public contexttest::ContextTest {
public:
    // Public: the table cases below change the fixture through a reference.
    void SetUp() override
    {
        ContextTest::SetUp();
        context = newContext();
        // The journal has to exist before the loop below, because entry() links each new entry to
        // it.
        journal = context->insertNewObjectForEntityForName(QStringLiteral("Journal"));
        journal->setValueForKey(QStringLiteral("name"), QStringLiteral("Work"));
        // Sections by "body", sorted by body then title.
        for (const auto& [title, body] : QList<std::pair<QString, QString>> {
                 { "a1", "a" }, { "a2", "a" }, { "a3", "a" }, { "b1", "b" }, { "b2", "b" } })
            entries.insert(title, entry(title, body));
        // The save makes these five rows the state that rollback() returns to, which the table
        // tests rely on between their cases.
        saveOrFail(*context);
        // Leaves no change of the setup pending, so a controller made by a test is told about that
        // test's changes and not about these inserts.
        context->processPendingChanges();
    }

    // Makes an unsaved entry and returns it. It does not add it to the entries map; a test that
    // needs the entry by title later inserts it there itself.
    ManagedObject* entry(const QString& title, const QString& body)
    {
        ManagedObject* e = context->insertNewObjectForEntityForName(QStringLiteral("Entry"));
        e->setValueForKey(QStringLiteral("title"), title);
        e->setValueForKey(QStringLiteral("body"), body);
        // Zero keeps a new entry inside the "count less than 10" predicates used further down.
        // Tests raise the count to take an entry out of the list.
        e->setValueForKey(QStringLiteral("count"), 0);
        e->setValueForKey(QStringLiteral("journal"), QVariant::fromValue(journal));
        return e;
    }

    // The body comes first in the sort because it is also the usual section key: rows of one
    // section then stand together. Titles differ within the fixture, so the order of rows is fully
    // determined.
    static FetchRequest request()
    {
        FetchRequest r;
        r.entityName = QStringLiteral("Entry");
        r.sortDescriptors = { { QStringLiteral("body"), true }, { QStringLiteral("title"), true } };
        return r;
    }

    // Builds and fetches a controller on the fixture's context. The delegate is set before the
    // fetch, yet the fetch itself reports nothing, so expected lines start with the first change.
    std::unique_ptr<FetchedResultsController> controller(
        FetchRequest r = request(), const QString& sectionKeyPath = QStringLiteral("body"))
    {
        auto c = std::make_unique<FetchedResultsController>(std::move(r), context.get(), sectionKeyPath);
        c->setDelegate(&recorder);
        const QMStatus fetched = c->performFetch();
        // EXPECT and not ASSERT, because an ASSERT macro returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(fetched.ok());
        return c;
    }

    // "a=3", "b=2": each section's name and count.
    static QStringList sectionCounts(const FetchedResultsController& c)
    {
        // Asks numberOfObjects() and leaves objects() alone. The batch tests call this first and
        // then check that rows are still unloaded, which reading the objects could spoil.
        QStringList counts;
        for (const auto& section : c.sections())
            counts.append(section->name() + QLatin1Char('=') + QString::number(section->numberOfObjects()));
        return counts;
    }

    // "a: a1 a2 | b: b1" from the controller's sections.
    static QString layout(const FetchedResultsController& c)
    {
        // Reads a title from every listed row and so loads them. Tests about faults must make
        // their checks before calling this.
        QStringList sections;
        for (const auto& section : c.sections()) {
            QStringList titles;
            for (ManagedObject* o : section->objects())
                titles.append(o->valueForKey(QStringLiteral("title")).toString());
            sections.append(section->name() + QStringLiteral(": ") + titles.join(QLatin1Char(' ')));
        }
        return sections.join(QStringLiteral(" | "));
    }

    std::unique_ptr<ManagedObjectContext> context;
    ManagedObject* journal = nullptr;
    QHash<QString, ManagedObject*> entries;
    RecordingDelegate recorder;
};

// An index path is {section, row}. The lookups are tried in both directions, with a valid place, a
// place past the end and an object that is not listed.
TEST_F(FetchedResults, groups_sorted_objects_into_sections_and_answers_index_paths)
{
    auto c = controller();
    EXPECT_TRUE(c->hasPerformedFetch());
    EXPECT_EQ(layout(*c), QStringLiteral("a: a1 a2 a3 | b: b1 b2"));
    ASSERT_EQ(c->sections().size(), 2);
    EXPECT_EQ(c->sections().at(1)->numberOfObjects(), 2);
    EXPECT_EQ(c->fetchedObjects().size(), 5);
    EXPECT_EQ(c->objectAtIndexPath({ 1, 1 }), entries.value("b2"));
    // Section b has rows 0 and 1, so row 2 is the first one past its end. The answer is null, not
    // the next section's row.
    EXPECT_EQ(c->objectAtIndexPath({ 1, 2 }), nullptr);
    // A path that names a section but no row finds nothing either.
    EXPECT_EQ(c->objectAtIndexPath({ 1 }), nullptr);
    EXPECT_EQ(c->indexPathForObject(entries.value("a3")), std::optional<FetchedIndexPath>({ 0, 2 }));
    // The journal lives in the same context but is of another entity, so it has no place in the
    // list.
    EXPECT_EQ(c->indexPathForObject(journal), std::nullopt);
}

// All five entries point to the one journal, so grouping by its name gives a single section
// although the rows are still sorted by body and title.
TEST_F(FetchedResults, section_key_path_may_follow_a_to_one_relationship)
{
    auto c = controller(request(), QStringLiteral("journal.name"));
    EXPECT_EQ(layout(*c), QStringLiteral("Work: a1 a2 a3 b1 b2"));
}

// The entity name does not exist in the model. The error comes back as the returned status, and
// the controller must look as if no fetch had been tried.
TEST_F(FetchedResults, failed_fetch_returns_the_error_and_leaves_the_controller_unfetched)
{
    FetchRequest bad = request();
    bad.entityName = QStringLiteral("Nothing");
    FetchedResultsController c(bad, context.get(), QStringLiteral("body"));
    EXPECT_FALSE(c.performFetch().ok());
    EXPECT_FALSE(c.hasPerformedFetch());
    EXPECT_TRUE(c.sections().isEmpty());
}

// Each case starts from the five saved rows, makes its changes without saving, and processes them
// once. Sections come first in the record, then deletes, moves and updates, and inserts last.
TEST_F(FetchedResults, changes_of_the_context_arrive_as_one_cycle_of_change_records)
{
    // The change receives the fixture by reference because the table is built once and its lambdas
    // capture nothing. An empty expected list means that not even "will" and "did" may arrive.
    struct Case {
        const char* name;
        std::function<void(FetchedResults&)> change;
        QStringList expected;
        QString layoutAfter;
    };
    const QList<Case> cases {
        { "a sort key change within the section moves the row",
            [](FetchedResults& t) {
                // The rows a1 a2 a3 become a2 a3 a9, so the row goes from 0 to 2. That a2 and a3
                // each slide up by one is not reported.
                t.entries.value("a1")->setValueForKey(QStringLiteral("title"), QStringLiteral("a9"));
            },
            { "will", "move [0,0]->[0,2] a9", "did" }, "a: a2 a3 a9 | b: b1 b2" },
        { "a change that keeps the order is an update in place",
            [](FetchedResults& t) { t.entries.value("a2")->setValueForKey(QStringLiteral("count"), 4); },
            { "will", "update [0,1]->[0,1] a2", "did" }, "a: a1 a2 a3 | b: b1 b2" },
        { "an update names its row before and after the change",
            [](FetchedResults& t) {
                // Deleting a1 shifts a2 from row 1 to row 0. As a2 keeps its order among the rows
                // that remain, it is an update with two different paths and not a move.
                t.context->deleteObject(t.entries.value("a1"));
                t.entries.value("a2")->setValueForKey(QStringLiteral("count"), 4);
            },
            { "will", "delete [0,0] a1", "update [0,1]->[0,0] a2", "did" }, "a: a2 a3 | b: b1 b2" },
        { "a sort key change that keeps the order is an update too",
            [](FetchedResults& t) {
                // "a25" still sorts between "a1" and "a3". What decides between move and update is
                // whether the order changes, not whether a sort key was written.
                t.entries.value("a2")->setValueForKey(QStringLiteral("title"), QStringLiteral("a25"));
            },
            { "will", "update [0,1]->[0,1] a25", "did" }, "a: a1 a25 a3 | b: b1 b2" },
        { "a section key change moves the row into the other section",
            [](FetchedResults& t) {
                // The title stays "a1", which sorts before "b1", so the row lands at the top of
                // section b.
                t.entries.value("a1")->setValueForKey(QStringLiteral("body"), QStringLiteral("b"));
            },
            { "will", "move [0,0]->[1,0] a1", "did" }, "a: a2 a3 | b: a1 b1 b2" },
        { "an inserted object is placed by its sort keys",
            [](FetchedResults& t) { t.entry(QStringLiteral("a15"), QStringLiteral("a")); },
            { "will", "insert [0,1] a15", "did" }, "a: a1 a15 a2 a3 | b: b1 b2" },
        { "a deleted object is removed", [](FetchedResults& t) { t.context->deleteObject(t.entries.value("b1")); },
            { "will", "delete [1,0] b1", "did" }, "a: a1 a2 a3 | b: b2" },
        { "a new section is inserted before the sections sorting after it",
            [](FetchedResults& t) { t.entry(QStringLiteral("0"), QStringLiteral("0")); },
            { "will", "section +0 0", "insert [0,0] 0", "did" }, "0: 0 | a: a1 a2 a3 | b: b1 b2" },
        { "a new section stays before a section whose rows all move within it",
            [](FetchedResults& t) {
                // Section 0 is new, so section a goes from index 0 to 1. Its rows a1 a2 a3 become
                // a7 a8: a8 goes from [0,0] to [1,1] and a7 from [0,1] to [1,0]. The old paths
                // count without the new section, the new paths with it. No row of a stays in place
                // to mark where the section was, which is what makes this case hard.
                t.context->deleteObject(t.entries.value("a3"));
                t.entries.value("a1")->setValueForKey(QStringLiteral("title"), QStringLiteral("a8"));
                t.entries.value("a2")->setValueForKey(QStringLiteral("title"), QStringLiteral("a7"));
                t.entry(QStringLiteral("n0"), QStringLiteral("0"));
            },
            { "will", "section +0 0", "delete [0,2] a3", "move [0,0]->[1,1] a8", "move [0,1]->[1,0] a7",
                "insert [0,0] n0", "did" },
            "0: n0 | a: a7 a8 | b: b1 b2" },
        { "a section losing its last objects is deleted",
            [](FetchedResults& t) {
                // The section is reported as deleted and its rows are reported one by one as well.
                // All three records use the indexes from before the change, so b2 is [1,1] even
                // though b1 goes too.
                t.context->deleteObject(t.entries.value("b1"));
                t.context->deleteObject(t.entries.value("b2"));
            },
            { "will", "section -1 b", "delete [1,0] b1", "delete [1,1] b2", "did" }, "a: a1 a2 a3" },
        { "two rows swapping their order are both reported",
            [](FetchedResults& t) {
                // The order a1 a2 a3 becomes a11 a22 a3. Moving one of the two rows would be
                // enough to explain it, but both were changed, and a delegate must hear of each.
                t.entries.value("a1")->setValueForKey(QStringLiteral("title"), QStringLiteral("a22"));
                t.entries.value("a2")->setValueForKey(QStringLiteral("title"), QStringLiteral("a11"));
            },
            { "will", "move [0,0]->[0,1] a22", "move [0,1]->[0,0] a11", "did" }, "a: a11 a22 a3 | b: b1 b2" },
        { "a change of another entity's object is not reported",
            [](FetchedResults& t) { t.journal->setValueForKey(QStringLiteral("hidden"), true); }, {},
            "a: a1 a2 a3 | b: b1 b2" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Throws away the unsaved change of the case before, and the next line processes it. The
        // controller of that earlier case is already destroyed by then, and the new one is made
        // after both steps, so neither hears of the reset.
        context->rollback();
        context->processPendingChanges();
        // The recorder belongs to the fixture and outlives each case, so lines of the case before
        // have to go.
        recorder.lines.clear();
        auto c = controller();
        test.change(*this);
        context->processPendingChanges();
        EXPECT_EQ(recorder.lines, test.expected);
        EXPECT_EQ(layout(*c), test.layoutAfter);
        // The one fetch is the performFetch() inside controller(). A second one would mean the
        // list had been read anew instead of being adjusted.
        EXPECT_EQ(c->statistics().fetches, 1) << "changes are placed without fetching again";
    }
}

// A delegate may read the old layout when told that a change begins, for instance to count the
// rows it shows. The new layout must therefore not be visible until that callback has returned.
TEST_F(FetchedResults, at_will_change_the_sections_are_still_those_before_the_change)
{
    const struct {
        const char* name;
        std::function<void(FetchedResults&)> change;
        const char* layoutAfter;
    } cases[] = {
        { "a move into an earlier section",
            [](FetchedResults& t) {
                // The title "b2" sorts after "a3", so the row becomes the last of section a while
                // b1 stays alone in section b.
                t.entries.value("b2")->setValueForKey(QStringLiteral("body"), QStringLiteral("a"));
            },
            "a: a1 a2 a3 b2 | b: b1" },
        { "an insertion and a deletion",
            [](FetchedResults& t) {
                // One row enters section a and one leaves section b in the same cycle, so a partly
                // applied list would show in the recorded layout.
                t.entry(QStringLiteral("a0"), QStringLiteral("a"));
                t.context->deleteObject(t.entries.value("b1"));
            },
            "a: a0 a1 a2 a3 | b: b2" },
        { "a new first section", [](FetchedResults& t) { t.entry(QStringLiteral("0"), QStringLiteral("0")); },
            "0: 0 | a: a1 a2 a3 | b: b1 b2" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        context->rollback();
        context->processPendingChanges();
        auto ctl = controller();
        // Taken before the change is made, since the controller's own layout is already the new
        // one after processing.
        const QString before = layout(*ctl);
        recorder.layoutsAtWill.clear();
        c.change(*this);
        context->processPendingChanges();
        // Comparing with a list of exactly one entry also proves that the changes came as a single
        // cycle.
        EXPECT_EQ(recorder.layoutsAtWill, QStringList { before });
        EXPECT_EQ(layout(*ctl), QString::fromLatin1(c.layoutAfter));
    }
}

// What counts is whether an object matches the predicate before and after, not whether it was
// created or deleted. An object that stops matching is reported as deleted though it still exists
// in the context.
TEST_F(FetchedResults, objects_entering_or_leaving_the_predicate_are_inserted_or_deleted)
{
    FetchRequest r = request();
    r.predicate = Expression::keyPath(QStringLiteral("count")).lessThan(10);
    auto c = controller(r);
    // With 20 the entry no longer satisfies "less than 10" and leaves the list.
    entries.value("a2")->setValueForKey(QStringLiteral("count"), 20);
    ManagedObject* outside = entry(QStringLiteral("a0"), QStringLiteral("a"));
    // entry() gave it a count of 0, which would match. The value is raised before the changes are
    // processed, so the controller sees 50 and reports no insert.
    outside->setValueForKey(QStringLiteral("count"), 50);
    context->processPendingChanges();
    EXPECT_EQ(recorder.lines, (QStringList { "will", "delete [0,1] a2", "did" }));

    recorder.lines.clear();
    // To the context this is an update of an object it already has. To the list it is an insert,
    // because the object was not listed before.
    outside->setValueForKey(QStringLiteral("count"), 1);
    context->processPendingChanges();
    EXPECT_EQ(recorder.lines, (QStringList { "will", "insert [0,0] a0", "did" }));
    EXPECT_EQ(layout(*c), QStringLiteral("a: a0 a1 a3 | b: b1 b2"));
}

// The rollback is itself a change that the controller has to follow. It undoes an insert, a move
// and a delete, and the records must show the reverse of each.
TEST_F(FetchedResults, a_rollback_takes_the_discarded_inserts_out_and_brings_back_what_was_moved_or_deleted)
{
    auto c = controller();
    entry(QStringLiteral("a0"), QStringLiteral("a"));
    entries.value("b1")->setValueForKey(QStringLiteral("body"), QStringLiteral("a"));
    context->deleteObject(entries.value("a2"));
    context->processPendingChanges();
    ASSERT_EQ(layout(*c), QStringLiteral("a: a0 a1 a3 b1 | b: b2"));
    recorder.lines.clear();
    // From "a0 a1 a3 b1 | b2" back to "a1 a2 a3 | b1 b2": a0 leaves [0,0], b1 returns from [0,3]
    // to [1,0], and a2 reappears at [0,1]. The rows a1 and a3 are not named, since they were never
    // changed.
    context->rollback();
    context->processPendingChanges();
    EXPECT_EQ(layout(*c), QStringLiteral("a: a1 a2 a3 | b: b1 b2"));
    // The discarded insert has no values left to name it.
    EXPECT_EQ(recorder.lines,
        (QStringList { "will", "delete [0,0] (removed)", "move [0,3]->[1,0] b1", "insert [0,1] a2", "did" }));
}

// The predicate reads through a relationship, so changing a journal can add or remove entries that
// were not touched themselves. The controller has to find them from the journal's side.
TEST_F(FetchedResults, a_related_object_change_the_predicate_reads_re_checks_the_objects_reaching_it)
{
    FetchRequest r = request();
    r.predicate = Expression::keyPath(QStringLiteral("journal.hidden")).equalTo(false);
    auto c = controller(r);
    ManagedObject* other = context->insertNewObjectForEntityForName(QStringLiteral("Journal"));
    // The new journal still satisfies the predicate, so b2 stays listed at its place and is
    // reported as an update.
    entries.value("b2")->setValueForKey(QStringLiteral("journal"), QVariant::fromValue(other));
    context->processPendingChanges();
    // b2's journal changed (an update of b2); the journals' member lists
    // changed too, which alone re-checks nothing else.
    EXPECT_EQ(recorder.lines, (QStringList { "will", "update [1,1]->[1,1] b2", "did" }));

    recorder.lines.clear();
    // The four entries still pointing to this journal stop matching. b2 was given another journal
    // above and is the one row left. The delete of b1 still names section 1, because old paths are
    // not renumbered when section a goes.
    journal->setValueForKey(QStringLiteral("hidden"), true);
    context->processPendingChanges();
    EXPECT_EQ(recorder.lines,
        (QStringList { "will", "section -0 a", "delete [0,0] a1", "delete [0,1] a2", "delete [0,2] a3",
            "delete [1,0] b1", "did" }));
    EXPECT_EQ(layout(*c), QStringLiteral("b: b2"));
}

// Changes made and saved in a second context must reach the list through the merge, as one cycle
// with the same kinds of records as local changes.
TEST_F(FetchedResults, changes_saved_in_another_context_arrive_once_merged)
{
    auto c = controller();
    ManagedObjectContext& mine = *context;
    auto other = newContext();
    // A context works on its own objects, so the entry is looked up again by ID in the second
    // context.
    ManagedObject* a1 = *other->existingObjectWithID(entries.value("a1")->objectID());
    ManagedObject* b2 = *other->existingObjectWithID(entries.value("b2")->objectID());
    // Both the title and the body change, so the row leaves section a and, as "b0" sorts before
    // "b1", becomes the first row of section b.
    a1->setValueForKey(QStringLiteral("title"), QStringLiteral("b0"));
    a1->setValueForKey(QStringLiteral("body"), QStringLiteral("b"));
    other->deleteObject(b2);
    ManagedObject* added = other->insertNewObjectForEntityForName(QStringLiteral("Entry"));
    added->setValueForKey(QStringLiteral("title"), QStringLiteral("c1"));
    added->setValueForKey(QStringLiteral("body"), QStringLiteral("c"));

    // The merge runs inside the save of the other context, from its did-save notification. The
    // test checks the records right after the save, without asking the receiving context to
    // process anything.
    ObserverToken merging = other->notificationCenter().addObserver(
        ManagedObjectContextDidSaveNotification, other.get(), {}, [&](const Notification& saved) {
            ManagedObjectContext::mergeChangesFromRemoteContextSave(saved.userInfo, { &mine });
        });
    saveOrFail(*other);

    EXPECT_EQ(recorder.lines,
        (QStringList {
            "will", "section +2 c", "delete [1,1] (removed)", "move [0,0]->[1,0] b0", "insert [2,0] c1", "did" }));
    // Section c is new at index 2. The deleted b2 is reported at its old place [1,1], while b1
    // slides from row 0 to row 1 without a record of its own.
    EXPECT_EQ(layout(*c), QStringLiteral("a: a2 a3 | b: b0 b1 | c: c1"));
    EXPECT_EQ(c->statistics().fetches, 1);
}

// Guards two things at once: that rows merged batch after batch end up in the right place, and
// that placing them does not leave all of them loaded in the receiving context.
TEST_F(FetchedResults, entries_saved_elsewhere_batch_after_batch_are_listed_without_their_values_kept_here)
{
    auto c = controller();
    ManagedObjectContext& mine = *context;
    auto other = newContext();
    ObserverToken merging = other->notificationCenter().addObserver(
        ManagedObjectContextDidSaveNotification, other.get(), {}, [&](const Notification& saved) {
            ManagedObjectContext::mergeChangesFromRemoteContextSave(saved.userInfo, { &mine });
        });
    constexpr int batches = 6;
    constexpr int perBatch = 50;
    for (int batch = 0; batch < batches; ++batch) {
        for (int i = 0; i < perBatch; ++i) {
            ManagedObject* e = other->insertNewObjectForEntityForName(QStringLiteral("Entry"));
            // Numbers are padded to three digits so that text order equals number order. Batch 1,
            // entry 7 gives "n057" in section "n1".
            e->setValueForKey(
                QStringLiteral("title"), QStringLiteral("n%1").arg(batch * perBatch + i, 3, 10, QChar(u'0')));
            e->setValueForKey(QStringLiteral("body"), QStringLiteral("n%1").arg(batch));
        }
        // One save per batch, so the list goes through six merges of 50 rows and not one merge of
        // 300.
        saveOrFail(*other);
    }

    // Every entry is listed in its section, in order, with its values.
    ASSERT_EQ(c->sections().size(), 2 + batches);
    for (int batch = 0; batch < batches; ++batch) {
        // The fixture's sections a and b sort before the new ones, so batch 0 is section 2.
        const auto& section = c->sections().at(2 + batch);
        EXPECT_EQ(section->name(), QStringLiteral("n%1").arg(batch));
        ASSERT_EQ(section->numberOfObjects(), perBatch);
        for (int i = 0; i < perBatch; ++i)
            EXPECT_EQ(section->objects().at(i)->valueForKey(QStringLiteral("title")).toString(),
                QStringLiteral("n%1").arg(batch * perBatch + i, 3, 10, QChar(u'0')));
    }
    EXPECT_EQ(c->statistics().fetches, 1);

    // Reading them above loaded them again; what the merges themselves
    // left loaded here is counted after letting those go.
    auto fresh = newContext();
    // A second list in a context of its own. Its rows from the first round are already stored when
    // it fetches; the second round, with titles beginning with "m", is what the merges bring to
    // it.
    auto watched = std::make_unique<FetchedResultsController>(request(), fresh.get(), QStringLiteral("body"));
    ASSERT_TRUE(watched->performFetch().ok());
    ObserverToken mergingFresh = other->notificationCenter().addObserver(
        ManagedObjectContextDidSaveNotification, other.get(), {}, [&](const Notification& saved) {
            ManagedObjectContext::mergeChangesFromRemoteContextSave(saved.userInfo, { fresh.get() });
        });
    for (int batch = 0; batch < batches; ++batch) {
        for (int i = 0; i < perBatch; ++i) {
            ManagedObject* e = other->insertNewObjectForEntityForName(QStringLiteral("Entry"));
            e->setValueForKey(
                QStringLiteral("title"), QStringLiteral("m%1").arg(batch * perBatch + i, 3, 10, QChar(u'0')));
            e->setValueForKey(QStringLiteral("body"), QStringLiteral("m%1").arg(batch));
        }
        saveOrFail(*other);
    }
    int listed = 0;
    for (const auto& section : watched->sections())
        listed += int(section->numberOfObjects());
    // Five fixture rows and two rounds of 300 make 605. The count comes from numberOfObjects(), so
    // that reading it does not disturb the check of loaded rows below.
    EXPECT_EQ(listed, 5 + 2 * batches * perBatch);
    // Of the entries the merges brought, only the few the placing compared
    // against stay loaded, not a batch. (Rows listed before are read a
    // fetch batch at a time when the placing compares with one of them.)
    int loaded = 0;
    // isFault() has to be asked before the title is read, because reading a value of a fault loads
    // it and would make the row count as loaded. The "m" leaves out the rows that were listed
    // before the merges.
    for (ManagedObject* o : fresh->registeredObjects()) {
        if (o->entity()->name() == QStringLiteral("Entry") && !o->isFault()
            && o->valueForKey(QStringLiteral("title")).toString().startsWith(u'm'))
            ++loaded;
    }
    // The merges brought 300 entries. Fewer than 50 may remain loaded, so not even the last batch
    // may stay as a whole.
    EXPECT_LT(loaded, perBatch) << loaded << " merged entries loaded";
}

// Looks at the coordinator's row cache, where the test before looked at the objects of a context.
// Rows read just to find their place must not stay there.
TEST_F(FetchedResults, rows_saved_elsewhere_and_placed_here_leave_the_row_cache_once_placed)
{
    // A list nobody reads from: what stays cached is what the placing left.
    auto fresh = newContext();
    auto watched = std::make_unique<FetchedResultsController>(request(), fresh.get(), QStringLiteral("body"));
    ASSERT_TRUE(watched->performFetch().ok());
    auto other = newContext();
    ObserverToken merging = other->notificationCenter().addObserver(
        ManagedObjectContextDidSaveNotification, other.get(), {}, [&](const Notification& saved) {
            ManagedObjectContext::mergeChangesFromRemoteContextSave(saved.userInfo, { fresh.get() });
        });
    constexpr int batches = 4;
    constexpr int perBatch = 50;
    QList<ManagedObjectID> merged;
    for (int batch = 0; batch < batches; ++batch) {
        QList<ManagedObject*> saved;
        for (int i = 0; i < perBatch; ++i) {
            ManagedObject* e = other->insertNewObjectForEntityForName(QStringLiteral("Entry"));
            e->setValueForKey(
                QStringLiteral("title"), QStringLiteral("n%1").arg(batch * perBatch + i, 3, 10, QChar(u'0')));
            e->setValueForKey(QStringLiteral("body"), QStringLiteral("n%1").arg(batch));
            saved.append(e);
        }
        saveOrFail(*other);
        // The IDs are collected after the save, so that they are the ones the rows are stored
        // under.
        for (ManagedObject* e : saved)
            merged.append(e->objectID());
    }
    int listed = 0;
    for (const auto& section : watched->sections())
        listed += int(section->numberOfObjects());
    // Five fixture rows and four batches of 50 make 205. This confirms that the merges arrived
    // before the cache is judged.
    ASSERT_EQ(listed, 5 + batches * perBatch);

    // Reading every merged row again takes from the cache at most the few
    // rows the placing compared with, not the batches read to place them.
    const qint64 hitsBefore = coordinator.rowCacheHitCount();
    const QMResult<QList<RowSnapshot>> rows = coordinator.rowsForObjectIDs(merged);
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), merged.size());
    EXPECT_EQ(rows->first().values.value(QStringLiteral("title")).toString(), QStringLiteral("n000"));
    const qint64 cached = coordinator.rowCacheHitCount() - hitsBefore;
    // The limit is 50 / 5, so fewer than 10 of the 200 rows may come from the cache. If the
    // batches had stayed there, nearly all of them would.
    EXPECT_LT(cached, perBatch / 5) << cached << " of " << merged.size() << " merged rows still cached";
}

// Changes waiting in the receiving context must be told first, as a cycle of their own. A merged
// row can be placed correctly just when the rows around it are in order.
TEST_F(FetchedResults, a_merge_comes_after_the_event_of_changes_made_here)
{
    // Two more rows are saved before the controller is made, so the list starts as a1 a2 a3 a4 a5
    // in section a.
    entries.insert("a4", entry(QStringLiteral("a4"), QStringLiteral("a")));
    entries.insert("a5", entry(QStringLiteral("a5"), QStringLiteral("a")));
    saveOrFail(*context);
    context->processPendingChanges();
    auto c = controller();
    ManagedObjectContext& mine = *context;
    // Changed here and not yet told: a3 now sorts first. Placing the merged
    // a5 among rows whose order this change broke would put it after a2.
    entries.value("a3")->setValueForKey(QStringLiteral("title"), QStringLiteral("a0"));
    auto other = newContext();
    ManagedObject* a5 = *other->existingObjectWithID(entries.value("a5")->objectID());
    a5->setValueForKey(QStringLiteral("title"), QStringLiteral("a15"));
    ObserverToken merging = other->notificationCenter().addObserver(
        ManagedObjectContextDidSaveNotification, other.get(), {}, [&](const Notification& saved) {
            ManagedObjectContext::mergeChangesFromRemoteContextSave(saved.userInfo, { &mine });
        });
    // The first cycle turns the rows into a0 a1 a2 a4 a5, with a0 going from 2 to 0. The second
    // one places the merged title "a15" between a1 and a2, from row 4 to row 2. The old path of
    // each cycle refers to the result of the one before.
    saveOrFail(*other);

    EXPECT_EQ(recorder.lines,
        (QStringList { "will", "move [0,2]->[0,0] a0", "did", "will", "move [0,4]->[0,2] a15", "did" }));
    EXPECT_EQ(layout(*c), QStringLiteral("a: a0 a1 a15 a2 a4 | b: b1 b2"));
}

// An empty section key path gives one section with an empty name. Its rows still have two-part
// index paths, with 0 as the section.
TEST_F(FetchedResults, without_a_section_key_path_all_objects_are_one_section)
{
    auto c = controller(request(), QString());
    EXPECT_EQ(layout(*c), QStringLiteral(": a1 a2 a3 b1 b2"));
    context->deleteObject(entries.value("a1"));
    // The deletion is reported without any section record, since the single section still has
    // rows.
    context->processPendingChanges();
    EXPECT_EQ(recorder.lines, (QStringList { "will", "delete [0,0] a1", "did" }));
}

// Without an order there is no basis for moving anything. The title "z" would sort last by title,
// but the row stays at 0, and the new entry takes the place after the five existing rows.
TEST_F(FetchedResults, without_sort_descriptors_new_objects_go_last_and_changed_ones_stay)
{
    FetchRequest r = request();
    r.sortDescriptors.clear();
    auto c = controller(r, QString());
    entries.value("a1")->setValueForKey(QStringLiteral("title"), QStringLiteral("z"));
    entry(QStringLiteral("n"), QStringLiteral("a"));
    context->processPendingChanges();
    EXPECT_EQ(recorder.lines, (QStringList { "will", "update [0,0]->[0,0] z", "insert [0,5] n", "did" }));
}

// Fetched objects may be faults, which load when a value is read. Here the list has no sections,
// and it must load the whole batch around a row that is touched.
TEST_F(FetchedResults, rows_are_loaded_in_batches_as_they_are_touched)
{
    for (int i = 0; i < 300; ++i)
        entry(QStringLiteral("t%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("t"));
    saveOrFail(*context);
    auto fresh = newContext();
    FetchRequest r = request();
    r.fetchBatchSize = 50;
    FetchedResultsController c(r, fresh.get());
    ASSERT_TRUE(c.performFetch().ok());
    const QList<ManagedObject*> objects = c.fetchedObjects();
    ASSERT_EQ(objects.size(), 305);
    EXPECT_FALSE(objects.at(0)->isFault());
    // Row 200 lies in the batch of rows 200 to 249, which nothing has touched so far. The read on
    // the next line brings that batch in, so row 249 is loaded and row 250, the first of the next
    // batch, is not.
    EXPECT_TRUE(objects.at(200)->isFault());
    (void)objects.at(200)->valueForKey(QStringLiteral("title"));
    EXPECT_FALSE(objects.at(249)->isFault()) << "its batch came in with it";
    EXPECT_TRUE(objects.at(250)->isFault());
}

// Six entries are listed out of 1200, three from each end, so their keys are far apart. Grouping
// them must work without loading rows beyond the first batch.
TEST_F(FetchedResults, sectioned_rows_far_apart_in_the_table_are_loaded_in_batches_too)
{
    // Listed rows spread over many more keys than they are (a journal's
    // entries among all others) keep their section names by key in a hash.
    for (int i = 0; i < 1200; ++i) {
        const bool listed = i < 3 || i >= 1197;
        // Entries in the middle also get the body "q". The count of 99 set below is what keeps
        // them out of the list, so section q ends up with three rows and not 1197.
        ManagedObject* e = entry(
            QStringLiteral("s%1").arg(i, 4, 10, QLatin1Char('0')), i < 3 ? QStringLiteral("p") : QStringLiteral("q"));
        e->setValueForKey(QStringLiteral("count"), listed ? 0 : 99);
    }
    saveOrFail(*context);
    auto fresh = newContext();
    FetchRequest r = request();
    r.predicate = Expression::keyPath(QStringLiteral("count")).lessThan(10);
    // With two rows per batch, the last of the 11 rows is well outside the first batch.
    r.fetchBatchSize = 2;
    FetchedResultsController c(r, fresh.get(), QStringLiteral("body"));
    ASSERT_TRUE(c.performFetch().ok());
    const QStringList counts = sectionCounts(c);
    EXPECT_EQ(counts, QStringList({ "a=3", "b=2", "p=3", "q=3" }));
    const QList<ManagedObject*> objects = c.fetchedObjects();
    ASSERT_EQ(objects.size(), 11);
    // Checked after the section counts were read, which shows that counting did not load the row.
    // The read of its title on the next line does.
    EXPECT_TRUE(objects.at(10)->isFault());
    EXPECT_EQ(objects.at(10)->valueForKey(QStringLiteral("title")).toString(), QStringLiteral("s1199"));
    // The sections are a, b, p and q, so q has index 3, and s1199 is its third row.
    EXPECT_EQ(c.indexPathForObject(objects.at(10)), std::optional<FetchedIndexPath>({ 3, 2 }));
}

// Both ways of finding section names must give the same kind of list. They differ in whether rows
// far down are loaded, which is checked at row 200.
TEST_F(FetchedResults, sectioned_rows_are_loaded_in_batches_too)
{
    // Sections by a stored text key come from one light query, so the rows
    // beyond the first batch stay faults; with unsaved changes in the context
    // the names are read from the objects instead.
    for (int i = 0; i < 300; ++i)
        entry(
            QStringLiteral("t%1").arg(i, 3, 10, QLatin1Char('0')), i < 150 ? QStringLiteral("m") : QStringLiteral("t"));
    saveOrFail(*context);
    for (const bool unsaved : { false, true }) {
        SCOPED_TRACE(unsaved ? "unsaved changes" : "saved");
        auto fresh = newContext();
        if (unsaved) {
            // This entry is never saved. Its body "n" sorts between "m" and "t", so it also pushes
            // section t from index 3 to index 4.
            ManagedObject* extra = fresh->insertNewObjectForEntityForName(QStringLiteral("Entry"));
            extra->setValueForKey(QStringLiteral("title"), QStringLiteral("new"));
            extra->setValueForKey(QStringLiteral("body"), QStringLiteral("n"));
        }
        FetchRequest r = request();
        r.fetchBatchSize = 50;
        FetchedResultsController c(r, fresh.get(), QStringLiteral("body"));
        ASSERT_TRUE(c.performFetch().ok());
        const QStringList counts = sectionCounts(c);
        EXPECT_EQ(counts,
            unsaved ? QStringList({ "a=3", "b=2", "m=150", "n=1", "t=150" })
                    : QStringList({ "a=3", "b=2", "m=150", "t=150" }));
        const QList<ManagedObject*> objects = c.fetchedObjects();
        EXPECT_FALSE(objects.at(0)->isFault());
        // The row stays a fault when the store supplies the names. With an unsaved object present
        // it is loaded, because its name was read from the object.
        EXPECT_EQ(objects.at(200)->isFault(), !unsaved);
        // Saved, 3 + 2 + 150 rows come before section t, so row 200 is its row 45. With the extra
        // row, 156 come before it, which gives row 44 in section 4.
        EXPECT_EQ(c.indexPathForObject(objects.at(200)),
            unsaved ? std::optional<FetchedIndexPath>({ 4, 44 }) : std::optional<FetchedIndexPath>({ 3, 45 }));
    }
}

// Goes further than the fault checks: a row that nobody asked for must not even have an object in
// the context, though the section counts are complete.
TEST_F(FetchedResults, sections_come_counted_and_rows_load_a_batch_at_a_time_without_reading_their_keys)
{
    for (int i = 0; i < 300; ++i)
        entries.insert(QStringLiteral("t%1").arg(i, 3, 10, QLatin1Char('0')),
            entry(QStringLiteral("t%1").arg(i, 3, 10, QLatin1Char('0')),
                i < 150 ? QStringLiteral("m") : QStringLiteral("t")));
    saveOrFail(*context);
    auto fresh = newContext();
    // Looks up an object that already exists and does not create one. A null answer therefore
    // shows that the list has not made that row's object.
    const auto registered = [&](const char* title) {
        return fresh->objectRegisteredForID(entries.value(QString::fromLatin1(title))->objectID());
    };
    // Gives false both for a loaded object and for a title without an object. Where the difference
    // matters, registered() has to be checked as well.
    const auto isFault = [&](const char* title) {
        ManagedObject* o = registered(title);
        return o && o->isFault();
    };
    FetchRequest r = request();
    r.fetchBatchSize = 50;
    FetchedResultsController c(r, fresh.get(), QStringLiteral("body"));
    ASSERT_TRUE(c.performFetch().ok());
    const QStringList counts = sectionCounts(c);
    EXPECT_EQ(counts, QStringList({ "a=3", "b=2", "m=150", "t=150" }));
    // The first batch is rows 0 to 49: the five fixture rows and t000 to t044. The row t045 is the
    // first one outside it.
    EXPECT_FALSE(isFault("t044")) << "the first batch loads with the fetch";
    EXPECT_EQ(registered("t045"), nullptr) << "a row not asked for has no object yet";
    EXPECT_EQ(registered("t299"), nullptr);
    const auto entriesMade = [&] {
        const QList<ManagedObject*> made = fresh->registeredObjects();
        return std::count_if(
            made.begin(), made.end(), [](ManagedObject* o) { return o->entity()->name() == QStringLiteral("Entry"); });
    };
    // Exactly one batch of entries has objects. The entity is checked because the context may also
    // hold objects of other entities.
    EXPECT_EQ(entriesMade(), 50);

    // A row's place is found without making the rows around it.
    ManagedObject* byID = fresh->objectWithID(entries.value(QStringLiteral("t200"))->objectID());
    EXPECT_EQ(c.indexPathForObject(byID), std::optional<FetchedIndexPath>({ 3, 50 }));
    EXPECT_EQ(registered("t199"), nullptr);

    // [3,120] is row 275 of the list: its batch is rows 250 to 299.
    ManagedObject* asked = c.objectAtIndexPath({ 3, 120 });
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->valueForKey(QStringLiteral("title")).toString(), QStringLiteral("t270"));
    EXPECT_FALSE(isFault("t245"));
    EXPECT_FALSE(isFault("t294"));
    EXPECT_EQ(registered("t244"), nullptr);
    // Section t has 150 rows, so 150 is one past the last.
    EXPECT_EQ(c.objectAtIndexPath({ 3, 150 }), nullptr);
    EXPECT_EQ(c.indexPathForObject(asked), std::optional<FetchedIndexPath>({ 3, 120 }));
    const QList<ManagedObject*> objects = c.fetchedObjects();
    ASSERT_EQ(objects.size(), 305);
    EXPECT_EQ(objects.at(275), asked);
    // Row 155 + 50 = 205. The context must not end up with two objects for one row, whichever side
    // made it first.
    EXPECT_EQ(objects.at(205), byID) << "the object made by ID is the listed one";
    EXPECT_TRUE(isFault("t299")) << "listing every object makes every row's";
    EXPECT_EQ(objects.at(100)->valueForKey(QStringLiteral("title")).toString(), QStringLiteral("t095"));
    // Loading batches is not counted as fetching the list again.
    EXPECT_EQ(c.statistics().fetches, 1);
}

// Looking up a place must give the same answer in whatever order the objects come into being, so
// the three loops mix lookups by ID and by index path over the same rows.
TEST_F(FetchedResults, every_rows_place_is_found_whether_the_list_or_its_id_made_its_object)
{
    for (int i = 0; i < 300; ++i) {
        const QString title = QStringLiteral("t%1").arg(i, 3, 10, QLatin1Char('0'));
        entries.insert(title, entry(title, i < 150 ? QStringLiteral("m") : QStringLiteral("t")));
    }
    saveOrFail(*context);
    auto fresh = newContext();
    FetchRequest r = request();
    r.fetchBatchSize = 50;
    FetchedResultsController c(r, fresh.get(), QStringLiteral("body"));
    ASSERT_TRUE(c.performFetch().ok());
    // The sections a and b take indexes 0 and 1. For example, i = 200 gives section 3 and row 200
    // % 150 = 50.
    const auto expected = [](int i) { return FetchedIndexPath { i < 150 ? 2 : 3, i % 150 }; };
    const auto byID = [&](int i) {
        return fresh->objectWithID(entries.value(QStringLiteral("t%1").arg(i, 3, 10, QLatin1Char('0')))->objectID());
    };
    // Made by ID before the list made their rows, then by the list, then
    // every one again once the places are known.
    for (int i = 0; i < 300; i += 2)
        EXPECT_EQ(c.indexPathForObject(byID(i)), std::optional(expected(i))) << i;
    // The odd rows get their objects through the list, between even rows that already have theirs
    // from an ID.
    for (int i = 1; i < 300; i += 2) {
        ManagedObject* listed = c.objectAtIndexPath(expected(i));
        ASSERT_NE(listed, nullptr) << i;
        EXPECT_EQ(c.indexPathForObject(listed), std::optional(expected(i))) << i;
    }
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(c.indexPathForObject(byID(i)), std::optional(expected(i))) << i;
    // It was just inserted and has not been processed as a change, so the list does not know it
    // yet and must say so instead of guessing a place.
    ManagedObject* unlisted = fresh->insertNewObjectForEntityForName(QStringLiteral("Entry"));
    EXPECT_EQ(c.indexPathForObject(unlisted), std::nullopt);
}

// A list read first rows first: the fixture's five rows and 300 more in
// two sections, "m" (t000 to t149) and "t" (t150 to t299), in a context
// that holds none of them.
class FetchedResultsFirstRows : public FetchedResults {
public:
    void SetUp() override
    {
        FetchedResults::SetUp();
        for (int i = 0; i < 300; ++i) {
            const QString title = QStringLiteral("t%1").arg(i, 3, 10, QLatin1Char('0'));
            entries.insert(title, entry(title, i < 150 ? QStringLiteral("m") : QStringLiteral("t")));
        }
        saveOrFail(*context);
        // Made after the save, so the new context starts without objects for the 300 entries,
        // unlike the fixture's context that inserted them.
        fresh = newContext();
    }

    // The number of first rows has to be set before performFetch(), because it limits what that
    // fetch reads. The caller decides when the rest is read.
    std::unique_ptr<FetchedResultsController> firstRows(qsizetype rows)
    {
        FetchRequest r = request();
        r.fetchBatchSize = 50;
        auto c = std::make_unique<FetchedResultsController>(r, fresh.get(), QStringLiteral("body"));
        c->setDelegate(&recorder);
        c->setFirstRowsToRead(rows);
        EXPECT_TRUE(c->performFetch().ok());
        return c;
    }

    std::unique_ptr<ManagedObjectContext> fresh;
};

// Showing the first rows early must not cost anything later: reading the rest keeps the objects
// already shown and ends in the list that a full read gives.
TEST_F(FetchedResultsFirstRows, the_first_rows_come_in_their_sections_and_the_rest_follows_them)
{
    auto c = firstRows(10);
    ASSERT_TRUE(c->hasRestToRead());
    EXPECT_EQ(sectionCounts(*c), QStringList({ "a=3", "b=2", "m=5" })) << "the last section read is cut short";
    EXPECT_EQ(layout(*c), QStringLiteral("a: a1 a2 a3 | b: b1 b2 | m: t000 t001 t002 t003 t004"));
    EXPECT_EQ(fresh->objectRegisteredForID(entries.value(QStringLiteral("t005"))->objectID()), nullptr)
        << "no row past the first ones is made";
    // Keeps the sections as they are now, to compare the pointers after the rest is read. Section
    // m then grows from 5 rows to 150 and must still be the same object.
    const QList<std::shared_ptr<FetchedResultsSectionInfo>> shown = c->sections();
    ManagedObject* first = c->objectAtIndexPath({ 0, 0 });

    ASSERT_TRUE(c->readRest().ok());
    EXPECT_FALSE(c->hasRestToRead());
    // A single callback tells of the rest. The added rows are not reported as 295 inserts.
    EXPECT_EQ(recorder.lines, QStringList({ "rest kept" }));
    EXPECT_EQ(sectionCounts(*c), QStringList({ "a=3", "b=2", "m=150", "t=150" }));
    for (qsizetype s = 0; s < shown.size(); ++s)
        EXPECT_EQ(c->sections().at(s), shown.at(s)) << "section " << s << " stays the same object";
    EXPECT_EQ(c->objectAtIndexPath({ 0, 0 }), first);
    ManagedObject* last = c->objectAtIndexPath({ 3, 149 });
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->valueForKey(QStringLiteral("title")).toString(), QStringLiteral("t299"));
    EXPECT_EQ(c->indexPathForObject(last), std::optional<FetchedIndexPath>({ 3, 149 }));

    // The same list as one read of every row.
    FetchRequest whole = request();
    whole.fetchBatchSize = 50;
    FetchedResultsController all(whole, fresh.get(), QStringLiteral("body"));
    ASSERT_TRUE(all.performFetch().ok());
    EXPECT_FALSE(all.hasRestToRead());
    EXPECT_EQ(layout(*c), layout(all));
    // One fetch for the first rows and one for the rest.
    EXPECT_EQ(c->statistics().fetches, 2);

    // Read already: nothing more happens.
    ASSERT_TRUE(c->readRest().ok());
    EXPECT_EQ(recorder.lines.size(), 1);
}

// The list has 305 rows. Asking for exactly 305 is the edge case, since it must be recognised that
// nothing follows. With 304 one row is missing, and section t shows 149.
TEST_F(FetchedResultsFirstRows, no_rest_is_left_when_the_first_rows_are_every_row)
{
    for (const qsizetype rows : { qsizetype(305), qsizetype(306), qsizetype(1000) }) {
        auto c = firstRows(rows);
        EXPECT_FALSE(c->hasRestToRead()) << rows;
        EXPECT_EQ(sectionCounts(*c), QStringList({ "a=3", "b=2", "m=150", "t=150" })) << rows;
    }
    auto oneShort = firstRows(304);
    EXPECT_TRUE(oneShort->hasRestToRead());
    EXPECT_EQ(sectionCounts(*oneShort), QStringList({ "a=3", "b=2", "m=150", "t=149" }));
}

// A change cannot be placed in a list of ten rows when it belongs further down. The controller
// therefore reads the rest by itself before it reports the change.
TEST_F(FetchedResultsFirstRows, a_change_before_the_rest_is_read_is_placed_among_every_row)
{
    auto c = firstRows(10);
    ASSERT_TRUE(c->hasRestToRead());
    // Rows past the first ones: one added at the end, one removed.
    ManagedObject* added = fresh->insertNewObjectForEntityForName(QStringLiteral("Entry"));
    added->setValueForKey(QStringLiteral("title"), QStringLiteral("t300"));
    added->setValueForKey(QStringLiteral("body"), QStringLiteral("t"));
    // The entry t200 is past the first rows and has no object here yet, so it is reached by its
    // ID.
    fresh->deleteObject(fresh->objectWithID(entries.value(QStringLiteral("t200"))->objectID()));
    fresh->processPendingChanges();

    // "rest kept" comes before "will", so the delegate knows the full list when the paths arrive.
    // Without t200, section t has 149 rows, which puts t300 at row 149.
    EXPECT_FALSE(c->hasRestToRead());
    EXPECT_EQ(
        recorder.lines, (QStringList { "rest kept", "will", "delete [3,50] t200", "insert [3,149] t300", "did" }));
    EXPECT_EQ(sectionCounts(*c), QStringList({ "a=3", "b=2", "m=150", "t=150" }));
    EXPECT_EQ(c->objectAtIndexPath({ 3, 149 }), added);

    // Saved, the list is still the one a fresh read makes.
    saveOrFail(*fresh);
    FetchedResultsController all(request(), fresh.get(), QStringLiteral("body"));
    ASSERT_TRUE(all.performFetch().ok());
    EXPECT_EQ(layout(*c), layout(all));
}

// The rest can be appended just as long as the store still begins with the rows that were read. If
// it does not, the list has to be replaced, and the delegate must be told that it was.
TEST_F(FetchedResultsFirstRows, first_rows_another_writer_changed_meanwhile_make_a_new_list)
{
    auto c = firstRows(10);
    ASSERT_TRUE(c->hasRestToRead());
    // Saved elsewhere and not merged here: the store now begins otherwise.
    auto other = newContext();
    // The title "a0" in section a sorts before every row that was read, so the first ten rows of
    // the store are now different ones.
    ManagedObject* a0 = other->insertNewObjectForEntityForName(QStringLiteral("Entry"));
    a0->setValueForKey(QStringLiteral("title"), QStringLiteral("a0"));
    a0->setValueForKey(QStringLiteral("body"), QStringLiteral("a"));
    saveOrFail(*other);

    ASSERT_TRUE(c->readRest().ok());
    // The delegate gets "rest new" and no records for single rows, so it has to take over the
    // whole list.
    EXPECT_EQ(recorder.lines, QStringList({ "rest new" }));
    EXPECT_EQ(sectionCounts(*c), QStringList({ "a=4", "b=2", "m=150", "t=150" }));
    EXPECT_TRUE(layout(*c).startsWith(QStringLiteral("a: a0 a1 a2 a3 | b: b1 b2 | m: t000")));
}

// Sections read from the store's IDs and keys against sections read from
// every loaded object's key: the same layout whatever the keys.
struct SectionKeysCase {
    const char* name;
    // (title, body); a null body is stored as null.
    QList<std::pair<QString, QString>> rows;
    // Sorted by title only, so a body may come back in two places.
    bool byTitleOnly;
    QString expected;
};

class FetchedResultsSectionKeys : public FetchedResults, public ::testing::WithParamInterface<SectionKeysCase> { };

// Runs the same request twice, once for each way of finding the section names, and expects the
// same layout from both.
TEST_P(FetchedResultsSectionKeys, sections_by_the_stores_keys_equal_sections_by_each_objects_key)
{
    // The fixture's five rows go first: only this case's rows are listed.
    for (ManagedObject* e : std::as_const(entries))
        e->setValueForKey(QStringLiteral("count"), 99);
    for (const auto& [title, body] : GetParam().rows) {
        ManagedObject* e = entry(title, body);
        // entry() has already set the body from the text. It is replaced with an empty QVariant so
        // that the row holds null and not an empty text.
        if (body.isNull())
            e->setValueForKey(QStringLiteral("body"), QVariant());
    }
    saveOrFail(*context);
    FetchRequest r = request();
    r.predicate = Expression::keyPath(QStringLiteral("count")).lessThan(10);
    if (GetParam().byTitleOnly)
        r.sortDescriptors = { { QStringLiteral("title"), true } };
    // Two rows per batch, so the cases with three rows reach beyond the first batch.
    r.fetchBatchSize = 2;
    QStringList layouts;
    for (const bool unsaved : { false, true }) {
        auto fresh = newContext();
        // An unsaved object the predicate leaves out makes the controller
        // read each object's key.
        if (unsaved)
            fresh->insertNewObjectForEntityForName(QStringLiteral("Entry"))
                ->setValueForKey(QStringLiteral("count"), 50);
        FetchedResultsController c(r, fresh.get(), QStringLiteral("body"));
        ASSERT_TRUE(c.performFetch().ok());
        layouts << layout(c);
    }
    EXPECT_EQ(layouts.at(0), GetParam().expected) << "from the store's keys";
    EXPECT_EQ(layouts.at(1), GetParam().expected) << "from each object's key";
}

// Sorted by title alone, r1 and r3 have the key x with r2 between them. Both go into the section
// x, placed where x came first, so the order by sections is then r1 r3 r2 and not the sort order.
// The case names become part of the test names and therefore use just letters and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FetchedResultsSectionKeys,
    ::testing::Values(
        SectionKeysCase { "runs_of_keys", { { "x1", "x" }, { "y1", "y" }, { "x2", "x" } }, false, "x: x1 x2 | y: y1" },
        SectionKeysCase { "a_key_in_two_places_is_one_section", { { "r1", "x" }, { "r2", "y" }, { "r3", "x" } }, true,
            "x: r1 r3 | y: r2" },
        SectionKeysCase { "null_and_empty_are_one_section", { { "r1", QString() }, { "r2", "" }, { "r3", "z" } }, true,
            ": r1 r2 | z: r3" },
        SectionKeysCase { "nothing_listed", {}, false, "" }),
    [](const auto& info) { return std::string(info.param.name); });

// A change saved elsewhere and merged into a context whose list has loaded
// only its first rows.
struct UnloadedRowCase {
    const char* name;
    // Applied to the fixture's own context, which plays the part of the other writer here. The
    // list under test lives in a second context.
    std::function<void(FetchedResults&)> change;
    QStringList expected;
    QString layoutAfter;
};

class FetchedResultsUnloadedRows : public FetchedResults, public ::testing::WithParamInterface<UnloadedRowCase> { };

// A merge normally refreshes objects that the context already has. These rows have none, so the
// controller must place the change from the IDs and values it gets, without fetching the list
// again.
TEST_P(FetchedResultsUnloadedRows, a_merged_change_of_rows_not_loaded_yet_is_placed_in_the_fetched_list)
{
    auto fresh = newContext();
    FetchRequest r = request();
    // The first batch is a1 and a2. The rows a3, b1 and b2 lie beyond it.
    r.fetchBatchSize = 2;
    FetchedResultsController c(r, fresh.get(), QStringLiteral("body"));
    c.setDelegate(&recorder);
    ASSERT_TRUE(c.performFetch().ok());
    ASSERT_EQ(fresh->objectRegisteredForID(entries.value("b1")->objectID()), nullptr)
        << "the rows past the first batch start with no object for a merge to refresh";
    ASSERT_EQ(fresh->objectRegisteredForID(entries.value("b2")->objectID()), nullptr);

    ManagedObjectContext& mine = *fresh;
    // The direction is reversed from the earlier merge tests: the fixture's context saves, and the
    // fresh context with the list receives.
    ObserverToken merging = context->notificationCenter().addObserver(
        ManagedObjectContextDidSaveNotification, context.get(), {}, [&](const Notification& saved) {
            ManagedObjectContext::mergeChangesFromRemoteContextSave(saved.userInfo, { &mine });
        });
    GetParam().change(*this);
    saveOrFail(*context);

    EXPECT_EQ(recorder.lines, GetParam().expected);
    EXPECT_EQ(layout(c), GetParam().layoutAfter);
    EXPECT_EQ(c.statistics().fetches, 1);
}

// The cases pair rows that are loaded at the start (a1, a2) with rows that are not, as the source,
// the target or the neighbour of a change.
INSTANTIATE_TEST_SUITE_P(Cases, FetchedResultsUnloadedRows,
    ::testing::Values(UnloadedRowCase { "sort_key_change_in_a_section_not_loaded",
                          [](FetchedResults& t) {
                              // The title "b0" sorts before "b1", so the two rows of section b
                              // change places. Just the changed one is reported.
                              t.entries.value("b2")->setValueForKey(QStringLiteral("title"), QStringLiteral("b0"));
                          },
                          { "will", "move [1,1]->[1,0] b0", "did" }, "a: a1 a2 a3 | b: b0 b1" },
        UnloadedRowCase { "move_across_sections",
            [](FetchedResults& t) {
                // The title stays "a3", which sorts before "b1", so the row becomes the first of
                // section b.
                t.entries.value("a3")->setValueForKey(QStringLiteral("body"), QStringLiteral("b"));
            },
            { "will", "move [0,2]->[1,0] a3", "did" }, "a: a1 a2 | b: a3 b1 b2" },
        UnloadedRowCase { "move_of_a_loaded_row_into_a_section_not_loaded",
            [](FetchedResults& t) {
                // The row starts in the loaded batch and ends after b2, among rows that must be
                // compared although they were not loaded.
                t.entries.value("a1")->setValueForKey(QStringLiteral("body"), QStringLiteral("b"));
                t.entries.value("a1")->setValueForKey(QStringLiteral("title"), QStringLiteral("b3"));
            },
            { "will", "move [0,0]->[1,2] b3", "did" }, "a: a2 a3 | b: b1 b2 b3" },
        UnloadedRowCase { "delete_of_rows_not_loaded",
            [](FetchedResults& t) {
                t.context->deleteObject(t.entries.value("b1"));
                t.context->deleteObject(t.entries.value("b2"));
            },
            // Rows deleted before they had an object here read empty.
            { "will", "section -1 b", "delete [1,0] ", "delete [1,1] ", "did" }, "a: a1 a2 a3" },
        UnloadedRowCase { "update_in_place_of_a_row_not_loaded",
            [](FetchedResults& t) {
                // "b15" still sorts before "b2", so this is an update in place.
                t.entries.value("b1")->setValueForKey(QStringLiteral("title"), QStringLiteral("b15"));
            },
            { "will", "update [1,0]->[1,0] b15", "did" }, "a: a1 a2 a3 | b: b15 b2" },
        UnloadedRowCase { "deletes_and_updates_of_rows_not_loaded_in_one_save",
            [](FetchedResults& t) {
                // The count is no sort key, yet the change is reported as an update. Rows are
                // numbered within their section, so deleting a3 leaves the paths in section b
                // unchanged.
                t.entries.value("b1")->setValueForKey(QStringLiteral("count"), 7);
                t.entries.value("b2")->setValueForKey(QStringLiteral("title"), QStringLiteral("b3"));
                t.context->deleteObject(t.entries.value("a3"));
            },
            { "will", "delete [0,2] ", "update [1,0]->[1,0] b1", "update [1,1]->[1,1] b3", "did" },
            "a: a1 a2 | b: b1 b3" },
        UnloadedRowCase { "insert_into_a_new_section",
            [](FetchedResults& t) { t.entry(QStringLiteral("c1"), QStringLiteral("c")); },
            { "will", "section +2 c", "insert [2,0] c1", "did" }, "a: a1 a2 a3 | b: b1 b2 | c: c1" }),
    [](const ::testing::TestParamInfo<UnloadedRowCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Items point at their owner without an inverse, so an owner's change
// cannot be traced back to the items that read it.
const ManagedObjectModel& oneWayModel()
{
    // Loaded on first use and kept for the rest of the run, so the reference handed to each
    // fixture stays valid.
    static const ManagedObjectModel model = testgraph::loadModel(R"json({
  "format": 1,
  "name": "OneWay",
  "entities": [
    {"name": "Owner", "attributes": [{"name": "name", "type": "string"}]},
    {"name": "Item",
     "attributes": [{"name": "title", "type": "string"}, {"name": "rank", "type": "integer32"}],
     "relationships": [{"name": "owner", "destination": "Owner"}]}
  ]
})json");
    return model;
}

// Uses its own model instead of the journal one, because the missing inverse is the point of the
// test.
class FetchedResultsOneWay : public contexttest::ContextTest {
protected:
    FetchedResultsOneWay()
        : ContextTest(oneWayModel())
    {
    }
};

// When the entries affected by a related change cannot be traced, the controller runs its fetch
// again and works out the records by comparing the old list with the new one.
TEST_F(FetchedResultsOneWay, a_related_change_without_an_inverse_fetches_again_and_compares)
{
    auto context = newContext();
    ManagedObject* kept = context->insertNewObjectForEntityForName(QStringLiteral("Owner"));
    kept->setValueForKey(QStringLiteral("name"), QStringLiteral("x"));
    ManagedObject* renamed = context->insertNewObjectForEntityForName(QStringLiteral("Owner"));
    // Both owners start with the name "x", so all four items are listed at first and just the
    // rename can remove any.
    renamed->setValueForKey(QStringLiteral("name"), QStringLiteral("x"));
    const QList<std::pair<QString, ManagedObject*>> items { { "i1", kept }, { "i2", renamed }, { "i3", kept },
        { "i4", renamed } };
    for (int i = 0; i < items.size(); ++i) {
        ManagedObject* item = context->insertNewObjectForEntityForName(QStringLiteral("Item"));
        item->setValueForKey(QStringLiteral("title"), items.at(i).first);
        // The rank follows the order of creation, so the rows are i1 i2 i3 i4 at 0 to 3.
        item->setValueForKey(QStringLiteral("rank"), i);
        item->setValueForKey(QStringLiteral("owner"), QVariant::fromValue(items.at(i).second));
    }
    saveOrFail(*context);
    context->processPendingChanges();

    FetchRequest r;
    r.entityName = QStringLiteral("Item");
    r.predicate = Expression::keyPath(QStringLiteral("owner.name")).equalTo(QStringLiteral("x"));
    r.sortDescriptors = { { QStringLiteral("rank"), true } };
    FetchedResultsController c(r, context.get());
    RecordingDelegate recorder;
    c.setDelegate(&recorder);
    ASSERT_TRUE(c.performFetch().ok());
    // Neither item is changed itself. i2 and i4 read this owner's name through the predicate and
    // stop matching.
    renamed->setValueForKey(QStringLiteral("name"), QStringLiteral("y"));
    context->processPendingChanges();
    // Both paths count the old rows, so i4 is at 3 even though i2 before it is removed in the same
    // cycle.
    EXPECT_EQ(recorder.lines, (QStringList { "will", "delete [0,1] i2", "delete [0,3] i4", "did" }));
    // Two is expected here, unlike in the tests where an inverse exists: the first fetch and the
    // one made for the comparison.
    EXPECT_EQ(c.statistics().fetches, 2);
    EXPECT_EQ(c.fetchedObjects().size(), 2);
}

} // namespace

namespace {

// An entity class that answers a key no property holds: the first letter
// of its title, in upper case.
class InitialedItem : public ManagedObject {
protected:
    // Answers "initial" from the current title each time it is asked, so nothing stored has to be
    // kept in step. An empty title gives an empty initial. Other unknown keys go on to the base
    // class.
    QVariant valueForUndefinedKey(const QString& key) override
    {
        if (key == QLatin1String("initial"))
            return valueForKey(QStringLiteral("title")).toString().left(1).toUpper();
        return ManagedObject::valueForUndefinedKey(key);
    }
};

const ManagedObjectModel& initialedModel()
{
    // The class is registered inside the initialiser, before the model that names it is loaded.
    // Both steps run once, however many fixtures ask for the model. The registered name must equal
    // the "class" entry in the JSON.
    static const ManagedObjectModel model = [] {
        ManagedObject::registerClass(
            QStringLiteral("FRCInitialedItem"), [] { return std::make_unique<InitialedItem>(); });
        return testgraph::loadModel(R"json({
  "format": 1,
  "name": "Initialed",
  "entities": [
    {"name": "Item", "class": "FRCInitialedItem", "attributes": [{"name": "title", "type": "string"}]}
  ]
})json");
    }();
    return model;
}

class FetchedResultsComputedSections : public contexttest::ContextTest {
protected:
    FetchedResultsComputedSections()
        : ContextTest(initialedModel())
    {
    }
};

// The section key is not in the store, so the names have to come from the objects. Sorting by
// title keeps titles with the same first letter together, as grouping needs.
TEST_F(FetchedResultsComputedSections, sections_may_group_by_a_key_the_class_computes)
{
    auto context = newContext();
    for (const char* title : { "apple", "avocado", "banana" }) {
        ManagedObject* item = context->insertNewObjectForEntityForName(QStringLiteral("Item"));
        item->setValueForKey(QStringLiteral("title"), QString::fromLatin1(title));
    }
    saveOrFail(*context);
    context->processPendingChanges();
    FetchRequest r;
    r.entityName = QStringLiteral("Item");
    r.sortDescriptors = { { QStringLiteral("title"), true } };
    FetchedResultsController c(r, context.get(), QStringLiteral("initial"));
    RecordingDelegate recorder;
    c.setDelegate(&recorder);
    ASSERT_TRUE(c.performFetch().ok());
    QStringList sections;
    for (const auto& section : c.sections())
        sections.append(QStringLiteral("%1:%2").arg(section->name()).arg(section->numberOfObjects()));
    // "apple" and "avocado" share the initial A, and "banana" stands alone in B.
    EXPECT_EQ(sections, (QStringList { "A:2", "B:1" }));

    // A change of the key's source moves the object into the computed section.
    c.sections().at(0)->objects().at(1)->setValueForKey(QStringLiteral("title"), QStringLiteral("blueberry"));
    context->processPendingChanges();
    EXPECT_EQ(recorder.lines, (QStringList { "will", "move [0,1]->[1,1] blueberry", "did" }));
}

} // namespace

namespace {

// Two coordinators on one file stand for two processes; the reader replays
// the writer's saves from the store's history.
TEST(FetchedResultsHistory, saves_of_another_process_replayed_from_history_arrive_as_changes)
{
    const QString path = storetest::newStorePath(QStringLiteral("frc-history"));
    PersistentStoreCoordinator reader(storetest::journalModel());
    PersistentStoreCoordinator writer(storetest::journalModel());
    // Both coordinators open the same path with the same history options, so a save through one
    // can be found in the history by the other.
    ASSERT_TRUE(storetest::addStore(reader, path, historytest::historyOptions()));
    ASSERT_TRUE(storetest::addStore(writer, path, historytest::historyOptions()));

    auto local = historytest::newContext(reader, QStringLiteral("local"));
    QList<ManagedObject*> entries;
    for (const char* title : { "a", "b", "c" }) {
        entries.append(local->insertNewObjectForEntityForName(QStringLiteral("Entry")));
        entries.last()->setValueForKey(QStringLiteral("title"), QString::fromLatin1(title));
    }
    ASSERT_TRUE(local->save().ok());
    // Finishes the context's own inserts before the controller is made, so they do not show up in
    // its records.
    local->processPendingChanges();
    // Taken after the local save, so that the history read later begins behind it and holds just
    // the writer's save.
    const std::optional<PersistentHistoryToken> start = reader.currentPersistentHistoryToken();

    FetchRequest r;
    r.entityName = QStringLiteral("Entry");
    r.sortDescriptors = { { QStringLiteral("title"), true } };
    FetchedResultsController c(r, local.get());
    RecordingDelegate recorder;
    c.setDelegate(&recorder);
    ASSERT_TRUE(c.performFetch().ok());

    auto remote = historytest::newContext(writer, QStringLiteral("remote"));
    (*remote->existingObjectWithID(entries.at(0)->objectID()))
        ->setValueForKey(QStringLiteral("title"), QStringLiteral("d"));
    // The IDs come from objects of the reader's context and are looked up through the writer,
    // which works because both use the same file.
    remote->deleteObject(*remote->existingObjectWithID(entries.at(1)->objectID()));
    remote->insertNewObjectForEntityForName(QStringLiteral("Entry"))
        ->setValueForKey(QStringLiteral("title"), QStringLiteral("b2"));
    ASSERT_TRUE(remote->save().ok());

    const QList<PersistentHistoryTransaction> transactions = historytest::fetchAfter(reader, start);
    // The rename, the deletion and the insertion were saved together, so they form one transaction
    // and must arrive as one cycle.
    ASSERT_EQ(transactions.size(), 1);
    ManagedObjectContext::mergeChangesFromRemoteContextSave(
        transactions.first().objectIDNotification().userInfo, { local.get() });
    // Rows before: a b c; after: b2 c d.
    EXPECT_EQ(recorder.lines,
        (QStringList { "will", "delete [0,1] (removed)", "move [0,0]->[0,2] d", "insert [0,0] b2", "did" }));
    // The entry c goes from row 2 to row 1 without a record, and the list was adjusted without a
    // second fetch.
    EXPECT_EQ(c.statistics().fetches, 1);
}

} // namespace
