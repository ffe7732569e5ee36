// The list marker and line button images, from "editor/checked" to "editor/code-block", read from
// the core's resources.
#include "core/entities/TextLayout/QMPreviewImages.h"

#include "core/foundation/Support/QMCoreBundle.h"

#include "platform/foundation/Process/Bundle.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <mutex>

namespace {

// Drawn at 4× the size a marker usually shows at, so that scaling it down to
// a line's cap height stays sharp.
constexpr int drawnSide = 48;

QImage transparentCanvas()
{
    QImage image(drawnSide, drawnSide, QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size has uninitialized pixels, so the fill is required before painting.
    image.fill(Qt::transparent);
    return image;
}

QImage drawnBox(bool checked, bool dark)
{
    QImage image = transparentCanvas();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor stroke = dark ? QColor(0xC8, 0xCC, 0xD2) : QColor(0x70, 0x76, 0x80);
    // Leaves 4 pixels free on each side: the box runs from 4 to 44.
    const QRectF box(4, 4, drawnSide - 8, drawnSide - 8);
    if (checked) {
        const QColor fill = dark ? QColor(0x4F, 0xB3, 0xEA) : QColor(0x2D, 0x9C, 0xDB);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(box, 8, 8);
        QPainterPath tick;
        tick.moveTo(13, 25);
        tick.lineTo(21, 33);
        tick.lineTo(35, 16);
        painter.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    } else {
        painter.setPen(QPen(stroke, 4));
        painter.setBrush(Qt::NoBrush);
        // A pen of width 4 paints 2 pixels to either side of its path. Shrunk by 2, the path runs
        // from 6 to 42 and the stroke covers 4 to 44, so both states of the box have the same
        // outer size.
        painter.drawRoundedRect(box.adjusted(2, 2, -2, -2), 7, 7);
    }
    return image;
}

QImage drawnBullet()
{
    QImage image = transparentCanvas();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x9A, 0x9E, 0xA6));
    // A dot of diameter 20, from 14 to 34, centered on the canvas.
    painter.drawEllipse(QRectF(14, 14, drawnSide - 28, drawnSide - 28));
    return image;
}

// Angle brackets around a slash: the button that renders a code block.
QImage drawnCodeBlockButton()
{
    QImage image = transparentCanvas();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x70, 0x76, 0x80), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // The marks mirror each other about the center x = 24: 16 pairs with 32 and 6 with 42, and the
    // slash passes through (24, 24). Each moveTo starts a separate stroke, so the three are not
    // joined.
    QPainterPath marks;
    marks.moveTo(16, 14);
    marks.lineTo(6, 24);
    marks.lineTo(16, 34);
    marks.moveTo(32, 14);
    marks.lineTo(42, 24);
    marks.lineTo(32, 34);
    marks.moveTo(27, 10);
    marks.lineTo(21, 38);
    painter.drawPath(marks);
    return image;
}

// Also decides which names exist: a null image means the name is unknown.
QImage drawnImage(const QString& name)
{
    if (name == QLatin1String("editor/checked"))
        return drawnBox(true, false);
    if (name == QLatin1String("editor/checked-dark"))
        return drawnBox(true, true);
    if (name == QLatin1String("editor/unchecked"))
        return drawnBox(false, false);
    if (name == QLatin1String("editor/unchecked-dark"))
        return drawnBox(false, true);
    if (name == QLatin1String("editor/bullet"))
        return drawnBullet();
    if (name == QLatin1String("editor/code-block"))
        return drawnCodeBlockButton();
    return {};
}

} // namespace

QImage QMPreviewImageNamed(const QString& name)
{
    static std::mutex lock;
    static QHash<QString, QImage> images;
    // Held while drawing and loading too, so two threads asking for the same name do not both make
    // it.
    const std::lock_guard guard(lock);
    if (const auto it = images.constFind(name); it != images.constEnd())
        return *it;
    // Drawn even when a resource file exists, because the null result rejects unknown names before
    // the bundle is asked. Those names are not cached, so they cannot grow the table.
    QImage drawn = drawnImage(name);
    if (drawn.isNull())
        return {};
    const QString path = QMCoreBundle::bundle().pathForResource(name, QStringLiteral("png"));
    if (!path.isEmpty()) {
        // A file that cannot be decoded gives a null image, and the drawn one stays in use.
        QImage stored(path);
        if (!stored.isNull())
            drawn = stored;
    }
    // Whichever image won is kept, so a resource file added later is not picked up by this
    // process.
    images.insert(name, drawn);
    return drawn;
}
