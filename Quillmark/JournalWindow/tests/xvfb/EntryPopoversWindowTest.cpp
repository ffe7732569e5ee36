// On an X server, a journal window's popovers of one entry driven with real
// keys and clicks: the toolbar's date picker takes the keys (the arrows move
// its calendar by a day or a week from the first key) and closes on Escape
// and on a left or right click elsewhere, the changed date read back from
// the store; the pinned details of the entry's place close on Escape, once
// the place is named (Name This Location, a name, Return) and when another
// journal is chosen, and the timeline's row takes the new name at once.

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/EntryDisplay/QMXEntryMetadataDetailViewController.h"
#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/JournalWindow/QMXJournalContentsViewController.h"
#include "Quillmark/Sidebar/QMXSideMenuViewController.h"
#include "Quillmark/Timeline/QMXTimeLineEntryView.h"
#include "Quillmark/Timeline/QMXTimeLineViewController.h"
#include "Quillmark/Timeline/QMXTimelineItemDelegate.h"
#include "Quillmark/Timeline/QMXTimelineModel.h"
#include "Quillmark/Toolbar/QMXMainToolbar.h"
#include "Quillmark/Windows/QMXMainWindow.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/Controls/InteractionTableView.h"
#include "QMXKit/Controls/QMXTextFields.h"
#include "QMXKit/EntryActions/QMXLocationPopoverViewController.h"
#include "QMXKit/Pickers/QMXNamedRegionEditor.h"
#include "QMXKit/Popovers/QMXDatePickerPopover.h"
#include "QMXKit/Popovers/QMXHoverPopoverController.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Records/QMNamedRegion.h"

#include "platform/ui/Sheet.h"
#include "platform/ui/WindowFrames.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace entry_popovers_window_test {

using journalwindowtest::SharedStore;

// What the store file holds, read on a context of its own.
struct Stored {
    // Day in UTC. It stays a null date when no entry has the uuid, so a comparison with a real day
    // fails instead of passing by chance.
    QDate created;
    // Names of the regions in the whole store, not just the one of the entry asked for, so
    // comparing the full list also catches a second region made by mistake.
    QStringList regions;
};

