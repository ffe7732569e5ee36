// A progress fraction drawn as a circle outline and a growing wedge, clamped into [0, 1].
#include "QMXKit/Controls/QMPieProgressView.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

QMPieProgressView::QMPieProgressView(QWidget* parent)
    : QWidget(parent)
{
}

void QMPieProgressView::setProgress(qreal progress)
{
    m_progress = progress;
    update();
}

void QMPieProgressView::drawInRect(QPainter* painter, const QRectF& rect)
{
    const qreal radius = rect.width() * 0.5 - m_strokeWidth;
    const QPointF centre = rect.center();
    const QRectF square(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    if (painter) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(m_color, m_strokeWidth));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(square);
    }
    if (std::isnan(m_progress) || m_progress < 0)
        m_progress = 0;
    else if (m_progress > 1)
        m_progress = 1;
    if (!painter)
        return;
    // 270 degrees is the bottom of the circle; a positive sweep turns
    // counter-clockwise on screen, through the right side first.
    QPainterPath wedge;
    wedge.moveTo(centre);
    wedge.arcTo(square, 270, m_progress * 360);
    wedge.closeSubpath();
    wedge.setFillRule(Qt::WindingFill);
    painter->setPen(Qt::NoPen);
    painter->fillPath(wedge, m_color);
    painter->restore();
}

void QMPieProgressView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawInRect(&painter, QRectF(rect()));
}
