// The main menu and the delegate's commands: validation by lock, readiness
// and window state, the File menu's swapped new-entry items, the template
// submenu and its entries, font sizes, the Import and Export submenus, the
// web links and the two one-time alerts, the helper offer as the launch
// brings it up.

#include "Quillmark/Windows/tests/FakeManagedWindows.h"

#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/Shell/QMXAppCommands.h"
#include "Quillmark/Shell/QMXMainMenu.h"
#include "Quillmark/Shell/QMXWebBrowserCheck.h"
#include "Quillmark/Shell/QMXWebLinks.h"
#include "Quillmark/Shell/QuillmarkAppDelegate.h"
#include "Quillmark/tests/HelperOfferAnswered.h"

#include "QMXKit/EntryActions/QMXMenuShareEntry.h"
#include "QMXKit/Locking/QMXAppLockingManager.h"
#include "QMXKit/Locking/QMXAppPasscodeManager.h"
#include "QMXKit/Locking/tests/TurnableLockingManager.h"
#include "QMXKit/Preferences/QMXPrefs.h"
#include "QMXKit/Reminders/RemindersManager.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/sync/Encryption/Keychain/QMAppLockingPassword.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/Model/tests/QMRecordingAppPlatform.h"
#include "core/entities/Tags/QMTag.h"
#include "core/entities/Templates/QMTemplate.h"

#include "platform/ui/Alert.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/KeyBindings.h"
#include "platform/ui/text/Mnemonics.h"
#include "platform/testsupport/TestHome.h"
#include "platform/ui/ResponderChain.h"
#include "platform/ui/CommandStrip.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

namespace {

using platform::CommandRouter;

// Gives the items' texts as a reader sees them, so an expected list needs no mnemonic marks.
// Separators are left out, which means a position in this list can differ from the position in
// menu->actions().
QStringList titlesOf(const QMenu* menu)
{
    QStringList titles;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            titles.append(platform::titleAsShown(action->text()));
    }
    return titles;
}

// Compares the raw title, mnemonic mark included, so callers ask for "&File" and not "File". Only
// the bar's own children are searched, so a submenu is not found this way; those are looked up by
// object name. Gives null when no title matches.
QMenu* menuTitled(const QMenuBar& bar, const QString& title)
{
    for (QMenu* menu : bar.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (menu->title() == title)
            return menu;
    }
    return nullptr;
}

// Runs the menu's about-to-show work (its updates, then the validation).
void openMenu(QMenu* menu)
{
    // The signal is invoked by name and the menu is never put on screen. Everything connected to
    // it in this thread has run by the time the call returns, so a test can read titles, commands
    // and enabled states on the next line.
    QMetaObject::invokeMethod(menu, "aboutToShow");
}

// Runs the real delegate and window manager over fake windows and a test store. What would leave
// the program (web pages, alerts, the agent, reminders) goes through hooks that append to opened,
// alerts and events. A test either reads those lists or puts its own hook in place before it acts.
class QMXMainMenuTest : public ::testing::Test {
protected:
    QMXMainMenuTest()
        : manager(&lock)
        , delegate(manager)
    {
        useFakeWindows(manager, store.mainContext(), log, std::make_shared<bool>(true));
        // The window manager learns through these two functions whether the delegate is ready, and
        // hands it blocks to run once it is. Until launch() has run, the delegate therefore counts
        // as not ready, which the unready validation cases depend on.
        manager.setReadiness({ [this] { return delegate.isReady(); },
            [this](std::function<void()> block) { delegate.executeBlockWhenReady(std::move(block)); } });
        // Puts the delegate in the responder chain as the application's delegate, so that commands
        // sent through the shared router can reach it without a real application. The destructor
        // takes it out again.
        platform::ResponderChain::setApplicationDelegate(&delegate);
        commands = QMXAppCommands::of(&delegate);
        QMXAppCommands::Hooks& hooks = commands->hooks();
        hooks.mainContext = [this] { return &store.mainContext(); };
        hooks.openWebPage = [this](const QUrl& url) { opened.append(url.toString()); };
        // No alert is shown here: the message is recorded and alertAnswer is returned at once as
        // the button chosen. Tests of keys and focus replace this hook with one that really shows
        // the alert.
        hooks.runAlert = [this](platform::Alert& alert) {
            alerts.append(alert.messageText());
            return alertAnswer;
        };
        hooks.refreshAgentStatus = [this] { events.append(QStringLiteral("refresh agent")); };
        // The flag is written as a number, so switching reminders on records "reminders 1". The
        // tests compare that exact text.
        hooks.setRemindersEnabled = [this](bool on) { events.append(QStringLiteral("reminders %1").arg(on)); };
        QMXPrefs& prefs = QMXPrefs::sharedPrefs();
        // The preferences are one shared object that outlives each test, so the values the tests
        // lean on are set again here. Otherwise the result of one test would depend on which ran
        // before it.
        prefs.setShouldOpenEntryInNewWindow(false);
        // The launch's own offer is asked only where a test asks for it.
        prefs.setHaveAskedToStartAgentAtLogin(true);
        prefs.setHasCheckedForRestrictedJournalWarning(false);
        prefs.setAddLocationAutomatically(false);
    }

    // The delegate is a member and dies with the fixture, while the chain is global. Without this
    // the chain would keep a pointer to a destroyed delegate.
    ~QMXMainMenuTest() override { platform::ResponderChain::setApplicationDelegate(nullptr); }

    // Takes the delegate through its start with an empty set of launch steps, then waits until the
    // main window is loaded, for 5000 ms at most. A failed ASSERT here leaves only this helper;
    // the calling test goes on with the failure recorded.
    void launch()
    {
        delegate.setLaunchSteps({});
        delegate.applicationDidFinishLaunching();
        ASSERT_TRUE(QTest::qWaitFor([this] { return delegate.isMainWindowLoaded(); }, 5000));
    }

    // The identifier is built from the order, so order 2 gives "T2"; templates of one test need
    // different orders to stay apart. A null journal leaves the template without one. Nothing is
    // saved here: the caller saves the context when its templates are in place.
    QMTemplate* makeTemplate(const QString& title, int order, QMJournal* journal, const QStringList& tags)
    {
        QMTemplate* entryTemplate = QMTemplate::insertInManagedObjectContext(&store.mainContext());
        entryTemplate->setUuid(QStringLiteral("T%1").arg(order));
        entryTemplate->setTitle(title);
        entryTemplate->setOrderValue(order);
        entryTemplate->setTags(tags);
        entryTemplate->setRichTextJSON(QStringLiteral("{\"contents\":[]}"));
        if (journal)
            entryTemplate->setJournal(journal);
        return entryTemplate;
    }

    // The order of these members matters. The manager is built on the lock and the delegate on the
    // manager, and destruction runs the other way, so neither outlives what it was built on.
    QMTestStore store;
    TurnableLockingManager lock;
    QMXWindowManager manager;
    QuillmarkAppDelegate delegate;
    QMXAppCommands* commands = nullptr;
    std::shared_ptr<FakeWindowLog> log = std::make_shared<FakeWindowLog>();
    QStringList opened;
    QStringList alerts;
    QStringList events;
    // The response the recording hook gives. In the helper offer 1000 is yes and 1001 is no; in
    // other alerts 1001 stands for the button that copies the address or opens support.
    int alertAnswer = 1001;
};

