// What every cover part shares: colour, cutouts, redisplay, touch targets, image rectangles and the
// field operations.
#include "core/services/Books/QMPDFCover.h"

#include "core/foundation/Appearance/QMColor.h"
#include "core/foundation/Appearance/QMDrawingHelpers.h"
#include "core/foundation/Appearance/QMFont.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Gives each text field an entry from the start, so the maps have all four keys before any layout.
// The zero rectangles mark fields not yet laid out, which touchTargetForPoint skips.
QMPDFCover::FieldRects zeroTextFieldRects()
{
    return {
        { QMPDFCoverField::Title, QRectF() },
        { QMPDFCoverField::Subtitle, QRectF() },
        { QMPDFCoverField::Author, QRectF() },
        { QMPDFCoverField::Blurb, QRectF() },
    };
}

bool isZeroCoverRect(const QRectF& rect)
{
    return rect.x() == 0 && rect.y() == 0 && rect.width() == 0 && rect.height() == 0;
}

} // namespace

QColor QMPDFCoverDefaultColor()
{
    return RGBHex(0x44C0FF);
}

QMPDFCover::QMPDFCover(const QRectF& frame)
    : m_frame(frame)
    , m_color(QMPDFCoverDefaultColor())
    , m_viewRects(zeroTextFieldRects())
    , m_maxViewRects(zeroTextFieldRects())
    , m_textEngine(QMPDFCoverTextEngine::standard())
{
}

QMPDFCover::~QMPDFCover() = default;

// The handler is called for every mark, even when the cover is marked already, and not when the
// mark is taken away.
void QMPDFCover::setNeedsDisplay(bool needsDisplay)
{
    m_needsDisplay = needsDisplay;
    if (needsDisplay && m_redisplayHandler)
        m_redisplayHandler();
}

void QMPDFCover::setColor(const std::optional<QColor>& color)
{
    m_color = color;
    setNeedsDisplay(true);
}

// The slot is not checked here and must be 0 to 3, which is what the four public setters pass.
void QMPDFCover::setCutout(size_t slot, bool cutout)
{
    m_cutouts[slot] = cutout;
    setNeedsDisplay(true);
}

std::optional<QMPDFCoverField> QMPDFCover::touchTargetForPoint(const QPointF& point) const
{
    for (auto it = m_viewRects.cbegin(); it != m_viewRects.cend(); ++it) {
        const QRectF& rect = it.value();
        if (isZeroCoverRect(rect))
            continue;
        // A rectangle with a negative height or width is turned round before the test. One at (10,
        // 30) sized 50 by -20 becomes (10, 10) sized 50 by 20, so x = 10 hits and x = 60 misses.
        const QRectF normal = rect.normalized();
        if (point.x() >= normal.left() && point.x() < normal.right() && point.y() >= normal.top()
            && point.y() < normal.bottom())
            return it.key();
    }
    return std::nullopt;
}

QRectF QMPDFCover::rectForImage(int) const
{
    return {};
}

QRectF QMPDFCover::maxRectForField(QMPDFCoverField) const
{
    return {};
}

QRectF QMPDFCover::rectForField(QMPDFCoverField) const
{
    return {};
}

QString QMPDFCover::stringForField(QMPDFCoverField) const
{
    return {};
}

QFont QMPDFCover::fontForField(QMPDFCoverField) const
{
    return systemFontOfSize(12);
}

QColor QMPDFCover::colorForField(QMPDFCoverField) const
{
    return Qt::white;
}

void QMPDFCover::setFieldHidden(QMPDFCoverField, bool) { }

void QMPDFCover::setStringForField(QMPDFCoverField, const std::optional<QString>&) { }

void QMPDFCover::setFontSizeForField(QMPDFCoverField, double) { }