// Each call makes a new context and so keeps nothing from an earlier read. That lets waitUntil
// call it over and over until a save has landed.
Stored stored(const QString& uuid)
{
    Stored found;
    std::unique_ptr<QMManagedObjectContext> fresh = QMDataModel::sharedDataModel()->contextWithConcurrencyType(
        platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    // The block fills `found` by reference, which works because performAndWait returns only after
    // the block has run.
    fresh->performAndWait([&] {
        // An unknown uuid leaves the date null. The moment is turned to UTC before the day is cut
        // from it: 12:15 UTC on 3 June is already 02:15 on 4 June in a zone 14 hours ahead, so a
        // local day could differ from the expected one.
        if (QMEntry* entry = QMEntryQueries::entryForUUID(uuid, *fresh))
            found.created = entry->creationDate().toTimeZone(QTimeZone::utc()).date();
        for (QMNamedRegion* region : QMNamedRegion::allRegionsInContext(*fresh))
            found.regions.append(region->name());
    });
    return found;
}

// A written entry at a place of "Travels", and "Garden" with one of its own.
QMEntry* fill(QMManagedObjectContext& context)
{
    // The store's default journal is renamed rather than a new one added, so the tests deal with
    // just the two journals named here.
    QMJournal* travels = QMJournal::defaultJournalInContext(context);
    travels->setName(QStringLiteral("Travels"));
    QMJournal* garden = QMJournal::insertInManagedObjectContext(&context);
    garden->setName(QStringLiteral("Garden"));
    // One past Travels, because the second test goes through the sidebar with the Down key and has
    // to meet Garden on the way.
    garden->setSortOrderValue(travels->sortOrderValue() + 1);
    // Gives Garden something to show, so that choosing it later is not a switch to an empty
    // journal. The caller gets only the Travels entry back.
    QMEntry* sowing = QMEntry::insertInManagedObjectContext(&context);
    sowing->setJournal(garden);
    sowing->setMarkdownText(QStringLiteral("# Beans\nSowed along the fence."));
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
    entry->setJournal(travels);
    // UTC is both the zone of the moment and the zone passed with it, so the entry's day is 3 June
    // 2024 whatever zone the machine runs in.
    entry->setCreationDate(QDateTime(QDate(2024, 6, 3), QTime(12, 15), QTimeZone::utc()), QTimeZone::utc());
    entry->setMarkdownText(QStringLiteral("# Lunch on the lawn\nBread, cheese and the tower above us."));
    // Only the location is made, with no named region for it. The second test relies on that: its
    // button must still offer to name the place, and the store must end up with exactly one
    // region.
    auto* location = QMLocation::insertInManagedObjectContext(&context);
    location->setPlaceName(QStringLiteral("Champ de Mars"));
    location->setLocalityName(QStringLiteral("Paris"));
    location->setCountry(QStringLiteral("France"));
    location->setLatitude(48.8556);
    location->setLongitude(2.2986);
    entry->setLocation(location);
    // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function returning void and
    // this one returns the entry. The entry belongs to `context`, so it is usable only as long as
    // that context lives.
    EXPECT_TRUE(context.save().ok());
    return entry;
}

// The window controller's window on screen with `entry` read in it.
class EntryPopoversWindowTest : public testing::Test {
protected:
    // The preferences are shared within the process, so a journal choice made in another test is
    // cleared before a window is opened.
    void SetUp() override { QMXPrefs::s().setSelectedJournalIDs(std::nullopt); }
    // Drops the frame kept under the main window's name, so the size used here does not carry over
    // to a later window. It runs after a failed ASSERT too.
    void TearDown() override { platform::WindowFrames::removeFrame(QMXMainWindowFrameDefaultsName); }

    // Leaves the window active, laid out and at rest, and sets `root` and `bar`, so a test has to
    // call it before using either. The clicks that follow aim at widget positions, which are right
    // only once the layout has stopped moving.
    void open(MainWindowController& controller, QMEntry* entry)
    {
        controller.applyDefaults();
        controller.setSaveDefaultsOnClose(false);
        controller.showWindow();
        // An X server applies a new size some time after it is asked for, which is why the wait
        // below checks for exactly this size.
        controller.window()->resize(1180, 640);
        ASSERT_TRUE(showAndActivate(controller.window()));
        root = controller.rootViewController();
        root->selection()->selectEntry(entry);
        bar = root->entryDisplayController()->metadataController();
        // The visible place field shows that the selected entry has reached the detail column, and
        // the active window shows that keys will arrive there. Either can come after the resize,
        // so all three are awaited together.
        ASSERT_TRUE(waitUntil([&] {
            return controller.window()->size() == QSize(1180, 640) && bar->placeTextField()->isVisible()
                && controller.window()->isActiveWindow();
        })) << "the entry's bar never showed its place";
        EXPECT_TRUE(journalwindowtest::screenSettles(controller.window()->frameGeometry()))
            << "the window keeps changing";
    }

    // Null until open() has run. Both point to parts of the controller, which is a local of the
    // test body, so they must not be used in TearDown.
    JournalWindowRootViewController* root = nullptr;
    QMXEntryMetadataDetailViewController* bar = nullptr;
};

// Being shown is not enough: the focused widget must lie in the popover's own window and that
// window must be active, or the arrows would go to the journal window. A null popover gives false,
// so this can be polled before the toolbar has made one.
bool popoverHasTheKeys(QMXDatePickerPopover* popover)
{
    QWidget* focus = QApplication::focusWidget();
    return popover && popover->isShown() && focus && focus->window() == popover->popoverWindow()
        && popover->popoverWindow()->isActiveWindow();
}

// First the date is changed by keys and looked up in the store, then the picker is opened and
// closed three more times in the same window, once for each way of closing it.
TEST_F(EntryPopoversWindowTest, the_date_picker_takes_the_arrows_and_closes_on_escape_and_on_clicks_elsewhere)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    QMEntry* entry = fill(store.context());
    // Taken now because stored() looks the entry up on another context, where this object cannot
    // be used.
    const QString uuid = entry->uuid();
    MainWindowController controller(nullptr);
    open(controller, entry);
    QToolButton* dateLabel = controller.toolbar()->buttonWithIdentifier(QMXMainToolbar::metadataLabelIdentifier);
    ASSERT_TRUE(dateLabel && dateLabel->isVisible());

    // From the first key: two days on, then a week on.
    ASSERT_TRUE(journalwindowtest::clickOn(dateLabel));
    QMXDatePickerPopover* picker = controller.toolbar()->datePickerPopover();
    ASSERT_TRUE(waitUntil([&] { return popoverHasTheKeys(controller.toolbar()->datePickerPopover()); }))
        << "the date picker did not take the keys";
    // Asked for again after the wait, as the popover may not have existed yet right after the
    // click.
    picker = controller.toolbar()->datePickerPopover();
    QCalendarWidget* calendar = picker->controller()->calendarDatePicker();
    ASSERT_EQ(calendar->selectedDate(), QDate(2024, 6, 3));
    // From 3 June, Right and Right give 5 June and Down adds a week, 12 June. A lost first key
    // would end on 11 June, so the exact day shows that the picker had the keys from the start.
    for (const char* key : { "Right", "Right", "Down" })
        ASSERT_TRUE(journalwindowtest::pressKeys(QString::fromLatin1(key)));
    ASSERT_TRUE(waitUntil([&] { return calendar->selectedDate() == QDate(2024, 6, 12); }))
        << "the arrows moved the calendar to " << calendar->selectedDate().toString(Qt::ISODate).toStdString();
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Escape")));
    // The toolbar gives null once the picker is closed. From here on `picker` and `calendar` must
    // not be used.
    ASSERT_TRUE(waitUntil([&] { return !controller.toolbar()->datePickerPopover(); })) << "Escape left it open";
    EXPECT_TRUE(waitUntil([&] { return stored(uuid).created == QDate(2024, 6, 12); }))
        << "stored: " << stored(uuid).created.toString(Qt::ISODate).toStdString();

    // Elsewhere: the entry's text.
    QWidget* text = root->entryDisplayController()->editController()->view();
    // In screen coordinates, as xdotool moves the pointer on the whole screen. Computed once,
    // which holds because the window stays where it is through all rounds.
    const QPoint elsewhere = text->mapToGlobal(text->rect().center());
    // `button` is the X button number, 1 for left and 3 for right; null means that the round
    // closes the picker with a key instead.
    const struct {
        const char* closer;
        const char* button;
    } closers[] = { { "Escape", nullptr }, { "a left click elsewhere", "1" }, { "a right click elsewhere", "3" } };
    // Escape has its turn again, this time with the date left as it was.
    for (const auto& c : closers) {
        SCOPED_TRACE(c.closer);
        ASSERT_TRUE(journalwindowtest::clickOn(dateLabel));
        ASSERT_TRUE(waitUntil([&] { return popoverHasTheKeys(controller.toolbar()->datePickerPopover()); }));
        if (c.button) {
            // Escape right after, for a menu the click may open there (it
            // would hold the test in its own loop); the popover is gone by then.
            QStringList clicks { QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(elsewhere.x()),
                QString::number(elsewhere.y()), QStringLiteral("click"), QString::fromLatin1(c.button) };
            // The pause and the key belong to the same xdotool run as the click, so Escape arrives
            // half a second later even while a menu's loop holds the test.
            if (QLatin1String(c.button) == QLatin1String("3"))
                clicks << QStringLiteral("sleep") << QStringLiteral("0.5") << QStringLiteral("key")
                       << QStringLiteral("Escape");
            ASSERT_TRUE(journalwindowtest::xdotool(clicks));
        } else {
            ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Escape")));
        }
        EXPECT_TRUE(waitUntil([&] { return !controller.toolbar()->datePickerPopover(); })) << "it stayed open";
        // The next click goes to the window once it has the keys again.
        EXPECT_TRUE(
            waitUntil([&] { return controller.window()->isActiveWindow() && !QApplication::activePopupWidget(); }));
        EXPECT_TRUE(journalwindowtest::screenSettles()) << "the screen keeps changing";
    }
    controller.close();
}

