// The timeline pane: rows following the filter's batches, selection both ways, entries handed to
// the window, and the kept scroll offset and selection.
#include "Quillmark/Timeline/QMXTimeLineViewController.h"

#include "Quillmark/EntryEvents/QMXReviewPromptManager.h"

#include "core/foundation/Localization/QMLocalizedString.h"

#include "Quillmark/Timeline/QMXTimelineContextMenu.h"
#include "Quillmark/Timeline/QMXTimelineDropTarget.h"
#include "Quillmark/Timeline/QMXTimelineItemDelegate.h"
#include "Quillmark/Timeline/QMXTimelineModel.h"
#include "Quillmark/Timeline/QMXTimelineScrubberDataSource.h"
#include "Quillmark/WorkPanes/QMXWorkPaneSelection.h"

#include "QMXKit/Extensions/QMXResponderActions.h"
#include "QMXKit/Pasteboard/QMXPasteboardContentRetriever.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Concealment/QMConcealedJournalsManager.h"
#include "core/entities/Attachments/ImageCache/QMImageCache.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMResultPosition.h"
#include "core/entities/Places/Records/QMNamedRegion.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/AppearanceFollower.h"
#include "platform/ui/Dragging.h"
#include "platform/ui/ResponderChain.h"
#include "platform/ui/ScrubberTouchBarItem.h"
#include "QMXKit/Controls/QMXFocusRing.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Rows the timeline shows before its filter reads the rest of a long list:
// more than a tall screen holds.
constexpr qsizetype kTimelineFirstRows = 100;

} // namespace

// Nothing is built here but the delete action. The table does not exist until loadView, so the
// enabling check tests m_table first, and without a table or a selected row the command stays
// disabled.
QMXTimeLineViewController::QMXTimeLineViewController(QObject* parent)
    : WorkPaneViewController(parent)
{
    // Edit > Delete and the Delete key in the list move the selected entries
    // to the Trash (in the Trash: delete them for good), through the window's
    // own commands (their question, the window's undo).
    registerAction(
        QStringLiteral("delete:"),
        [this](const platform::ActionSender& sender) {
            // Without a filter or criteria this counts as not being in the Trash, so the milder
            // command is the one sent.
            const bool inTrash = filter() && filter()->criteria() && filter()->criteria()->isTrashJournalSelected();
            platform::ResponderChain::tryToPerform(platform::ResponderChain::nextResponder(this),
                inTrash ? QMXResponderActions::handlePermanentlyDeletedSelectedEntries
                        : QMXResponderActions::handleDeleteSelectedEntries,
                sender);
        },
        [this](QAction*) { return m_table && m_table->selectedRow() >= 0; });
}

// The drop registration sits on the table's viewport but points at m_dropTarget, which this
// controller owns. It is deleted first, so that no drop can reach a target that is gone.
QMXTimeLineViewController::~QMXTimeLineViewController()
{
    // The viewport may outlive this controller's drop target.
    delete m_dropRegistration.data();
    // The callbacks capture this, so they are let go while the members they use still exist.
    m_observers.clear();
    m_readRestObserver.reset();
}

QMXTimeLineViewController* QMXTimeLineViewController::controllerWithFilter(const QMXFilter& filter, QObject* parent)
{
    auto* controller = new QMXTimeLineViewController(parent);
    controller->setFilter(filter);
    return controller;
}

// Before the view is loaded the filter is only stored, and viewDidLoad makes the model from it
// later. Once the view is loaded, a new filter needs a new model at once.
void QMXTimeLineViewController::setFilter(const QMXFilter& filter)
{
    WorkPaneViewController::setFilter(filter);
    if (isViewLoaded())
        makeModel();
}

// Looked up from the current filter at each call instead of being kept, so it follows a change of
// filter. Callers test the result for null.
std::shared_ptr<QMXWorkPaneSelection> QMXTimeLineViewController::selection() const
{
    return QMXWorkPaneSelection::selectionForFilter(filter().get());
}

