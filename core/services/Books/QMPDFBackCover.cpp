// The back cover's layout and drawing: colour, the two-by-two photo grid, the statistics grid, the
// logo and the barcode box.
#include "core/services/Books/QMPDFBackCover.h"

#include "core/foundation/Support/QMCoreBundle.h"

#include "core/services/Books/QMPDFCoverFonts.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include <QPainter>

// Lays out and paints in one go: drawCover first runs layoutCover, which stores the text, tile and
// barcode rectangles in members, and then paints from those members. The rectangle getters
// therefore answer for the last layout and are empty before the first one. Values and captions are
// two parallel lists joined by index, so their order must match. The grid texts set here are
// starting values that the setters replace.
QMPDFBackCover::QMPDFBackCover(const QRectF& frame)
    : QMPDFCover(frame)
    , m_statsDescs { QStringLiteral("ENTRIES"), QStringLiteral("DAYS"), QStringLiteral("PHOTOS"),
        QStringLiteral("STATES"), QStringLiteral("CITIES"), QStringLiteral("JOURNAL") }
    , m_stats { QStringLiteral("429"), QStringLiteral("429"), QStringLiteral("429"), QStringLiteral("12"),
        QStringLiteral("55"), QStringLiteral("ONE") }
    , m_logoImage(loadLogoImage())
{
}

// A missing resource and a null image both become an empty optional. The result is a QImage of its
// own, so it does not depend on the bundle's shared pointer.
std::optional<QImage> QMPDFBackCover::loadLogoImage()
{
    const std::shared_ptr<const QImage> image = QMCoreBundle::imageNamed(QStringLiteral("quillmark-logo"));
    if (!image || image->isNull())
        return std::nullopt;
    return *image;
}

QMPDFBackCover::Placement QMPDFBackCover::placement(int slot) const
{
    return slot >= 0 && slot < 4 ? m_placements[size_t(slot)] : Placement {};
}

void QMPDFBackCover::setPlacement(int slot, const Placement& placement)
{
    if (slot >= 0 && slot < 4)
        m_placements[size_t(slot)] = placement;
}

// Hidden statistics skip their whole block, so their rectangles and attributes keep what the
// previous layout left; drawCover tests the flag again before using them.
void QMPDFBackCover::layoutCover(const QRectF& rect)
{
    const double w = rect.width();
    const double h = rect.height();
    if (!m_statsHidden) {
        m_statRects.clear();
        m_statDescRects.clear();
        m_statsAttributes = QMPDFCoverTextAttributes { coverFont(QMCoverDisplayFaceName, m_statsFontSize), Qt::white,
            QMPDFCoverParagraph::centredClipping };
        m_statsDescAttributes = QMPDFCoverTextAttributes { coverFont(QMCoverDisplayFaceName, m_statsDescFontSize),
            Qt::white, QMPDFCoverParagraph::centredClipping };
        // Centre of the first column, chosen so that the grid is symmetrical about the middle:
        // with w = 400, three columns and a spacing of 80 it is (400 - 160) / 2 = 120, giving
        // centres at 120, 200 and 280.
        const double x0 = (w - (m_columns - 1) * m_columnSpacing) / 2;
        const double y0 = m_statsStartPositionY;
        // A grid larger than the texts given lays out only what is there.
        const qsizetype available = std::min(m_stats.size(), m_statsDescs.size());
        for (int r = 0; r < m_rows; ++r) {
            for (int c = 0; c < m_columns; ++c) {
                // Entries run row by row: row 1, column 2 of three columns is entry 5. The break
                // leaves only the inner loop, but later rows start at a higher index and stop at
                // once.
                const qsizetype i = qsizetype(r) * m_columns + c;
                if (i >= available)
                    break;
                const double cx = x0 + c * m_columnSpacing;
                const double cy = y0 + r * m_rowSpacing;
                const QSizeF v = textEngine()->naturalSize(m_stats[i], *m_statsAttributes);
                m_statRects.append(QRectF(cx - v.width() / 2, cy - v.height() / 2, v.width(), v.height()));
                const QSizeF d = textEngine()->naturalSize(m_statsDescs[i], *m_statsDescAttributes);
                // The caption hangs 3 below the value: a value 30 high centred on 412 ends at 427,
                // so its caption starts at 430.
                m_statDescRects.append(QRectF(cx - d.width() / 2, cy + v.height() / 2 + 3, d.width(), d.height()));
            }
        }
    }
    const double side = 0.6 * w;
    m_imageBackingRect = QRectF(w / 2 - side / 2, m_topGap, side, side);
    const double bx = m_imageBackingRect.x();
    const double by = m_imageBackingRect.y();
    const double p = m_picBorderWidth;
    // Tiles share the square with one border width between them: w = 400 gives side 240, and with
    // p = 10 each tile is 115 wide and the second starts 125 in, leaving a gap of 10.
    const double t = side / 2 - p / 2;
    const double far = side / 2 + p / 2;
    m_tiles = { QRectF(bx, by, t, t), QRectF(bx + far, by, t, t), QRectF(bx, by + far, t, t),
        QRectF(bx + far, by + far, t, t) };
    if (m_showBarcode)
        m_barcodeRect = QRectF(9, h - 45, 54, 36);
}

