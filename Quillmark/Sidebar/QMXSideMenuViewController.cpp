// The sidebar controller: building its rows, writing and following the filter's journals,
// reordering dragged journals, and entries or files dropped on rows.
#include "Quillmark/Sidebar/QMXSideMenuViewController.h"

#include "Quillmark/Sidebar/QMXSideMenuBasicCellView.h"
#include "Quillmark/Sidebar/QMXSideMenuJournalCellView.h"
#include "Quillmark/Sidebar/QMXSideMenuTableView.h"
#include "Quillmark/Sidebar/QMXSyncStatusCell.h"

#include "QMXKit/Account/QMXSyncUIController.h"

#include "QMXKit/Alerts/QMXAlert.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Pasteboard/QMXPasteboardContentRetriever.h"
#include "QMXKit/Pasteboard/QMXPasteboardImageRetriever.h"

#include "core/services/Analytics/QMEventTrackingManager.h"
#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Concealment/QMConcealedJournalsManager.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Entries/Entry/QMPasteboardItem.h"
#include "core/entities/Entries/Days/QMTodayEntriesManager.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/Store/QMChangeNotification.h"
#include "core/model/Store/QMContextSaving.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"
#include "platform/objectstore/store/SaveNotification.h"

#include <QLabel>
#include <QPixmap>

#include <algorithm>

using Kind = QMXSideMenuRowContents::Kind;

namespace {

QString sideMenuLabel(const char* text)
{
    return QMMainLocalizedString(QString::fromUtf8(text), QStringLiteral("Label for side menu row"));
}

// The core's form of a pasteboard item, for its entry reader.
QMPasteboardItem coreItem(const platform::PasteboardItem& item)
{
    QMPasteboardItem converted;
    // Carries over every type the item offers, so that the entry reader can choose among them.
    for (const QString& type : item.types())
        converted.setData(item.dataForType(type), type);
    return converted;
}

} // namespace

QMXSideMenuViewController::QMXSideMenuViewController(QObject* parent)
    : QMXViewController(parent)
{
    // The default options keep the group separators, so a count of 1234 reads "1,234" in an
    // English locale.
    m_numberFormatter.setNumberOptions(QLocale::DefaultNumberOptions);
}

QMXSideMenuViewController::~QMXSideMenuViewController() = default;

// Three kinds of drag are taken: entries, images and this sidebar's own journal rows.
// moveOrCopyDroppedEntries uses the same list to find the type of each dropped item.
QStringList QMXSideMenuViewController::registeredDragTypes()
{
    QStringList types = QMEntry::readableTypesForPasteboardItems();
    types += QMXPasteboardImageRetriever::retrievableImageDataTypes();
    types.append(QMXDraggedJournalPasteboardType);
    return types;
}

QMXSideMenuTableView* QMXSideMenuViewController::sideMenuTableView()
{
    // Asking for the view loads it if need be, and loading is what sets m_table; without this call
    // the result could be null.
    view();
    return m_table.data();
}

QMXSyncStatusCell* QMXSideMenuViewController::syncStatusCell() const
{
    return m_syncStatusCell.data();
}

// Made on first use and kept, with this controller as its parent. A status cell that already
// exists is handed over at once; later ones come from cellForRow.
QMXSyncUIController* QMXSideMenuViewController::syncUIController()
{
    if (!m_syncUIController) {
        QMXSyncUIEnvironment environment = QMXSyncUIEnvironment::shared();
        // The handler is stored in the environment, so it holds a weak pointer and does nothing
        // once this controller is gone.
        const QPointer<QMXSideMenuViewController> weak(this);
        // The Sync pane through the window's own way to the preferences.
        environment.popoverActions.showSyncPane = [weak] {
            if (weak && weak->actions.showPreferencesPane)
                weak->actions.showPreferencesPane(QStringLiteral("PrefsSyncViewController"));
        };
        m_syncUIController = new QMXSyncUIController(environment, this);
        m_syncUIController->setStatusCell(m_syncStatusCell);
    }
    return m_syncUIController;
}

