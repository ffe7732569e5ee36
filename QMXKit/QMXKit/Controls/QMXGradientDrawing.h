#pragma once
// A linear gradient between two points, filling a rectangle: the selection
// backgrounds of the pickers' and the search popover's rows.

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;

void QMXDrawGradient(QPainter& painter, const QRectF& rect, const QPointF& from, const QColor& fromColor,
                     const QPointF& to, const QColor& toColor);