// view() is called for its effect: m_table is set in loadView, so reading it first could give
// null.
InteractionTableView* QMXTimeLineViewController::table()
{
    view();
    return m_table;
}

QWidget* QMXTimeLineViewController::initialFirstResponder()
{
    return table();
}

QWidget* QMXTimeLineViewController::loadView()
{
    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("QMXTimeLine"));
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_table = new InteractionTableView(root);
    m_table->setObjectName(QStringLiteral("timelineTable"));
    m_table->setAccessibleName(
        QMMainLocalizedString(QStringLiteral("Timeline"), QStringLiteral("Screen reader name of the entry list")));
    m_table->setFrameShape(QFrame::NoFrame);
    // With no row selected, nothing else would show that the list has the keys.
    QMXFocusRing::attach(m_table);
    // Without tracking, mouse moves arrive only while a button is held, and the day summary could
    // not follow a hovering pointer.
    m_table->setMouseTracking(true);
    m_table->setDragEnabled(true);
    // The list itself only starts drags. Drops of media go to the separate target that viewDidLoad
    // registers on the viewport.
    m_table->setAcceptDrops(false);
    m_table->setDragDropMode(QAbstractItemView::DragOnly);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setAnimateScrolling(true);
    m_table->setInteractionDelegate(this);
    // Both objects are watched because Qt delivers paint and mouse events to the viewport but keys
    // to the table itself. eventFilter tells the two apart.
    m_table->viewport()->installEventFilter(this);
    m_table->installEventFilter(this);
    // The command strip's tiles follow the list.
    connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { syncScrubberToTable(); });
    layout->addWidget(makeTableHeaderStack(root));
    // The list and the empty view have the same stretch and stand in for each other, so whichever
    // is shown takes the height left under the headers.
    layout->addWidget(m_table, 1);
    layout->addWidget(makeEmptyTimelineView(root), 1);
    return root;
}

