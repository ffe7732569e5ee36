// A journal window's content: the three-column split view and the window's filter owner.
#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "QMXKit/Layout/QMXTextScale.h"

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/EntryDisplay/QMXEntryPrinting.h"
#include "Quillmark/JournalWindow/QMXDetailAreaViewController.h"
#include "Quillmark/JournalWindow/QMXJournalContentsViewController.h"
#include "Quillmark/JournalWindow/QMXJournalWindowColumnWiring.h"
#include "Quillmark/JournalWindow/QMXWindowTouchBarManager.h"
#include "Quillmark/Sidebar/QMXSideMenuViewController.h"

#include "QMXKit/Extensions/QMXResponderActions.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Lists/QMFilteredEntriesPhotoCounter.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"

#include "platform/defaults/UserDefaults.h"
#include "platform/ui/AppearanceFollower.h"
#include "platform/ui/ResponderChain.h"
#include "platform/ui/TouchBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include "Quillmark/Windows/QMXSplitView.h"

#include <QSplitter>
#include <QSplitterHandle>

namespace {

// Column widths and limits: the sidebar keeps its width longest, the
// detail column gives way first.
// Column widths of the design; a larger desktop font widens them.
constexpr int kSidebarWidth = 190;
// These are design widths, passed through QMXScaled wherever they are used and never applied raw.
constexpr int kSidebarMaximumWidth = 500;
// The starting width lies above the 285 minimum below, so the first layout does not collide with
// the limit.
constexpr int kEntriesWidth = 300;
constexpr int kEntriesMinimumWidth = 285;
constexpr int kDetailMinimumWidth = 250;

} // namespace

// The filter made here is shared by the columns, the commands and the new-entry helper. The helper
// is built from m_filter, so m_filter must be declared before it in the class. An entry the helper
// hands back goes to handleEditForEntry, which selects it and opens it for editing.
JournalWindowRootViewController::JournalWindowRootViewController(
    platform::ManagedObjectContext* context, QObject* parent)
    : QMXViewController(parent)
    , m_filter(QMFilteredEntriesResultsController::create(context))
    , m_entryCommands(*this)
    , m_newEntries(m_filter, [this](QMEntry* entry) { handleEditForEntry(entry); })
{
    m_filter->addServicePlugin(std::make_shared<QMFilteredEntriesPhotoCounter>());
    // selection() looks this plug-in up in the filter, so without it the reading commands would
    // select nothing and selectedEntries() would be empty.
    m_filter->addServicePlugin(QMFilteredEntriesSelection::create());
    QMXViewController::setFilter(m_filter);
    registerCommands();
}

JournalWindowRootViewController::~JournalWindowRootViewController()
{
    // The observer is registered in viewDidLoad, so a controller whose view was never loaded has
    // nothing to remove.
    if (const auto selectionManager = selection(); selectionManager && m_selectionObserver)
        selectionManager->removeSelectionChangeObserver(m_selectionObserver);
}

// May give null, so callers check the result before using it.
std::shared_ptr<QMFilteredEntriesSelection> JournalWindowRootViewController::selection() const
{
    return QMFilteredEntriesSelection::selectionForFilter(*m_filter);
}

QList<QMEntry*> JournalWindowRootViewController::selectedEntries() const
{
    const auto selectionManager = selection();
    if (!selectionManager)
        return {};
    // The list is built from a set, so its order says nothing about the order of the entries on
    // screen.
    const QSet<QMEntry*> selected = selectionManager->selected();
    return QList<QMEntry*>(selected.begin(), selected.end());
}

QWidget* JournalWindowRootViewController::sideMenuSplitViewItem() const
{
    // Asks for the view without loading it, and gives null until viewDidLoad has made the side
    // menu.
    return m_sideMenu ? m_sideMenu->viewIfLoaded() : nullptr;
}

// ---- The columns ----

QWidget* JournalWindowRootViewController::loadView()
{
    auto* view = new QWidget;
    auto* layout = new QHBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    // The split view stays empty here and gets its columns in viewDidLoad. Its parent, the plain
    // outer view, owns it.
    m_splitView = new QMXRootWindowSplitView(view);
    layout->addWidget(m_splitView);
    return view;
}

