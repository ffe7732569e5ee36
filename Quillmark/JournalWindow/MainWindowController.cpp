// A journal window's controller: the window, its title following the filter, and saved and restored
// frames.
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "QMXKit/Layout/QMXTextScale.h"

#include "Quillmark/EntryMenus/QMXEntryContextMenus.h"
#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/QMXJournalContentsViewController.h"
#include "Quillmark/JournalWindow/QMXJournalWindowManaging.h"
#include "Quillmark/JournalWindow/QMXMainWindowLockManager.h"
#include "Quillmark/Toolbar/QMXMainToolbar.h"
#include "Quillmark/Windows/QMXMainWindow.h"
#include "Quillmark/Windows/QMXWindowTrafficLightsView.h"

#include "QMXKit/Extensions/QMXResponderActions.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Editor/Embedded/QMArchivedURL.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Export/QMPlainTextExporter.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"
#include "core/model/Model/QMAppPlatform.h"
#include "core/foundation/Collections/QMCollection.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/model/Store/QMChangeNotification.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/entities/Journals/QMJournalDisplayName.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Archives/KeyedArchive.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"
#include "platform/ui/WindowFrames.h"

#include <QDesktopServices>
#include <QLocale>
#include <QToolBar>

namespace {

// Null when there is no shared data model, so callers have to cope with a missing context.
platform::ManagedObjectContext* qmSharedMainContext()
{
    const auto model = QMDataModel::sharedDataModel();
    return model ? &model->mainContext() : nullptr;
}

} // namespace

// A null context selects the shared main one, but m_context may still end up null, which is why
// the methods below test it before use. Only the commands are registered here; the root controller
// and the window are made on demand.
MainWindowController::MainWindowController(
    QMXMainWindowLockManager* lockManager, platform::ManagedObjectContext* context, QObject* parent)
    : platform::WindowController(parent)
    , m_lockManager(lockManager)
    , m_context(context ? context : qmSharedMainContext())
{
    registerCommands();
}

MainWindowController::~MainWindowController()
{
    // The observer's handler captures this and sets the window's title, so it is dropped before
    // the rest of the object is torn down.
    m_titleObserver.reset();
}

// Creates the root controller on first use and then returns the same one. Its filter exists before
// any view does, so journals can be read and set while the window is still unloaded.
JournalWindowRootViewController* MainWindowController::rootViewController()
{
    if (!m_rootViewController) {
        m_rootViewController = new JournalWindowRootViewController(m_context, this);
        m_rootViewController->setObjectName(QStringLiteral("RootController"));
    }
    return m_rootViewController;
}

QMXFilter MainWindowController::filter() const
{
    // Even this const getter may create the root controller on its first call, hence the
    // const_cast. The criteria and the selected journals go through it too.
    return const_cast<MainWindowController*>(this)->rootViewController()->filterController();
}

std::shared_ptr<QMFilteredEntriesCriteria> MainWindowController::criteria() const
{
    return filter()->criteria();
}

QSet<QMJournal*> MainWindowController::selectedJournals() const
{
    // No journal set and an empty one are treated alike: both mean that all entries are shown.
    return criteria()->journals().value_or(QSet<QMJournal*>());
}

QString MainWindowController::name() const
{
    const QSet<QMJournal*> journals = selectedJournals();
    if (journals.isEmpty())
        return QMMainLocalizedString(QStringLiteral("All Entries"));
    // With several journals chosen this names just one of them, and a QSet has no fixed order, so
    // which one is not predictable. The window title lists them all instead.
    return (*journals.begin())->name();
}

// ---- The window ----

