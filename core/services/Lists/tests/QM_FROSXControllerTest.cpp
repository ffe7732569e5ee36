// The concrete results controller over the test store: positions with and
// without section rows, results with section objects, the change cycle and
// changes saved in another context.

#include "core/services/Lists/QM_FROSXController.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace {

// Noon keeps the calendar day, and so the month section, the same in zones less than twelve hours
// from UTC.
QDateTime utcDay(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(12, 0), Qt::UTC);
}

// Each test gets its own store with the same five entries, and builds its controllers through
// monthController or, where the fetch itself is under test, through create. nameOf and
// positionText turn results and positions into short strings, so that a table of cases can state a
// whole row at once.
class QM_FROSXControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two entries in March 2024, three in February (newest first).
        for (const auto& [name, date] :
            QList<std::pair<QString, QDateTime>> { { "m2", utcDay(2024, 3, 20) }, { "m1", utcDay(2024, 3, 10) },
                { "f3", utcDay(2024, 2, 25) }, { "f2", utcDay(2024, 2, 15) }, { "f1", utcDay(2024, 2, 5) } })
            entries.insert(name, newEntry(store.mainContext(), name, date));
        // The entries are saved and the pending changes worked off before a test makes a
        // controller, so that the change cycles a test logs hold only its own edits.
        QMTestStore::save(store.mainContext());
        store.mainContext().processPendingChanges();
    }

    // Works for any context, but has to run on that context's queue: the tests wrap it in
    // performAndWait for private contexts. The entry is not saved here.
    static QMEntry* newEntry(platform::ManagedObjectContext& context, const QString& name, const QDateTime& date)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setCreationDate(date, QTimeZone::utc());
        entry->setMarkdownText(name);
        return entry;
    }

    static platform::FetchRequest request()
    {
        platform::FetchRequest r;
        r.entityName = QStringLiteral("Entry");
        // The descending date puts the entries of a month next to each other, newest month first,
        // which the sections depend on. The uuid settles the order of entries with equal dates.
        r.sortDescriptors = { { QStringLiteral("normalizedGMTDate"), false }, { QStringLiteral("uuid"), true } };
        return r;
    }

    // Month sections with header rows, keyed (era, year, month).
    std::shared_ptr<QM_FROSXController> monthController(bool sectionRows = true)
    {
        // The same path serves both arguments of create. With sectionRows false both are empty,
        // which gives one section without a header row.
        const QString path = QStringLiteral("gregorianSectionKey");
        // The cast is not checked at run time, so create has to return a QM_FROSXController here.
        auto c = std::static_pointer_cast<QM_FROSXController>(QMFetchedResultsController::create(
            request(), &store.mainContext(), sectionRows ? path : QString(), sectionRows ? path : QString()));
        // This block and the next are inverses: one parses a section name into the list of era,
        // year and month, the other builds the name from that list. A name that does not parse
        // becomes an empty list, which nameOf shows as "[?]".
        c->setKeyFromSectionName([](const QString& name) {
            return QVariant::fromValue(QMEntry::indexPathWithEraYearMonthStringPath(name).value_or(QList<qint64>()));
        });
        c->setNameFromSectionKey([](const QVariant& key) {
            return QMEntry::stringPathWithEraYearMonthIndexPath(key.value<QList<qint64>>()).value_or(QString());
        });
        // The delegate is handed over as it is now. A test that wants to log calls has to replace
        // the fixture's delegate before it calls this method.
        c->setDelegate(delegate);
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(c->performFetch().ok());
        return c;
    }

    // The name of a result: an entry's text, or "[year-month]" for a section;
    // "null" for none.
    static QString nameOf(const QMFetchedResultsItem& item)
    {
        if (item.isSection()) {
            // A month key has three parts and the era is left out of the name: { 1, 2024, 2 }
            // becomes "[2024-2]".
            const QList<qint64> key = item.section()->sectionKey().value<QList<qint64>>();
            return key.size() == 3 ? QStringLiteral("[%1-%2]").arg(key.at(1)).arg(key.at(2)) : QStringLiteral("[?]");
        }
        // The cast also accepts a null object and then gives null, so an empty item and an object
        // of another type both end as "null".
        auto* entry = dynamic_cast<QMEntry*>(item.object());
        return entry ? entry->markdownText().trimmed() : QStringLiteral("null");
    }

    // Writes a position as its index path, flattened index and result index, with "-" for an index
    // that is not found. "(1,1) f5 r3" is the second item of the second section, in row 5 of the
    // list and fourth among the entries; "(1) f3 r-" is a header row, which has no result index.
    static QString positionText(const std::optional<QMResultPosition>& p)
    {
        if (!p)
            return QStringLiteral("none");
        const auto index = [](qint64 i) { return i == QMNotFound ? QStringLiteral("-") : QString::number(i); };
        QStringList path;
        if (p->indexPath())
            for (qint64 i : p->indexPath()->indexes())
                path.append(index(i));
        return QStringLiteral("(%1) f%2 r%3")
            .arg(path.join(QLatin1Char(',')), index(p->flattenedIndex()), index(p->resultIndex()));
    }

    // Declared first and so destroyed last, after the entry pointers below, which point to objects
    // of its main context.
    QMTestStore store;
    QHash<QString, QMEntry*> entries;
    // The fixture holds the owning reference. The controller does not keep its delegate alive, so
    // resetting this pointer ends the calls.
    std::shared_ptr<QMFetchedResultsControllerDelegate> delegate
        = std::make_shared<QMFetchedResultsControllerDelegate>();
};