// Builds the columns from left to right. The order of the addWidget calls fixes the indexes 0, 1
// and 2 that the stretch factors, the saved widths and the focus commands use, so a column cannot
// be moved or added here alone.
void JournalWindowRootViewController::viewDidLoad()
{
    view()->setObjectName(QStringLiteral("RootControllerView"));
    m_splitView->setChildrenCollapsible(false);

    m_sideMenu = new QMXSideMenuViewController(this);
    // The side menu gets its filter and its connections before its view is first asked for, so
    // both are in place while the view loads.
    m_sideMenu->setFilter(m_filter);
    QMXJournalWindowColumnWiring::connectSideMenu(*this);
    QWidget* sidebar = m_sideMenu->view();
    sidebar->setObjectName(QStringLiteral("SideMenuColumn"));
    sidebar->setMaximumWidth(QMXScaled(kSidebarMaximumWidth));
    sidebar->resize(QMXScaled(kSidebarWidth), sidebar->height());
    m_splitView->addWidget(sidebar);

    m_journalContents = new QMXJournalContentsViewController(m_filter, this);
    // Connected before the view is loaded, so that a work pane created during loading is wired as
    // well.
    connect(m_journalContents, &QMXJournalContentsViewController::workPaneCreated, this,
        [this](WorkPaneViewController* pane) { QMXJournalWindowColumnWiring::connectWorkPane(*this, pane); });
    QWidget* entries = m_journalContents->view();
    entries->setObjectName(QStringLiteral("JournalContentsColumn"));
    entries->setMinimumWidth(QMXScaled(kEntriesMinimumWidth));
    m_splitView->addWidget(entries);

    m_detailController = new QMXDetailAreaViewController(m_filter, this);
    // The entry display belongs to the detail area. This controller keeps a pointer to it for
    // switching between reading and editing and for scrolling to attachments.
    m_entryDisplayController = m_detailController->entryDisplayViewController();
    m_entryDisplayController->setResultsController(m_filter);
    QWidget* detail = m_detailController->view();
    detail->setMinimumWidth(QMXScaled(kDetailMinimumWidth));
    m_splitView->addWidget(detail);

    // The detail column takes what the window gains or loses.
    m_splitView->setStretchFactor(0, 0);
    m_splitView->setStretchFactor(1, 0);
    m_splitView->setStretchFactor(2, 1);
    // The columns' least widths are measured from the desktop's font.
    platform::followAppearance(m_splitView, [sidebar, entries, detail](platform::AppearanceChange change) {
        // The limits depend on the font alone, so other appearance changes leave the columns as
        // they are.
        if (change != platform::AppearanceChange::font)
            return;
        // Applies the same three limits as the setup above; a limit changed in one place has to be
        // changed in both.
        sidebar->setMaximumWidth(QMXScaled(kSidebarMaximumWidth));
        entries->setMinimumWidth(QMXScaled(kEntriesMinimumWidth));
        detail->setMinimumWidth(QMXScaled(kDetailMinimumWidth));
    });
    // The first widths are given once the split view knows its own width.
    m_splitView->installEventFilter(this);

    if (const auto selectionManager = selection()) {
        // The observer is kept by the selection manager, which is shared and may outlive this
        // controller. The guarded pointer makes a late call do nothing.
        QPointer<JournalWindowRootViewController> weakSelf(this);
        m_selectionObserver = selectionManager->observeSelectionChange([weakSelf] {
            if (weakSelf)
                weakSelf->setTouchBar(nullptr);
        });
    }

    // Edit turns into Done on the window's bar.
    connect(m_entryDisplayController, &QMXEntryDisplayViewController::displayModeChanged, this,
        [this] { setTouchBar(nullptr); });

    m_splitView->setObjectName(QStringLiteral("RootViewControllerSplitViewIdentifier"));
    // QSplitter sends this signal when a handle is moved, not when setSizes is called, so
    // restoring widths does not write them straight back.
    connect(m_splitView, &QSplitter::splitterMoved, this, [this] { saveSplitViewWidths(); });
    // The sidebar's width comes back from its preference once the columns
    // are on screen (after the widths below).
    m_splitView->applyDefaultPosition();
}

