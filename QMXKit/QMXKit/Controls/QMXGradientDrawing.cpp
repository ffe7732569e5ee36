/*
 * Fills a rectangle with a two-colour linear gradient; beyond the two points the nearer end colour
 * carries on.
 */
#include "QMXKit/Controls/QMXGradientDrawing.h"

#include <QLinearGradient>
#include <QPainter>

void QMXDrawGradient(QPainter& painter, const QRectF& rect, const QPointF& from, const QColor& fromColor,
                     const QPointF& to, const QColor& toColor)
{
    QLinearGradient gradient(from, to);
    gradient.setColorAt(0, fromColor);
    gradient.setColorAt(1, toColor);
    painter.fillRect(rect, gradient);
}
