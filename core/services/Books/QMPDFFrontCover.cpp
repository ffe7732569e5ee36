// The front cover's layout and drawing: the photo, the gradient, and the title, subtitle and author
// with their attributes.
#include "core/services/Books/QMPDFFrontCover.h"

#include "core/foundation/Appearance/QMFont.h"
#include "core/services/Books/QMPDFCoverFonts.h"

#include <QLinearGradient>
#include <QLocale>
#include <QPainter>

#include <cmath>

namespace {

// A gradient image is made for the cover, not for a poster: its pixels stay
// within what a printed cover needs.
constexpr double kLargestGradientSide = 4000;

// Upper-cases by the rules of the default locale, so the same title can differ between languages,
// as with the Turkish dotted i. Unset text becomes empty.
QString coverUpperCased(const std::optional<QString>& text)
{
    return text ? QLocale().toUpper(*text) : QString();
}

} // namespace

QMPDFFrontCover::QMPDFFrontCover(const QRectF& frame)
    : QMPDFCover(frame)
{
}

QString QMPDFFrontCover::displayedTitle() const
{
    return coverUpperCased(m_title);
}

QString QMPDFFrontCover::displayedSubtitle() const
{
    return coverUpperCased(m_subTitle);
}

// Used both to measure in layoutCover and to draw in drawCover; the two must agree, or the title
// would wrap differently from the space kept for it.
QMPDFCoverTextAttributes QMPDFFrontCover::titleAttributes() const
{
    return { coverFont(QMCoverDisplayFaceName, m_titleFontSize), Qt::white, QMPDFCoverParagraph::wrapping };
}

QMPDFCoverTextAttributes QMPDFFrontCover::subtitleAttributes() const
{
    return { coverFont(QMCoverDisplayFaceName, m_subtitleFontSize), Qt::white, QMPDFCoverParagraph::clipping };
}

QMPDFCoverTextAttributes QMPDFFrontCover::authorAttributes() const
{
    return { coverFont(QMCoverDisplayFaceName, m_authorFontSize), Qt::white, QMPDFCoverParagraph::clipping };
}

// For measuring only. The standard engine's naturalSize replaces the paragraph kind, so there the
// face and size alone decide the height.
QMPDFCoverTextAttributes QMPDFFrontCover::measuringAttributes(double size, const QString& face) const
{
    return { coverFont(face, size), Qt::white, QMPDFCoverParagraph::centredClipping };
}

