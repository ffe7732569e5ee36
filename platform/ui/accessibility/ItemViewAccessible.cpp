// Lists, tables and trees for screen readers: Qt's reading of their cells, the focus told truly.
#include "platform/ui/accessibility/ItemViewAccessible.h"

#include "platform/ui/accessibility/AccessibleFocus.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

#include <map>

namespace platform::itemviewaccessible {

namespace {

// The classes of views read by a reading of their own.
QSet<QByteArray>& ownReadings()
{
    // Holds exact class names, added by leaveToOwnReading and looked up by isReadHere. A subclass
    // with a class name of its own is not covered by its base's entry.
    static QSet<QByteArray> classes;
    return classes;
}

// The field whose keys a view's rows follow (rowsFollowKeysOf), kept as a
// child of the view so it goes with it.
class KeysHolder : public QObject {
public:
    using QObject::QObject;
    // Clears itself when the field is destroyed; tellsFocusAstray then judges by the view's own
    // focus again.
    QPointer<QWidget> field;
};

KeysHolder* keysHolderOf(const QAbstractItemView* view)
{
    // KeysHolder has no Q_OBJECT, so qobject_cast could not tell it from a plain QObject. Only
    // direct children are searched, which is where rowsFollowKeysOf puts it.
    for (QObject* child : view->children()) {
        if (auto* holder = dynamic_cast<KeysHolder*>(child))
            return holder;
    }
    return nullptr;
}

// Whether `view` has the keys as a reader hears them: it is the focus
// widget and its window is the active one.
bool holdsKeys(const QAbstractItemView* view)
{
    // A null view gives false before anything is dereferenced, so viewReadsFocused and
    // cellReadsFocused can be handed a pointer that has been cleared.
    return view && accessiblefocus::isFocusWidget(view) && view->isActiveWindow();
}

QHeaderView* verticalHeaderOf(const QAbstractItemView* view)
{
    // Lists and trees have no vertical header and give null, as does a null view, because the cast
    // passes null through.
    const auto* table = qobject_cast<const QTableView*>(view);
    return table ? table->verticalHeader() : nullptr;
}

QHeaderView* horizontalHeaderOf(const QAbstractItemView* view)
{
    if (const auto* tree = qobject_cast<const QTreeView*>(view))
        return tree->header();
    const auto* table = qobject_cast<const QTableView*>(view);
    return table ? table->horizontalHeader() : nullptr;
}

// The rows and columns of headers Qt counts before a view's cells.
int headerRows(const QAbstractItemView* view)
{
    // The test is whether a header exists, not whether it is visible, so showing or hiding one
    // does not renumber the children. A table has one header row and one header column, a tree
    // only the row, and a list neither.
    return horizontalHeaderOf(view) ? 1 : 0;
}

int headerColumns(const QAbstractItemView* view)
{
    return verticalHeaderOf(view) ? 1 : 0;
}

int columnsOf(const QAbstractItemView* view)
{
    return view->model() ? view->model()->columnCount(view->rootIndex()) : 0;
}

// A tree's rows are its shown items, each below the one before: a folded
// item's children are not among them.
const QTreeView* treeOf(const QAbstractItemView* view)
{
    return qobject_cast<const QTreeView*>(view);
}

int rowsOf(const QAbstractItemView* view)
{
    const QAbstractItemModel* model = view->model();
    if (!model)
        return 0;
    const QTreeView* tree = treeOf(view);
    if (!tree)
        return model->rowCount(view->rootIndex());
    int rows = 0;
    // Walks the tree from its first item, so the cost grows with the number of shown items, and
    // childCount pays it on each call. With A unfolded over two children and followed by B, the
    // walk counts 4; with A folded it counts 2.
    for (QModelIndex at = model->index(0, 0, view->rootIndex()); at.isValid(); at = tree->indexBelow(at))
        ++rows;
    return rows;
}

// The first cell of the shown row `row`.
QModelIndex rowStart(const QAbstractItemView* view, int row)
{
    const QAbstractItemModel* model = view->model();
    if (!model || row < 0)
        return {};
    const QTreeView* tree = treeOf(view);
    if (!tree)
        return model->index(row, 0, view->rootIndex());
    QModelIndex at = model->index(0, 0, view->rootIndex());
    // Past the last shown item indexBelow gives an invalid index, which ends the loop and is
    // returned, so callers must check the result.
    for (int step = 0; step < row && at.isValid(); ++step)
        at = tree->indexBelow(at);
    return at;
}

// The shown row of the cell at `index`; -1 when a folded item holds it.
int rowOf(const QAbstractItemView* view, const QModelIndex& index)
{
    const QTreeView* tree = treeOf(view);
    // In lists and tables the shown row is the model's row. In a tree model rows start again at 0
    // under each parent, so the position has to be counted.
    if (!tree || !index.isValid())
        return index.isValid() ? index.row() : -1;
    const QModelIndex start = index.siblingAtColumn(0);
    if (tree->visualRect(start).isNull())
        return -1;
    // Starting at -1 makes the first shown item row 0, since the item itself is counted too. This
    // undoes rowStart: the item reached after three steps down is counted four times on the way
    // up, which gives 3.
    int row = -1;
    for (QModelIndex at = start; at.isValid(); at = tree->indexAbove(at))
        ++row;
    return row;
}

int childIndexOf(const QAbstractItemView* view, int row, int column)
{
    // Children are numbered row by row, with the headers as row 0 and column 0 of the grid. In a
    // table of 3 columns, the cell at row 1, column 2 is (1 + 1) * (3 + 1) + 2 + 1 = 11.
    // ItemViewAccessible::child does the reverse, so the two must change together.
    return (row + headerRows(view)) * (columnsOf(view) + headerColumns(view)) + column + headerColumns(view);
}

QRect onScreen(const QAbstractItemView* view, const QRect& inViewport)
{
    // An item that is not laid out has a null rectangle. Mapping it would give a place at the
    // viewport's corner, so it stays null.
    if (inViewport.isNull())
        return {};
    return QRect(view->viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size());
}

// One cell as a reader sees it. The persistent index follows the cell when rows or columns move
// and turns invalid when the cell is removed. ItemViewAccessible makes these on demand and deletes
// them by id, but a reader may ask one after its view or row is gone, so methods that need either
// check isValid first.
class CellAccessible final : public QAccessibleInterface,
                             public QAccessibleTableCellInterface,
                             public QAccessibleActionInterface {
public:
    CellAccessible(QAbstractItemView* view, const QModelIndex& index)
        : m_view(view)
        , m_index(index)
    {
    }

    bool isValid() const override { return m_view && m_view->model() && m_index.isValid(); }
    // No QObject stands behind a cell, so none can take this interface down with it; the view's
    // m_children keeps its id for that purpose.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override
    {
        // Follows the same order as ItemViewAccessible::roleOf, so the cell's role suits its
        // parent's: items in a list or tree, cells in a table. In a tree the cells of the further
        // columns are tree items too.
        if (qobject_cast<const QListView*>(m_view.data()))
            return QAccessible::ListItem;
        return treeOf(m_view) ? QAccessible::TreeItem : QAccessible::Cell;
    }
    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        if (kind == QAccessible::Name) {
            // A model can give readers a wording of its own; where that is empty, they hear what
            // the view displays.
            const QString read = m_index.data(Qt::AccessibleTextRole).toString();
            return read.isEmpty() ? m_index.data(Qt::DisplayRole).toString() : read;
        }
        if (kind == QAccessible::Description)
            return m_index.data(Qt::AccessibleDescriptionRole).toString();
        return {};
    }
    void setText(QAccessible::Text kind, const QString& text) override
    {
        // setData is called with its default role, the edit role, so the model handles this like a
        // value typed by the user. Cells that are not editable and texts other than the name are
        // left alone.
        if (isValid() && kind == QAccessible::Name && (m_index.flags() & Qt::ItemIsEditable))
            m_view->model()->setData(m_index, text);
    }
    QRect rect() const override { return isValid() ? onScreen(m_view, m_view->visualRect(m_index)) : QRect(); }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        // A cell showing even in part counts as visible. One inside a folded item has a null
        // rectangle, which intersects nothing, so it is invisible.
        const QRect shown = m_view->visualRect(m_index);
        if (!m_view->isVisible() || !m_view->viewport()->rect().intersects(shown))
            state.invisible = true;
        QItemSelectionModel* selection = m_view->selectionModel();
        if (selection && selection->isSelected(m_index))
            state.selected = true;
        // Uses the rule that viewReadsFocused complements: with a current cell the cell is
        // focused, without one the view is, never both.
        state.focused = cellReadsFocused(m_view, m_index);
        // A cell without check data reads as 0, which is unchecked. A partly checked cell is not
        // reported as checked either.
        if (m_index.data(Qt::CheckStateRole).toInt() == Qt::Checked)
            state.checked = true;
        // Only the first column carries the folding state, so a row with several columns tells it
        // once. The model is asked whether there are children, so a folded item counts as
        // expandable too.
        if (const QTreeView* tree = treeOf(m_view);
            tree && m_index.column() == 0 && m_view->model()->hasChildren(m_index)) {
            state.expandable = true;
            state.expanded = tree->isExpanded(m_index);
            state.collapsed = !state.expanded;
        }
        if (m_index.flags() & Qt::ItemIsSelectable) {
            state.selectable = true;
            state.focusable = true;
            state.multiSelectable = m_view->selectionMode() == QAbstractItemView::MultiSelection;
            state.extSelectable = m_view->selectionMode() == QAbstractItemView::ExtendedSelection;
        }
        return state;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override
    {
        return isValid() && m_view->selectionModel() && m_view->selectionModel()->isSelected(m_index);
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_index.column(); }
    // In a tree this is the position among the shown items, the same number cellAt takes, and -1
    // while a folded item holds the cell.
    int rowIndex() const override { return isValid() ? rowOf(m_view, m_index) : -1; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    // QAccessibleActionInterface: "Toggle" selects the cell or lets it go.
    QStringList actionNames() const override { return { toggleAction() }; }
    void doAction(const QString& action) override
    {
        // An unknown action does nothing, nor does a cell whose view, model or row is gone. Past
        // this point the helpers may use m_view and m_index freely.
        if (action != toggleAction() || !isValid())
            return;
        if (isSelected())
            unselectCell();
        else
            selectCell();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    QModelIndex index() const { return m_index; }
    QAbstractItemView* view() const { return m_view; }

private:
    void selectCell()
    {
        // The selection model itself knows nothing of the view's mode, so what the mode and
        // behavior forbid must be sorted out here before select is called.
        const QAbstractItemView::SelectionMode mode = m_view->selectionMode();
        if (mode == QAbstractItemView::NoSelection || !m_view->selectionModel())
            return;
        if (m_view->selectionBehavior() == QAbstractItemView::SelectRows) {
            if (QAccessibleInterface* view = parent())
                view->tableInterface()->selectRow(m_index.row());
            return;
        }
        // Where the view selects whole columns, the choice goes through selectColumn, so
        // selectLine applies the mode's rules and widens it to the full column.
        if (m_view->selectionBehavior() == QAbstractItemView::SelectColumns) {
            if (QAccessibleInterface* view = parent())
                view->tableInterface()->selectColumn(m_index.column());
            return;
        }
        // Select on its own adds to what is selected. Clearing first keeps a single selection at
        // one cell; clearSelection leaves the current cell, and so the focus, where it was.
        if (mode == QAbstractItemView::SingleSelection)
            m_view->clearSelection();
        m_view->selectionModel()->select(m_index, QItemSelectionModel::Select);
    }
    void unselectCell()
    {
        const QAbstractItemView::SelectionMode mode = m_view->selectionMode();
        if (mode == QAbstractItemView::NoSelection || !m_view->selectionModel())
            return;
        QAccessibleInterface* view = parent();
        if (m_view->selectionBehavior() == QAbstractItemView::SelectRows) {
            if (view)
                view->tableInterface()->unselectRow(m_index.row());
            return;
        }
        if (m_view->selectionBehavior() == QAbstractItemView::SelectColumns) {
            if (view)
                view->tableInterface()->unselectColumn(m_index.column());
            return;
        }
        // The only selected cell of a single selection stays selected.
        if (mode != QAbstractItemView::MultiSelection && mode != QAbstractItemView::ExtendedSelection
            && m_view->selectionModel()->selectedIndexes().size() <= 1)
            return;
        m_view->selectionModel()->select(m_index, QItemSelectionModel::Deselect);
    }

    QPointer<QAbstractItemView> m_view;
    QPersistentModelIndex m_index;
};

// A table's header cell, counted among the children as Qt counts it.
class HeaderCellAccessible final : public QAccessibleInterface {
public:
    // The section is a plain number that does not follow its column or row when others are added
    // or removed. The view therefore drops its cached header cells in modelChange and makes them
    // anew.
    HeaderCellAccessible(QAbstractItemView* view, int section, Qt::Orientation orientation)
        : m_view(view)
        , m_section(section)
        , m_orientation(orientation)
    {
    }
    bool isValid() const override { return m_view && m_view->model() && header(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override
    {
        return m_orientation == Qt::Horizontal ? QAccessible::ColumnHeader : QAccessible::RowHeader;
    }
    QString text(QAccessible::Text kind) const override
    {
        if (!isValid() || kind != QAccessible::Name)
            return {};
        // The same choice as for cells: the wording meant for readers first, then the displayed
        // title.
        const QString read = m_view->model()->headerData(m_section, m_orientation, Qt::AccessibleTextRole).toString();
        return read.isEmpty() ? m_view->model()->headerData(m_section, m_orientation).toString() : read;
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override
    {
        QHeaderView* shown = header();
        if (!shown || !shown->isVisible())
            return {};
        const QPoint origin = shown->mapToGlobal(QPoint(0, 0));
        const int position = shown->sectionPosition(m_section);
        const int size = shown->sectionSize(m_section);
        return m_orientation == Qt::Horizontal ? QRect(origin.x() + position, origin.y(), size, shown->height())
                                               : QRect(origin.x(), origin.y() + position, shown->width(), size);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        QHeaderView* shown = header();
        // Cells of a hidden header stay among the children to keep the numbering, and are only
        // marked invisible here.
        state.invisible = !shown || !shown->isVisible();
        state.disabled = shown && !shown->isEnabled();
        return state;
    }
    int section() const { return m_section; }
    Qt::Orientation orientation() const { return m_orientation; }

private:
    QHeaderView* header() const
    {
        // Gives null once the view is destroyed or when it has no such header. isValid, rect and
        // state each test for that.
        return m_orientation == Qt::Horizontal ? horizontalHeaderOf(m_view) : verticalHeaderOf(m_view);
    }

    QPointer<QAbstractItemView> m_view;
    int m_section = 0;
    Qt::Orientation m_orientation = Qt::Horizontal;
};

// Rows reset or removed may take the current cell with them while the view
// keeps the keys: a reader, last told of the cell, is told of the view once
// the view has settled (it may make another cell current first).
void tellViewOnceCurrentGone(QAbstractItemView* view)
{
    // The zero timer runs once control is back in the event loop, after the change has been worked
    // through. The view is the timer's context, so destroying it cancels the call. The focus is
    // judged only then: if another cell has become current, the view no longer reads as focused
    // and nothing is sent.
    QTimer::singleShot(0, view, [guarded = QPointer<QAbstractItemView>(view)] {
        if (!guarded || !viewReadsFocused(guarded))
            return;
        QAccessibleEvent focus(guarded.data(), QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    });
}

// The view as one grid of headers and cells, the same for lists, tables and trees. child makes the
// cells and headers and caches them under their grid number; cellAt, childAt, focusChild and
// selectedCells all go through it, so a reader gets the same object for the same cell whichever
// way it asks.
class ItemViewAccessible final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit ItemViewAccessible(QAbstractItemView* view)
        : QAccessibleWidget(view, roleOf(view))
    {
    }
    // The children are registered with QAccessible by id and have no QObject to end their life, so
    // they are deleted here with the view's reading.
    ~ItemViewAccessible() override { forgetChildren(); }

    QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(widget()); }

    static QAccessible::Role roleOf(const QAbstractItemView* view)
    {
        if (qobject_cast<const QListView*>(view))
            return QAccessible::List;
        return treeOf(view) ? QAccessible::Tree : QAccessible::Table;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // QAccessibleWidget would call the view focused whenever it has the keys; here it gives
        // way to its current cell.
        state.focused = viewReadsFocused(view());
        return state;
    }

    int childCount() const override
    {
        const QAbstractItemModel* model = view()->model();
        if (!model)
            return 0;
        // A table of 3 rows and 2 columns has (3 + 1) * (2 + 1) = 12 children, the empty corner
        // among them. A tree showing 4 items in 2 columns has (4 + 1) * 2 = 10.
        return (rowsOf(view()) + headerRows(view())) * (columnsOf(view()) + headerColumns(view()));
    }

    QAccessibleInterface* child(int index) const override
    {
        const QAbstractItemModel* model = view()->model();
        // This also guards the division below: with no columns at all childCount is 0, so every
        // index is turned away here.
        if (!model || index < 0 || index >= childCount())
            return nullptr;
        const int columns = columnsOf(view()) + headerColumns(view());
        int row = index / columns;
        int column = index % columns;
        // A cached child is used again only if it still stands at this number, because its
        // persistent index may have moved. A stale one is deleted and dropped before a new one
        // takes its place.
        if (const auto known = m_children.find(index); known != m_children.end()) {
            QAccessibleInterface* cached = QAccessible::accessibleInterface(known->second);
            if (cached && standsAt(cached, index))
                return cached;
            QAccessible::deleteAccessibleInterface(known->second);
            m_children.erase(known);
        }
        QAccessibleInterface* made = nullptr;
        // Takes the headers off step by step. In a table of 2 columns child 5 starts as row 5 / 3
        // = 1 and column 5 % 3 = 2. It is no row header, so the column becomes 1; it is no column
        // header, so the row becomes 0; the cell is row 0, column 1.
        if (headerColumns(view())) {
            if (column == 0) {
                if (headerRows(view()) && row == 0)
                    return nullptr; // the corner, which Qt leaves empty too
                made = new HeaderCellAccessible(view(), row - headerRows(view()), Qt::Vertical);
            }
            --column;
        }
        if (!made && headerRows(view())) {
            if (row == 0)
                made = new HeaderCellAccessible(view(), column, Qt::Horizontal);
            --row;
        }
        if (!made) {
            // rowStart finds the row's first cell and the sibling step keeps its parent, which
            // matters in a tree, where the shown row may lie below any item. An invalid result is
            // not cached.
            const QModelIndex cell = rowStart(view(), row).siblingAtColumn(column);
            if (!cell.isValid())
                return nullptr;
            made = new CellAccessible(view(), cell);
        }
        // Registering hands the interface to QAccessible, which deletes it by id. Keeping the id
        // rather than the pointer lets the lookup above give null if it was deleted elsewhere.
        m_children[index] = QAccessible::registerAccessibleInterface(made);
        return made;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (const auto* cell = dynamic_cast<const CellAccessible*>(child); cell && cell->view() == view())
            return cell->isValid() ? cellIndexOf(cell->index()) : -1;
        // With 2 columns and both headers, the header of column 1 is 1 + 1 = 2 and the header of
        // row 0 is (0 + 1) * 3 = 3, matching how child takes these numbers apart.
        if (const auto* header = dynamic_cast<const HeaderCellAccessible*>(child)) {
            if (header->orientation() == Qt::Horizontal)
                return header->section() + headerColumns(view());
            return (header->section() + headerRows(view())) * (columnsOf(view()) + headerColumns(view()));
        }
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Readers ask in screen coordinates while indexAt expects the viewport's. A point over no
        // item gives null.
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(cellIndexOf(index)) : nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
        // Without the keys no child is named, even though the view keeps its current cell. A
        // current cell inside a folded item becomes -1, for which child gives null.
        if (!current.isValid() || !holdsKeys(view()))
            return nullptr;
        return child(cellIndexOf(current));
    }

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        // The column must be checked by itself, as a number too large would run on into the next
        // row. In a table of 2 columns, row 0 and column 2 would give 3 + 2 + 1 = 6, the header of
        // row 1.
        if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
            return nullptr;
        return child(childIndexOf(view(), row, column));
    }
    int selectedCellCount() const override
    {
        return view()->selectionModel() ? int(view()->selectionModel()->selectedIndexes().size()) : 0;
    }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells;
        if (!view()->selectionModel())
            return cells;
        for (const QModelIndex& index : view()->selectionModel()->selectedIndexes()) {
            // Selected items inside a folded one have no place in the grid and are left out.
            if (QAccessibleInterface* cell = child(cellIndexOf(index)))
                cells.append(cell);
        }
        return cells;
    }
    QString columnDescription(int column) const override
    {
        return view()->model() ? view()->model()->headerData(column, Qt::Horizontal).toString() : QString();
    }
    QString rowDescription(int row) const override
    {
        return view()->model() ? view()->model()->headerData(row, Qt::Vertical).toString() : QString();
    }
    int selectedColumnCount() const override { return int(selectedColumns().size()); }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    int columnCount() const override { return columnsOf(view()); }
    int rowCount() const override { return rowsOf(view()); }
    QList<int> selectedColumns() const override
    {
        QList<int> columns;
        if (view()->selectionModel()) {
            // The selection model lists only columns selected in full; one with just some cells
            // selected does not count.
            for (const QModelIndex& index : view()->selectionModel()->selectedColumns())
                columns.append(index.column());
        }
        return columns;
    }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        if (view()->selectionModel()) {
            for (const QModelIndex& index : view()->selectionModel()->selectedRows())
                rows.append(index.row());
        }
        return rows;
    }
    bool isColumnSelected(int column) const override
    {
        return view()->selectionModel() && view()->selectionModel()->isColumnSelected(column, view()->rootIndex());
    }
    bool isRowSelected(int row) const override
    {
        // Turns the shown row into the model's row and parent, which the selection model needs.
        // With A unfolded over two children and followed by B, shown row 3 is row 1 of the root.
        const QModelIndex start = rowStart(view(), row);
        return view()->selectionModel() && start.isValid()
            && view()->selectionModel()->isRowSelected(start.row(), start.parent());
    }
    bool selectRow(int row) override { return selectLine(row, Qt::Horizontal, true); }
    bool selectColumn(int column) override { return selectLine(column, Qt::Vertical, true); }
    bool unselectRow(int row) override { return selectLine(row, Qt::Horizontal, false); }
    bool unselectColumn(int column) override { return selectLine(column, Qt::Vertical, false); }
    void modelChange(QAccessibleTableModelChangeEvent* event) override
    {
        // A cell whose data changed is the same cell: a reader that holds it
        // (and the event that tells its new description) must still find
        // it. Rows or columns that come or go move the cells, so they are
        // read again.
        if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged) {
            forgetChildren();
            tellViewOnceCurrentGone(view());
        }
    }

private:
    // A row (Horizontal) or column of cells selected or let go, as Qt's own
    // reading does it: a single selection holds one line at most.
    bool selectLine(int line, Qt::Orientation orientation, bool select)
    {
        QItemSelectionModel* selection = view()->selectionModel();
        const QAbstractItemModel* model = view()->model();
        if (!selection || !model || view()->selectionMode() == QAbstractItemView::NoSelection)
            return false;
        const bool rows = orientation == Qt::Horizontal;
        // A column is named by its cell in the first row under the root. In an empty model there
        // is no such cell, and the call fails.
        const QModelIndex first = rows ? rowStart(view(), line) : model->index(0, line, view()->rootIndex());
        if (!first.isValid())
            return false;
        // A view that selects whole columns refuses rows, and the other way round, so a reader
        // cannot make a selection the user could not.
        if (rows && view()->selectionBehavior() == QAbstractItemView::SelectColumns)
            return false;
        if (!rows && view()->selectionBehavior() == QAbstractItemView::SelectRows)
            return false;
        // Cleared only after all the checks that can refuse, so a failed call leaves the old
        // selection in place.
        if (select && view()->selectionMode() == QAbstractItemView::SingleSelection)
            view()->clearSelection();
        if (!select && view()->selectionMode() == QAbstractItemView::SingleSelection)
            return false;
        // One cell is enough: the Rows or Columns flag widens it to the whole line under the same
        // parent.
        selection->select(first,
            (select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
                | (rows ? QItemSelectionModel::Rows : QItemSelectionModel::Columns));
        return true;
    }

    // Whether the cached child still stands for the cell at `index`.
    bool standsAt(QAccessibleInterface* cached, int index) const
    {
        // The number is worked out anew from the cell's present place. In a table of 2 columns the
        // first cell is child 4; with a row inserted above it becomes (1 + 1) * 3 + 0 + 1 = 7, so
        // it no longer stands at 4.
        if (const auto* cell = dynamic_cast<const CellAccessible*>(cached))
            return cell->isValid() && cellIndexOf(cell->index()) == index;
        return cached->isValid() && indexOfChild(cached) == index;
    }

    // The child the cell at `index` is; -1 when a folded item holds it.
    int cellIndexOf(const QModelIndex& index) const
    {
        const int row = rowOf(view(), index);
        // A missing row must not reach childIndexOf: with a header row, -1 would land on a header
        // cell instead of being refused.
        return row < 0 ? -1 : childIndexOf(view(), row, index.column());
    }

    void forgetChildren() const
    {
        for (const auto& [index, id] : m_children)
            QAccessible::deleteAccessibleInterface(id);
        m_children.clear();
    }

    // From child number to registered id. It is mutable because child, a const method, fills it
    // and drops stale entries.
    mutable std::map<int, QAccessible::Id> m_children;
};

// The classes a view Qt is destroying is of by then, whose reading Qt
// keeps: a view of ours and Qt's own lists, tables and trees are read here.
bool isQtBaseClass(const QMetaObject* meta)
{
    // Compares the exact class, not its descent: views of derived classes have a meta object of
    // their own and pass.
    for (const QMetaObject* qt : { &QAbstractItemView::staticMetaObject, &QHeaderView::staticMetaObject }) {
        if (meta == qt)
            return true;
    }
    return false;
}

bool isReadHere(const QAbstractItemView* view)
{
    // A class without Q_OBJECT goes by the name of its nearest base that has it, so a name given
    // to leaveToOwnReading only singles out a class that declares the macro.
    const QMetaObject* meta = view->metaObject();
    return (qobject_cast<const QListView*>(view) || qobject_cast<const QTableView*>(view) || treeOf(view))
        && !isQtBaseClass(meta) && !ownReadings().contains(meta->className());
}

QAccessibleInterface* itemViewFactory(const QString& className, QObject* object)
{
    auto* view = qobject_cast<QAbstractItemView*>(object);
    // Qt asks first with the object's own class name and then with those of its bases. Only the
    // first question is answered; a view refused there is not picked up at a later step under a
    // base's name.
    if (!view || className != QLatin1String(object->metaObject()->className()) || !isReadHere(view))
        return nullptr;
    return new ItemViewAccessible(view);
}

} // namespace

void install()
{
    // The static's initializer runs once, so the factory is installed a single time however many
    // views call this.
    static const bool installed = [] {
        QAccessible::installFactory(&itemViewFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void readTrueFocus(QAbstractItemView* view)
{
    // Comes before the null check and the query below: the factory must be in place when the view
    // is next asked for its reading, and a null view still gets it installed.
    install();
    if (!view)
        return;
    // A reading Qt made before (before this one was installed, or while the
    // view was still of Qt's own class) is let go: the next question gets this one.
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(view);
    // A reading that is already ours is kept along with its cached cells, and a view left to its
    // own reading keeps that one.
    if (read && !dynamic_cast<ItemViewAccessible*>(read) && isReadHere(view))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(read));
}

void leaveToOwnReading(const char* className)
{
    // The name is copied, so the caller's string need not last. Views already read keep the
    // reading they have, so call this before the first view of the class is asked about.
    ownReadings().insert(QByteArray(className));
}

bool viewReadsFocused(const QAbstractItemView* view)
{
    return holdsKeys(view) && !(view->selectionModel() && view->selectionModel()->currentIndex().isValid());
}

bool cellReadsFocused(const QAbstractItemView* view, const QModelIndex& index)
{
    // The whole index is compared, column included, so in a view that selects rows just one cell
    // of the row reads as focused.
    return holdsKeys(view) && index.isValid() && view->selectionModel()
        && view->selectionModel()->currentIndex() == index;
}

bool tellsFocusAstray(QAccessibleEvent* event)
{
    // Only focus events that name a child can be astray; one about the view itself carries a
    // negative child and is let through.
    if (!event || event->type() != QAccessible::Focus || event->child() < 0)
        return false;
    auto* view = qobject_cast<QAbstractItemView*>(event->object());
    // Views with another reading are not judged, as the rules for focus here apply only to
    // ItemViewAccessible.
    if (!view || !dynamic_cast<ItemViewAccessible*>(QAccessible::queryAccessibleInterface(view)))
        return false;
    // While the field has the keys in an active window, the view's current row is what the user is
    // moving through, so its focus events are let through though the view lacks the focus.
    if (const KeysHolder* holder = keysHolderOf(view)) {
        if (holder->field && accessiblefocus::isFocusWidget(holder->field) && holder->field->isActiveWindow())
            return false;
    }
    return !holdsKeys(view);
}

void rowsFollowKeysOf(QAbstractItemView* view, QWidget* field)
{
    if (!view)
        return;
    // An existing holder is used again, so a later call replaces the field, and a null field ends
    // the arrangement. A new one is made a child of the view, where keysHolderOf looks for it.
    KeysHolder* holder = keysHolderOf(view);
    if (!holder)
        holder = new KeysHolder(view);
    holder->field = field;
}

} // namespace platform::itemviewaccessible
