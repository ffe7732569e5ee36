// The full cover sheet: back, spine and front laid out side by side, with colour, text engine and
// barcode passed on.
#include "core/services/Books/QMPDFFullCover.h"

#include <QPainter>

// Owns the back cover, spine and front cover and passes each value it is given on to the parts
// that use it. Drawing runs from drawCover to layoutCover, which works out the three rectangles
// afresh, and then to each part's own draw in a shifted coordinate system. The rectangles are
// empty until the first layout, and after a setter they keep their old values until the next one.
// Wraps, widths, gap and bleed therefore have to be set before drawing.
QMPDFFullCover::QMPDFFullCover(const QRectF& frame)
    : QMPDFCover(frame)
    , m_frontCover(std::make_unique<QMPDFFrontCover>())
    , m_spine(std::make_unique<QMPDFSpine>())
    , m_backCover(std::make_unique<QMPDFBackCover>())
{
}

// The flag is held twice, here and in the back cover; setting it on backCover() directly leaves
// showBarcode() of the sheet unchanged.
void QMPDFFullCover::setShowBarcode(bool show)
{
    m_showBarcode = show;
    m_backCover->setShowBarcode(show);
}

// An unset colour is passed on as well: the sheet is then not filled, and the spine draws nothing,
// not even its text.
void QMPDFFullCover::setColor(const std::optional<QColor>& color)
{
    QMPDFCover::setColor(color);
    m_frontCover->setColor(color);
    m_backCover->setColor(color);
    m_spine->setColor(color);
}

void QMPDFFullCover::setTextEngine(std::shared_ptr<const QMPDFCoverTextEngine> engine)
{
    QMPDFCover::setTextEngine(std::move(engine));
    // The argument is empty after the move above, so the parts get the engine read back from the
    // base class.
    m_frontCover->setTextEngine(textEngine());
    m_spine->setTextEngine(textEngine());
    m_backCover->setTextEngine(textEngine());
}

void QMPDFFullCover::layoutCover(const QRectF& rect)
{
    const double x = rect.x();
    const double y = rect.y();
    const double w = rect.width();
    const double h = rect.height();
    const double b = m_frontCoverImageBleed;
    const double g = m_coverSpineGap;
    // The spine gets the width nothing else claims. With w 900, covers of 396, a gap of 10 and
    // side wraps of 18 it is 900 - (20 + 792 + 36) = 52; a sheet too narrow gives a negative
    // width, which drawCover skips.
    const double sw = w - (2 * g + m_frontCoverWidth + m_backCoverWidth + m_backLeftWrap + m_frontRightWrap);
    const double sh = h - (m_spineTopWrap + m_spineBottomWrap) + 2 * b;
    // Centring on the sheet puts that spine at 424 to 476. The gap to the back cover equals g only
    // if back width plus left wrap matches front width plus right wrap.
    m_spineRect = QRectF(x + w / 2 - sw / 2, y + h / 2 - sh / 2, sw, sh);
    // The front starts right at the spine and takes the gap into its own width, so its photo can
    // reach the spine. The bleed widens it at the right, top and bottom: with a bleed of 9 it runs
    // from 476 to 891, 9 past the wrap line at 882.
    m_frontRect = QRectF(m_spineRect.x() + m_spineRect.width(), m_frontTopWrap - b, b + m_frontCoverWidth + g,
        2 * b + h - (m_frontTopWrap + m_frontBottomWrap));
    // No bleed and no gap here: the strip between back cover and spine shows the colour of the
    // sheet.
    m_backRect = QRectF(m_backLeftWrap, m_backTopWrap, m_backCoverWidth, h - (m_backTopWrap + m_backBottomWrap));
}

void QMPDFFullCover::drawCover(QPainter& painter, const QRectF& rect)
{
    // Has to come before the parts are drawn, as they read the rectangles it sets.
    layoutCover(rect);
    if (color())
        painter.fillRect(rect, *color());
    const auto drawPart = [&painter](QMPDFCover& part, const QRectF& partRect) {
        // A sheet narrower than its covers leaves no room for the part.
        if (!(partRect.width() > 0 && partRect.height() > 0))
            return;
        painter.save();
        // Each part lays itself out from (0, 0), so the origin moves to its corner; save and
        // restore keep the shifts from adding up.
        painter.translate(partRect.topLeft());
        part.draw(painter, QRectF(QPointF(0, 0), partRect.size()));
        painter.restore();
    };
    drawPart(*m_backCover, m_backRect);
    drawPart(*m_spine, m_spineRect);
    drawPart(*m_frontCover, m_frontRect);
}