// The rows are 0 [2024-3], 1 m2, 2 m1, 3 [2024-2], 4 f3, 5 f2, 6 f1. The flattened index counts
// all seven, the result index only the five entries, so an entry's flattened index is its result
// index plus the headers above it.
TEST_F(QM_FROSXControllerTest, flattened_indexes_count_one_header_row_per_section)
{
    auto c = monthController();
    ASSERT_EQ(c->sections().size(), 2);
    EXPECT_EQ(c->sections().at(0)->sectionKey(), QVariant::fromValue(QList<qint64> { 1, 2024, 3 }));
    EXPECT_EQ(c->sections().at(1)->numberOfObjects(), 3);
    // The second argument, true, reads the number as a flattened index. Row 6 is f1: less two
    // headers it has result index 4. Row 7 is one past the end, and like -1 it gives no position
    // instead of the nearest one.
    const QList<std::pair<qint64, QString>> cases { { 0, "(0) f0 r-" }, { 1, "(0,0) f1 r0" }, { 3, "(1) f3 r-" },
        { 6, "(1,2) f6 r4" }, { 7, "none" }, { -1, "none" } };
    for (const auto& [flattened, expected] : cases)
        EXPECT_EQ(positionText(c->positionForResultIndex(flattened, true)), expected) << flattened;
    // With false the same number 3 counts entries only and means f2, not the February header.
    EXPECT_EQ(positionText(c->positionForResultIndex(3, false)), QStringLiteral("(1,1) f5 r3"));
    EXPECT_EQ(positionText(c->positionForResultIndex(5, false)), QStringLiteral("none"));

    EXPECT_EQ(
        positionText(c->positionOfObject(QMFetchedResultsItem(c->sections().at(1)))), QStringLiteral("(1) f3 r-"));
    EXPECT_EQ(
        positionText(c->positionOfObject(QMFetchedResultsItem(entries.value("f2")))), QStringLiteral("(1,1) f5 r3"));
    EXPECT_EQ(positionText(c->sections().at(1)->position()), QStringLiteral("(1) f3 r-"));
    // A section whose key matches no fetched section has no position, even though it is a valid
    // section object.
    auto stranger = QMFetchedResultsSection(QVariant::fromValue(QList<qint64> { 1, 1999, 1 }));
    EXPECT_FALSE(c->positionOfObject(QMFetchedResultsItem(std::make_shared<QMFetchedResultsSection>(stranger))));
}