// Fills the rectangles that drawCover and the rect getters read. The hidden flags of the text
// fields are not considered, so a hidden title still takes up its space and the other fields do
// not move.
void QMPDFFrontCover::layoutCover(const QRectF& rect)
{
    const double w = rect.width();
    const double h = rect.height();
    const QMPDFCoverTextEngine& engine = *textEngine();
    const auto naturalHeight = [&](const std::optional<QString>& text, const QMPDFCoverTextAttributes& attributes) {
        return text ? engine.naturalSize(*text, attributes).height() : 0.0;
    };
    // Starts from the present rectangles, so entries for fields this cover does not lay out are
    // kept.
    FieldRects rects = viewRects();

    if (style() == QMPDFCoverStyle::Modern) {
        // The photo is a square of 60% of the width, and the text column below is as wide: at a
        // width of 400 it is 240, with 80 left on either side.
        const double c = 0.6 * w;
        const double x = (w - c) / 2;
        const QSizeF title = engine.wrappedSize(displayedTitle(), titleAttributes(), c);
        // The photo ends at m_topGap + c, so the title begins m_titleGap below it.
        const double y = m_topGap + m_titleGap + c;
        const double s = naturalHeight(m_subTitle, measuringAttributes(m_subtitleFontSize, QMCoverDisplayFaceName));
        const double a = naturalHeight(m_author, measuringAttributes(m_authorFontSize, QStringLiteral("Lato-Bold")));
        rects[QMPDFCoverField::Title] = QRectF(x, y, title.width(), title.height());
        // Between title and author: just above the title it would lie on the
        // white frame, white on white.
        rects[QMPDFCoverField::Subtitle] = QRectF(x, y + title.height() + m_titleGap, c, s);
        rects[QMPDFCoverField::Author] = QRectF(x, y + title.height() + m_authorGap, c, a);
        setViewRects(rects);
        m_imageOneRect = QRectF(w / 2 - c / 2, m_topGap, c, c);
        return;
    }

    const double m = m_horizontalMargin;
    const double c = w - 2 * m;
    const double a = naturalHeight(m_author, measuringAttributes(m_authorFontSize, QMCoverDisplayFaceName));
    // This design is laid out from the bottom up, since each field's place depends on the height
    // of the one below. With a height of 600, a vertical margin of 40, a title gap of 30 and
    // heights of 20, 80 and 24 for author, title and subtitle, the author is at 540, the title at
    // 440 and the subtitle at 386.
    const double authorY = h - (m_verticalMargin + a);
    const QSizeF title = engine.wrappedSize(displayedTitle(), titleAttributes(), c);
    const double titleY = authorY - (m_titleGap - 10 + title.height());
    const std::optional<QString> subtitle = m_subTitle ? std::optional<QString>(displayedSubtitle()) : std::nullopt;
    const double s = naturalHeight(subtitle, measuringAttributes(m_subtitleFontSize, QMCoverDisplayFaceName));
    const double subtitleY = titleY - (m_titleGap + s);
    // Starts 60 above the subtitle and reaches the bottom edge, so it lies behind all three texts.
    // In the example above it runs from 326 to 600.
    m_gradientRect = QRectF(m_frontGapSize, subtitleY - 60, w - m_frontGapSize, h - (subtitleY - 60));
    rects[QMPDFCoverField::Title] = QRectF(m, titleY, title.width(), title.height());
    rects[QMPDFCoverField::Subtitle] = QRectF(m, subtitleY, c, s);
    rects[QMPDFCoverField::Author] = QRectF(m, authorY, c, a);
    setViewRects(rects);
    // The photo leaves m_frontGapSize free at the left and fills the rest of the cover, to the
    // same right edge as the gradient.
    m_imageOneRect = QRectF(m_frontGapSize, 0, w - m_frontGapSize, h);
    m_gradientImage = m_gradientHidden ? QImage() : drawGradient(m_gradientRect.size());
}

QImage QMPDFFrontCover::drawGradient(const QSizeF& size, double pixelRatio)
{
    // Written as a negated test so that NaN fails it as well as zero and negative sizes; infinity
    // needs the separate check.
    if (!(size.width() > 0 && size.height() > 0) || !std::isfinite(size.width()) || !std::isfinite(size.height()))
        return {};
    // The longer side limits the ratio. A size of 1000 by 500 at ratio 5 is held to 4 and gives
    // 4000 by 2000 pixels; at ratio 2 it stays 2000 by 1000.
    const double ratio = std::min(pixelRatio, kLargestGradientSide / std::max(size.width(), size.height()));
    // Rounded up and at least 1, so a very thin gradient still has a pixel to paint.
    const QSize pixels(
        std::max(1, int(std::ceil(size.width() * ratio))), std::max(1, int(std::ceil(size.height() * ratio))));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    // With this ratio set the painter works in the units of `size`, so the gradient and the fill
    // below need no scaling.
    image.setDevicePixelRatio(ratio);
    // A new QImage has undefined contents, and the gradient is blended over what is there.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // From the bottom edge (darkest) to the top edge (clear), nothing beyond.
    QLinearGradient gradient(QPointF(0, size.height()), QPointF(0, 0));
    gradient.setColorAt(0, QColor(0, 0, 0, 128));
    gradient.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(QRectF(QPointF(0, 0), size), gradient);
    painter.end();
    return image;
}

