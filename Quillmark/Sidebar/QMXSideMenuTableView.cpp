// The sidebar table: its rows made by the source, highlights drawn behind them, and every user
// selection change put to the source's rule.
#include "Quillmark/Sidebar/QMXSideMenuTableView.h"

#include "Quillmark/Sidebar/QMXSideMenuBasicCellView.h"
#include "Quillmark/Sidebar/QMXSideMenuJournalCellView.h"

#include "QMXKit/Layout/QMXTextScale.h"

#include "core/foundation/Localization/QMLocalizedString.h"

#include "platform/ui/AppearanceFollower.h"
#include "platform/ui/ContextMenuKeys.h"
#include "platform/ui/accessibility/ItemViewAccessible.h"
#include "QMXKit/Controls/QMXFocusRing.h"
#include "QMXKit/Controls/QMXKitAccessibility.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStandardItemModel>

#include <QLabel>

#include <algorithm>

namespace {

// What a screen reader says for a row: the visible texts of its cell
// ("Work, 4"), read when asked so that counts stay current.
class SideMenuRowsModel : public QStandardItemModel {
public:
    // The table is the model's parent and so owns it; the model starts with no rows and one
    // column, and reloadData sets the row count.
    SideMenuRowsModel(QMXSideMenuTableView* table)
        : QStandardItemModel(0, 1, table)
        , m_table(table)
    {
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Only the accessible text of a valid index is worked out here; every other role gets what
        // the standard items hold.
        if (role != Qt::AccessibleTextRole || !index.isValid())
            return QStandardItemModel::data(index, role);
        QWidget* cell = m_table->cellAtRow(index.row());
        if (!cell)
            return {};
        if (cell->objectName() == QLatin1String("sideMenuSeparatorCellView"))
            return QMMainLocalizedString(
                QStringLiteral("Separator"), QStringLiteral("Screen reader name of a sidebar separator"));
        // A name set on the cell itself wins over the texts of its labels.
        if (!cell->accessibleName().isEmpty())
            return cell->accessibleName();
        QStringList texts;
        // The search goes through nested children too, so a label inside a layout container is
        // found. Empty labels are left out so that no stray comma is read: "Work" with an empty
        // count gives "Work", not "Work, ".
        for (const QLabel* label : cell->findChildren<QLabel*>()) {
            const QString text = label->text().trimmed();
            // isHidden tells whether the label itself was hidden, so the text is still found while
            // the whole window is not on screen.
            if (!label->isHidden() && !text.isEmpty())
                texts.append(text);
        }
        return texts.join(QStringLiteral(", "));
    }
    // Separators only divide the rows: the arrows pass over them.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // The cell decides, not the table's set of separator rows. A row whose cell is not yet set
        // counts as an ordinary one.
        const QWidget* cell = index.isValid() ? m_table->cellAtRow(index.row()) : nullptr;
        if (cell && cell->objectName() == QLatin1String("sideMenuSeparatorCellView"))
            return Qt::NoItemFlags;
        return QStandardItemModel::flags(index);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // The rows have no numbers to read out.
        if (orientation == Qt::Vertical && (role == Qt::DisplayRole || role == Qt::AccessibleTextRole))
            return {};
        return QStandardItemModel::headerData(section, orientation, role);
    }

private:
    QMXSideMenuTableView* m_table;
};

} // namespace

// Puts every selection change the view makes for the user to the rule of
// the data source; the table's own calls bypass it.
class QMXSideMenuSelectionModel : public QItemSelectionModel {
public:
    QMXSideMenuSelectionModel(QAbstractItemModel* model, QMXSideMenuTableView* table)
        : QItemSelectionModel(model)
        , m_table(table)
    {
    }

