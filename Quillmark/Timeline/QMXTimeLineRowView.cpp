// The timeline entry row: its controller, and how its selection is filled.
#include "Quillmark/Timeline/QMXTimeLineRowView.h"

#include "platform/ui/Contrast.h"

#include "Quillmark/Timeline/QMXTimeLineViewController.h"

#include "core/foundation/Appearance/QMColor.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include <QPainter>
#include <QPalette>

// Picks and paints the background of a selected timeline row. drawSelectionInRect takes the
// journal's colour from the row's entry, or the palette's highlight when the row has no entry or
// journal, and hands it to selectionFill. An empty answer is not final: a selected row then gets
// the palette's highlight, and an unselected one is left unpainted.
void QMXTimeLineRowView::setTimelineController(QMXTimeLineViewController* controller)
{
    m_timelineController = controller;
}

std::optional<QColor> QMXTimeLineRowView::selectionFill(const Appearance& appearance, const QColor& journalColor)
{
    if (!appearance.selected)
        return std::nullopt;
    // White text sits on the journal's colour: darkened until it reads.
    if (appearance.emphasized)
        return platform::fillUnder(journalColor, Qt::white);
    // The focused case has returned above, in high contrast too, so these branches decide only for
    // a selection without the focus.
    if (!appearance.dark && !appearance.highContrast)
        return RGBHex(0xF4F4F4);
    if (appearance.highContrast)
        return std::nullopt;
    QColor white(Qt::white);
    white.setAlphaF(0.12f);
    return white;
}

void QMXTimeLineRowView::drawSelectionInRect(
    QPainter& painter, const QRectF& rect, const Appearance& appearance, const QPalette& palette) const
{
    QColor journalColor = palette.color(QPalette::Highlight);
    if (m_rowEntry && m_rowEntry->journal())
        journalColor = m_rowEntry->journal()->color();
    if (const auto fill = selectionFill(appearance, journalColor))
        painter.fillRect(rect, *fill);
    else if (appearance.selected)
        painter.fillRect(rect, palette.color(QPalette::Highlight));
}
