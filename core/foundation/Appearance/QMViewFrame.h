#pragma once
// Frame shortcuts for views. A view exposes its frame, bounds and whether
// its coordinates grow downward; the shortcuts read and replace parts of the
// frame, assigning the whole frame once per change.

#include "qmcorefoundation_export.h"
#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QMCOREFOUNDATION_EXPORT QMViewFrame {
public:
    virtual ~QMViewFrame() = default;

    virtual QRectF frame() const = 0;
    virtual void setFrame(const QRectF& frame) = 0;
    virtual QRectF bounds() const = 0;
    // True when y grows downward.
    virtual bool isFlipped() const = 0;

    QPointF origin() const { return frame().topLeft(); }
    QSizeF size() const { return frame().size(); }
    qreal x() const { return frame().x(); }
    qreal y() const { return frame().y(); }
    qreal width() const { return frame().width(); }
    qreal height() const { return frame().height(); }

    void setOrigin(const QPointF& origin);
    void setSize(const QSizeF& size);
    void setX(qreal x);
    void setY(qreal y);
    void setWidth(qreal width);
    void setHeight(qreal height);

    // Corners from the size of the bounds (its origin is ignored).
    QPointF bottomLeft() const;
    QPointF bottomRight() const;
    QPointF topLeft() const;
    QPointF topRight() const;
};
