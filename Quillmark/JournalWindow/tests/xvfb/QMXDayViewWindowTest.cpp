// The day view in a real window: the window's day shows that day's
// entries (built by the day-summary builder) as cards under their header, the arrow moves to the next day, and close
// leaves the day view. The screenshot goes to docs/screenshots/panes/.

#include "Quillmark/DayView/QMXDayViewController.h"
#include "Quillmark/DayView/QMXDayViewSectionHeaderView.h"
#include "Quillmark/DayView/QMXIndividualDayViewController.h"
#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/JournalWindow/QMXDetailAreaViewController.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"
#include "core/entities/Places/QMWallClockDate.h"

#include "platform/ui/Window.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace platform::uitest;

// Three entries of one day are saved, and the day is opened by writing its date to the selection
// that belongs to the window's filter. From there the test works through real clicks: the next
// arrow has to move the day view to an empty day, and the close button has to clear the date in
// that same selection, which takes the detail area out of its day mode. Summaries are built after
// the date changes, so each step waits for its result before the next begins.
TEST(QMXDayViewWindow, a_day_shows_its_entries_and_the_arrows_and_close_write_the_selection)
{
    QM_REQUIRE_XVFB();
    journalwindowtest::SharedStore store;
    QMJournal* journal = QMJournal::defaultJournalInContext(store.context());
    // The system time zone is used for this moment, for the entries and for the date selected
    // below, so all three agree on which day is meant.
    const QDateTime day(QDate(2024, 5, 14), QTime(9, 30), QTimeZone::systemTimeZone());
    const QStringList texts = { QStringLiteral("# Harbour walk\nThe tide was out and the boats lay on the mud."),
        QStringLiteral("# Lunch at the quay\nFish soup, bread, a long talk about boats."),
        QStringLiteral("# Evening\nRain on the skylight.") };
    for (int index = 0; index < texts.size(); ++index) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.context());
        entry->setJournal(journal);
        // Four hours apart gives 9:30, 13:30 and 17:30, all on 14 May, which leaves 15 May empty
        // for the step to the next day.
        entry->setCreationDate(day.addSecs(index * 4 * 3600), QTimeZone::systemTimeZone());
        entry->setMarkdownText(texts[index]);
    }
    // Saved before the window exists, so the entries are already in the store when the day is
    // summarised.
    ASSERT_TRUE(store.context().save().ok());
    QMXPrefs::s().setShowEntriesInDayView(true);

    QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
    MainWindowController controller(nullptr);
    controller.applyDefaults();
    controller.window()->resize(1180, 720);
    controller.window()->move(0, 0);
    controller.showWindow();
    ASSERT_TRUE(showAndActivate(controller.window()));

    // This is the selection the window itself works with: a date written here opens the day view,
    // and the close button's effect is read back from it.
    auto selection = QMFilteredEntriesSelection::selectionForFilter(*controller.filter());
    ASSERT_TRUE(selection);
    selection->setDayViewDate(QMWallClockDate(day, QTimeZone::systemTimeZone()));
    QMXDetailAreaViewController* detail = controller.rootViewController()->detailController();
    QMXDayViewController* dayView = detail->dayViewController();
    QMXIndividualDayViewController* page = dayView->individualDayVC();
    // The page has no summary at first; a count of -1 in the failure message means that none came,
    // while 0 to 2 means that entries were missing from it.
    ASSERT_TRUE(waitUntil([&] { return page->daySummary() && page->daySummary()->entries.size() == 3; }, 10000))
        << (page->daySummary() ? int(page->daySummary()->entries.size()) : -1);
    EXPECT_EQ(detail->displayMode(), QMXDetailAreaDay);
    EXPECT_EQ(page->sectionHeader()->label()->text(), QStringLiteral("3 Entries"));
    EXPECT_TRUE(dayView->headerDateLabel()->text().contains(QStringLiteral("2024")));
    const Screenshot shot
        = screenshotOfWindow(controller.window(), QStringLiteral("panes"), QStringLiteral("day-view"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    ASSERT_TRUE(journalwindowtest::clickOn(dayView->nextButton()));
    // The arrow moves by one calendar day, from 14 to 15 May.
    ASSERT_TRUE(waitUntil([&] {
        return dayView->currentDate() && dayView->currentDate()->date() == QDate(2024, 5, 15);
    })) << dayView->currentDate()->toString(Qt::ISODate).toStdString()
        << " button at " << dayView->nextButton()->mapToGlobal(QPoint()).x() << ","
        << dayView->nextButton()->mapToGlobal(QPoint()).y() << " visible " << dayView->nextButton()->isVisible();
    // An empty day still has a summary, only without entries. Asking for the summary as well keeps
    // a page that has not loaded from passing as an empty day.
    ASSERT_TRUE(waitUntil([&] { return page->daySummary() && page->daySummary()->entries.isEmpty(); }, 10000));

    ASSERT_TRUE(journalwindowtest::clickOn(dayView->dismissButton()));
    // Closing clears the date rather than just hiding the view, and the display mode is checked
    // only after that.
    ASSERT_TRUE(waitUntil([&] { return !selection->dayViewDate(); }));
    EXPECT_NE(detail->displayMode(), QMXDetailAreaDay);

    controller.setSaveDefaultsOnClose(false);
    controller.close();
}
