#pragma once
// A fraction shown as a pie: a circle outline and a filled wedge that grows
// with the fraction, from the bottom of the circle turning through its right
// side. The radius is half the width less the stroke width, whatever the
// height. Drawing clamps the progress into [0, 1] (not a number counts as 0)
// and keeps the clamped value. Only a new progress redraws; stroke width
// and colour show at the next redraw.
//
// Main thread only.

#include "qmxkit_export.h"
#include <QColor>
#include <QWidget>

class QMXKIT_TESTING_EXPORT QMPieProgressView : public QWidget {
    Q_OBJECT
public:
    explicit QMPieProgressView(QWidget* parent = nullptr);

    qreal progress() const { return m_progress; }
    void setProgress(qreal progress);
    qreal strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(qreal width) { m_strokeWidth = width; }
    QColor color() const { return m_color; }
    void setColor(const QColor& color) { m_color = color; }

    // Draws into `painter` within `rect` (what a paint event does with the
    // whole view); a null painter only clamps the progress.
    void drawInRect(QPainter* painter, const QRectF& rect);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_progress = 0;
    qreal m_strokeWidth = 4;
    QColor m_color = Qt::white;
};
