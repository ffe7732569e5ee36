// The pane switcher's pictures drawn in code: a list, a picture with a hill and sun, a map pin, a
// calendar page.
#include "Quillmark/Toolbar/QMXTimelineModeIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Each picture is stroked on a grid of 18 by 18 units, and drawnModeIcon scales the painter from
// that grid to the pixmap's size. The drawing functions therefore keep one set of coordinates, and
// rely on the pen and empty brush set before they are called.
constexpr int kModeIconSide = 18;

void drawTimelineModeIcon(QPainter& p)
{
    // The rows lie at 4.5, 9 and 13.5, even about the grid's middle.
    for (int i = 0; i < 3; ++i) {
        const qreal y = 4.5 + i * 4.5;
        p.drawEllipse(QPointF(3.5, y), 1.2, 1.2);
        p.drawLine(QPointF(7, y), QPointF(15.5, y));
    }
}

void drawMediaModeIcon(QPainter& p)
{
    p.drawRoundedRect(QRectF(2, 3.5, 14, 11), 2, 2);
    QPainterPath hill;
    hill.moveTo(2.5, 13.5);
    hill.lineTo(7, 8.5);
    hill.lineTo(10, 11.5);
    hill.lineTo(12, 9.5);
    hill.lineTo(15.5, 13.5);
    p.drawPath(hill);
    p.drawEllipse(QPointF(12, 6.5), 1.2, 1.2);
}

void drawMapModeIcon(QPainter& p)
{
    QPainterPath pin;
    pin.moveTo(9, 16);
    pin.cubicTo(4, 10.5, 3.5, 8.5, 3.5, 7);
    // The arc starts at its circle's left point (3.5, 7), where the first curve ended, and runs
    // over the top to (14.5, 7), where the next begins.
    pin.arcTo(QRectF(3.5, 1.5, 11, 11), 180, -180);
    pin.cubicTo(14.5, 8.5, 14, 10.5, 9, 16);
    p.drawPath(pin);
    p.drawEllipse(QPointF(9, 7), 2, 2);
}

void drawCalendarModeIcon(QPainter& p)
{
    p.drawRoundedRect(QRectF(2.5, 3.5, 13, 12), 2, 2);
    p.drawLine(QPointF(2.5, 7), QPointF(15.5, 7));
    p.drawLine(QPointF(6, 2), QPointF(6, 4.5));
    p.drawLine(QPointF(12, 2), QPointF(12, 4.5));
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column)
            p.drawPoint(QPointF(6 + column * 3, 10 + row * 3));
    }
}

QPixmap drawnModeIcon(QMXTimelineMode mode, const QColor& color, int side)
{
    QPixmap pixmap(side, side);
    // A new pixmap's pixels are undefined until filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen's width scales too: at a side of 27 the factor is 1.5 and a 1.4 line becomes 2.1
    // pixels.
    painter.scale(qreal(side) / kModeIconSide, qreal(side) / kModeIconSide);
    QPen pen(color, 1.4);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (mode) {
    case QMXTimelineMode::timeline:
        drawTimelineModeIcon(painter);
        break;
    case QMXTimelineMode::media:
        drawMediaModeIcon(painter);
        break;
    case QMXTimelineMode::map:
        drawMapModeIcon(painter);
        break;
    case QMXTimelineMode::calendar:
        drawCalendarModeIcon(painter);
        break;
    }
    return pixmap;
}

} // namespace

QIcon QMXTimelineModeIcon(QMXTimelineMode mode, const QColor& color)
{
    // The factors below count halves, giving 18, 27, 36, 54 and 72 pixels. Multiplying before
    // dividing matters: 3 / 2 in integers would be 1.
    QIcon icon;
    // The designed size, twice it for a 2× screen, and the sizes between
    // and beyond that a large font grows it to.
    for (int factor : { 2, 3, 4, 6, 8 })
        icon.addPixmap(drawnModeIcon(mode, color, kModeIconSide * factor / 2));
    return icon;
}