QRectF QMPDFBackCover::logoRect(const QSizeF& size) const
{
    // The null test also keeps the ratio below from dividing by a zero width.
    if (!m_logoImage || m_logoImage->isNull())
        return {};
    const QSizeF natural = m_logoImage->deviceIndependentSize();
    const double ratio = natural.height() / natural.width();
    const double lw = size.width() / 4;
    const double lh = ratio * lw;
    // For a 400 by 600 page, a 200 by 100 logo and a gap of 19, the logo is 100 by 50 and its top
    // is 600 - 19 - 50 - 25 = 506, which puts its centre at 531.
    return { size.width() / 2 - lw / 2, size.height() - m_bottomLogoGap - lh - lh / 2, lw, lh };
}

void QMPDFBackCover::drawCover(QPainter& painter, const QRectF& rect)
{
    layoutCover(rect);
    drawColorBandBackground(painter, rect);
    if (!m_imageHidden) {
        const double p = m_picBorderWidth;
        // Growing the square by the border width makes the outer frame; the same white shows
        // through between the tiles and where a slot has no photo.
        painter.fillRect(m_imageBackingRect.adjusted(-p, -p, p, p), Qt::white);
        for (int k = 0; k < 4 && k < imageSlots().size(); ++k) {
            const Placement& place = m_placements[size_t(k)];
            drawCoverImage(imageSlots()[k], m_tiles[size_t(k)], painter, place.centerX, place.centerY, place.rotation,
                place.scale);
        }
        // Covers all four tiles even when there are fewer image slots, and runs after the photos
        // so that none is painted over a cleared tile.
        for (int k = 0; k < 4; ++k)
            if (cutoutForSlot(k))
                clearRect(painter, m_tiles[size_t(k)]);
    }
    if (m_logoImage && !m_logoImage->isNull()) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(logoRect(rect.size()), *m_logoImage);
        painter.restore();
    }
    // layoutCover is virtual and an override may leave the optional attributes empty, so they are
    // tested before being dereferenced.
    if (!m_statsHidden && m_statsAttributes && m_statsDescAttributes) {
        for (qsizetype i = 0; i < m_statRects.size(); ++i) {
            textEngine()->draw(painter, m_stats.value(i), *m_statsAttributes, m_statRects[i]);
            textEngine()->draw(painter, m_statsDescs.value(i), *m_statsDescAttributes, m_statDescRects.value(i));
        }
    }
    if (m_showBarcode)
        painter.fillRect(m_barcodeRect, Qt::white);
}

QRectF QMPDFBackCover::rectForImage(int slot) const
{
    return slot >= 0 && slot < 4 ? m_tiles[size_t(slot)] : QRectF();
}

QRectF QMPDFBackCover::maxRectForField(QMPDFCoverField field) const
{
    return maxViewRects().value(field);
}

QRectF QMPDFBackCover::rectForField(QMPDFCoverField field) const
{
    return viewRects().value(field);
}

QColor QMPDFBackCover::colorForField(QMPDFCoverField) const
{
    return Qt::white;
}
