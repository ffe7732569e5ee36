// From the calendar to a new entry's window with real clicks: the toolbar's
// switcher shows the calendar, a click on a day with entries puts that day's
// entries in the detail column's day view, a click on an empty day offers
// "New Entry" in the day page's header, and that makes an entry on the day
// which opens in a window of its own. The arrow keys, typed for real, move
// the day a week or a day at a time, the pointer's day is highlighted until
// the window is resized, and New Entry on the day reached is in the store.
// The day menu's on-this-day item shows that day's entries of every year as
// cards under their year headers.

#include "Quillmark/Calendar/CalendarDayCell.h"
#include "Quillmark/Calendar/CalendarMonthViewCell.h"
#include "Quillmark/Calendar/CalendarTableView.h"
#include "Quillmark/Calendar/CalendarViewController.h"
#include "Quillmark/Calendar/QMXCalendarViewDataSource.h"
#include "Quillmark/DayView/QMXDayViewController.h"
#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/EntryDisplay/QMXSingleEntryRootViewController.h"
#include "Quillmark/EntryDisplay/QMXSingleEntryWindowController.h"
#include "Quillmark/DayView/QMXDayViewSectionHeaderView.h"
#include "Quillmark/DayView/QMXIndividualDayViewController.h"
#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/JournalWindow/QMXDetailAreaViewController.h"
#include "Quillmark/JournalWindow/QMXJournalContentsViewController.h"
#include "Quillmark/MultipleEntries/QMXMultiEntryHeaderViews.h"
#include "Quillmark/MultipleEntries/QMXMultipleEntryViewController.h"
#include "Quillmark/Shell/QMXEntryWindow.h"
#include "Quillmark/Shell/QMXJournalWindow.h"
#include "Quillmark/Shell/QMXWindowWiring.h"
#include "Quillmark/Toolbar/QMXMainToolbar.h"
#include "Quillmark/Windows/QMXWindowManager.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/EditController/QMXEntryEditViewController.h"
#include "QMXKit/EditorText/QMXEditorTextView.h"
#include "QMXKit/EditorView/QMXEntryEditorView.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/services/Export/QMMultiEntryTextRenderer.h"
#include "core/services/FlowingColumns/QMFlowingColumnsLayout.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"
#include "platform/ui/text/Mnemonics.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimeZone>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace platform::uitest;
using journalwindowtest::clickAt;
using journalwindowtest::clickOn;