platform::Window* MainWindowController::loadWindow()
{
    // Done before the content loads, so that the sidebar and the lists find a journal from the
    // start.
    ensureDefaultJournalExists();
    auto* window = new QMXMainWindow;
    JournalWindowRootViewController* root = rootViewController();
    window->setContentViewController(root);
    // The toolbar needs the split view, which exists once the content loaded.
    root->view();
    m_toolbar = new QMXMainToolbar(this);
    m_toolbar->setContentVC(root);
    m_toolbar->setFilter(filter());
    m_toolbar->setSplitViewController(root->splitView());
    m_toolbar->install(window->toolbar());
    // The window's own buttons lead the toolbar where the window draws its
    // own decoration; the toolbar's empty room then moves the window.
    auto* windowButtons = new QMXWindowTrafficLightsView;
    QToolBar* bar = window->toolbar();
    // On an empty bar value(0) is null and insertWidget appends, so the buttons come first either
    // way.
    QAction* buttonsItem = bar->insertWidget(bar->actions().value(0), windowButtons);
    // Where the system draws the title bar the item stays in the toolbar but hidden, so the window
    // does not show two sets of buttons.
    buttonsItem->setVisible(QMXWindowTrafficLightsView::clientSideDecorations());
    windowButtons->installWindowDragArea(bar);
    m_toolbar->presentEntryMenu = [root = QPointer<JournalWindowRootViewController>(root)](QWidget* sender) {
        if (root)
            QMXShowToolbarEntryMenu(*root->filterController(), sender);
    };
    connectToolbarToJournalContents();
    // Tab and F6 go sidebar, toolbar, list, entry; Tab also through the
    // toolbar's buttons and the entry's header, text and foot bar.
    const QPointer<JournalWindowRootViewController> columns(root);
    // Returns a function that finds the column's focus target when focus moves, not now, because
    // the right widget can change with the content. The column must be 0 (sidebar), 1 (entries) or
    // 2 (detail): the index into the array is not checked.
    const auto entryOf = [columns](int column) {
        return [columns, column]() -> QWidget* {
            if (!columns)
                return nullptr;
            platform::ViewController* controllers[]
                = { columns->sideMenuViewController(), columns->journalContents(), columns->detailController() };
            return controllers[column] ? controllers[column]->initialFirstResponder() : nullptr;
        };
    };
    window->paneFocusCycle()->setPanes({
        { root->sideMenuViewController()->view(), entryOf(0), false },
        { window->toolbar(), {}, true },
        { root->journalContents()->view(), entryOf(1), false },
        { root->detailController()->view(), entryOf(2), true },
    });
    // Only this window's own filter retitles it: another window's journals
    // may belong to a context this one never sees, or to one already gone.
    m_titleObserver
        = platform::NotificationCenter::defaultCenter().addObserver(QMFilteredEntriesCriteriaChangedNotification,
            criteria().get(), {}, [this](const platform::Notification&) { setWindowTitleFromJournals(); });
    // A shown journal renamed anywhere (Preferences saves in a context of
    // its own, merged here) retitles the window as it does the sidebar.
    if (m_context) {
        m_journalNamesObserver = platform::NotificationCenter::defaultCenter().addObserver(
            platform::ManagedObjectContextObjectsDidChangeNotification, m_context, {},
            [this](const platform::Notification& notification) {
                // Other changes in the context are ignored. With no journal chosen the
                // intersection is empty too, which is right because the title "All Entries"
                // contains no journal name.
                if (managedObjectsOfType<QMJournal>(notification).intersects(selectedJournals()))
                    setWindowTitleFromJournals();
            });
    }
    QMXJournalWindowManaging* manager = QMXJournalWindowManaging::shared();
    // A missing manager or a negative index both give 0, so "Root window 0" is not proof of being
    // the first window and the name may not be unique.
    const int index = manager ? std::max(0, manager->indexOfJournalWindowController(this)) : 0;
    window->setObjectName(QStringLiteral("Root window %1").arg(index));
    return window;
}

void MainWindowController::windowDidLoad()
{
    // The journals may have been chosen before the window existed.
    setWindowTitleFromJournals();
    // The window can be loaded while the app is locked, for instance by setSelectedJournals, so it
    // is hidden at once to keep its entries off the screen.
    if (m_lockManager && m_lockManager->isAppLocked())
        windowIfLoaded()->hide();
}

void MainWindowController::showWindow(const platform::ActionSender& sender)
{
    ensureDefaultJournalExists();
    // A request made while locked is dropped, not remembered: whoever unlocks the app has to show
    // the window again.
    if (m_lockManager && m_lockManager->isAppLocked())
        return;
    platform::WindowController::showWindow(sender);
}