QWidget* QMXSideMenuViewController::initialFirstResponder()
{
    return sideMenuTableView();
}

QWidget* QMXSideMenuViewController::loadView()
{
    // viewDidLoad and sideMenuTableView count on m_table being set here.
    m_table = new QMXSideMenuTableView;
    return m_table.data();
}

void QMXSideMenuViewController::viewDidLoad()
{
    QMXViewController::viewDidLoad();
    // The table knows nothing of journals: everything it asks goes through these functions, each
    // of which looks the row up in m_contents.
    QMXSideMenuTableView::DataSource& source = m_table->dataSource();
    source.cellForRow = [this](int row) { return cellForRow(row); };
    source.rowViewForRow = [this](int row) {
        const RowContents& contents = m_contents.value(row);
        QMXSidebarRowView rowView(contents.kind == Kind::journal ? contents.journal : nullptr);
        // The table reads this style as well when it decides whether a selected cell draws its
        // texts as emphasized, so rows without a fill keep their normal text colour.
        rowView.setSelectionHighlightStyle(contents.showsSelectionHighlight()
                ? QMXSidebarRowView::HighlightStyle::sourceList
                : QMXSidebarRowView::HighlightStyle::none);
        return rowView;
    };
    source.selectionForProposedSelection
        = [this](const QSet<int>& proposed) { return selectionIndexesForProposedSelection(proposed); };
    source.selectionDidChange = [this] { applySelectionToCriteria(); };
    source.didClickRow = [this](int row) { didClickRow(row); };
    source.didDoubleClickRow = [this](int row) { didDoubleClickRow(row); };
    source.pasteboardWriterForRow = [this](int row) { return pasteboardWriterForRow(row); };
    source.validateDrop = [this](platform::DraggingInfo& info, QMXSideMenuTableView::DropProposal& proposal) {
        // The controller's check works with a plain flag for "above a row". It may change both the
        // row and the flag, and the flag is turned back into the table's operation afterwards.
        bool above = proposal.operation == QMXSideMenuTableView::DropOperation::above;
        const Qt::DropAction action = validateDrop(info.types(), info.modifiers(), proposal.row, above);
        proposal.operation
            = above ? QMXSideMenuTableView::DropOperation::above : QMXSideMenuTableView::DropOperation::on;
        return action;
    };
    source.acceptDrop = [this](platform::DraggingInfo& info, const QMXSideMenuTableView::DropProposal& proposal) {
        // The live drag goes along as a pointer, because a new entry can be made from dropped
        // content only while there is one to read from.
        return acceptDrop(
            info.draggingPasteboard(), info.modifiers(), info.draggingSourceOperationMask(), proposal.row, &info);
    };

    QPointer<QMXSideMenuViewController> weak(this);
    platform::NotificationCenter& centre = platform::NotificationCenter::defaultCenter();
    // Only this sidebar's own list moves its selection: another window's
    // journals may belong to a context already gone.
    m_criteriaObserver = centre.addObserver(
        QMFilteredEntriesCriteriaChangedNotification, nullptr, {}, [weak](const platform::Notification& notification) {
            if (!weak)
                return;
            const QMXFilter list = weak->currentFilter();
            // The criteria are compared by address only, so a notice from another list is told
            // apart without looking into that list.
            if (list && notification.object == list->criteria().get())
                weak->updateSelectedJournal();
        });
    m_signInObserver = centre.addObserver(QMNetServicesSignedInStateChanged, nullptr,
        platform::DispatchQueue::main().executor(), [weak](const platform::Notification&) {
            if (weak)
                weak->signInStateChanged();
        });
}

// The view may appear before a filter is set, and then there is nothing to show. setFilter takes
// the same three steps, so whichever comes last with both view and context in place fills the
// sidebar.
void QMXSideMenuViewController::viewWillAppear()
{
    QMXViewController::viewWillAppear();
    if (!filterContext())
        return;
    m_table->registerForDraggedTypes(registeredDragTypes());
    reloadRows();
    observeContext();
}

