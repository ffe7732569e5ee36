// A highlight-coloured ring drawn over a scroll area's viewport while it has keyboard focus.
#include "QMXKit/Controls/QMXFocusRing.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>

#include <algorithm>

// The viewport owns the ring and deletes it, so the caller may ignore the result. Null in gives
// null out.
QMXFocusRing* QMXFocusRing::attach(QAbstractScrollArea* area)
{
    return area ? new QMXFocusRing(area) : nullptr;
}

QMXFocusRing::QMXFocusRing(QAbstractScrollArea* area)
    : QWidget(area->viewport())
    , m_area(area)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without this the ring's own background could cover the rows inside it.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // Focus may sit on the area or on its viewport, so both are watched. The last call sets the
    // size and visibility for an area that already has the focus.
    area->installEventFilter(this);
    area->viewport()->installEventFilter(this);
    follow();
}

int QMXFocusRing::ringWidth() const
{
    // Two pixels at the usual 10-point font, more for a large one.
    return std::max(2, fontMetrics().height() / 8);
}

bool QMXFocusRing::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Resize:
    case QEvent::Show:
        follow();
        break;
    case QEvent::ChildAdded:
        // Rows drawn by child widgets must not cover the ring.
        if (watched == parent())
            raise();
        break;
    default:
        break;
    }
    // The base returns false, so the watched widgets still get each of their events.
    return QWidget::eventFilter(watched, event);
}

void QMXFocusRing::follow()
{
    if (!m_area)
        return;
    // The rectangle is in the viewport's own coordinates, which are the ring's parent coordinates,
    // so it needs no mapping.
    setGeometry(m_area->viewport()->rect());
    const bool focused = m_area->hasFocus() || m_area->viewport()->hasFocus();
    setVisible(focused);
    if (focused)
        raise();
}

void QMXFocusRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The active colour group keeps the ring from dimming with an inactive window's palette.
    const QColor colour = palette().color(QPalette::Active, QPalette::Highlight);
    const int width = ringWidth();
    const QRect area = rect();
    painter.fillRect(QRect(area.left(), area.top(), area.width(), width), colour);
    // QRect::bottom() is the last row inside, hence the + 1: with a height of 100 and a ring of 2,
    // bottom() is 99 and the bar covers rows 98 and 99. right() works the same way.
    painter.fillRect(QRect(area.left(), area.bottom() - width + 1, area.width(), width), colour);
    painter.fillRect(QRect(area.left(), area.top(), width, area.height()), colour);
    painter.fillRect(QRect(area.right() - width + 1, area.top(), width, area.height()), colour);
}