    using QItemSelectionModel::select;
    // Works out the full set of rows the change would lead to, asks the rule about that set, and
    // selects the answer in place of what the view asked for. With row 2 selected, a Ctrl-click on
    // row 4 arrives as Toggle and proposes {2, 4}; a plain click on row 4 arrives with Clear and
    // Select and proposes {4}.
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override
    {
        // While the table sets the selection itself, or when the source has no rule, the change
        // goes through as it came.
        if (m_table->m_settingSelection || !m_table->m_source.selectionForProposedSelection) {
            QItemSelectionModel::select(selection, command);
            return;
        }
        const QSet<int> current = m_table->selectedRowIndexes();
        // Clear empties the starting set before the flags below are applied to it; without Clear
        // the change builds on the rows now selected.
        QSet<int> proposed = (command & Clear) ? QSet<int>() : current;
        for (const QModelIndex& index : selection.indexes()) {
            const int row = index.row();
            if (command & Toggle) {
                if (proposed.contains(row))
                    proposed.remove(row);
                else
                    proposed.insert(row);
            } else if (command & Deselect) {
                proposed.remove(row);
            } else if (command & Select) {
                proposed.insert(row);
            }
        }
        // A command that changes nothing is not put to the rule.
        if (command == NoUpdate)
            return;
        const QSet<int> answer = m_table->proposeSelection(proposed);
        // An answer equal to the present selection ends here, so a refused change sends no
        // selectionChanged and the source hears nothing.
        if (answer == current)
            return;
        QItemSelection rows;
        for (int row : answer)
            rows.select(model()->index(row, 0), model()->index(row, 0));
        // The answer is the complete new selection, not a difference, so it replaces the old one
        // whatever flags the view passed. The call is qualified to reach the base class; an
        // unqualified one would put the answer to the rule again.
        QItemSelectionModel::select(rows, ClearAndSelect | Rows);
    }

private:
    QMXSideMenuTableView* m_table;
};

// The order matters: the model comes first, then the selection model built on it, and only then
// the connection to selectionChanged, which would otherwise be tied to the selection model deleted
// here.
QMXSideMenuTableView::QMXSideMenuTableView(QWidget* parent)
    : QTableView(parent)
    , m_model(new SideMenuRowsModel(this))
{
    setModel(m_model);
    // setModel gives the view a selection model of its own, and setSelectionModel does not delete
    // the one it replaces, so that is done by hand.
    QItemSelectionModel* old = selectionModel();
    setSelectionModel(new QMXSideMenuSelectionModel(m_model, this));
    delete old;
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    // The minimum has to be as low as a separator, or the header would not let those rows shrink
    // to their height.
    verticalHeader()->setMinimumSectionSize(QMXScaled(separatorHeight));
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(QMXScaled(rowHeight));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(NoEditTriggers);
    setDragEnabled(true);
    setDragDropMode(DragOnly);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    QMXFocusRing::attach(this);
    QMXKitAccessibility::tellCurrentRowOnFocus(this);
    platform::itemviewaccessible::readTrueFocus(this);
    // Arrows move between rows; Tab leaves the sidebar.
    setTabKeyNavigation(false);
    setAccessibleName(
        QMMainLocalizedString(QStringLiteral("Journals"), QStringLiteral("Screen reader name of the sidebar")));
    // A sidebar stands apart from the white list beside it.
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
    // Row heights are measured from the desktop's font when set.
    platform::followAppearance(this, [this](platform::AppearanceChange change) {
        if (change != platform::AppearanceChange::font)
            return;
        verticalHeader()->setMinimumSectionSize(QMXScaled(separatorHeight));
        verticalHeader()->setDefaultSectionSize(QMXScaled(rowHeight));
        // Passes every row through setRowIsSeparator with its present kind, so that rows and
        // separators alike take their height at the new scale.
        for (int row = 0; row < m_model->rowCount(); ++row)
            setRowIsSeparator(row, m_separatorRows.contains(row));
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selectionChangedByModel(); });
    // The handlers are looked up at the time of the click, because the source is filled in through
    // dataSource() after the table is built.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (m_source.didClickRow)
            m_source.didClickRow(index.row());
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (m_source.didDoubleClickRow)
            m_source.didDoubleClickRow(index.row());
    });
}

