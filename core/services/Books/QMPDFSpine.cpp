// The spine: colour, the bookmark ribbon by binding, and the title line shrunk until it fits
// across.
#include "core/services/Books/QMPDFSpine.h"

#include "core/services/Books/QMPDFCoverFonts.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include <QPainter>

#include <cmath>

namespace {

// Draws the spine in one of two designs and works out how large its text can be. In the Default
// design drawCover fills the colour, hangs in the ribbon chosen by width, and asks fitText for a
// size, which builds the line anew through spineText for each try. The Modern design skips ribbon
// and fitting and places title and subtitle at the set size. Both write their text through
// turnAlongSpine, in coordinates where x runs down the spine. Nothing found while fitting is
// stored, so a changed width or font size takes effect at the next drawing.
const QString kSpineSeparator = QStringLiteral("  \u2022  ");

// A font size beyond any cover: shrinking a point at a time from there
// would never end in practice.
constexpr double kLargestSpineFontSize = 1000;

} // namespace

QMPDFSpine::QMPDFSpine(const QRectF& frame)
    : QMPDFCover(frame)
    , m_bookmarkImage(loadBookmarkImage(QStringLiteral("bookmark")))
    , m_smallBookmarkImage(loadBookmarkImage(QStringLiteral("bookmark-small")))
{
}

// Gives no image both when the resource is not found and when its file cannot be read as an image,
// so a loaded ribbon is never a null image.
std::optional<QImage> QMPDFSpine::loadBookmarkImage(const QString& name)
{
    const QString path = coreBundle().pathForResource(name, QStringLiteral("png"));
    if (path.isEmpty())
        return std::nullopt;
    QImage image(path);
    if (image.isNull())
        return std::nullopt;
    return image;
}

// The offsets are negative, so part of the 106 point ribbon lies above the spine's edge: 52 points
// show for Preview, 70 for SoftCover and 88 for HardCover.
double QMPDFSpine::ribbonOffset(QMPDFSpineImagePosition position)
{
    switch (position) {
    case QMPDFSpineImagePosition::SoftCover:
        return -36;
    case QMPDFSpineImagePosition::HardCover:
        return -18;
    case QMPDFSpineImagePosition::Preview:
        break;
    }
    return -54;
}

QMPDFCoverAttributedText QMPDFSpine::spineText(double fontSizeReduction) const
{
    QStringList parts;
    // Skipping unset and empty texts here keeps separators from standing at the ends or doubling
    // up: without a title the line is subtitle, one separator, author.
    for (const std::optional<QString>& text : { m_subtitle, m_title, m_author })
        if (text && !text->isEmpty())
            parts.append(*text);
    const double size = m_fontSize - fontSizeReduction;
    return { parts.join(kSpineSeparator),
        { coverFont(QStringLiteral("Lato-Bold"), size), Qt::white, QMPDFCoverParagraph::clipping } };
}

QMPDFSpine::TextFit QMPDFSpine::fitText(double width, double textStart) const
{
    TextFit fit;
    // Returns with no sizes tried and no text. An infinite width would pass the test below and
    // give a rectangle at infinity.
    if (!std::isfinite(m_fontSize) || m_fontSize > kLargestSpineFontSize || !std::isfinite(width))
        return fit;
    const double middle = width / 2;
    for (int reduction = 0;; ++reduction) {
        QMPDFCoverAttributedText text = spineText(reduction);
        fit.triedSizes.append(m_fontSize - reduction);
        const QSizeF size = textEngine()->naturalSize(text.text, text.attributes);
        if (middle + size.height() / 2 <= width) {
            fit.rect = QRectF(textStart, middle - size.height() / 2, size.width(), size.height());
            fit.text = std::move(text);
            return fit;
        }
        // Tested after the try, so the last size is the first at or below 5: from 14 the sizes run
        // down to 5, from 14.5 down to 4.5. The text stays unset, which tells drawCover to leave
        // the line out.
        if (m_fontSize - reduction <= 5)
            return fit;
    }
}

std::optional<QImage> QMPDFSpine::ribbonForWidth(double width) const
{
    // Written as a negation so that a NaN width also gets no ribbon.
    if (!(width >= narrowestRibbonSpine))
        return std::nullopt;
    // A width of 27 up to just under 42 takes the small image, 42 the large one. If the chosen
    // image is missing, the other does not stand in for it.
    return width < largeRibbonSpine ? m_smallBookmarkImage : m_bookmarkImage;
}

