// A journal window with its main menu on an X server, used with the
// keyboard alone: an entry already written is edited through Ctrl+Return,
// Edit > Edit Entry chosen by its letters, or the header's Edit button
// reached with Tab; Tab goes on through the foot bar's controls, which
// screen readers see as named push buttons, and reaches the journal
// summary's menu button; Shift+F10 and the Menu key open
// the menu a right click opens; every item of every menu has an
// underlined letter of its own; and the search popover opened with Ctrl+F
// names its field and results and reads an entry's words. An entry sent to
// the Trash with the Delete key comes back with Ctrl+Z, in the store file too.
// Ctrl+A in the list selects every listed entry, and a search opened again
// holds its words selected, so what is typed replaces them.

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/JournalWindow/QMXJournalContentsViewController.h"
#include "Quillmark/Shell/QMXJournalWindow.h"
#include "Quillmark/Shell/QMXWindowWiring.h"
#include "Quillmark/Sidebar/QMXSideMenuJournalCellView.h"
#include "Quillmark/Sidebar/QMXSideMenuTableView.h"
#include "Quillmark/Sidebar/QMXSideMenuViewController.h"
#include "Quillmark/Timeline/QMXTimeLineViewController.h"
#include "Quillmark/Timeline/QMXTimelineModel.h"
#include "Quillmark/Toolbar/QMXMainToolbar.h"
#include "Quillmark/Toolbar/SearchPopoverViewController.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/Controls/InteractionTableView.h"
#include "QMXKit/EntryActions/QMXDeleteEntriesConfirmationAlert.h"
#include "QMXKit/EditController/QMXEntryEditViewController.h"
#include "QMXKit/EditorView/QMXEntryEditorView.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"
#include "core/services/Search/QMSearchIndex.h"
#include "core/services/Search/QMSearchIndexQueue.h"

#include "platform/testsupport/TestHome.h"

#include "platform/ui/CommandRouter.h"
#include "platform/ui/text/Mnemonics.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/AccessibleTree.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace platform::uitest;

namespace keyboard_only_window_test {

using journalwindowtest::clickAt;
using journalwindowtest::pressKeys;
using journalwindowtest::SharedStore;
using journalwindowtest::typeText;

// Presses real keys in a journal window and checks what the widgets, the accessibility interfaces
// and the store then show. The KeyboardWindow fixture builds a new window for each test over a
// store with two entries, and takes it down before the store goes. Its helpers bring the window to
// a known state, with an entry selected and the list focused, and read whichever menu is open.
// Keys go to whatever has the keyboard at that moment, so the tests wait for the effect of one
// press before they rely on it for the next.
const QString harbourText = QStringLiteral("# Harbour walk\nThe tide was out");

// Plain pointers to objects of the store's context; they own nothing and are of use only while
// that store lives.
struct Entries {
    QMJournal* journal = nullptr;
    QMEntry* harbour = nullptr;
    QMEntry* market = nullptr;
};

// The harbour entry is dated six days after the market one, so the two never tie when ordered by
// date. Both go into the default journal, and the save puts them into the store file as well as
// the context.
Entries makeEntries(QMManagedObjectContext& context)
{
    Entries made;
    made.journal = QMJournal::defaultJournalInContext(context);
    made.harbour = QMEntry::insertInManagedObjectContext(&context);
    made.harbour->setJournal(made.journal);
    made.harbour->setMarkdownText(harbourText);
    made.harbour->setCreationDate(QDateTime(QDate(2024, 6, 9), QTime(8, 15), QTimeZone::utc()), QTimeZone::utc());
    made.market = QMEntry::insertInManagedObjectContext(&context);
    made.market->setJournal(made.journal);
    made.market->setMarkdownText(QStringLiteral("# Market morning\nFigs and bread."));
    made.market->setCreationDate(QDateTime(QDate(2024, 6, 3), QTime(8, 15), QTimeZone::utc()), QTimeZone::utc());
    // An EXPECT because the function returns a value: googletest's ASSERT macros return without
    // one and compile only in void functions.
    EXPECT_TRUE(context.save().ok());
    return made;
}

// The journal window as the application makes it, main menu included;
// public, for the cases' steps.
class KeyboardWindow : public ::testing::Test {
public:
    // The entries exist before the window does, and the method ends only when the timeline lists
    // both, so a test body can use root, timeline and the rows at once. A fatal failure here keeps
    // the body from running, but TearDown still runs.
    void SetUp() override
    {
        QM_REQUIRE_XVFB();
        entries = makeEntries(store.context());
        QMXWindowWiring::installWindowOpeners();
        QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
        // window() goes through this pointer, so nothing may call it before this line.
        journalWindow = std::make_unique<QMXJournalWindow>(new MainWindowController(nullptr));
        journalWindow->applyDefaults();
        journalWindow->setSaveDefaultsOnClose(false);
        window()->setGeometry(30, 40, 1100, 680);
        journalWindow->showWindow();
        ASSERT_TRUE(showAndActivate(window()));
        root = journalWindow->controller()->rootViewController();
        // The timeline appears and fills after the window is shown, so it is fetched on each turn
        // and the rows are asked for only once it is there.
        ASSERT_TRUE(waitUntil([&] {
            timeline = root->journalContents()->timeline();
            return timeline && timeline->model()->rowOfEntry(entries.harbour) >= 0
                && timeline->model()->rowOfEntry(entries.market) >= 0;
        }));
    }
    void TearDown() override
    {
        // A test that stopped halfway can leave a menu open. It is closed first, as a popup holds
        // the keyboard and mouse.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        // Null when SetUp stopped before making the window.
        if (journalWindow)
            journalWindow->close();
        journalWindow.reset();
        // The controller goes with the next turn of the loop, before the store.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The line above asks for deferred deletions by type, because processEvents called outside
        // a running event loop does not deliver them; this one handles what else is waiting.
        QApplication::processEvents();
    }

