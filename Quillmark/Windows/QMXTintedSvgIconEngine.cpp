// The SVG icon engine: each size and mode drawn once when first asked and kept, with the style's
// disabled and selected looks.
#include "Quillmark/Windows/QMXTintedSvgIconEngine.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

// Nothing is parsed or drawn here. The text is kept as it is, and drawn() reads it when a picture
// is first asked for.
QMXTintedSvgIconEngine::QMXTintedSvgIconEngine(QByteArray svg)
    : m_svg(std::move(svg))
{
}

QIconEngine* QMXTintedSvgIconEngine::clone() const
{
    // The copy takes the pictures drawn so far along with the text. Qt shares their data until one
    // side changes, and from then on each engine adds to its own cache.
    return new QMXTintedSvgIconEngine(*this);
}

QString QMXTintedSvgIconEngine::key() const
{
    return QStringLiteral("QMXTintedSvgIconEngine");
}

// Tells only whether there is any text. Text that cannot be read as SVG still counts as an icon,
// but drawn() returns an empty pixmap for it.
bool QMXTintedSvgIconEngine::isNull()
{
    return m_svg.isEmpty();
}

QSize QMXTintedSvgIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State)
{
    // The pictures are square.
    const int side = std::max(0, std::min(size.width(), size.height()));
    // A 40 by 24 request gives 24 by 24, and an invalid size, whose sides are -1, gives 0 by 0.
    return QSize(side, side);
}

QList<QSize> QMXTintedSvgIconEngine::availableSizes(QIcon::Mode, QIcon::State)
{
    QList<QSize> sizes;
    for (const int side : { 16, 22, 24, 32, 48, 64, 96, 128 })
        sizes.append(QSize(side, side));
    return sizes;
}

QPixmap QMXTintedSvgIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    // The size is taken as pixels and no device pixel ratio is set on the result, unlike in
    // paint().
    return drawn(actualSize(size, mode, state).width(), mode);
}

void QMXTintedSvgIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    // On a device with ratio 2, a 40 by 24 rectangle gives a side of 24 and a picture of 48
    // pixels. It is drawn 24 units wide, 8 units in from the left.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QSize side = actualSize(rect.size(), mode, state);
    QPixmap picture = drawn(int(std::lround(side.width() * ratio)), mode);
    if (picture.isNull())
        return;
    picture.setDevicePixelRatio(ratio);
    const QRect target(rect.x() + (rect.width() - side.width()) / 2, rect.y() + (rect.height() - side.height()) / 2,
        side.width(), side.height());
    painter->drawPixmap(target, picture);
}

QPixmap QMXTintedSvgIconEngine::drawn(int side, QIcon::Mode mode)
{
    if (side <= 0 || m_svg.isEmpty())
        return {};
    // The mode fills the low eight bits and the side the bits above: side 24 with Selected (3) is
    // 24 * 256 + 3 = 6147. The state is left out because it does not change the picture.
    const quint64 key = (quint64(side) << 8) | quint64(mode);
    if (const auto it = m_drawn.constFind(key); it != m_drawn.constEnd())
        return *it;
    QPixmap picture;
    if (mode == QIcon::Normal) {
        QBuffer buffer(&m_svg);
        QImageReader reader(&buffer, "svg");
        reader.setScaledSize(QSize(side, side));
        const QImage image = reader.read();
        // A failed read returns before the insert below, so a Normal picture that failed is tried
        // again at the next request.
        if (image.isNull())
            return {};
        picture = QPixmap::fromImage(image);
    } else {
        // The other modes start from the Normal picture of the same side, which this call also
        // leaves in the cache. The recursion is one level deep.
        picture = drawn(side, QIcon::Normal);
        // Widget styles need a QApplication. Under a plainer application object the mode keeps the
        // Normal picture.
        const QStyle* style
            = qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::style() : nullptr;
        if (style && !picture.isNull()) {
            QStyleOption option;
            option.palette = QApplication::palette();
            const QPixmap styled = style->generatedIconPixmap(mode, picture, &option);
            if (!styled.isNull())
                picture = styled;
        }
    }
    m_drawn.insert(key, picture);
    return picture;
}