// The calls run from store to screen: entries are saved first, the manager's window is opened on
// them, and each real click is followed by a wait on the state it should change. The first click
// is checked at two levels, the selection's day and then the day page, so a failure tells which of
// them did not follow. Closing runs in the opposite order, with windows first and the store last,
// because the store is a local of the test body.
TEST(CalendarDayEntryWindow, a_clicked_day_shows_its_entries_and_new_entry_opens_a_window_on_an_empty_day)
{
    // Stays the first statement, since everything below needs an X server to send real input to.
    QM_REQUIRE_XVFB();
    journalwindowtest::SharedStore store;
    QMJournal* journal = QMJournal::defaultJournalInContext(store.context());
    const QTimeZone local = QTimeZone::systemTimeZone();
    // Two entries three days back; the day after has none. Neither is
    // today, so the new entry is an all-day one at midday.
    const QDate entryDay = QDate::currentDate().addDays(-3);
    // With today the 10th, the entries are on the 7th and the empty day is the 8th, so both clicks
    // land on past days.
    const QDate emptyDay = entryDay.addDays(1);
    QList<QMEntry*> dayEntries;
    // The morning entry is inserted before the evening one, and dayEntries keeps that order for
    // the comparison with the page's list further down.
    for (const auto& [hour, text] : { std::pair { 8, "# Early train\nFog over the river." },
             std::pair { 19, "# Supper\nSoup and a long talk." } }) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.context());
        entry->setJournal(journal);
        // The hour is read in the system's time zone, the same zone used for every comparison
        // below, so the entry cannot slip to a neighbouring day through a conversion.
        entry->setCreationDate(QDateTime(entryDay, QTime(hour, 0), local), local);
        entry->setMarkdownText(QString::fromUtf8(text));
        dayEntries.append(entry);
    }
    // The save comes before any window exists, so the window's lists and day builds start from
    // entries already in the store.
    ASSERT_TRUE(store.context().save().ok());
    QMXPrefs::s().setShowEntriesInDayView(true);
    QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
    // The stored pane is shared by every window in the process, so the old value is kept here and
    // put back in the last line. Timeline is stored meanwhile so that the calendar waited for
    // below comes from the click and not from a remembered pane.
    const QString lastPane = QMXPrefs::sharedPrefs().lastSelectedLeftPaneView();
    QMXPrefs::sharedPrefs().setLastSelectedLeftPaneView(QStringLiteral("timeline"));

    // The journal window is the manager's, so its entries open in windows
    // of their own as in the application.
    QMXWindowManager& manager = QMXWindowManager::shared();
    QMXWindowWiring::install(manager);
    // The two callables report the manager as ready and run a block the moment it is handed over,
    // so nothing the manager defers until readiness stays pending during the test.
    manager.setReadiness({ [] { return true; }, [](std::function<void()> block) { block(); } });
    auto* journalWindow = dynamic_cast<QMXJournalWindow*>(manager.addMainWindowController());
    ASSERT_TRUE(journalWindow);
    MainWindowController& controller = *journalWindow->controller();
    // A fixed place and size keeps the layout, and with it the squares clicked later, the same
    // from run to run.
    controller.window()->setGeometry(0, 0, 1180, 760);
    controller.showWindow();
    // Input goes through the X server, so the window has to be shown and active before the first
    // click.
    ASSERT_TRUE(showAndActivate(controller.window()));
    JournalWindowRootViewController* root = controller.rootViewController();
    QMXJournalContentsViewController* contents = root->journalContents();

    QToolButton* calendarSegment = nullptr;
    // The segment is found by the image name that the toolbar uses as object name. Hidden buttons
    // are passed over, because a real click needs one that is on screen; if several match, the
    // last one counts.
    for (QToolButton* button : controller.window()->findChildren<QToolButton*>()) {
        if (button->objectName() == QMXTimelineModeImageName(QMXTimelineMode::calendar) && button->isVisible())
            calendarSegment = button;
    }
    ASSERT_TRUE(calendarSegment) << "no calendar segment in the toolbar";
    ASSERT_TRUE(clickOn(calendarSegment));
    // The tag is waited for before the active controller is read: until the switch is done,
    // activeViewController may still be the timeline's, and the cast below would give null.
    ASSERT_TRUE(waitUntil([&] { return contents->activeWorkPaneTag() == WorkPaneViewController::calendar; }));
    auto* pane = qobject_cast<CalendarViewController*>(contents->activeViewController());
    ASSERT_TRUE(pane);
    CalendarTableView* table = pane->tableView();
    // Both halves are needed. A running scroll animation would move the squares between computing
    // a point and clicking it, and a row without a view has no grid to take the point from.
    ASSERT_TRUE(waitUntil([&] {
        return !table->isScrollAnimating() && table->viewAtRow(int(pane->dataSource()->rowForCurrentMonth()));
    }));

    // A real click in the day's square of its month.
    const auto clickDay = [&](const QDate& day) -> bool {
        // Two row lookups are at work: rowForDate gives the row to scroll to, while
        // calendarRowForDate gives the row whose view is cast to a month cell. The scroll is not
        // animated, so there is no movement to wait out.
        table->scrollToRow(int(pane->dataSource()->rowForDate(day)), false);
        // Lets the table handle what the scroll has posted before its row views are asked for.
        QCoreApplication::processEvents();
        auto* month
            = qobject_cast<CalendarMonthViewCell*>(table->viewAtRow(int(pane->dataSource()->calendarRowForDate(day))));
        // A row without a view, a view of another type and a grid without the day all end as
        // false, which the caller's ASSERT reports instead of a null being dereferenced.
        if (!month || !month->monthMatrix()->cellForDate(day))
            return false;
        CalendarMonthMatrix* grid = month->monthMatrix();
        // The cell's frame is in the grid's own coordinates and the click needs a screen point,
        // hence mapToGlobal. The centre keeps the click clear of the neighbouring squares.
        return clickAt(grid->mapToGlobal(grid->frameOfCell(*grid->cellForDate(day)).center().toPoint()));
    };
    // Looked up through the window's own filter, so the day read from it below is the one this
    // window works with.
    const auto selection = QMFilteredEntriesSelection::selectionForFilter(*controller.filter());
    ASSERT_TRUE(selection);
    QMXDetailAreaViewController* detail = root->detailController();
    // Fetched once and read after both clicks, so the test relies on the day view reusing this
    // page when the day changes.
    QMXIndividualDayViewController* page = detail->dayViewController()->individualDayVC();

    ASSERT_TRUE(clickDay(entryDay));
    // The selection is checked before the page: it holds the day itself, while the page's content
    // follows only after a build. The comparison is by local calendar date, so the time of day in
    // dayViewDate does not matter.
    ASSERT_TRUE(waitUntil([&] {
        return selection->dayViewDate() && selection->dayViewDate()->dateInLocalTimeZone().date() == entryDay;
    })) << "the clicked day is not the window's day";
    // The summary is null until a build has delivered one, so it is tested before its entries are
    // read. The explicit limit leaves room for a build that runs on another queue.
    ASSERT_TRUE(waitUntil(
        [&] {
            return detail->displayMode() == QMXDetailAreaDay && page->daySummary()
                && page->daySummary()->entries.size() == 2;
        },
        10000))
        << "the day view does not show the day's two entries";
    // Compares pointers in order, so it asks for the very objects inserted above, the 8 o'clock
    // entry before the 19 o'clock one, and not merely for two entries with equal text.
    EXPECT_EQ(page->daySummary()->entries, dayEntries);
    EXPECT_EQ(page->sectionHeader()->label()->text(), QStringLiteral("2 Entries"));
    // In Qt isHidden is true only for a widget that is itself hidden, whereas isVisible is also
    // false when a parent is not shown. The check therefore speaks about the label and not about
    // the header around it.
    EXPECT_TRUE(page->sectionHeader()->newEntryLabel()->isHidden()) << "a day with entries offers its list instead";

    ASSERT_TRUE(clickDay(emptyDay));
    // The page's date is part of the condition because the page is the same object as before;
    // until its rebuild it can still carry the entry day's summary. The label has to be visible
    // too, as it is the next thing clicked.
    ASSERT_TRUE(waitUntil(
        [&] {
            return page->date() && page->date()->toTimeZone(local).date() == emptyDay && page->daySummary()
                && page->daySummary()->entries.isEmpty() && page->sectionHeader()->newEntryLabel()->isVisible();
        },
        10000))
        << "the empty day offers no New Entry";
    EXPECT_EQ(page->sectionHeader()->newEntryLabel()->text(), QStringLiteral("New Entry"));
    // The open windows are noted before the click, so the new one can be told apart by not being
    // in this list.
    const QList<QMXManagedEntryWindow*> before = manager.entryWindowControllers();
    // Read before the click as well: a rebuild could be delivered while the test is still waiting
    // for the window, and a count taken after that would make the later wait look for one more
    // delivery.
    const int deliveredBefore = page->deliveredSummaryCount();
    ASSERT_TRUE(clickOn(page->sectionHeader()->newEntryLabel()));
    QMXManagedEntryWindow* opened = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // A controller can be listed before its window is up, so only a new one whose window
        // exists and is visible ends the wait.
        for (QMXManagedEntryWindow* window : manager.entryWindowControllers())
            if (!before.contains(window) && window->window() && window->window()->isVisible())
                opened = window;
        return opened != nullptr;
    })) << "New Entry opened no entry window";
    QMEntry* made = opened->entry();
    ASSERT_TRUE(made);
    EXPECT_FALSE(dayEntries.contains(made));
    EXPECT_EQ(made->journal(), journal);
    // isAllDay is optional; an unset value is read as false and so fails the check instead of
    // passing unnoticed.
    EXPECT_EQ(made->isAllDay().value_or(false), true) << "a day other than today gets an all-day entry";
    // QDateTime equality compares points in time, so this asks for exactly midday local time on
    // the empty day, not only for the right date.
    EXPECT_EQ(made->creationDate().toTimeZone(local), QDateTime(emptyDay, QTime(12, 0), local))
        << made->creationDate().toString(Qt::ISODate).toStdString();

    // The page rebuilds for the entry now on its day; the store goes only
    // after that build, which reads it from the builder's queue.
    EXPECT_TRUE(waitUntil([&] { return page->deliveredSummaryCount() > deliveredBefore; }, 10000))
        << "the day page did not rebuild for its new entry";

    // Has to be set before the controllers are removed, as it governs what the window does when it
    // closes; the test's window is not to leave its state in the defaults.
    controller.setSaveDefaultsOnClose(false);
    manager.removeAllControllers();
    // Sent explicitly, because processEvents outside a running event loop does not carry out
    // deleteLater. Without it the closed windows could still exist when the store goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A day build already running reads the store from its own queue
    // through the main queue; serve it for a moment before the store goes.
    QDeadlineTimer grace(1500);
    // Runs for the whole 1.5 seconds, since no condition here tells when the last build is done.
    // Both calls are needed: one serves Qt's events, the other the blocks queued for the dispatch
    // main queue.
    while (!grace.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        platform::DispatchQueue::drainMainQueue();
    }
    // Puts back the pane noted at the start, so a later test in the same process finds the
    // preference as it was.
    QMXPrefs::sharedPrefs().setLastSelectedLeftPaneView(lastPane);
}

