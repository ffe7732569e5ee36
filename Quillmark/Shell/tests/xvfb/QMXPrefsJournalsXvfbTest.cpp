// The Journals pane and its sheets in real windows: a journal made from the
// sidebar's New Journal row, encrypted by default on a device with the
// master key, shows in the sidebar; a journal with entries is deleted after
// the confirmation and leaves the sidebar and the store; the journal the
// window shows, deleted so, gives way to the default journal. The pane, the
// settings sheet, the confirmation and the selective-sync sheet are
// photographed for docs/screenshots/preferences/, also dark, at 2x and with
// a large font.

#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/Preferences/QMXEditJournalViewController.h"
#include "Quillmark/Preferences/QMXPreferencePanes.h"
#include "Quillmark/Preferences/QMXPrefsJournalsViewController.h"
#include "Quillmark/Preferences/QMXPrefsSelectiveSyncViewController.h"
#include "Quillmark/Shell/QMXWindowWiring.h"
#include "Quillmark/Sidebar/QMXSideMenuRowContents.h"
#include "Quillmark/Sidebar/QMXSideMenuTableView.h"
#include "Quillmark/Sidebar/QMXSideMenuViewController.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/Locking/QMXAppLockingManager.h"
#include "QMXKit/Preferences/QMXPrefs.h"
#include "QMXKit/PreferencesWindow/QMXPrefsWC.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/TextContrast.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace prefs_journals_window_test {

using journalwindowtest::clickAt;
using journalwindowtest::clickOn;
using journalwindowtest::pressKeys;
using journalwindowtest::SharedStore;
using journalwindowtest::typeText;

// Tests the Journals pane of the Preferences window together with the journal window that its
// changes must reach. The first three tests show a journal window through showJournalWindow, come
// to the pane from the sidebar or through QMXShowPreferencesWindow, act with real input, and then
// compare the sidebar, the window's title or the store with what was done. The last one opens
// Preferences alone and renders it under other desktop looks. The Preferences window is shared, so
// the tests reach it through QMXPrefsWC::shared() and close it at their end. Rows are clicked by
// screen position and must already be in sight.
QPoint screenPointOfRow(QAbstractItemView& view, int row)
{
    const QRect rect = view.visualRect(view.model()->index(row, 0));
    return view.viewport()->mapToGlobal(QPoint(rect.left() + 60, rect.center().y()));
}

// The journals as a context made now reads them from the store.
QStringList storedJournalNames()
{
    // A new context holds none of the unsaved changes of the window's own context, so a name found
    // through it has really been saved. The context lives only as long as this call, which is why
    // names are returned and not journals.
    std::unique_ptr<platform::ManagedObjectContext> fresh = QMDataModel::sharedDataModel()->contextWithConcurrencyType(
        platform::ManagedObjectContextConcurrencyType::MainQueue);
    QStringList names;
    // The suffix lets one string check both name and flag: an encrypted Recipes reads "Recipes
    // (encrypted)", a plain Journal just "Journal". Callers also compare the whole list, so the
    // order of the journals counts.
    for (QMJournal* journal : QMJournal::allVisibleJournals(*fresh))
        names.append(journal->name() + (journal->wantsEncryptionValue() ? QStringLiteral(" (encrypted)") : QString()));
    return names;
}

// Reads what the sidebar holds at this moment, in row order, which may lag behind the store.
// Callers therefore poll it.
QStringList sidebarJournalNames(QMXSideMenuViewController& sidebar)
{
    QStringList names;
    for (QMJournal* journal : sidebar.journalsInRows())
        names.append(journal->name());
    return names;
}