void QMXSideMenuViewController::setFilter(const QMXFilter& filter)
{
    QMXViewController::setFilter(filter);
    // Without a loaded view there is no table yet; viewWillAppear does the work later.
    if (!isViewLoaded() || !filterContext())
        return;
    m_table->registerForDraggedTypes(registeredDragTypes());
    reloadRows();
    observeContext();
}

QMXFilter QMXSideMenuViewController::currentFilter()
{
    return filter();
}

platform::ManagedObjectContext* QMXSideMenuViewController::filterContext()
{
    const QMXFilter list = currentFilter();
    return list ? list->context() : nullptr;
}

// A clock given through the actions takes the place of the system's, and everything that depends
// on today reads the time here.
QDateTime QMXSideMenuViewController::currentMoment() const
{
    return actions.now ? actions.now() : QMClock::currentDateLocal();
}

void QMXSideMenuViewController::observeContext()
{
    platform::ManagedObjectContext* context = filterContext();
    // Setting another filter on the same context keeps the observer it has; only a new context, or
    // an observer no longer valid, leads to a new one.
    if (context == m_observedContext && m_journalObserver.isValid())
        return;
    m_observedContext = context;
    QPointer<QMXSideMenuViewController> weak(this);
    // The window's context is the main context, which announces its changes
    // on the main thread, so the rows are rebuilt right where it posts.
    m_journalObserver = platform::NotificationCenter::defaultCenter().addObserver(
        platform::ManagedObjectContextObjectsDidChangeNotification, context, {},
        [weak](const platform::Notification& notification) {
            if (weak)
                weak->contextObjectsChanged(notification);
        });
}

// Goes from cheap tests to dear ones, because it runs for every change in the context. A changed
// journal or any inserted object rebuilds the rows at once; otherwise the store is asked for
// today's entries only if a changed entry may have moved.
void QMXSideMenuViewController::contextObjectsChanged(const platform::Notification& notification)
{
    if (notification.userInfo.isEmpty())
        return;
    // A journal deleted by another context arrives by its ID only.
    const bool journalsChanged = !managedObjectsOfType<QMJournal>(notification).isEmpty()
        || !managedObjectIDsOfEntity(notification, QMJournal::entityName()).isEmpty();
    // An inserted entry changes the counts shown in the rows even when no journal is reported as
    // changed.
    if (journalsChanged || notification.userInfo.contains(platform::NSInsertedObjectsKey)) {
        reloadRows();
        return;
    }
    if (!changeMayMoveTodayEntries(notification))
        return;
    platform::ManagedObjectContext* context = filterContext();
    // The fetched entries are compared with those of the last rebuild, so a change that leaves the
    // same set costs a fetch but no rebuild.
    if (context && QMTodayEntriesManager(*context).allEntriesFromAllYearsOnDay(currentMoment()) != m_todayEntries)
        reloadRows();
}

// An entry's date edited, or a new entry given its day after its insertion, moves it onto or off
// today's day without inserting anything or touching a journal: the On This Day count must
// follow. An edit of the text of today's entry moves nothing and asks the store nothing.
bool QMXSideMenuViewController::changeMayMoveTodayEntries(const platform::Notification& notification) const
{
    const QDate today = currentMoment().date();
    for (QMEntry* entry : managedObjectsOfType<QMEntry>(notification)) {
        // Only month and day count, not the year, and a deleted entry counts as not on today. If
        // today is 4 May, an entry of 4 May 2019 moved to 5 May is no longer on today but still in
        // m_todayEntries, so the two differ and the answer is yes. With only its text edited they
        // agree.
        const bool onToday
            = !entry->isDeleted() && entry->gregorianMonth() == today.month() && entry->gregorianDay() == today.day();
        if (onToday != m_todayEntries.contains(entry))
            return true;
    }
    return false;
}