QRectF QMPDFSpine::ribbonRect(double width) const
{
    return { (width - ribbonWidth) / 2, ribbonOffset(m_spineImagePosition), ribbonWidth, ribbonHeight };
}

// Maps a point (a, b) to (width - b, a): y 0 lies on the right edge, towards the front cover. It
// changes the painter for good, so callers wrap it in save and restore.
void QMPDFSpine::turnAlongSpine(QPainter& painter, double width)
{
    painter.rotate(90);
    painter.translate(0, -width);
}

void QMPDFSpine::drawCover(QPainter& painter, const QRectF& rect)
{
    // This also guards every use of *color() below.
    if (!color())
        return;
    const double w = rect.width();
    const double h = rect.height();
    const double middle = w / 2;
    const QMPDFCoverTextEngine& engine = *textEngine();

    if (style() == QMPDFCoverStyle::Modern) {
        drawColorBandBackground(painter, rect);
        const QMPDFCoverTextAttributes titleAttributes { coverFont(QStringLiteral("Lato-Bold"), m_fontSize), Qt::white,
            QMPDFCoverParagraph::clipping };
        QMPDFCoverTextAttributes subtitleAttributes = titleAttributes;
        // The subtitle sits on the white head band, where white text would vanish.
        subtitleAttributes.color = *color();
        const QString title = m_title.value_or(QString());
        const QString subtitle = m_subtitle.value_or(QString());
        const QSizeF titleSize = engine.naturalSize(title, titleAttributes);
        const QSizeF subtitleSize = engine.naturalSize(subtitle, subtitleAttributes);
        painter.save();
        turnAlongSpine(painter, w);
        // In turned coordinates 0.25 * h is a quarter of the way down the spine: with h 648 and a
        // gap of 20 the title starts at 162 + 20 = 182.
        engine.draw(painter, title, titleAttributes,
            QRectF(QPointF(0.25 * h + m_titleGap, middle - titleSize.height() / 2), titleSize));
        engine.draw(painter, subtitle, subtitleAttributes,
            QRectF(QPointF(m_titleGap, middle - subtitleSize.height() / 2), subtitleSize));
        painter.restore();
        return;
    }

    painter.fillRect(rect, *color());
    // Also sets where the text starts: for Preview -54 + 106 + 20 = 72, for HardCover 108.
    const double offset = ribbonOffset(m_spineImagePosition);
    // The null check is for images handed in through the setters, which are stored unchecked.
    if (const std::optional<QImage> ribbon = ribbonForWidth(w); ribbon && !ribbon->isNull()) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(ribbonRect(w), *ribbon);
        painter.restore();
    }
    // The text starts below where the ribbon ends, drawn or not.
    const TextFit fit = fitText(w, offset + ribbonHeight + 20);
    if (!fit.text)
        return;
    painter.save();
    turnAlongSpine(painter, w);
    engine.draw(painter, fit.text->text, fit.text->attributes, fit.rect);
    painter.restore();
}

QString QMPDFSpine::stringForField(QMPDFCoverField field) const
{
    switch (field) {
    case QMPDFCoverField::Title:
        return m_title.value_or(QString());
    case QMPDFCoverField::Subtitle:
        return m_subtitle.value_or(QString());
    case QMPDFCoverField::Author:
        return m_author.value_or(QString());
    default:
        return {};
    }
}

// Fields other than these three change no text but still ask for a redraw, which the plain setters
// do not.
void QMPDFSpine::setStringForField(QMPDFCoverField field, const std::optional<QString>& string)
{
    if (field == QMPDFCoverField::Title)
        m_title = string;
    else if (field == QMPDFCoverField::Subtitle)
        m_subtitle = string;
    else if (field == QMPDFCoverField::Author)
        m_author = string;
    setNeedsDisplay(true);
}

void QMPDFSpine::setFontSizeForField(QMPDFCoverField field, double size)
{
    // This is only the size fitting starts from; the size drawn may be smaller.
    if (field == QMPDFCoverField::SpineAll)
        m_fontSize = size;
    setNeedsDisplay(true);
}