bool JournalWindowRootViewController::eventFilter(QObject* watched, QEvent* event)
{
    // Waits for the first resize that gives the split view a real width, since sizes set before
    // that would be shared out over a meaningless width. The filter is removed before any size is
    // set, so this runs once and later resizes follow the stretch factors.
    if (watched == m_splitView && event->type() == QEvent::Resize && m_splitView->width() > 0) {
        m_splitView->removeEventFilter(this);
        if (!restoreSplitViewWidths()) {
            // The detail column gets what the other two and the two handles leave. Unscaled, with
            // handles 1 wide, a width of 1100 leaves 1100 - 190 - 300 - 2 = 608. A width of 700
            // leaves 208, so the minimum of 250 is used instead, and QSplitter fits the sizes to
            // the space it has.
            const int rest = m_splitView->width() - QMXScaled(kSidebarWidth) - QMXScaled(kEntriesWidth)
                - 2 * m_splitView->handleWidth();
            m_splitView->setSizes(
                { QMXScaled(kSidebarWidth), QMXScaled(kEntriesWidth), std::max(rest, QMXScaled(kDetailMinimumWidth)) });
        }
    }
    // The event is passed on to the base, not swallowed here, so the split view can still handle
    // its own resize.
    return QMXViewController::eventFilter(watched, event);
}

void JournalWindowRootViewController::saveSplitViewWidths() const
{
    // The position is stored twice: once by the split view itself, and once below as the list of
    // all column widths that restoreSplitViewWidths reads.
    m_splitView->saveAsDefaultPosition();
    QVariantList widths;
    for (int width : m_splitView->sizes())
        widths.append(width);
    platform::UserDefaults::standard().setObjectForKey(widths, RootViewControllerSplitViewAutoSaveName);
}

// Puts back the stored column widths, or returns false with the present sizes untouched, upon
// which eventFilter uses the design widths. The whole list is checked before anything is applied,
// so one bad value rejects all of it: 190, "x", 600 changes nothing.
bool JournalWindowRootViewController::restoreSplitViewWidths()
{
    const QVariantList stored
        = platform::UserDefaults::standard().objectForKey(RootViewControllerSplitViewAutoSaveName).toList();
    // A missing preference becomes an empty list and fails here, as does a list saved for another
    // number of columns.
    if (stored.size() != m_splitView->count())
        return false;
    QList<int> widths;
    for (const QVariant& width : stored) {
        bool ok = false;
        const int value = width.toInt(&ok);
        // Zero is accepted as a width; negative values and values that are not numbers are
        // refused.
        if (!ok || value < 0)
            return false;
        widths.append(value);
    }
    m_splitView->setSizes(widths);
    return true;
}

QWidget* JournalWindowRootViewController::initialFirstResponder()
{
    // Called for its effect: loading the view creates the columns, so that the contents controller
    // exists in the next line.
    view();
    QWidget* responder = m_journalContents ? m_journalContents->initialFirstResponder() : nullptr;
    return responder ? responder : m_splitView;
}

JournalWindowRootViewController* JournalWindowRootViewController::enclosingRootViewController(QObject* controller)
{
    // The search starts with the controller itself, so a root passed in is returned as is. A null
    // controller falls through both searches and gives null.
    for (QObject* object = controller; object; object = object->parent()) {
        if (auto* root = qobject_cast<JournalWindowRootViewController*>(object))
            return root;
    }
    // A pane may be parented elsewhere; its view still lies in the window.
    if (auto* viewController = qobject_cast<platform::ViewController*>(controller);
        viewController && viewController->viewIfLoaded()) {
        // Follows the responder chain from a view that is already loaded; the lookup never causes
        // a view to be built.
        for (QObject* object : platform::ResponderChain::chainFrom(viewController->viewIfLoaded())) {
            if (auto* root = qobject_cast<JournalWindowRootViewController*>(object))
                return root;
        }
    }
    return nullptr;
}

// ---- Focus between the columns ----