// Order matters here: the delegate and its options come before makeModel, which connects the model
// to the delegate, and the observers come last, when everything their callbacks touch is in place.
void QMXTimeLineViewController::viewDidLoad()
{
    m_delegate = new QMXTimelineItemDelegate(&m_entryTextCache, this);
    // The options are worked out from the filter's criteria whenever the delegate asks, so a
    // change of criteria needs no second copy kept in step. With no criteria the defaults of
    // CellOptions apply.
    m_delegate->setCellOptionsProvider([this] {
        QMXTimelineItemDelegate::CellOptions options;
        const auto& criteria = filter() ? filter()->criteria() : nullptr;
        if (!criteria)
            return options;
        const bool trash = criteria->isTrashJournalSelected();
        const auto journals = criteria->journals();
        // The journal is left out only when exactly one is chosen, since each row would repeat it.
        // With no list of journals, with two of them, or in the Trash, it is shown.
        options.displayJournalInMetadata = !journals || journals->size() != 1 || trash;
        options.showTimeSinceLastEdit = criteria->sortBy() == 1;
        options.allowsUserInteraction = !trash;
        return options;
    });
    m_table->setItemDelegate(m_delegate);
    m_dropTarget = std::make_unique<QMXTimelineDropTarget>(m_table, [this](const QPoint& point) -> QMEntry* {
        if (!m_table)
            return nullptr;
        // Below the last row indexAt gives an invalid index, whose data is an empty variant, so
        // the target receives null and not a stray pointer.
        return static_cast<QMEntry*>(m_table->indexAt(point).data(QMXTimelineModel::EntryRole).value<void*>());
    });
    m_dropTarget->dropRowChanged = [this] {
        if (!m_delegate || !m_table)
            return;
        // The old row is kept before the delegate learns the new one, because both need painting:
        // one loses its drop mark and the other gains it. Either may be invalid, when the drag
        // enters or leaves the rows.
        const QPersistentModelIndex before = m_delegate->dropRow();
        m_delegate->setDropRow(m_dropTarget->dropRow());
        if (before.isValid())
            m_table->update(before);
        if (m_dropTarget->dropRow().isValid())
            m_table->update(m_dropTarget->dropRow());
    };
    m_dropRegistration = platform::DropTarget::registerForDraggedTypes(
        m_table->viewport(), m_dropTarget.get(), QMXPasteboardContentRetriever::retrievableAttachmentDataTypes());
    connect(m_delegate, &QMXTimelineItemDelegate::rowNeedsRepaint, this, [this](const QModelIndex& index) {
        if (m_table)
            m_table->update(index);
    });
    connect(m_delegate, &QMXTimelineItemDelegate::cellsNeedRepaint, this, [this] {
        if (m_table)
            m_table->viewport()->update();
    });
    // The cells keep texts laid out in the fonts and colours of the moment.
    platform::followAppearance(m_table, [this](platform::AppearanceChange) {
        // The texts go before the cells and the layout. In another order, new cells could be built
        // from texts still laid out in the old fonts.
        m_entryTextCache.clear();
        if (m_delegate)
            m_delegate->discardAllCells();
        if (m_table) {
            m_table->doItemsLayout();
            m_table->viewport()->update();
        }
    });
    makeModel();
    QMXInstallTimelineContextMenu(*this);

    auto& center = platform::NotificationCenter::defaultCenter();
    // Both settings change how every cell looks.
    m_observers.push_back(center.addObserver(
        QMPrefsPropertyDidChangeNotification, nullptr, {}, [this](const platform::Notification& notification) {
            // Other settings are ignored. The reload is queued on this object, so it runs after
            // the notification has been delivered, and it is dropped if the controller is
            // destroyed first.
            const QString property = notification.userInfo.value(QMPrefsChangedPropertyKey).toString();
            if (property == QLatin1String("autoBoldFirstLine") || property == QLatin1String("showTimezone"))
                QMetaObject::invokeMethod(
                    this, [this] { emptyCachesAndReload(); }, Qt::QueuedConnection);
        }));
    m_observers.push_back(center.addObserver(QMXShowReviewPromptNotificationName, nullptr, {},
        [this](const platform::Notification&) { showReviewPromptAlert(); }));
    m_observers.push_back(center.addObserver(QMXShowFeedbackPromptNotificationName, nullptr, {},
        [this](const platform::Notification&) { showFeedbackPromptAlert(); }));
    // Every row is drawn anew from fresh cells, on the main thread.
    const auto redrawRows = [this](const platform::Notification&) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_delegate)
                    m_delegate->discardAllCells();
                if (m_table)
                    m_table->viewport()->update();
            },
            Qt::QueuedConnection);
    };
    // A place named, renamed or unnamed changes the place of every row in it.
    m_observers.push_back(center.addObserver(QMNamedRegion::namedRegionUpdatedNotification(), nullptr, {}, redrawRows));
    m_observers.push_back(center.addObserver(revealedEntriesUpdated, nullptr, {}, redrawRows));
}

// Replaces the model for the current filter. Without a filter the table is left with no model, and
// the methods that need one return early on a null m_model.
void QMXTimeLineViewController::makeModel()
{
    if (!m_table)
        return;
    QMXTimelineModel* old = m_model;
    m_readRestObserver.reset();
    if (filter()) {
        // Set before the model is made, so that a long list is already limited to its first rows
        // when the model asks for them.
        filter()->setFirstRowsToRead(kTimelineFirstRows);
        m_readRestObserver = platform::NotificationCenter::defaultCenter().addObserver(
            QMFilteredEntriesReadRestNotification, filter().get(), {},
            [this](const platform::Notification& notification) { filterReadRest(notification); });
    }
    m_model = filter() ? new QMXTimelineModel(filter(), this) : nullptr;
    // The table is given the new model before the old one is deleted, so the view does not hold a
    // pointer to a deleted model in between.
    m_table->setModel(m_model);
    delete old;
    if (!m_model)
        return;
    connect(m_model, &QMXTimelineModel::entryContentChanged, m_delegate, &QMXTimelineItemDelegate::entryChanged);
    // setModel gives the table a new selection model, so this connection has to be made again for
    // each model. One made once in viewDidLoad would go on listening to a selection no longer in
    // use.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this] { tableViewSelectionDidChange(); });
    displayPlaceholderIfNeeded();
    refreshTableHeaderView();
}

