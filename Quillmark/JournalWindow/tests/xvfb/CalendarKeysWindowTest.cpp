// On an X server, the calendar pane chosen in the toolbar and then driven
// with real keys only: with nothing clicked or opened, the arrows move from
// today by a day or a week and Return opens the day they reached, which
// becomes the window's day; a screen reader reads the month's grid as a
// table of named days, the opened one selected.

#include "Quillmark/Calendar/CalendarMonthViewCell.h"
#include "Quillmark/Calendar/CalendarTableView.h"
#include "Quillmark/Calendar/CalendarViewController.h"
#include "Quillmark/Calendar/QMXCalendarViewDataSource.h"
#include "Quillmark/JournalWindow/QMXJournalContentsViewController.h"
#include "Quillmark/Toolbar/QMXMainToolbar.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"
#include "core/entities/Places/QMWallClockDate.h"

#include "platform/testsupport/TestHome.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace calendar_keys_test {

// One long run in which each step needs the state left by the one before: the pane is chosen,
// focus moves to it, a day is opened, and only then is the grid read. That is why most checks are
// ASSERTs.
TEST(CalendarKeysWindow, the_arrows_and_return_open_a_day_from_the_first_key_and_its_grid_reads_its_days)
{
    // Stands before any preference is changed, so a run that ends here leaves nothing to put back.
    QM_REQUIRE_XVFB();
    const QString lastPane = QMXPrefs::sharedPrefs().lastSelectedLeftPaneView();
    // Set before the contents controller is made, so that choosing the calendar is a real change
    // of pane.
    QMXPrefs::sharedPrefs().setLastSelectedLeftPaneView(QStringLiteral("timeline"));
    {
        QMTestStore store(QDir(testsupport::testHome()).filePath(QStringLiteral("calendar-keys.sqlite")));
        QMManagedObjectContext& context = store.mainContext();
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
        journal->setName(QStringLiteral("Journal"));
        // Read once and used for both the entry and the expected day, so the two can't differ.
        const QDate today = QDate::currentDate();
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setJournal(journal);
        entry->setCreationDate(QDateTime(today, QTime(9, 30)), QTimeZone::systemTimeZone());
        entry->setMarkdownText(QStringLiteral("Today"));
        QMTestStore::save(context);

        auto criteria = QMFilteredEntriesCriteria::criteriaWithContext(&context);
        criteria->setJournals(QSet<QMJournal*> { journal });
        auto filter = QMFilteredEntriesResultsController::create(&context, criteria);
        // The selection is attached to the filter here; selectionForFilter() below asks for it
        // through the same filter.
        filter->addServicePlugin(QMFilteredEntriesSelection::create());
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Calendar keys"));
        QMXJournalContentsViewController host(filter);
        window.setCentralWidget(host.view());
        QMXMainToolbar toolbar;
        toolbar.setFilter(filter);
        // The toolbar keeps to the host as its delegate. It is declared after the host, so it is
        // destroyed first.
        toolbar.setSelectionDelegate(&host);
        toolbar.install(window.addToolBar(QStringLiteral("main")));
        window.resize(780, 760);
        ASSERT_TRUE(showAndActivate(&window));

        QToolButton* calendarSegment = nullptr;
        for (QToolButton* button : window.findChildren<QToolButton*>()) {
            // The switcher's segments are told apart by object name, which is the image name of
            // their mode.
            if (button->objectName() == QMXTimelineModeImageName(QMXTimelineMode::calendar))
                calendarSegment = button;
        }
        ASSERT_TRUE(calendarSegment && calendarSegment->isVisible());
        ASSERT_TRUE(journalwindowtest::clickOn(calendarSegment));
        // The click arrives through the X server and the event loop, so the pane changes some time
        // after clickOn() returns. The cast below needs the new pane.
        ASSERT_TRUE(waitUntil([&] { return host.activeWorkPaneTag() == WorkPaneViewController::calendar; }));
        auto* pane = qobject_cast<CalendarViewController*>(host.activeViewController());
        ASSERT_TRUE(pane);
        CalendarTableView* table = pane->tableView();
        ASSERT_TRUE(waitUntil([&] { return !table->isScrollAnimating(); }));
        // The keys go to the calendar as Tab takes them there.
        for (int step = 0; step < 12 && !table->hasFocus(); ++step) {
            const QWidget* before = QApplication::focusWidget();
            ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Tab")));
            (void)waitUntil([&] { return QApplication::focusWidget() != before; });
        }
        ASSERT_TRUE(table->hasFocus()) << "Tab never reached the calendar";
        const auto selection = QMFilteredEntriesSelection::selectionForFilter(*filter);
        // The entry of today may be selected: the keys start on its day either way.
        ASSERT_FALSE(selection->dayViewDate().has_value());

        // Right adds one day and Down a week.
        for (const char* key : { "Right", "Down", "Return" })
            ASSERT_TRUE(journalwindowtest::pressKeys(QString::fromLatin1(key)));
        // 1 + 7 = 8 days on, which may lie in the next month: from 28 March the keys reach 5
        // April. The cell and the grid are therefore looked up by this day and not by today.
        const QDate opened = today.addDays(8);
        ASSERT_TRUE(waitUntil([&] {
            // The day is optional and is tested before it is read, as it stays unset until Return
            // has been handled.
            return selection->dayViewDate() && selection->dayViewDate()->dateInLocalTimeZone().date() == opened;
        })) << "the keys opened "
            << (selection->dayViewDate()
                       ? selection->dayViewDate()->dateInLocalTimeZone().date().toString(Qt::ISODate).toStdString()
                       : std::string("no day"));
        // Opening a day can scroll the table, and the row's view is asked for only once the table
        // is at rest.
        ASSERT_TRUE(waitUntil([&] { return !table->isScrollAnimating(); }));

        // The cast gives null both for a row without a view and for a row of another kind, so the
        // one check below covers both.
        auto* monthCell = qobject_cast<CalendarMonthViewCell*>(
            table->viewAtRow(int(pane->dataSource()->calendarRowForDate(opened))));
        ASSERT_TRUE(monthCell) << "the opened day's month is not in view";
        QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(monthCell->monthMatrix());
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->role(), QAccessible::Table);
        // The expected names are built with the default QLocale, so the test holds in any
        // language.
        EXPECT_EQ(grid->text(QAccessible::Name),
            QLocale().toString(QDate(opened.year(), opened.month(), 1), QStringLiteral("MMMM yyyy")));
        // One child for each day of the month and none for blank cells, so day d is child d - 1:
        // the 5th is child 4.
        ASSERT_EQ(grid->childCount(), opened.daysInMonth());
        QAccessibleInterface* day = grid->child(opened.day() - 1);
        ASSERT_NE(day, nullptr);
        EXPECT_EQ(day->text(QAccessible::Name), QLocale().toString(opened, QLocale::LongFormat));
        EXPECT_TRUE(day->state().selected);
        // An accessible rectangle is in screen coordinates. Its centre is mapped back into the
        // grid to show that the day is reported where the grid really stands.
        EXPECT_TRUE(
            monthCell->monthMatrix()->rect().contains(monthCell->monthMatrix()->mapFromGlobal(day->rect().center())));
        window.close();
    }
    // Restored after the block, when the window and the store are gone, so nothing they write
    // while closing can replace the old value.
    QMXPrefs::sharedPrefs().setLastSelectedLeftPaneView(lastPane);
}

} // namespace calendar_keys_test