void QMPDFFullCover::setStringForField(QMPDFCoverField field, const std::optional<QString>& string)
{
    // SpineAll and Blurb change no text here, but both parts are still marked for redrawing below.
    switch (field) {
    case QMPDFCoverField::Title:
        m_frontCover->setTitle(string);
        m_spine->setTitle(string);
        break;
    case QMPDFCoverField::Subtitle:
        m_frontCover->setSubTitle(string);
        m_spine->setSubtitle(string);
        break;
    case QMPDFCoverField::Author:
        m_frontCover->setAuthor(string);
        m_spine->setAuthor(string);
        break;
    default:
        break;
    }
    m_frontCover->setNeedsDisplay(true);
    m_spine->setNeedsDisplay(true);
}

// Title, subtitle and author sizes leave the spine alone, since its single line has one size for
// all three, set by SpineAll.
void QMPDFFullCover::setFontSizeForField(QMPDFCoverField field, double size)
{
    switch (field) {
    case QMPDFCoverField::Title:
        m_frontCover->setTitleFontSize(size);
        break;
    case QMPDFCoverField::Subtitle:
        m_frontCover->setSubtitleFontSize(size);
        break;
    case QMPDFCoverField::Author:
        m_frontCover->setAuthorFontSize(size);
        break;
    case QMPDFCoverField::SpineAll:
        m_spine->setFontSize(size);
        break;
    case QMPDFCoverField::Blurb:
        break;
    }
    m_frontCover->setNeedsDisplay(true);
    m_spine->setNeedsDisplay(true);
}

void QMPDFFullCover::setCoverPhotoPosition(double x, double y)
{
    m_frontCover->setImageCenterX(x);
    m_frontCover->setImageCenterY(y);
}

void QMPDFFullCover::setCoverPhotoScale(double scale)
{
    m_frontCover->setImageScale(scale);
}

void QMPDFFullCover::setCoverPhotoRotation(double radians)
{
    m_frontCover->setImageRotation(radians);
}

void QMPDFFullCover::setBackCoverPhotoPosition(int slot, double x, double y)
{
    // The check comes before placement() is asked, so a slot outside 0 to 3 never reaches the back
    // cover.
    if (slot < 0 || slot > 3)
        return;
    // The placement is read, changed in one respect and written back, so the slot's scale and
    // rotation survive a move.
    QMPDFBackCover::Placement placement = m_backCover->placement(slot);
    placement.centerX = x;
    placement.centerY = y;
    m_backCover->setPlacement(slot, placement);
}

void QMPDFFullCover::setBackCoverPhotoScale(int slot, double scale)
{
    if (slot < 0 || slot > 3)
        return;
    QMPDFBackCover::Placement placement = m_backCover->placement(slot);
    placement.scale = scale;
    m_backCover->setPlacement(slot, placement);
}

void QMPDFFullCover::setBackCoverPhotoRotation(int slot, double radians)
{
    if (slot < 0 || slot > 3)
        return;
    QMPDFBackCover::Placement placement = m_backCover->placement(slot);
    placement.rotation = radians;
    m_backCover->setPlacement(slot, placement);
}

void QMPDFFullCover::setCoverPhotos(const QList<QImage>& front, const QList<QImage>& back)
{
    // mid() stops at the end of the list, so a short or empty list is passed on as it is, without
    // padding.
    m_frontCover->setImageSlots(front.mid(0, 1));
    m_backCover->setImageSlots(back.mid(0, 4));
}

void QMPDFFullCover::setStats(const QStringList& stats)
{
    m_backCover->setStats(stats);
}

void QMPDFFullCover::setStatsDescs(const QStringList& descs)
{
    m_backCover->setStatsDescs(descs);
}

void QMPDFFullCover::setStatsHidden(bool hidden)
{
    m_backCover->setStatsHidden(hidden);
}

void QMPDFFullCover::setFrontCoverImageHidden(bool hidden)
{
    m_frontCover->setImageHidden(hidden);
}

void QMPDFFullCover::setFrontCoverGradientHidden(bool hidden)
{
    m_frontCover->setGradientHidden(hidden);
}

void QMPDFFullCover::setBackCoverImageHidden(bool hidden)
{
    m_backCover->setImageHidden(hidden);
}

void QMPDFFullCover::setSpineImagePosition(QMPDFSpineImagePosition position)
{
    m_spine->setSpineImagePosition(position);
}
