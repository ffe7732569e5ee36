// The application-wide menu commands: new entries and journals, the main window, sidebar, lock,
// sync and font size.
#include "Quillmark/Shell/QMXAppCommands.h"

#include "Quillmark/Shell/QMXKeyboardShortcutsWindow.h"

#include <QApplication>
#include <QMenuBar>

#include "Quillmark/EntryEvents/QMXEntryEventMonitor.h"
#include "Quillmark/EntryEvents/QMXNewEntryTracking.h"
#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/PrintOrders/QMXPrintOrdersWindow.h"
#include "Quillmark/Launch/AgentManager.h"
#include "Quillmark/Preferences/QMXPreferencePanes.h"
#include "Quillmark/Windows/AboutWindowController.h"
#include "Quillmark/Shell/QMXJournalWindow.h"
#include "Quillmark/Shell/QMXWebBrowserCheck.h"
#include "Quillmark/Shell/QMXWebLinks.h"
#include "Quillmark/Shell/QuillmarkAppDelegate.h"
#include "Quillmark/Windows/QMXManagedJournalWindow.h"
#include "Quillmark/Windows/QMXWindowManager.h"

#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/Extensions/QMXResponderActions.h"
#include "QMXKit/Locking/QMXAppLockingManager.h"
#include "QMXKit/Locking/QMXAppPasscodeManager.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Preferences/QMXPrefs.h"
#include "QMXKit/Reminders/RemindersManager.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/sync/Sync/QMNetServices.h"
#include "core/sync/Sync/QMSyncer.h"
#include "core/entities/Tags/QMTag.h"
#include "core/entities/Templates/QMTemplate.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"

#include <QLocale>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPushButton>
#include <QWidget>

namespace {

QString menuText(const char* english, const char* comment = "Main menu item")
{
    return QMXKitLocalizedString(QString::fromUtf8(english), QString::fromUtf8(comment));
}

// The lock, sync and template names serve both to register a command and to pick its rule in
// validate(); a name that differed between the two would fall through to the general rule there.
const QString newEntryAction = QStringLiteral("handleNewEntry:");
const QString newEntryInNewWindowAction = QStringLiteral("handleNewEntryInNewWindow:");
const QString templateEntryAction = QStringLiteral("handleNewEntryWithTemplatesWithItem:");
const QString lockAction = QStringLiteral("lockJournal:");
const QString syncAction = QStringLiteral("sync:");
constexpr float defaultFontSize = 15.0F;

// The sidebar of a journal window of ours; null for any other window.
QWidget* sidebarOf(QMXManagedJournalWindow* controller)
{
    // The cast of a null controller gives null, so callers may pass the window manager's answer
    // unchecked; each later link of the chain is tested in the same way.
    auto* window = dynamic_cast<QMXJournalWindow*>(controller);
    MainWindowController* main = window ? window->controller() : nullptr;
    JournalWindowRootViewController* root = main ? main->rootViewController() : nullptr;
    return root ? root->sideMenuSplitViewItem() : nullptr;
}

// The shortcuts of the menu bar the command came from, else the active window's.
void showKeyboardShortcuts(const platform::ActionSender& sender)
{
    QMenuBar* bar = nullptr;
    // Climbs from the sender through its parents and stops at the first menu bar. A sender without
    // an object skips the loop.
    for (QObject* object = sender.object(); object && !bar; object = object->parent())
        bar = qobject_cast<QMenuBar*>(object);
    if (!bar && QApplication::activeWindow())
        bar = QApplication::activeWindow()->findChild<QMenuBar*>();
    QMXKeyboardShortcutsWindow::show(bar);
}

} // namespace

// The delegate is the QObject parent and so deletes this object with itself.
QMXAppCommands::QMXAppCommands(QuillmarkAppDelegate& delegate)
    : QObject(&delegate)
    , m_delegate(delegate)
{
    // of() finds the object by this name, so the two strings must stay equal.
    setObjectName(QStringLiteral("QMXAppCommands"));
}

