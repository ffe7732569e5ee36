// The inline media views' drawn art: background colours and the white video control glyphs.
#include "QMXKit/MediaViews/QMXMediaViewArt.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

// Glyphs are drawn in a 28 by 28 square whatever the scale. For scale 2 the pixmap has 56 pixels a
// side and the painter doubles the coordinates, so `draw` needs to know nothing of it.
QIcon drawnIcon(const std::function<void(QPainter&)>& draw)
{
    QIcon icon;
    for (const int scale : { 1, 2 }) {
        QPixmap pixmap(28 * scale, 28 * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        // A dark disc keeps the white glyph readable on any picture.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 120));
        painter.drawEllipse(QRectF(1, 1, 26, 26));
        painter.setBrush(Qt::white);
        // `draw` starts with a white brush and a round white pen 2 wide; a glyph that wants only
        // fill or only strokes switches the other off.
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        draw(painter);
        painter.end();
        // Set after painting: a painter opened on a pixmap that already has the ratio would apply
        // it on top of scale(). The 56-pixel version then counts as 28 wide.
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
}

// A box from 8 to 11 across that widens to a cone at 15, even above and below the middle line at
// 14.
void speaker(QPainter& painter)
{
    QPainterPath body;
    body.moveTo(8, 11);
    body.lineTo(11, 11);
    body.lineTo(15, 7);
    body.lineTo(15, 21);
    body.lineTo(11, 17);
    body.lineTo(8, 17);
    body.closeSubpath();
    painter.drawPath(body);
}

} // namespace

QColor QMXMediaViewArt::mediaBackgroundColor()
{
    return QColor(0x2b, 0x2d, 0x30);
}

QColor QMXMediaViewArt::pdfAttachmentBackgroundColor()
{
    return QColor(0xe9, 0xea, 0xec);
}

QIcon QMXMediaViewArt::icon(const QString& name)
{
    if (name == QLatin1String("entry-video-play"))
        return drawnIcon([](QPainter& p) {
            QPainterPath triangle;
            triangle.moveTo(11, 8);
            triangle.lineTo(20, 14);
            triangle.lineTo(11, 20);
            triangle.closeSubpath();
            p.drawPath(triangle);
        });
    if (name == QLatin1String("entry-video-pause"))
        return drawnIcon([](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.drawRect(QRectF(10, 8, 3, 12));
            p.drawRect(QRectF(15, 8, 3, 12));
        });
    if (name == QLatin1String("entry-video-audio-on"))
        return drawnIcon([](QPainter& p) {
            speaker(p);
            p.setBrush(Qt::NoBrush);
            // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock:
            // starting at -60 and sweeping 120 degrees, both waves open to the right.
            p.drawArc(QRectF(14, 9, 6, 10), -60 * 16, 120 * 16);
            p.drawArc(QRectF(13, 6, 10, 16), -60 * 16, 120 * 16);
        });
    if (name == QLatin1String("entry-video-audio-off"))
        return drawnIcon([](QPainter& p) {
            speaker(p);
            // The cross takes the place of the waves, to the right of the cone's edge at 15.
            p.drawLine(QPointF(17, 11), QPointF(22, 17));
            p.drawLine(QPointF(22, 11), QPointF(17, 17));
        });
    if (name == QLatin1String("entry-video-expand"))
        return drawnIcon([](QPainter& p) {
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(QPolygonF({ QPointF(9, 13), QPointF(9, 9), QPointF(13, 9) }));
            p.drawPolyline(QPolygonF({ QPointF(15, 19), QPointF(19, 19), QPointF(19, 15) }));
            p.drawLine(QPointF(9, 9), QPointF(13, 13));
            p.drawLine(QPointF(19, 19), QPointF(15, 15));
        });
    if (name == QLatin1String("audio-waveform"))
        return drawnIcon([](QPainter& p) {
            const double heights[] = { 4, 10, 14, 8, 12, 5 };
            // The bars stand from 7.5 to 20.5 (7.5 + 5 * 2.6), centred on the line at 14; the
            // tallest, 14 high, reaches from 7 to 21.
            for (int i = 0; i < 6; ++i)
                p.drawLine(QPointF(7.5 + i * 2.6, 14 - heights[i] / 2), QPointF(7.5 + i * 2.6, 14 + heights[i] / 2));
        });
    if (name == QLatin1String("more"))
        return drawnIcon([](QPainter& p) {
            p.setPen(Qt::NoPen);
            // Centres at 9, 14 and 19, so the middle dot sits in the centre of the disc.
            for (int i = 0; i < 3; ++i)
                p.drawEllipse(QPointF(9 + i * 5, 14), 1.6, 1.6);
        });
    return {};
}
