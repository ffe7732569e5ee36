// The drawing helpers: saved painter scopes, the current and isolated drawing contexts, the flip
// transform, image turns and themed symbols.
#include "core/foundation/Appearance/QMDrawingHelpers.h"

#include <QIcon>
#include <QPainter>
#include <QTransform>

namespace {

// Holds the innermost scope's painter without owning it, so a painter must outlive its scope. Each
// scope keeps the one before it, which makes nested scopes a stack.
thread_local QPainter* currentDrawingPainter = nullptr;

} // namespace

QMDrawingContext::Scope::Scope(QPainter& painter)
    : m_previous(currentDrawingPainter)
{
    currentDrawingPainter = &painter;
}

QMDrawingContext::Scope::~Scope()
{
    // Scopes must end in the reverse order of their creation, as local variables do, or an outer
    // painter would be replaced by the wrong one.
    currentDrawingPainter = m_previous;
}

QPainter* QMDrawingContext::current()
{
    return currentDrawingPainter;
}

QMStatus QMDrawingContext::isolatedContext(const std::function<QMStatus(QPainter&)>& body)
{
    QPainter* painter = current();
    if (!painter)
        return {};
    painter->save();
    const QMStatus status = body(*painter);
    painter->restore();
    return status;
}

void QMDrawingContext::applyFlipTransformForDrawingViews(
    QPainter& painter, const QRectF& rect, bool reverse, bool forceMac)
{
    if (!forceMac)
        return;
    // Both branches map y to t - y. For y = 10 and height 20, t is 40, so the edges 10 and 30
    // change places and the rectangle lands on itself.
    const qreal t = 2 * rect.y() + rect.height();
    if (!reverse) {
        painter.translate(0, t);
        painter.scale(1, -1);
    } else {
        painter.scale(1, -1);
        painter.translate(0, -t);
    }
}

std::optional<QImage> QMRotateCounterclockwise(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    const int width = image.height();
    const int height = image.width();
    QImage turned(width, height, QImage::Format_ARGB32_Premultiplied);
    if (turned.isNull())
        return std::nullopt;
    // A new QImage has uninitialised pixels.
    turned.fill(Qt::transparent);
    QPainter painter(&turned);
    // About the target's centre, then back by the source's centre; with y
    // running downwards a counterclockwise turn is -90 degrees.
    painter.translate(width / 2.0, height / 2.0);
    painter.rotate(-90);
    // For a 40 by 20 image, the top right corner (40, 0) becomes (20, -10), turns to (-10, -20)
    // and lands at (0, 0) of the 20 by 40 target.
    painter.translate(-image.width() / 2.0, -image.height() / 2.0);
    painter.drawImage(QPointF(0, 0), image);
    // Painting has to end before the image is handed out.
    painter.end();
    return turned;
}

std::optional<QImage> QMSystemImageOrFallbackImage(const QString& systemName, const QString&, int pixelSize)
{
    if (systemName.isEmpty() || !QIcon::hasThemeIcon(systemName))
        return std::nullopt;
    const QImage image = QIcon::fromTheme(systemName).pixmap(pixelSize, pixelSize).toImage();
    if (image.isNull())
        return std::nullopt;
    return image;
}