void MainWindowController::ensureDefaultJournalExists()
{
    if (!m_context)
        return;
    // The returned journal is not needed; the call makes sure the context has a default one, and
    // the save that follows puts a newly made one into the store.
    QMJournal::defaultJournalInContext(*m_context);
    saveIfPossible(*m_context);
}

void MainWindowController::lockApp()
{
    if (m_lockManager)
        m_lockManager->lockAppViaPasscode();
}

void MainWindowController::windowWillClose()
{
    // Saved at this point because the window still exists and its frame can still be read.
    if (m_saveDefaultsOnClose)
        saveDefaults();
    // After the close has been handled, not inside it.
    QPointer<MainWindowController> weakSelf(this);
    platform::DispatchQueue::main().async([weakSelf] {
        QMXJournalWindowManaging* manager = QMXJournalWindowManaging::shared();
        // The controller may have been destroyed between the close and this block, so the weak
        // pointer is tested only when the block runs.
        if (weakSelf && manager)
            manager->removeWindowController(weakSelf.data());
    });
}

void MainWindowController::setWindowTitleFromJournals()
{
    // Does not load the window. Journals chosen earlier are not lost, as windowDidLoad calls this
    // method again.
    platform::Window* window = windowIfLoaded();
    if (!window)
        return;
    const QSet<QMJournal*> journals = selectedJournals();
    if (journals.isEmpty()) {
        window->setWindowTitle(QMMainLocalizedString(QStringLiteral("All Entries")));
        return;
    }
    QStringList names;
    // The set has no order, so journals Home and Work may give "Home, Work" or "Work, Home".
    for (QMJournal* journal : journals)
        names.append(QMJournalDisplayName(journal));
    window->setWindowTitle(names.join(QStringLiteral(", ")));
}

void MainWindowController::placeWindowNextTo(QWidget* other)
{
    if (!other)
        return;
    // Loads the window if necessary, since its size is needed for the placement.
    QWidget* own = window();
    const QRect frame = other->frameGeometry();
    // QRect::right() is left + width - 1, so the + 1 puts the windows edge to edge: a frame
    // starting at x = 100 and 800 wide has right() = 899, and the new window starts at 900, level
    // with the top.
    QRect placed(QPoint(frame.right() + 1, frame.top()), own->size());
    placed = platform::WindowFrames::constrainedToAvailableGeometry(
        placed, platform::WindowFrames::availableGeometryFor(placed));
    // Only the corner is taken from the constrained rectangle; the window keeps its size even if
    // the rectangle was made smaller.
    own->move(placed.topLeft());
}

void MainWindowController::connectToolbarToJournalContents()
{
    // Both exist only after loadWindow has loaded the root's view and made the toolbar, so this
    // must be called after those steps.
    QMXJournalContentsViewController* contents = rootViewController()->journalContents();
    if (!contents || !m_toolbar)
        return;
    m_toolbar->setSelectionDelegate(contents);
    // A tag of 0 means no pane is active yet; the toolbar then starts out showing the timeline
    // mode.
    m_toolbar->showTimelineMode(QMXTimelineMode(QMXJournalContentsViewController::timelineModeForTag(
        contents->activeWorkPaneTag() ? contents->activeWorkPaneTag() : int(WorkPaneViewController::timeline))));
    QPointer<QMXMainToolbar> toolbar(m_toolbar);
    // With m_toolbar as the context object, Qt drops the connection when the toolbar is destroyed,
    // so the closure does not run after that.
    connect(contents, &QMXJournalContentsViewController::timelineModeChanged, m_toolbar,
        [toolbar](int mode) { toolbar->showTimelineMode(QMXTimelineMode(mode)); });
    // The toolbar may outlive the pane host by a moment at close.
    connect(contents, &QObject::destroyed, m_toolbar, [toolbar] { toolbar->setSelectionDelegate(nullptr); });
}

// ---- Journals and selection ----

void MainWindowController::setSelectedJournals(const QList<QMJournal*>& journals)
{
    // The result is unused: the call loads the window, so that the title observer from loadWindow
    // is in place before the journals change.
    window();
    // Callers may pass journals of another context, so they are mapped to this window's one. An
    // empty list gives an empty set and thus all entries.
    const QList<QMJournal*> own = m_context ? collectionOfManagedObjectsInContext(journals, *m_context) : journals;
    criteria()->setJournals(QSet<QMJournal*>(own.begin(), own.end()));
}

