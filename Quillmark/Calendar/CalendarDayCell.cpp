// Drawing one day tile of a month grid: its entries, selection, hover and the day's cropped photo.
#include "Quillmark/Calendar/CalendarDayCell.h"

#include "Quillmark/Calendar/QMXCalendarColors.h"

#include "QMXKit/Layout/QMXTextScale.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

QFont calendarDayFont()
{
    QFont font;
    // Set in pixels, so the number keeps its proportion to the tile whatever the screen's point
    // size.
    font.setPixelSize(QMXScaled(12));
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

void CalendarDayCell::setEntries(const QList<QMEntry*>& entries)
{
    // The colour is worked out here and stored, so a later change of an entry's journal shows only
    // after another call.
    m_entries = entries;
    if (entries.isEmpty()) {
        m_contentColor = Qt::transparent;
        return;
    }
    // May be null. Entries that all lack a journal compare equal, pass the loop and get the
    // multi-journal colour at the end.
    QMJournal* first = entries.first()->journal();
    for (QMEntry* entry : entries) {
        if (entry->journal() != first) {
            m_contentColor = QMXCalendarColorNamed(QStringLiteral("CalendarMultiJournalContent"));
            return;
        }
    }
    m_contentColor = first ? first->color() : QMXCalendarColorNamed(QStringLiteral("CalendarMultiJournalContent"));
}

QRectF CalendarDayCell::cropRect(const QSizeF& imageSize, const QSizeF& frame)
{
    // Rules out empty sizes before the divisions below.
    if (imageSize.isEmpty() || frame.isEmpty())
        return {};
    const qreal a = frame.width() / frame.height();
    const qreal b = imageSize.width() / imageSize.height();
    // The image is relatively wider than the frame: keep its height and trim both sides equally. A
    // 400 x 200 image in a square frame has a = 1 and b = 2, so the part from x = 100 with width
    // 200 is used.
    if (a <= b) {
        const qreal width = imageSize.height() * a;
        return QRectF((imageSize.width() - width) / 2, 0, width, imageSize.height());
    }
    // The image is relatively taller: 200 x 400 in a square frame keeps the full width and 200 of
    // the height, from y = 100.
    const qreal height = imageSize.width() / a;
    return QRectF(0, (imageSize.height() - height) / 2, imageSize.width(), height);
}

std::optional<CalendarDayCell::Drawing> CalendarDayCell::drawing(const QRectF& frame, const QColor& accent) const
{
    // A cell without a date has nothing to draw, and draw() then leaves the painter untouched.
    if (!dateValue)
        return std::nullopt;
    Drawing result;
    const bool hasEntries = !m_entries.isEmpty();
    if (hasEntries) {
        result.text = Qt::white;
        result.fill = m_contentColor;
    } else {
        result.text = QMXCalendarColorNamed(QStringLiteral("CalendarDayDefaultTextColor"));
        result.fill
            = mouseIsOver ? QMXCalendarColorNamed(QStringLiteral("TimelineHoverColor")) : QColor(Qt::transparent);
    }
    // Selection wins over hover. Hovering over an unselected day without entries gives no ring; it
    // shows in the fill instead.
    if (isSelected)
        result.ring = accent;
    else if (mouseIsOver && hasEntries)
        result.ring = QMXCalendarColorNamed(QStringLiteral("CalendarContentHover"));
    // With a photo the fill chosen above is replaced by black at 26 of 255, about a tenth opaque.
    if (!mediaImage.isNull()) {
        result.imageSource = cropRect(mediaImage.size(), frame.size());
        // A veil keeps the white number readable on any photo.
        result.fill = QColor(0, 0, 0, 26);
    }
    result.number = QString::number(dateValue->day());
    return result;
}

void CalendarDayCell::draw(QPainter& painter, const QRectF& frame, const QColor& accent) const
{
    const auto plan = drawing(frame, accent);
    if (!plan)
        return;
    // Paired with restore() at the end, so the clip, font and pen do not carry over to the next
    // cell.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(frame, cornerRadius, cornerRadius);
    painter.setClipPath(path);
    // The order matters: the photo lies at the bottom, the fill goes over it as the veil, then the
    // ring, then the number.
    if (!mediaImage.isNull())
        painter.drawImage(frame, mediaImage, plan->imageSource);
    painter.fillPath(path, plan->fill);
    if (plan->ring) {
        // Only the inner half of the stroke shows inside the clip.
        QPen pen(*plan->ring, ringWidth);
        painter.strokePath(path, pen);
    }
    painter.setClipping(false);
    const QFont font = calendarDayFont();
    painter.setFont(font);
    painter.setPen(plan->text);
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(plan->number);
    // The point is the left end of the baseline. In a frame at x = 0 of width 40, a number 14 wide
    // starts at 21 and ends 5 short of the right edge; adding the ascent puts its top 4 below the
    // frame's.
    painter.drawText(QPointF(frame.x() + frame.width() - width - 5, frame.y() + 4 + metrics.ascent()), plan->number);
    painter.restore();
}
