// The timeline's rows over a fixture store: the filter's change batches
// arrive as row insertions, removals, moves and data changes (never a
// reset), the rows always equal a fresh read of the filter, day marks
// follow the whole calendar day in each entry's zone, and another writer's
// save on the same store file arrives as row changes.

#include "TimelineFixture.h"

#include "Quillmark/Timeline/QMXTimelineItemDelegate.h"
#include "Quillmark/Timeline/QMXTimelineModel.h"
#include "QMXKit/Layout/QMXTextScale.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/Transformers/QMArchiveTransformers.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/objectstore/history/PersistentHistoryChangeRequest.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"
#include "platform/objectstore/store/StoreConstants.h"
#include "platform/testsupport/TestHome.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QGuiApplication>
#include <QStyleOptionViewItem>

#include <atomic>
#include <chrono>

namespace {

// What the model told its views, one line per signal.
class ModelSignalLog {
public:
    // Connect before the change under test, since earlier signals are not recorded. The
    // connections have m_context as their receiver, so they end with the log, and a test can put a
    // second log on the same model.
    explicit ModelSignalLog(QMXTimelineModel& model)
    {
        // Only the first row of the range is noted, so one signal for many rows gives one line.
        // 216 rows inserted in one go below row 42 read "insert 43".
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &m_context,
            [this](const QModelIndex&, int first, int) { rows << QStringLiteral("insert %1").arg(first); });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &m_context,
            [this](const QModelIndex&, int first, int) { rows << QStringLiteral("remove %1").arg(first); });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved, &m_context,
            [this](const QModelIndex&, int first, int, const QModelIndex&, int destination) {
                // Qt gives the destination in row numbers from before the move, which is why the
                // line says "before". "move 6 before 5" puts the row at 5; for a move downwards
                // the final row would be one less than the number logged.
                rows << QStringLiteral("move %1 before %2").arg(first).arg(destination);
            });
        QObject::connect(
            &model, &QAbstractItemModel::modelReset, &m_context, [this] { rows << QStringLiteral("reset"); });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &m_context,
            [this](const QModelIndex& from, const QModelIndex&, const QList<int>& roles) {
                // An empty role list means in Qt that any role may have changed, and that is how a
                // content update is told apart here. A signal that names its roles, as a day-mark
                // refresh does, is passed over. Only the first row of the range is kept.
                if (roles.isEmpty())
                    updated.insert(from.row());
            });
    }
    QString lines() const { return rows.join(QStringLiteral(", ")); }
    // Insertions, removals, moves and resets, in order.
    QStringList rows;
    // Rows whose content changed (day-mark refreshes left out); the store
    // also reports entries whose relationships changed.
    QSet<int> updated;

private:
    // Declared last and so destroyed first: the connections are cut before the two containers
    // their lambdas write to are gone.
    QObject m_context;
};

// What the process's history replay does with another process's saves
// made since `token`.
void replayHistorySince(platform::PersistentStoreCoordinator& coordinator, QMManagedObjectContext& context,
    const std::optional<platform::PersistentHistoryToken>& token)
{
    // The token marks where the caller last was, and the answer holds the transactions saved after
    // it. A token taken too early would also replay the list's own saves.
    const auto history
        = coordinator.executeHistoryRequest(platform::PersistentHistoryChangeRequest::fetchHistoryAfterToken(token));
    // A fatal assertion in a helper returns from the helper alone. Callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE so that their test stops as well instead of comparing rows that were
    // never merged.
    ASSERT_TRUE(history.ok());
    // Without any transaction the loop would merge nothing, and the test would fail later on
    // missing rows instead of here, where the cause is plain.
    ASSERT_FALSE(history->transactions.isEmpty());
    for (const platform::PersistentHistoryTransaction& transaction : history->transactions)
        context.mergeChangesFromContextDidSaveNotification(transaction.objectIDNotification());
}

// The model follows the list's applied changes, as the timeline does.
[[nodiscard]] platform::ObserverToken followAppliedChanges(QMXTimelineModel& model, const void* list)
{
    // The list is passed as the notification's object, so a model hears of its own list's batches
    // even when several lists are alive. The handler holds a reference to the model, so the
    // returned token must be kept while changes are to arrive and dropped before the model goes.
    return platform::NotificationCenter::defaultCenter().addObserver(
        QMFilteredEntriesAppliedChangesNotification, list, {}, [&model](const platform::Notification& notification) {
            model.applyChanges(notification.userInfo.value(QMFilteredEntriesAppliedChangesInfoKey)
                                   .value<QList<QMFetchedResultsChange>>());
        });
}

class QMXTimelineModelTest : public TimelineFixture {
protected:
    void SetUp() override
    {
        // The base class goes first because the model is built over its filter.
        TimelineFixture::SetUp();
        model = std::make_unique<QMXTimelineModel>(filter);
        // The tester checks the model's row counts, indexes and signals as they arrive, and in
        // Fatal mode an inconsistency ends the test program at once. It is attached before the
        // applied changes are followed, so it sees the model from before the first batch.
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        changes = followAppliedChanges(*model, filter.get());
    }
    void TearDown() override
    {
        // The reverse of SetUp: the observer and the tester both refer to the model, so they go
        // before it, and the model goes before the fixture it reads from.
        changes.reset();
        tester.reset();
        model.reset();
        TimelineFixture::TearDown();
    }

    std::unique_ptr<QMXTimelineModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    platform::ObserverToken changes;
};

TEST_F(QMXTimelineModelTest, rows_are_the_flattened_results_with_a_header_ahead_of_each_month)
{
    // Every row number used with this fixture counts from this list, headers included: March's
    // header is row 0 and its entries are rows 1 to 3, January's header is row 4, JAN20 is row 5
    // and JAN10 row 6.
    EXPECT_EQ(rowsOf(*model),
        (QStringList { "[March 2024]", "MAR15", "MAR05B", "MAR05A", "[January 2024]", "JAN20", "JAN10" }));
    EXPECT_TRUE(model->isHeaderRow(0));
    // The plain constants are expected because the application's usual font leaves QMXScaled at
    // them. The next test covers a font that makes the rows grow.
    EXPECT_EQ(model->index(0).data(Qt::SizeHintRole).toSize().height(), QMXTimelineModel::headerRowHeight);
    EXPECT_EQ(model->index(1).data(Qt::SizeHintRole).toSize().height(), QMXTimelineModel::entryRowHeight);
    EXPECT_FALSE(model->flags(model->index(0)) & Qt::ItemIsSelectable) << "a header row is never selected";
    EXPECT_TRUE(model->flags(model->index(1)) & Qt::ItemIsSelectable);
    EXPECT_EQ(model->rowOfEntry(entries.value("JAN20")), 5);
}

