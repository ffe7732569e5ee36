// The day page's painted pictures: item icons, the disclosure chevron and the header's arrows.
#include "Quillmark/DayView/QMXDayViewIcons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Paints small pictures on a transparent square, chosen by comparing the name with the ones known
// here. QMXDayViewIcon prepares the image, its scale and the pen, then draws the shape itself or
// leaves arrows and the disclosure mark to drawChevron. Shapes are given as fractions of the side,
// so one description serves any size. Nothing is kept between calls: the caller gets a finished
// image, or a null one when no name matches.
enum class ChevronPoint { right, up, down, left };

// Strokes an open path with the painter's current pen. The brush must be empty, or the triangle
// between the two lines would be filled.
void drawChevron(QPainter& painter, double side, ChevronPoint direction)
{
    const double s = side;
    QPainterPath path;
    if (direction == ChevronPoint::right) {
        path.moveTo(s * 0.38, s * 0.22);
        path.lineTo(s * 0.66, s * 0.5);
        path.lineTo(s * 0.38, s * 0.78);
    } else if (direction == ChevronPoint::left) {
        path.moveTo(s * 0.62, s * 0.22);
        path.lineTo(s * 0.34, s * 0.5);
        path.lineTo(s * 0.62, s * 0.78);
    } else {
        const bool up = direction == ChevronPoint::up;
        // y grows downwards, so an upward tip has the smaller y: at side 20 the tip lies at 7.2
        // and the ends at 12.8. Pointing down swaps the two.
        const double tip = up ? s * 0.36 : s * 0.64;
        const double base = up ? s * 0.64 : s * 0.36;
        path.moveTo(s * 0.22, base);
        path.lineTo(s * 0.5, tip);
        path.lineTo(s * 0.78, base);
    }
    painter.drawPath(path);
}

} // namespace

QImage QMXDayViewIcon(const QString& name, int side, const QColor& color, double scale)
{
    // Rounded up so that a fractional size is not cut short: 14 points at scale 1.25 are 17.5,
    // which gives 18 pixels.
    const int pixels = int(std::ceil(side * scale));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so the drawing below is in points and needs no scaling of its
    // own.
    image.setDevicePixelRatio(scale);
    // A new QImage has undefined pixels, so it must be cleared before shapes are drawn over it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = side;
    // An eleventh of the side, but at least 1.2 points: side 20 gives about 1.8, while side 12
    // gives 1.2 instead of 1.09.
    QPen pen(color, std::max(1.2, s / 11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);

    if (name == QLatin1String("today-arrow-up")) {
        drawChevron(painter, s, ChevronPoint::up);
    } else if (name == QLatin1String("today-arrow-down")) {
        drawChevron(painter, s, ChevronPoint::down);
    } else if (name == QLatin1String("today-disclosure") || name == QLatin1String("today-next")) {
        drawChevron(painter, s, ChevronPoint::right);
    } else if (name == QLatin1String("today-previous")) {
        drawChevron(painter, s, ChevronPoint::left);
    } else if (name == QLatin1String("today-photo")) {
        const QRectF frame(s * 0.12, s * 0.2, s * 0.76, s * 0.6);
        painter.drawRoundedRect(frame, s * 0.1, s * 0.1);
        QPainterPath hills;
        hills.moveTo(frame.left() + s * 0.06, frame.bottom() - s * 0.08);
        hills.lineTo(s * 0.4, s * 0.48);
        hills.lineTo(s * 0.56, s * 0.62);
        hills.lineTo(s * 0.66, s * 0.54);
        hills.lineTo(frame.right() - s * 0.06, frame.bottom() - s * 0.08);
        painter.drawPath(hills);
        // The brush is set only after the frame and the hills are stroked, since it would fill
        // them too; only the dot is solid.
        painter.setBrush(color);
        painter.drawEllipse(QPointF(s * 0.66, s * 0.36), s * 0.05, s * 0.05);
    } else if (name == QLatin1String("today-places")) {
        QPainterPath pin;
        pin.moveTo(s * 0.5, s * 0.9);
        pin.cubicTo(s * 0.2, s * 0.56, s * 0.2, s * 0.42, s * 0.2, s * 0.4);
        // The curve before ends at (0.2, 0.4), exactly where this arc starts, so no joining line
        // appears. The negative sweep runs clockwise over the top to (0.8, 0.4); a positive one
        // would pass below.
        pin.arcTo(QRectF(s * 0.2, s * 0.1, s * 0.6, s * 0.6), 180, -180);
        pin.cubicTo(s * 0.8, s * 0.42, s * 0.8, s * 0.56, s * 0.5, s * 0.9);
        painter.drawPath(pin);
        painter.drawEllipse(QPointF(s * 0.5, s * 0.4), s * 0.1, s * 0.1);
    } else if (name == QLatin1String("today-events")) {
        const QRectF page(s * 0.14, s * 0.2, s * 0.72, s * 0.66);
        painter.drawRoundedRect(page, s * 0.08, s * 0.08);
        painter.drawLine(QPointF(page.left(), s * 0.38), QPointF(page.right(), s * 0.38));
        painter.drawLine(QPointF(s * 0.34, s * 0.12), QPointF(s * 0.34, s * 0.26));
        painter.drawLine(QPointF(s * 0.66, s * 0.12), QPointF(s * 0.66, s * 0.26));
    } else if (name == QLatin1String("today-onthisday")) {
        painter.drawEllipse(QRectF(s * 0.14, s * 0.14, s * 0.72, s * 0.72));
        painter.drawLine(QPointF(s * 0.5, s * 0.5), QPointF(s * 0.5, s * 0.28));
        painter.drawLine(QPointF(s * 0.5, s * 0.5), QPointF(s * 0.66, s * 0.6));
    } else {
        painter.end();
        return {};
    }
    painter.end();
    return image;
}