// Called at each paint of the viewport. The flag lets a burst of paints queue a single read, and
// once nothing is left to read the call returns at once.
void QMXTimeLineViewController::queueReadRestAfterPaint()
{
    if (m_readRestQueued || !filter() || !filter()->hasRestToRead())
        return;
    m_readRestQueued = true;
    // After this paint reached the screen; a list no longer shown waits for
    // its next paint (or a query that needs the rest).
    QTimer::singleShot(0, this, [this] {
        // Cleared before the visibility test, so that a list hidden at this moment can queue the
        // read again at its next paint.
        m_readRestQueued = false;
        if (filter() && m_table && m_table->isVisible())
            filter()->readRest();
    });
}

// Runs from the event filter, before the table handles the key. With 3000 entries and only the
// first rows read, End would otherwise stop at the end of those rows. ShortcutOverride, which Qt
// sends ahead of the key press, is taken as well.
void QMXTimeLineViewController::readRestBeforeKey(const QEvent& event)
{
    if (event.type() != QEvent::KeyPress && event.type() != QEvent::ShortcutOverride)
        return;
    const int key = static_cast<const QKeyEvent&>(event).key();
    if ((key == Qt::Key_End || key == Qt::Key_PageDown) && filter() && filter()->hasRestToRead())
        filter()->readRest();
}

void QMXTimeLineViewController::filterReadRest(const platform::Notification& notification)
{
    if (!m_model)
        return;
    // Tells the model whether the first rows still stand. A notification without this value reads
    // as false.
    const bool kept = notification.userInfo.value(QMFilteredEntriesFirstRowsKeptInfoKey).toBool();
    // The model's changes can alter the table's selection. The flag keeps
    // tableViewSelectionDidChange from passing that on to the filter as if the user had chosen it.
    m_doNotChangeSelection = true;
    m_model->filterReadRest(kept);
    m_doNotChangeSelection = false;
    displayPlaceholderIfNeeded();
    // Selected entries beyond the first rows have rows now.
    queueSyncSelection();
}

void QMXTimeLineViewController::emptyCachesAndReload()
{
    m_entryTextCache.clear();
    if (m_delegate)
        m_delegate->discardAllCells();
    reloadDataAndScrollToTop();
}

void QMXTimeLineViewController::viewWillAppear()
{
    reloadDataAndScrollToTop();
    const double offset = QMXPrefs::sharedPrefs().timelineScrollPosition();
    // An offset of 0 is the top, where the reload has just put the list, so the rest need not be
    // read for it.
    if (offset != 0 && m_table) {
        // The offset may lie beyond the first rows.
        if (filter())
            filter()->readRest();
        // A scroll bar clamps its value to its range, and the range comes from the rows laid out.
        // Without this layout, a kept offset of 4200 could be cut down to whatever the old range
        // allowed.
        m_table->doItemsLayout();
        m_table->verticalScrollBar()->setValue(int(offset));
    }
    // The reload let go of the rows chosen; they are chosen again, the keys
    // on them, before the window shows (after an unlock, say), or a reader
    // would be put on the first month's header.
    syncSelectionWithSelectionInFilter();
    displayPlaceholderIfNeeded();
    refreshTableHeaderView();
    showAlertViewIfNeeded();
}

