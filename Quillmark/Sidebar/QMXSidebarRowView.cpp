// The sidebar row's background: the source-list highlight for journal, All Entries and Trash rows,
// none for the others.
#include "Quillmark/Sidebar/QMXSidebarRowView.h"

#include "platform/ui/Contrast.h"

#include <QPainter>
#include <QPalette>

QColor QMXSidebarRowView::selectionFill(const QPalette& palette, bool emphasized)
{
    if (!emphasized)
        return palette.color(QPalette::Inactive, QPalette::Midlight);
    // 5:1 leaves room for the thin, smoothed strokes of a small count.
    return platform::fillUnder(palette.color(QPalette::Active, QPalette::Highlight),
        palette.color(QPalette::Active, QPalette::HighlightedText), 5.0);
}

void QMXSidebarRowView::drawBackground(
    QPainter& painter, const QRect& rowRect, const QPalette& palette, bool selected, bool emphasized) const
{
    if (!selected || m_style != HighlightStyle::sourceList)
        return;
    const QColor fill = selectionFill(palette, emphasized);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rowRect).adjusted(5, 1, -5, -1), 5, 5);
    painter.restore();
}