    QWidget* window() const { return journalWindow->window(); }
    QMXEntryDisplayViewController* display() const { return root->entryDisplayController(); }
    // Null when there is no display, no edit controller or no editor view yet, so it can be polled
    // while editing starts.
    QWidget* editor() const
    {
        QMXEntryEditViewController* edit = display() ? display()->editController() : nullptr;
        return edit ? edit->editorView() : nullptr;
    }
    // The editor view may hand the focus to a widget inside it, so a focused descendant counts as
    // well.
    bool focusIsInEditor() const
    {
        QWidget* focused = QApplication::focusWidget();
        QWidget* text = editor();
        return focused && text && (focused == text || text->isAncestorOf(focused));
    }
    // The entry selected and the list holding the keyboard, as a click on
    // its row leaves them.
    void selectInList(QMEntry* entry)
    {
        // The selection is shared, and the list and the entry display follow it; the wait below
        // therefore looks at both. The ASSERTs leave only this helper, which is why tests wrap the
        // call in ASSERT_NO_FATAL_FAILURE.
        root->selection()->selectEntry(entry);
        InteractionTableView* table = timeline->table();
        ASSERT_TRUE(waitUntil([&] {
            // Looked up on every turn, since the row can move, or be missing (below 0), while the
            // list is updated.
            const int row = timeline->model()->rowOfEntry(entry);
            return row >= 0 && table->selectionModel()->isRowSelected(row, QModelIndex())
                && display()->entry() == entry;
        }));
        // The current row without a new selection (the modifiers of the last
        // key may still read as held).
        table->selectionModel()->setCurrentIndex(
            table->model()->index(timeline->model()->rowOfEntry(entry), 0), QItemSelectionModel::NoUpdate);
        table->setFocus(Qt::OtherFocusReason);
        // Setting the focus is a request; a key pressed before the table has it would go
        // elsewhere.
        ASSERT_TRUE(waitUntil([&] { return table->hasFocus(); }));
    }
    // The result of the wait is dropped: when time runs out with no popup, or with one that is not
    // a menu, this returns null. Callers compare the pointer or pass it to titlesOf.
    QMenu* openMenu() const
    {
        QMenu* menu = nullptr;
        waitUntil([&] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu && menu->isVisible();
        });
        return menu;
    }
    // Accepts null and gives an empty list, so a menu that never opened shows up as missing titles
    // and not as a crash. Separators and hidden items are left out, as a user does not see them.
    static QStringList titlesOf(const QMenu* menu)
    {
        QStringList titles;
        for (const QAction* action : menu ? menu->actions() : QList<QAction*>()) {
            if (!action->isSeparator() && action->isVisible())
                titles.append(platform::titleAsShown(action->text()));
        }
        return titles;
    }
    // Waits until no popup at all is left, so true means that the next key reaches the window
    // again.
    bool closeMenu() const
    {
        pressKeys(QStringLiteral("Escape"));
        return waitUntil([] { return !QApplication::activePopupWidget(); });
    }
    // The name and role a screen reader is given for the focused widget.
    static std::pair<QString, QAccessible::Role> focusAsRead()
    {
        // With nothing focused, or no interface for the widget, the pair is an empty name and
        // NoRole, which matches none of the controls the tests look for.
        QWidget* focused = QApplication::focusWidget();
        QAccessibleInterface* read = focused ? QAccessible::queryAccessibleInterface(focused) : nullptr;
        return read ? std::pair { read->text(QAccessible::Name), read->role() }
                    : std::pair { QString(), QAccessible::NoRole };
    }

    // The window's search reads an index of its own that holds both entries.
    void searchAnIndexOfBothEntries()
    {
        // A scratch directory of its own keeps the index apart from any other, so what is found
        // comes from the two entries added below.
        const QString directory = testsupport::makeScratchDirectory(QStringLiteral("keyboard-search-index"));
        const QString path = QDir(directory).filePath(QStringLiteral("fts.db"));
        const QMStatus prepared = QMSearchIndex::prepareIndexAtFileURL(path);
        // For a new file, the error saying that the index was created empty is an expected
        // outcome, so it is accepted next to success.
        ASSERT_TRUE(prepared.ok() || prepared.error().is(kQMSearchIndexDomain, QMSearchIndexErrorCreatedEmpty));
        searchIndex = QMSearchIndexQueue::queueWithIndexFileURL(path);
        ASSERT_TRUE(searchIndex);
        // The ASSERT in this block leaves only the lambda; googletest still records the failure,
        // and the caller's ASSERT_NO_FATAL_FAILURE then stops the test.
        searchIndex->inSearchIndex([&](QMSearchIndex* opened) {
            ASSERT_NE(opened, nullptr);
            for (QMEntry* entry : { entries.harbour, entries.market })
                EXPECT_TRUE(opened->updateEntryWithID(entry->uuid(), entry->markdownText(), QString(), std::nullopt));
        });
        // Set before the first Ctrl+F of a test, so that the search controller is given this index
        // when the toolbar configures it.
        journalWindow->controller()->toolbar()->configureSearchController
            = [this](SearchPopoverViewController* search) {
                  search->setSearchIndexQueue(searchIndex);
                  // Answers that no rebuild is going on, so the search has no reason to wait for
                  // one.
                  search->indexIsRebuilding = [] { return false; };
              };
    }