void QMXTimeLineViewController::viewWillDisappear()
{
    // Without a table 0 is stored, which viewWillAppear takes as the top.
    QMXPrefs::sharedPrefs().setTimelineScrollPosition(m_table ? m_table->verticalScrollBar()->value() : 0);
    storeOpenEntryIDs();
}

// Replaces the kept list as a whole, so an empty selection stores an empty list and the entries
// kept earlier are forgotten.
void QMXTimeLineViewController::storeOpenEntryIDs()
{
    QVariantList ids;
    for (QMEntry* entry : currentlySelectedEntriesInTable())
        ids.append(entry->uuid());
    QMXPrefs::sharedPrefs().setOpenEntryIDs(ids);
}

void QMXTimeLineViewController::didBecomeActiveWorkPane(QMXWorkPaneHost* host)
{
    WorkPaneViewController::didBecomeActiveWorkPane(host);
    queueSyncSelection();
}

void QMXTimeLineViewController::didBecomeSecondaryWorkPane(QMXWorkPaneHost*)
{
    syncSelectionWithSelectionInFilter();
}

// table() loads the view if need be, so m_table can be used directly after it.
void QMXTimeLineViewController::workPaneReselected(QMXWorkPaneHost*)
{
    if (table())
        m_table->scrollToClipviewOriginY(0);
}

void QMXTimeLineViewController::setContentInsets(const QMarginsF& insets)
{
    WorkPaneViewController::setContentInsets(insets);
    // Only the top inset applies: what the window lays over the pane.
    if (QWidget* root = view())
        root->layout()->setContentsMargins(0, int(insets.top()), 0, 0);
}

// Leaves the rows unselected while the filter's selection stays as it was, because the flag holds
// back the report. A caller that wants the rows chosen again has to sync afterwards.
void QMXTimeLineViewController::reloadDataAndScrollToTop()
{
    if (!m_model)
        return;
    m_doNotChangeSelection = true;
    m_model->reload();
    m_doNotChangeSelection = false;
    m_table->verticalScrollBar()->setValue(0);
}

QList<QMEntry*> QMXTimeLineViewController::currentlySelectedEntriesInTable() const
{
    QList<QMEntry*> entries;
    if (!m_table || !m_model || !m_table->selectionModel())
        return entries;
    // The selection model promises no order, so the indexes are sorted by row. Rows for which the
    // model has no entry are left out below.
    QModelIndexList rows = m_table->selectionModel()->selectedIndexes();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : rows) {
        if (QMEntry* entry = m_model->entryAtRow(index.row()))
            entries.append(entry);
    }
    return entries;
}

// The table's half of the two-way selection: rows chosen here are written to the filter's
// selection. The flag is up meanwhile, so the change that comes back through
// selectionStateHasChanged is not taken for one made elsewhere.
void QMXTimeLineViewController::tableViewSelectionDidChange()
{
    if (m_doNotChangeSelection)
        return;
    m_doNotChangeSelection = true;
    if (const auto current = selection())
        current->selectEntries(currentlySelectedEntriesInTable());
    storeOpenEntryIDs();
    m_doNotChangeSelection = false;
}

void QMXTimeLineViewController::selectionStateHasChanged()
{
    if (m_doNotChangeSelection)
        return;
    queueSyncSelection();
}

// Several requests before the next turn of the event loop become one sync, which then sees the
// final state of the selection and the rows. The flag falls before the sync, so a later request is
// queued anew.
void QMXTimeLineViewController::queueSyncSelection()
{
    if (m_syncQueued)
        return;
    m_syncQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_syncQueued = false;
        syncSelectionWithSelectionInFilter();
    });
}