TEST_F(QMXTimelineModelTest, the_delegate_sizes_every_row_as_the_model_does_also_with_a_large_font)
{
    // The application font is shared by the whole test program, so it is kept here and put back at
    // the end. The checks in between are all EXPECT, which carries on after a failure, so the line
    // that restores it is still reached.
    const QFont font = QGuiApplication::font();
    QMXTimelineItemDelegate delegate(nullptr);
    QStyleOptionViewItem option;
    // The width of 300 has to come back in the size hint, while the height of 10 must not, as the
    // height comes from the kind of row.
    option.rect = QRect(0, 0, 300, 10);
    // Qt reports a point size of -1 for a font that was set in pixels; 10 points are used in that
    // case. The second pass at 20 points runs on the same model and delegate, which shows whether
    // either one held on to a height.
    for (const double points : { font.pointSizeF() > 0 ? font.pointSizeF() : 10.0, 20.0 }) {
        QFont sized = font;
        sized.setPointSizeF(points);
        QGuiApplication::setFont(sized);
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row);
            const int expected = QMXScaled(
                model->isHeaderRow(row) ? QMXTimelineModel::headerRowHeight : QMXTimelineModel::entryRowHeight);
            EXPECT_EQ(index.data(Qt::SizeHintRole).toSize().height(), expected) << row << " at " << points;
            EXPECT_EQ(delegate.sizeHint(option, index), QSize(300, expected)) << row << " at " << points;
        }
    }
    // The large font grew the rows: a height kept from before would fail above.
    EXPECT_GT(QMXScaled(QMXTimelineModel::headerRowHeight), QMXTimelineModel::headerRowHeight);
    // Restored before the last check, which does not depend on the font: the row just past the end
    // has height 0.
    QGuiApplication::setFont(font);
    EXPECT_EQ(model->rowHeight(model->rowCount()), 0);
}

// One change to the fixture's entries and what the model must report for it. The name becomes part
// of the test's name, so it may hold only letters, digits and underscores. The operations are
// compared as a whole, so an empty string demands that no row is inserted, removed or moved. The
// updated row is counted after the batch.
struct ChangeCase {
    const char* name;
    std::function<void(TimelineFixture&, QHash<QString, QMEntry*>&)> change;
    QString rowOperations;
    // A row that must be updated; -1 for none.
    int updatedRow = -1;
};

// The parameter is an index into changeCases(), not the case itself, so the functions and strings
// of a case stay in one place.
class QMXTimelineModelChangeTest : public QMXTimelineModelTest, public testing::WithParamInterface<int> { };

const QList<ChangeCase>& changeCases()
{
    // Built on the first call and then kept, as the references handed out must stay valid. The
    // first call can come from the name generator below, while the tests are still being
    // registered and before a fixture exists, so a case may touch the fixture only inside its
    // function.
    static const QList<ChangeCase> cases {
        { "insert_into_a_month",
            [](TimelineFixture& f, auto&) {
                // 20 March is newer than MAR15, so the entry takes row 1, right below the header
                // that is already there.
                f.insertEntryForTest(QDateTime(QDate(2024, 3, 20), QTime(12, 0), QTimeZone::utc()), "MAR20");
            },
            "insert 1" },
        { "insert_into_a_new_month",
            [](TimelineFixture& f, auto&) {
                // February falls between the two months shown. Its header takes row 4, where
                // January's header was, and the entry follows at row 5.
                f.insertEntryForTest(QDateTime(QDate(2024, 2, 2), QTime(12, 0), QTimeZone::utc()), "FEB02");
            },
            "insert 4, insert 5" },
        { "delete_inside_a_month", [](TimelineFixture& f, auto& e) { f.deleteForTest(e.value("MAR05B")); },
            "remove 2" },
        { "delete_the_last_entry_of_a_month_removes_its_header",
            [](TimelineFixture& f, auto& e) {
                // Both deletions are saved together. The rows go from the bottom up, entries 6 and
                // 5 and then the empty month's header at 4, so that no removal shifts a row still
                // to be removed.
                f.deleteForTest(e.value("JAN10"));
                f.deleteForTest(e.value("JAN20"));
            },
            "remove 6, remove 5, remove 4" },
        { "a_new_date_in_the_same_month_moves_the_row",
            [](TimelineFixture&, auto& e) {
                // 25 January is newer than JAN20 at row 5, so the entry changes places with it
                // below the same header. Row 5 must be updated as well as moved, since its date is
                // different.
                e.value("JAN10")->setCreationDate(
                    QDateTime(QDate(2024, 1, 25), QTime(12, 0), QTimeZone::utc()), QTimeZone::utc());
            },
            "move 6 before 5", 5 },
        { "a_new_date_in_another_month_moves_the_row_under_that_months_header",
            [](TimelineFixture&, auto& e) {
                // 10 March lies between MAR15 at row 1 and MAR05B at row 2. January keeps its
                // header because JAN20 is still under it.
                e.value("JAN10")->setCreationDate(
                    QDateTime(QDate(2024, 3, 10), QTime(12, 0), QTimeZone::utc()), QTimeZone::utc());
            },
            "move 6 before 2", 2 },
        { "a_pinned_entry_leaves_its_month_for_the_pinned_section",
            [](TimelineFixture&, auto& e) { e.value("MAR05B")->setIsPinnedValue(true); },
            // The row goes first, then its section's header comes in above it.
            "move 2 before 0, insert 0", 1 },
        { "a_text_edit_is_an_update_of_its_row",
            [](TimelineFixture&, auto& e) { e.value("MAR15")->setMarkdownText(QStringLiteral("Edited")); }, "", 1 },
    };
    return cases;
}

