// Drawing the checkbox of a checked-list line in the headless entry view.
#include "core/services/PDFContext/QMHeadlessCheckbox.h"

#include "core/entities/Editor/Styles/QMTextLineStyleListSymbol.h"
#include "core/entities/Editor/Styles/QMTextStylist.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

// Paints the checkbox from the image for its state, stretched over the whole rect, or draws it as
// vector shapes when that image is null. The drawn box is a centred square in the list symbol's
// colour, and its proportions scale with its side. Painter state changed for the drawing is
// restored before returning.
void QMHeadlessCheckbox::draw(QPainter& painter, const QRectF& rect) const
{
    const QImage& image = isChecked() ? m_checkedImage : m_uncheckedImage;
    if (!image.isNull()) {
        painter.drawImage(rect, image);
        return;
    }
    // The box takes the middle 70 % of the control, as square as it is.
    const double side = std::min(rect.width(), rect.height()) * 0.7;
    // An empty rect leaves nothing to draw.
    if (side <= 0)
        return;
    const QRectF box(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    const QColor color = listItemSymbolColor(QMTextStylist::usesDarkModeColors());
    const double radius = side * 0.2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isChecked()) {
        // The outline is at least 1 wide. Insetting by half the pen keeps the stroke inside the
        // box: a 20 × 20 rect gives side 14, pen 1.12 and inset 0.56.
        const double width = std::max(1.0, side * 0.08);
        painter.setPen(QPen(color, width));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(width / 2, width / 2, -width / 2, -width / 2), radius, radius);
    } else {
        QPainterPath mark;
        mark.moveTo(box.left() + side * 0.24, box.top() + side * 0.52);
        mark.lineTo(box.left() + side * 0.42, box.top() + side * 0.70);
        mark.lineTo(box.left() + side * 0.76, box.top() + side * 0.32);
        QPainterPathStroker stroker;
        stroker.setWidth(side * 0.12);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        QPainterPath filled;
        filled.addRoundedRect(box, radius, radius);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // Subtracting the stroked mark leaves a hole, so the background shows through whatever its
        // colour.
        painter.drawPath(filled.subtracted(stroker.createStroke(mark)));
    }
    painter.restore();
}