QMXAppCommands* QMXAppCommands::install(QuillmarkAppDelegate& delegate)
{
    // A second install must not register the commands again, so it returns the object made by the
    // first.
    if (QMXAppCommands* existing = of(&delegate))
        return existing;
    auto* commands = new QMXAppCommands(delegate);
    // Only the main context hook is filled in here. The others can follow after registration,
    // because the handlers and their checks read m_hooks each time they run.
    commands->m_hooks.mainContext = applicationHooks().mainContext;
    commands->registerCommands();
    return commands;
}

QMXAppCommands* QMXAppCommands::of(const QuillmarkAppDelegate* delegate)
{
    return delegate ? delegate->findChild<QMXAppCommands*>(QStringLiteral("QMXAppCommands"), Qt::FindDirectChildrenOnly)
                    : nullptr;
}

QMXAppCommands::Hooks QMXAppCommands::applicationHooks()
{
    // Each hook looks up its shared object when it is called, so building the hooks touches none
    // of them, and a data model or sync service that appears later is still found.
    Hooks hooks;
    hooks.mainContext = []() -> platform::ManagedObjectContext* {
        const std::shared_ptr<QMXDataModel> model = QMXDataModel::sharedDataModel();
        return model ? &model->mainContext() : nullptr;
    };
    hooks.showPreferencesPane = [](const QString& pane) { QMXShowPreferencesWindow(pane); };
    hooks.editPropertiesForJournal = [](QMJournal* journal) { QMXShowJournalSettings(journal); };
    hooks.refreshAgentStatus = [] { AgentManager::sharedManager().refreshAgentStatus(); };
    hooks.setRemindersEnabled = [](bool enabled) { RemindersManager::sharedManager().setRemindersAreEnabled(enabled); };
    hooks.lockingEnabled = [] {
        // The switch alone is not enough: a lock password must exist too, or the lock command
        // stays disabled.
        const QMXAppPasscodeManager* passcode = QMXAppLockingManager::sharedInstance().passcodeManager();
        return passcode && passcode->lockingEnabled() && passcode->haveLockPassword();
    };
    hooks.lockApp = [] { QMXAppLockingManager::sharedInstance().lockAppViaPasscode(); };
    hooks.syncEnabled = [] {
        const std::shared_ptr<QMNetServices> services = QMNetServices::s();
        return services && services->syncEnabled();
    };
    hooks.syncNow = [] {
        const std::shared_ptr<QMNetServices> services = QMNetServices::s();
        // Tested again because sync may have been turned off since the menu was validated; the
        // syncer may also be null.
        if (services && services->syncEnabled() && services->syncer())
            services->syncer()->syncNow();
    };
    hooks.openWebPage = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    hooks.webBrowserAvailable = [] { return QMXWebBrowserAvailable(); };
    hooks.showAboutWindow = [] { AboutWindowController::sharedAboutWindowController().showWindow(); };
    hooks.showPrintOrders = [] { QMXPrintOrdersWindow::showShared(); };
    hooks.runAlert = [](platform::Alert& alert) { return static_cast<int>(alert.runModal()); };
    hooks.interruptedImportJournalNames = []() -> QStringList {
        const std::shared_ptr<QMXDataModel> model = QMXDataModel::sharedDataModel();
        return model ? model->interruptedImportJournalNames() : QStringList();
    };
    hooks.fetchLocationAndWeather = [](QMEntry* entry) {
        if (entry)
            entry->fetchCurrentLocationAndWeather(QDateTime(), {});
    };
    return hooks;
}

bool QMXAppCommands::isLocked() const
{
    // Without a locking manager the application counts as unlocked.
    const QMXAppLockingManager* locking = m_delegate.appLockingManager();
    return locking && locking->appLocked();
}

bool QMXAppCommands::isTrashJournalSelected() const
{
    // Only the first journal window of the list is asked; value(0) gives null for an empty list,
    // and the answer is then false. One trash journal among several selected ones is enough for
    // true.
    QMXManagedJournalWindow* first = m_delegate.windowManager().journalWindowControllers().value(0);
    if (!first)
        return false;
    for (QMJournal* journal : first->selectedJournals()) {
        if (journal && journal->isTrashJournalValue())
            return true;
    }
    return false;
}