    // Declared first and therefore destroyed last: the entries, the index queue and the window
    // declared after it are gone before the store is.
    SharedStore store;
    Entries entries;
    std::shared_ptr<QMSearchIndexQueue> searchIndex;
    std::unique_ptr<QMXJournalWindow> journalWindow;
    // Borrowed from the window, like the timeline: set in SetUp and not to be used once TearDown
    // has closed it.
    JournalWindowRootViewController* root = nullptr;
    QMXTimeLineViewController* timeline = nullptr;
};

// Goes through three ways into editing on the same entry, one after another. Each round starts in
// reading mode with the list focused, adds its words at the end and leaves with Ctrl+Return, so
// the text grows: "The tide was out" ends as "The tide was out with gulls and herons then rain".
TEST_F(KeyboardWindow, an_entry_already_written_is_edited_from_the_list_with_keys_alone)
{
    // startEditing returns false when its way could not be carried out; whether editing really
    // began is checked afterwards, in the same manner for every case.
    struct Case {
        const char* name;
        std::function<bool(KeyboardWindow&)> startEditing;
        const char* words;
    };
    const Case cases[] = {
        { "Ctrl+Return", [](KeyboardWindow&) { return pressKeys(QStringLiteral("ctrl+Return")); }, " with gulls" },
        { "Edit > Edit Entry by its letters",
            [](KeyboardWindow& test) {
                if (!pressKeys(QStringLiteral("alt+e")))
                    return false;
                // The items are matched by the title as shown, while the letter to press comes
                // from the raw text, which carries the mnemonic.
                QMenu* edit = test.openMenu();
                for (QAction* item : edit ? edit->actions() : QList<QAction*>()) {
                    if (platform::titleAsShown(item->text()) == QStringLiteral("Edit Entry")) {
                        // Made lower case so that the plain key is pressed, without Shift. An item
                        // with no letter gives false here and ends the case.
                        const QChar letter = platform::mnemonicOf(item->text());
                        return !letter.isNull() && pressKeys(QString(letter.toLower()));
                    }
                }
                ADD_FAILURE() << "no Edit Entry item in the Edit menu";
                return false;
            },
            " and herons" },
        { "Tab to the header's Edit button, Space",
            [](KeyboardWindow& test) {
                // The focus is looked at before each press, so twelve turns find a button up to
                // eleven Tabs from the list.
                for (int press = 0; press < 12; ++press) {
                    if (QApplication::focusWidget()
                        == test.display()->view()->findChild<QWidget*>(QStringLiteral("editButton")))
                        return pressKeys(QStringLiteral("space"));
                    // Remembered so that the next turn looks at the focus after it has moved. The
                    // wait's result is ignored, as a Tab that moves nothing only uses up a turn.
                    const QWidget* before = QApplication::focusWidget();
                    pressKeys(QStringLiteral("Tab"));
                    (void)waitUntil([&] { return QApplication::focusWidget() != before; });
                }
                ADD_FAILURE() << "Tab never reached the Edit button";
                return false;
            },
            " then rain" },
    };
    // Collects the words of all rounds, because no round undoes the one before.
    QString expected = harbourText;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(selectInList(entries.harbour));
        // Every way must start from reading mode; in editing mode Ctrl+Return would leave editing
        // instead of starting it.
        ASSERT_EQ(display()->displayMode(), QMXEntryDisplayModeReading);
        ASSERT_TRUE(c.startEditing(*this));
        ASSERT_TRUE(waitUntil([&] {
            return display()->displayMode() == QMXEntryDisplayModeEditing && focusIsInEditor();
        })) << "mode "
            << display()->displayMode();
        // The menu item says what it does now.
        ASSERT_TRUE(pressKeys(QStringLiteral("alt+e")));
        QStringList editItems = titlesOf(openMenu());
        ASSERT_TRUE(closeMenu());
        EXPECT_TRUE(editItems.contains(QStringLiteral("Done Editing"))) << editItems.join(u',').toStdString();
        EXPECT_FALSE(editItems.contains(QStringLiteral("Edit Entry")));
        // A second Escape leaves the menu bar, which gives the keys back.
        if (qobject_cast<QMenuBar*>(QApplication::focusWidget())) {
            ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
        }
        // Leaving the menu gives the focus back a little later, and Ctrl+End pressed before that
        // would not reach the text.
        ASSERT_TRUE(waitUntil([&] { return focusIsInEditor(); }));
        // Moves the caret behind the last word; typed anywhere else, the words would not match the
        // expected text.
        ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+End")));
        ASSERT_TRUE(typeText(QString::fromLatin1(c.words)));
        // Done: the same key leaves editing and the text is the entry's.
        ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+Return")));
        ASSERT_TRUE(waitUntil([&] { return display()->displayMode() == QMXEntryDisplayModeReading; }));
        expected += QString::fromLatin1(c.words);
        // The mode can change before the text reaches the entry, so the entry is polled and not
        // read once.
        EXPECT_TRUE(waitUntil([&] { return entries.harbour->markdownText().contains(QString::fromLatin1(c.words)); }))
            << entries.harbour->markdownText().toStdString();
    }
    // The whole text is compared, so lost or doubled words from any round show up. Blank space at
    // the ends is ignored.
    EXPECT_EQ(entries.harbour->markdownText().trimmed(), expected);
}