bool MainWindowController::journalIsSelected(QMJournal* journal) const
{
    if (!journal || !m_context)
        return false;
    // The set holds this context's objects and compares pointers, so a journal from elsewhere has
    // to be looked up here first. One that no longer exists counts as not selected.
    const auto found = m_context->existingObjectWithID(journal->objectID());
    if (!found || !*found)
        return false;
    const QSet<QMJournal*> journals = selectedJournals();
    // No chosen journal means all are shown, so every existing journal counts as selected.
    if (journals.isEmpty())
        return true;
    return journals.contains(dynamic_cast<QMJournal*>(*found));
}

void MainWindowController::clearEntrySelection()
{
    if (const auto selection = QMFilteredEntriesSelection::selectionForFilter(*filter()))
        selection->selectEntries({});
}

// ---- Defaults ----

void MainWindowController::applyDefaults()
{
    applyDefaultSelectedJournal();
    applyWindowFrameFromDefaults();
}

void MainWindowController::saveDefaults()
{
    saveDefaultSelectedJournal();
    saveWindowFrameAsDefault();
}

void MainWindowController::saveDefaultSelectedJournal()
{
    // The archiver has to know the class before the first QMArchivedURL is encoded;
    // applyDefaultSelectedJournal registers it again before decoding.
    QMArchivedURL::registerForArchiving();
    QVariantList archives;
    platform::PersistentStoreCoordinator* coordinator = m_context ? m_context->persistentStoreCoordinator() : nullptr;
    for (QMJournal* journal : selectedJournals()) {
        if (!coordinator)
            break;
        // Object pointers mean nothing after a restart, so each journal is stored as the URI of
        // its object ID.
        const QUrl uri = coordinator->URIRepresentation(journal->objectID());
        if (const auto archive = platform::KeyedArchive::encode(QMArchivedURL(uri)))
            archives.append(*archive);
    }
    // With no journals chosen an empty list is stored, which is different from storing nothing:
    // the next start reads it as all entries.
    QMXPrefs::s().setSelectedJournalIDs(archives);
}

void MainWindowController::applyDefaultSelectedJournal()
{
    QMXPrefs& prefs = QMXPrefs::s();
    // Tells a first start, with no value at all, from an empty list saved earlier. The first falls
    // back to the default journal below; the second returns and leaves the criteria as they are.
    const bool stored = prefs.objectForPropertySelector(QStringLiteral("selectedJournalIDs")).isValid();
    const QVariantList archives = prefs.selectedJournalIDs();
    if (stored && archives.isEmpty())
        return;
    QMArchivedURL::registerForArchiving();
    QSet<QMJournal*> journals;
    platform::PersistentStoreCoordinator* coordinator = m_context ? m_context->persistentStoreCoordinator() : nullptr;
    for (const QVariant& archive : archives) {
        if (!coordinator)
            break;
        // Only a URL may come out of a stored archive.
        const auto url = platform::KeyedArchive::decodeObjectOfClass<QMArchivedURL>(
            archive.toByteArray(), { QMArchivedURL::archiveClassName });
        // An archive that cannot be read, resolved or matched to a journal is skipped without
        // giving up on the rest: of three stored journals with one since deleted, the other two
        // are still selected.
        if (!url)
            continue;
        const auto objectID = coordinator->managedObjectIDForURIRepresentation((*url)->url());
        if (!objectID)
            continue;
        const auto object = m_context->existingObjectWithID(*objectID);
        if (auto* journal = object ? dynamic_cast<QMJournal*>(*object) : nullptr)
            journals.insert(journal);
    }
    // Reached with an empty set on a first start, or when none of the stored journals could be
    // found.
    if (journals.isEmpty() && m_context)
        journals.insert(QMJournal::defaultJournalInContext(*m_context));
    // Sets the criteria directly instead of through setSelectedJournals: the journals are already
    // this context's, and the window need not be loaded for it.
    criteria()->setJournals(journals);
}