// The filter's half of the two-way selection. It does nothing while m_doNotChangeSelection is up,
// so a sync cannot run inside a change the table or model is making.
void QMXTimeLineViewController::syncSelectionWithSelectionInFilter()
{
    if (m_doNotChangeSelection || !m_model || !m_table)
        return;
    const auto current = selection();
    if (!current)
        return;
    m_doNotChangeSelection = true;
    QItemSelection rows;
    // Lowest means furthest down the screen, the greatest row number: entries at rows 3, 7 and 12
    // give 12. It stays -1 when none of the entries is listed.
    int lowest = -1;
    for (QMEntry* entry : current->selected()) {
        const int row = m_model->rowOfEntry(entry);
        if (row < 0 || m_model->isHeaderRow(row))
            continue;
        rows.select(m_model->index(row), m_model->index(row));
        lowest = std::max(lowest, row);
    }
    // An empty set of rows is passed on too, and it clears the table's selection.
    m_table->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    if (lowest >= 0) {
        // NoUpdate moves the current row, where the arrow keys start, without changing which rows
        // are selected.
        m_table->selectionModel()->setCurrentIndex(m_model->index(lowest), QItemSelectionModel::NoUpdate);
        m_table->scrollRowToVisible(lowest);
    }
    m_doNotChangeSelection = false;
}

void QMXTimeLineViewController::filteredResultsProcessedCriteriaChangesNotification(const platform::Notification&)
{
    const auto& criteria = filter() ? filter()->criteria() : nullptr;
    if (criteria && criteria->isTrashJournalSelected())
        criteria->setSortBy(2);
    if (m_delegate)
        m_delegate->discardAllCells();
    // The reload lets go of the selected rows, which is why a sync is queued at the end of this
    // method.
    reloadDataAndScrollToTop();
    displayPlaceholderIfNeeded();
    refreshTableHeaderView();
    // Other entries: the strip is made afresh.
    setTouchBar(nullptr);
    queueSyncSelection();
}

// Applies one batch of the filter's changes to the rows. An empty batch leaves the rows, the
// placeholder and the header as they are.
void QMXTimeLineViewController::filteredResultsHaveChangesNotification(const platform::Notification& notification)
{
    const auto changes
        = notification.userInfo.value(QMFilteredEntriesAppliedChangesInfoKey).value<QList<QMFetchedResultsChange>>();
    if (changes.isEmpty() || !m_model)
        return;
    // Rows that move keep their selection; the filter's selection already
    // knows about the entries, so none of this is reported back.
    m_doNotChangeSelection = true;
    const bool appliedInTurn = m_model->applyChanges(changes);
    m_doNotChangeSelection = false;
    // When the model could not apply the changes one after another, the table's selection cannot
    // be relied on and is set again from the filter.
    if (!appliedInTurn)
        queueSyncSelection();
    displayPlaceholderIfNeeded();
    refreshTableHeaderView();
}

void QMXTimeLineViewController::handleScrollToEntry(QMEntry* entry)
{
    if (!m_model || !m_table)
        return;
    const int row = m_model->rowOfEntry(entry);
    if (row < 0)
        return;
    // visualRect answers from the current layout, so the rows are laid out first.
    m_table->doItemsLayout();
    const QRect rect = m_table->visualRect(m_model->index(row));
    // visualRect is relative to the viewport, and the scroll value turns it into a position in the
    // whole list. A row at 150 with the list scrolled by 1000 is at 1150. In a viewport 600 high
    // the list then scrolls to 850, which puts the row's top at 300.
    const int top = rect.top() + m_table->verticalScrollBar()->value();
    m_table->scrollToClipviewOriginY(top - m_table->viewport()->height() / 2);
}

void QMXTimeLineViewController::groupViewClicked(int row)
{
    if (!m_model || !m_model->isHeaderRow(row))
        return;
    QItemSelection rows;
    // The section runs up to the next header or the end of the list: with headers at rows 4 and 9,
    // rows 5 to 8 are selected. A header with nothing under it leaves last equal to row, and the
    // selection is cleared.
    int last = row;
    for (int next = row + 1; next < m_model->rowCount() && !m_model->isHeaderRow(next); ++next)
        last = next;
    if (last > row)
        rows.select(m_model->index(row + 1), m_model->index(last));
    m_table->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    m_table->setFocus(Qt::MouseFocusReason);
}