// Walks twice. With an entry selected it collects the names of the buttons Tab reaches in the
// detail side; with none selected it looks for the journal's menu button. Both walks use real Tab
// presses and read the focus as a screen reader would.
TEST_F(KeyboardWindow, tab_walks_the_entrys_header_and_foot_bar_as_named_push_buttons)
{
    ASSERT_NO_FATAL_FAILURE(selectInList(entries.harbour));
    QStringList reached;
    bool contentMenuOpened = false;
    // Twenty presses are the upper limit; the walk normally ends when the focus comes to the
    // sidebar.
    for (int press = 0; press < 20; ++press) {
        const QWidget* before = QApplication::focusWidget();
        ASSERT_TRUE(pressKeys(QStringLiteral("Tab")));
        (void)waitUntil([&] { return QApplication::focusWidget() != before; });
        // Read after the wait, so that it describes the widget the Tab led to and not the one it
        // left.
        const auto [name, role] = focusAsRead();
        if (root->sideMenuViewController()->view()->isAncestorOf(QApplication::focusWidget()))
            break;
        // Stops outside the detail side, such as those in the list, are passed over without being
        // recorded.
        if (!root->detailController()->view()->isAncestorOf(QApplication::focusWidget()))
            continue;
        // Only controls with the button role are recorded, so one that has the right name but
        // another role is later reported as not reached.
        if (role == QAccessible::Button)
            reached.append(name);
        // The flag limits this to one opening, should Tab come to the same button twice.
        if (name == QStringLiteral("Add to Entry") && !contentMenuOpened) {
            // Space presses it as a click does: its menu opens.
            ASSERT_TRUE(pressKeys(QStringLiteral("space")));
            QMenu* menu = openMenu();
            contentMenuOpened = menu != nullptr;
            EXPECT_FALSE(titlesOf(menu).isEmpty());
            // The menu has to be gone before the next Tab, which would otherwise move inside it.
            ASSERT_TRUE(closeMenu());
        }
    }
    // Neither the order nor extra buttons matter here; only that these five were reached.
    for (const char* name : { "Edit", "Add to Entry", "Tags", "Journal", "Word Count" })
        EXPECT_TRUE(reached.contains(QString::fromLatin1(name)))
            << name << " not reached: " << reached.join(u',').toStdString();
    EXPECT_TRUE(contentMenuOpened) << "Space on Add to Entry opened no menu";

    // With no entry chosen the journal's summary shows: Tab from the list
    // reaches its "…" menu, and Space opens it.
    root->selection()->selectEntries({});
    InteractionTableView* table = timeline->table();
    table->setFocus(Qt::OtherFocusReason);
    // Both conditions count: the walk has to start from the list, and the summary shows only with
    // nothing selected.
    ASSERT_TRUE(waitUntil([&] { return table->hasFocus() && root->selectedEntries().isEmpty(); }));
    bool journalMenuOpened = false;
    // Ends as soon as the menu has opened, or after six Tabs.
    for (int press = 0; press < 6 && !journalMenuOpened; ++press) {
        const QWidget* before = QApplication::focusWidget();
        ASSERT_TRUE(pressKeys(QStringLiteral("Tab")));
        (void)waitUntil([&] { return QApplication::focusWidget() != before; });
        const auto [name, role] = focusAsRead();
        if (name != QStringLiteral("Journal Menu"))
            continue;
        EXPECT_EQ(role, QAccessible::Button);
        ASSERT_TRUE(pressKeys(QStringLiteral("space")));
        // A missing menu gives no titles, so the flag stays false and the check after the loop
        // reports it.
        journalMenuOpened = !titlesOf(openMenu()).isEmpty();
        ASSERT_TRUE(closeMenu());
    }
    EXPECT_TRUE(journalMenuOpened) << "Tab and Space never opened the journal's menu";
}