// Needs no launch: the menus are complete as soon as populate() returns. The lists are compared
// whole, so an item added, removed or moved fails the test until the expected list is changed with
// it.
TEST_F(QMXMainMenuTest, holds_every_menu_with_its_commands)
{
    QMenuBar bar;
    QMXMainMenu::populate(&bar);
    const QList<QMenu*> menus = bar.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    QStringList menuTitles;
    // The raw titles are kept here, marks included, because menuTitled() finds the menus by
    // exactly these strings.
    for (const QMenu* menu : menus)
        menuTitles.append(menu->title());
    EXPECT_EQ(menuTitles, (QStringList { "&File", "&Edit", "F&ormat", "&View", "&Journal", "&Window", "&Help" }));
    EXPECT_EQ(titlesOf(menus[0]),
        (QStringList { "New Entry", "New Entry In New Window", "New Entry From Template", "New Entry In Journal",
            "New Journal…", "Import", "Export", "Print…", "Print Preview…", "Close", "Quit Quillmark" }));
    EXPECT_EQ(titlesOf(menus[1]),
        (QStringList {
            "Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All", "Edit Entry", "Find…", "Preferences…" }));
    EXPECT_EQ(titlesOf(menus[3]),
        (QStringList { "Hide Journals", "Show Command Strip", "Bigger Text", "Smaller Text", "Default Text Size",
            "Fonts…", "Full Screen" }));
    EXPECT_EQ(
        titlesOf(menus[4]), (QStringList { "Show Journal Window", "Sync Now", "Print Orders…", "Lock Quillmark" }));
    // Every link command of the menu, then Keyboard Shortcuts and About;
    // each title once.
    QStringList helpSelectors;
    QStringList helpTitles;
    for (const QAction* action : menus[6]->actions()) {
        if (!action->isSeparator()) {
            helpSelectors.append(CommandRouter::selectorOf(action));
            helpTitles.append(action->text());
        }
    }
    // Thirteen items come before Keyboard Shortcuts, which is why it stands at index 13 and About,
    // the last, at index 14. Stopping here on a wrong count keeps the fixed index below within the
    // list.
    ASSERT_EQ(helpSelectors.size(), 15);
    EXPECT_EQ(helpSelectors.at(13), QStringLiteral("showKeyboardShortcuts:"));
    EXPECT_EQ(helpSelectors.last(), QStringLiteral("orderFrontAboutWindow:"));
    // Checks both directions: a link marked for the Help menu must be there, and one not marked
    // must be missing.
    for (const QMXWebLinks::Link& link : QMXWebLinks::all())
        EXPECT_EQ(helpSelectors.contains(link.action), link.inHelpMenu) << link.action.toStdString();
    EXPECT_EQ(helpTitles.count(QStringLiteral("Keyboard Shortcuts")), 1);
    // removeDuplicates() returns how many strings it took out, so 0 means each title was unique.
    // It also changes the list, so the count of Keyboard Shortcuts has to be taken before it.
    EXPECT_EQ(helpTitles.removeDuplicates(), 0) << helpTitles.join(u',').toStdString();
}

// Finds an item by the command it sends and not by its title, so the key table below does not
// depend on wording. The first match wins, and null means that no item sends the command.
QAction* itemWithSelector(const QMenu* menu, const char* selector)
{
    for (QAction* action : menu->actions()) {
        if (CommandRouter::selectorOf(action) == QLatin1String(selector))
            return action;
    }
    return nullptr;
}

// Three checks on one populated bar: named items have the expected key, no key is used twice in
// any menu, and no menu key clashes with a binding of the text views.
TEST_F(QMXMainMenuTest, edit_and_format_items_carry_the_standard_commands_and_keys)
{
    QMenuBar bar;
    QMXMainMenu::populate(&bar);
    QMenu* edit = menuTitled(bar, QStringLiteral("&Edit"));
    QMenu* format = menuTitled(bar, QStringLiteral("F&ormat"));
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(format, nullptr);
    struct Item {
        QMenu* menu;
        const char* selector;
        QKeySequence keys;
    };
    // An empty key sequence is an expectation too: the item must be there and must have no
    // shortcut. The standard keys are asked from Qt, so the row for Redo, for example, holds
    // whatever the running platform uses.
    const Item items[] = {
        { edit, "undo:", QKeySequence(QKeySequence::Undo) },
        { edit, "redo:", QKeySequence(QKeySequence::Redo) },
        { edit, "cut:", QKeySequence(QKeySequence::Cut) },
        { edit, "copy:", QKeySequence(QKeySequence::Copy) },
        { edit, "paste:", QKeySequence(QKeySequence::Paste) },
        { edit, "selectAll:", QKeySequence(QKeySequence::SelectAll) },
        { edit, "delete:", QKeySequence() },
        { format, "doBold:", QKeySequence(QKeySequence::Bold) },
        { format, "doItalic:", QKeySequence(QKeySequence::Italic) },
        { format, "doHeader1:", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1) },
        { format, "doHeader6:", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_6) },
        { format, "doHighlight:", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H) },
        { format, "doList:", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_8) },
        { format, "doTask:", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_9) },
        { format, "doIndent:", QKeySequence(Qt::CTRL | Qt::Key_BracketRight) },
        { format, "doOutdent:", QKeySequence(Qt::CTRL | Qt::Key_BracketLeft) },
        { format, "removeFormatting:", QKeySequence(Qt::CTRL | Qt::Key_Backslash) },
        { format, "doQuoteBlock:", QKeySequence() },
        { format, "doRuleLine:", QKeySequence() },
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.selector);
        const QAction* action = itemWithSelector(item.menu, item.selector);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->shortcut(), item.keys);
    }
    // No key does two things in one window.
    QList<QKeySequence> seen;
    // Without the direct-children option the search goes down through the submenus, so their
    // shortcuts are compared with those of the top menus as well.
    for (const QMenu* menu : bar.findChildren<QMenu*>()) {
        for (const QAction* action : menu->actions()) {
            // Items without a key must be passed over. Two empty sequences are equal and would be
            // reported as a clash, and the first key combination read below needs a sequence that
            // is not empty.
            if (action->shortcut().isEmpty())
                continue;
            EXPECT_FALSE(seen.contains(action->shortcut())) << action->shortcut().toString().toStdString();
            seen.append(action->shortcut());
            // Nor in a text: a key the text views bind to another command
            // never reached the menu's (Ctrl+E made no code span).
            const QKeyCombination key = action->shortcut()[0];
            // A key the text views do not bind is free for the menu. If they do bind it, the
            // binding's first command must be the menu item's own, so that the key does the same
            // thing whether the view or the menu takes it.
            if (const platform::KeyBinding* bound
                = platform::KeyBindings::standard().find(key.key(), key.keyboardModifiers())) {
                EXPECT_EQ(bound->selectors.value(0), CommandRouter::selectorOf(action))
                    << action->shortcut().toString().toStdString() << " " << action->text().toStdString();
            }
        }
    }
    // With nothing that edits text in focus, nothing is offered.
    openMenu(format);
    for (const QAction* action : format->actions()) {
        if (!action->isSeparator()) {
            EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
        }
    }
}

// One row of the table: a command, the state to put the program in, and whether the router should
// then offer the command. The locking and sync flags are what the matching hooks will answer.
struct ValidationCase {
    const char* action;
    bool ready;
    bool locked;
    bool trashSelected;
    bool lockingEnabled;
    bool syncEnabled;
    bool expected;
};