// A device whose signed-in account's master key is here.
struct MasterKeyOnDevice {
    MasterKeyOnDevice()
    {
        // The provider and the key below must name the same user, 4242; otherwise the saved key
        // would not belong to the account that counts as signed in.
        UserMasterKey::setSignedInUserIDProvider([] { return std::optional<QString>(QStringLiteral("4242")); });
        // EXPECT and not ASSERT: a fatal assertion returns from its function with a value, which a
        // constructor cannot do. A failed save is reported, and the test goes on.
        EXPECT_TRUE(UserMasterKey::randomKey(QStringLiteral("4242")).saveToKeychain().ok());
    }
    ~MasterKeyOnDevice()
    {
        // Keys and provider are static state that would outlast the test, so both are undone here,
        // also when an assertion ends the test early.
        UserMasterKey::deleteAllKeys();
        UserMasterKey::setSignedInUserIDProvider({});
    }
};

// A journal of the shared store at its place in the sidebar.
QMJournal* insertJournal(SharedStore& store, const QString& name, int order)
{
    // Only inserts; the caller saves once all its journals and entries are made. The order given
    // here is what later lets a test expect Travel, with order 1, at index 1 of the pane's list.
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&store.context());
    journal->setName(name);
    journal->setSortOrderValue(order);
    return journal;
}

// The Preferences window's openers installed and the journal window shown
// and active over all journals, as the program opens them.
bool showJournalWindow(MainWindowController& controller)
{
    QMXWindowWiring::installWindowOpeners();
    QMXInstallPreferencesWindow(&QMXAppLockingManager::sharedInstance());
    // Must precede applyDefaults, so that the window starts over all journals whatever an earlier
    // test had chosen.
    QMXPrefs::s().setSelectedJournalIDs(QVariantList());
    controller.applyDefaults();
    // Set right away, so that the window's state is not written to the defaults however the test
    // ends.
    controller.setSaveDefaultsOnClose(false);
    controller.window()->resize(1000, 640);
    controller.showWindow();
    return showAndActivate(controller.window());
}

QMXPrefsJournalsViewController* activeJournalsPane()
{
    QMXPrefsWC* prefs = QMXPrefsWC::shared();
    // Null both while there is no Preferences window and while another pane is the active one,
    // since qobject_cast gives null for a different type. Callers ask again inside waitUntil until
    // the pane is there.
    return prefs ? qobject_cast<QMXPrefsJournalsViewController*>(prefs->activeVC()) : nullptr;
}