// The right click sets the standard: its titles are noted first, then each key has to open a menu
// with the same titles in the same order. This is done for a timeline row and for a journal in the
// sidebar.
TEST_F(KeyboardWindow, shift_f10_and_the_menu_key_open_the_menu_a_right_click_opens)
{
    // focusItem puts the keyboard on the item and returns the widget that should hold it, or null
    // when the item is not found. itemOnScreen gives the point for the mouse.
    struct Case {
        const char* name;
        std::function<QWidget*(KeyboardWindow&)> focusItem;
        std::function<QPoint(KeyboardWindow&)> itemOnScreen;
    };
    const Case cases[] = {
        { "a timeline row",
            [](KeyboardWindow& test) -> QWidget* {
                test.selectInList(test.entries.harbour);
                return test.timeline->table();
            },
            [](KeyboardWindow& test) {
                InteractionTableView* table = test.timeline->table();
                const QRect row = table->visualRect(
                    table->model()->index(test.timeline->model()->rowOfEntry(test.entries.harbour), 0));
                // 80 pixels in from the row's left edge and at half its height, mapped from the
                // viewport because the row's rectangle is measured there.
                return table->viewport()->mapToGlobal(QPoint(row.left() + 80, row.center().y()));
            } },
        { "a journal of the sidebar",
            [](KeyboardWindow& test) -> QWidget* {
                QMXSideMenuTableView* table = test.root->sideMenuViewController()->sideMenuTableView();
                for (int row = 0; row < table->numberOfRows(); ++row) {
                    // The cast gives null for rows that are not journal cells, so other kinds of
                    // rows are skipped.
                    auto* cell = qobject_cast<QMXSideMenuJournalCellView*>(table->cellAtRow(row));
                    if (cell && cell->journal() == test.entries.journal) {
                        // Moves the current row to the journal without touching the selection, so
                        // the keys have a row to open a menu for.
                        table->selectionModel()->setCurrentIndex(
                            table->model()->index(row, 0), QItemSelectionModel::NoUpdate);
                        table->setFocus(Qt::OtherFocusReason);
                        return table;
                    }
                }
                return nullptr;
            },
            [](KeyboardWindow& test) {
                QMXSideMenuTableView* table = test.root->sideMenuViewController()->sideMenuTableView();
                for (int row = 0; row < table->numberOfRows(); ++row) {
                    auto* cell = qobject_cast<QMXSideMenuJournalCellView*>(table->cellAtRow(row));
                    if (cell && cell->journal() == test.entries.journal)
                        return cell->mapToGlobal(cell->rect().center());
                }
                // A null point stands for a journal that was not found, and the loop below asserts
                // against it before clicking.
                return QPoint();
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint onScreen = c.itemOnScreen(*this);
        ASSERT_FALSE(onScreen.isNull());
        // Button 3 is the right button in X's numbering.
        ASSERT_TRUE(platform::uitest::pressAtWhenReady(onScreen, { .button = 3 }));
        // The titles are copied out while the menu is open, as the comparison happens after it is
        // closed.
        const QStringList byMouse = titlesOf(openMenu());
        ASSERT_FALSE(byMouse.isEmpty()) << "the right click opened no menu";
        ASSERT_TRUE(closeMenu());
        for (const char* key : { "shift+F10", "Menu" }) {
            SCOPED_TRACE(key);
            // Called again for each key, because the menu just closed may have left the focus or
            // the current row elsewhere.
            QWidget* focused = c.focusItem(*this);
            ASSERT_NE(focused, nullptr);
            ASSERT_TRUE(waitUntil([&] { return focused->hasFocus(); }));
            ASSERT_TRUE(pressKeys(QString::fromLatin1(key)));
            // A key that opens nothing gives an empty list, which cannot equal the mouse's,
            // already known not to be empty.
            EXPECT_EQ(titlesOf(openMenu()), byMouse);
            ASSERT_TRUE(closeMenu());
        }
    }
}

// Opens every menu of the bar with its own letter, then goes through its items and submenus and
// notes each item's path. Letters have to be unique within one menu, and on the bar, but may be
// used again in another menu.
TEST_F(KeyboardWindow, every_item_of_every_menu_has_an_underlined_letter_of_its_own)
{
    // With an entry selected, the menus are read in the state they have when there is an entry to
    // act on.
    ASSERT_NO_FATAL_FAILURE(selectInList(entries.harbour));
    auto* bar = static_cast<platform::Window*>(window())->menuBar();
    QStringList seen;
    // A menu as it opens, then its submenus as they would open.
    std::function<void(QMenu*, const QString&)> check = [&](QMenu* menu, const QString& path) {
        // A fresh map for every call, so a submenu's letters are not held against those of its
        // parent.
        QMap<QChar, QString> letters;
        for (QAction* item : menu->actions()) {
            if (item->isSeparator() || !item->isVisible())
                continue;
            const QString where = path + QStringLiteral(" > ") + platform::titleAsShown(item->text());
            seen.append(where);
            const QChar letter = platform::mnemonicOf(item->text());
            EXPECT_FALSE(letter.isNull()) << where.toStdString() << " has no underlined letter";
            if (!letter.isNull()) {
                // When a letter is taken twice the message names the item that had it before. The
                // later item then replaces it in the map, so a third one is reported against the
                // second.
                EXPECT_FALSE(letters.contains(letter))
                    << where.toStdString() << " takes " << QString(letter).toStdString() << " of "
                    << letters.value(letter).toStdString();
                letters.insert(letter, platform::titleAsShown(item->text()));
            }
            if (QMenu* submenu = item->menu()) {
                // Submenus are not opened on screen. The signal is sent by hand so that one that
                // fills or updates itself on opening does so before its items are read, and
                // aboutToHide afterwards completes the pair.
                emit submenu->aboutToShow();
                check(submenu, where);
                emit submenu->aboutToHide();
            }
        }
    };
    QSet<QChar> barLetters;
    for (QAction* top : bar->actions()) {
        QMenu* menu = top->menu();
        if (!menu || !top->isVisible())
            continue;
        const QChar letter = platform::mnemonicOf(top->text());
        // Fatal, because without a letter the key press below would have nothing to send.
        ASSERT_FALSE(letter.isNull()) << top->text().toStdString();
        EXPECT_FALSE(barLetters.contains(letter)) << top->text().toStdString();
        barLetters.insert(letter);
        // Opened with its own letter, as a user opens it.
        ASSERT_TRUE(pressKeys(QStringLiteral("alt+") + QString(letter.toLower())));
        // Comparing the pointer shows that the letter opened this very menu and not another with
        // the same letter.
        ASSERT_EQ(openMenu(), menu) << top->text().toStdString();
        check(menu, platform::titleAsShown(top->text()));
        ASSERT_TRUE(closeMenu());
    }
    // Guards against a walk that finds few or no items, in which case none of the checks inside it
    // would have said anything.
    EXPECT_GT(seen.size(), 40) << seen.join(u'\n').toStdString();
    EXPECT_EQ(seen.filter(QStringLiteral("Help > Keyboard Shortcuts")).size(), 1) << seen.join(u'\n').toStdString();

    // A letter chooses its item: Edit > Edit Entry starts editing.
    ASSERT_TRUE(pressKeys(QStringLiteral("alt+e")));
    QMenu* edit = openMenu();
    ASSERT_NE(edit, nullptr);
    // Stays null when the menu has no such item, which the assertion after the loop catches.
    QChar editEntry;
    for (QAction* item : edit->actions()) {
        if (platform::titleAsShown(item->text()) == QStringLiteral("Edit Entry"))
            editEntry = platform::mnemonicOf(item->text());
    }
    ASSERT_FALSE(editEntry.isNull());
    ASSERT_TRUE(pressKeys(QString(editEntry.toLower())));
    EXPECT_TRUE(waitUntil([&] { return display()->displayMode() == QMXEntryDisplayModeEditing; }));
}

// Searches for a word that only the harbour entry has, then checks the names in the open popover
// and the text its row offers to a screen reader, both from the model and from the accessible
// tree.
TEST_F(KeyboardWindow, the_search_popover_names_its_field_and_results_and_reads_an_entrys_words)
{
    // Comes before Ctrl+F, as the index is handed over when the search controller is configured.
    ASSERT_NO_FATAL_FAILURE(searchAnIndexOfBothEntries());
    QMXMainToolbar* toolbar = journalWindow->controller()->toolbar();
    // The market entry is selected, so the harbour entry in the results comes from the search and
    // not from the selection.
    ASSERT_NO_FATAL_FAILURE(selectInList(entries.market));

    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+f")));
    ASSERT_TRUE(waitUntil([&] { return toolbar->searchPopover() && toolbar->searchPopover()->isShown(); }));
    SearchPopoverViewController* search = toolbar->searchController();
    ASSERT_TRUE(waitUntil([&] { return search->searchField()->hasFocus(); }));
    ASSERT_TRUE(typeText(QStringLiteral("tide")));
    // Stays -1 until the results hold the harbour entry; the same number is later used as the row
    // in the list's model.
    int harbourRow = -1;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (int row = 0; row < search->searchResults().size(); ++row) {
                if (search->searchResults()[row].entry() == entries.harbour)
                    harbourRow = row;
            }
            return harbourRow >= 0 && search->tableView()->isVisible();
        },
        20000));

    QWidget* popover = toolbar->searchPopover()->popoverWindow();
    // Compared with an empty list, and not merely tested for emptiness, so that a failure prints
    // the controls that have no name.
    EXPECT_EQ(platform::uitest::unnamedAccessibleControlsOf(popover), QStringList());
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(search->searchField());
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->text(QAccessible::Name).isEmpty());
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(search->tableView());
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->text(QAccessible::Name).isEmpty());
    // The row reads the entry's words, not only its date, once its excerpt
    // (read from the store after the rows are shown) has come.
    QString read;
    // The text is kept from the last turn of the wait, so the checks below and the failure message
    // use what was actually read.
    EXPECT_TRUE(waitUntil([&] {
        read = search->tableView()->model()->index(harbourRow, 0).data(Qt::AccessibleTextRole).toString();
        return read.contains(QStringLiteral("tide"));
    })) << read.toStdString();
    EXPECT_TRUE(read.contains(SearchPopoverViewController::dateTextForEntry(entries.harbour))) << read.toStdString();
    // The model's text alone does not show that a reader gets it; one control in the list's
    // accessible tree has to carry exactly the same text as its name.
    bool rowRead = false;
    for (const platform::uitest::AccessibleControl& control :
        platform::uitest::accessibleControlsOf(search->tableView()))
        rowRead = rowRead || control.name == read;
    EXPECT_TRUE(rowRead) << "no row of the list reads " << read.toStdString();
    ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
}

} // namespace keyboard_only_window_test