// Leaves the table with nothing selected and without telling the source so; the caller sets the
// selection again afterwards. The source must be able to answer for rows 0 to rowCount - 1 before
// this is called, since its functions are called from here.
void QMXSideMenuTableView::reloadData(int rowCount)
{
    m_settingSelection = true;
    selectionModel()->clearSelection();
    // Going down to zero first makes every row a new one, so no cell of the last load stays on a
    // row that now shows something else.
    m_model->setRowCount(0);
    m_model->setRowCount(rowCount);
    m_rowViews.clear();
    m_separatorRows.clear();
    for (int row = 0; row < rowCount; ++row) {
        // Exactly one row view is added per row, a default one if the source makes none, so that
        // the position in m_rowViews is the row number.
        m_rowViews.push_back(m_source.rowViewForRow ? m_source.rowViewForRow(row) : QMXSidebarRowView());
        QWidget* cell = m_source.cellForRow ? m_source.cellForRow(row) : nullptr;
        const bool separator = cell && cell->objectName() == QLatin1String("sideMenuSeparatorCellView");
        setRowIsSeparator(row, separator);
        // The view takes ownership of the cell with this call. A row may stay without a cell, and
        // cellAtRow then gives null for it.
        if (cell)
            setIndexWidget(m_model->index(row, 0), cell);
    }
    m_settingSelection = false;
    // The new cells have not been told whether they are emphasized, and no selection change need
    // follow to tell them.
    updateBackgroundStyles();
    viewport()->update();
}

int QMXSideMenuTableView::numberOfRows() const
{
    return m_model->rowCount();
}

// Gives null for a row outside the table, as the model then returns an invalid index, and for a
// row without a cell.
QWidget* QMXSideMenuTableView::cellAtRow(int row) const
{
    return indexWidget(m_model->index(row, 0));
}

// The pointer leads into m_rowViews and holds only until the next reloadData, which clears that
// vector.
const QMXSidebarRowView* QMXSideMenuTableView::rowViewAtRow(int row) const
{
    if (row < 0 || row >= int(m_rowViews.size()))
        return nullptr;
    return &m_rowViews[size_t(row)];
}

// Keeps the set that paintEvent draws its lines from and the height of the row in step; changing
// one without the other would draw a line in a full-height row.
void QMXSideMenuTableView::setRowIsSeparator(int row, bool separator)
{
    if (separator)
        m_separatorRows.insert(row);
    else
        m_separatorRows.remove(row);
    verticalHeader()->resizeSection(row, QMXScaled(separator ? separatorHeight : rowHeight));
}

QSet<int> QMXSideMenuTableView::selectedRowIndexes() const
{
    QSet<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.insert(index.row());
    return rows;
}

// Rows outside the table are dropped without notice: {9, 5, 2} in a table of eight rows selects 2
// and 5. An empty set clears the selection, unless it is to be extended, when nothing changes.
void QMXSideMenuTableView::selectRowIndexes(const QSet<int>& rows, bool extendingSelection)
{
    m_settingSelection = true;
    QItemSelection selection;
    int first = -1;
    for (int row : rows) {
        if (row >= 0 && row < numberOfRows()) {
            selection.select(m_model->index(row, 0), m_model->index(row, 0));
            // A QSet has no order, so the topmost row is found by comparison.
            first = first < 0 ? row : std::min(first, row);
        }
    }
    selectionModel()->select(selection,
        (extendingSelection ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect)
            | QItemSelectionModel::Rows);
    // The keys start at the chosen journal when Tab comes in, not at the
    // first row.
    if (first >= 0)
        selectionModel()->setCurrentIndex(m_model->index(first, 0), QItemSelectionModel::NoUpdate);
    // Lowered only now, so that everything above counts as the table's own doing.
    m_settingSelection = false;
}

void QMXSideMenuTableView::deselectAll()
{
    // With the flag up the change passes the rule by, and selectionChangedByModel repaints but
    // does not report it.
    m_settingSelection = true;
    selectionModel()->clearSelection();
    m_settingSelection = false;
}

QSet<int> QMXSideMenuTableView::proposeSelection(const QSet<int>& proposed) const
{
    // The rule must be set: calling an empty std::function throws. The selection model checks for
    // it before it comes here.
    return m_source.selectionForProposedSelection(proposed);
}

void QMXSideMenuTableView::selectionChangedByModel()
{
    // The look is brought up to date for every change, the table's own included; only the report
    // to the source is kept for the user's changes.
    updateBackgroundStyles();
    viewport()->update();
    // Selections the table sets for the criteria are not the user's.
    if (!m_settingSelection && m_source.selectionDidChange)
        m_source.selectionDidChange();
}