TEST_F(QM_FROSXControllerTest, objects_are_found_by_path_result_index_or_flattened_index)
{
    auto c = monthController();
    // An empty position and one beyond the end both give an empty item, not an error. In
    // resultPositionForItem the item comes before the section: (1, 0) is the second entry of
    // March, and (5, 0) is beyond its two entries.
    const QList<std::pair<QMResultPosition, QString>> cases {
        { QMResultPosition::resultPositionWithResultIndex(3), "f2" },
        { QMResultPosition::resultPositionWithFlattenedIndex(6), "f1" },
        { QMResultPosition::resultPositionWithFlattenedIndex(3), "[2024-2]" },
        { QMResultPosition::resultPositionWithSectionIndex(1), "[2024-2]" },
        { QMResultPosition::resultPositionForItem(1, 0), "m1" },
        { QMResultPosition::resultPositionForItem(5, 0), "null" },
        { QMResultPosition::resultPositionWithResultIndex(9), "null" },
        { QMResultPosition(), "null" },
    };
    for (const auto& [position, expected] : cases)
        EXPECT_EQ(nameOf(c->objectAtPosition(position)), expected) << positionText(position).toStdString();
    // This compares the section objects themselves: the item holds the very object that sections()
    // lists, unlike the result of sectionForKey.
    EXPECT_EQ(c->objectAtPosition(QMResultPosition::resultPositionWithSectionIndex(1)).section(), c->sections().at(1));
}

TEST_F(QM_FROSXControllerTest, results_interleave_sections_and_counts_follow_section_rows)
{
    auto c = monthController();
    QStringList names;
    for (const QMFetchedResultsItem& item : c->resultsWithSections(true))
        names.append(nameOf(item));
    EXPECT_EQ(names, (QStringList { "[2024-3]", "m2", "m1", "[2024-2]", "f3", "f2", "f1" }));
    EXPECT_EQ(c->results().size(), 5);
    EXPECT_EQ(c->countOfResultsWithSections(true), 7);
    EXPECT_EQ(c->countOfResultsWithSections(false), 5);
    // Clearing the path after the fetch takes the two header rows away at once, without another
    // fetch, so the count falls from seven to five.
    c->setSectionKeyPath(QString());
    EXPECT_EQ(c->countOfResultsWithSections(true), 5);
    // Without section rows the list has no header rows to hold them.
    names.clear();
    for (const QMFetchedResultsItem& item : c->resultsWithSections(true))
        names.append(nameOf(item));
    EXPECT_EQ(names, (QStringList { "m2", "m1", "f3", "f2", "f1" }));

    // A controller made without section rows ignores the request for sections, although it still
    // has one section.
    auto flat = monthController(false);
    EXPECT_EQ(flat->resultsWithSections(true).size(), 5);
    EXPECT_EQ(flat->countOfResultsWithSections(true), 5);
}

TEST_F(QM_FROSXControllerTest, without_section_rows_every_index_is_the_item_index)
{
    auto c = monthController(false);
    EXPECT_EQ(c->sections().size(), 1);
    EXPECT_EQ(positionText(c->positionForResultIndex(4, true)), QStringLiteral("(0,4) f4 r4"));
    EXPECT_EQ(
        positionText(c->positionOfObject(QMFetchedResultsItem(entries.value("f3")))), QStringLiteral("(0,2) f2 r2"));
    // The only section can be found, but it has no row of its own and so no flattened index.
    EXPECT_EQ(
        positionText(c->positionOfObject(QMFetchedResultsItem(c->sections().at(0)))), QStringLiteral("(0) f- r-"));
}

TEST_F(QM_FROSXControllerTest, sections_are_found_by_key_through_the_name_block)
{
    auto c = monthController();
    const auto february = c->sectionForKey(QVariant::fromValue(QList<qint64> { 1, 2024, 2 }));
    ASSERT_TRUE(february);
    // The section found equals the listed one by value but is a separate object, so callers have
    // to compare the sections and not the pointers.
    EXPECT_EQ(*february, *c->sections().at(1));
    EXPECT_NE(february, c->sections().at(1)) << "a fresh wrapper";
    EXPECT_FALSE(c->sectionForKey(QVariant::fromValue(QList<qint64> { 1, 2024, 1 })));
    // The lookup turns the key into a name first. Without that block even the key of an existing
    // section finds nothing.
    c->setNameFromSectionKey({});
    EXPECT_FALSE(c->sectionForKey(QVariant::fromValue(QList<qint64> { 1, 2024, 2 })));
}

