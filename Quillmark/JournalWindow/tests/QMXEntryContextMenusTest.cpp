// Where the application opens the entry menu: a timeline row (its entry, or
// the selection it belongs to), the journal window's entry menu button (one
// entry with counts, the whole selection, a day's or on-this-day's entries),
// the entry window's info button (with counts, anchored to the button) and
// that window's print commands.

#include "JournalWindowTestSupport.h"
#include "Quillmark/Timeline/tests/TimelineFixture.h"

#include "Quillmark/EntryDisplay/QMXSingleEntryRootViewController.h"
#include "Quillmark/EntryDisplay/QMXSingleEntryToolbar.h"
#include "Quillmark/EntryDisplay/QMXSingleEntryWindowController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/Toolbar/QMXMainToolbar.h"
#include "Quillmark/EntryMenus/QMXEntryContextMenus.h"
#include "Quillmark/Timeline/QMXTimeLineViewController.h"
#include "Quillmark/Timeline/QMXTimelineContextMenu.h"
#include "Quillmark/Timeline/QMXTimelineModel.h"

#include "QMXKit/EntryActions/ContextualEntryMenu.h"
#include "QMXKit/Extensions/QMXResponderActions.h"
#include "QMXKit/Locking/QMXAppLockingManager.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Places/QMWallClockDate.h"

#include "platform/ui/testing/FakeUiClock.h"

#include <QToolButton>

namespace {

// The addresses are made up and point to no entry. The function may therefore only compare the
// pointers; reading through one would be invalid.
TEST(QMXEntryContextMenuEntries, a_row_in_the_selection_acts_on_the_selection_else_on_itself)
{
    auto* a = reinterpret_cast<QMEntry*>(0x10);
    auto* b = reinterpret_cast<QMEntry*>(0x20);
    auto* c = reinterpret_cast<QMEntry*>(0x30);
    EXPECT_EQ(QMXEntryContextMenuEntries(a, { a, b }), (QList<QMEntry*> { a, b }));
    // A clicked row outside the selection replaces it for the menu and is not added to it: c with
    // { a, b } gives only c.
    EXPECT_EQ(QMXEntryContextMenuEntries(c, { a, b }), QList<QMEntry*> { c });
    EXPECT_EQ(QMXEntryContextMenuEntries(c, {}), QList<QMEntry*> { c });
    // No clicked entry gives an empty list even though something is selected, so the selection
    // alone never opens a menu.
    EXPECT_TRUE(QMXEntryContextMenuEntries(nullptr, { a }).isEmpty());
}

// Shows a real timeline over the filter and entries of the base fixture.
class QMXTimelineContextMenuTest : public TimelineFixture {
protected:
    void SetUp() override
    {
        TimelineFixture::SetUp();
        // The preferences are shared, so the value is cleared before the controller is built and
        // nothing left by another test reaches it.
        QMXPrefs::sharedPrefs().setOpenEntryIDs(std::nullopt);
        timeline.reset(QMXTimeLineViewController::controllerWithFilter(filter));
        // Row positions come from the table's layout, so the view needs a size and has to be shown
        // before centreOfRow() can give usable points.
        timeline->view()->resize(420, 500);
        timeline->view()->show();
        drainMainQueue();
    }
    void TearDown() override
    {
        // The timeline was built on the base fixture's filter, so it goes before the base takes
        // its data down.
        timeline.reset();
        TimelineFixture::TearDown();
    }
    // visualRect() answers in viewport coordinates, so the point is relative to the table's
    // viewport and not to the window or screen.
    QPoint centreOfRow(int row) { return timeline->table()->visualRect(timeline->model()->index(row)).center(); }
    // Rows are found by entry because header rows sit among the entries and shift the numbers.
    int rowOf(const char* uuid) { return timeline->model()->rowOfEntry(entries.value(QString::fromLatin1(uuid))); }
    std::unique_ptr<QMXTimeLineViewController> timeline;
};

TEST_F(QMXTimelineContextMenuTest, a_right_click_on_a_row_opens_the_menu_for_its_entries)
{
    // With this policy Qt emits a signal for a right click instead of opening a menu itself. The
    // test checks the policy and then calls the function directly with a point.
    EXPECT_EQ(timeline->table()->contextMenuPolicy(), Qt::CustomContextMenu);
    QMEntry* march = entries.value(QStringLiteral("MAR15"));
    QMEntry* january = entries.value(QStringLiteral("JAN10"));
    ContextualEntryMenu* menu = QMXShowTimelineContextMenu(*timeline, centreOfRow(rowOf("MAR15")));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->entry(), march);
    EXPECT_EQ(menu->entries(), QList<QMEntry*> { march });
    menu->hide();

