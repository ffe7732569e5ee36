// The weather popover's moon and activity pictures, drawn by name in the palette's colours.
#include "Quillmark/EntryDisplay/Pictures/QMXWeatherPopoverPictures.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>

namespace QMXWeatherPopoverPictures {

namespace {

// Turns a picture name into a square image. pictureNamed reads the prefix, looks the rest of the
// name up among the phases or the glyphs, and returns a null image before painting if nothing
// matches. The two name builders use the same prefixes, so a name they build reaches the matching
// branch. A moon is computed from its phase as shadow, lit part and rim, while an activity is a
// set of strokes on a fixed grid scaled to the size. Colours come from the palette passed in, and
// the state kept between calls is the two lookup tables, built on first use.
const QString moonPrefix = QStringLiteral("moon-");
const QString activityPrefix = QStringLiteral("menu-activity-");

// The phase as a fraction of the lunar month: 0 new, 0.5 full.
std::optional<double> phaseOfCode(const QString& code)
{
    // The values are exact eighths, which a double holds without rounding, so litPart may compare
    // them with ==.
    static const QHash<QString, double> phases {
        { QStringLiteral("new"), 0.0 },
        { QStringLiteral("waxing-crescent"), 0.125 },
        { QStringLiteral("first-quarter"), 0.25 },
        { QStringLiteral("waxing-gibbous"), 0.375 },
        { QStringLiteral("full"), 0.5 },
        { QStringLiteral("waning-gibbous"), 0.625 },
        { QStringLiteral("last-quarter"), 0.75 },
        { QStringLiteral("waning-crescent"), 0.875 },
    };
    // An unknown code must stay distinct from 0.0, which is a real phase, the new moon.
    const auto found = phases.constFind(code);
    if (found == phases.constEnd())
        return std::nullopt;
    return *found;
}

// The lit part of a disc: the half towards the sun, less (a crescent) or
// plus (a gibbous moon) the ellipse of the terminator.
QPainterPath litPart(const QRectF& disc, double phase)
{
    QPainterPath whole;
    whole.addEllipse(disc);
    // An empty path paints nothing, so a new moon is the bare shadow disc and its rim.
    if (phase == 0.0)
        return QPainterPath();
    if (phase == 0.5)
        return whole;
    // The lit side is the right half while waxing and the left half while waning.
    const bool waxing = phase < 0.5;
    const QPointF centre = disc.center();
    const double radius = disc.width() / 2;
    QPainterPath side;
    side.addRect(waxing ? QRectF(centre.x(), disc.top(), radius, disc.height())
                        : QRectF(disc.left(), disc.top(), radius, disc.height()));
    const QPainterPath half = whole.intersected(side);
    // Half the width of the terminator ellipse. At 0.125 the cosine is about 0.71, so cutting the
    // ellipse from the right half leaves a sliver from 0.71 of the radius to the edge. At 0.375
    // the width is the same, but the ellipse is added, and the light reaches 0.71 of the radius
    // past the centre.
    const double terminator = radius * std::abs(std::cos(2 * std::numbers::pi * phase));
    QPainterPath ellipse;
    ellipse.addEllipse(centre, terminator, radius);
    // The quarters 0.25 and 0.75 fall on the gibbous side, but their ellipse has practically no
    // width, so the union is a plain half disc.
    const bool crescent = phase < 0.25 || phase > 0.75;
    return crescent ? half.subtracted(ellipse) : half.united(ellipse);
}

void paintMoon(QPainter& painter, double side, double phase, const QPalette& palette)
{
    // The inset leaves room for the rim, whose pen is centred on the disc's edge. A side of 48
    // gives an outline of 2 and a disc from 2 to 46, so the rim covers 1 to 47. Below a side of 24
    // the outline stays at 1.
    const double outline = std::max(1.0, side / 24);
    const QRectF disc = QRectF(0, 0, side, side).adjusted(outline, outline, -outline, -outline);
    painter.setPen(Qt::NoPen);
    painter.setBrush(moonShadowColor(palette));
    painter.drawEllipse(disc);
    painter.setBrush(moonLitColor(palette));
    // The order matters: the lit part covers the full shadow disc, and the rim goes last to cover
    // the seam at the edge.
    painter.drawPath(litPart(disc, phase));
    QColor rim = inkColor(palette);
    rim.setAlphaF(0.45);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(rim, outline));
    painter.drawEllipse(disc);
}

using Glyph = std::function<void(QPainter&)>;

// Each glyph on a 24-point grid, stroked with round ends.
const QHash<QString, Glyph>& glyphs()
{
    static const QHash<QString, Glyph> table {
        { QStringLiteral("stationary"),
            [](QPainter& p) {
                p.drawEllipse(QPointF(12, 4.5), 2, 2);
                p.drawPolyline(QPolygonF { { 12, 8 }, { 12, 15 } });
                p.drawPolyline(QPolygonF { { 9.5, 21 }, { 12, 15 }, { 14.5, 21 } });
                p.drawPolyline(QPolygonF { { 9, 13 }, { 12, 9.5 }, { 15, 13 } });
            } },
        { QStringLiteral("walking"),
            [](QPainter& p) {
                p.drawEllipse(QPointF(13, 4.5), 2, 2);
                p.drawPolyline(QPolygonF { { 12.5, 8 }, { 11, 14 } });
                p.drawPolyline(QPolygonF { { 8, 21 }, { 11, 14 }, { 13.5, 17.5 }, { 15, 21 } });
                p.drawPolyline(QPolygonF { { 9, 12.5 }, { 12.5, 9 }, { 15.5, 12 } });
            } },
        { QStringLiteral("running"),
            [](QPainter& p) {
                p.drawEllipse(QPointF(15.5, 4), 2, 2);
                p.drawPolyline(QPolygonF { { 14.5, 7.5 }, { 11, 14 } });
                p.drawPolyline(QPolygonF { { 4, 15.5 }, { 7.5, 16.5 }, { 11, 14 }, { 14.5, 17 }, { 12.5, 21 } });
                p.drawPolyline(QPolygonF { { 8.5, 10 }, { 13.5, 9 }, { 17.5, 12 } });
            } },
        { QStringLiteral("biking"),
            [](QPainter& p) {
                // The frame below starts and ends at the wheel centres (6, 16.5) and (18, 16.5),
                // so wheels and frame must be moved together.
                p.drawEllipse(QPointF(6, 16.5), 4, 4);
                p.drawEllipse(QPointF(18, 16.5), 4, 4);
                p.drawPolyline(QPolygonF { { 6, 16.5 }, { 10, 10 }, { 16, 10 }, { 18, 16.5 } });
                p.drawPolyline(QPolygonF { { 10, 10 }, { 12, 16.5 }, { 6, 16.5 } });
                p.drawPolyline(QPolygonF { { 12, 16.5 }, { 16, 10 } });
                p.drawPolyline(QPolygonF { { 8.5, 7.5 }, { 11, 7.5 } });
                p.drawPolyline(QPolygonF { { 16, 10 }, { 15.5, 6.5 }, { 18, 6.5 } });
            } },
        { QStringLiteral("eating"),
            [](QPainter& p) {
                p.drawPolyline(QPolygonF { { 7, 3 }, { 7, 21 } });
                QPainterPath fork;
                fork.moveTo(4.5, 3);
                fork.lineTo(4.5, 7.5);
                fork.quadTo(4.5, 10.5, 7, 10.5);
                fork.quadTo(9.5, 10.5, 9.5, 7.5);
                fork.lineTo(9.5, 3);
                p.drawPath(fork);
                QPainterPath knife;
                knife.moveTo(17, 21);
                knife.lineTo(17, 3);
                knife.quadTo(20, 7, 19.5, 13);
                knife.lineTo(17, 13);
                p.drawPath(knife);
            } },
        { QStringLiteral("automotive"),
            [](QPainter& p) {
                p.drawRoundedRect(QRectF(2.5, 11, 19, 5.5), 2, 2);
                p.drawPolyline(QPolygonF { { 5.5, 11 }, { 8, 6.5 }, { 16, 6.5 }, { 18.5, 11 } });
                p.drawEllipse(QPointF(7, 17.5), 2, 2);
                p.drawEllipse(QPointF(17, 17.5), 2, 2);
            } },
        { QStringLiteral("flying"),
            [](QPainter& p) {
                p.drawPolyline(QPolygonF { { 12, 2.5 }, { 12, 19 } });
                // A polygon, unlike the polylines around it, joins its last point to the first and
                // so closes the wings.
                p.drawPolygon(
                    QPolygonF { { 12, 8.5 }, { 2.5, 13.5 }, { 2.5, 15 }, { 12, 12.5 }, { 21.5, 15 }, { 21.5, 13.5 } });
                p.drawPolyline(QPolygonF { { 8.5, 21.5 }, { 12, 18.5 }, { 15.5, 21.5 } });
            } },
        { QStringLiteral("train"),
            [](QPainter& p) {
                p.drawRoundedRect(QRectF(6, 2.5, 12, 15), 3, 3);
                p.drawRect(QRectF(8.5, 5.5, 7, 5));
                p.drawEllipse(QPointF(9, 14), 1, 1);
                p.drawEllipse(QPointF(15, 14), 1, 1);
                p.drawPolyline(QPolygonF { { 8.5, 18 }, { 5.5, 21.5 } });
                p.drawPolyline(QPolygonF { { 15.5, 18 }, { 18.5, 21.5 } });
            } },
    };
    return table;
}

} // namespace