// Every day used lies in last month, counted from its 1st: the click on the 10th, the pointer on
// the 12th, the keys' last stop on the 24th. Even a February of 28 days holds them all, so one
// scroll at the start is enough and no key press leaves the month. The order matters at the end,
// where the entry is read back from the store file only after the windows are gone.
TEST(CalendarDayEntryWindow, the_arrow_keys_move_the_day_the_pointer_highlights_one_and_new_entry_is_stored)
{
    QM_REQUIRE_XVFB();
    journalwindowtest::SharedStore store;
    QMJournal* journal = QMJournal::defaultJournalInContext(store.context());
    const QTimeZone local = QTimeZone::systemTimeZone();
    // Last month, which the calendar always shows, holds one entry, on its
    // 3rd; the days the keys move through have none.
    const QDate lastMonth = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1).addMonths(-1);
    QMEntry* early = QMEntry::insertInManagedObjectContext(&store.context());
    early->setJournal(journal);
    // lastMonth is the 1st, so two days on is the 3rd, which is outside the 10th to the 24th that
    // the keys visit.
    early->setCreationDate(QDateTime(lastMonth.addDays(2), QTime(9, 0), local), local);
    early->setMarkdownText(QStringLiteral("# Early in the month"));
    ASSERT_TRUE(store.context().save().ok());
    QMXPrefs::s().setShowEntriesInDayView(true);
    QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
    const QString lastPane = QMXPrefs::sharedPrefs().lastSelectedLeftPaneView();
    // As the window starts from the stored pane, the timeline is set so that reaching the calendar
    // depends on the toolbar click.
    QMXPrefs::sharedPrefs().setLastSelectedLeftPaneView(QStringLiteral("timeline"));

    QMXWindowManager& manager = QMXWindowManager::shared();
    QMXWindowWiring::install(manager);
    manager.setReadiness({ [] { return true; }, [](std::function<void()> block) { block(); } });
    auto* journalWindow = dynamic_cast<QMXJournalWindow*>(manager.addMainWindowController());
    ASSERT_TRUE(journalWindow);
    MainWindowController& controller = *journalWindow->controller();
    controller.window()->setGeometry(0, 0, 1180, 760);
    controller.showWindow();
    ASSERT_TRUE(showAndActivate(controller.window()));
    JournalWindowRootViewController* root = controller.rootViewController();
    QMXJournalContentsViewController* contents = root->journalContents();
    QToolButton* calendarSegment = nullptr;
    for (QToolButton* button : controller.window()->findChildren<QToolButton*>()) {
        if (button->objectName() == QMXTimelineModeImageName(QMXTimelineMode::calendar) && button->isVisible())
            calendarSegment = button;
    }
    ASSERT_TRUE(calendarSegment) << "no calendar segment in the toolbar";
    ASSERT_TRUE(clickOn(calendarSegment));
    ASSERT_TRUE(waitUntil([&] { return contents->activeWorkPaneTag() == WorkPaneViewController::calendar; }));
    auto* pane = qobject_cast<CalendarViewController*>(contents->activeViewController());
    ASSERT_TRUE(pane);
    CalendarTableView* table = pane->tableView();
    ASSERT_TRUE(waitUntil([&] {
        return !table->isScrollAnimating() && table->viewAtRow(int(pane->dataSource()->rowForCurrentMonth()));
    }));
    // The only scroll in this test. The month's row has to stay on screen from here on, since
    // gridOf finds nothing for a row without a view.
    table->scrollToRow(int(pane->dataSource()->rowForDate(lastMonth)), false);
    QCoreApplication::processEvents();
    const auto gridOf = [&](const QDate& day) -> CalendarMonthMatrix* {
        // The grid is looked up afresh on each call and not kept, so a month view replaced after a
        // scroll or a resize is not used by mistake. Null means that the day is not on screen at
        // the moment.
        auto* month
            = qobject_cast<CalendarMonthViewCell*>(table->viewAtRow(int(pane->dataSource()->calendarRowForDate(day))));
        return month && month->monthMatrix()->cellForDate(day) ? month->monthMatrix() : nullptr;
    };
    const auto centreOf = [&](const QDate& day) {
        // Has no null check of its own: callers must know that gridOf finds the day before asking
        // for its centre.
        CalendarMonthMatrix* grid = gridOf(day);
        return grid->mapToGlobal(grid->frameOfCell(*grid->cellForDate(day)).center().toPoint());
    };
    const auto selection = QMFilteredEntriesSelection::selectionForFilter(*controller.filter());
    ASSERT_TRUE(selection);
    const auto windowsDay = [&]() -> std::optional<QDate> {
        // An absent day becomes nullopt, which compares unequal to every QDate, so the waits below
        // simply go on until a day is set.
        if (!selection->dayViewDate())
            return std::nullopt;
        return selection->dayViewDate()->dateInLocalTimeZone().date();
    };

    // Nine days after the 1st is the 10th. A week up or down and a day to either side of it stay
    // inside the month.
    const QDate tenth = lastMonth.addDays(9);
    ASSERT_TRUE(gridOf(tenth));
    // The click gives the arrow keys a known day to start from.
    ASSERT_TRUE(clickAt(centreOf(tenth)));
    ASSERT_TRUE(waitUntil([&] { return windowsDay() == tenth; })) << "the clicked day is not the window's day";
    // Right a day, down a week, left a day, up a week: back on the 10th.
    const struct {
        // The name of the key as pressKeys takes it; the day beside it is where the selection
        // should be afterwards, counted from the 10th and not from the previous move.
        const char* key;
        QDate day;
    } moves[] = { { "Right", tenth.addDays(1) }, { "Down", tenth.addDays(8) }, { "Left", tenth.addDays(7) },
        { "Up", tenth }, { "Down", tenth.addDays(7) }, { "Down", tenth.addDays(14) } };
    // Traced from the 10th: Right 11th, Down 18th, Left 17th, Up 10th, Down 17th, Down 24th. Each
    // key's day is waited for before the next key is sent, so a key that is lost or handled twice
    // is reported by its own name.
    for (const auto& move : moves) {
        ASSERT_TRUE(journalwindowtest::pressKeys(QString::fromLatin1(move.key)));
        ASSERT_TRUE(waitUntil([&] { return windowsDay() == move.day; }))
            << move.key << " did not reach " << move.day.toString(Qt::ISODate).toStdString();
    }
    // Must equal the last entry of moves, tenth plus 14, which is the 24th; the later page and
    // store checks rest on it.
    const QDate reached = tenth.addDays(14);
    // The highlight is a flag on the drawn cell and is waited for separately, because the
    // selection's day can change before the cell does.
    ASSERT_TRUE(waitUntil([&] { return gridOf(reached) && gridOf(reached)->cellForDate(reached)->isSelected; }))
        << "the day reached is not highlighted";

    // The pointer's day is the hovered one, until the window changes size.
    const QDate pointed = tenth.addDays(2);
    // The click left the pointer on the 10th and the keys did not move it, so going to the 12th is
    // a real movement. With --sync xdotool returns only once the pointer has moved.
    ASSERT_TRUE(journalwindowtest::xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"),
        QString::number(centreOf(pointed).x()), QString::number(centreOf(pointed).y()) }));
    ASSERT_TRUE(waitUntil([&] {
        // Compares the cell object itself, after making sure there is one, so the hovered cell has
        // to be the grid's cell for exactly this day.
        return table->hoverCell() && table->hoverCell() == gridOf(pointed)->cellForDate(pointed);
    })) << "the day under the pointer is not highlighted";
    EXPECT_TRUE(table->hoverCell()->mouseIsOver);
    // Kept because hoverCell is null after the resize, while the old cell's own flag still has to
    // be checked.
    CalendarDayCell* hovered = table->hoverCell();
    // Only the size changes, from 1180 by 760, and the test does not move the pointer. The
    // highlight therefore has to go because of the resize and not because the pointer left the
    // square.
    controller.window()->resize(1100, 740);
    ASSERT_TRUE(waitUntil([&] { return table->hoverCell() == nullptr; })) << "a resize left the highlight";
    EXPECT_FALSE(hovered->mouseIsOver);

    // New Entry on the empty day the keys reached is kept.
    QMXDetailAreaViewController* detail = root->detailController();
    QMXIndividualDayViewController* page = detail->dayViewController()->individualDayVC();
    // The page followed six key moves, so its date is checked along with the empty summary; all
    // the days passed on the way were empty too and would look the same.
    ASSERT_TRUE(waitUntil(
        [&] {
            return page->date() && page->date()->toTimeZone(local).date() == reached && page->daySummary()
                && page->daySummary()->entries.isEmpty() && page->sectionHeader()->newEntryLabel()->isVisible();
        },
        10000))
        << "the day reached offers no New Entry";
    const QList<QMXManagedEntryWindow*> before = manager.entryWindowControllers();
    const int deliveredBefore = page->deliveredSummaryCount();
    ASSERT_TRUE(clickOn(page->sectionHeader()->newEntryLabel()));
    QMXManagedEntryWindow* opened = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QMXManagedEntryWindow* window : manager.entryWindowControllers())
            if (!before.contains(window) && window->window() && window->window()->isVisible())
                opened = window;
        return opened != nullptr;
    })) << "New Entry opened no entry window";
    QMEntry* made = opened->entry();
    ASSERT_TRUE(made);
    // Copied while the entry is at hand: the check at the end runs in another context, where the
    // entry is found by its uuid and not by this pointer.
    const QString uuid = made->uuid();
    // The page's rebuild for the new entry is let through before the typing starts.
    EXPECT_TRUE(waitUntil([&] { return page->deliveredSummaryCount() > deliveredBefore; }, 10000));
    // A few words, so the entry is kept when its window closes.
    auto* entryWindow = dynamic_cast<QMXEntryWindow*>(opened);
    ASSERT_TRUE(entryWindow && entryWindow->controller());
    // Typed keys go to the window with the keyboard focus, so the entry's window has to be the
    // active one and not the journal window.
    ASSERT_TRUE(showAndActivate(opened->window()));
    QMXEntryDisplayViewController* display = entryWindow->controller()->rootViewController()->entryDisplayController();
    // The click is made only when the window did not open in editing mode already.
    if (display->displayMode() != QMXEntryDisplayModeEditing) {
        ASSERT_TRUE(clickOn(display->editButton()));
    }
    QMXEntryEditorView* editor = display->editController()->editorView();
    // Editing mode alone is not enough: real key presses sent before the text view has the focus
    // would go elsewhere.
    ASSERT_TRUE(waitUntil(
        [&] { return display->displayMode() == QMXEntryDisplayModeEditing && editor->textView()->hasFocus(); }));
    ASSERT_TRUE(journalwindowtest::typeText(QStringLiteral("Quiet day")));
    // The words have to be in the editor before ctrl+w is sent, or the close could overtake
    // characters still on their way.
    ASSERT_TRUE(waitUntil([&] { return editor->string().contains(QStringLiteral("Quiet day")); }));
    // A QPointer turns null when its object is destroyed, which is how the wait after the close
    // knows that the controller is gone.
    const QPointer<QObject> entryController = entryWindow->controller();
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("ctrl+w")));
    // Read from the entry and not from the editor, whose window is closing. This shows that the
    // typed text has been handed over before the rest is torn down.
    ASSERT_TRUE(waitUntil([&] { return made->markdownText().contains(QStringLiteral("Quiet day")); }, 20000))
        << "the words did not reach the entry";

    controller.setSaveDefaultsOnClose(false);
    manager.removeAllControllers();
    // The entry's window goes before the store does.
    EXPECT_TRUE(waitUntil([&] {
        // Sent on every round of the wait, as the controller may be handed to deleteLater only
        // after the first one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return entryController.isNull();
    })) << "the closed entry window outlives its store";
    // The same fixed time for running day builds as in the test before, ahead of the store file
    // being opened a second time.
    QDeadlineTimer grace(1500);
    while (!grace.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        platform::DispatchQueue::drainMainQueue();
    }
    // The store file holds the new entry on the day the keys reached.
    auto readOnly = QMDataModel::prepareReadOnlyBaseContextWithStoreURL(QMDataModel::sharedDataModel()->storeURL());
    // A separate context opened on the store's file shows what was really written, where the main
    // context could answer from memory.
    ASSERT_TRUE(readOnly);
    {
        // The inner block ends the use of the entry before its context is torn down, because the
        // pointer belongs to that context.
        QMEntry* stored = QMEntryQueries::entryForUUID(uuid, (*readOnly)->mainContext());
        ASSERT_TRUE(stored) << "the new entry is not in the store";
        // The date is compared without the time, since the question is only whether the entry
        // stayed on the day the keys reached.
        EXPECT_EQ(stored->creationDate().toTimeZone(local).date(), reached);
        EXPECT_TRUE(stored->markdownText().contains(QStringLiteral("Quiet day")));
    }
    (*readOnly)->tearDown();
    QMXPrefs::sharedPrefs().setLastSelectedLeftPaneView(lastPane);
}