// One chain of steps, each needing the one before: the journals go from two to three with Recipes
// and back to two without Travel, and the settings opened at the end are those of the Recipes made
// at the start.
TEST(QMXPrefsJournalsXvfb, a_journal_made_from_the_sidebar_is_encrypted_listed_and_another_deleted_after_the_question)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    // Must be there before the new journal's sheet opens, because the sheet is expected to offer
    // encryption already checked on account of this key.
    MasterKeyOnDevice key;
    insertJournal(store, QStringLiteral("Journal"), 0);
    QMJournal* travel = insertJournal(store, QStringLiteral("Travel"), 1);
    // The number of entries returns in the question asked before deletion: "3 entries in
    // 'Travel'".
    for (int i = 0; i < 3; ++i)
        QMEntry::insertInManagedObjectContext(&store.context())->setJournal(travel);
    ASSERT_TRUE(store.context().save().ok());

    MainWindowController controller(nullptr);
    ASSERT_TRUE(showJournalWindow(controller));
    QMXSideMenuViewController* sidebar = controller.rootViewController()->sideMenuViewController();
    QMXSideMenuTableView* rows = sidebar->sideMenuTableView();
    ASSERT_TRUE(waitUntil([&] { return sidebarJournalNames(*sidebar).size() == 2; }));

    // The sidebar's New Journal row opens the Journals pane with the sheet.
    const int newRow = QMXFirstRowOfKind(sidebar->contents(), QMXSideMenuRowContents::Kind::newJournal);
    ASSERT_GE(newRow, 0);
    ASSERT_TRUE(clickAt(screenPointOfRow(*rows, newRow)));
    QMXPrefsJournalsViewController* pane = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Fetched anew at each poll, as the click has to bring up the window, the pane and the
        // sheet first. The captured pointer keeps its last value, so the pane can be used once the
        // wait succeeds.
        pane = activeJournalsPane();
        return pane && pane->editSheet() && pane->editSheet()->window()->isVisible();
    })) << "the settings sheet of a new journal did not open";
    QMXEditJournalViewController* sheet = pane->editSheet();
    EXPECT_TRUE(sheet->encryptionButton()->isChecked()) << "encrypted by default with the master key here";
    EXPECT_TRUE(sheet->encryptionButton()->isEnabled());
    ASSERT_TRUE(clickOn(sheet->journalNameField()));
    ASSERT_TRUE(waitUntil([&] { return sheet->journalNameField()->hasFocus(); }));
    // Selects whatever name the field holds, so that typing replaces it instead of adding to it.
    // The keys go to the widget with the focus, hence the wait before; the wait after keeps Save
    // from being clicked on a half-typed name.
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+a")));
    ASSERT_TRUE(typeText(QStringLiteral("Recipes")));
    ASSERT_TRUE(waitUntil([&] { return sheet->journalNameField()->text() == QStringLiteral("Recipes"); }));
    const Screenshot sheetShot
        = screenshotOfWindow(sheet->window(), QStringLiteral("preferences"), QStringLiteral("journal-new-sheet"));
    EXPECT_TRUE(sheetShot.ok()) << sheetShot.problem.toStdString();
    ASSERT_TRUE(clickOn(sheet->saveButton()));
    ASSERT_TRUE(waitUntil([&] { return sidebarJournalNames(*sidebar).contains(QStringLiteral("Recipes")); }))
        << "the new journal never reached the sidebar: "
        << sidebarJournalNames(*sidebar).join(QStringLiteral(", ")).toStdString();
    // Read once without polling, after the sidebar has shown the journal. The sidebar alone would
    // not prove that the name and the encryption flag were saved.
    EXPECT_TRUE(storedJournalNames().contains(QStringLiteral("Recipes (encrypted)")))
        << storedJournalNames().join(QStringLiteral(", ")).toStdString();
    ASSERT_TRUE(waitUntil([&] { return pane->journals().size() == 3; }));
    QWidget* prefsWindow = QMXPrefsWC::shared()->window();
    // The window grows with the list.
    EXPECT_TRUE(waitUntil([&] {
        // The table must have room for all three journals: with a first row of 24 pixels it has to
        // be at least 72 high. The size is polled because the window may still be growing after
        // the list has its third journal.
        return pane->view()->height() >= pane->view()->sizeHint().height()
            && pane->tableView()->height() >= 3 * pane->tableView()->sizeHintForRow(0);
    })) << pane->view()->height()
        << " < " << pane->view()->sizeHint().height();
    // A picture taken while the window still changes could show a state between two sizes.
    EXPECT_TRUE(journalwindowtest::screenSettles()) << "the screen keeps changing";
    const Screenshot paneShot
        = screenshotOfWindow(prefsWindow, QStringLiteral("preferences"), QStringLiteral("journals"));
    EXPECT_TRUE(paneShot.ok()) << paneShot.problem.toStdString();

    // Travel, chosen with a click and deleted after the question.
    const int travelRow = int(pane->journals().indexOf(pane->journals().value(1)));
    ASSERT_EQ(pane->journals().at(travelRow)->name(), QStringLiteral("Travel"));
    ASSERT_TRUE(clickAt(screenPointOfRow(*pane->tableView(), travelRow)));
    // The remove button works on the selected journal, so the selection has to have arrived before
    // it is clicked.
    ASSERT_TRUE(waitUntil(
        [&] { return pane->selectedJournal() && pane->selectedJournal()->name() == QStringLiteral("Travel"); }));
    ASSERT_TRUE(clickOn(pane->removeButton()));
    platform::Alert* question = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The window may have no sheet yet or one of another kind; the cast leaves null in both
        // cases, and the wait goes on until the question itself is up.
        question = qobject_cast<platform::Alert*>(platform::SheetPresenter::attachedSheet(prefsWindow));
        return question && question->isVisible();
    }));
    EXPECT_EQ(question->messageText(), QStringLiteral("Are you sure you want to delete 3 entries in 'Travel'?"));
    const Screenshot questionShot
        = screenshotOfWindow(question, QStringLiteral("preferences"), QStringLiteral("journal-delete-confirmation"));
    EXPECT_TRUE(questionShot.ok()) << questionShot.problem.toStdString();
    ASSERT_TRUE(clickOn(question->buttons().first()));
    ASSERT_TRUE(waitUntil([&] { return !sidebarJournalNames(*sidebar).contains(QStringLiteral("Travel")); }))
        << "stored: " << storedJournalNames().join(QStringLiteral(", ")).toStdString();
    // Comparing the whole list also shows that nothing but Travel went and that Recipes kept its
    // encryption.
    EXPECT_EQ(storedJournalNames(), (QStringList { QStringLiteral("Journal"), QStringLiteral("Recipes (encrypted)") }));
    ASSERT_TRUE(waitUntil([&] { return pane->journals().size() == 2; }));

    // The settings of the encrypted journal, and the selective-sync sheet.
    ASSERT_TRUE(waitUntil([&] { return !platform::SheetPresenter::attachedSheet(prefsWindow); }));
    // With Travel deleted, Recipes has moved up from index 2 to 1. It is the encrypted one, hence
    // the status "On" expected below.
    pane->editJournal(pane->journals().at(1));
    ASSERT_TRUE(waitUntil([&] { return pane->editSheet() && pane->editSheet()->window()->isVisible(); }));
    EXPECT_EQ(pane->editSheet()->encryptionStatusLabel()->text(), QStringLiteral("On"));
    EXPECT_TRUE(journalwindowtest::screenSettles()) << "the screen keeps changing";
    const Screenshot settingsShot = screenshotOfWindow(
        pane->editSheet()->window(), QStringLiteral("preferences"), QStringLiteral("journal-settings-sheet"));
    EXPECT_TRUE(settingsShot.ok()) << settingsShot.problem.toStdString();
    ASSERT_TRUE(clickOn(pane->editSheet()->cancelButton()));
    ASSERT_TRUE(waitUntil([&] { return !pane->editSheet(); }));
    pane->openSelectiveSync();
    ASSERT_TRUE(
        waitUntil([&] { return pane->selectiveSyncSheet() && pane->selectiveSyncSheet()->window()->isVisible(); }));
    EXPECT_TRUE(journalwindowtest::screenSettles()) << "the screen keeps changing";
    const Screenshot syncShot = screenshotOfWindow(
        pane->selectiveSyncSheet()->window(), QStringLiteral("preferences"), QStringLiteral("selective-sync"));
    EXPECT_TRUE(syncShot.ok()) << syncShot.problem.toStdString();
    ASSERT_TRUE(clickOn(pane->selectiveSyncSheet()->cancelButton()));
    ASSERT_TRUE(waitUntil([&] { return !pane->selectiveSyncSheet(); }));
    QMXPrefsWC::shared()->close();
}