namespace keyboard_only_window_test {

// Whether the store file has the entry in the Trash (none when it is not there).
std::optional<bool> storedInTrash(const QString& uuid)
{
    // Opens the store file a second time, read-only and with a model of its own, so the answer
    // comes from what has been saved and not from the objects the window holds in memory.
    auto opened = QMDataModel::prepareReadOnlyBaseContextWithStoreURL(QMDataModel::sharedDataModel()->storeURL());
    if (!opened)
        return std::nullopt;
    const std::shared_ptr<QMDataModel> model = *opened;
    std::optional<bool> inTrash;
    if (QMEntry* entry = QMEntryQueries::entryForUUID(uuid, model->mainContext()))
        inTrash = entry->inTrashJournal();
    // The answer is a plain value by now, so the model can be closed before returning. Every call
    // opens and closes one, so it can be used for polling.
    model->tearDown();
    return inTrash;
}

// Follows one entry into the Trash and back, checking the object in memory first and then the
// store file. Undo has to bring back the journal the entry had, not merely take it out of the
// Trash.
TEST_F(KeyboardWindow, an_entry_sent_to_the_trash_with_delete_comes_back_with_ctrl_z)
{
    const QString uuid = entries.harbour->uuid();
    ASSERT_NO_FATAL_FAILURE(selectInList(entries.harbour));
    ASSERT_TRUE(pressKeys(QStringLiteral("Delete")));
    // The first trash asks once; Return takes its default, Move to Trash.
    // Asking once the alert has the keyboard: a key pressed before that
    // still goes to the window beneath.
    const auto asking = [] {
        // The alert is looked for among all widgets because the test has no pointer to it. Being
        // active is part of the condition, as Return has to go to it.
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* alert = qobject_cast<QMXDeleteEntriesConfirmationAlert*>(widget);
                alert && alert->isVisible() && alert->isActiveWindow())
                return true;
        return false;
    };
    // Either outcome ends the wait, since the question may be left out and the entry trashed at
    // once.
    ASSERT_TRUE(waitUntil([&] { return asking() || entries.harbour->inTrashJournal(); })) << "Delete did nothing";
    if (asking()) {
        ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
    }
    ASSERT_TRUE(waitUntil([&] { return entries.harbour->inTrashJournal(); })) << "Delete did not trash the entry";
    // An empty optional equals neither true nor false, so an entry missing from the file satisfies
    // neither this wait nor the one after the undo.
    ASSERT_TRUE(waitUntil([&] { return storedInTrash(uuid) == true; }));