// The result hangs on the selection, the focus and the row views, so this runs after a change to
// any of them: from selectionChangedByModel, the two focus handlers and reloadData.
void QMXSideMenuTableView::updateBackgroundStyles()
{
    const QSet<int> selected = selectedRowIndexes();
    for (int row = 0; row < numberOfRows(); ++row) {
        const QMXSidebarRowView* rowView = rowViewAtRow(row);
        // Only rows that draw the selection fill put their texts on it.
        const bool emphasized = selected.contains(row) && hasFocus() && rowView
            && rowView->selectionHighlightStyle() == QMXSidebarRowView::HighlightStyle::sourceList;
        // The two cell classes take the state through different calls; a cell of neither class is
        // left as it is.
        if (auto* cell = qobject_cast<QMXSideMenuJournalCellView*>(cellAtRow(row)))
            cell->setBackgroundStyle(emphasized ? QMXSideMenuJournalCellView::BackgroundStyle::emphasized
                                                : QMXSideMenuJournalCellView::BackgroundStyle::normal);
        else if (auto* basic = qobject_cast<QMXSideMenuBasicCellView*>(cellAtRow(row)))
            basic->setEmphasized(emphasized);
    }
}

void QMXSideMenuTableView::focusInEvent(QFocusEvent* event)
{
    // The base class goes first; the cells and highlights are then redone for the new focus state.
    QTableView::focusInEvent(event);
    updateBackgroundStyles();
    viewport()->update();
}

void QMXSideMenuTableView::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    updateBackgroundStyles();
    viewport()->update();
}

void QMXSideMenuTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Qt tells a reader the new current row as the focus even while the keys
    // are elsewhere: the rows rebuilt for a new count would take the focus
    // from the editor or a dialog. Only a sidebar with the keys tells it.
    if (hasFocus() && window()->isActiveWindow())
        QTableView::currentChanged(current, previous);
    else
        QAbstractItemView::currentChanged(current, previous);
}

void QMXSideMenuTableView::contextMenuEvent(QContextMenuEvent* event)
{
    // A row without a menu (the Trash) leaves the keys' event to its
    // parents, this view among them: it goes to the row once.
    if (event->reason() == QContextMenuEvent::Keyboard && !m_openingRowMenu) {
        // Guards against re-entry: if the event comes back here from the row while the flag is up,
        // it goes to the base class instead of to the row again. The flag gets its old value back
        // on every way out.
        const QScopedValueRollback<bool> opening(m_openingRowMenu, true);
        if (platform::ContextMenuKeys::openOnCurrentRow(this)) {
            event->accept();
            return;
        }
    }
    QTableView::contextMenuEvent(event);
}

// Replaces the painting of QTableView altogether. Only what lies behind the cells is drawn here,
// plus the drop mark; the cells are child widgets of the viewport and paint themselves on top.
void QMXSideMenuTableView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QSet<int> selected = selectedRowIndexes();
    for (int row = 0; row < numberOfRows(); ++row) {
        const QRect rect = visualRect(m_model->index(row, 0));
        // Rows scrolled out of sight are skipped.
        if (!rect.intersects(viewport()->rect()))
            continue;
        if (const QMXSidebarRowView* rowView = rowViewAtRow(row))
            rowView->drawBackground(painter, rect, palette(), selected.contains(row), hasFocus());
        if (m_separatorRows.contains(row)) {
            painter.setPen(palette().color(QPalette::Mid).lighter(115));
            const int y = rect.center().y();
            painter.drawLine(rect.left() + 12, y, rect.right() - 12, y);
        }
    }
    if (!m_currentDrop || m_currentDrop->row < 0)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette().color(QPalette::Active, QPalette::Highlight);
    // A drop on a row is shown as a rounded frame around it; a drop above a row, further down, as
    // a line with a small circle at its left end.
    if (m_currentDrop->operation == DropOperation::on) {
        const QRect rect = visualRect(m_model->index(m_currentDrop->row, 0));
        painter.setPen(QPen(accent, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect).adjusted(6, 2, -6, -2), 5, 5);
        return;
    }
    // A drop below the last row has no row to take the top of, so the line goes to the bottom of
    // the last one: in a table of five rows, row 5 is drawn at the bottom of row 4.
    const int y = m_currentDrop->row < numberOfRows() ? visualRect(m_model->index(m_currentDrop->row, 0)).top()
                                                      : visualRect(m_model->index(numberOfRows() - 1, 0)).bottom();
    painter.setPen(QPen(accent, 2));
    painter.drawLine(12, y, viewport()->width() - 12, y);
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawEllipse(QPointF(10, y), 3, 3);
}

