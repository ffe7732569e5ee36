// A whole journal window on an X server with real clicks and keys: an entry
// clicked in the timeline is read in the detail column, Down and Up move the
// read entry, a journal clicked in the sidebar leaves exactly its entries in
// the timeline, and the Sign In row opens the sign-in window. The sidebar
// with several journals goes to docs/screenshots/main-window/.

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/JournalWindow/QMXJournalContentsViewController.h"
#include "Quillmark/Shell/QMXWindowWiring.h"
#include "Quillmark/Sidebar/QMXSideMenuTableView.h"
#include "Quillmark/Sidebar/QMXSideMenuViewController.h"
#include "Quillmark/Timeline/QMXTimeLineViewController.h"
#include "Quillmark/Timeline/QMXTimelineModel.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/Account/QMXLoginWindowController.h"
#include "QMXKit/Account/QMXNetServicesDesktop.h"
#include "QMXKit/Controls/InteractionTableView.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"

#include "platform/ui/Window.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace {

using journalwindowtest::clickAt;
using journalwindowtest::pressKeys;
using journalwindowtest::SharedStore;

// Puts two journals into a shared store, opens a whole journal window over them and drives it with
// real clicks and key presses, reading the outcome back from the controllers. makeJournal supplies
// the data, screenPointOfRow turns a model row into a place to click, and listedEntries reads the
// timeline. The stages of the one test build on each other: the clicked entry is where Down and Up
// start, and the sidebar click then narrows the same timeline. Effects of input are awaited with
// waitUntil before a later step relies on them.
struct Journal {
    QMJournal* journal = nullptr;
    QList<QMEntry*> entries;
};

Journal makeJournal(QMManagedObjectContext& context, const QString& name, int sortOrder, int entries, int month)
{
    Journal made;
    made.journal = QMJournal::insertInManagedObjectContext(&context);
    made.journal->setName(name);
    made.journal->setSortOrderValue(sortOrder);
    for (int i = 0; i < entries; ++i) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setJournal(made.journal);
        // Entries lie two days apart: four of them in March get the 1st, 3rd, 5th and 7th, so no
        // two share a day. The fixed UTC zone keeps those days the same on every machine. Day 31
        // is reached at i = 15; a further entry would have no valid date.
        entry->setCreationDate(
            QDateTime(QDate(2024, month, 1 + 2 * i), QTime(9, 0), QTimeZone::utc()), QTimeZone::utc());
        entry->setMarkdownText(QStringLiteral("# %1 day %2\nNotes of the day.").arg(name).arg(i + 1));
        made.entries.append(entry);
    }
    return made;
}

// visualRect answers in viewport coordinates, so the viewport does the mapping, not the view,
// whose origin may differ by a frame or header. A row 30 pixels high with its top at 40 and its
// left at 0 gives the point (60, 54). Nothing is scrolled here: the row must exist and already be
// in sight.
QPoint screenPointOfRow(QAbstractItemView& view, int row)
{
    const QRect rect = view.visualRect(view.model()->index(row, 0));
    return view.viewport()->mapToGlobal(QPoint(rect.left() + 60, rect.center().y()));
}

// Rows for which entryAtRow gives null are passed over, so the size of the result counts entries
// and can be smaller than rowCount.
QList<QMEntry*> listedEntries(QMXTimeLineViewController& timeline)
{
    QList<QMEntry*> listed;
    for (int row = 0; row < timeline.model()->rowCount(); ++row) {
        if (QMEntry* entry = timeline.model()->entryAtRow(row))
            listed.append(entry);
    }
    return listed;
}

} // namespace