// False while there is no popover controller or its view is not loaded, and view() is asked for
// only after that check.
bool detailsShown(QMXEntryMetadataDetailViewController* bar)
{
    QMXLocationPopoverViewController* details = bar->locationPopoverViewController();
    return details && details->isViewLoaded() && details->view()->isVisible();
}

// Clicks the place in the bar and waits for the menu inside the details as well, which is how
// pinned details are recognised here. The details should be closed when it is called.
void pinDetails(QMXEntryMetadataDetailViewController* bar)
{
    ASSERT_TRUE(journalwindowtest::clickOn(bar->placeTextField()));
    ASSERT_TRUE(waitUntil([&] {
        return detailsShown(bar) && bar->locationPopoverViewController()->menuView()->isVisible();
    })) << "no pinned location details";
    EXPECT_TRUE(journalwindowtest::screenSettles()) << "the details keep changing";
}

// The metadata text of the entry's row, taken from the cell that the timeline's delegate gives for
// it. A missing table, model, row or cell gives an empty string, so a wait for a name simply goes
// on.
QString timelineRowMetadata(JournalWindowRootViewController* root, QMEntry* entry)
{
    QMXTimeLineViewController* timeline = root->journalContents()->timeline();
    InteractionTableView* table = timeline ? timeline->table() : nullptr;
    if (!table || !table->model())
        return {};
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        const QModelIndex index = table->model()->index(row, 0);
        // Compared by address, so `entry` must be the object from the context the window shows,
        // not one fetched elsewhere.
        if (index.data(QMXTimelineModel::EntryRole).value<void*>() != entry)
            continue;
        const QMXTimeLineEntryView* cell = timeline->cellDelegate()->cellForIndex(index);
        return cell ? cell->metadataText().string() : QString();
    }
    return {};
}

