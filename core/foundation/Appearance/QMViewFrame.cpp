// The frame shortcuts: writers for origin, size and each coordinate, and corners that follow the
// view's coordinate direction.
#include "core/foundation/Appearance/QMViewFrame.h"

void QMViewFrame::setOrigin(const QPointF& origin)
{
    QRectF changed = frame();
    // Moves the rectangle without resizing it; setTopLeft() would keep the bottom right corner and
    // change the size.
    changed.moveTopLeft(origin);
    setFrame(changed);
}

void QMViewFrame::setSize(const QSizeF& size)
{
    QRectF changed = frame();
    changed.setSize(size);
    setFrame(changed);
}

void QMViewFrame::setX(qreal x)
{
    QRectF changed = frame();
    // With a frame at (10, 20) sized 100 × 50, setX(30) gives (30, 20) and still 100 × 50.
    changed.moveLeft(x);
    setFrame(changed);
}

void QMViewFrame::setY(qreal y)
{
    QRectF changed = frame();
    changed.moveTop(y);
    setFrame(changed);
}

void QMViewFrame::setWidth(qreal width)
{
    QRectF changed = frame();
    // The left edge stays and the right edge moves.
    changed.setWidth(width);
    setFrame(changed);
}

void QMViewFrame::setHeight(qreal height)
{
    QRectF changed = frame();
    changed.setHeight(height);
    setFrame(changed);
}

QPointF QMViewFrame::bottomLeft() const
{
    // For bounds 200 × 100 this is (0, 100) when y grows downward and (0, 0) otherwise; topLeft()
    // is the reverse.
    return QPointF(0, isFlipped() ? bounds().height() : 0);
}

QPointF QMViewFrame::bottomRight() const
{
    return QPointF(bounds().width(), isFlipped() ? bounds().height() : 0);
}

QPointF QMViewFrame::topLeft() const
{
    return QPointF(0, isFlipped() ? 0 : bounds().height());
}

QPointF QMViewFrame::topRight() const
{
    return QPointF(bounds().width(), isFlipped() ? 0 : bounds().height());
}