bool QMXAppCommands::validate(const QString& action) const
{
    // Comes before the rules for single commands, so a locked or unready application disables each
    // command that is checked through validate().
    if (isLocked() || !m_delegate.isReady())
        return false;
    // A hook is tested for being set before it is called, because calling an empty std::function
    // throws. lockApp and syncNow are only tested here, not run, so validation neither locks nor
    // syncs.
    if (action == lockAction)
        return m_hooks.lockingEnabled && m_hooks.lockingEnabled() && m_hooks.lockApp;
    if (action == syncAction)
        return m_hooks.syncEnabled && m_hooks.syncEnabled() && m_hooks.syncNow;
    if (action == templateEntryAction)
        return !isTrashJournalSelected();
    // Commands without a rule of their own are enabled, so a new command with a condition needs
    // its test above.
    return true;
}

bool QMXAppCommands::exportImportEnabled() const
{
    // Goes by the lock alone; unlike validate(), it does not ask whether the delegate is ready.
    return !isLocked();
}

QList<QMXAppCommands::NewEntryItem> QMXAppCommands::newEntryItems(bool openEntryInNewWindow)
{
    const NewEntryItem plain { menuText("New Entry"), newEntryAction };
    const NewEntryItem inWindow { menuText("New Entry In New Window"), newEntryInNewWindowAction };
    // The flag changes only the order: both items are there either way, and the one that matches
    // it comes first.
    if (openEntryInNewWindow)
        return { inWindow, plain };
    return { plain, inWindow };
}

QString QMXAppCommands::journalsToggleTitle() const
{
    // isHidden() is the sidebar's own state, so the title does not change when merely its window
    // is not visible. Without a sidebar the title is "Hide Journals".
    QWidget* sidebar = sidebarOf(m_delegate.windowManager().displayedControllerForJournal(nullptr, false));
    if (sidebar && sidebar->isHidden())
        return menuText("Show Journals");
    return menuText("Hide Journals");
}

QList<QMTemplate*> QMXAppCommands::templatesForMenu() const
{
    platform::ManagedObjectContext* context = m_hooks.mainContext ? m_hooks.mainContext() : nullptr;
    if (!context)
        return {};
    return QMTemplate::sortedUserCreatedTemplates(nullptr, *context);
}

void QMXAppCommands::openEntry(QMEntry* entry)
{
    QMXWindowManager& manager = m_delegate.windowManager();
    // With the preference set, the entry gets a window of its own, and the journal window is not
    // tried even if no window came back.
    if (QMXPrefs::sharedPrefs().shouldOpenEntryInNewWindow()) {
        if (QMXManagedEntryWindow* window = manager.showSinglePaneWindowForEntry(entry))
            window->showWindow();
        return;
    }
    // Without a journal window nothing opens here, but the entry stays in its context.
    if (QMXManagedJournalWindow* controller = manager.defaultController())
        controller->handleEditForEntry(entry);
}

QMEntry* QMXAppCommands::newEntryFromTemplate(QMTemplate* entryTemplate)
{
    platform::ManagedObjectContext* context = m_hooks.mainContext ? m_hooks.mainContext() : nullptr;
    // Tested before the insert, so a call without a template or context leaves no empty entry
    // behind.
    if (!entryTemplate || !context)
        return nullptr;
    QMEntry* entry = QMEntry::insertInManagedObjectContext(context);
    QMJournal* journal = entryTemplate->journal();
    // The journal is chosen in three steps: the template's own, unless it has none or it is
    // hidden; then the first one selected in the default journal window; then the context's
    // default journal. A template of a hidden journal, used while a journal "Travel" is selected
    // first, so makes its entry in "Travel".
    if (!journal || journal->hiddenValue()) {
        journal = nullptr;
        if (QMXManagedJournalWindow* controller = m_delegate.windowManager().defaultController()) {
            const QList<QMJournal*> shown = controller->selectedJournals();
            if (!shown.isEmpty())
                journal = shown.front();
        }
        if (!journal)
            journal = QMJournal::defaultJournalInContext(*context);
    }
    entry->setJournal(journal);
    const QStringList tagNames = entryTemplate->tags();
    // A template without tags skips the lookup. The tags come back as a set, so their order in the
    // entry need not be that of the names.
    if (!tagNames.isEmpty()) {
        const QSet<QMTag*> tags = QMTag::tagsWithNames(tagNames, *context);
        entry->setTags(QList<QMTag*>(tags.cbegin(), tags.cend()));
    }
    entry->setTemplate(entryTemplate);
    entry->setRichTextJSON(entryTemplate->richTextJSON());
    if (QMXPrefs::sharedPrefs().addLocationAutomatically() && m_hooks.fetchLocationAndWeather)
        m_hooks.fetchLocationAndWeather(entry);
    QMXLogInfo("Created entry %@ from template \"%@\"", entry->uuid(), entryTemplate->displayTitle());
    QMXTrackNewEntry(entry, false);
    // Opened only after journal, tags and text are set, so that the window starts with the filled
    // entry; the creation is reported last.
    openEntry(entry);
    QMXEntryEventMonitor::entryCreated(entry, QMXEntrySource::templateEntry);
    return entry;
}