// Each row sets the whole state again before it validates, so rows do not lean on each other, with
// one exception: readiness only goes from false to true. The unready rows must stay at the top of
// the table.
TEST_F(QMXMainMenuTest, validation_follows_lock_readiness_and_window_state)
{
    const ValidationCase cases[] = {
        { "handleNewEntry:", false, false, false, false, false, false },
        { "showHelpURL:", false, false, false, false, false, false },
        { "handleNewEntry:", true, false, false, false, false, true },
        { "handleNewEntry:", true, true, false, false, false, false },
        { "handleNewEntryInNewWindow:", true, false, true, false, false, true },
        { "handleNewEntryInNewWindow:", true, true, false, false, false, false },
        { "handleNewEntryWithTemplatesWithItem:", true, false, false, false, false, true },
        { "handleNewEntryWithTemplatesWithItem:", true, false, true, false, false, false },
        { "lockJournal:", true, false, false, false, false, false },
        { "lockJournal:", true, false, false, true, false, true },
        { "lockJournal:", true, true, false, true, false, false },
        { "sync:", true, false, false, false, false, false },
        { "sync:", true, false, false, false, true, true },
        { "sync:", true, true, false, false, true, false },
        { "increaseFontSize:", true, true, false, false, false, false },
        { "showHelpURL:", true, false, false, false, false, true },
        { "toggleSidebar:", true, false, false, false, false, true },
        // Its window does not exist yet, so the item stays greyed.
        { "orderFrontAboutWindow:", true, false, false, false, false, false },
        { "showPreferences:", true, false, false, false, false, false },
        { "terminate:", true, true, false, false, false, true },
    };
    CommandRouter& router = CommandRouter::shared();
    QMJournal* trash = QMJournal::trashJournalInContext(store.mainContext());
    bool launched = false;
    for (const ValidationCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.action << " ready " << c.ready << " locked " << c.locked << " trash "
                                        << c.trashSelected << " locking " << c.lockingEnabled << " sync "
                                        << c.syncEnabled);
        // The launch happens at the first row that needs it and only once, since nothing here
        // could bring the delegate back to the unready state.
        if (c.ready && !launched) {
            launch();
            launched = true;
        }
        ASSERT_EQ(delegate.isReady(), c.ready) << "the table lists the unready cases first";
        lock.setLocked(c.locked);
        // Before the launch there is no journal window, value(0) gives null and the selection is
        // skipped. Afterwards the selection is set in every row, an empty one included, so that
        // Trash does not stay selected from the row before.
        if (QMXManagedJournalWindow* first = manager.journalWindowControllers().value(0))
            first->setSelectedJournals(c.trashSelected ? QList<QMJournal*> { trash } : QList<QMJournal*> {});
        commands->hooks().lockingEnabled = [&c] { return c.lockingEnabled; };
        // Validation is what is tested, so locking and syncing are given bodies that do nothing.
        commands->hooks().lockApp = [] {};
        commands->hooks().syncEnabled = [&c] { return c.syncEnabled; };
        commands->hooks().syncNow = [] {};
        // Rows for one command differ by what decides it. With Trash selected, the template
        // command goes off while a new entry in a new window stays on; when locked, lockJournal:
        // goes off even with locking enabled, while terminate: is still offered.
        EXPECT_EQ(router.validate(QString::fromLatin1(c.action)), c.expected);
    }
    // The last row leaves the lock on, so it is opened first to see Import and Export allowed,
    // then closed to see them refused.
    lock.setLocked(false);
    EXPECT_TRUE(commands->exportImportEnabled());
    lock.setLocked(true);
    EXPECT_FALSE(commands->exportImportEnabled());
}

// The other tests supply their own lockingEnabled hook. This one borrows the application's, to
// show that the real hook follows the passcode manager's state.
TEST_F(QMXMainMenuTest, the_running_applications_lock_item_follows_the_password_setting)
{
    launch();
    const QMXAppCommands::Hooks running = QMXAppCommands::applicationHooks();
    ASSERT_TRUE(running.lockingEnabled) << "without the hook the item never turns on";
    // Only this hook is taken over. The others stay the fixture's recording ones, so the test does
    // not reach the real alert or browser.
    commands->hooks().lockingEnabled = running.lockingEnabled;
    commands->hooks().lockApp = [] {};
    QMXAppPasscodeManager* passcode = QMXAppLockingManager::sharedInstance().passcodeManager();
    ASSERT_NE(passcode, nullptr);
    QMResult<QMAppLockingPassword> password
        = QMAppLockingPassword::lockingPasswordWithPassword(QStringLiteral("otter"), std::nullopt);
    ASSERT_TRUE(password.ok());
    struct Case {
        bool havePassword;
        bool lockOn;
        bool offered;
    };
    // All four combinations are tried: the item is offered only when there is a password and
    // locking is switched on. Either one alone is not enough.
    const Case cases[]
        = { { false, false, false }, { true, false, false }, { false, true, false }, { true, true, true } };
    CommandRouter& router = CommandRouter::shared();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "password " << c.havePassword << " lock on " << c.lockOn);
        passcode->setLockingPassword(c.havePassword ? std::optional<QMAppLockingPassword>(*password) : std::nullopt);
        passcode->setLockingEnabled(c.lockOn);
        EXPECT_EQ(router.validate(QStringLiteral("lockJournal:")), c.offered);
    }
    // The passcode manager is shared by the whole process, so the password and the switch are
    // taken back, or later tests would start with locking turned on.
    passcode->setLockingEnabled(false);
    passcode->setLockingPassword(std::nullopt);
}

// The fixture sets no hook for the preferences pane, and the validation table expects
// showPreferences: to be off in that state. Here the hook is set first, and the same command must
// be offered.
TEST_F(QMXMainMenuTest, preferences_and_fonts_are_offered_once_the_window_is_hooked_in)
{
    launch();
    QStringList panes;
    commands->hooks().showPreferencesPane = [&panes](const QString& pane) { panes.append(pane); };
    CommandRouter& router = CommandRouter::shared();
    EXPECT_TRUE(router.validate(QStringLiteral("showPreferences:")));
    router.sendAction(QStringLiteral("showPreferences:"));
    router.sendAction(QStringLiteral("showFonts:"));
    // Both commands go through the one hook; showFonts: differs in naming the appearance pane, so
    // the window opens at the fonts.
    EXPECT_EQ(panes, (QStringList { QString(), QStringLiteral("PrefsAppearanceViewController") }));
    lock.setLocked(true);
    EXPECT_FALSE(router.validate(QStringLiteral("showPreferences:")));
    // The command is sent although validation refused it. The lock must therefore be respected by
    // the command itself too, and the list stays at the two panes from before.
    router.sendAction(QStringLiteral("showPreferences:"));
    EXPECT_EQ(panes.size(), 2) << "nothing shows while locked";
}

// The items are the same two QAction objects throughout; opening the menu exchanges their titles
// and selectors in place. The shortcut belongs to the position and must not move with the command.
TEST_F(QMXMainMenuTest, the_new_entry_items_swap_titles_and_commands_but_keep_their_shortcuts)
{
    launch();
    QMenuBar bar;
    QMXMainMenu::populate(&bar);
    QMenu* file = menuTitled(bar, QStringLiteral("&File"));
    ASSERT_NE(file, nullptr);
    QAction* first = file->actions()[0];
    QAction* second = file->actions()[1];
    const QKeySequence firstShortcut = first->shortcut();
    const QKeySequence secondShortcut = second->shortcut();

    struct Case {
        bool newWindow;
        const char* firstTitle;
        const char* firstAction;
        const char* secondTitle;
        const char* secondAction;
    };
    // The swapped state comes first and the plain one second, so the loop also proves that a swap
    // is undone when the preference goes off again.
    const Case cases[] = {
        { true, "New Entry In New Window", "handleNewEntryInNewWindow:", "New Entry", "handleNewEntry:" },
        { false, "New Entry", "handleNewEntry:", "New Entry In New Window", "handleNewEntryInNewWindow:" },
    };
    for (const Case& c : cases) {
        QMXPrefs::sharedPrefs().setShouldOpenEntryInNewWindow(c.newWindow);
        // Changing the preference alone does not alter the items. They are brought up to date when
        // the menu is about to show, so it has to be opened after every change.
        openMenu(file);
        EXPECT_EQ(platform::titleAsShown(first->text()), QString::fromUtf8(c.firstTitle));
        EXPECT_EQ(CommandRouter::selectorOf(first), QString::fromUtf8(c.firstAction));
        EXPECT_EQ(platform::titleAsShown(second->text()), QString::fromUtf8(c.secondTitle));
        EXPECT_EQ(CommandRouter::selectorOf(second), QString::fromUtf8(c.secondAction));
        EXPECT_EQ(first->shortcut(), firstShortcut);
        EXPECT_EQ(second->shortcut(), secondShortcut);
    }

    // With the preference on, the first item opens a window of its own.
    QMXPrefs::sharedPrefs().setShouldOpenEntryInNewWindow(true);
    openMenu(file);
    // The launch and earlier steps have written to the log as well. Clearing it just before the
    // trigger leaves only what the item itself caused.
    log->calls.clear();
    first->trigger();
    EXPECT_TRUE(log->calls.contains(QStringLiteral("entry window shown"))) << log->calls.join(", ").toStdString();
    EXPECT_FALSE(log->calls.contains(QStringLiteral("new entry")));
    log->calls.clear();
    second->trigger();
    EXPECT_EQ(log->calls, QStringList { QStringLiteral("new entry") });
}

