// The key import window's background, painted everywhere but a rounded hole around the given view.
#include "QMXKit/Account/QRBorderView.h"

#include "QMXKit/Account/QRScanningView.h"

#include <QPainter>
#include <QPainterPath>

QRBorderView::QRBorderView(QWidget* parent)
    : QWidget(parent)
    , m_backgroundColor(palette().color(QPalette::Window))
{
    setObjectName(QStringLiteral("windowBackgroundView"));
}

void QRBorderView::setTransparentRectView(QWidget* view)
{
    m_transparentRectView = view;
    update();
}

void QRBorderView::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    update();
}

QPainterPath QRBorderView::backgroundPath() const
{
    QPainterPath path;
    path.addRect(QRectF(rect()));
    QWidget* hole = m_transparentRectView;
    if (hole && !hole->isHidden()) {
        // The scanner need not sit inside this view: it is placed over it.
        const QRect area(mapFromGlobal(hole->mapToGlobal(QPoint(0, 0))), hole->size());
        const qreal radius = QRScanningView::cornerRadius + 1;
        path.addRoundedRect(QRectF(area), radius, radius);
        path.setFillRule(Qt::OddEvenFill);
    }
    return path;
}

void QRBorderView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(backgroundPath(), m_backgroundColor);
}