QMEntry* QMXAppCommands::newEntryInNewWindow()
{
    platform::ManagedObjectContext* context = m_hooks.mainContext ? m_hooks.mainContext() : nullptr;
    if (!context)
        return nullptr;
    QMXWindowManager& manager = m_delegate.windowManager();
    QMEntry* entry = QMEntry::insertInManagedObjectContext(context);
    QMJournal* journal = nullptr;
    // The journal is the first one selected in the active journal window. With no such window, or
    // nothing selected there, it stays null and the default journal is taken.
    if (QMXManagedJournalWindow* active = manager.activeJournalController())
        journal = active->selectedJournals().value(0);
    entry->setJournal(journal ? journal : QMJournal::defaultJournalInContext(*context));
    QMXLogInfo("Creating new entry from handleNewEntryInNewWindow (probably from a menu item)");
    QMXTrackNewEntry(entry, false);
    // Asks for a window whatever the preference that openEntry() follows says. The entry is kept
    // and reported even if no window comes back.
    if (QMXManagedEntryWindow* window = manager.showSinglePaneWindowForEntry(entry))
        window->showWindow();
    QMXEntryEventMonitor::entryCreated(entry, QMXEntrySource::newEntryInNewWindow);
    return entry;
}

void QMXAppCommands::setCommandStripShown(bool shown)
{
    // Three steps keep old and new windows alike: the preference is stored, the default serves
    // windows made later, and the loop changes those already there. The cast passes over top-level
    // widgets of other kinds.
    QMXPrefs::sharedPrefs().setShowCommandStrip(shown);
    platform::Window::setCommandStripShownByDefault(shown);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<platform::Window*>(widget))
            window->setCommandStripShown(shown);
    }
}

void QMXAppCommands::applyCommandStripPreference()
{
    // Carries the stored preference to the default for new windows; existing windows are left as
    // they are.
    platform::Window::setCommandStripShownByDefault(QMXPrefs::sharedPrefs().showCommandStrip());
}

void QMXAppCommands::changeFontSize(float delta)
{
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    // The step is added to the stored size: from 15, increasing asks for 16 and decreasing for 14.
    prefs.setFontSize(prefs.fontSize() + delta);
}

void QMXAppCommands::openWebLink(const QUrl& url)
{
    if (!m_hooks.openWebPage)
        return;
    // Without a hook for the check, a browser counts as present and the page is opened directly.
    if (!m_hooks.webBrowserAvailable || m_hooks.webBrowserAvailable()) {
        m_hooks.openWebPage(url);
        return;
    }
    // Help (F1) and the other web pages would otherwise open nothing without a word.
    QMXLogWarn("No web browser to open %@", url.toString());
    platform::Alert alert;
    alert.setMessageText(menuText("No web browser could open this page.", "Alert title"));
    // The address goes in after the lookup, so that the text with its %@ is the key of the
    // translation.
    alert.setInformativeText(menuText("Quillmark found no web browser to show %@. Install one, or choose a "
                                      "default web browser in your desktop's settings, and try again.",
        "Alert message")
                                 .replace(QStringLiteral("%@"), url.toString()));
    alert.addButton(menuText("OK", "Alert button"));
    alert.addButton(menuText("Copy Address", "Alert button"));
    // The address is copied only for the answer that stands for Copy Address. OK, or the 0 that
    // runAlert() gives without a hook, leaves the clipboard alone.
    if (runAlert(alert) == 1001)
        QGuiApplication::clipboard()->setText(url.toString());
}