// Covers the list and the entries made from it: which journal an entry goes to, what it takes over
// from the template, and when the commands are off.
TEST_F(QMXMainMenuTest, the_template_submenu_lists_the_users_templates_and_makes_their_entries)
{
    QMJournal* work = QMJournal::insertJournalWithBaseName(QStringLiteral("Work"), store.mainContext());
    QMJournal* secret = QMJournal::insertJournalWithBaseName(QStringLiteral("Secret"), store.mainContext());
    secret->setHiddenValue(true);
    QMJournal* travel = QMJournal::insertJournalWithBaseName(QStringLiteral("Travel"), store.mainContext());
    // The template with order 2 is inserted before the one with order 1. The menu must show Hidden
    // first, so the list follows the order value and not the order of insertion.
    makeTemplate(QStringLiteral("Standup"), 2, work, { QStringLiteral("daily") });
    makeTemplate(QStringLiteral("Hidden"), 1, secret, {});
    QMTestStore::save(store.mainContext());
    launch();

    QMenuBar bar;
    QMXMainMenu::populate(&bar);
    QMenu* file = menuTitled(bar, QStringLiteral("&File"));
    openMenu(file);
    // The submenu is found by its object name at any depth, since menuTitled() sees only the top
    // menus.
    QMenu* templates = bar.findChild<QMenu*>(QStringLiteral("QuillmarkTemplateMenu"));
    ASSERT_NE(templates, nullptr);
    EXPECT_EQ(titlesOf(templates), (QStringList { QStringLiteral("Hidden"), QStringLiteral("Standup") }));

    struct Case {
        int item;
        QList<QMJournal*> windowJournals;
        QMJournal* expectedJournal;
    };
    QMJournal* defaultJournal = QMJournal::defaultJournalInContext(store.mainContext());
    // The first row picks Standup, whose journal Work is visible, so the window's selection does
    // not matter. The next two pick Hidden, whose journal is hidden: with Travel selected the
    // entry goes to Travel, and with nothing selected to the default journal.
    const Case cases[] = {
        { 1, {}, work },
        // A hidden journal gives way to the window's journal, else the default.
        { 0, { travel }, travel },
        { 0, {}, defaultJournal },
    };
    for (const Case& c : cases) {
        manager.defaultController()->setSelectedJournals(c.windowJournals);
        log->calls.clear();
        QAction* item = templates->actions()[c.item];
        // Each item carries its template as data, so the test uses the pointer the menu itself
        // would hand to the command.
        auto* entryTemplate = item->data().value<QMTemplate*>();
        // The command is called directly and not through the item, because the entry it returns is
        // needed for the checks that follow.
        QMEntry* entry = commands->newEntryFromTemplate(entryTemplate);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->journal(), c.expectedJournal) << item->text().toStdString();
        EXPECT_EQ(entry->template_(), entryTemplate);
        EXPECT_EQ(entry->richTextJSON(), QStringLiteral("{\"contents\":[]}"));
        EXPECT_EQ(log->calls.size(), 1);
        EXPECT_TRUE(log->calls.value(0).startsWith(QStringLiteral("edit"))) << "opened in the journal window";
    }
    QMEntry* standup = commands->newEntryFromTemplate(templates->actions()[1]->data().value<QMTemplate*>());
    QStringList tagNames;
    for (QMTag* tag : standup->tags())
        tagNames.append(tag->name());
    EXPECT_EQ(tagNames, QStringList { QStringLiteral("daily") });

    // The Trash journal in the first window disables the template items.
    manager.journalWindowControllers().value(0)->setSelectedJournals(
        { QMJournal::trashJournalInContext(store.mainContext()) });
    EXPECT_FALSE(CommandRouter::shared().validate(
        QStringLiteral("handleNewEntryWithTemplatesWithItem:"), &delegate, templates->actions()[0]));
}

// Starting at 2, three steps down give 1, 0 and -1, so nothing stops the size at zero. One step up
// gives 0, and the default command sets 15 whatever the size was.
TEST_F(QMXMainMenuTest, font_size_commands_step_by_whole_points_without_a_bound)
{
    launch();
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    CommandRouter& router = CommandRouter::shared();
    prefs.setFontSize(2.0F);
    for (int i = 0; i < 3; ++i)
        router.sendAction(QStringLiteral("decreaseFontSize:"));
    EXPECT_FLOAT_EQ(prefs.fontSize(), -1.0F);
    router.sendAction(QStringLiteral("increaseFontSize:"));
    EXPECT_FLOAT_EQ(prefs.fontSize(), 0.0F);
    router.sendAction(QStringLiteral("defaultFontSize:"));
    EXPECT_FLOAT_EQ(prefs.fontSize(), 15.0F);
}

// The builders are registered for the program as a whole, not for one bar. A bar populated before
// a builder exists starts with an empty submenu and must be filled once the builder is set; a bar
// populated afterwards is filled from the start.
TEST_F(QMXMainMenuTest, import_and_export_submenus_are_filled_by_their_builders_and_off_while_locked)
{
    launch();
    QMenuBar earlier;
    QMXMainMenu::populate(&earlier);
    ASSERT_NE(QMXMainMenu::importMenu(&earlier), nullptr);
    EXPECT_TRUE(QMXMainMenu::importMenu(&earlier)->isEmpty());
    QMenuBar other;
    // A bar that was never populated has no import submenu, and the lookup answers null for it
    // instead of making one.
    EXPECT_EQ(QMXMainMenu::importMenu(&other), nullptr);

    QMXMainMenu::setImportMenuBuilder([](QMenu* menu) { menu->addAction(QStringLiteral("JSON…")); });
    QMXMainMenu::setExportMenuBuilder([](QMenu* menu) { menu->addAction(QStringLiteral("ZIP…")); });
    QMenuBar later;
    QMXMainMenu::populate(&later);
    for (QMenuBar* bar : { &earlier, &later }) {
        EXPECT_EQ(titlesOf(QMXMainMenu::importMenu(bar)), QStringList { QStringLiteral("JSON…") });
        EXPECT_EQ(titlesOf(QMXMainMenu::exportMenu(bar)), QStringList { QStringLiteral("ZIP…") });
    }
    QMenu* file = menuTitled(later, QStringLiteral("&File"));
    openMenu(file);
    EXPECT_TRUE(QMXMainMenu::importMenu(&later)->menuAction()->isEnabled());
    lock.setLocked(true);
    // The enabled state is worked out when the File menu opens, so locking shows in the items only
    // after it is opened again.
    openMenu(file);
    EXPECT_FALSE(QMXMainMenu::importMenu(&later)->menuAction()->isEnabled());
    EXPECT_FALSE(QMXMainMenu::exportMenu(&later)->menuAction()->isEnabled());
    // The builders stay set after the two bars are gone. Clearing them keeps later tests from
    // getting these items, and lets the check for an empty submenu at the top hold if the test is
    // run again.
    QMXMainMenu::setImportMenuBuilder({});
    QMXMainMenu::setExportMenuBuilder({});
}