TEST_P(QMXTimelineModelChangeTest, a_batch_becomes_row_operations_and_leaves_the_rows_of_a_fresh_read)
{
    const ChangeCase& test = changeCases().at(GetParam());
    SCOPED_TRACE(test.name);
    // The log is set up before the change, as the signals may come at any point up to the end of
    // the save.
    ModelSignalLog log(*model);
    test.change(*this, entries);
    save();
    EXPECT_EQ(log.lines(), test.rowOperations);
    if (test.updatedRow >= 0) {
        EXPECT_TRUE(log.updated.contains(test.updatedRow));
    }
    // The signals can look right while the rows are wrong, so the rows are also compared with what
    // the filter gives when read again. Joined into one string, a difference is easy to read in
    // the failure message.
    EXPECT_EQ(rowsOf(*model).join(' '), filterRows().join(' '));
}

// The range has to match the number of cases: a ninth case would not run until the 8 is raised,
// and a higher number without a case would run past the end of the list.
INSTANTIATE_TEST_SUITE_P(Changes, QMXTimelineModelChangeTest, testing::Range(0, 8),
    [](const testing::TestParamInfo<int>& info) { return std::string(changeCases().at(info.param).name); });

TEST_F(QMXTimelineModelTest, a_batch_of_more_changes_than_are_applied_in_turn_reads_the_rows_again)
{
    ModelSignalLog log(*model);
    // One more than the limit is the smallest batch that must be answered with a reset. The limit
    // itself is tried further down, so both sides of the boundary are covered.
    const int many = int(QMXTimelineModel::changesAppliedInTurn) + 1;
    // One change of the context, as a list moved back from the Trash is.
    context().performAndWait([&] {
        // Day, hour and minute run in cycles of 28, 24 and 60, so a date comes back only after 840
        // entries. All of them fall in February, between the fixture's two months, and therefore
        // add a single header.
        for (int i = 0; i < many; ++i)
            insertEntryForTest(QDateTime(QDate(2024, 2, 1 + i % 28), QTime(i % 24, i % 60), QTimeZone::utc()),
                QStringLiteral("FEB%1").arg(i, 4, 10, QLatin1Char('0')));
    });
    save();
    EXPECT_EQ(log.lines(), QStringLiteral("reset")) << "one reset, not a row at a time";
    EXPECT_EQ(rowsOf(*model).join(' '), filterRows().join(' '));
    // The fixture's 7 rows, the new entries and one header for February.
    EXPECT_EQ(rowsOf(*model).size(), 7 + many + 1) << "the new entries under a new month";

    // A batch of the limit's size still goes row by row.
    ModelSignalLog fewer(*model);
    context().performAndWait([&] {
        // MAR15 is row 1, so its row plus 4 is row 5, the first entry below February's header at
        // row 4. The rows must stay as they are until the block ends, or the rising index would
        // skip entries. One February entry is left over, so the header stays and the batch holds
        // exactly the limit's number of deletions.
        for (int i = 0; i < int(QMXTimelineModel::changesAppliedInTurn); ++i)
            deleteForTest(model->entryAtRow(model->rowOfEntry(entries.value("MAR15")) + 4 + i));
    });
    save();
    EXPECT_FALSE(fewer.lines().contains(QStringLiteral("reset")));
    EXPECT_EQ(rowsOf(*model).join(' '), filterRows().join(' '));
}

TEST_F(QMXTimelineModelTest, neighbours_of_a_change_are_told_to_refresh_their_day_mark)
{
    QList<int> refreshed;
    QObject::connect(model.get(), &QAbstractItemModel::dataChanged, model.get(),
        [&](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
            // The role must be named: an update with no roles listed is a change of content and
            // does not count here as a refresh of the day mark.
            if (roles.contains(QMXTimelineModel::DisplayDayRole)) {
                for (int row = from.row(); row <= to.row(); ++row)
                    refreshed << row;
            }
        });
    // MAR05B (row 2) goes: MAR05A moves up next to MAR15 and now starts its day.
    ASSERT_FALSE(model->displayDayAtRow(3));
    // Before the deletion MAR05A is row 3 and has no mark, as MAR05B above it has the same day.
    // Afterwards it is row 2 below MAR15. Its own content is unchanged, so without a refresh a
    // view would go on drawing it without the mark.
    deleteForTest(entries.value("MAR05B"));
    save();
    EXPECT_TRUE(refreshed.contains(1) && refreshed.contains(2)) << "rows around the deletion";
    EXPECT_TRUE(model->displayDayAtRow(2));
}

TEST_F(QMXTimelineModelTest, a_criteria_reload_resets_once)
{
    ModelSignalLog log(*model);
    // The new order alone must not touch the rows. What the criteria queued is run first, then the
    // model is told to reload, and the log must hold one reset for all of it. In ascending order
    // January comes first, with JAN10 at row 1.
    filter->criteria()->setSortAscending(true);
    drainMainQueue();
    model->reload();
    EXPECT_EQ(log.lines(), QStringLiteral("reset"));
    EXPECT_EQ(rowsOf(*model).at(1), QStringLiteral("JAN10"));
}