    // Inside the editor Ctrl+Z could be taken as undoing text, so the key is pressed only once the
    // focus is known to be elsewhere.
    ASSERT_TRUE(waitUntil([&] { return timeline->table()->hasFocus() || !focusIsInEditor(); }));
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+z")));
    // Memory comes first: the store file and the list are asked afterwards, each with a wait of
    // its own, since they may follow later.
    ASSERT_TRUE(waitUntil([&] { return !entries.harbour->inTrashJournal(); })) << "Ctrl+Z did not bring the entry back";
    EXPECT_EQ(entries.harbour->journal(), entries.journal);
    EXPECT_TRUE(waitUntil([&] { return storedInTrash(uuid) == false; })) << "the store file still has it in the Trash";
    EXPECT_TRUE(waitUntil([&] { return timeline->model()->rowOfEntry(entries.harbour) >= 0; })) << "not listed again";
}

} // namespace keyboard_only_window_test

namespace keyboard_only_window_test {

TEST_F(KeyboardWindow, f11_toggles_the_full_screen_and_ctrl_w_closes_the_journal_window)
{
    ASSERT_NO_FATAL_FAILURE(selectInList(entries.market));
    ASSERT_TRUE(pressKeys(QStringLiteral("F11")));
    EXPECT_TRUE(waitUntil([&] { return window()->isFullScreen(); })) << "F11 did not make the window full screen";
    ASSERT_TRUE(pressKeys(QStringLiteral("F11")));
    EXPECT_TRUE(waitUntil([&] { return !window()->isFullScreen(); })) << "F11 again did not end the full screen";
    // Leaving the full screen can cost the window its activation for a moment, and Ctrl+W has to
    // arrive at this window.
    ASSERT_TRUE(waitUntil([&] { return window()->isActiveWindow(); }));
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+w")));
    EXPECT_TRUE(waitUntil([&] { return !window()->isVisible(); })) << "Ctrl+W did not close the journal window";
}

// Compares one pixel at the list's edge with the palette's highlight colour, first while the
// sidebar has the focus and then while the list has it. Afterwards Down has to select the first
// row that can be selected.
TEST_F(KeyboardWindow, a_focused_timeline_shows_its_ring_and_down_selects_the_first_row)
{
    InteractionTableView* table = timeline->table();
    // Nothing selected: only the ring can show that the list has the keys.
    root->selection()->selectEntries({});
    // A selected row could be painted in the highlight colour as well and be mistaken for the
    // ring.
    ASSERT_TRUE(waitUntil([&] { return table->selectionModel() && !table->selectionModel()->hasSelection(); }));
    const QColor highlight = table->palette().color(QPalette::Active, QPalette::Highlight);
    // Draws the viewport anew on each call and takes the middle pixel of its top line, where the
    // ring runs. For a picture 300 wide that is (150, 0).
    const auto edgeColour = [&] {
        const QImage picture = table->viewport()->grab().toImage();
        return picture.pixelColor(picture.width() / 2, 0);
    };
    auto* sidebar = window()->findChild<QMXSideMenuTableView*>();
    ASSERT_TRUE(sidebar);
    // The focus is moved away first, so the comparison has a picture of the list without its ring.
    sidebar->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(waitUntil([&] { return sidebar->hasFocus(); }));
    EXPECT_NE(edgeColour(), highlight) << "an unfocused list draws no ring";
    // Given as a Tab would give it, since a widget can treat focus that comes from the keyboard
    // differently.
    table->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return table->hasFocus(); }));
    EXPECT_TRUE(waitUntil([&] { return edgeColour() == highlight; })) << "the focused list draws no ring";
    const platform::uitest::Screenshot shot = platform::uitest::settledScreenshotOfWindow(
        window(), QStringLiteral("journal-window"), QStringLiteral("focused-timeline-ring"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    ASSERT_TRUE(pressKeys(QStringLiteral("Down")));
    int first = -1;
    // Rows that cannot be selected are passed over: if row 0 is such a row and row 1 is not, first
    // becomes 1 and the loop ends.
    for (int row = 0; row < table->model()->rowCount() && first < 0; ++row) {
        if (table->model()->index(row, 0).flags() & Qt::ItemIsSelectable)
            first = row;
    }
    ASSERT_GE(first, 0);
    EXPECT_TRUE(waitUntil([&] { return table->selectedRow() == first; })) << "Down did not select the first row";
}

// Sets a filter through the search field and lifts it again by emptying the field. The market
// entry is the one to watch: it does not contain "tide", so it leaves the list with the filter and
// has to return without it.
TEST_F(KeyboardWindow, an_emptied_search_field_lifts_the_keyword_filter_it_set)
{
    ASSERT_NO_FATAL_FAILURE(searchAnIndexOfBothEntries());
    QMXMainToolbar* toolbar = journalWindow->controller()->toolbar();
    ASSERT_NO_FATAL_FAILURE(selectInList(entries.market));
    // Held for the whole test, so the keyword can be read both while the filter applies and after
    // it is lifted.
    const std::shared_ptr<QMFilteredEntriesCriteria> criteria = journalWindow->controller()->criteria();

    // Ctrl+F, a word and Return: the list keeps the matches only.
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+f")));
    ASSERT_TRUE(waitUntil([&] { return toolbar->searchPopover() && toolbar->searchPopover()->isShown(); }));
    SearchPopoverViewController* search = toolbar->searchController();
    ASSERT_TRUE(waitUntil([&] { return search->searchField()->hasFocus(); }));
    ASSERT_TRUE(typeText(QStringLiteral("tide")));
    // Return is pressed only when there are results, so that it acts on a finished search.
    ASSERT_TRUE(waitUntil([&] { return !search->searchResults().isEmpty(); }, 20000));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
    ASSERT_TRUE(waitUntil([&] { return timeline->model()->rowOfEntry(entries.market) < 0; }))
        << "the search filter was not applied";
    ASSERT_FALSE(criteria->searchKeyword().isEmpty());

    // The field emptied with the keys: every entry is listed again, no keyword left.
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+f")));
    // The popover may be shown before its field has the keyboard, and the next keys are meant for
    // the field.
    ASSERT_TRUE(waitUntil([&] { return toolbar->searchPopover()->isShown() && search->searchField()->hasFocus(); }));
    // Selects the field's text, so that a single BackSpace empties it whatever its length.
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+a")));
    ASSERT_TRUE(pressKeys(QStringLiteral("BackSpace")));
    EXPECT_TRUE(waitUntil([&] { return search->searchField()->text().isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] {
        return timeline->model()->rowOfEntry(entries.market) >= 0
            && timeline->model()->rowOfEntry(entries.harbour) >= 0;
    })) << "the list stayed narrowed by a search the field no longer shows";
    // The list alone is not enough: the criteria must hold no keyword and no set of matches
    // either. The set has to be absent, as an empty one would still be a value.
    EXPECT_TRUE(criteria->searchKeyword().isEmpty());
    EXPECT_FALSE(criteria->entriesMatchingSearch().has_value());
    ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
}

} // namespace keyboard_only_window_test