TEST_F(QMXMainMenuTest, link_commands_open_their_pages)
{
    launch();
    for (const QMXWebLinks::Link& link : QMXWebLinks::all()) {
        // Emptied for every link, so the comparison below shows that a command opened exactly one
        // page and that it was its own.
        opened.clear();
        CommandRouter::shared().sendAction(link.action);
        EXPECT_EQ(opened, QStringList { link.address }) << link.action.toStdString();
        EXPECT_TRUE(QUrl(link.address).scheme() == QStringLiteral("https"));
    }
    // A command that is not a link has no address. The answer is an empty URL, which a caller can
    // test for before it opens anything.
    EXPECT_TRUE(QMXWebLinks::urlForAction(QStringLiteral("sync:")).isEmpty());
}

TEST_F(QMXMainMenuTest, help_without_a_web_browser_says_so_and_can_copy_the_address)
{
    launch();
    commands->hooks().webBrowserAvailable = [] { return false; };
    const QString help = QMXWebLinks::urlForAction(QStringLiteral("showHelpURL:")).toString();
    ASSERT_FALSE(help.isEmpty());
    // Text left on the clipboard by an earlier run could make the last check pass by itself, so
    // the clipboard starts out empty.
    QGuiApplication::clipboard()->clear();
    alertAnswer = 1001;
    CommandRouter::shared().sendAction(QStringLiteral("showHelpURL:"));
    EXPECT_TRUE(opened.isEmpty()) << "nothing is handed to a browser that is not there";
    EXPECT_EQ(alerts, QStringList { QStringLiteral("No web browser could open this page.") });
    EXPECT_EQ(QGuiApplication::clipboard()->text(), help) << "Copy Address copies the page's address";
}

TEST(QMXWebBrowserCheck, a_browser_is_found_through_browser_the_https_handler_or_the_usual_commands)
{
    struct Case {
        const char* browserVariable;
        const char* handler;
        bool usualCommandsOnPath;
        bool available;
    };
    // The variable decides first: a command that does not exist gives false even with the usual
    // browsers on the path. With the variable empty, a registered handler is enough, then a usual
    // command on the path; with neither, there is no browser.
    const Case cases[] = {
        { "sh", "", false, true }, // $BROWSER names a command that exists
        { "no-such-browser-here", "", true, false }, // only $BROWSER is tried when it is set
        { "", "firefox.desktop", false, true },
        { "", "", false, false },
        { "", "", true, true },
    };
    const QByteArray path = qgetenv("PATH");
    const QByteArray browser = qgetenv("BROWSER");
    // Two folders of their own, so that what this machine has installed plays no part.
    const QString shells = testsupport::makeScratchDirectory(QStringLiteral("shells"));
    // The first row names "sh" in the variable, so that command has to be found on the replaced
    // path. A link in a folder of its own provides it without bringing in the rest of /bin.
    ASSERT_TRUE(QFile::link(QStringLiteral("/bin/sh"), shells + QStringLiteral("/sh")));
    const QString browsers = testsupport::makeScratchDirectory(QStringLiteral("browsers"));
    QFile fake(browsers + QStringLiteral("/x-www-browser"));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("#!/bin/sh\n");
    fake.close();
    // The file must be executable to count as a command on the path; its content is never run
    // here.
    fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const Case& c : cases) {
        qputenv("PATH", (c.usualCommandsOnPath ? shells + QLatin1Char(':') + browsers : shells).toUtf8());
        qputenv("BROWSER", c.browserVariable);
        const QString handler = QString::fromLatin1(c.handler);
        EXPECT_EQ(QMXWebBrowserAvailable([handler] { return handler; }), c.available)
            << c.browserVariable << " / " << c.handler << " / " << c.usualCommandsOnPath;
    }
    // The environment belongs to the whole process. Left as it was in the last row, it would make
    // later tests look for commands in the two scratch folders only.
    qputenv("PATH", path);
    qputenv("BROWSER", browser);
}

TEST_F(QMXMainMenuTest, the_menu_bar_offer_is_asked_once_and_its_answer_sets_the_helper)
{
    struct Case {
        int answer;
        bool startAtLogin;
        QStringList events;
    };
    // A yes switches the reminders on before the agent is refreshed, and the order is checked. A
    // no refreshes the agent too, but must not touch the reminders, so only one event is expected.
    const Case cases[] = {
        { 1000, true, { QStringLiteral("reminders 1"), QStringLiteral("refresh agent") } },
        { 1001, false, { QStringLiteral("refresh agent") } },
    };
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    for (const Case& c : cases) {
        // Each row needs the offer to count as not yet asked; after the first answer the prompt
        // would otherwise return without an alert.
        prefs.setHaveAskedToStartAgentAtLogin(false);
        alerts.clear();
        events.clear();
        alertAnswer = c.answer;
        commands->promptToEnableMenuBarIfNecessary();
        EXPECT_EQ(
            alerts, QStringList { QStringLiteral("Would you like to enable reminders and quick entry in the panel?") });
        EXPECT_EQ(prefs.startAgentAtLogin(), c.startAtLogin);
        EXPECT_TRUE(prefs.haveAskedToStartAgentAtLogin());
        EXPECT_EQ(events, c.events);
        commands->promptToEnableMenuBarIfNecessary();
        EXPECT_EQ(alerts.size(), 1) << "asked once";
    }
}

// Ended without a button (the program was told to end while it asked, or
// the alert's loop was left): no answer is recorded, the next launch asks.
TEST_F(QMXMainMenuTest, an_offer_ended_without_an_answer_is_asked_again)
{
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    // The shared preference may still be on from an earlier yes. Starting from off makes the later
    // check mean that this prompt did not turn it on.
    prefs.setStartAgentAtLogin(false);
    // None of these values is a button of the offer: 0, and the two responses with which a modal
    // loop is ended from outside. Each must leave both preferences and the agent untouched, so the
    // second prompt asks again.
    for (const int unanswered : { 0, int(platform::ModalResponseAbort), int(platform::ModalResponseStop) }) {
        SCOPED_TRACE(unanswered);
        prefs.setHaveAskedToStartAgentAtLogin(false);
        alerts.clear();
        events.clear();
        alertAnswer = unanswered;
        commands->promptToEnableMenuBarIfNecessary();
        EXPECT_EQ(alerts.size(), 1);
        EXPECT_FALSE(prefs.haveAskedToStartAgentAtLogin());
        EXPECT_FALSE(prefs.startAgentAtLogin());
        EXPECT_TRUE(events.isEmpty());
        commands->promptToEnableMenuBarIfNecessary();
        EXPECT_EQ(alerts.size(), 2) << "asked again";
    }
}

TEST_F(QMXMainMenuTest, a_scripted_launch_asks_nothing_and_leaves_the_offer_for_later)
{
    // The offer is marked as not asked, so only the scripted launch can be what keeps the alert
    // away. The window is still made, and the mark must stay off so that an ordinary launch can
    // ask later.
    QMXPrefs::sharedPrefs().setHaveAskedToStartAgentAtLogin(false);
    delegate.setScriptedLaunch(true);
    launch();
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(log->journalWindowsMade, 1);
    EXPECT_TRUE(delegate.isMainWindowLoaded());
    EXPECT_FALSE(QMXPrefs::sharedPrefs().haveAskedToStartAgentAtLogin());
    delegate.setScriptedLaunch(false);
}