    // Two selected rows: a click on one of them acts on both.
    QItemSelection rows;
    // Two ranges of one row each. A single range from one row to the other would also select
    // whatever lies between them.
    rows.select(timeline->model()->index(rowOf("MAR15")), timeline->model()->index(rowOf("MAR15")));
    rows.select(timeline->model()->index(rowOf("JAN10")), timeline->model()->index(rowOf("JAN10")));
    timeline->table()->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    ContextualEntryMenu* both = QMXShowTimelineContextMenu(*timeline, centreOfRow(rowOf("JAN10")));
    ASSERT_TRUE(both);
    // entry() is the row that was clicked, while entries() holds the whole selection. The latter
    // is compared as a set, so its order is left open.
    EXPECT_EQ(both->entry(), january);
    EXPECT_EQ(QSet<QMEntry*>(both->entries()->begin(), both->entries()->end()), (QSet<QMEntry*> { march, january }));
    both->hide();
    drainMainQueue();
    // Objects given to deleteLater() stay until their deferred delete event is handled, so those
    // events are sent by hand before the menus are counted. Two were opened and one may remain.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(timeline->table()->findChildren<ContextualEntryMenu*>().size(), 1) << "the older menu went";

    // A header row has no menu.
    int header = -1;
    for (int row = 0; row < timeline->model()->rowCount(); ++row) {
        if (timeline->model()->isHeaderRow(row)) {
            header = row;
            break;
        }
    }
    ASSERT_GE(header, 0);
    EXPECT_EQ(QMXShowTimelineContextMenu(*timeline, centreOfRow(header)), nullptr);
}

// Runs an entry window of its own on an entry of the base fixture. TearDown destroys the window
// and whatever it left for deferred deletion before the base fixture goes.
class QMXEntryWindowMenuTest : public journalwindowtest::JournalWindowFixture {
protected:
    void TearDown() override
    {
        controller.reset();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        JournalWindowFixture::TearDown();
    }
    // The lock manager and the clock are handed to the controller and declared before it. Members
    // are destroyed in reverse order, so both outlive it.
    QMXAppLockingManager locking;
    platform::uitest::FakeUiClock clock;
    std::unique_ptr<QMXSingleEntryWindowController> controller;
};

TEST_F(QMXEntryWindowMenuTest, the_info_button_opens_the_entry_menu_with_counts_at_the_button)
{
    QMEntry* entry = workEntries.at(0);
    controller = std::make_unique<QMXSingleEntryWindowController>(&locking, entry, clock);
    controller->showWindow();
    settle();
    QToolButton* info = controller->toolbar()->infoButton();
    ASSERT_TRUE(info);
    // The menu does not exist until the button is clicked, so the one found afterwards comes from
    // that click.
    EXPECT_EQ(controller->toolbar()->entryMenu(), nullptr);
    info->click();
    settle();
    ContextualEntryMenu* menu = controller->toolbar()->entryMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->entry(), entry);
    EXPECT_TRUE(menu->showCounts());
    EXPECT_EQ(menu->positioningViewForPopups(), info);
    EXPECT_EQ(menu->context(), entry->managedObjectContext());
    menu->hide();

    // The print commands are the window's while it shows an entry.
    QMXSingleEntryRootViewController* root = controller->rootViewController();
    // Two separate questions: respondsToAction() asks whether the window handles a command at all,
    // validateAction() whether it can be carried out now.
    EXPECT_TRUE(root->respondsToAction(QMXResponderActions::printSelectedEntries));
    EXPECT_TRUE(root->respondsToAction(QMXResponderActions::pdfPreviewOfSelectedEntries));
    EXPECT_TRUE(root->validateAction(QMXResponderActions::printSelectedEntries, nullptr));
}