// The section holds more than one day, so its entries are compared by day value, and the given
// entry counts itself. With entries on the 3rd, 3rd and 5th, one from the 3rd gives 2. The cost
// grows with the size of the section.
int QMXTimeLineViewController::willHoverDaySummaryWithEntry(QMEntry* entry)
{
    if (!entry || !filter())
        return 0;
    const auto section = filter()->sectionForDate(entry->creationDate());
    if (!section)
        return 0;
    const qint64 day = entry->gregorianDayValue();
    int count = 0;
    for (platform::ManagedObject* object : section->objects()) {
        auto* other = dynamic_cast<QMEntry*>(object);
        if (other && other->gregorianDayValue() == day)
            ++count;
    }
    return count;
}

void QMXTimeLineViewController::timelineEntryViewCalendarDateClicked(QMEntry* entry)
{
    const auto current = selection();
    if (entry && current)
        current->setDayViewDate(entry->creationDate());
}

bool QMXTimeLineViewController::interactionTableViewDidClickRowAtIndex(InteractionTableView& table, int row)
{
    // With Shift or Control the user is still gathering rows, so the detail area is not brought
    // up.
    if (table.lastClickModifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
        return true;
    if (m_model && m_model->entryAtRow(row) && m_displayEntryPane)
        QTimer::singleShot(0, this, [this] {
            // Queued until the click has been dealt with. The handler is tested again because it
            // may have been replaced by an empty one in between.
            if (m_displayEntryPane)
                m_displayEntryPane(true);
        });
    return true;
}

bool QMXTimeLineViewController::interactionTableViewDidDoubleClickRowAtIndex(InteractionTableView&, int row)
{
    QMEntry* entry = m_model ? m_model->entryAtRow(row) : nullptr;
    if (!entry)
        return false;
    // This goes through tableViewSelectionDidChange, so the filter's selection and the kept entry
    // IDs are emptied as well before the window opens. The entry was fetched beforehand and does
    // not depend on the selection.
    m_table->clearSelection();
    if (m_openEntryWindow)
        m_openEntryWindow(entry);
    return true;
}

// Return passes false where a click passes true, so it also acts on a detail area that is already
// expanded.
bool QMXTimeLineViewController::interactionTableViewDidPressEnterOnRowAtIndex(InteractionTableView&, int)
{
    if (m_displayEntryPane)
        m_displayEntryPane(false);
    return true;
}

// Painting, keys and hovering are only observed here and go on to their receivers. Returning true
// swallows an event, as happens for presses with a meaning of their own, which the table then does
// not see as a selection or the start of a drag.
bool QMXTimeLineViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (m_table && watched == m_table->viewport() && event->type() == QEvent::Paint)
        queueReadRestAfterPaint();
    if (m_table && watched == m_table)
        readRestBeforeKey(*event);
    if (m_table && watched == m_table->viewport()) {
        if (event->type() == QEvent::MouseMove)
            updateDaySummaryHover(static_cast<QMouseEvent*>(event)->position().toPoint());
        else if ((event->type() == QEvent::Leave && !pointerIsOnDateButton()) || event->type() == QEvent::Wheel
            || event->type() == QEvent::Hide)
            updateDaySummaryHover(std::nullopt);
    }
    if (watched == m_dateButton.data() && dateButtonEvent(event))
        return true;
    if (m_table && watched == m_table->viewport() && event->type() == QEvent::MouseButtonPress && m_model) {
        auto* press = static_cast<QMouseEvent*>(event);
        const QModelIndex index = m_table->indexAt(press->position().toPoint());
        if (press->button() == Qt::LeftButton && index.isValid()) {
            if (m_model->isHeaderRow(index.row())) {
                groupViewClicked(index.row());
                return true;
            }
            const QMXTimeLineEntryView* cell = m_delegate->cellForIndex(index);
            QMEntry* entry = m_model->entryAtRow(index.row());
            // Tested before the tag chips and the date, so that a click on a concealed entry
            // cannot act on details that are still covered.
            if (cell && entry && cell->showsConcealOverlay()) {
                // The first click only reveals the entry.
                QMConcealedJournalsManager::shared().temporarilyRevealEntry(entry);
                return true;
            }
            // A tag chip opens its tag's filter instead of choosing the row.
            if (cell && m_delegate->clickTagAt(index, m_table->visualRect(index), press->position()))
                return true;
            // The date answers only where the cell shows its day and takes interaction, which the
            // cell options switch off in the Trash. Elsewhere the press goes on and selects the
            // row.
            if (cell && cell->displayDay && cell->allowsUserInteraction
                && QMXTimeLineEntryView::dateColumnRect(m_table->visualRect(index)).contains(press->position())) {
                timelineEntryViewCalendarDateClicked(entry);
                return true;
            }
        }
    }
    return WorkPaneViewController::eventFilter(watched, event);
}