TEST_F(QMXMainMenuTest, the_menu_bar_offer_takes_no_return_and_escape_says_no)
{
    QMXPrefs::sharedPrefs().setHaveAskedToStartAgentAtLogin(false);
    int answer = 0;
    // Replaces the recording hook with one that shows the real alert and types into it. It runs
    // inside the prompt call, so the local answer it refers to is still alive.
    commands->hooks().runAlert = [&answer](platform::Alert& alert) {
        alert.show();
        // Sent to the alert as a whole, not to a button. If some button were the default, Return
        // would press it and close the alert, and the visibility check would fail.
        QTest::keyClick(&alert, Qt::Key_Return);
        EXPECT_TRUE(alert.isVisible()) << "Return chooses nothing";
        QTest::keyClick(&alert, Qt::Key_Escape);
        answer = alert.result();
        return answer;
    };
    commands->promptToEnableMenuBarIfNecessary();
    EXPECT_EQ(answer, 1001);
    EXPECT_FALSE(QMXPrefs::sharedPrefs().startAgentAtLogin());
}

// Keys reach the button that has the focus first: the first of them has it
// when the alert opens.
TEST_F(QMXMainMenuTest, return_chooses_nothing_in_the_menu_bar_offer_whichever_button_has_the_focus)
{
    QMXPrefs::sharedPrefs().setHaveAskedToStartAgentAtLogin(false);
    int answer = 0;
    commands->hooks().runAlert = [&answer](platform::Alert& alert) {
        alert.show();
        const QList<QPushButton*> buttons = alert.buttons();
        EXPECT_EQ(buttons.size(), 2);
        for (QPushButton* button : buttons) {
            // The main Return key and the Enter key of the number pad are different keys in Qt,
            // and both could press a focused button. Each is tried on each button, with the alert
            // expected to stay open.
            for (const Qt::Key key : { Qt::Key_Return, Qt::Key_Enter }) {
                QTest::keyClick(button, key);
                EXPECT_TRUE(alert.isVisible()) << "Return chose " << button->text().toStdString();
            }
        }
        if (!buttons.isEmpty())
            QTest::keyClick(buttons.first(), Qt::Key_Escape);
        // An alert that is still open gives -1, a value that is no button's, so an Escape that did
        // nothing cannot pass for a No.
        answer = alert.isVisible() ? -1 : alert.result();
        return answer;
    };
    commands->promptToEnableMenuBarIfNecessary();
    EXPECT_EQ(answer, 1001) << "Escape from the focused button says No";
    EXPECT_FALSE(QMXPrefs::sharedPrefs().startAgentAtLogin());
    EXPECT_TRUE(QMXPrefs::sharedPrefs().haveAskedToStartAgentAtLogin());
}

TEST_F(QMXMainMenuTest, the_launch_offers_the_helper_over_its_first_window_and_never_again)
{
    const QString offer = QStringLiteral("Would you like to enable reminders and quick entry in the panel?");
    QMXPrefs::sharedPrefs().setHaveAskedToStartAgentAtLogin(false);
    // The starting values are the opposite of what is expected: no count, not shown, already
    // loaded. If the hook were never called, the checks after the launch would fail and not pass
    // by chance.
    struct Seen {
        int windowsMade = -1;
        bool shown = false;
        bool mainWindowLoaded = true;
    } seen;
    commands->hooks().runAlert = [&](platform::Alert& alert) {
        alerts.append(alert.messageText());
        // The state is copied while the question is being asked. After launch() returns the main
        // window is loaded, and it could no longer be told what was true at the time of the offer.
        seen = { log->journalWindowsMade, log->calls.contains(QStringLiteral("show")), delegate.isMainWindowLoaded() };
        return 1001;
    };
    launch();
    ASSERT_EQ(alerts, QStringList { offer });
    EXPECT_EQ(seen.windowsMade, 1);
    EXPECT_TRUE(seen.shown) << "the offer comes over the shown window";
    EXPECT_FALSE(seen.mainWindowLoaded) << "the rest of the start waits for the answer";
    EXPECT_TRUE(QMXPrefs::sharedPrefs().haveAskedToStartAgentAtLogin());
    EXPECT_EQ(events, QStringList { QStringLiteral("refresh agent") });

    // A later load with a window, and the first window after every window
    // closed (as at the next launch), ask nothing.
    delegate.loadInitialWindowIfNeeded();
    // Before this call the first window still exists, so the load just done makes none. Once the
    // windows are closed the next load makes a second one, which brings the count to 2, and the
    // offer must still not return.
    delegate.applicationWillTerminate();
    delegate.loadInitialWindowIfNeeded();
    EXPECT_EQ(log->journalWindowsMade, 2);
    EXPECT_EQ(alerts.size(), 1);
}

// The other offer tests only record the reminders switch. Here the application's own hook is used,
// so a yes must reach the shared reminders manager.
TEST_F(QMXMainMenuTest, yes_to_the_offer_switches_the_shared_reminders_on)
{
    RemindersManager& reminders = RemindersManager::sharedManager();
    // The manager is shared with other tests. Its state is remembered, switched off so that the
    // change can be seen, and put back at the end.
    const bool saved = reminders.remindersAreEnabled();
    reminders.setRemindersAreEnabled(false);
    // The running application's switch, with the rest of the fixture's hooks.
    commands->hooks().setRemindersEnabled = QMXAppCommands::applicationHooks().setRemindersEnabled;
    ASSERT_TRUE(commands->hooks().setRemindersEnabled);
    QMXPrefs::sharedPrefs().setHaveAskedToStartAgentAtLogin(false);
    alertAnswer = 1000;
    commands->promptToEnableMenuBarIfNecessary();
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_TRUE(reminders.remindersAreEnabled());
    EXPECT_TRUE(QMXPrefs::sharedPrefs().startAgentAtLogin());
    reminders.setRemindersAreEnabled(saved);
    QMXPrefs::sharedPrefs().setStartAgentAtLogin(false);
}

TEST_F(QMXMainMenuTest, the_program_tests_preset_is_the_answer_the_launch_reads)
{
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    prefs.setHaveAskedToStartAgentAtLogin(false);
    // The preset is written for the test home folder, and the preferences object read just below
    // must show it. This ties what the program tests prepare to what a launch consults: already
    // asked, and answered no.
    ASSERT_TRUE(testsupport::presetHelperOfferAnswered(testsupport::testHome()));
    EXPECT_TRUE(prefs.haveAskedToStartAgentAtLogin());
    EXPECT_FALSE(prefs.startAgentAtLogin());
}

TEST_F(QMXMainMenuTest, the_restricted_journals_warning_shows_once_and_can_open_support)
{
    // No such journal: nothing shown, and never asked again.
    commands->showRestrictedJournalsWarningIfNeeded();
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_TRUE(QMXPrefs::sharedPrefs().hasCheckedForRestrictedJournalWarning());

    // The first call found nothing but recorded that it had looked. The mark has to be cleared, or
    // the second part would return before looking at the journals.
    QMXPrefs::sharedPrefs().setHasCheckedForRestrictedJournalWarning(false);
    for (const char* name : { "One", "Two" }) {
        QMJournal* journal = QMJournal::insertJournalWithBaseName(QString::fromLatin1(name), store.mainContext());
        // An expiration date is what makes a journal restricted for this check. Two such journals
        // are made to show that one warning covers them both.
        journal->setRestrictedJournalExpirationDate(QDateTime::currentDateTimeUtc());
    }
    QMTestStore::save(store.mainContext());
    // Here 1001 is the answer that opens the support page, unlike in the helper offer, where it
    // means no.
    alertAnswer = 1001;
    commands->showRestrictedJournalsWarningIfNeeded();
    EXPECT_EQ(alerts, QStringList { QStringLiteral("Quillmark detected a possible issue with one of your journals.") });
    EXPECT_EQ(opened, QStringList { QMXWebLinks::urlForAction(QStringLiteral("showContactSupportURL:")).toString() });
    commands->showRestrictedJournalsWarningIfNeeded();
    EXPECT_EQ(alerts.size(), 1);
}

