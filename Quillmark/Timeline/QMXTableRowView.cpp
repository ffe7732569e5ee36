// The list row's background: the optional 1-point bottom separator and the plain control background
// as its selection.
#include "Quillmark/Timeline/QMXTableRowView.h"

#include "Quillmark/Timeline/QMXTimelineColors.h"

#include <QPainter>
#include <QPalette>

bool QMXTableRowView::setDrawSeparator(bool draw)
{
    if (draw == m_drawSeparator)
        return false;
    m_drawSeparator = draw;
    return true;
}

QRectF QMXTableRowView::separatorRect(const QRectF& bounds)
{
    return QRectF(bounds.x(), bounds.y() + bounds.height() - 1, bounds.width(), 1);
}

void QMXTableRowView::draw(QPainter& painter, const QRectF& bounds, const QPalette& palette, bool floating) const
{
    painter.fillRect(bounds, palette.color(QPalette::Base));
    fillInSeparator(painter, bounds, floating);
}

void QMXTableRowView::fillInSeparator(QPainter& painter, const QRectF& bounds, bool floating) const
{
    if (!m_drawSeparator)
        return;
    const QPainter::CompositionMode mode = painter.compositionMode();
    painter.setCompositionMode(floating ? QPainter::CompositionMode_Source : QPainter::CompositionMode_SourceOver);
    painter.fillRect(separatorRect(bounds), QMXTimelineColorNamed(QStringLiteral("TimelineSeparatorColor")));
    painter.setCompositionMode(mode);
}