// ---- The command strip ----

std::shared_ptr<platform::TouchBar> QMXTimeLineViewController::makeTouchBar()
{
    if (!filter())
        return nullptr;
    // The data source and the queued call below may outlast this controller, so they hold a
    // guarded pointer and test it before use.
    QPointer<QMXTimeLineViewController> self(this);
    m_scrubberDataSource
        = std::make_shared<QMXTimelineScrubberDataSource>(filter(), QMImageCache::sharedImageCache(), [self] {
              if (self)
                  self->syncScrubberToTable();
          });
    auto scrubber = std::make_shared<platform::ScrubberTouchBarItem>(
        QStringLiteral("com.quillmark.touch-bar.timeline-scrubber"), m_scrubberDataSource);
    scrubber->setVisibilityPriority(1000);
    m_scrubberDataSource->setScrubber(scrubber);
    // Kept as a weak reference: the bar holds the item, and once the bar is gone
    // syncScrubberToTable finds no item and returns.
    m_scrubberItem = scrubber;
    if (QWidget* view = scrubber->view())
        view->setAccessibleName(QMMainLocalizedString(
            QStringLiteral("Entries by Day"), QStringLiteral("Accessible name of the command strip's timeline")));
    auto bar = std::make_shared<platform::TouchBar>();
    bar->setTemplateItems({ scrubber });
    bar->setDefaultItemIdentifiers({ scrubber->identifier() });
    // Put off until the bar has been handed to the caller, so the strip starts at the place the
    // list shows without waiting for the first scroll.
    platform::DispatchQueue::main().async([self] {
        if (self)
            self->syncScrubberToTable();
    });
    return bar;
}

void QMXTimeLineViewController::syncScrubberToTable()
{
    const std::shared_ptr<platform::ScrubberTouchBarItem> scrubber = m_scrubberItem.lock();
    if (!scrubber || !m_scrubberDataSource || !m_table || !filter() || scrubber->numberOfItems() == 0)
        return;
    // The row across the middle of the viewport stands for what is being read. If the rows end
    // above the middle, the index is invalid and the strip stays where it is.
    const QModelIndex middle = m_table->indexAt(QPoint(10, m_table->viewport()->height() / 2));
    if (!middle.isValid())
        return;
    const int row = middle.row();
    const std::optional<QMResultPosition> position = filter()->positionForResultIndex(row, true);
    // A position that holds no object has no tile to scroll to, so the strip is left alone.
    if (!position || !filter()->objectAtPosition(*position))
        return;
    const qint64 sections = std::max<qint64>(position->sectionIndex(), 0);
    scrubber->scrollItemToCenter(m_scrubberDataSource->itemIndexForEntryIndex(row - sections));
}