// Gathers everything the rows depend on, then has the table rebuild them. Without a context or a
// table it does nothing and keeps the old contents.
void QMXSideMenuViewController::reloadRows()
{
    platform::ManagedObjectContext* context = filterContext();
    if (!context || !m_table)
        return;
    const QList<QMJournal*> journals = QMJournal::allVisibleJournals(*context);
    // Must be fetched before the table reloads: the On This Day cell shows the size of this set,
    // and later changes are compared with it.
    m_todayEntries = QMTodayEntriesManager(*context).allEntriesFromAllYearsOnDay(currentMoment());
    bool signedIn = false;
    // The window's own answer comes first, then the shared services; with neither, the user counts
    // as signed out.
    if (actions.isSignedIn) {
        signedIn = actions.isSignedIn();
    } else if (const std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices()) {
        signedIn = services->signedIn();
    }
    const bool optedOut
        = actions.userHasOptedOutOfSync ? actions.userHasOptedOutOfSync() : QMPrefs::shared().userHasOptedOutOfSync();
    // The new contents have to be in place before reloadData, which calls back into cellForRow and
    // the row view function for each row.
    m_contents = QMXBuildSideMenuRows(journals, signedIn, optedOut);
    m_table->reloadData(int(m_contents.size()));
    // reloadData leaves nothing selected, so the selection is taken from the criteria again.
    updateSelectedJournal();
}

// Makes a new cell on every call and leaves it to the table to own. Null is returned without a
// context or for a row outside the contents, and the table then shows the row without a cell.
QWidget* QMXSideMenuViewController::cellForRow(int row)
{
    platform::ManagedObjectContext* context = filterContext();
    if (!context || row < 0 || row >= m_contents.size())
        return nullptr;
    const RowContents& contents = m_contents[row];
    auto basicCell = [this](const QString& text, const QString& detail) {
        auto* cell = new QMXSideMenuBasicCellView;
        cell->basicTextField()->setText(text);
        cell->detailTextField()->setText(detail);
        return cell;
    };
    switch (contents.kind) {
    case Kind::separator: {
        auto* separator = new QWidget;
        // The table knows a separator by this name alone: it gives the row its low height, its
        // line and its spoken name, and keeps the arrow keys off it.
        separator->setObjectName(QStringLiteral("sideMenuSeparatorCellView"));
        return separator;
    }
    case Kind::allEntries: {
        auto* cell = new QMXSideMenuJournalCellView;
        cell->setContext(context);
        // A negative count is raised to 0 before the cast; as an unsigned number, -1 would show as
        // 18446744073709551615.
        cell->setEntryCount(quint64(std::max<qint64>(0, QMEntryQueries::nonTrashedEntryCount(*context))));
        cell->setJournalDirectly(nullptr);
        cell->journalColorImage()->setPixmap(QPixmap::fromImage(QMXSideMenuJournalCellView::journalIconImage(nullptr)));
        cell->refreshDisplay();
        return cell;
    }
    case Kind::journal: {
        auto* cell = new QMXSideMenuJournalCellView;
        cell->setContext(context);
        cell->setEntryCount(contents.journal->entryCount());
        cell->setJournal(contents.journal);
        cell->setEnabled(true);
        cell->refreshDisplay();
        return cell;
    }
    case Kind::newJournal: {
        auto* cell = new QMXSideMenuBasicCellView;
        cell->setObjectName(QStringLiteral("sideMenuNewJournalCellView"));
        // A row to act on like the others, in their text colour (the
        // placeholder grey read as a disabled row).
        cell->basicTextField()->setText(QMMainLocalizedString(QStringLiteral("New Journal…")));
        return cell;
    }
    case Kind::trash: {
        // As long as there is no trash journal the row shows a count of 0.
        QMJournal* trash = QMJournal::existingTrashJournalInContext(*context);
        return basicCell(
            sideMenuLabel("Trash"), m_numberFormatter.toString(qulonglong(trash ? trash->entryCount() : 0)));
    }
    case Kind::settings:
        return basicCell(sideMenuLabel("Settings"), QString());
    case Kind::today:
        return basicCell(sideMenuLabel("Today"), QString());
    case Kind::signIn:
        return basicCell(QMMainLocalizedString(QStringLiteral("Sign In")), QString());
    case Kind::onThisDay:
        return basicCell(sideMenuLabel("On This Day"), m_numberFormatter.toString(qlonglong(m_todayEntries.size())));
    case Kind::syncStatus: {
        auto* cell = new QMXSyncStatusCell;
        cell->presentSyncSettingsHandler = [this] {
            if (actions.showPreferencesPane)
                actions.showPreferencesPane(QStringLiteral("PrefsSyncViewController"));
        };
        // Stored before syncUIController() is called, because a controller made by that call takes
        // its first cell from this member. The call after it serves the other case, a controller
        // that exists already and still has the cell of the last rebuild.
        m_syncStatusCell = cell;
        syncUIController()->setStatusCell(cell);
        return cell;
    }
    }
    return nullptr;
}

