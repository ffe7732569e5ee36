// The calendar's months: which months there are and in what order, each
// day's entries where they were written, and the reports of the model when
// entries change (one grid row reloaded, two rows inserted, or a rebuild).

#include "CalendarFixture.h"

#include "Quillmark/Calendar/QMXCalendarViewDataSource.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QSignalSpy>

namespace {

// Builds the calendar's month model over the fixture's filter and checks its months, its rows and
// the signals it sends when saved entries change. Each month has two rows, a title at an even
// index and its grid right after it, so month number n, counted from 0, starts at row 2n. make has
// to run before months and entriesOn, which read the current model. From then on a
// QAbstractItemModelTester watches the model, and changes reach it when a test saves.
class QMXCalendarViewDataSourceTest : public CalendarFixture {
protected:
    void SetUp() override
    {
        CalendarFixture::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        // The tester watches the model and goes before it; the model was built from the fixture's
        // filter and goes before the fixture.
        tester.reset();
        dataSource.reset();
        QLocale::setDefault(QLocale::system());
        CalendarFixture::TearDown();
    }
    // The clock is set before the rebuild because the months around today depend on it. The tester
    // is attached last, to a filled model, and in Fatal mode an inconsistent row count or signal
    // ends the run at once.
    QMXCalendarViewDataSource& make()
    {
        dataSource = std::make_unique<QMXCalendarViewDataSource>(calendarFilter);
        dataSource->setNowProvider(&CalendarFixture::now);
        dataSource->reloadRowModels();
        tester = std::make_unique<QAbstractItemModelTester>(
            dataSource.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        return *dataSource;
    }
    QStringList months() const
    {
        QStringList titles;
        for (const auto& model : dataSource->rowModels())
            titles << model->monthDate().toString(QStringLiteral("yyyy-MM"));
        return titles;
    }
    // The null pointer means that the caller does not want to know whether an entry of the day is
    // selected.
    QList<QMEntry*> entriesOn(const QDate& day) { return dataSource->entriesForDay(day, nullptr); }

    std::unique_ptr<QMXCalendarViewDataSource> dataSource;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace

// March is the second of three months, so its title is row 2 and its grid row 3. The title row
// alone is a group row, and the month's date is its first day.
TEST_F(QMXCalendarViewDataSourceTest, without_entries_there_are_last_this_and_next_month)
{
    QMXCalendarViewDataSource& source = make();
    EXPECT_EQ(months(), (QStringList { "2024-02", "2024-03", "2024-04" }));
    EXPECT_EQ(source.rowCount(), 6);
    EXPECT_EQ(source.rowForCurrentMonth(), 2);
    EXPECT_EQ(source.index(2).data().toString(), QStringLiteral("March 2024"));
    EXPECT_TRUE(source.index(2).data(QMXCalendarViewDataSource::IsGroupRowRole).toBool());
    EXPECT_FALSE(source.index(3).data(QMXCalendarViewDataSource::IsGroupRowRole).toBool());
    EXPECT_EQ(source.index(3).data(QMXCalendarViewDataSource::MonthDateRole).toDate(), QDate(2024, 3, 1));
    EXPECT_TRUE(entriesOn(QDate(2024, 3, 20)).isEmpty());
}

// Two entries in March 2022 make one month, and the entry in March 2024 does not double the
// current one. Empty months between are left out, so July directly follows April: it is month 4,
// with title row 8 and grid row 9.
TEST_F(QMXCalendarViewDataSourceTest, months_with_entries_come_before_and_among_the_three_around_today)
{
    insertEntry(QDateTime(QDate(2022, 3, 9), QTime(8, 0)));
    insertEntry(QDateTime(QDate(2022, 3, 12), QTime(8, 0)));
    insertEntry(QDateTime(QDate(2024, 3, 1), QTime(8, 0)), home);
    insertEntry(QDateTime(QDate(2024, 7, 1), QTime(8, 0)));
    save();
    QMXCalendarViewDataSource& source = make();
    EXPECT_EQ(months(), (QStringList { "2022-03", "2024-02", "2024-03", "2024-04", "2024-07" }));
    // Any day of a month finds its row, even one without entries; 30 March 2022 has none.
    EXPECT_EQ(source.rowForDate(QDate(2022, 3, 30)), 0);
    EXPECT_EQ(source.calendarRowForDate(QDate(2024, 7, 2)), 9);
    EXPECT_EQ(source.rowForDate(QDate(2023, 1, 1)), QMXCalendarViewDataSource::notFound);
    EXPECT_EQ(source.rowForCurrentMonth(), 4);
    EXPECT_EQ(entriesOn(QDate(2022, 3, 9)).size(), 1);
    EXPECT_EQ(entriesOn(QDate(2022, 3, 10)).size(), 0);
}

TEST_F(QMXCalendarViewDataSourceTest, entries_of_journals_outside_the_filter_make_no_month)
{
    QMJournal* other = QMJournal::insertInManagedObjectContext(&context());
    other->setName(QStringLiteral("Other"));
    insertEntry(QDateTime(QDate(2021, 5, 5), QTime(8, 0)), other);
    save();
    make();
    EXPECT_EQ(months(), (QStringList { "2024-02", "2024-03", "2024-04" }));
}

TEST_F(QMXCalendarViewDataSourceTest, an_entry_counts_on_the_day_it_was_written_where_it_was_written)
{
    // 23:30 on 31 March in New York is already 1 April in UTC and Europe.
    QMEntry* late = insertEntry(QDateTime(QDate(2024, 3, 31), QTime(23, 30), QTimeZone("America/New_York")), work,
        QTimeZone("America/New_York"));
    save();
    make();
    // New York is at UTC-4 on that date, so the moment is 03:30 on 1 April in UTC. The entry must
    // count once, on its own local day, and not on the UTC day as well.
    EXPECT_EQ(entriesOn(QDate(2024, 3, 31)), QList<QMEntry*> { late });
    EXPECT_TRUE(entriesOn(QDate(2024, 4, 1)).isEmpty());
}

TEST_F(QMXCalendarViewDataSourceTest, a_day_reports_whether_one_of_its_entries_is_selected)
{
    QMEntry* first = insertEntry(QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
    QMEntry* second = insertEntry(QDateTime(QDate(2024, 3, 5), QTime(18, 0)), home);
    save();
    QMXCalendarViewDataSource& source = make();
    bool selected = false;
    // Both entries come back in order of time, though they belong to different journals.
    EXPECT_EQ(source.entriesForDay(QDate(2024, 3, 5), &selected), (QList<QMEntry*> { first, second }));
    EXPECT_FALSE(selected);
    windowSelection().selectEntry(second);
    source.entriesForDay(QDate(2024, 3, 5), &selected);
    EXPECT_TRUE(selected) << "the pane's child selection reads the window's";
    // Cleared by hand, so that a true left over from 5 March cannot pass for an answer about 6
    // March.
    selected = false;
    source.entriesForDay(QDate(2024, 3, 6), &selected);
    EXPECT_FALSE(selected);
}

TEST_F(QMXCalendarViewDataSourceTest, changes_reload_one_row_insert_two_or_keep_the_month)
{
    QMEntry* entry = insertEntry(QDateTime(QDate(2024, 3, 3), QTime(9, 0)));
    save();
    QMXCalendarViewDataSource& source = make();
    // Reading the day loads March before the spies are set up, so the changes below meet a month
    // that already holds its entries.
    ASSERT_EQ(entriesOn(QDate(2024, 3, 3)), QList<QMEntry*> { entry });
    QSignalSpy changed(&source, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&source, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&source, &QAbstractItemModel::modelReset);

    // 3 → 5 March: the March grid row (3) is reloaded, nothing else.
    entry->setCreationDate(QDateTime(QDate(2024, 3, 5), QTime(9, 0)), QTimeZone::systemTimeZone());
    save();
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(inserted.size(), 0);
    // At least one report, since leaving one day and arriving on another may be reported
    // separately; what counts is that each names row 3.
    ASSERT_GE(changed.size(), 1);
    for (const auto& call : changed)
        EXPECT_EQ(call.at(0).toModelIndex().row(), 3);
    EXPECT_TRUE(entriesOn(QDate(2024, 3, 3)).isEmpty());
    EXPECT_EQ(entriesOn(QDate(2024, 3, 5)), QList<QMEntry*> { entry });

    // To June, which has no month yet: its two rows appear at their place.
    changed.clear();
    entry->setCreationDate(QDateTime(QDate(2024, 6, 2), QTime(9, 0)), QTimeZone::systemTimeZone());
    save();
    EXPECT_EQ(reset.size(), 0);
    ASSERT_EQ(inserted.size(), 1);
    // The arguments of rowsInserted are parent, first and last. June becomes month 3, so its rows
    // are 6 and 7.
    EXPECT_EQ(inserted[0].at(1).toInt(), 6);
    EXPECT_EQ(inserted[0].at(2).toInt(), 7);
    EXPECT_EQ(months(), (QStringList { "2024-02", "2024-03", "2024-04", "2024-06" }));
    EXPECT_TRUE(entriesOn(QDate(2024, 3, 5)).isEmpty()) << "March keeps its row, empty";
    EXPECT_EQ(entriesOn(QDate(2024, 6, 2)), QList<QMEntry*> { entry });

    // Into a journal the filter leaves out: gone from its day.
    QMJournal* other = QMJournal::insertInManagedObjectContext(&context());
    other->setName(QStringLiteral("Other"));
    entry->setJournal(other);
    save();
    EXPECT_TRUE(entriesOn(QDate(2024, 6, 2)).isEmpty());
    EXPECT_EQ(reset.size(), 0);

    // Deleted: the month stays until the next rebuild.
    entry->setJournal(work);
    save();
    ASSERT_EQ(entriesOn(QDate(2024, 6, 2)).size(), 1);
    context().deleteObject(entry);
    save();
    EXPECT_TRUE(entriesOn(QDate(2024, 6, 2)).isEmpty());
    // Still four months: a month that loses its last entry keeps its rows, and only the rebuild
    // below drops June.
    EXPECT_EQ(source.countOfSections(), 4);
    source.reloadRowModels();
    EXPECT_EQ(months(), (QStringList { "2024-02", "2024-03", "2024-04" }));
}

// The entry is added while August 2023 is still unread. The first read must then find both the old
// and the new entry, each once, with nothing lost or counted twice.
TEST_F(QMXCalendarViewDataSourceTest, a_new_entry_in_an_unloaded_month_shows_when_the_month_is_read)
{
    insertEntry(QDateTime(QDate(2023, 8, 1), QTime(9, 0)));
    save();
    QMXCalendarViewDataSource& source = make();
    EXPECT_FALSE(source.rowModelForDate(QDate(2023, 8, 1))->isLoaded()) << "a rebuild reads no entries";
    QMEntry* added = insertEntry(QDateTime(QDate(2023, 8, 2), QTime(9, 0)));
    save();
    EXPECT_EQ(entriesOn(QDate(2023, 8, 2)), QList<QMEntry*> { added });
    EXPECT_EQ(entriesOn(QDate(2023, 8, 1)).size(), 1);
}