// Here the calendar is only the way to the day menu; the result is read from the detail column's
// card list. The two entries are two years apart with a year left out between them, so the second
// header is right only if its label comes from the entry's year and not from the section's
// position.
TEST(CalendarDayEntryWindow, a_days_on_this_day_item_shows_its_years_entries_as_cards_under_year_headers)
{
    QM_REQUIRE_XVFB();
    journalwindowtest::SharedStore store;
    QMJournal* journal = QMJournal::defaultJournalInContext(store.context());
    const QTimeZone local = QTimeZone::systemTimeZone();
    // The same day of the month in this year and two years before.
    const QDate day = QDate::currentDate().addDays(-3);
    // The first number is how many years back the entry goes: 0 keeps the day's own year, 2 takes
    // the year before last. Both are at ten in the morning local time.
    for (const auto& [years, text] :
        { std::pair { 0, "# Ferry at dawn\nCold wind." }, std::pair { 2, "# Market day\nPeaches." } }) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.context());
        entry->setJournal(journal);
        entry->setCreationDate(QDateTime(day.addYears(-years), QTime(10, 0), local), local);
        entry->setMarkdownText(QString::fromUtf8(text));
    }
    ASSERT_TRUE(store.context().save().ok());
    QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
    const QString lastPane = QMXPrefs::sharedPrefs().lastSelectedLeftPaneView();
    QMXPrefs::sharedPrefs().setLastSelectedLeftPaneView(QStringLiteral("timeline"));

    QMXWindowManager& manager = QMXWindowManager::shared();
    QMXWindowWiring::install(manager);
    manager.setReadiness({ [] { return true; }, [](std::function<void()> block) { block(); } });
    auto* journalWindow = dynamic_cast<QMXJournalWindow*>(manager.addMainWindowController());
    ASSERT_TRUE(journalWindow);
    MainWindowController& controller = *journalWindow->controller();
    controller.window()->setGeometry(0, 0, 1180, 760);
    controller.showWindow();
    ASSERT_TRUE(showAndActivate(controller.window()));
    JournalWindowRootViewController* root = controller.rootViewController();
    QMXJournalContentsViewController* contents = root->journalContents();
    QToolButton* calendarSegment = nullptr;
    for (QToolButton* button : controller.window()->findChildren<QToolButton*>()) {
        if (button->objectName() == QMXTimelineModeImageName(QMXTimelineMode::calendar) && button->isVisible())
            calendarSegment = button;
    }
    ASSERT_TRUE(calendarSegment) << "no calendar segment in the toolbar";
    ASSERT_TRUE(clickOn(calendarSegment));
    ASSERT_TRUE(waitUntil([&] { return contents->activeWorkPaneTag() == WorkPaneViewController::calendar; }));
    auto* pane = qobject_cast<CalendarViewController*>(contents->activeViewController());
    ASSERT_TRUE(pane);
    CalendarTableView* table = pane->tableView();
    ASSERT_TRUE(waitUntil([&] {
        return !table->isScrollAnimating() && table->viewAtRow(int(pane->dataSource()->rowForCurrentMonth()));
    }));
    // The day can lie in the previous month when today is the 1st, 2nd or 3rd, so the row is
    // looked up from the day and not taken to be the current month's.
    table->scrollToRow(int(pane->dataSource()->rowForDate(day)), false);
    QCoreApplication::processEvents();
    auto* month
        = qobject_cast<CalendarMonthViewCell*>(table->viewAtRow(int(pane->dataSource()->calendarRowForDate(day))));
    // Has to come before the next two lines, which use the month view and its cell without further
    // checks.
    ASSERT_TRUE(month && month->monthMatrix()->cellForDate(day)) << "the day is not on screen";
    CalendarMonthMatrix* grid = month->monthMatrix();
    const QPoint square = grid->mapToGlobal(grid->frameOfCell(*grid->cellForDate(day)).center().toPoint());

    // A right click on the day opens its menu; its on-this-day item names
    // the day without its year and counts both entries.
    ASSERT_TRUE(platform::uitest::pressAtWhenReady(square, { .button = 3 }));
    QMenu* menu = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // An open QMenu is Qt's active popup, so it is found without knowing who created it. The
        // cast gives null while no popup, or one of another kind, is open.
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu && menu->isVisible();
    })) << "no day menu on a right click";
    QAction* onThisDay = nullptr;
    for (QAction* action : menu->actions()) {
        // The text is compared as the user sees it, since an action's text may carry mnemonic
        // markers. For 3 June 2024 a title with "Jun 3" fits, and one that also has "2024" is
        // passed over.
        const QString shown = platform::titleAsShown(action->text());
        if (action->isEnabled() && shown.contains(QLocale().toString(day, QStringLiteral("MMM d")))
            && !shown.contains(QString::number(day.year())))
            onThisDay = action;
    }
    ASSERT_TRUE(onThisDay) << "no on-this-day item in the day menu";
    // An action is not a widget; its place comes from the menu's actionGeometry, which is in menu
    // coordinates and so has to be mapped to the screen.
    ASSERT_TRUE(clickAt(menu->mapToGlobal(menu->actionGeometry(onThisDay).center())));

    QMXDetailAreaViewController* detail = root->detailController();
    QMXMultipleEntryViewController* cards = detail->multipleEntryViewController();
    ASSERT_TRUE(waitUntil([&] {
        // One section for each year is expected. The mode and the view's visibility are checked as
        // well, as the sections alone would not show that the cards are on screen.
        return detail->displayMode() == QMXDetailAreaMultipleEntries && cards->view()->isVisible()
            && cards->sections().size() == 2;
    })) << "the day's entries of both years are not shown as cards";
    QStringList headers;
    ASSERT_TRUE(waitUntil([&] {
        // Header views exist only once the layout has placed them, so the layout is brought up to
        // date before each look.
        cards->collectionView()->layoutIfNeeded();
        // Cleared on every attempt; otherwise one header found in each of two rounds would add up
        // to the two asked for.
        headers.clear();
        for (qint64 section = 0; section < 2; ++section) {
            // Gives null for a header that has no view yet; the size check then fails and the wait
            // tries again.
            auto* header = dynamic_cast<QMXMultipleEntryHeaderView*>(cards->collectionView()->supplementaryViewAt(
                QMFlowingColumnsLayout::sectionHeader(), QMIndexPath::indexPathWithSection(section, 0)));
            if (header && header->isVisible())
                headers.append(header->label()->text());
        }
        return headers.size() == 2;
    })) << "the year headers are not on screen";
    // Counted from this year (three days back may still be last year's).
    const int thisYear = QDate::currentDate().year();
    // Newest year first. If today is 2 January 2025, the day is 30 December 2024: the first header
    // is for 1 year ago and 2024, the second for 1 + 2 = 3 years ago and 2022. For most of the
    // year the first number is 0.
    EXPECT_EQ(headers.at(0), QMMultiEntryTextRenderer::yearsAgoLabel(thisYear - day.year(), day.year()));
    EXPECT_EQ(headers.at(1), QMMultiEntryTextRenderer::yearsAgoLabel(thisYear - day.year() + 2, day.year() - 2));
    // The picture is taken from the screen itself, so it has to wait until nothing in the window's
    // frame changes any more.
    EXPECT_TRUE(journalwindowtest::screenSettles(controller.window()->frameGeometry()));
    const Screenshot shot = saveScreenshot(grabScreenImage(controller.window()->frameGeometry()),
        QStringLiteral("journal-window"), QStringLiteral("on-this-day-cards-by-year"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    // Made before the removal, because the controller reference must not be used once the object
    // may have been deleted.
    const QPointer<MainWindowController> closed(&controller);
    controller.setSaveDefaultsOnClose(false);
    manager.removeAllControllers();
    // The journal window goes before the store does.
    EXPECT_TRUE(waitUntil([&] {
        // Both queues are served on each round, as either may hold work that the window's end is
        // waiting for.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::DispatchQueue::drainMainQueue();
        return closed.isNull();
    })) << "the closed journal window outlives its store";
    QMXPrefs::sharedPrefs().setLastSelectedLeftPaneView(lastPane);
}