QSet<int> QMXSideMenuViewController::selectionIndexesForProposedSelection(const QSet<int>& proposed)
{
    // The rows now selected go along with the proposal, so that the rule can weigh one against the
    // other.
    return QMXSideMenuSelectionForProposal(m_contents, proposed, m_table ? m_table->selectedRowIndexes() : QSet<int>());
}

// Carries the user's selection into the criteria; updateSelectedJournal is the way back. The table
// calls this only for changes by the user, not for those made through selectRowIndexes.
void QMXSideMenuViewController::applySelectionToCriteria()
{
    if (!m_table)
        return;
    QList<int> rows = m_table->selectedRowIndexes().values();
    std::sort(rows.begin(), rows.end());
    QSet<QMJournal*> journals;
    // Tells an empty set that is meant from one that only came about. The row for all entries adds
    // no journal but sets this, so the criteria get an empty set; a selection without any journal,
    // trash or all-entries row leaves the criteria untouched.
    bool changed = false;
    const QMXFilter list = currentFilter();
    for (int row : rows) {
        const RowContents& contents = m_contents.value(row);
        if (contents.kind == Kind::journal) {
            journals.insert(contents.journal);
            changed = true;
        } else if (contents.kind == Kind::trash) {
            if (list && list->context()) {
                if (QMJournal* trash = QMJournal::trashJournalInContext(*list->context()))
                    journals.insert(trash);
                changed = true;
            }
        } else if (contents.kind == Kind::allEntries) {
            changed = true;
        }
    }
    if (!changed)
        return;
    // Changing the criteria posts the notice that leads to updateSelectedJournal, which would set
    // the selection anew in the midst of the user's own change. The flag makes it return at once.
    m_ignoreCriteriaChanges = true;
    if (list && list->criteria())
        list->criteria()->setJournals(journals);
    m_ignoreCriteriaChanges = false;
}

// Makes the table show what the criteria say. The table does not report selections set this way,
// so the criteria are not written back and no loop arises.
void QMXSideMenuViewController::updateSelectedJournal()
{
    if (m_ignoreCriteriaChanges || !m_table)
        return;
    const QMXFilter list = currentFilter();
    const std::shared_ptr<QMFilteredEntriesCriteria> criteria = list ? list->criteria() : nullptr;
    QSet<int> rows;
    if (criteria) {
        // Criteria without a set of journals are treated like an empty set.
        for (QMJournal* journal : criteria->journals().value_or(QSet<QMJournal*>())) {
            const int row = QMXFirstRowOfJournal(m_contents, journal);
            // A journal without a row in the sidebar is passed over.
            if (row >= 0)
                rows.insert(row);
        }
        // Tried only if no journal row was found, since the trash has a row of its own kind.
        if (rows.isEmpty() && criteria->isTrashJournalSelected()) {
            const int trash = QMXFirstRowOfKind(m_contents, Kind::trash);
            if (trash >= 0)
                rows.insert(trash);
        }
    }
    if (!rows.isEmpty()) {
        m_table->deselectAll();
        m_table->selectRowIndexes(rows, true);
    } else if (!m_contents.isEmpty()) {
        // With nothing to match, the first row is selected, so that the sidebar is not left
        // without a selection.
        m_table->selectRowIndexes({ 0 }, false);
    }
}