// The journal the window shows, deleted from the pane with clicks: the
// window moves to the default journal and still follows the sidebar.
TEST(QMXPrefsJournalsXvfb, the_journal_the_window_shows_deleted_from_the_pane_gives_way_to_the_default)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    // The pointers are kept because the selection is later compared by object and not by name.
    // Journal, first in order, is the one the window should fall back to.
    QMJournal* journal = insertJournal(store, QStringLiteral("Journal"), 0);
    QMJournal* travel = insertJournal(store, QStringLiteral("Travel"), 1);
    QMJournal* work = insertJournal(store, QStringLiteral("Work"), 2);
    for (int i = 0; i < 2; ++i)
        QMEntry::insertInManagedObjectContext(&store.context())->setJournal(travel);
    ASSERT_TRUE(store.context().save().ok());

    MainWindowController controller(nullptr);
    ASSERT_TRUE(showJournalWindow(controller));
    QMXSideMenuViewController* sidebar = controller.rootViewController()->sideMenuViewController();
    QMXSideMenuTableView* rows = sidebar->sideMenuTableView();
    ASSERT_TRUE(waitUntil([&] { return sidebarJournalNames(*sidebar).size() == 3; }));
    // The sidebar has rows besides its journals, such as New Journal, so a journal's row cannot be
    // taken from its sort order and is looked up in the contents.
    const int travelRow = QMXFirstRowOfJournal(sidebar->contents(), travel);
    ASSERT_GE(travelRow, 0);
    ASSERT_TRUE(clickAt(screenPointOfRow(*rows, travelRow)));
    // The window must really show Travel before it is deleted, or the move to the default journal
    // would not be put to the test.
    ASSERT_TRUE(waitUntil([&] { return controller.window()->windowTitle() == QStringLiteral("Travel"); }))
        << controller.window()->windowTitle().toStdString();

    QMXShowPreferencesWindow(QMXPrefsJournalsViewController::prefItemIdentifier());
    QMXPrefsJournalsViewController* pane = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        pane = activeJournalsPane();
        return pane && pane->view()->isVisible() && pane->journals().size() == 3;
    }));
    QWidget* prefsWindow = QMXPrefsWC::shared()->window();
    const int paneRow = int(pane->journals().indexOf(pane->journals().value(1)));
    ASSERT_EQ(pane->journals().at(paneRow)->name(), QStringLiteral("Travel"));
    ASSERT_TRUE(clickAt(screenPointOfRow(*pane->tableView(), paneRow)));
    ASSERT_TRUE(waitUntil(
        [&] { return pane->selectedJournal() && pane->selectedJournal()->name() == QStringLiteral("Travel"); }));
    ASSERT_TRUE(clickOn(pane->removeButton()));
    platform::Alert* question = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        question = qobject_cast<platform::Alert*>(platform::SheetPresenter::attachedSheet(prefsWindow));
        return question && question->isVisible();
    }));
    ASSERT_TRUE(clickOn(question->buttons().first()));
    const QStringList left { QStringLiteral("Journal"), QStringLiteral("Work") };
    // Every poll reads through a new context, so a deletion saved between two polls is seen by the
    // next.
    ASSERT_TRUE(waitUntil([&] { return storedJournalNames() == left; }))
        << "stored: " << storedJournalNames().join(QStringLiteral(", ")).toStdString();

    // The window names the journal it moved to, never the deleted one.
    EXPECT_TRUE(waitUntil([&] { return controller.window()->windowTitle() == QStringLiteral("Journal"); }))
        << controller.window()->windowTitle().toStdString();
    // The title could be right while the deleted journal lingered in the selection; the set must
    // hold Journal and nothing else.
    EXPECT_EQ(controller.selectedJournals(), QSet<QMJournal*> { journal });
    ASSERT_TRUE(waitUntil([&] { return !platform::SheetPresenter::attachedSheet(prefsWindow); }));
    QMXPrefsWC::shared()->close();

    // A later change of the window's filter, by a click on another journal.
    ASSERT_TRUE(showAndActivate(controller.window()));
    // Work's row is looked up only after Travel has left the sidebar. Its removal moves the rows
    // below it up, so a position taken earlier would miss Work.
    ASSERT_TRUE(waitUntil([&] { return sidebarJournalNames(*sidebar) == left; }));
    const int workRow = QMXFirstRowOfJournal(sidebar->contents(), work);
    ASSERT_GE(workRow, 0);
    ASSERT_TRUE(clickAt(screenPointOfRow(*rows, workRow)));
    EXPECT_TRUE(waitUntil([&] { return controller.window()->windowTitle() == QStringLiteral("Work"); }))
        << controller.window()->windowTitle().toStdString();
    EXPECT_EQ(controller.selectedJournals(), QSet<QMJournal*> { work });
}

