// Up to six attachment pictures drawn as a stack of white-framed cards, the first one large.
#include "QMXKit/MediaViews/QMXStackedImageView.h"

#include <QPainter>

#include <cmath>

QMXStackedImageView::QMXStackedImageView(QWidget* parent)
    : QWidget(parent)
{
}

void QMXStackedImageView::setImages(const QList<QImage>& images)
{
    m_images = images;
    update();
}

void QMXStackedImageView::setEdgeInset(const QMarginsF& inset)
{
    m_edgeInset = inset;
    update();
}

QSizeF QMXStackedImageView::firstImageMaxSize() const
{
    return QSizeF(
        width() - m_edgeInset.left() - m_edgeInset.right(), height() - m_edgeInset.top() - m_edgeInset.bottom());
}

// Cuts towards zero rather than rounding, so 10.7 becomes 10 and -3.5 becomes -3. This keeps card
// edges on whole coordinates.
QRectF QMXStackedImageView::truncateRectFraction(const QRectF& rect)
{
    return QRectF(std::trunc(rect.x()), std::trunc(rect.y()), std::trunc(rect.width()), std::trunc(rect.height()));
}

// Fits the first picture to the available width and, if the margin left above it is too small for
// the cards behind, shrinks it from the height instead. It also sets `m_realDisplayCount`, which
// rectValuesForImages reads, so it must run first. Three square pictures in a 200 by 200 view
// without insets give a margin of 0 and a reserve of 23, hence a frame of 154 by 154 at x 23, y 0.
QRectF QMXStackedImageView::frameForFirstImage()
{
    if (m_images.isEmpty())
        return QRectF();
    const QSizeF max = firstImageMaxSize();
    const QSizeF first = m_images.first().size();
    // A null picture has width 0; it counts as square, which avoids a division by zero.
    const double ratio = first.width() > 0 ? first.height() / first.width() : 1.0;
    const double fitHeight = std::round(ratio * max.width());
    const double marginY = std::round((max.height() - fitHeight) * 0.5);
    const int shown = std::min<int>(int(m_images.size()), 5);
    // A portrait first picture with four or more pictures is limited to three cards behind it;
    // otherwise the count is capped at five.
    m_realDisplayCount = ratio > 1 && shown >= 4 ? 3 : shown;
    const double reserved = 10.0 * m_realDisplayCount - 7;
    double width = max.width();
    double height = fitHeight;
    double xOffset = 0;
    if (reserved > marginY) {
        const double h = max.height() - 2 * reserved;
        height = std::round(h);
        width = std::round(h / ratio);
        xOffset = std::round((max.width() - width) * 0.5);
    }
    double extra = 0;
    // Fewer cards leave spare room above, so the stack is raised by a share of the margin. With
    // two cards, a margin of 10 and a shrunken picture, this gives 1 and the next step makes it 7.
    if (m_realDisplayCount <= 4)
        extra = std::trunc((5 - m_realDisplayCount) * 0.05 * marginY);
    if (xOffset > 0)
        extra = std::trunc(extra + (5 - m_realDisplayCount) * 0.2 * marginY);
    // A first picture taller than the room gives a negative margin: the
    // stack then starts at the bottom inset.
    extra = std::max(0.0, extra);
    const double y = std::max(0.0, marginY) + m_edgeInset.bottom() + extra;
    return truncateRectFraction(QRectF(xOffset + m_edgeInset.left(), y, width, height));
}

QList<std::optional<QRectF>> QMXStackedImageView::rectValuesForImages()
{
    QList<std::optional<QRectF>> rects;
    if (m_images.isEmpty())
        return rects;
    QRectF previous = frameForFirstImage();
    rects.append(previous);
    const double half = std::round(width() * 0.5);
    for (int i = 0; i < m_images.size(); ++i) {
        if (i >= m_realDisplayCount) {
            rects.append(std::nullopt);
            continue;
        }
        // Each card derives from the one before. After a first frame of (23, 0, 154, 154) the next
        // is (33, 10, 134, 154).
        QRectF candidate(previous.x() + 10, previous.y() + 10, previous.width() - 20, previous.height());
        // Once the left edge would reach the middle of the view it stops moving; the card still
        // gets narrower and higher.
        if (previous.x() + 10 >= half)
            candidate.moveLeft(previous.x());
        // A card that would pass the top edge is left out. `previous` is not advanced, so the
        // later candidates are the same rectangle and are left out as well.
        if (candidate.y() + candidate.height() > height()) {
            rects.append(std::nullopt);
            continue;
        }
        previous = truncateRectFraction(candidate);
        rects.append(previous);
    }
    return rects;
}

void QMXStackedImageView::paintEvent(QPaintEvent*)
{
    const QList<std::optional<QRectF>> rects = rectValuesForImages();
    if (rects.isEmpty())
        return;
    QPainter painter(this);
    // Painted from the last card to the first, so the first picture ends up on top.
    for (qsizetype index = m_images.size() - 1; index >= 0; --index) {
        if (index >= rects.size() || !rects[index])
            continue;
        const QRectF up = *rects[index];
        // y grows upwards in the card rules.
        const QRectF r(up.x(), height() - up.y() - up.height(), up.width(), up.height());
        // Source mode replaces what lies beneath, so a picture with transparent parts does not let
        // the cards behind it show through. The frame lines need normal blending again, since the
        // dark one is translucent.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(r, m_images[index]);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(Qt::NoBrush);
        // The half pixel offsets centre the one pixel pen on whole pixels; the dark line then lies
        // exactly one pixel further in.
        painter.drawRect(QRectF(r.x() + 0.5, r.y() + 0.5, r.width() - 1, r.height() - 1));
        painter.setPen(QPen(QColor(0, 0, 0, qRound(0.16 * 255)), 1));
        painter.drawRect(QRectF(r.x() + 1.5, r.y() + 1.5, r.width() - 3, r.height() - 3));
    }
}
