// The split view's drag handle: resizing the left pane within its measured widths, and the cursors
// showing which ways it can go.
#include "Quillmark/Windows/QMXHorizontalDragView.h"

#include "Quillmark/Windows/QMXSplitView.h"

#include <QBitmap>
#include <QCursor>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace {

// A bar with an arrow to one side: the pointer of a divider that can only
// go that way.
QCursor oneWayCursor(bool right)
{
    static QCursor cursors[2];
    QCursor& cursor = cursors[right ? 1 : 0];
    if (cursor.pixmap().isNull()) {
        QPixmap picture(24, 24);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        const double bar = right ? 7 : 17;
        shape.addRect(bar - 1.5, 4, 3, 16);
        const double direction = right ? 1 : -1;
        shape.moveTo(bar + direction * 3, 8);
        shape.lineTo(bar + direction * 12, 12);
        shape.lineTo(bar + direction * 3, 16);
        shape.closeSubpath();
        painter.setPen(QPen(Qt::white, 2));
        painter.drawPath(shape);
        painter.fillPath(shape, Qt::black);
        painter.end();
        cursor = QCursor(picture, 12, 12);
    }
    return cursor;
}

QCursor qtCursor(QMXHorizontalDragView::DragCursor cursor)
{
    switch (cursor) {
    case QMXHorizontalDragView::DragCursor::arrow:
        return QCursor(Qt::ArrowCursor);
    case QMXHorizontalDragView::DragCursor::resizeRight:
        return oneWayCursor(true);
    case QMXHorizontalDragView::DragCursor::resizeLeft:
        return oneWayCursor(false);
    case QMXHorizontalDragView::DragCursor::none:
    case QMXHorizontalDragView::DragCursor::resizeLeftRight:
        break;
    }
    return QCursor(Qt::SplitHCursor);
}

} // namespace

QMXHorizontalDragView::QMXHorizontalDragView(QMXSplitView* parent)
    : QSplitterHandle(Qt::Horizontal, parent)
    , m_split(parent)
{
    setMouseTracking(true);
    setAccessibleName(tr("Column Divider"));
}

QWidget* QMXHorizontalDragView::leftView() const
{
    const int index = m_split->indexOf(const_cast<QMXHorizontalDragView*>(this));
    return index > 0 ? m_split->widget(index - 1) : nullptr;
}

void QMXHorizontalDragView::constrainLeftConstraintToValidValues()
{
    updateMaximumConstraintValues();
    updateMinimumConstraintValues();
}

void QMXHorizontalDragView::updateMinimumConstraintValues()
{
    const QWidget* left = leftView();
    if (!left)
        return;
    // What the split view itself lets the pane shrink to.
    const int least = left->minimumWidth() > 0 ? left->minimumWidth() : left->minimumSizeHint().width();
    m_minLeftValue = std::max(0, least);
}

void QMXHorizontalDragView::updateMaximumConstraintValues()
{
    const QWidget* left = leftView();
    if (!left)
        return;
    const int most = left->maximumWidth();
    m_maxLeftValue = most >= QWIDGETSIZE_MAX ? std::numeric_limits<double>::max() : double(most);
}

QMXHorizontalDragView::DragCursor QMXHorizontalDragView::activeDraggingCursor() const
{
    if (m_state != DragState::began && m_state != DragState::changed)
        return DragCursor::none;
    const double c = std::floor(m_constant);
    if (m_minLeftValue >= c)
        return DragCursor::resizeRight;
    if (m_maxLeftValue <= c)
        return DragCursor::resizeLeft;
    return DragCursor::resizeLeftRight;
}

QMXHorizontalDragView::DragCursor QMXHorizontalDragView::restingCursor() const
{
    if (m_showArrowCursorUntilMouseMove)
        return DragCursor::arrow;
    if (m_minLeftValue >= std::floor(m_constant))
        return DragCursor::resizeRight;
    return DragCursor::resizeLeftRight;
}

QMXHorizontalDragView::DragCursor QMXHorizontalDragView::currentCursor() const
{
    const DragCursor dragging = activeDraggingCursor();
    return dragging != DragCursor::none ? dragging : restingCursor();
}

void QMXHorizontalDragView::refreshCursor()
{
    setCursor(qtCursor(currentCursor()));
}

bool QMXHorizontalDragView::event(QEvent* event)
{
    // Arriving in a window or leaving one: no upper bound until measured.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        m_maxLeftValue = std::numeric_limits<double>::max();
        if (const QWidget* left = leftView())
            m_constant = left->width();
        if (event->type() == QEvent::Show) {
            updateMinimumConstraintValues();
            refreshCursor();
        }
    }
    return QSplitterHandle::event(event);
}

void QMXHorizontalDragView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_split->dividerColor());
}

void QMXHorizontalDragView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !leftView()) {
        QSplitterHandle::mousePressEvent(event);
        return;
    }
    m_state = DragState::began;
    m_constant = leftView()->width();
    constrainLeftConstraintToValidValues();
    refreshCursor();
    event->accept();
}

void QMXHorizontalDragView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_state == DragState::began || m_state == DragState::changed) {
        m_state = DragState::changed;
        dragTo(mapTo(m_split, event->position().toPoint()).x());
        event->accept();
        return;
    }
    if (m_showArrowCursorUntilMouseMove) {
        m_showArrowCursorUntilMouseMove = false;
        if (const QWidget* left = leftView())
            m_constant = left->width();
        updateMinimumConstraintValues();
        refreshCursor();
    }
}

void QMXHorizontalDragView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_state != DragState::began && m_state != DragState::changed) {
        QSplitterHandle::mouseReleaseEvent(event);
        return;
    }
    m_state = DragState::ended;
    m_showArrowCursorUntilMouseMove = true;
    refreshCursor();
    if (const QWidget* left = leftView())
        m_constant = left->width();
    m_state = DragState::possible;
    event->accept();
}

void QMXHorizontalDragView::dragTo(double xInSplitView)
{
    QWidget* left = leftView();
    if (!left)
        return;
    double width = xInSplitView - left->x();
    m_constant = width;
    // The minimum wins when the two cross.
    if (width > m_maxLeftValue)
        width = m_maxLeftValue;
    if (width < m_minLeftValue)
        width = m_minLeftValue;
    m_constant = width;
    moveSplitter(int(left->x() + width));
    refreshCursor();
}