TEST_F(QMXMainMenuTest, the_journals_of_imports_that_did_not_finish_are_named_once)
{
    QStringList informative;
    commands->hooks().runAlert = [&](platform::Alert& alert) {
        alerts.append(alert.messageText());
        informative.append(alert.informativeText());
        return 1000;
    };
    QStringList names;
    // The hook refers to the local list, so filling names later changes what it reports without
    // setting the hook again.
    commands->hooks().interruptedImportJournalNames = [&names] { return names; };
    // None removed: nothing to tell.
    commands->showInterruptedImportsNoticeIfNeeded();
    EXPECT_TRUE(alerts.isEmpty());

    names = { QStringLiteral("Big5000") };
    commands->showInterruptedImportsNoticeIfNeeded();
    ASSERT_EQ(alerts, QStringList { QStringLiteral("An import did not finish") });
    // The journal's name must appear in the explanation between curly quotation marks, so the user
    // can tell which journal was affected.
    EXPECT_TRUE(informative.first().contains(QStringLiteral("\u201CBig5000\u201D")))
        << informative.first().toStdString();
    EXPECT_TRUE(informative.first().contains(QStringLiteral("Import the file again")))
        << informative.first().toStdString();
    // Once per launch.
    commands->showInterruptedImportsNoticeIfNeeded();
    // The prompt ran three times: first with no names, then with one, then again. The empty run
    // must not use up the single notice, and the third must add none.
    EXPECT_EQ(alerts.size(), 1);
}

// Also covers what choosing a listed journal does: the first time it opens a window, and after
// that it brings the existing one forward.
TEST_F(QMXMainMenuTest, the_journal_menu_lists_the_visible_journals_once_however_often_it_opens)
{
    QMJournal* first = QMJournal::defaultJournalInContext(store.mainContext());
    first->setName(QStringLiteral("Daily"));
    QMJournal* hidden = QMJournal::insertInManagedObjectContext(&store.mainContext());
    hidden->setName(QStringLiteral("Secret"));
    // The hidden journal is placed between the two visible ones. It is left out of the menu, so
    // Garden must follow Daily directly.
    hidden->setSortOrderValue(first->sortOrderValue() + 1);
    hidden->setHiddenValue(true);
    QMJournal* garden = QMJournal::insertInManagedObjectContext(&store.mainContext());
    garden->setName(QStringLiteral("Garden"));
    garden->setSortOrderValue(first->sortOrderValue() + 2);
    QMenuBar bar;
    QMXMainMenu::populate(&bar);
    launch();
    QMenu* journal = menuTitled(bar, QStringLiteral("&Journal"));
    openMenu(journal);
    // The second opening is the point: the list has to replace the journals put in before, not add
    // to them.
    openMenu(journal);
    EXPECT_EQ(titlesOf(journal),
        (QStringList { "Show Journal Window", "Daily", "Garden", "Sync Now", "Print Orders…", "Lock Quillmark" }));

    // A journal no window shows gets one of its own next to the key window …
    ASSERT_FALSE(manager.journalWindowControllers().isEmpty());
    QWidget* key = manager.journalWindowControllers().front()->window();
    key->show();
    key->activateWindow();
    // The new window is placed beside the key window, so one has to be truly active before the
    // item is triggered.
    ASSERT_TRUE(QTest::qWaitForWindowActive(key));
    log->calls.clear();
    const int made = log->journalWindowsMade;
    // This counts raw actions: Show Journal Window is 0, Daily 1 and Garden 2. A separator put in
    // front of the journals would shift the index, though titlesOf() would not show it.
    journal->actions().at(2)->trigger();
    EXPECT_EQ(log->journalWindowsMade, made + 1);
    EXPECT_EQ(manager.journalWindowControllers().last()->selectedJournals(), QList<QMJournal*> { garden });
    EXPECT_TRUE(log->calls.contains(QStringLiteral("placed next to a window"))) << log->calls.join(u',').toStdString();

    // … and once it has one, that window comes forward.
    log->calls.clear();
    journal->actions().at(2)->trigger();
    EXPECT_EQ(log->journalWindowsMade, made + 1);
    EXPECT_EQ(log->calls, QStringList { QStringLiteral("show") });
    key->hide();
}

// The fixture turns the new-window preference off, yet this command must open the entry in its own
// window, and the entry must belong to the chosen journal, not to the one shown in the journal
// window.
TEST_F(QMXMainMenuTest, new_entry_in_journal_writes_into_the_chosen_journal_in_a_window_of_its_own)
{
    QMJournal* first = QMJournal::defaultJournalInContext(store.mainContext());
    first->setName(QStringLiteral("Daily"));
    QMJournal* garden = QMJournal::insertInManagedObjectContext(&store.mainContext());
    garden->setName(QStringLiteral("Garden"));
    garden->setSortOrderValue(first->sortOrderValue() + 1);
    QMenuBar bar;
    QMXMainMenu::populate(&bar);
    launch();
    QMenu* inJournal = bar.findChild<QMenu*>(QStringLiteral("QuillmarkNewEntryInJournalMenu"));
    ASSERT_NE(inJournal, nullptr);
    openMenu(inJournal);
    ASSERT_EQ(titlesOf(inJournal), (QStringList { "Daily", "Garden" }));
    // The entries are counted before and after, so the check does not depend on the journal being
    // empty at the start.
    const qsizetype before = garden->entriesSet().values().size();
    log->calls.clear();
    inJournal->actions().at(1)->trigger();
    EXPECT_EQ(garden->entriesSet().values().size(), before + 1);
    EXPECT_TRUE(log->calls.contains(QStringLiteral("entry window shown"))) << log->calls.join(u',').toStdString();
}

TEST_F(QMXMainMenuTest, the_window_menu_lists_the_journal_windows_and_brings_the_chosen_one_forward)
{
    QMenuBar bar;
    QMXMainMenu::populate(&bar);
    launch();
    QMXManagedJournalWindow* second = manager.addMainWindowController();
    ASSERT_NE(second, nullptr);
    const QList<QMXManagedJournalWindow*> controllers = manager.journalWindowControllers();
    ASSERT_EQ(controllers.size(), 2);
    // The list takes its texts from the window titles, so both windows get a known title before
    // the menu is opened.
    controllers[0]->window()->setWindowTitle(QStringLiteral("All Entries"));
    controllers[1]->window()->setWindowTitle(QStringLiteral("Garden"));
    QMenu* windows = menuTitled(bar, QStringLiteral("&Window"));
    openMenu(windows);
    openMenu(windows);
    EXPECT_EQ(titlesOf(windows), (QStringList { "All Entries", "Garden" }));
    log->calls.clear();
    windows->actions().at(1)->trigger();
    EXPECT_EQ(log->calls, QStringList { QStringLiteral("show") });

    // An item of a window that has gone does nothing.
    QAction* stale = windows->actions().at(1);
    manager.removeWindowController(second);
    QCoreApplication::processEvents();
    // processEvents() alone does not carry out every pending deleteLater(). Sending the deferred
    // deletions by hand makes sure that any removal put off that way has happened before the old
    // item is triggered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    log->calls.clear();
    stale->trigger();
    EXPECT_TRUE(log->calls.isEmpty()) << log->calls.join(u',').toStdString();
}