TEST_F(QMXTimelineModelTest, another_writers_save_arrives_as_row_insertions)
{
    QMRegisterValueTransformers();
    // History tracking makes the store record each save as a transaction, and those transactions
    // are what is replayed below. Both coordinators open the file with the same options.
    const QVariantMap options = { { platform::NSPersistentHistoryTrackingKey, true } };
    const QString path = QDir(testsupport::makeScratchDirectory(QStringLiteral("timeline-history")))
                             .filePath(QStringLiteral("store.sqlite"));
    platform::PersistentStoreCoordinator listCoordinator(QMTestStore::model());
    ASSERT_TRUE(listCoordinator.addPersistentStore(platform::SQLiteStoreType, path, options).ok());
    QMManagedObjectContext listContext(platform::ManagedObjectContextConcurrencyType::MainQueue);
    listContext.setPersistentStoreCoordinator(&listCoordinator);
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&listContext);
    journal->setName(QStringLiteral("Shared"));
    // The journal must be in the file before the writer opens it, as the writer finds it there by
    // its object ID.
    QMTestStore::save(listContext);
    auto criteria = QMFilteredEntriesCriteria::criteriaWithContext(&listContext);
    criteria->setJournals(QSet<QMJournal*> { journal });
    auto list = QMFilteredEntriesResultsController::create(&listContext, criteria);
    QMXTimelineModel rows(list);
    QAbstractItemModelTester rowsTester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(rows.rowCount(), 0);
    // Declared after the model, so it is destroyed before the model its handler refers to.
    const platform::ObserverToken following = followAppliedChanges(rows, list.get());
    ModelSignalLog log(rows);
    // Taken after the journal's own save and before the writer's, so the replay covers the
    // writer's transaction and nothing else.
    const auto before = listCoordinator.currentPersistentHistoryToken();
    {
        // Another process: its own coordinator on the same file.
        platform::PersistentStoreCoordinator writerCoordinator(QMTestStore::model());
        ASSERT_TRUE(writerCoordinator.addPersistentStore(platform::SQLiteStoreType, path, options).ok());
        QMManagedObjectContext writer(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
        writer.setPersistentStoreCoordinator(&writerCoordinator);
        writer.performAndWait([&] {
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&writer);
            entry->setUuid(QStringLiteral("FROMELSEWHERE"));
            // A managed object belongs to one context, so the writer gets its own object for the
            // journal through the ID instead of using the list's.
            entry->setJournal(dynamic_cast<QMJournal*>(writer.objectWithID(journal->objectID())));
            entry->setCreationDate(QDateTime(QDate(2024, 3, 10), QTime(12, 0), QTimeZone::utc()), QTimeZone::utc());
        });
        QMTestStore::save(writer);
    }
    // The list's context has no part in the writer's save. The merge of the recorded transactions
    // is what brings the entry to the list and, through the observer, to the model.
    ASSERT_NO_FATAL_FAILURE(replayHistorySince(listCoordinator, listContext, before));

    EXPECT_EQ(log.lines(), QStringLiteral("insert 0, insert 1")) << "its month's header, then the entry";
    EXPECT_EQ(rowsOf(rows).join(' '), QStringLiteral("[March 2024] FROMELSEWHERE"));
}