TEST(QMXJournalWindow, clicks_and_keys_read_entries_choose_journals_and_open_sign_in)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    const Journal harbour = makeJournal(store.context(), QStringLiteral("Harbour"), 1, 4, 3);
    const Journal garden = makeJournal(store.context(), QStringLiteral("Garden"), 2, 2, 5);
    ASSERT_TRUE(store.context().save().ok());
    QMXWindowWiring::installWindowOpeners();

    // Cleared before applyDefaults, so a journal chosen earlier cannot narrow the window. The wait
    // below needs the entries of both journals, 4 + 2 = 6.
    QMXPrefs::s().setSelectedJournalIDs(QVariantList());
    MainWindowController controller(nullptr);
    controller.applyDefaults();
    controller.window()->resize(1100, 700);
    controller.showWindow();
    ASSERT_TRUE(showAndActivate(controller.window()));
    JournalWindowRootViewController* root = controller.rootViewController();
    QMXTimeLineViewController* timeline = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        timeline = root->journalContents()->timeline();
        return timeline && listedEntries(*timeline).size() == harbour.entries.size() + garden.entries.size();
    })) << "the timeline of all entries never filled";
    InteractionTableView* table = timeline->table();
    QMXEntryDisplayViewController* display = root->entryDisplayController();

    // A click on an entry reads it; Down and Up move to the rows below and above.
    QMEntry* clicked = harbour.entries.at(1);
    // The second of Harbour's four entries has neighbours dated two days before and after it, so
    // in a timeline sorted by date, either way round, another entry follows below for Down to
    // reach.
    const int clickedRow = timeline->model()->rowOfEntry(clicked);
    ASSERT_GE(clickedRow, 0);
    ASSERT_TRUE(clickAt(screenPointOfRow(*table, clickedRow)));
    ASSERT_TRUE(waitUntil([&] { return display->entry() == clicked; })) << "the clicked entry is not read";
    EXPECT_EQ(root->selectedEntries(), QList<QMEntry*> { clicked });
    QMEntry* below = nullptr;
    // Looks for the next entry, not merely the next row, because a row without an entry may lie
    // between.
    for (int row = clickedRow + 1; row < timeline->model()->rowCount() && !below; ++row)
        below = timeline->model()->entryAtRow(row);
    ASSERT_NE(below, nullptr);
    ASSERT_TRUE(pressKeys(QStringLiteral("Down")));
    ASSERT_TRUE(waitUntil([&] { return display->entry() == below; })) << "Down did not move the read entry";
    ASSERT_TRUE(pressKeys(QStringLiteral("Up")));
    ASSERT_TRUE(waitUntil([&] { return display->entry() == clicked; })) << "Up did not move it back";

    // A journal chosen in the sidebar leaves exactly its entries.
    QMXSideMenuViewController* sidebar = root->sideMenuViewController();
    QMXSideMenuTableView* rows = sidebar->sideMenuTableView();
    const int gardenRow = QMXFirstRowOfJournal(sidebar->contents(), garden.journal);
    ASSERT_GE(gardenRow, 0);
    ASSERT_TRUE(clickAt(screenPointOfRow(*rows, gardenRow)));
    ASSERT_TRUE(waitUntil([&] {
        // Compared as sets, since the order of the rows does not matter here: a Harbour entry left
        // behind fails as surely as a Garden entry missing.
        const QList<QMEntry*> listed = listedEntries(*timeline);
        return QSet<QMEntry*>(listed.begin(), listed.end())
            == QSet<QMEntry*>(garden.entries.begin(), garden.entries.end());
    })) << "listed: "
        << listedEntries(*timeline).size();
    EXPECT_EQ(controller.window()->windowTitle(), QStringLiteral("Garden"));
    const Screenshot shot
        = screenshotOfWindow(controller.window(), QStringLiteral("main-window"), QStringLiteral("sidebar-journals"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    // Nobody is signed in: the Sign In row opens the sign-in window.
    const int signInRow = QMXFirstRowOfKind(sidebar->contents(), QMXSideMenuRowContents::Kind::signIn);
    ASSERT_GE(signInRow, 0);
    ASSERT_TRUE(clickAt(screenPointOfRow(*rows, signInRow)));
    ASSERT_TRUE(waitUntil([&] {
        // No controller may exist yet, and its window may not be loaded, so each is checked before
        // the next is asked for.
        QMXLoginWindowController* login = QMXLoginWindowController::existingController();
        return login && login->isWindowLoaded() && login->window()->isVisible();
    })) << "no sign-in window";
    QMXLoginWindowController::existingController()->close();

    QMXNetServicesDesktop::setSignInWindowOpener({});
    // Has to come before close, or closing would save the state of this test's window as defaults.
    controller.setSaveDefaultsOnClose(false);
    controller.close();
}