int QMXAppCommands::runAlert(platform::Alert& alert) const
{
    // Without a hook no alert appears, and the 0 is not an answer that openWebLink() acts on.
    return m_hooks.runAlert ? m_hooks.runAlert(alert) : 0;
}

void QMXAppCommands::registerCommands()
{
    registerEntryAndWindowCommands();
    registerViewCommands();
    registerHookedCommands();
}

void QMXAppCommands::addCommand(const QString& action, std::function<void(const platform::ActionSender&)> handler)
{
    // The name is copied into the check, which asks validate() anew each time, so the lock and
    // readiness of that moment count.
    m_delegate.registerAction(action, std::move(handler), [this, action](QAction*) { return validate(action); });
}

// Commands whose window is built elsewhere are offered once it exists.
void QMXAppCommands::addCommandWhenHooked(
    const QString& action, std::function<bool()> hooked, std::function<void(const platform::ActionSender&)> handler)
{
    // hooked() is asked at each validation and not at registration, so a hook set later enables
    // its command without a new registration.
    m_delegate.registerAction(
        action, std::move(handler), [this, action, hooked](QAction*) { return hooked() && validate(action); });
}

void QMXAppCommands::registerEntryAndWindowCommands()
{
    using platform::ActionSender;
    // Capturing this reference by reference binds the handlers to the manager itself, not to the
    // local name, so they stay usable after this method returns, for as long as the manager lives.
    QMXWindowManager& manager = m_delegate.windowManager();
    addCommand(newEntryAction, [&manager](const ActionSender&) {
        if (QMXManagedJournalWindow* controller = manager.defaultController())
            controller->handleNewEntry();
    });
    addCommand(newEntryInNewWindowAction, [this](const ActionSender&) { newEntryInNewWindow(); });
    addCommand(templateEntryAction, [this](const ActionSender& sender) {
        // The menu item carries its template as data. A sender that is not an action does nothing,
        // and an item without a template passes null, which newEntryFromTemplate() turns away.
        auto* item = qobject_cast<QAction*>(sender.object());
        if (!item)
            return;
        newEntryFromTemplate(item->data().value<QMTemplate*>());
    });
    // The entry windows' Share > Email; a journal window answers it itself.
    addCommand(QMXResponderActions::handleEmailForEntries,
        [](const ActionSender& sender) { MainWindowController::handleEmailForEntries(QMXEntriesOfSender(sender)); });
    addCommand(QStringLiteral("showMainWindow:"), [&manager](const ActionSender&) { manager.showWindow(); });
    addCommand(QStringLiteral("toggleSidebar:"), [this](const ActionSender&) { toggleSidebar(); });
    addCommand(lockAction, [this](const ActionSender&) {
        QMXLogInfo("User manually locking Quillmark.");
        // Tested again because the handler does not itself ask validate(), and calling an empty
        // hook would throw.
        if (m_hooks.lockApp)
            m_hooks.lockApp();
    });
    addCommand(syncAction, [this](const ActionSender&) {
        if (m_hooks.syncEnabled && m_hooks.syncEnabled() && m_hooks.syncNow)
            m_hooks.syncNow();
    });
}

void QMXAppCommands::toggleSidebar()
{
    // Tests the lock itself, so that a direct call, past the command's validation, does not bring
    // up the window either.
    if (isLocked())
        return;
    QMXManagedJournalWindow* controller = m_delegate.windowManager().defaultController();
    if (!controller)
        return;
    // The window is shown and brought forward first, so the sidebar changes where the user can see
    // it. A window without a sidebar still comes up.
    controller->showWindow();
    if (QWidget* window = controller->window()) {
        window->raise();
        window->activateWindow();
    }
    // The same test as in journalsToggleTitle(), so title and effect agree when both look at the
    // same window.
    if (QWidget* sidebar = sidebarOf(controller))
        sidebar->setVisible(sidebar->isHidden());
}