QString moonPictureName(const QString& moonPhaseCode)
{
    // The code is used as it stands; a code in another case finds no phase.
    return moonPrefix + moonPhaseCode;
}

QString activityPictureName(const QString& activityName)
{
    // The glyph table's keys are lower case and the lookup is exact, so "Walking" has to become
    // "menu-activity-walking".
    return activityPrefix + activityName.toLower();
}

QColor moonLitColor(const QPalette& palette)
{
    // Moonlight: pale and warm, a little dimmer on a dark desktop.
    const bool dark = palette.color(QPalette::Window).lightnessF() < 0.5;
    return dark ? QColor(0xe6, 0xdc, 0xb4) : QColor(0xf4, 0xe7, 0xa8);
}

QColor moonShadowColor(const QPalette& palette)
{
    // The same test as in moonLitColor, so both shades switch at the same window lightness and
    // stay a pair.
    const bool dark = palette.color(QPalette::Window).lightnessF() < 0.5;
    return dark ? QColor(0x3c, 0x3f, 0x46) : QColor(0x5a, 0x5e, 0x68);
}

QColor inkColor(const QPalette& palette)
{
    return palette.color(QPalette::WindowText);
}

QImage pictureNamed(const QString& name, int size, qreal devicePixelRatio, const QPalette& palette)
{
    if (size <= 0 || devicePixelRatio <= 0)
        return QImage();
    std::optional<double> phase;
    const Glyph* glyph = nullptr;
    if (name.startsWith(moonPrefix)) {
        phase = phaseOfCode(name.mid(moonPrefix.size()));
        if (!phase)
            return QImage();
    } else if (name.startsWith(activityPrefix)) {
        const auto found = glyphs().constFind(name.mid(activityPrefix.size()));
        if (found == glyphs().constEnd())
            return QImage();
        // The pointer stays valid because the table is static and const.
        glyph = &*found;
    } else {
        return QImage();
    }
    // Rounded up so that a fractional size is not cut off: 17 at a ratio of 1.25 is 21.25 and gets
    // 22 pixels.
    const int pixels = int(std::ceil(size * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is created, so all drawing below is in logical units and `size` needs
    // no further conversion.
    image.setDevicePixelRatio(devicePixelRatio);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (phase) {
        paintMoon(painter, size, *phase, palette);
    } else {
        // The pen width scales with the grid: at size 48 the factor is 2 and the 1.8 stroke
        // becomes 3.6 wide.
        painter.scale(size / 24.0, size / 24.0);
        QPen pen(inkColor(palette), 1.8);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        (*glyph)(painter);
    }
    return image;
}

} // namespace QMXWeatherPopoverPictures