// A null engine brings back the standard one, so the stored pointer can be used without a null
// check. The cover is not marked for redisplay.
void QMPDFCover::setTextEngine(std::shared_ptr<const QMPDFCoverTextEngine> engine)
{
    m_textEngine = engine ? std::move(engine) : QMPDFCoverTextEngine::standard();
}

void QMPDFCover::draw(const QRectF& rect)
{
    if (QPainter* painter = currentGraphicsContext())
        draw(*painter, rect);
}

// Whatever pen, clip or transform drawCover sets is undone afterwards, so the caller's painter
// comes back as it was. Parts override drawCover and not this method, which also takes away the
// redisplay mark.
void QMPDFCover::draw(QPainter& painter, const QRectF& rect)
{
    painter.save();
    drawCover(painter, rect);
    painter.restore();
    m_needsDisplay = false;
}

void QMPDFCover::drawCover(QPainter&, const QRectF&) { }

QPainter* QMPDFCover::currentGraphicsContext()
{
    return QMDrawingContext::current();
}

// A size of 40 by 20 centred on (100, 50) gives the rectangle at (80, 40).
QRectF QMPDFCover::rectOfSizeCenteredAtPosition(const QSizeF& size, const QPointF& center)
{
    return { center.x() - size.width() / 2, center.y() - size.height() / 2, size.width(), size.height() };
}

void QMPDFCover::drawCoverImage(const QImage& image, const QRectF& rect, QPainter& painter, double offsetX,
    double offsetY, double rotation, double scale)
{
    // The image's own size in points, whatever its pixel density.
    const QSizeF natural = image.deviceIndependentSize();
    // An empty image would lead to a division by zero below, and a value that is not finite would
    // spoil the transform, so nothing is drawn in these cases.
    if (image.isNull() || natural.isEmpty() || !std::isfinite(scale) || !std::isfinite(rotation)
        || !std::isfinite(offsetX) || !std::isfinite(offsetY))
        return;
    // The larger ratio makes the photo cover both sides. A 400 by 400 image in a 200 by 100
    // rectangle has ratios 0.5 and 0.25, so it is drawn 200 by 200 at scale 1 and loses 50 at the
    // top and at the bottom.
    const double s = std::max(rect.width() / natural.width(), rect.height() / natural.height()) * scale;
    painter.save();
    // The clip is set before the painter is moved and turned, so it stays on the upright rectangle
    // while the photo shifts and turns inside it. Intersecting keeps a clip the caller has set.
    painter.setClipRect(rect, Qt::IntersectClip);
    // Moving before turning keeps the offset along the rectangle's own axes, whatever the
    // rotation. The origin is now the photo's centre, which is why the image is drawn from minus
    // half its size.
    painter.translate(rect.x() + rect.width() / 2 + offsetX, rect.y() + rect.height() / 2 + offsetY);
    painter.rotate(rotation * 180.0 / M_PI);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF drawn(s * natural.width(), s * natural.height());
    painter.drawImage(QRectF(QPointF(-drawn.width() / 2, -drawn.height() / 2), drawn), image);
    painter.restore();
}

// Without a colour not even the white ground is painted. In the Modern style a 300 by 400
// rectangle is filled white, then coloured from y = 100 down to 400. That band is placed from the
// painter's origin, not from the corner of rect.
void QMPDFCover::drawColorBandBackground(QPainter& painter, const QRectF& rect) const
{
    if (!m_color)
        return;
    const double w = rect.width();
    const double h = rect.height();
    if (m_style == QMPDFCoverStyle::Modern) {
        painter.fillRect(rect, Qt::white);
        painter.fillRect(QRectF(0, 0.25 * h, w, 0.75 * h), *m_color);
    } else {
        painter.fillRect(rect, *m_color);
    }
}

void QMPDFCover::clearRect(QPainter& painter, const QRectF& rect)
{
    painter.save();
    // This mode wipes the pixels whatever the fill colour is. It must not outlast this call, or
    // later drawing would erase as well, hence the save and restore.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(rect, Qt::transparent);
    painter.restore();
}