void QMXAppCommands::registerViewCommands()
{
    using platform::ActionSender;
    // Offered while locked too: the strip shows nothing of the journals then.
    m_delegate.registerAction(
        QMXToggleCommandStripAction,
        [](const ActionSender&) { setCommandStripShown(!QMXPrefs::sharedPrefs().showCommandStrip()); },
        [](QAction* item) {
            // Validation also updates the item: its check mark is set from the preference. The
            // item may be null, and the command is enabled either way.
            if (item)
                item->setChecked(QMXPrefs::sharedPrefs().showCommandStrip());
            return true;
        });
    addCommand(QStringLiteral("increaseFontSize:"), [this](const ActionSender&) { changeFontSize(1.0F); });
    addCommand(QStringLiteral("decreaseFontSize:"), [this](const ActionSender&) { changeFontSize(-1.0F); });
    addCommand(QStringLiteral("defaultFontSize:"),
        [](const ActionSender&) { QMXPrefs::sharedPrefs().setFontSize(defaultFontSize); });
    // Each link becomes a command of its own. The address is copied into the handler as a URL, so
    // the handler does not depend on link after the loop.
    for (const QMXWebLinks::Link& link : QMXWebLinks::all())
        addCommand(link.action, [this, url = QUrl(link.address)](const ActionSender&) { openWebLink(url); });
}

void QMXAppCommands::registerHookedCommands()
{
    using platform::ActionSender;
    // The empty name asks for no particular pane; showFonts: below uses the same hook with the
    // name of one.
    addCommandWhenHooked(
        QStringLiteral("showPreferences:"), [this] { return static_cast<bool>(m_hooks.showPreferencesPane); },
        [this](const ActionSender&) {
            if (!isLocked() && m_hooks.showPreferencesPane)
                m_hooks.showPreferencesPane(QString());
        });
    addCommandWhenHooked(
        QStringLiteral("showFonts:"), [this] { return static_cast<bool>(m_hooks.showPreferencesPane); },
        [this](const ActionSender&) {
            if (!isLocked() && m_hooks.showPreferencesPane)
                m_hooks.showPreferencesPane(QStringLiteral("PrefsAppearanceViewController"));
        });
    // The hook gets null in place of a journal, as the command starts from no existing one.
    addCommandWhenHooked(
        QStringLiteral("handleNewJournal:"), [this] { return static_cast<bool>(m_hooks.editPropertiesForJournal); },
        [this](const ActionSender&) {
            if (!isLocked() && m_hooks.editPropertiesForJournal)
                m_hooks.editPropertiesForJournal(nullptr);
        });
    // Always offered: the list of shortcuts of the menu bar it was chosen in.
    m_delegate.registerAction(
        QStringLiteral("showKeyboardShortcuts:"), [](const ActionSender& sender) { showKeyboardShortcuts(sender); },
        [](QAction*) { return true; });
    addCommandWhenHooked(
        QStringLiteral("showPrintOrders:"), [this] { return static_cast<bool>(m_hooks.showPrintOrders); },
        [this](const ActionSender&) {
            if (!isLocked() && m_hooks.showPrintOrders)
                m_hooks.showPrintOrders();
        });
    addCommandWhenHooked(
        QStringLiteral("orderFrontAboutWindow:"), [this] { return static_cast<bool>(m_hooks.showAboutWindow); },
        [this](const ActionSender&) {
            if (m_hooks.showAboutWindow)
                m_hooks.showAboutWindow();
        });
}

void QMXAppCommands::showRestrictedJournalsWarningIfNeeded()
{
    // Without a way to show alerts the method leaves before the flag is set, so the check stays
    // open for a later call.
    if (!m_hooks.runAlert)
        return;
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    if (prefs.hasCheckedForRestrictedJournalWarning())
        return;
    // Stored before the search and the modal alert, so a later call returns early whatever this
    // one finds or the user answers.
    prefs.setHasCheckedForRestrictedJournalWarning(true);
    platform::ManagedObjectContext* context = m_hooks.mainContext ? m_hooks.mainContext() : nullptr;
    if (!context)
        return;
    for (QMJournal* journal : QMJournal::allJournalsInContext(*context)) {
        // Only a journal with a valid expiration date brings the warning. The return at the end of
        // the loop body stops at the first such journal, so several of them still give one alert.
        if (!journal->restrictedJournalExpirationDate().isValid())
            continue;
        platform::Alert alert;
        alert.setMessageText(menuText("Quillmark detected a possible issue with one of your journals.", "Alert title"));
        alert.setInformativeText(
            menuText("Signing in to your Quillmark account may resolve this issue. If you notice any "
                     "missing journals after signing in, please contact Quillmark Support for assistance.",
                "Alert message"));
        alert.addButton(menuText("OK", "Alert button"));
        alert.addButton(menuText("Contact Support", "Alert button"));
        if (runAlert(alert) == 1001 && m_hooks.openWebPage)
            m_hooks.openWebPage(QMXWebLinks::urlForAction(QStringLiteral("showContactSupportURL:")));
        return;
    }
}

