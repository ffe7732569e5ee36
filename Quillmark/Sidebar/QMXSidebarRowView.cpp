// The sidebar row's background: the source-list highlight for journal, All Entries and Trash rows,
// none for the others.
#include "Quillmark/Sidebar/QMXSidebarRowView.h"

#include <QPainter>
#include <QPalette>

void QMXSidebarRowView::drawBackground(
    QPainter& painter, const QRect& rowRect, const QPalette& palette, bool selected, bool emphasized) const
{
    if (!selected || m_style != HighlightStyle::sourceList)
        return;
    QColor fill = emphasized ? palette.color(QPalette::Active, QPalette::Highlight)
                             : palette.color(QPalette::Inactive, QPalette::Midlight);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rowRect).adjusted(5, 1, -5, -1), 5, 5);
    painter.restore();
}