TEST_F(QM_FROSXControllerTest, sections_asked_for_before_the_fetch_do_not_hide_the_fetched_ones)
{
    // Made through create because monthController would already have fetched.
    auto c = QMFetchedResultsController::create(
        request(), &store.mainContext(), QStringLiteral("gregorianSectionKey"), QStringLiteral("gregorianSectionKey"));
    // Asking early must not leave an empty list behind in the controller; after the fetch the same
    // call has to give both months.
    EXPECT_TRUE(c->sections().isEmpty());
    EXPECT_FALSE(c->positionForResultIndex(0, false));
    ASSERT_TRUE(c->performFetch().ok());
    EXPECT_TRUE(c->performedFetch());
    EXPECT_EQ(c->sections().size(), 2);
}

TEST_F(QM_FROSXControllerTest, a_failed_fetch_returns_the_error_and_stays_unfetched)
{
    platform::FetchRequest bad = request();
    // An entity name the model does not know makes the fetch fail.
    bad.entityName = QStringLiteral("NoSuchEntity");
    auto c = QMFetchedResultsController::create(bad, &store.mainContext(), QString(), QString());
    EXPECT_FALSE(c->performFetch().ok());
    EXPECT_FALSE(c->performedFetch());
}

// Collects the delegate calls in their order. The changes add up over all cycles, while "applied
// N" gives the number in one cycle.
struct CycleLog {
    QStringList calls;
    QList<QMFetchedResultsChange> changes;
};

// The blocks hold the log by reference, so it has to outlive every call made through the delegate.
std::shared_ptr<QMFetchedResultsControllerDelegate> loggingDelegate(CycleLog& log)
{
    auto d = std::make_shared<QMFetchedResultsControllerDelegate>();
    d->controllerWillChangeContent = [&log](QMFetchedResultsController&) { log.calls.append(QStringLiteral("will")); };
    d->controllerAppliedChanges = [&log](const QList<QMFetchedResultsChange>& changes) {
        log.calls.append(QStringLiteral("applied %1").arg(changes.size()));
        log.changes += changes;
    };
    d->controllerDidChangeContent = [&log](QMFetchedResultsController&) { log.calls.append(QStringLiteral("did")); };
    return d;
}

TEST_F(QM_FROSXControllerTest, the_cycle_without_will_change_sends_only_did_change)
{
    CycleLog log;
    delegate = loggingDelegate(log);
    auto c = monthController();
    EXPECT_TRUE(c->delegateHasAppliedChanges());
    // The inner controller's delegate is called directly, so the test sets the order of the calls.
    // Without a preceding will change no applied call is sent; in the full cycle below it is sent
    // even with zero changes.
    c->frc().delegate()->controllerDidChangeContent(c->frc());
    EXPECT_EQ(log.calls, QStringList { "did" });

    log.calls.clear();
    c->frc().delegate()->controllerWillChangeContent(c->frc());
    c->frc().delegate()->controllerDidChangeContent(c->frc());
    EXPECT_EQ(log.calls, (QStringList { "will", "applied 0", "did" }));
}

TEST_F(QM_FROSXControllerTest, a_delegate_that_is_gone_is_not_called)
{
    CycleLog log;
    delegate = loggingDelegate(log);
    auto c = monthController();
    delegate.reset();
    // With a living delegate this edit would start a cycle; the empty log shows that the expired
    // one is skipped.
    entries.value("m1")->setMarkdownText(QStringLiteral("m1 again"));
    store.mainContext().processPendingChanges();
    EXPECT_TRUE(log.calls.isEmpty());
}