// Only journal rows can be dragged; for all others the empty result stops the table from starting
// a drag. The item holds the journal's object URI as text, which moveDroppedJournal turns back
// into the journal.
std::optional<platform::PasteboardItem> QMXSideMenuViewController::pasteboardWriterForRow(int row)
{
    const RowContents contents = m_contents.value(row);
    platform::ManagedObjectContext* context = filterContext();
    if (contents.kind != Kind::journal || !contents.journal || !context || !context->persistentStoreCoordinator())
        return std::nullopt;
    platform::PasteboardItem item;
    const QUrl uri = context->persistentStoreCoordinator()->URIRepresentation(contents.journal->objectID());
    // Fully encoded, because the receiving side parses the text in strict mode, where stray
    // characters make a URL invalid.
    item.setString(uri.toString(QUrl::FullyEncoded), QMXDraggedJournalPasteboardType);
    return item;
}

void QMXSideMenuViewController::didClickRow(int row)
{
    QMConcealedJournalsManager::shared().reconcealAllEntriesInAllJournalsIfNeeded();
    if (row < 0 || row >= m_contents.size())
        return;
    const QMXFilter list = currentFilter();
    switch (m_contents[row].kind) {
    case Kind::separator:
    // Nothing to do for the trash: its selection has already put it into the criteria through
    // applySelectionToCriteria.
    case Kind::trash:
        break;
    case Kind::allEntries:
        // Followed like any change from elsewhere: the selection then
        // matches the criteria again.
        if (list && list->criteria())
            list->criteria()->setJournals(QSet<QMJournal*>());
        QMEventTrackingManager::trackJournalSelected(true, nullptr);
        platform::NotificationCenter::defaultCenter().post(QMXShouldReselectActiveWorkPaneNotification);
        break;
    case Kind::journal:
        // The criteria were set when the row was selected; the click adds only the tracking and
        // the notice to the work pane.
        QMEventTrackingManager::trackJournalSelected(false, m_contents[row].journal);
        platform::NotificationCenter::defaultCenter().post(QMXShouldReselectActiveWorkPaneNotification);
        break;
    case Kind::newJournal:
        if (actions.showNewJournalSheet)
            actions.showNewJournalSheet();
        break;
    case Kind::settings:
        if (actions.showPreferencesPane)
            actions.showPreferencesPane(QStringLiteral("PrefsGeneralViewController"));
        break;
    case Kind::today:
        if (actions.setDayViewDate)
            actions.setDayViewDate(QMWallClockDate(currentMoment(), currentMoment().timeZone()));
        break;
    case Kind::onThisDay:
        if (actions.setOnThisDayDate)
            actions.setOnThisDayDate(QMWallClockDate(currentMoment(), currentMoment().timeZone()));
        // Puts the selection back to the rows that match the criteria, as this row stands for no
        // journal.
        updateSelectedJournal();
        break;
    case Kind::signIn:
        if (actions.showLoginWindow)
            actions.showLoginWindow();
        break;
    case Kind::syncStatus:
        if (actions.syncButtonClicked)
            actions.syncButtonClicked();
        break;
    }
}

void QMXSideMenuViewController::didDoubleClickRow(int row)
{
    const RowContents contents = m_contents.value(row);
    if (contents.kind == Kind::journal && actions.showJournalSettings)
        actions.showJournalSettings(contents.journal);
}

// Both row and dropAbove are in and out: the table draws its drop mark from what they hold
// afterwards. A dragged journal is only ever placed between rows, and anything else only on a row.
Qt::DropAction QMXSideMenuViewController::validateDrop(
    const QStringList& types, Qt::KeyboardModifiers modifiers, int& row, bool& dropAbove) const
{
    if (types.contains(QMXDraggedJournalPasteboardType)) {
        // A negative row means that a journal cannot go there, and the drop is refused while still
        // hovering.
        const int target = QMXSideMenuJournalDropRow(m_contents, row);
        if (target < 0)
            return Qt::IgnoreAction;
        row = target;
        dropAbove = true;
        return Qt::MoveAction;
    }
    dropAbove = false;
    // The row's kind is not looked at here; acceptDrop turns away the rows that cannot take
    // content.
    return (modifiers & Qt::AltModifier) ? Qt::CopyAction : Qt::MoveAction;
}