int JournalWindowRootViewController::currentColumn() const
{
    QWidget* window = m_splitView ? m_splitView->window() : nullptr;
    // Column 0 stands both for the sidebar and for focus that is nowhere in the columns. A move to
    // the right from an unknown place therefore goes to the entries column.
    if (!window || !m_splitView)
        return 0;
    QObject* first = platform::ResponderChain::firstResponder(window);
    if (!first)
        return 0;
    // The order must match that of the split view and of the array in moveFocus, because the index
    // is handed from one to the other.
    const platform::ViewController* columns[] = { m_sideMenu, m_journalContents, m_detailController };
    for (int column = 0; column < 3; ++column) {
        if (columns[column] && platform::ResponderChain::chainContains(first, columns[column]))
            return column;
    }
    return 0;
}

void JournalWindowRootViewController::moveFocus(int step)
{
    // The columns are made in viewDidLoad, so this check is what allows them to be used below
    // without null checks.
    if (!isViewLoaded())
        return;
    const int current = currentColumn();
    // The ends do not wrap around: a step of -1 from column 0 stays at 0 and returns early, while
    // a step of 1 from column 1 gives 2.
    const int target = std::clamp(current + step, 0, 2);
    if (target == current)
        return;
    platform::ViewController* columns[] = { m_sideMenu, m_journalContents, m_detailController };
    // A column that offers no responder leaves the focus where it was.
    if (QWidget* responder = columns[target]->initialFirstResponder())
        responder->setFocus(Qt::OtherFocusReason);
}

void JournalWindowRootViewController::moveRight()
{
    moveFocus(1);
}

void JournalWindowRootViewController::moveLeft()
{
    moveFocus(-1);
}

// ---- Reading and editing ----

void JournalWindowRootViewController::handleReadForEntry(QMEntry* entry)
{
    // A null entry is still passed to the selection, but the display mode then stays as it is.
    if (const auto selectionManager = selection())
        selectionManager->selectEntry(entry);
    if (entry && m_entryDisplayController)
        m_entryDisplayController->setDisplayMode(QMXEntryDisplayModeReading);
}

void JournalWindowRootViewController::handleReadForEntries(const QList<QMEntry*>& entries)
{
    // An empty list goes to the selection as well, and like a null entry it does not switch to
    // reading.
    if (const auto selectionManager = selection())
        selectionManager->selectEntries(entries);
    if (!entries.isEmpty() && m_entryDisplayController)
        m_entryDisplayController->setDisplayMode(QMXEntryDisplayModeReading);
}

// Changes the selection only and leaves the display mode alone, unlike handleReadForEntry, which
// also switches to reading.
void JournalWindowRootViewController::handleReadWithoutDismissalForEntry(QMEntry* entry)
{
    if (const auto selectionManager = selection())
        selectionManager->selectEntry(entry);
}

void JournalWindowRootViewController::handleReadWithoutDismissalForEntries(const QList<QMEntry*>& entries)
{
    if (const auto selectionManager = selection())
        selectionManager->selectEntries(entries);
}

void JournalWindowRootViewController::handleReadForAttachment(QMAttachment* attachment)
{
    // The entry is selected first and the detail area switched to it next, so that the scroll at
    // the end applies to the entry holding the attachment.
    handleReadWithoutDismissalForEntry(attachment ? attachment->entry() : nullptr);
    if (m_detailController)
        m_detailController->setDisplayMode(QMXDetailAreaEntry);
    if (m_entryDisplayController)
        m_entryDisplayController->scrollToAttachment(attachment);
}

// Selects and scrolls as above, but does not switch the detail area if it is showing something
// else.
void JournalWindowRootViewController::handleReadWithoutDismissalForAttachment(QMAttachment* attachment)
{
    handleReadWithoutDismissalForEntry(attachment ? attachment->entry() : nullptr);
    if (m_entryDisplayController)
        m_entryDisplayController->scrollToAttachment(attachment);
}

