#pragma once
// The application-wide commands the main menu sends to the application
// delegate: new entries (plain, in a window of their own, from a template),
// new journals, the main window, the sidebar, lock, sync, font size, the
// preferences and the web links, with their validation; the titles the File
// and View menus take each time they open; and the two one-time alerts of
// the launch (the panel helper offer, the restricted-journals warning).
//
// What reaches outside (the preferences window, the lock's settings, sync,
// the browser, alerts, the helper's login item) goes through hooks with the
// running application's defaults, so the rules can be checked without them.
// A command whose hook is missing is not offered (its item stays greyed).
//
// Main thread only.

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QMEntry;
class QMJournal;
class QMTemplate;
class QuillmarkAppDelegate;

namespace platform {
class ActionSender;
class Alert;
class ManagedObjectContext;
}

inline const QString QMXToggleCommandStripAction = QStringLiteral("toggleCommandStrip:");

class QMXAppCommands : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The store's main context; null before the store is ready.
        std::function<platform::ManagedObjectContext*()> mainContext;
        // Shows the preferences window, on the named pane when not empty.
        std::function<void(const QString& paneClassName)> showPreferencesPane;
        // The journals pane for a journal, or for a new one (null).
        std::function<void(QMJournal*)> editPropertiesForJournal;
        std::function<void()> showAboutWindow;
        std::function<void()> showPrintOrders;
        // Whether a passcode is set, so that locking means something.
        std::function<bool()> lockingEnabled;
        std::function<void()> lockApp;
        std::function<bool()> syncEnabled;
        std::function<void()> syncNow;
        std::function<void(const QUrl&)> openWebPage;
        // Whether the desktop has a browser for openWebPage; unset: it has.
        std::function<bool()> webBrowserAvailable;
        // Runs an alert and answers the chosen button (1000, 1001, ...).
        std::function<int(platform::Alert&)> runAlert;
        // The helper's login item follows the preference again.
        std::function<void()> refreshAgentStatus;
        std::function<void(bool)> setRemindersEnabled;
        // A new entry's place and weather, when the preference asks for it.
        std::function<void(QMEntry*)> fetchLocationAndWeather;
        // The journals of cut-off imports the store's opening removed.
        std::function<QStringList()> interruptedImportJournalNames;
    };

    // Registers the commands on the delegate; the object is its child.
    static QMXAppCommands* install(QuillmarkAppDelegate& delegate);
    // The commands of a delegate; null before install.
    static QMXAppCommands* of(const QuillmarkAppDelegate* delegate);
    // The running application's hooks.
    static Hooks applicationHooks();

    Hooks& hooks() { return m_hooks; }
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // The validation of a delegate command (the answer a menu item gets).
    bool validate(const QString& action) const;
    // The Export and Import submenus: usable exactly while unlocked.
    bool exportImportEnabled() const;

    // The two new-entry items of the File menu, in menu order.
    struct NewEntryItem {
        QString title;
        QString action;
    };
    static QList<NewEntryItem> newEntryItems(bool openEntryInNewWindow);
    // "Show Journals" while the default journal window's sidebar is
    // collapsed, else "Hide Journals".
    QString journalsToggleTitle() const;
    // View > Show Command Strip: every window's strip, now and for the
    // windows to come, remembered in the preferences.
    static void setCommandStripShown(bool shown);
    // The remembered choice, for the windows of this run.
    static void applyCommandStripPreference();

    // The templates of the template submenu, in order.
    QList<QMTemplate*> templatesForMenu() const;

    // The entry the template makes (null when there is no context), opened
    // for editing; its journal is the template's unless hidden, else one of
    // the default window's journals, else the default journal.
    QMEntry* newEntryFromTemplate(QMTemplate* entryTemplate);
    QMEntry* newEntryInNewWindow();

    // The two launch alerts, each once per installation; neither without
    // the alert hook, the helper offer not without the login-item hook.
    void showRestrictedJournalsWarningIfNeeded();
    // Tells, once per launch, which journals of imports that did not finish
    // (the program was ended during them) were removed, so that the user
    // imports the file again.
    void showInterruptedImportsNoticeIfNeeded();
    void promptToEnableMenuBarIfNecessary();
    void agentAlertDidEndWithReturnCode(int returnCode);

private:
    explicit QMXAppCommands(QuillmarkAppDelegate& delegate);
    void registerCommands();
    // Validated by validate(action); the second only once `hooked` says its window exists.
    void addCommand(const QString& action, std::function<void(const platform::ActionSender&)> handler);
    void addCommandWhenHooked(const QString& action, std::function<bool()> hooked,
        std::function<void(const platform::ActionSender&)> handler);
    // New entries, the main window, the sidebar, lock and sync.
    void registerEntryAndWindowCommands();
    // The command strip, the font size and the web links.
    void registerViewCommands();
    // The windows built elsewhere (preferences, print orders, about) and the shortcuts list.
    void registerHookedCommands();
    void toggleSidebar();
    bool isLocked() const;
    bool isTrashJournalSelected() const;
    void changeFontSize(float delta);
    void openWebLink(const QUrl& url);
    int runAlert(platform::Alert& alert) const;
    void openEntry(QMEntry* entry);

    QuillmarkAppDelegate& m_delegate;
    Hooks m_hooks;
    bool m_toldInterruptedImports = false;
};