// Tries three readings of the drop in turn: a journal to reorder, entries to move or copy, and
// last, content for a new entry. True means the drop was taken, even where nothing had to change.
bool QMXSideMenuViewController::acceptDrop(const platform::Pasteboard& pasteboard, Qt::KeyboardModifiers modifiers,
    Qt::DropActions sourceMask, int row, const platform::DraggingInfo* drag)
{
    platform::ManagedObjectContext* context = filterContext();
    if (!context)
        return false;
    // A reordered journal is the whole drop: it is no content for a new
    // entry, and a drop above New Journal is taken like one above a journal.
    if (moveDroppedJournal(pasteboard, row))
        return true;
    // A journal drag that moved nothing ends here, so that it is not taken for content to make an
    // entry of.
    if (pasteboard.types().contains(QMXDraggedJournalPasteboardType))
        return false;
    QMJournal* target = nullptr;
    // A row outside the contents, as with a drop below the last one, is read as a separator and so
    // refused.
    switch (m_contents.value(row, RowContents::of(Kind::separator)).kind) {
    case Kind::separator:
    case Kind::newJournal:
    case Kind::settings:
    case Kind::today:
    case Kind::onThisDay:
    case Kind::signIn:
    case Kind::syncStatus:
        return false;
    case Kind::allEntries:
        // All entries is no journal to move to: the drop is taken but changes nothing.
        return true;
    case Kind::trash:
        target = QMJournal::trashJournalInContext(*context);
        if (!target)
            return true;
        break;
    case Kind::journal:
        target = m_contents[row].journal;
        break;
    }
    if (moveOrCopyDroppedEntries(pasteboard, modifiers, sourceMask, target))
        return true;
    // Without a live drag there is nothing to read new content from, and the drop still counts as
    // taken.
    if (drag)
        createEntryFromDroppedContent(*drag, target);
    return true;
}

// Returns true only if at least one journal was given a new place; acceptDrop goes on with its
// other checks after a false.
bool QMXSideMenuViewController::moveDroppedJournal(const platform::Pasteboard& pasteboard, int dropRow)
{
    if (!pasteboard.types().contains(QMXDraggedJournalPasteboardType))
        return false;
    platform::ManagedObjectContext* context = filterContext();
    platform::PersistentStoreCoordinator* coordinator = context ? context->persistentStoreCoordinator() : nullptr;
    if (!coordinator)
        return false;
    bool moved = false;
    for (const platform::PasteboardItem& item : pasteboard.items()) {
        const std::optional<QString> text = item.stringForType(QMXDraggedJournalPasteboardType);
        if (!text)
            continue;
        // The text came through a drag and is checked like any outside
        // input: only a URI naming a journal row of this store counts.
        const QUrl uri(*text, QUrl::StrictMode);
        if (!uri.isValid() || uri.isRelative())
            continue;
        const std::optional<platform::ManagedObjectID> objectID = coordinator->managedObjectIDForURIRepresentation(uri);
        if (!objectID)
            continue;
        const QMResult<platform::ManagedObject*> object = context->existingObjectWithID(*objectID);
        if (!object.ok()) {
            QMXLogError("Unable to find journal in context: %@", object.error().localizedDescription());
            continue;
        }
        // The URI may name an object of another entity in the same store, and the cast then gives
        // null.
        auto* journal = dynamic_cast<QMJournal*>(*object);
        QList<QMJournal*> journals = journalsInRows();
        // A journal that has no row here cannot be placed among the others, and the remaining
        // items are not looked at.
        if (!journal || !journals.contains(journal))
            return moved;
        // The drop row counts from the top of the table, the list of journals from its own start.
        // With journals in rows 1 to 4, first is 1, and the journal in row 3 has index 2 in the
        // list. If there is no journal row, the -1 is raised to 0.
        const int first = std::max(0, QMXFirstRowOfKind(m_contents, Kind::journal));
        journals = QMXReorderedJournals(journals, int(journals.indexOf(journal)), dropRow, first);
        QMJournal::updateJournalOrder(journals);
        saveIfPossible(*context);
        moved = true;
    }
    return moved;
}