TEST_F(EntryPopoversWindowTest,
    the_place_details_close_on_escape_on_naming_and_on_another_journal_and_the_row_takes_the_name)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    QMEntry* entry = fill(store.context());
    const QString uuid = entry->uuid();
    MainWindowController controller(nullptr);
    open(controller, entry);
    // The starting point: the row reads the plain place name, so the new name found later is a
    // real change.
    ASSERT_TRUE(timelineRowMetadata(root, entry).contains(QStringLiteral("Champ de Mars")))
        << timelineRowMetadata(root, entry).toStdString();

    pinDetails(bar);
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Escape")));
    EXPECT_TRUE(waitUntil([&] { return !detailsShown(bar); })) << "Escape left the details open";

    // Named: the sheet's Return saves the region, the details go, the bar
    // and the timeline's row read the name.
    pinDetails(bar);
    QMXLocationPopoverViewController* details = bar->locationPopoverViewController();
    // Confirms that the place has no name yet.
    ASSERT_EQ(details->editLocationNameButton()->text(), QStringLiteral("Name This Location"));
    ASSERT_TRUE(journalwindowtest::clickOn(details->editLocationNameButton()));
    QMXNamedRegionEditor* editor = nullptr;
    // The sheet hangs on the journal window, not on the popover. `editor` is set anew at each try,
    // so it never keeps a pointer from an earlier look, and it is good only while the sheet is
    // open.
    ASSERT_TRUE(waitUntil([&] {
        QDialog* sheet = platform::SheetPresenter::attachedSheet(controller.window());
        editor = sheet && sheet->isVisible() ? sheet->findChild<QMXNamedRegionEditor*>() : nullptr;
        return editor && editor->textField()->hasFocus();
    })) << "no naming sheet taking the keys";
    ASSERT_TRUE(journalwindowtest::typeText(QStringLiteral("Picnic spot")));
    // Save turning on shows that the typed name has reached the editor, so Return is not sent too
    // early.
    ASSERT_TRUE(waitUntil([&] { return editor->saveButton()->isEnabled(); }));
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Return")));
    ASSERT_TRUE(waitUntil([&] { return !platform::SheetPresenter::attachedSheet(controller.window()); }));
    EXPECT_TRUE(waitUntil([&] { return !detailsShown(bar); })) << "the details stayed after the place was named";
    EXPECT_TRUE(waitUntil([&] { return bar->placeTextField()->text().contains(QStringLiteral("Picnic spot")); }))
        << bar->placeTextField()->text().toStdString();
    EXPECT_TRUE(waitUntil([&] { return timelineRowMetadata(root, entry).contains(QStringLiteral("Picnic spot")); }))
        << "the row still reads " << timelineRowMetadata(root, entry).toStdString();
    // Read once without waiting: the region has to be stored by the time the bar and the row show
    // its name.
    EXPECT_EQ(stored(uuid).regions, QStringList { QStringLiteral("Picnic spot") });

    // Another journal, chosen with the keys in the sidebar.
    pinDetails(bar);
    QWidget* sidebar = root->sideMenuViewController()->view();
    // The number of stops before the sidebar is not assumed, only that six presses are enough.
    // Each press waits for the focus to move, so a slow move is not answered with another key.
    // With no focused widget isAncestorOf gives false and the loop goes on.
    for (int step = 0; step < 6 && !sidebar->isAncestorOf(QApplication::focusWidget()); ++step) {
        const QWidget* before = QApplication::focusWidget();
        ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("F6")));
        (void)waitUntil([&] { return QApplication::focusWidget() != before; });
    }
    ASSERT_TRUE(sidebar->isAncestorOf(QApplication::focusWidget())) << "F6 never reached the sidebar";
    // Without this the last check could pass because F6 had closed the details, not the change of
    // journal.
    ASSERT_TRUE(detailsShown(bar)) << "moving the keys closed the details";
    QMJournal* garden = nullptr;
    for (QMJournal* journal : QMJournal::allJournalsInContext(store.context())) {
        if (journal->name() == QStringLiteral("Garden"))
            garden = journal;
    }
    ASSERT_NE(garden, nullptr);
    // True only when the filter names Garden and nothing else. A filter with no journal set, or
    // with several, does not count.
    const auto showsGarden = [&] {
        const auto journals = controller.filter()->criteria()->journals();
        return journals && journals->size() == 1 && journals->contains(garden);
    };
    // One note per key press for the failure message: the number of journals in the filter (-1 if
    // none is set), the name of one of them and the class of the focused widget.
    QStringList passed;
    // Rows before Garden are passed one by one. Each press gets up to a second to take effect, and
    // running out of time just leads to the next press.
    for (int step = 0; step < 8 && !showsGarden(); ++step) {
        ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Down")));
        waitUntil(showsGarden, 1000);
        const auto journals = controller.filter()->criteria()->journals();
        passed.append(QString::number(journals ? journals->size() : -1) + QLatin1Char(' ')
            + (journals && !journals->isEmpty() ? (*journals->begin())->name() : QString()) + QLatin1Char(' ')
            + (QApplication::focusWidget() ? QString::fromLatin1(QApplication::focusWidget()->metaObject()->className())
                                           : QString()));
    }
    ASSERT_TRUE(showsGarden()) << "the keys never chose Garden: " << passed.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(waitUntil([&] { return !detailsShown(bar); })) << "the details of the other journal's entry stayed";
    controller.close();
}

} // namespace entry_popovers_window_test