void QMXSideMenuTableView::startDrag(Qt::DropActions)
{
    // The drag carries the current row alone, even when several are selected.
    const QModelIndex index = currentIndex();
    if (!index.isValid() || !m_source.pasteboardWriterForRow)
        return;
    const std::optional<platform::PasteboardItem> item = m_source.pasteboardWriterForRow(index.row());
    // The source refuses to let a row be dragged by returning no item.
    if (!item)
        return;
    QPixmap image;
    if (QWidget* cell = cellAtRow(index.row()))
        image = cell->grab();
    platform::DraggingSession::begin(viewport(), { *item }, image, QPoint(image.width() / 4, image.height() / 2));
}

// With a row 28 high at y 0 to 27 the edge is 7: y 0 to 6 gives above this row, 7 to 20 on it, and
// 21 to 27 above the next. In a separator 12 high the quarter is 3, which is also the least the
// edge can be.
QMXSideMenuTableView::DropProposal QMXSideMenuTableView::dropProposalAt(const QPoint& point) const
{
    const int row = rowAt(point.y());
    // Past the last row there is no row to measure, and the drop is proposed at the end of the
    // table.
    if (row < 0)
        return { numberOfRows(), DropOperation::above };
    const QRect rect = visualRect(m_model->index(row, 0));
    const int edge = std::max(3, rect.height() / 4);
    if (point.y() < rect.top() + edge)
        return { row, DropOperation::above };
    if (point.y() > rect.bottom() - edge)
        return { row + 1, DropOperation::above };
    return { row, DropOperation::on };
}

// May be called again and again: the drop target is made once, and later calls only change its
// types.
void QMXSideMenuTableView::registerForDraggedTypes(const QStringList& types)
{
    if (m_dropTarget)
        m_dropTarget->setTypes(types);
    else
        m_dropTarget = platform::DropTarget::registerForDraggedTypes(viewport(), this, types);
}

Qt::DropAction QMXSideMenuTableView::draggingEntered(platform::DraggingInfo& info)
{
    return draggingUpdated(info);
}

Qt::DropAction QMXSideMenuTableView::draggingUpdated(platform::DraggingInfo& info)
{
    // The proposal is the source's to change, so it is the changed one that is kept and painted,
    // not the place under the pointer.
    DropProposal proposal = dropProposalAt(info.draggingLocation());
    const Qt::DropAction action = m_source.validateDrop ? m_source.validateDrop(info, proposal) : Qt::IgnoreAction;
    m_currentDrop = action == Qt::IgnoreAction ? std::nullopt : std::optional<DropProposal>(proposal);
    viewport()->update();
    // The source's wish is limited to what the origin of the drag permits.
    return action == Qt::IgnoreAction ? action
                                      : platform::allowedDropAction(action, info.draggingSourceOperationMask());
}

void QMXSideMenuTableView::draggingExited()
{
    m_currentDrop.reset();
    viewport()->update();
}

bool QMXSideMenuTableView::performDragOperation(platform::DraggingInfo& info)
{
    // The proposal is worked out and validated afresh, so that acceptDrop gets the row as the
    // source retargeted it, not the bare one under the pointer.
    DropProposal proposal = dropProposalAt(info.draggingLocation());
    if (!m_source.validateDrop || m_source.validateDrop(info, proposal) == Qt::IgnoreAction || !m_source.acceptDrop)
        return false;
    return m_source.acceptDrop(info, proposal);
}

void QMXSideMenuTableView::draggingEnded()
{
    // Takes the drop mark away once the drag is over, whether or not anything was dropped.
    m_currentDrop.reset();
    viewport()->update();
}