TEST_F(QM_FROSXControllerTest, an_entry_saved_in_another_context_arrives_with_flattened_indexes)
{
    CycleLog log;
    delegate = loggingDelegate(log);
    auto c = monthController();
    QMManagedObjectContext& main = store.mainContext();
    platform::ObserverToken merging = main.notificationCenter().addObserver(
        platform::ManagedObjectContextDidSaveNotification, nullptr, {}, [&](const platform::Notification& saved) {
            // The observer hears the saves of all contexts, since no sender is given. The main
            // context's own saves are left out, as it already has those changes.
            if (saved.object != &main)
                platform::ManagedObjectContext::mergeChangesFromRemoteContextSave(saved.userInfo, { &main });
        });

    std::unique_ptr<QMManagedObjectContext> other = store.newPrivateContext();
    other->performAndWait([&] {
        newEntry(*other, QStringLiteral("f4"), utcDay(2024, 2, 28)); // first of February
        newEntry(*other, QStringLiteral("j1"), utcDay(2024, 1, 9)); // a new January section
        // An object belongs to one context, so the entry is looked up again by its ID instead of
        // using the main context's pointer.
        auto* m1 = dynamic_cast<QMEntry*>(*other->existingObjectWithID(entries.value("m1")->objectID()));
        other->deleteObject(m1);
        auto* f2 = dynamic_cast<QMEntry*>(*other->existingObjectWithID(entries.value("f2")->objectID()));
        f2->setMarkdownText(QStringLiteral("f2 edited"));
    });
    // The save posts the notification, and the merge and the change cycle have run when it
    // returns; no event loop is needed before the checks below.
    QMTestStore::save(*other);

    EXPECT_EQ(log.calls, (QStringList { "will", "applied 5", "did" }));
    QStringList described;
    // An insert is described by its new position, the others by fromPosition. The delete of m1
    // gives its old row 2, the insert of j1 its new row 8. The row of f2 stays 5 because m1 left
    // above it and f4 came in, but its item index goes from 1 to 2.
    for (const QMFetchedResultsChange& change : log.changes)
        described.append((change.isSection ? QStringLiteral("section ") : QString()) + change.typeDescription()
            + QLatin1Char(' ') + nameOf(change.object) + QLatin1Char(' ')
            + positionText(change.type == QMFetchedResultsChangeInsert ? change.toPosition : change.fromPosition));
    // Old rows: [2024-3] m2 m1 [2024-2] f3 f2 f1; new rows:
    // [2024-3] m2 [2024-2] f4 f3 f2 f1 [2024-1] j1. The update names the
    // row f2 has after the change.
    EXPECT_EQ(described,
        (QStringList { "delete m1 (0,1) f2 r1", "insert f4 (1,0) f3 r1", "section insert [2024-1] (2) f7 r-",
            "insert j1 (2,0) f8 r5", "update f2 edited (1,2) f5 r-" }));
    ASSERT_EQ(log.changes.size(), 5);
    EXPECT_EQ(log.changes.at(1).toSection->sectionKey(), QVariant::fromValue(QList<qint64> { 1, 2024, 2 }));
    EXPECT_EQ(log.changes.at(0).controller, c);
    QStringList names;
    for (const QMFetchedResultsItem& item : c->resultsWithSections(true))
        names.append(nameOf(item));
    EXPECT_EQ(names, (QStringList { "[2024-3]", "m2", "[2024-2]", "f4", "f3", "f2 edited", "f1", "[2024-1]", "j1" }));
}

TEST_F(QM_FROSXControllerTest, objects_inserted_elsewhere_and_not_merged_are_fetched_in)
{
    CycleLog log;
    delegate = loggingDelegate(log);
    auto c = monthController();
    std::unique_ptr<QMManagedObjectContext> other = store.newPrivateContext();
    other->performAndWait([&] { newEntry(*other, QStringLiteral("m3"), utcDay(2024, 3, 30)); });
    QMTestStore::save(*other);
    // No observer merges saves in this test, so the controller cannot know of m3 until it is told
    // to fetch.
    ASSERT_TRUE(log.calls.isEmpty()) << "nothing merged the save";

    c->fetchInsertedObjectsFromExternalChange();
    // A watchdog only: the merge arrives through the main queue.
    const QDeadlineTimer watchdog(30000);
    // Ends at the first logged call. If the time runs out, the checks below fail instead of the
    // test hanging.
    while (log.calls.isEmpty() && !watchdog.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(log.calls, (QStringList { "will", "applied 1", "did" }));
    ASSERT_EQ(log.changes.size(), 1);
    EXPECT_EQ(nameOf(log.changes.at(0).object), QStringLiteral("m3"));
    // m3 is the newest entry and takes row 1, right below the March header in row 0.
    EXPECT_EQ(log.changes.at(0).toPosition->flattenedIndex(), 1);
}

} // namespace