TEST_F(QMXTimelineModelTest, a_long_list_makes_only_the_entries_it_is_asked_for_and_merged_changes_reach_the_rest)
{
    QMRegisterValueTransformers();
    const QVariantMap options = { { platform::NSPersistentHistoryTrackingKey, true } };
    const QString path = QDir(testsupport::makeScratchDirectory(QStringLiteral("timeline-long")))
                             .filePath(QStringLiteral("store.sqlite"));
    // Written through another coordinator: the list's context starts with
    // no object of any entry. One entry a day from 1 January 2023, 250 of
    // them, "L000" to "L249"; newest first, the rows are nine months.
    const auto writeElsewhere
        = [&](const std::function<void(QMManagedObjectContext&)>& change, const std::function<void()>& saved = {}) {
              platform::PersistentStoreCoordinator writerCoordinator(QMTestStore::model());
              ASSERT_TRUE(writerCoordinator.addPersistentStore(platform::SQLiteStoreType, path, options).ok());
              QMManagedObjectContext writer(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
              writer.setPersistentStoreCoordinator(&writerCoordinator);
              writer.performAndWait([&] { change(writer); });
              QMTestStore::save(writer);
              if (saved)
                  writer.performAndWait(saved);
          };
    const auto noon = [](int day) { return QDateTime(QDate(2023, 1, 1).addDays(day), QTime(12, 0), QTimeZone::utc()); };
    QHash<QString, platform::ManagedObjectID> ids;
    platform::ManagedObjectID journalID;
    QList<QMEntry*> made;
    QMJournal* journal = nullptr;
    writeElsewhere(
        [&](QMManagedObjectContext& writer) {
            journal = QMJournal::insertInManagedObjectContext(&writer);
            journal->setName(QStringLiteral("Long"));
            for (int day = 0; day < 250; ++day) {
                QMEntry* entry = QMEntry::insertInManagedObjectContext(&writer);
                entry->setUuid(QStringLiteral("L%1").arg(day, 3, 10, QLatin1Char('0')));
                entry->setJournal(journal);
                entry->setCreationDate(noon(day), QTimeZone::utc());
                made << entry;
            }
        },
        [&] {
            // The entry pointers hold only as long as the writer's context, which ends with this
            // call. The IDs outlive it and can be used with any context on the same file.
            for (QMEntry* entry : std::as_const(made))
                ids.insert(entry->uuid(), entry->objectID());
            journalID = journal->objectID();
        });
    platform::PersistentStoreCoordinator listCoordinator(QMTestStore::model());
    ASSERT_TRUE(listCoordinator.addPersistentStore(platform::SQLiteStoreType, path, options).ok());
    QMManagedObjectContext listContext(platform::ManagedObjectContextConcurrencyType::MainQueue);
    listContext.setPersistentStoreCoordinator(&listCoordinator);
    auto criteria = QMFilteredEntriesCriteria::criteriaWithContext(&listContext);
    criteria->setJournals(QSet<QMJournal*> { dynamic_cast<QMJournal*>(listContext.objectWithID(journalID)) });
    auto list = QMFilteredEntriesResultsController::create(&listContext, criteria);
    // Counts the entries for which the list's context has an object. The cast is needed because
    // the journal is registered there too.
    const auto entriesMade = [&] {
        int count = 0;
        for (platform::ManagedObject* object : listContext.registeredObjects())
            count += dynamic_cast<QMEntry*>(object) ? 1 : 0;
        return count;
    };

    QMXTimelineModel rows(list);
    QAbstractItemModelTester rowsTester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // 250 days from 1 January end on 7 September, so there are 250 entries and 9 month headers.
    // The count must be right while most entries have no object yet.
    ASSERT_EQ(rows.rowCount(), 259);
    EXPECT_LE(entriesMade(), 100) << "the list's first batch, not every row";
    ASSERT_NE(rows.entryAtRow(1), nullptr);
    EXPECT_EQ(rows.entryAtRow(1)->uuid(), QStringLiteral("L249"));
    EXPECT_EQ(rows.index(258).data(QMXTimelineModel::RowKindRole).toInt(), int(QMXTimelineModel::EntryRow));
    ASSERT_NE(rows.entryAtRow(258), nullptr);
    EXPECT_EQ(rows.entryAtRow(258)->uuid(), QStringLiteral("L000"));
    EXPECT_LE(entriesMade(), 200) << "the last row brings its batch only";
    // May's header is row 103; its first entry (newest first) is 31 May.
    auto* byID = dynamic_cast<QMEntry*>(listContext.objectWithID(ids.value(QStringLiteral("L120"))));
    ASSERT_NE(byID, nullptr);
    EXPECT_EQ(rows.rowOfEntry(byID), 134);
    // The first and the last batch come to 150 entries, and L120 is one more. A search that went
    // through the rows one by one would push the number higher.
    EXPECT_EQ(entriesMade(), 151) << "finding a row makes no row: the two batches and the entry made by ID";
    // A context has one object for each ID, so the row must give the same pointer and not a second
    // copy.
    EXPECT_EQ(rows.entryAtRow(134), byID) << "the row's entry is the one made by its ID";

    // Rows never asked for, changed and removed by another writer.
    const platform::ObserverToken following = followAppliedChanges(rows, list.get());
    ModelSignalLog log(rows);
    const auto before = listCoordinator.currentPersistentHistoryToken();
    // L100, from April, is moved to 8 September, one day after L249, and so becomes the newest.
    // L060, from March, is deleted. Neither month loses its last entry, so the headers stay and
    // 259 rows become 258.
    writeElsewhere([&](QMManagedObjectContext& writer) {
        dynamic_cast<QMEntry*>(writer.objectWithID(ids.value(QStringLiteral("L100"))))
            ->setCreationDate(noon(250), QTimeZone::utc());
        writer.deleteObject(writer.objectWithID(ids.value(QStringLiteral("L060"))));
    });
    ASSERT_NO_FATAL_FAILURE(replayHistorySince(listCoordinator, listContext, before));

    EXPECT_FALSE(log.rows.contains(QStringLiteral("reset"))) << qPrintable(log.lines());
    // Reads every row, also those that were never asked for before the merge, so a row left at its
    // old place or pointing to a deleted entry would show up here.
    const QStringList now = rowsOf(rows);
    ASSERT_EQ(now.size(), 258);
    EXPECT_EQ(now.mid(0, 3), (QStringList { "[September 2023]", "L100", "L249" }));
    EXPECT_FALSE(now.contains(QStringLiteral("L060")));
    QMXTimelineModel fresh(list);
    EXPECT_EQ(now, rowsOf(fresh)) << "the rows equal a fresh read of the list";
}

// A 250-entry journal written through another coordinator, one entry a
// day from 1 January 2023 ("L000" to "L249"), and a list over it in a
// context that holds no entry yet: newest first its rows are nine months
// of IDs, each month's rows one run of the model until a change arrives.
class LongTimelineStore {
public:
    // The checks in here are EXPECT because GoogleTest's fatal assertions return from the function
    // and cannot be used in a constructor. History tracking is not switched on, as the tests over
    // this store change entries in the list's own context.
    LongTimelineStore()
    {
        QMRegisterValueTransformers();
        const QString path = QDir(testsupport::makeScratchDirectory(QStringLiteral("timeline-runs")))
                                 .filePath(QStringLiteral("store.sqlite"));
        platform::ManagedObjectID journalID;
        {
            // The writer has a block of its own, so its context and all 250 entry objects are gone
            // before the list's context opens the file. Only the journal's ID is carried out, read
            // after the save.
            platform::PersistentStoreCoordinator writerCoordinator(QMTestStore::model());
            EXPECT_TRUE(writerCoordinator.addPersistentStore(platform::SQLiteStoreType, path).ok());
            QMManagedObjectContext writer(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
            writer.setPersistentStoreCoordinator(&writerCoordinator);
            QMJournal* journal = nullptr;
            writer.performAndWait([&] {
                journal = QMJournal::insertInManagedObjectContext(&writer);
                journal->setName(QStringLiteral("Long"));
                for (int day = 0; day < 250; ++day)
                    newEntry(writer, journal, QStringLiteral("L%1").arg(day, 3, 10, QLatin1Char('0')), noon(day));
            });
            QMTestStore::save(writer);
            writer.performAndWait([&] { journalID = journal->objectID(); });
        }
        EXPECT_TRUE(coordinator.addPersistentStore(platform::SQLiteStoreType, path).ok());
        context.setPersistentStoreCoordinator(&coordinator);
        journal = dynamic_cast<QMJournal*>(context.objectWithID(journalID));
        auto criteria = QMFilteredEntriesCriteria::criteriaWithContext(&context);
        criteria->setJournals(QSet<QMJournal*> { journal });
        list = QMFilteredEntriesResultsController::create(&context, criteria);
    }

    // Day 0 is 1 January 2023 and day 249 is 7 September. Negative days work as well: -40 is 22
    // November 2022.
    static QDateTime noon(int day) { return QDateTime(QDate(2023, 1, 1).addDays(day), QTime(12, 0), QTimeZone::utc()); }
    // Must be called where the given context may be used: inside performAndWait for the
    // private-queue writer, directly on the main thread for the list's context. Nothing is saved
    // here.
    static QMEntry* newEntry(QMManagedObjectContext& in, QMJournal* journal, const QString& uuid, const QDateTime& date)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&in);
        entry->setUuid(uuid);
        entry->setJournal(journal);
        entry->setCreationDate(date, QTimeZone::utc());
        return entry;
    }
    // The oldest entry, the list's last row: only its batch is made.
    QMEntry* oldest()
    {
        // The count leaves out the headers, so 250 entries give the index 249, which is L000. The
        // list must be sorted newest first and must not be empty, as an empty one would give -1.
        const qint64 last = list->countOfResultsWithSections(false) - 1;
        return dynamic_cast<QMEntry*>(
            list->objectAtPosition(QMResultPosition::resultPositionWithResultIndex(last)).object());
    }
    // Saves the list's context and runs what the save queued.
    void save()
    {
        QMTestStore::save(context);
        // The block may still be queued if the wait below runs out, when this function has already
        // returned, so the flag is shared with it and not a plain local.
        auto reached = std::make_shared<std::atomic<bool>>(false);
        // Queued behind whatever the save queued on the same context, so once it has run, that
        // work has run too. The events that Qt has posted are then processed separately.
        context.perform([reached] { reached->store(true); });
        ASSERT_TRUE(platform::runMainQueueUntil([&] { return reached->load(); }, std::chrono::seconds(60)));
        QCoreApplication::processEvents();
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // list goes before its context and the context before its coordinator.
    platform::PersistentStoreCoordinator coordinator { QMTestStore::model() };
    QMManagedObjectContext context { platform::ManagedObjectContextConcurrencyType::MainQueue };
    QMJournal* journal = nullptr;
    std::shared_ptr<QMFilteredEntriesResultsController> list;
};

// Over the long store; TimelineFixture only for its row names.
class QMXTimelineModelRunsTest : public TimelineFixture { };

TEST_F(QMXTimelineModelRunsTest, rows_read_by_run_answer_as_the_lists_items_in_any_order)
{
    LongTimelineStore store;
    QMXTimelineModel model(store.list);
    // The list's own items, headers included, are the reference that each answer of the model is
    // held against.
    const QList<QMFetchedResultsItem> items = store.list->resultsWithSections(true);
    ASSERT_EQ(model.rowCount(), 259);
    ASSERT_EQ(items.size(), 259);
    // The end first (End in a long journal), then back to the top, then
    // strides across the runs both ways.
    QList<int> order { 258, 257, 0, 1, 2 };
    // Visits rows 258, 221, 184, 147, 110, 73 and 36, and the loop after it goes from 0 up to 232
    // in steps of 29. The jumps land in different months, so an answer that relied on the row
    // asked for just before would be caught.
    for (int row = 258; row >= 0; row -= 37)
        order << row;
    for (int row = 0; row < 259; row += 29)
        order << row;
    for (int row : order) {
        SCOPED_TRACE(row);
        EXPECT_EQ(model.isHeaderRow(row), items.at(row).isSection());
        if (items.at(row).isSection()) {
            EXPECT_EQ(model.index(row).data(QMXTimelineModel::SectionTitleRole).toString(),
                items.at(row).section()->entryFilter_localizedSectionTitle());
            EXPECT_EQ(model.entryAtRow(row), nullptr);
        } else {
            ASSERT_NE(model.entryAtRow(row), nullptr);
            EXPECT_EQ(model.entryAtRow(row), items.at(row).object());
            // There and back: the entry found at a row must be found again at that same row.
            EXPECT_EQ(model.rowOfEntry(model.entryAtRow(row)), row);
        }
    }
    EXPECT_EQ(model.entryAtRow(258)->uuid(), QStringLiteral("L000")) << "the oldest entry ends the list";
    // One past the end and one before the start are allowed questions, answered with no entry and
    // with no header.
    EXPECT_EQ(model.entryAtRow(259), nullptr);
    EXPECT_FALSE(model.isHeaderRow(-1));
}

// A change to the long store, used by two tests: one over a list read whole and one over a list
// that has read only its first rows. The row numbers count the whole list in both.
struct RunChangeCase {
    const char* name;
    std::function<void(LongTimelineStore&)> change;
    // Insertions, removals and moves, as ModelSignalLog lines.
    QString rowOperations;
    // Rows around the change, as rowsOf names them, and where they start.
    int at;
    QStringList rowsAt;
};

class QMXTimelineModelRunChangeTest : public TimelineFixture, public testing::WithParamInterface<int> { };

const QList<RunChangeCase>& runChangeCases()
{
    // Newest first: September 2023 holds L249 to L243 (rows 1 to 7); May's
    // header is row 103, and L120 (1 May) row 134 above April's header; the
    // oldest, L000, is row 258, the last of January's 31.
    static const QList<RunChangeCase> cases {
        { "an_insert_deep_in_rows_never_read",
            [](LongTimelineStore& s) {
                // One minute after L120, so the new entry goes right above it and takes row 134.
                // L120 moves to 135 and April's header to 136.
                LongTimelineStore::newEntry(
                    s.context, s.journal, QStringLiteral("NEW"), LongTimelineStore::noon(120).addSecs(60));
            },
            "insert 134", 133, { "L121", "NEW", "L120", "[April 2023]" } },
        { "an_insert_below_the_last_row_in_a_new_month",
            [](LongTimelineStore& s) {
                // 22 November 2022 is older than everything else, so its header and the entry come
                // after row 258. December 2022 has no entries and gets no header.
                LongTimelineStore::newEntry(s.context, s.journal, QStringLiteral("OLD"), LongTimelineStore::noon(-40));
            },
            "insert 259, insert 260", 257, { "L001", "L000", "[November 2022]", "OLD" } },
        { "a_deletion_of_the_last_row", [](LongTimelineStore& s) { s.context.deleteObject(s.oldest()); }, "remove 258",
            255, { "L003", "L002", "L001" } },
        { "the_oldest_entry_moved_to_the_top",
            [](LongTimelineStore& s) { s.oldest()->setCreationDate(LongTimelineStore::noon(260), QTimeZone::utc()); },
            "move 258 before 1", 0, { "[September 2023]", "L000", "L249" } },
    };
    return cases;
}

TEST_P(QMXTimelineModelRunChangeTest, a_save_into_rows_never_read_lands_where_a_fresh_read_puts_it)
{
    const RunChangeCase& test = runChangeCases().at(GetParam());
    SCOPED_TRACE(test.name);
    LongTimelineStore store;
    QMXTimelineModel model(store.list);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model.rowCount(), 259);
    const platform::ObserverToken following = followAppliedChanges(model, store.list.get());
    ModelSignalLog log(model);
    test.change(store);
    // The save waits until the queued work is done, so by the next line the applied changes have
    // reached the model.
    ASSERT_NO_FATAL_FAILURE(store.save());
    // Deleting or moving L000 leaves 30 entries in January, so its header stays and a single
    // operation is expected.
    EXPECT_EQ(log.lines(), test.rowOperations);
    const QStringList now = rowsOf(model);
    EXPECT_EQ(now.mid(test.at, test.rowsAt.size()), test.rowsAt);
    QMXTimelineModel fresh(store.list);
    EXPECT_EQ(now, rowsOf(fresh)) << "the rows equal a fresh read of the list";
}