void QMXAppCommands::showInterruptedImportsNoticeIfNeeded()
{
    // The flag is a member and not a preference, so the notice comes at most once for this object
    // and may come again in the next run.
    if (!m_hooks.runAlert || !m_hooks.interruptedImportJournalNames || m_toldInterruptedImports)
        return;
    const QStringList names = m_hooks.interruptedImportJournalNames();
    if (names.isEmpty())
        return;
    // Set only once there is something to tell, so an earlier call that found no names does not
    // use up the notice.
    m_toldInterruptedImports = true;
    QStringList quoted;
    for (const QString& name : names)
        quoted.append(QStringLiteral("\u201C%1\u201D").arg(name));
    platform::Alert alert;
    alert.setMessageText(names.size() == 1 ? menuText("An import did not finish", "Alert title")
                                           : menuText("Some imports did not finish", "Alert title"));
    // With the journals A and B, the English text gets “A” and “B” joined by "and" in place of %1.
    // The whole list goes in with one arg(), so a journal name that itself contains %1 is not
    // filled in again.
    alert.setInformativeText((names.size() == 1
            ? menuText("Quillmark was closed while it imported the journal %1, so the part already imported "
                       "was removed. Import the file again to bring the whole journal in.",
                "Alert message")
            : menuText("Quillmark was closed while it imported the journals %1, so the parts already imported "
                       "were removed. Import the files again to bring the whole journals in.",
                "Alert message"))
                                 .arg(QLocale().createSeparatedList(quoted)));
    alert.addButton(menuText("OK", "Alert button"));
    runAlert(alert);
}

void QMXAppCommands::promptToEnableMenuBarIfNecessary()
{
    // Offered only where the helper's login item can follow the answer.
    if (!m_hooks.runAlert || !m_hooks.refreshAgentStatus || QMXPrefs::sharedPrefs().haveAskedToStartAgentAtLogin())
        return;
    platform::Alert alert;
    alert.setMessageText(menuText("Would you like to enable reminders and quick entry in the panel?", "Alert title"));
    alert.setInformativeText(
        menuText("If you select this option, the Quillmark panel icon will start when you log in "
                 "and will remain when you quit the main application window.\n\nYou can change this "
                 "setting any time in Preferences.",
            "Alert message"));
    // Enabling a login item takes a deliberate click: Return chooses
    // nothing, wherever the focus is; Escape chooses No.
    alert.setReturnAnswersFirstButton(false);
    // Yes must be added first: agentAlertDidEndWithReturnCode() takes the first button as consent
    // and the second as refusal.
    alert.addButton(menuText("Yes", "Alert button"));
    alert.setEscapeButton(alert.addButton(menuText("No", "Alert button")));
    agentAlertDidEndWithReturnCode(runAlert(alert));
}

void QMXAppCommands::agentAlertDidEndWithReturnCode(int returnCode)
{
    // Ended without an answer (the program was told to end while it
    // asked): it is asked again at the next launch.
    if (returnCode != int(platform::AlertFirstButtonReturn) && returnCode != int(platform::AlertSecondButtonReturn))
        return;
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    // Yes turns on both the start at login and the reminders; No turns off the start at login and
    // leaves the reminders as they were.
    if (returnCode == int(platform::AlertFirstButtonReturn)) {
        prefs.setStartAgentAtLogin(true);
        if (m_hooks.setRemindersEnabled)
            m_hooks.setRemindersEnabled(true);
    } else {
        prefs.setStartAgentAtLogin(false);
    }
    // Reached only with one of the two answers, so an alert that ended without one leaves the
    // question open.
    prefs.setHaveAskedToStartAgentAtLogin(true);
    // The refresh comes last, when the answer is already in the preferences.
    if (m_hooks.refreshAgentStatus)
        m_hooks.refreshAgentStatus();
}