// "R&D" showed as "RD" in these lists, with Alt+D taken from the other items;
// "&&" showed as "&".
TEST_F(QMXMainMenuTest, names_with_an_ampersand_show_as_written_in_the_journal_template_and_window_lists)
{
    const QString names[]
        = { QStringLiteral("R&D"), QStringLiteral("Walks & Talks"), QStringLiteral("&&"), QStringLiteral("Q&&A") };
    // The journals are sorted after the default one, each with its own place, so all the names
    // appear in the list in a fixed order.
    const int firstOrder = QMJournal::defaultJournalInContext(store.mainContext())->sortOrderValue() + 1;
    for (int i = 0; i < int(std::size(names)); ++i) {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&store.mainContext());
        journal->setName(names[i]);
        journal->setSortOrderValue(firstOrder + i);
        // The same name is used for a journal and a template, so one loop can check all the lists.
        // The index serves as the template's order and keeps the identifiers apart.
        makeTemplate(names[i], i, nullptr, {});
    }
    QMTestStore::save(store.mainContext());
    launch();
    QMenuBar bar;
    QMXMainMenu::populate(&bar);
    openMenu(menuTitled(bar, QStringLiteral("&File")));
    QMenu* journal = menuTitled(bar, QStringLiteral("&Journal"));
    QMenu* inJournal = bar.findChild<QMenu*>(QStringLiteral("QuillmarkNewEntryInJournalMenu"));
    QMenu* templates = bar.findChild<QMenu*>(QStringLiteral("QuillmarkTemplateMenu"));
    QMenu* windows = menuTitled(bar, QStringLiteral("&Window"));
    ASSERT_TRUE(journal && inJournal && templates && windows);
    QWidget* window = manager.journalWindowControllers().value(0)->window();
    ASSERT_NE(window, nullptr);

    // Each name as the item of its list, and the letter after its "&" not
    // that item's Alt key.
    const auto check = [](QMenu* menu, const QString& name) {
        openMenu(menu);
        const QList<QAction*> items = menu->actions();
        // Compares the text as shown, not the raw item text, in which an ampersand may have to be
        // escaped to appear at all.
        const auto item = std::find_if(items.begin(), items.end(),
            [&name](const QAction* each) { return platform::titleAsShown(each->text()) == name; });
        ASSERT_NE(item, items.end()) << platform::titleAsShown(menu->title()).toStdString() << ": "
                                     << name.toStdString() << " in " << titlesOf(menu).join(u'|').toStdString();
        // If the raw name were used as the item text, the "D" of "R&D" would become the item's Alt
        // key. Where a name holds such a mark, the item must not use that letter; a name that
        // gives no mark has nothing to check.
        const QChar marked = platform::mnemonicOf(name);
        if (!marked.isNull()) {
            EXPECT_NE(platform::mnemonicOf((*item)->text()), marked) << (*item)->text().toStdString();
        }
    };
    for (const QString& name : names) {
        check(journal, name);
        check(inJournal, name);
        check(templates, name);
        // There is one journal window, so its title is changed for each name and the Window menu
        // is opened again to take it over.
        window->setWindowTitle(name);
        check(windows, name);
    }
}

TEST_F(QMXMainMenuTest, share_email_from_a_window_without_its_own_command_mails_through_the_application)
{
    launch();
    // Receives the address that would be handed to the system's mail program, so the test can take
    // the message apart and nothing is sent.
    auto platform = std::make_shared<QMRecordingAppPlatform>();
    QMAppPlatform::setShared(platform);
    QMJournal* journal = QMJournal::defaultJournalInContext(store.mainContext());
    QList<QMEntry*> entries;
    // The second text holds an ampersand, which also separates the fields of a URL query. If it
    // were not encoded, the message body would end at "Sun by noon".
    for (const char* text : { "Rain on the roof", "Sun by noon & wind" }) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
        entry->setJournal(journal);
        entry->setMarkdownText(QString::fromUtf8(text));
        entries.append(entry);
    }
    // An entry window: its chain has no e-mail command of its own.
    QWidget entryWindow;
    entryWindow.show();
    QApplication::setActiveWindow(&entryWindow);
    QMXMenuShareEntry share(&entryWindow);
    share.setEntries(entries);
    share.menuWillOpen();
    QAction* email = share.serviceItem(QMXMenuShareEntry::Service::email);
    ASSERT_NE(email, nullptr);
    email->trigger();
    // The platform is global, so it is reset before the first check that can end the test. The
    // local pointer keeps the recorded addresses alive for the checks.
    QMAppPlatform::setShared(nullptr);
    ASSERT_EQ(platform->opened.size(), 1);
    EXPECT_EQ(platform->opened.first().scheme(), QStringLiteral("mailto"));
    const QUrlQuery query(platform->opened.first());
    // Decoded in full, the body must equal the text the journal window makes of the same entries,
    // so the two ways of mailing cannot drift apart.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
        MainWindowController::plainTextOfEntries(entries));
}

TEST_F(QMXMainMenuTest, a_menu_command_reaches_the_default_journal_window)
{
    QMenuBar bar;
    QMXMainMenu::populate(&bar);
    launch();
    log->calls.clear();
    // Triggered without opening the menu first, as a shortcut would do. The item already has its
    // command from populate(), and with no window given it must reach the default journal window.
    menuTitled(bar, QStringLiteral("&File"))->actions().front()->trigger();
    EXPECT_EQ(log->calls, QStringList { QStringLiteral("new entry") });
}

// Leaves the strip off for the tests that follow, whatever a test did.
class CommandStripToggleTest : public QMXMainMenuTest {
protected:
    CommandStripToggleTest() { setStrip(false); }
    ~CommandStripToggleTest() override { setStrip(false); }
    // The strip's state is held in two places, the saved preference and the default for new
    // windows. They are set together, so that neither carries over from another test.
    static void setStrip(bool shown)
    {
        QMXPrefs::sharedPrefs().setShowCommandStrip(shown);
        platform::Window::setCommandStripShownByDefault(shown);
    }
    // Looks for the title without its mnemonic mark, so the position of the item and the choice of
    // its letter may change. Gives null if the item is missing.
    static QAction* toggleIn(QMenu* menu)
    {
        for (QAction* action : menu->actions()) {
            if (platform::titleAsShown(action->text()) == QStringLiteral("Show Command Strip"))
                return action;
        }
        return nullptr;
    }
};

TEST_F(CommandStripToggleTest, view_show_command_strip_is_checked_as_the_strips_of_every_window_are_shown)
{
    QMenuBar bar;
    QMXMainMenu::populate(&bar);
    launch();
    // Made before the toggle, so it shows that windows already open follow the command. The
    // temporary windows further down are made afterwards and test the default for new ones.
    platform::Window open;
    open.show();
    QMenu* view = menuTitled(bar, QStringLiteral("&View"));
    QAction* toggle = toggleIn(view);
    ASSERT_TRUE(toggle);
    ASSERT_TRUE(toggle->isCheckable());
    openMenu(view);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_TRUE(toggle->isEnabled());

    toggle->trigger();
    EXPECT_TRUE(QMXPrefs::sharedPrefs().showCommandStrip()) << "remembered";
    EXPECT_TRUE(open.isCommandStripShown());
    EXPECT_TRUE(open.commandStrip()->isVisible());
    EXPECT_TRUE(platform::Window().isCommandStripShown()) << "windows opened later show it too";
    // The check mark is read after opening the menu again, as a user would see it. Opening must
    // work it out from the strips' state and not reverse it once more.
    openMenu(view);
    EXPECT_TRUE(toggle->isChecked());

    // The second trigger takes everything back: the preference, the open window and the default
    // for later windows, so the command is shown to work in both directions.
    toggle->trigger();
    EXPECT_FALSE(QMXPrefs::sharedPrefs().showCommandStrip());
    EXPECT_FALSE(open.isCommandStripShown());
    EXPECT_FALSE(open.commandStrip()->isVisible());
    EXPECT_FALSE(platform::Window().isCommandStripShown());
    openMenu(view);
    EXPECT_FALSE(toggle->isChecked());
}

TEST_F(CommandStripToggleTest, a_launch_shows_the_strip_the_user_left_shown)
{
    // Only the preference is switched on; the default for windows is still off from the
    // constructor. The checks can pass only if the launch carries the saved value over to it.
    QMXPrefs::sharedPrefs().setShowCommandStrip(true);
    launch();
    EXPECT_TRUE(platform::Window::commandStripShownByDefault());
    EXPECT_TRUE(platform::Window().isCommandStripShown());
}

} // namespace