void QMPDFFrontCover::drawCover(QPainter& painter, const QRectF& rect)
{
    // Laid out anew on each draw, so changed texts and font sizes take effect here without the
    // setters having to do any layout.
    layoutCover(rect);
    drawColorBandBackground(painter, rect);
    // Hiding the image also leaves out its white frame, the cut-out and the gradient.
    if (!m_imageHidden) {
        if (style() == QMPDFCoverStyle::Modern) {
            const double p = m_picBorderWidth;
            // Painted before the photo, which then covers all but a border of p on each side.
            painter.fillRect(m_imageOneRect.adjusted(-p, -p, p, p), Qt::white);
        }
        if (!imageSlots().isEmpty())
            drawCoverImage(imageSlots().first(), m_imageOneRect, painter, m_imageCenterX, m_imageCenterY,
                m_imageRotation, m_imageScale);
        // Comes before the gradient, which is therefore still drawn over the cut-out.
        if (imageOneCutout())
            clearRect(painter, m_imageOneRect);
        if (!m_gradientImage.isNull())
            painter.drawImage(m_gradientRect, m_gradientImage);
    }
    const QMPDFCoverTextEngine& engine = *textEngine();
    // The texts come last, so they lie over the photo and gradient. An unset title is skipped just
    // like a hidden one.
    if (!m_titleHidden && m_title)
        engine.draw(painter, displayedTitle(), titleAttributes(), rectForField(QMPDFCoverField::Title));
    if (!m_subTitleHidden && m_subTitle)
        engine.draw(painter, displayedSubtitle(), subtitleAttributes(), rectForField(QMPDFCoverField::Subtitle));
    // The author is drawn as entered; title and subtitle are put in capitals.
    if (!m_authorHidden && m_author)
        engine.draw(painter, *m_author, authorAttributes(), rectForField(QMPDFCoverField::Author));
}

QRectF QMPDFFrontCover::rectForImage(int slot) const
{
    // This cover has one photo, in slot 0; any other slot gives a null rectangle.
    return slot == 0 ? m_imageOneRect : QRectF();
}

QRectF QMPDFFrontCover::maxRectForField(QMPDFCoverField field) const
{
    return maxViewRects().value(field);
}

QRectF QMPDFFrontCover::rectForField(QMPDFCoverField field) const
{
    // Holds the result of the latest layout, so a change of text or size shows here only after the
    // next one.
    return viewRects().value(field);
}

QString QMPDFFrontCover::stringForField(QMPDFCoverField field) const
{
    // Gives the text as stored, without the capitals used for drawing. Unset and empty text look
    // the same to the caller.
    switch (field) {
    case QMPDFCoverField::Title:
        return m_title.value_or(QString());
    case QMPDFCoverField::Subtitle:
        return m_subTitle.value_or(QString());
    case QMPDFCoverField::Author:
        return m_author.value_or(QString());
    default:
        return {};
    }
}

// The sizes are those used for drawing, but the faces are the label ones and not the display face
// of the drawing attributes, so widths measured with these fonts need not match the cover.
QFont QMPDFFrontCover::fontForField(QMPDFCoverField field) const
{
    switch (field) {
    case QMPDFCoverField::Title:
        return coverFont(QMCoverLabelBlackFaceName, m_titleFontSize);
    case QMPDFCoverField::Subtitle:
        return coverFont(QMCoverLabelFaceName, m_subtitleFontSize);
    case QMPDFCoverField::Author:
        return coverFont(QMCoverLabelFaceName, m_authorFontSize);
    default:
        return systemFontOfSize(12);
    }
}

QColor QMPDFFrontCover::colorForField(QMPDFCoverField) const
{
    return Qt::white;
}

void QMPDFFrontCover::setFieldHidden(QMPDFCoverField field, bool hidden)
{
    if (field == QMPDFCoverField::Title)
        m_titleHidden = hidden;
    else if (field == QMPDFCoverField::Subtitle)
        m_subTitleHidden = hidden;
    else if (field == QMPDFCoverField::Author)
        m_authorHidden = hidden;
    // Also reached for a field this cover does not have: nothing is stored, but a redraw is still
    // asked for.
    setNeedsDisplay(true);
}

// No value removes the field, so it is not drawn and, for subtitle and author, is laid out with
// height 0.
void QMPDFFrontCover::setStringForField(QMPDFCoverField field, const std::optional<QString>& string)
{
    if (field == QMPDFCoverField::Title)
        m_title = string;
    else if (field == QMPDFCoverField::Subtitle)
        m_subTitle = string;
    else if (field == QMPDFCoverField::Author)
        m_author = string;
    setNeedsDisplay(true);
}

void QMPDFFrontCover::setFontSizeForField(QMPDFCoverField field, double size)
{
    if (field == QMPDFCoverField::Title)
        m_titleFontSize = size;
    else if (field == QMPDFCoverField::Subtitle)
        m_subtitleFontSize = size;
    else if (field == QMPDFCoverField::Author)
        m_authorFontSize = size;
    setNeedsDisplay(true);
}