// Four cases, run under the same names again by the first-rows suite further down. A new case
// needs both ranges raised.
INSTANTIATE_TEST_SUITE_P(RunChanges, QMXTimelineModelRunChangeTest, testing::Range(0, 4),
    [](const testing::TestParamInfo<int>& info) { return std::string(runChangeCases().at(info.param).name); });

namespace {

// The model follows the list's reading of its rest, as the timeline does.
[[nodiscard]] platform::ObserverToken followReadRest(QMXTimelineModel& model, const void* list)
{
    // The flag tells the model whether the rows it already shows were kept. If the key is absent,
    // the empty value reads as false. As with the applied changes, the token must go before the
    // model.
    return platform::NotificationCenter::defaultCenter().addObserver(
        QMFilteredEntriesReadRestNotification, list, {}, [&model](const platform::Notification& notification) {
            model.filterReadRest(notification.userInfo.value(QMFilteredEntriesFirstRowsKeptInfoKey).toBool());
        });
}

} // namespace

// The long store's list read first rows first: 40 entries, the newest,
// are September's 7 (rows 1 to 7), August's 31 (rows 9 to 39) and 2 of
// July's (rows 41 and 42).
class QMXTimelineModelFirstRowsTest : public TimelineFixture {
protected:
    // The long store's rows as one read of the whole list makes them.
    static QStringList wholeListRows(LongTimelineStore& store)
    {
        // A second controller on a copy of the criteria does the full read, so the list under test
        // is not made to read its rest by the comparison.
        auto whole = QMFilteredEntriesResultsController::create(&store.context, store.list->criteria()->copy());
        QMXTimelineModel model(whole);
        return rowsOf(model);
    }
};