// Works in two passes: first every entry is found and checked, then all are moved or copied. An
// early return in the first pass therefore leaves every entry where it was. A false result tells
// acceptDrop that no entries were in the drop and that it may try the content instead.
bool QMXSideMenuViewController::moveOrCopyDroppedEntries(const platform::Pasteboard& pasteboard,
    Qt::KeyboardModifiers modifiers, Qt::DropActions sourceMask, QMJournal* target)
{
    platform::ManagedObjectContext* context = filterContext();
    if (!context || !target)
        return false;
    const bool copy = (modifiers & Qt::AltModifier) && sourceMask == Qt::DropActions(Qt::CopyAction);
    const QStringList entryTypes = QMEntry::readableTypesForPasteboardItems();
    const QStringList dragTypes = registeredDragTypes();
    const bool targetIsTrash = target->isTrashJournalValue();
    QList<QMEntry*> collected;
    for (const platform::PasteboardItem& item : pasteboard.items()) {
        const std::optional<QString> type = item.availableType(dragTypes);
        // An item whose best type is an image, say, is left for createEntryFromDroppedContent.
        if (!type || !entryTypes.contains(*type))
            continue;
        // Resolves only URIs of this store that name an entry.
        QMEntry* entry = QMEntry::entryFromPasteboardItem(coreItem(item), *context);
        if (!entry)
            continue;
        QMJournal* journal = entry->journal();
        const bool inTrash = journal && journal->isTrashJournalValue();
        // Dropping trashed entries on the trash changes nothing, but true is returned so that no
        // new entry is made from them.
        if (inTrash && targetIsTrash)
            return true;
        // Moving into the trash or out of it does not ask whether the entry can be edited.
        if (targetIsTrash || inTrash) {
            collected.append(entry);
            continue;
        }
        // Once the user has been shown the alert the whole drop is over, including entries
        // collected before; true keeps their content from becoming a new entry.
        if (QMXAlert::displayAlertForUneditableEntryIfNeeded(entry, view() ? view()->window() : nullptr))
            return true;
        collected.append(entry);
    }
    for (QMEntry* entry : collected) {
        if (copy)
            entry->copyToJournal(target);
        else
            entry->moveToJournal(target);
    }
    saveIfPossible(*context);
    return !collected.isEmpty();
}

void QMXSideMenuViewController::createEntryFromDroppedContent(const platform::DraggingInfo& drag, QMJournal* target)
{
    // Read now: the drag's data is gone once the drop returns.
    std::shared_ptr<QMXPasteboardContentRetriever> retriever = QMXPasteboardContentRetriever::make(drag);
    QPointer<QMXSideMenuViewController> weak(this);
    QPointer<QWidget> window = view() ? view()->window() : nullptr;
    platform::ManagedObjectContext* context = filterContext();
    // Put off to a later turn of the main queue, so that the drop can return to its source before
    // a sheet may come up. Controller and window are held weakly, as either may be gone by then.
    platform::DispatchQueue::main().async([weak, window, retriever, target, context] {
        retriever->progressSheetWindow = window;
        retriever->retrieveContents([weak, retriever, target, context](const QList<QMXPasteboardResult>& results,
                                        const std::shared_ptr<QMXWaitForPromiseDragSheetController>& sheet) {
            // With no results no entry is inserted, so a failed or empty drop leaves no blank
            // entry behind.
            if (results.isEmpty() || !weak || !context)
                return;
            QMEntry* entry = QMEntry::insertInManagedObjectContext(context);
            entry->setJournal(target);
            // The entry already belongs to its journal when the window opens; the window is handed
            // the results and the sheet along with it.
            if (weak->actions.showSinglePaneWindowForEntry)
                weak->actions.showSinglePaneWindowForEntry(entry, results, sheet);
            QMXLogInfo("Creating new entry from attachments dragged onto the journal sidebar");
        });
    });
}
