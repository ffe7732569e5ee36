// The timeline section header cell drawn: its title over a row with a bottom separator.
#include "Quillmark/Timeline/QMXTimeLineGroupView.h"

#include "Quillmark/Timeline/QMXTableRowView.h"
#include "Quillmark/Timeline/QMXTimelineColors.h"

#include "QMXKit/Layout/QMXTextScale.h"

#include "core/foundation/Appearance/QMFont.h"

#include <QPainter>
#include <QPalette>

// Paints one section header in two passes, the row with its separator first and the title over it,
// so the row never covers the text.
void QMXTimeLineGroupView::draw(QPainter& painter, const QRectF& bounds, const QPalette& palette) const
{
    QMXTableRowView row;
    row.setDrawSeparator(true);
    row.draw(painter, bounds, palette);
    QFont font = QMXScaledSystemFont(13);
    font.setWeight(QFont::DemiBold);
    painter.save();
    painter.setFont(font);
    painter.setPen(QMXTimelineColorNamed(QStringLiteral("CharcoalText"), palette));
    // In a row 300 wide and 30 high at the origin, the title's box runs from x 16 to 284 and ends
    // at y 26.
    painter.drawText(
        bounds.adjusted(16, 0, -16, -4), Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, m_monthText);
    painter.restore();
}