class QMXTimelineModelFirstRowsChangeTest : public TimelineFixture, public testing::WithParamInterface<int> { };

TEST_F(QMXTimelineModelFirstRowsTest, the_first_rows_come_under_their_months_and_the_rest_follows_below_them)
{
    LongTimelineStore store;
    const QStringList whole = wholeListRows(store);
    ASSERT_EQ(whole.size(), 259);
    // Set before the model is made, so that the model starts from the first rows alone.
    store.list->setFirstRowsToRead(40);
    QMXTimelineModel model(store.list);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(store.list->hasRestToRead());
    // 40 entries and the 3 headers above them. July counts as a section although only 2 of its 31
    // entries have been read.
    ASSERT_EQ(model.rowCount(), 43);
    const QStringList first = rowsOf(model);
    EXPECT_EQ(first, whole.mid(0, 43));
    EXPECT_EQ(first.at(0), QStringLiteral("[September 2023]"));
    EXPECT_EQ(first.at(8), QStringLiteral("[August 2023]"));
    EXPECT_EQ(first.mid(40), (QStringList { "[July 2023]", "L211", "L210" }));

    const platform::ObserverToken following = followReadRest(model, store.list.get());
    ModelSignalLog log(model);
    store.list->readRest();
    EXPECT_FALSE(store.list->hasRestToRead());
    // The other 216 rows arrive in one signal. Row 43 is L209, which continues July below L210, so
    // no second July header may appear at the seam.
    EXPECT_EQ(log.lines(), QStringLiteral("insert 43")) << "the rest below the rows shown, in one insertion";
    EXPECT_EQ(rowsOf(model), whole);
}

TEST_F(
    QMXTimelineModelFirstRowsTest, a_month_or_a_row_asked_for_before_the_rest_is_read_is_answered_from_the_whole_list)
{
    LongTimelineStore store;
    const QStringList whole = wholeListRows(store);
    store.list->setFirstRowsToRead(40);
    QMXTimelineModel model(store.list);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const platform::ObserverToken following = followReadRest(model, store.list.get());
    ASSERT_EQ(model.rowCount(), 43);

    // January 2023, the last month: its header is row 227, its 31 entries follow.
    const std::shared_ptr<QMFetchedResultsSection> january = store.list->sectionForDate(LongTimelineStore::noon(0));
    ASSERT_NE(january, nullptr);
    EXPECT_EQ(january->numberOfObjects(), 31);
    const std::optional<QMResultPosition> header = store.list->positionOfObject(QMFetchedResultsItem(january));
    ASSERT_TRUE(header.has_value());
    // The flattened index counts headers as rows. January's 31 entries fill rows 228 to 258, which
    // puts its header at 227.
    EXPECT_EQ(header->flattenedIndex(), 227);
    EXPECT_EQ(whole.at(227), QStringLiteral("[January 2023]"));
    // The model learns of the added rows through the observer set up above, so list and model
    // agree again as soon as the look-up returns.
    EXPECT_EQ(model.rowCount(), 259) << "the rows the look-up read are the model's too";
    EXPECT_EQ(rowsOf(model), whole);
    EXPECT_EQ(store.list->countOfResultsWithSections(true), 259);
}

TEST_P(QMXTimelineModelFirstRowsChangeTest, a_save_before_the_rest_is_read_lands_where_a_fresh_read_puts_it)
{
    const RunChangeCase& test = runChangeCases().at(GetParam());
    SCOPED_TRACE(test.name);
    LongTimelineStore store;
    store.list->setFirstRowsToRead(40);
    QMXTimelineModel model(store.list);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model.rowCount(), 43);
    // Both notifications are followed. The row numbers of a change count the whole list, so a
    // model still at 43 rows would have no place for one such as "insert 134".
    const platform::ObserverToken followingRest = followReadRest(model, store.list.get());
    const platform::ObserverToken following = followAppliedChanges(model, store.list.get());
    ModelSignalLog log(model);
    test.change(store);
    ASSERT_NO_FATAL_FAILURE(store.save());
    // The order of the log is the point here: first the 216 missing rows in one insertion, then
    // the same operations as for a list read whole.
    EXPECT_EQ(log.lines(), QStringLiteral("insert 43, ") + test.rowOperations)
        << "the rest is read first, then the change is placed among every row";
    const QStringList now = rowsOf(model);
    EXPECT_EQ(now.mid(test.at, test.rowsAt.size()), test.rowsAt);
    QMXTimelineModel fresh(store.list);
    EXPECT_EQ(now, rowsOf(fresh)) << "the rows equal a fresh read of the list";
}

INSTANTIATE_TEST_SUITE_P(RunChanges, QMXTimelineModelFirstRowsChangeTest, testing::Range(0, 4),
    [](const testing::TestParamInfo<int>& info) { return std::string(runChangeCases().at(info.param).name); });