void MainWindowController::saveWindowFrameAsDefault()
{
    // A window that was never loaded has no frame, so the stored one is left untouched.
    if (platform::Window* window = windowIfLoaded())
        platform::WindowFrames::saveFrame(window, QMXMainWindowFrameDefaultsName);
}

void MainWindowController::applyWindowFrameFromDefaults()
{
    platform::Window* own = window();
    if (platform::WindowFrames::restoreFrame(own, QMXMainWindowFrameDefaultsName))
        return;
    // Without a restorable frame the default size is used, scaled with the text. Resizing comes
    // before centering, because the centre position depends on the size.
    own->resize(QMXScaled(QMXMainWindowDefaultWidth), QMXScaled(QMXMainWindowDefaultHeight));
    platform::WindowFrames::center(own);
}

// ---- E-mail ----

QUrl MainWindowController::mailtoURL(const QString& subject, const QString& body)
{
    // Every character but the unreserved ones is encoded: "&", "=" and "+"
    // in the text stay text.
    const QByteArray query = "subject=" + QUrl::toPercentEncoding(subject) + "&body=" + QUrl::toPercentEncoding(body);
    // Subject "a&b" and body "1+1" give "mailto:?subject=a%26b&body=1%2B1". The text is already
    // encoded, so it is parsed strictly, without Qt's repair of malformed input.
    return QUrl::fromEncoded("mailto:?" + query, QUrl::StrictMode);
}

QString MainWindowController::plainTextOfEntries(const QList<QMEntry*>& entries)
{
    return QMPlainTextExporter::textOfEntries(entries);
}

void MainWindowController::handleEmailForEntries(const QList<QMEntry*>& entries)
{
    if (entries.isEmpty())
        return;
    // The subject is the date of the first entry alone, however many are sent, and it is the local
    // day: an entry made at 23:30 UTC on 3 May is dated 4 May at UTC+2.
    const QString subject
        = QLocale().toString(entries.first()->creationDate().toLocalTime().date(), QLocale::LongFormat);
    const QUrl url = mailtoURL(subject, plainTextOfEntries(entries));
    // The platform object opens the link when there is one; Qt's desktop services are the
    // fallback.
    if (const auto platformSupport = QMAppPlatform::shared())
        platformSupport->openURL(url);
    else
        QDesktopServices::openUrl(url);
}

// ---- Commands ----

void MainWindowController::registerCommands()
{
    namespace A = QMXResponderActions;
    using platform::ActionSender;
    // The root controller checks this command under its own name for it, handleNewEntry, so the
    // menu item is enabled by the same rule as the root's command.
    registerAction(
        QStringLiteral("newEntry:"),
        [this](const ActionSender&) { rootViewController()->newEntries().handleNewEntry(); },
        [this](QAction* item) { return rootViewController()->validateAction(A::handleNewEntry, item); });
    registerAction(QStringLiteral("lockApp:"), [this](const ActionSender&) { lockApp(); });
    // File > Close (Ctrl+W) closes the journal window as its title bar's button does.
    registerAction(QStringLiteral("performClose:"), [this](const ActionSender&) { close(); });
    // Find outside the editor opens the window's search.
    registerAction(QStringLiteral("performFindPanelAction:"), [this](const ActionSender&) {
        // The toolbar is made in loadWindow, so before that the command does nothing.
        if (m_toolbar)
            m_toolbar->searchButtonClicked(m_toolbar->buttonWithIdentifier(QMXMainToolbar::searchIdentifier));
    });
    // The entry's place, asked for from the entry column or a popover.
    registerAction(QStringLiteral("handleShowLocationForEntry:"), [this](const ActionSender& s) {
        // Null until the root's view has loaded; the command is then ignored.
        if (QMXJournalContentsViewController* contents = rootViewController()->journalContents())
            contents->handleShowLocationForEntry(QMXEntryOfSender(s));
    });
    // The handler is static and the closure captures nothing, as an e-mail depends only on the
    // sender's entries. A sender without entries opens no mail.
    registerAction(
        A::handleEmailForEntries, [](const ActionSender& s) { handleEmailForEntries(QMXEntriesOfSender(s)); });
}
