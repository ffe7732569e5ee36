#pragma once
// The sidebar's one-column table: a row per element of its data source,
// each shown as the cell widget the source makes, with the row's highlight
// drawn behind it. Every selection change by the user (clicks, Ctrl- and
// Shift-clicks, keys) is first put to the source's selection rule; clicks
// and double-clicks are reported after the table handled the mouse; rows
// the source offers a pasteboard item for can be dragged; drops are asked
// of the source as "on a row" or "above a row".
//
// Main thread only.

#include "Quillmark/Sidebar/QMXSidebarRowView.h"

#include "platform/ui/Dragging.h"

#include <QSet>
#include <QTableView>

#include <functional>
#include <optional>

class QStandardItemModel;

class QMXSideMenuTableView : public QTableView, public platform::DraggingDestination {
    Q_OBJECT
public:
    enum class DropOperation { on, above };
    struct DropProposal {
        int row = -1;
        DropOperation operation = DropOperation::on;
        bool operator==(const DropProposal&) const = default;
    };

    struct DataSource {
        std::function<QWidget*(int row)> cellForRow;
        std::function<QMXSidebarRowView(int row)> rowViewForRow;
        std::function<QSet<int>(const QSet<int>& proposed)> selectionForProposedSelection;
        std::function<void()> selectionDidChange;
        std::function<void(int row)> didClickRow;
        std::function<void(int row)> didDoubleClickRow;
        std::function<std::optional<platform::PasteboardItem>(int row)> pasteboardWriterForRow;
        // What a drop would do; may retarget the proposal.
        std::function<Qt::DropAction(platform::DraggingInfo& info, DropProposal& proposal)> validateDrop;
        std::function<bool(platform::DraggingInfo& info, const DropProposal& proposal)> acceptDrop;
    };

    explicit QMXSideMenuTableView(QWidget* parent = nullptr);

    DataSource& dataSource() { return m_source; }
    // Rebuilds every row from the source (its cells and row views).
    void reloadData(int rowCount);
    int numberOfRows() const;
    QWidget* cellAtRow(int row) const;
    const QMXSidebarRowView* rowViewAtRow(int row) const;

    QSet<int> selectedRowIndexes() const;
    // Sets the selection without the selection rule (as code does).
    void selectRowIndexes(const QSet<int>& rows, bool extendingSelection);
    void deselectAll();

    // Where a drop at `point` (viewport coordinates) is proposed: above a
    // row near its top or bottom edge, on it in between, above the row
    // count below the last row.
    DropProposal dropProposalAt(const QPoint& point) const;
    // The drop under way as last validated; none outside drags.
    std::optional<DropProposal> currentDrop() const { return m_currentDrop; }

    void registerForDraggedTypes(const QStringList& types);

    // The row height of every row but separators.
    static constexpr int rowHeight = 28;
    static constexpr int separatorHeight = 12;
    void setRowIsSeparator(int row, bool separator);

    // DraggingDestination
    Qt::DropAction draggingEntered(platform::DraggingInfo& info) override;
    Qt::DropAction draggingUpdated(platform::DraggingInfo& info) override;
    void draggingExited() override;
    bool performDragOperation(platform::DraggingInfo& info) override;
    void draggingEnded() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // The keyboard's menu is the current row's: its cell opens it.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class QMXSideMenuSelectionModel;
    QSet<int> proposeSelection(const QSet<int>& proposed) const;
    void selectionChangedByModel();
    void updateBackgroundStyles();

    DataSource m_source;
    QStandardItemModel* m_model;
    std::vector<QMXSidebarRowView> m_rowViews;
    QSet<int> m_separatorRows;
    std::optional<DropProposal> m_currentDrop;
    platform::DropTarget* m_dropTarget = nullptr;
    bool m_settingSelection = false;
    bool m_openingRowMenu = false;
};