// The journal the window shows, opened from the pane by a double-click on
// its row (and again by Return) and renamed there: the sidebar, the store
// and the window's title all take the new name.
TEST(QMXPrefsJournalsXvfb, a_double_click_opens_a_journals_settings_and_its_new_name_titles_the_window)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    insertJournal(store, QStringLiteral("Journal"), 0);
    QMJournal* travel = insertJournal(store, QStringLiteral("Travel"), 1);
    ASSERT_TRUE(store.context().save().ok());

    MainWindowController controller(nullptr);
    ASSERT_TRUE(showJournalWindow(controller));
    QMXSideMenuViewController* sidebar = controller.rootViewController()->sideMenuViewController();
    ASSERT_TRUE(waitUntil([&] { return sidebarJournalNames(*sidebar).size() == 2; }));
    const int travelRow = QMXFirstRowOfJournal(sidebar->contents(), travel);
    ASSERT_GE(travelRow, 0);
    ASSERT_TRUE(clickAt(screenPointOfRow(*sidebar->sideMenuTableView(), travelRow)));
    ASSERT_TRUE(waitUntil([&] { return controller.window()->windowTitle() == QStringLiteral("Travel"); }))
        << controller.window()->windowTitle().toStdString();

    QMXShowPreferencesWindow(QMXPrefsJournalsViewController::prefItemIdentifier());
    QMXPrefsJournalsViewController* pane = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        pane = activeJournalsPane();
        return pane && pane->view()->isVisible() && pane->journals().size() == 2;
    }));
    ASSERT_TRUE(showAndActivate(QMXPrefsWC::shared()->window()));
    const int paneRow = int(pane->journals().indexOf(pane->journals().value(1)));
    ASSERT_EQ(pane->journals().at(paneRow)->name(), QStringLiteral("Travel"));
    const QPoint row = screenPointOfRow(*pane->tableView(), paneRow);
    // Both presses fall on the same point, taken once from the row, so the row must not move
    // between them.
    ASSERT_TRUE(platform::uitest::pressAtWhenReady(row, { .count = 2 }));
    ASSERT_TRUE(waitUntil([&] { return pane->editSheet() && pane->editSheet()->window()->isVisible(); }))
        << "a double-click on Travel's row opened no settings";
    QMXEditJournalViewController* sheet = pane->editSheet();
    EXPECT_EQ(sheet->journalNameField()->text().toStdString(), "Travel");
    EXPECT_TRUE(journalwindowtest::screenSettles()) << "the screen keeps changing";
    ASSERT_TRUE(clickOn(sheet->journalNameField()));
    ASSERT_TRUE(waitUntil([&] { return sheet->journalNameField()->hasFocus(); }));
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+a")));
    ASSERT_TRUE(typeText(QStringLiteral("Voyages")));
    ASSERT_TRUE(waitUntil([&] { return sheet->journalNameField()->text() == QStringLiteral("Voyages"); }));
    ASSERT_TRUE(clickOn(sheet->saveButton()));
    // The sheet goes away once the save is through; only then are the sidebar, the store and the
    // title asked for the new name.
    ASSERT_TRUE(waitUntil([&] { return !pane->editSheet(); }));
    EXPECT_TRUE(waitUntil([&] { return sidebarJournalNames(*sidebar).contains(QStringLiteral("Voyages")); }))
        << sidebarJournalNames(*sidebar).join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(storedJournalNames().contains(QStringLiteral("Voyages")))
        << storedJournalNames().join(QStringLiteral(", ")).toStdString();
    // The choice of journal has not changed here, only its name, so the title has to follow the
    // rename itself.
    EXPECT_TRUE(waitUntil([&] { return controller.window()->windowTitle() == QStringLiteral("Voyages"); }))
        << "the window is still titled " << controller.window()->windowTitle().toStdString();

    // Return on the row, still chosen, opens its settings again, renamed.
    ASSERT_TRUE(showAndActivate(QMXPrefsWC::shared()->window()));
    // Focus is set directly and not by another click, so Return acts on the choice that the
    // double-click left behind.
    pane->tableView()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return pane->tableView()->hasFocus(); }));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
    ASSERT_TRUE(waitUntil([&] { return pane->editSheet() && pane->editSheet()->window()->isVisible(); }))
        << "Return on the row opened no settings";
    EXPECT_EQ(pane->editSheet()->journalNameField()->text().toStdString(), "Voyages");
    // The sheet comes down before its buttons are where they stay.
    EXPECT_TRUE(journalwindowtest::screenSettles()) << "the screen keeps changing";
    ASSERT_TRUE(clickOn(pane->editSheet()->cancelButton()));
    ASSERT_TRUE(waitUntil([&] { return !pane->editSheet(); }));
    QMXPrefsWC::shared()->close();
}