namespace keyboard_only_window_test {

// Checks two uses of selecting everything: Ctrl+A in the list, and the search field selecting its
// old words by itself when the popover opens again.
TEST_F(KeyboardWindow, ctrl_a_in_the_list_selects_every_entry_and_a_search_opened_again_is_replaced_by_typing)
{
    ASSERT_NO_FATAL_FAILURE(selectInList(entries.market));
    // Gathered from the rows as they are listed. Rows without an entry give null and are left out,
    // and a set is used because the order of the selection does not matter.
    QSet<QMEntry*> listed;
    for (int row = 0; row < timeline->model()->rowCount(); ++row) {
        if (QMEntry* entry = timeline->model()->entryAtRow(row))
            listed.insert(entry);
    }
    // Makes sure that both entries are there; with a single one, selecting all would look the same
    // as the selection made above.
    ASSERT_GE(listed.size(), 2);
    ASSERT_TRUE(waitUntil([&] { return timeline->table()->hasFocus(); }));
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+a")));
    EXPECT_TRUE(waitUntil([&] {
        const QList<QMEntry*> selected = root->selectedEntries();
        return QSet<QMEntry*>(selected.begin(), selected.end()) == listed;
    })) << "selected "
        << root->selectedEntries().size() << " of " << listed.size();

    // This part looks only at the field's text and waits for no results, so it does without an
    // index of its own.
    QMXMainToolbar* toolbar = journalWindow->controller()->toolbar();
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+f")));
    ASSERT_TRUE(waitUntil([&] { return toolbar->searchPopover() && toolbar->searchPopover()->isShown(); }));
    SearchPopoverViewController* search = toolbar->searchController();
    ASSERT_TRUE(waitUntil([&] { return search->searchField()->hasFocus(); }));
    ASSERT_TRUE(typeText(QStringLiteral("tide")));
    ASSERT_TRUE(waitUntil([&] { return search->searchField()->text() == QStringLiteral("tide"); }));
    ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
    // The popover has to be seen closed, or the wait after the next Ctrl+F could be satisfied by
    // the one still open.
    ASSERT_TRUE(waitUntil([&] { return !toolbar->searchPopover()->isShown(); }));
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+f")));
    ASSERT_TRUE(waitUntil([&] { return toolbar->searchPopover()->isShown() && search->searchField()->hasFocus(); }));
    ASSERT_TRUE(typeText(QStringLiteral("market")));
    // Had the old word been kept unselected, the field would hold both words, for example
    // "tidemarket".
    EXPECT_TRUE(waitUntil([&] { return search->searchField()->text() == QStringLiteral("market"); }))
        << "the field reads " << search->searchField()->text().toStdString();
    ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
}

} // namespace keyboard_only_window_test