class QMXToolbarEntryMenuTest : public journalwindowtest::JournalWindowFixture {
protected:
    void SetUp() override
    {
        JournalWindowFixture::SetUp();
        // The month and day match March 2, 2024, one year earlier, so only the on-this-day case
        // may find this entry. Noon in UTC falls on the same date in zones less than twelve hours
        // away, which matters because the days below are read in the system zone.
        lastYear = makeEntry(
            work, QDateTime(QDate(2023, 3, 2), QTime(12, 0), QTimeZone::utc()), QStringLiteral("A year ago"));
        QMTestStore::save(context());
        controller = std::make_unique<MainWindowController>(nullptr, &context());
        // The window's journals and frame stay out of the shared preferences.
        controller->setSaveDefaultsOnClose(false);
        controller->setSelectedJournals({ work });
        controller->window()->resize(1100, 700);
        controller->showWindow();
        settle();
    }
    void TearDown() override
    {
        // The window goes first, then pending work and deferred deletions run while the base
        // fixture's entries still exist.
        controller.reset();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        JournalWindowFixture::TearDown();
    }
    QMFilteredEntriesSelection& windowSelection()
    {
        // The selection is looked up through the window's own filter, so a change made here is one
        // the toolbar acts on.
        return *QMFilteredEntriesSelection::selectionForFilter(*controller->filter());
    }
    // Clicks the toolbar's entry menu button; the menu it opened, or null.
    ContextualEntryMenu* clickEntryMenuButton()
    {
        // Lets a selection change made just before reach the toolbar, so the click works on the
        // new state.
        settle();
        QToolButton* button = controller->toolbar()->buttonWithIdentifier(QMXMainToolbar::moreIdentifier);
        if (!button)
            return nullptr;
        // Menus from earlier clicks may still be children of the button. Remembering them, and
        // asking for a visible one, keeps an old menu from being taken for the new one.
        const QList<ContextualEntryMenu*> before = button->findChildren<ContextualEntryMenu*>();
        button->click();
        settle();
        for (ContextualEntryMenu* menu : button->findChildren<ContextualEntryMenu*>()) {
            if (!before.contains(menu) && menu->isVisible())
                return menu;
        }
        return nullptr;
    }
    static QSet<QMEntry*> entriesOf(const ContextualEntryMenu& menu)
    {
        const auto entries = menu.entries();
        // A menu without a list of entries counts as an empty set.
        return entries ? QSet<QMEntry*>(entries->begin(), entries->end()) : QSet<QMEntry*>();
    }
    std::unique_ptr<MainWindowController> controller;
    QMEntry* lastYear = nullptr;
};

TEST_F(QMXToolbarEntryMenuTest, the_entry_menu_button_acts_on_what_the_window_has_selected)
{
    // One entry: its menu, with the count lines.
    windowSelection().selectEntry(workEntries.at(1));
    ContextualEntryMenu* one = clickEntryMenuButton();
    ASSERT_TRUE(one);
    EXPECT_EQ(one->entry(), workEntries.at(1));
    EXPECT_TRUE(one->showCounts());
    one->hide();

    // Several entries: the menu acts on all of them, without counts.
    windowSelection().selectEntries({ workEntries.at(0), workEntries.at(2) });
    // Entries 0 and 2 leave out the one between them, so a menu that took the range from first to
    // last would fail.
    ContextualEntryMenu* several = clickEntryMenuButton();
    ASSERT_TRUE(several);
    EXPECT_EQ(entriesOf(*several), (QSet<QMEntry*> { workEntries.at(0), workEntries.at(2) }));
    EXPECT_FALSE(several->showCounts());
    several->hide();

    // A day: the entries of that day in the window's journals.
    windowSelection().setDayViewDate(QMWallClockDate(journalwindowtest::day2024(3, 2), QTimeZone::systemTimeZone()));
    ContextualEntryMenu* day = clickEntryMenuButton();
    ASSERT_TRUE(day);
    // Only March 2, 2024 counts here: lastYear shares the month and day but not the year. The next
    // case uses the same date and must add it.
    EXPECT_EQ(entriesOf(*day), QSet<QMEntry*> { workEntries.at(1) });
    day->hide();

    // On this day: that day's entries of every year.
    windowSelection().setOnThisDayDate(QMWallClockDate(journalwindowtest::day2024(3, 2), QTimeZone::systemTimeZone()));
    ContextualEntryMenu* onThisDay = clickEntryMenuButton();
    ASSERT_TRUE(onThisDay);
    EXPECT_EQ(entriesOf(*onThisDay), (QSet<QMEntry*> { workEntries.at(1), lastYear }));
    onThisDay->hide();

    // Nothing selected: no menu.
    windowSelection().clearAllSelection();
    EXPECT_EQ(clickEntryMenuButton(), nullptr);
}

} // namespace