// No journal window is needed here. For each look the pane is opened, drawn, covered with the
// sheet of a new journal, drawn again and closed, so every look starts from a newly opened window.
TEST(QMXPrefsJournalsXvfb, the_pane_and_its_sheet_read_well_dark_at_2x_and_with_a_large_font)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    for (const QString& name : { QStringLiteral("Journal"), QStringLiteral("Travel"), QStringLiteral("Recipes") }) {
        QMJournal* journal = QMJournal::insertJournalWithBaseName(name, store.context());
        journal->assignRandomColor();
    }
    ASSERT_TRUE(store.context().save().ok());
    for (const DesktopLook& look : otherLooks) {
        SCOPED_TRACE(look.name);
        // Made before the window is installed and shown, so that both happen under this look, and
        // ended with the turn of the loop, after the window is closed.
        const DesktopLookScope scope(look);
        QMXPrefsWC* prefs = QMXInstallPreferencesWindow(&QMXAppLockingManager::sharedInstance());
        QMXShowPreferencesWindow(QMXPrefsJournalsViewController::prefItemIdentifier());
        ASSERT_TRUE(showAndActivate(prefs->window()));
        QMXPrefsJournalsViewController* pane = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (pane = activeJournalsPane()) && pane->journals().size() == 3; }));
        EXPECT_TRUE(journalwindowtest::screenSettles()) << "the screen keeps changing";
        // The null stands for the sheet, which does not exist yet when this list is built. On the
        // second turn the sheet is opened and its window takes the place of the null. The order
        // matters: the pane is drawn before a sheet covers it.
        for (QWidget* window : { static_cast<QWidget*>(prefs->window()), static_cast<QWidget*>(nullptr) }) {
            if (!window) {
                pane->createNewJournal();
                ASSERT_TRUE(waitUntil([&] { return pane->editSheet() && pane->editSheet()->window()->isVisible(); }));
                EXPECT_TRUE(journalwindowtest::screenSettles()) << "the screen keeps changing";
                window = pane->editSheet()->window();
            }
            const QImage picture = renderedAt(window, look.ratio);
            const QString name = QStringLiteral("%1-%2").arg(
                window == prefs->window() ? QStringLiteral("journals") : QStringLiteral("journal-new-sheet"),
                QString::fromLatin1(look.name));
            const Screenshot shot = saveScreenshot(picture, QStringLiteral("preferences"), name);
            EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
            // Every text has the room it needs.
            for (QWidget* widget : window->findChildren<QWidget*>()) {
                auto* button = qobject_cast<QAbstractButton*>(widget);
                if (button && button->isVisible() && !button->text().isEmpty()) {
                    // One pixel of shortfall is allowed for rounding: a button that asks for 80
                    // passes at 79 and fails at 78. Hidden buttons and those without text are left
                    // out, as they have no text to cut off.
                    EXPECT_GE(button->width() + 1, button->sizeHint().width()) << button->text().toStdString();
                }
            }
        }
        // The sheet opened on the second turn is still up. It is cancelled, so no fourth journal
        // is saved and the next look again finds the three it waits for.
        pane->editSheet()->clickedCancel();
        ASSERT_TRUE(waitUntil([&] { return !pane->editSheet(); }));
        prefs->close();
    }
}

} // namespace prefs_journals_window_test