// The sort value decides how the rows are laid out: the cases with 0 are in month sections, those
// with 2 have no sections, and 1 is the order by edit date. In that last order only marks that are
// shown are listed, so an empty list means none.
struct DayMarkCase {
    const char* name;
    quint64 sortBy;
    // uuid, UTC date, zone of the entry
    QList<std::tuple<QString, QDateTime, QTimeZone>> entries;
    // "uuid:1" shows a day mark, "uuid:0" does not, in row order
    QStringList expected;
};

class QMXTimelineDayMarkTest : public TimelineFixture, public testing::WithParamInterface<int> { };

const QList<DayMarkCase>& dayMarkCases()
{
    const QTimeZone utc = QTimeZone::utc();
    const QTimeZone tokyo("Asia/Tokyo");
    const QTimeZone berlin("Europe/Berlin");
    // In each case B is the newer entry and so comes first. Where marks are shown it has one, as
    // no entry is above it, and A is the entry being tested. The second case has the 10th of June
    // and the 10th of July, so comparing the day number alone would wrongly hide A's mark.
    static const QList<DayMarkCase> cases {
        { "same_day_in_a_month_section", 0,
            { { "A", QDateTime(QDate(2024, 6, 10), QTime(9, 0), utc), utc },
                { "B", QDateTime(QDate(2024, 6, 10), QTime(15, 0), utc), utc } },
            { "B:1", "A:0" } },
        { "same_day_number_of_another_month_without_sections", 2,
            { { "A", QDateTime(QDate(2024, 6, 10), QTime(9, 0), utc), utc },
                { "B", QDateTime(QDate(2024, 7, 10), QTime(9, 0), utc), utc } },
            { "B:1", "A:1" } },
        { "same_day_without_sections", 2,
            { { "A", QDateTime(QDate(2024, 6, 10), QTime(9, 0), utc), utc },
                { "B", QDateTime(QDate(2024, 6, 10), QTime(10, 0), utc), utc } },
            { "B:1", "A:0" } },
        { "each_entry_read_in_its_own_zone", 0,
            // 21:00 UTC is already the 11th in Tokyo.
            { { "A", QDateTime(QDate(2024, 6, 10), QTime(20, 0), utc), utc },
                { "B", QDateTime(QDate(2024, 6, 10), QTime(21, 0), utc), tokyo } },
            { "B:1", "A:1" } },
        // 20:00 UTC is 22:00 on the 10th in Berlin.
        { "zones_that_agree_on_the_day", 0,
            { { "A", QDateTime(QDate(2024, 6, 10), QTime(8, 0), utc), utc },
                { "B", QDateTime(QDate(2024, 6, 10), QTime(20, 0), utc), berlin } },
            { "B:1", "A:0" } },
        { "edit_date_order_shows_no_day_marks", 1,
            { { "A", QDateTime(QDate(2024, 6, 10), QTime(9, 0), utc), utc },
                { "B", QDateTime(QDate(2024, 7, 11), QTime(9, 0), utc), utc } },
            {} },
    };
    return cases;
}

TEST_P(QMXTimelineDayMarkTest, an_entry_shows_its_day_unless_the_entry_above_is_of_the_same_day)
{
    const DayMarkCase& test = dayMarkCases().at(GetParam());
    SCOPED_TRACE(test.name);
    // A journal of its own keeps the fixture's entries out of the list, whose first row would
    // otherwise not be one of the case's.
    QMJournal* other = QMJournal::insertInManagedObjectContext(&context());
    other->setName(QStringLiteral("Days"));
    for (const auto& [uuid, date, zone] : test.entries) {
        QMEntry* entry = insertEntry(date, uuid, zone);
        entry->setJournal(other);
        // Each entry was last edited at its own date, so the edit-date orders
        // are the cases' orders. Left to the save, both get "now", one after
        // the other in the context's (hash) order, and the same millisecond
        // or not decides which row comes first.
        entry->setModifiedDate(date);
    }
    save();
    auto criteria = QMFilteredEntriesCriteria::criteriaWithContext(&context());
    criteria->setJournals(QSet<QMJournal*> { other });
    criteria->setSortBy(test.sortBy);
    auto list = QMFilteredEntriesResultsController::create(&context(), criteria);
    drainMainQueue();
    // Stops here if the criteria did not keep the requested order, since the marks would then be
    // those of another layout.
    ASSERT_EQ(list->criteria()->sortBy(), test.sortBy);
    QMXTimelineModel rows(list);
    QStringList marks;
    QStringList allMarks;
    for (int row = 0; row < rows.rowCount(); ++row) {
        // A header row gives no entry and is skipped, so the same loop serves lists with and
        // without sections.
        if (QMEntry* entry = rows.entryAtRow(row)) {
            const QString mark = QStringLiteral("%1:%2").arg(entry->uuid()).arg(rows.displayDayAtRow(row) ? 1 : 0);
            allMarks << mark;
            // In the edit-date order only marks that are shown are collected, to be compared with
            // the empty list. In the other orders each entry is collected with its 1 or 0, which
            // checks the row order too.
            if (rows.displayDayAtRow(row) || test.sortBy != 1)
                marks << mark;
        }
    }
    EXPECT_EQ(marks, test.expected) << allMarks.join(' ').toStdString();
    // No marks would also be the result if the list had no rows, so the number of entries shows
    // that both were there.
    if (test.sortBy == 1) {
        EXPECT_EQ(allMarks.size(), 2);
    }
}

// The range covers the six cases; a case added to the list needs a higher end to be run.
INSTANTIATE_TEST_SUITE_P(DayMarks, QMXTimelineDayMarkTest, testing::Range(0, 6),
    [](const testing::TestParamInfo<int>& info) { return std::string(dayMarkCases().at(info.param).name); });

TEST(QMXTimelineModelDays, entries_without_a_date_are_never_on_the_same_day)
{
    // Two missing entries must not count as equal, or an entry without a date could lose its day
    // mark to another one. The function is static, so neither a store nor a model is needed.
    EXPECT_FALSE(QMXTimelineModel::isFirstEntryInTheSameDayAsSecondEntry(nullptr, nullptr));
}

} // namespace