void JournalWindowRootViewController::handleEditForEntry(QMEntry* entry)
{
    // Stops before the selection is touched, so a null entry does not change what is selected, as
    // it may when reading.
    if (!entry)
        return;
    // Selects the entry and passes through reading mode before editing is turned on, so editing
    // starts on this entry and not on the one shown before.
    handleReadForEntry(entry);
    if (m_entryDisplayController)
        m_entryDisplayController->setDisplayMode(QMXEntryDisplayModeEditing);
}

void JournalWindowRootViewController::toggleEditingEntry()
{
    if (m_entryDisplayController)
        m_entryDisplayController->toggleDisplayMode();
}

std::shared_ptr<platform::TouchBar> JournalWindowRootViewController::makeTouchBar()
{
    // The manager is made on the first request and kept; later requests ask the same manager for a
    // bar.
    if (!m_touchBarManager)
        m_touchBarManager = std::make_unique<QMXWindowTouchBarManager>(m_filter->context(), this);
    return m_touchBarManager->makeTouchBar();
}

// ---- Commands and their validation ----

void JournalWindowRootViewController::registerCommands()
{
    namespace A = QMXResponderActions;
    using platform::ActionSender;
    registerAction(A::handleReadForEntry, [this](const ActionSender& s) { handleReadForEntry(QMXEntryOfSender(s)); });
    registerAction(
        A::handleReadForEntries, [this](const ActionSender& s) { handleReadForEntries(QMXEntriesOfSender(s)); });
    registerAction(A::handleReadWithoutDismissalForEntry,
        [this](const ActionSender& s) { handleReadWithoutDismissalForEntry(QMXEntryOfSender(s)); });
    // Shares its handler with the action above, so the two behave alike.
    registerAction(A::handleReadAndKeepFirstResponderIfPossibleForEntry,
        [this](const ActionSender& s) { handleReadWithoutDismissalForEntry(QMXEntryOfSender(s)); });
    registerAction(A::handleReadWithoutDismissalForEntries,
        [this](const ActionSender& s) { handleReadWithoutDismissalForEntries(QMXEntriesOfSender(s)); });
    registerAction(A::handleReadForAttachment, [this](const ActionSender& s) {
        // The sender gives a pointer to the value it carries, or null if it carries no attachment.
        // Here that value is itself a pointer, hence the second dereference.
        const auto* attachment = s.value<QMAttachment*>();
        handleReadForAttachment(attachment ? *attachment : nullptr);
    });
    registerAction(A::handleReadWithoutDismissalForAttachment, [this](const ActionSender& s) {
        const auto* attachment = s.value<QMAttachment*>();
        handleReadWithoutDismissalForAttachment(attachment ? *attachment : nullptr);
    });
    registerAction(A::handleEditForEntry, [this](const ActionSender& s) { handleEditForEntry(QMXEntryOfSender(s)); });
    registerAction(A::toggleEditingEntry, [this](const ActionSender&) { toggleEditingEntry(); });
    registerAction(A::moveRight, [this](const ActionSender&) { moveRight(); });
    registerAction(A::moveLeft, [this](const ActionSender&) { moveLeft(); });
    registerEntryCommands();
}

