#pragma once
// The drag handle between two side-by-side panes of a QMXSplitView: a
// drag resizes the pane to its left within the least and greatest widths
// that pane's layout allows (measured afresh at the start of every drag),
// and the pointer shows which ways it can still go: right only at the
// least width, left only at the greatest (while dragging), both ways
// otherwise. After a drag the plain arrow shows until the pointer moves.
// It paints itself in its split view's divider colour.
//
// Main thread only.

#include <QSplitterHandle>

#include <limits>

class QMXSplitView;

class QMXHorizontalDragView : public QSplitterHandle {
    Q_OBJECT
public:
    enum class DragCursor { none, arrow, resizeRight, resizeLeft, resizeLeftRight };
    enum class DragState { possible, began, changed, ended };

    explicit QMXHorizontalDragView(QMXSplitView* parent);

    // The pane the handle resizes; null for the first handle.
    QWidget* leftView() const;
    // The width the handle last gave (or found) the left pane.
    double leftViewConstant() const { return m_constant; }
    double minLeftValue() const { return m_minLeftValue; }
    double maxLeftValue() const { return m_maxLeftValue; }
    bool showArrowCursorUntilMouseMove() const { return m_showArrowCursorUntilMouseMove; }
    DragState dragState() const { return m_state; }

    // The maximum first, then the minimum.
    void constrainLeftConstraintToValidValues();
    void updateMinimumConstraintValues();
    void updateMaximumConstraintValues();

    // None unless a drag is under way.
    DragCursor activeDraggingCursor() const;
    // What the handle shows when no drag is under way.
    DragCursor restingCursor() const;
    // The cursor shown now.
    DragCursor currentCursor() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void dragTo(double xInSplitView);
    void refreshCursor();

    QMXSplitView* m_split;
    double m_constant = 0;
    double m_minLeftValue = 0;
    double m_maxLeftValue = std::numeric_limits<double>::max();
    bool m_showArrowCursorUntilMouseMove = false;
    DragState m_state = DragState::possible;
};