void JournalWindowRootViewController::registerEntryCommands()
{
    namespace A = QMXResponderActions;
    using platform::ActionSender;
    // The flag tells the two kinds of deletion apart: false for the plain actions, true for the
    // permanent ones. The pair for selected entries below follows the same rule.
    registerAction(A::handleDeleteEntries,
        [this](const ActionSender& s) { m_entryCommands.handleDeleteEntries(QMXEntriesOfSender(s), false); });
    registerAction(A::handlePermanentlyDeletedEntries,
        [this](const ActionSender& s) { m_entryCommands.handleDeleteEntries(QMXEntriesOfSender(s), true); });
    registerAction(A::handleDeleteSelectedEntries,
        [this](const ActionSender&) { m_entryCommands.handleDeleteSelectedEntries(false); });
    registerAction(A::handlePermanentlyDeletedSelectedEntries,
        [this](const ActionSender&) { m_entryCommands.handleDeleteSelectedEntries(true); });
    registerAction(A::handlePermanentlyDeleteAllEntries,
        [this](const ActionSender&) { m_entryCommands.handlePermanentlyDeleteAllEntries(); });
    registerAction(A::handleRestoreEntries,
        [this](const ActionSender& s) { m_entryCommands.handleRestoreEntries(QMXEntriesOfSender(s)); });
    registerAction(A::handleRestoreSelectedEntries,
        [this](const ActionSender&) { m_entryCommands.handleRestoreSelectedEntries(); });
    registerAction(A::toggleFavoriteForSelectedEntries,
        [this](const ActionSender&) { m_entryCommands.toggleFavoriteForSelectedEntries(); });
    // The selection is read when the command runs, not when it is registered.
    registerAction(
        A::printSelectedEntries, [this](const ActionSender&) { QMXEntryPrinting::printEntries(selectedEntries()); });
    registerAction(A::pdfPreviewOfSelectedEntries,
        [this](const ActionSender&) { QMXEntryPrinting::previewEntries(selectedEntries()); });
    registerAction(A::handleNewWindowForJournal, [this](const ActionSender& s) {
        const auto* journal = s.value<QMJournal*>();
        // A sender without a journal still runs the command, with null, whereas the commands below
        // that need a date, location or data do nothing without one.
        m_entryCommands.handleNewWindowForJournal(journal ? *journal : nullptr);
    });
    registerAction(A::handleOpenEntryInNewWindow,
        [this](const ActionSender& s) { m_entryCommands.handleOpenEntryInNewWindow(QMXEntryOfSender(s)); });
    registerAction(A::handleNewEntry, [this](const ActionSender&) { m_newEntries.handleNewEntry(); });
    // Runs the same code as the plain new-entry action.
    registerAction(A::handleNewEntryInSinglePane, [this](const ActionSender&) { m_newEntries.handleNewEntry(); });
    registerAction(
        A::handleNewEntryInNewWindow, [this](const ActionSender&) { m_newEntries.handleNewEntryInNewWindow(); });
    registerAction(A::handleNewEntryForDate, [this](const ActionSender& s) {
        // The value's type has to match exactly what is asked for here; a sender carrying
        // something else is ignored without a message.
        if (const auto* date = s.value<QDateTime>())
            m_newEntries.handleNewEntryForDate(*date);
    });
    registerAction(A::handleNewEntryForLocation, [this](const ActionSender& s) {
        if (const auto* location = s.value<QMLocation*>())
            m_newEntries.handleNewEntryForLocation(*location);
    });
    registerAction(A::handleNewEntryForAudioDatas, [this](const ActionSender& s) {
        if (const auto* datas = s.value<QList<QByteArray>>())
            m_newEntries.handleNewEntryForAudioDatas(*datas);
    });
    registerAction(A::handleNewEntryForProcessedImageDatas, [this](const ActionSender& s) {
        if (const auto* datas = s.value<QList<QByteArray>>())
            m_newEntries.handleNewEntryForProcessedImageDatas(*datas);
    });
}

bool JournalWindowRootViewController::validateAction(const QString& action, QAction* item) const
{
    namespace A = QMXResponderActions;
    // Counted afresh on each validation, so the answer follows the current selection.
    const qsizetype selectedCount = selectedEntries().size();
    const bool trashShown = m_filter->criteria()->isTrashJournalSelected();
    if (action == A::printSelectedEntries || action == A::pdfPreviewOfSelectedEntries)
        return selectedCount > 0;
    if (action == A::handleNewEntry || action == A::handleNewEntryInNewWindow)
        return !trashShown;
    if (action == A::toggleFavoriteForSelectedEntries)
        return selectedCount > 0 && !trashShown;
    if (action == A::toggleEditingEntry) {
        // The item's title is brought up to date before the answer is given, so it changes even
        // when the item ends up disabled.
        if (m_entryDisplayController)
            m_entryDisplayController->titleEditingItem(item);
        // Editing needs exactly one selected entry outside the trash; with none or with two
        // selected the answer is false.
        return selectedCount == 1 && !trashShown;
    }
    // Actions not named above get the base class's answer, so registering a new command does not
    // by itself tie it to the selection or the trash.
    return QMXViewController::validateAction(action, item);
}
