/*
 * Lays out and paints the on-this-day sections as one tall widget meant to sit in a scroll area.
 * layoutItems turns the model's sections into two lists of frames, items and year headers, which
 * painting and clicks then read; an item frame carries the section and item index that lead back
 * to the model. The frames are a snapshot, so after the model's sections change, reload must be
 * called. Cards are measured and painted by short-lived timeline cells that share one preview
 * cache.
 */
#include "Quillmark/QMXOnThisDaySectionsView.h"

#include "Quillmark/QMXTimeLineEntryView.h"

#include "QMCore/Appearance/QMPaletteColors.h"
#include "QMCore/Entries/QMEntry.h"
#include "QMCore/Localization/QMLocalizedString.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

const QColor kListBackground(0xf4, 0xf5, 0xf7);
const QColor kItemBackground(Qt::white);
const QColor kMapBackground(0xe4, 0xea, 0xf0);

// Web Mercator, in units of the world's width.
QPointF mercator(double latitude, double longitude)
{
    // The projection runs to infinity at the poles, so the latitude is clamped to where the map
    // becomes square: y is about 0 at 85.0511 north and 1 at 85.0511 south. Latitude 0, longitude
    // 0 gives (0.5, 0.5).
    const double clamped = std::clamp(latitude, -85.0511, 85.0511) * M_PI / 180.0;
    return { (longitude + 180.0) / 360.0, (1.0 - std::log(std::tan(clamped) + 1.0 / std::cos(clamped)) / M_PI) / 2.0 };
}

QFont sizedFont(const QFont& base, qreal points, bool bold)
{
    QFont font = base;
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace

QMXOnThisDaySectionsView::QMXOnThisDaySectionsView(QWidget* parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, kListBackground);
    setPalette(colors);
}

// Only stores the texts; they show with the next repaint, which reload requests.
void QMXOnThisDaySectionsView::setLinkTexts(QString thisYear, QString previousYear)
{
    m_thisYearText = std::move(thisYear);
    m_previousYearText = std::move(previousYear);
}

int QMXOnThisDaySectionsView::columnCount(int usableWidth)
{
    // n columns need n widths but only n - 1 gaps, so one gap is added before dividing: 570 gives
    // 580 / 290 = 2 columns, 569 still gives 1. A width too small for one column gives 1 as well.
    return std::max(1, (usableWidth + kCardSpacing) / (kMinimumColumnWidth + kCardSpacing));
}

int QMXOnThisDaySectionsView::cardHeight(QMEntry* entry, int) const
{
    QMXTimeLineEntryView cell;
    cell.entryTextCache = m_previewCache;
    cell.displayEntry(entry);
    // The 20 points are the 10 above and 10 below the cell that paintEntry leaves free; the two
    // must change together.
    return cell.contentHeight() + 20;
}

void QMXOnThisDaySectionsView::reload()
{
    layoutItems();
    // The size hint follows the content height, so the parent has to be told; the repaint is asked
    // for separately because the content can change while the size stays the same.
    updateGeometry();
    update();
}

void QMXOnThisDaySectionsView::layoutItems()
{
    m_items.clear();
    m_headers.clear();
    // Noted before setMinimumHeight below, which can resize the widget: resizeEvent then sees an
    // unchanged width and does not start a second layout.
    m_laidOutWidth = width();
    if (!m_model) {
        m_contentHeight = 0;
        return;
    }
    const int usable = std::max(0, width() - 2 * kHorizontalInset);
    int y = 8;
    const qsizetype count = m_model->sections.size();
    for (qsizetype s = 0; s < count; ++s) {
        const QMIOnThisDaySection& section = m_model->sections[s];
        switch (section.kind) {
        case QMIOnThisDaySection::Kind::Map:
            m_items.append({ s, 0, QRect(kHorizontalInset, y, usable, kMapHeight) });
            y += kMapHeight;
            break;
        case QMIOnThisDaySection::Kind::EmptyMessage:
        case QMIOnThisDaySection::Kind::ThisYearDayView:
        case QMIOnThisDaySection::Kind::PrevYearDayView:
            y += kLinkTop;
            m_items.append({ s, 0, QRect(kHorizontalInset, y, usable, kLinkHeight) });
            y += kLinkHeight;
            break;
        case QMIOnThisDaySection::Kind::Entries: {
            // The header frame spans the full widget width; paintEvent applies the side insets.
            m_headers.append({ s, 0, QRect(0, y, width(), kHeaderHeight) });
            y += kHeaderHeight;
            const int columns = columnCount(usable);
            // Whole-number division can leave a few points free at the right: 900 usable gives 3
            // columns of (900 - 20) / 3 = 293, with 1 point over.
            const int columnWidth = (usable - (columns - 1) * kCardSpacing) / columns;
            // Each column starts just below the header. A bottom is where the next card would
            // begin, so it already includes the gap after the last card.
            QList<int> bottoms(columns, y);
            const QList<QMEntry*>& entries = section.section->entries();
            for (qsizetype k = 0; k < entries.size(); ++k) {
                const auto shortest = std::min_element(bottoms.begin(), bottoms.end());
                const int column = int(shortest - bottoms.begin());
                const int height = cardHeight(entries[k], columnWidth);
                m_items.append({ s, k, QRect(kHorizontalInset + column * (columnWidth + kCardSpacing), *shortest,
                                             columnWidth, height) });
                *shortest += height + kCardSpacing;
            }
            // The next section starts below the tallest column, with that column's trailing gap as
            // the space between them. Without entries, y stays directly under the header.
            y = *std::max_element(bottoms.begin(), bottoms.end());
            break;
        }
        }
        if (s == count - 1)
            y += kLastBottomInset;
    }
    m_contentHeight = y;
    // A resizable scroll area would otherwise squeeze this widget into its viewport; the minimum
    // height is what makes it scroll.
    setMinimumHeight(m_contentHeight);
}

QSize QMXOnThisDaySectionsView::sizeHint() const
{
    return { 600, m_contentHeight };
}

void QMXOnThisDaySectionsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Frames depend on the width alone, so a change of height needs no new layout.
    if (width() != m_laidOutWidth)
        layoutItems();
}

void QMXOnThisDaySectionsView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !onItemClicked)
        return;
    // Year headers are kept in their own list, so a click on one finds no item.
    for (const ItemFrame& item : std::as_const(m_items)) {
        if (item.frame.contains(event->position().toPoint())) {
            onItemClicked(item.section, item.item);
            // Leaves at once, since the handler may cause a reload that replaces the list being
            // walked.
            return;
        }
    }
}

void QMXOnThisDaySectionsView::paintMap(QPainter& painter, const QRect& frame) const
{
    QPainterPath clip;
    clip.addRoundedRect(frame, 8, 8);
    painter.fillPath(clip, kMapBackground);
    const QList<QMXOnThisDayAnnotation> pins = m_model->entryAnnotations();
    if (pins.isEmpty())
        return;
    QRectF bounds;
    for (const QMXOnThisDayAnnotation& pin : pins) {
        const QPointF p = mercator(pin.latitude, pin.longitude);
        bounds = bounds.isNull() ? QRectF(p, QSizeF(0, 0)) : bounds.united(QRectF(p, QSizeF(0, 0)));
    }
    const QRectF area = QRectF(frame).adjusted(24, 20, -24, -20);
    const double scale = std::min(bounds.width() > 0 ? area.width() / bounds.width() : 1e9,
                                  bounds.height() > 0 ? area.height() / bounds.height() : 1e9);
    const QPointF centre = bounds.center();
    // The save and restore pair keeps the clip and the pen from leaking into the items painted
    // after the map.
    painter.save();
    painter.setClipPath(clip);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const QMXOnThisDayAnnotation& pin : pins) {
        const QPointF p = mercator(pin.latitude, pin.longitude);
        const QPointF at = area.center() + (scale < 1e9 ? (p - centre) * scale : QPointF());
        const double radius = pin.isSmall ? 5 : 8;
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(pin.color);
        painter.drawEllipse(at, radius, radius);
    }
    painter.restore();
}

void QMXOnThisDaySectionsView::paintEntry(QPainter& painter, const QRect& frame, QMEntry* entry) const
{
    QPainterPath card;
    card.addRoundedRect(frame, 8, 8);
    painter.fillPath(card, kItemBackground);
    // An entry deleted since the last layout keeps its place as a blank card until the next
    // reload.
    if (!entry || entry->isDeleted())
        return;
    QMXTimeLineEntryView cell;
    cell.entryTextCache = m_previewCache;
    cell.displayDay = true;
    // The journal is left out only when exactly one is selected. A count of 0, which the
    // controller passes when there is no journal filter, shows it.
    cell.displayJournalInMetadata = m_selectedJournalsCount != 1;
    cell.displayEntry(entry);
    painter.save();
    painter.setClipPath(card);
    cell.draw(painter, QRectF(frame).adjusted(4, 10, -8, -10), palette(), false);
    painter.restore();
}

void QMXOnThisDaySectionsView::paintEvent(QPaintEvent*)
{
    if (!m_model)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const ItemFrame& item : std::as_const(m_items)) {
        const std::optional<QMIOnThisDaySection> section = m_model->sectionAt(item.section);
        // The model may have changed since the frames were made, so a frame whose section is gone
        // is skipped.
        if (!section)
            continue;
        switch (section->kind) {
        case QMIOnThisDaySection::Kind::Map:
            paintMap(painter, item.frame);
            break;
        case QMIOnThisDaySection::Kind::EmptyMessage:
            painter.setPen(qmi_silver());
            painter.setFont(sizedFont(font(), 12, true));
            painter.drawText(item.frame, Qt::AlignCenter,
                             QMMainLocalizedString(QStringLiteral("No entries on this day"),
                                                         QStringLiteral("String to display when there are no journal "
                                                                        "entries on the selected day")));
            break;
        case QMIOnThisDaySection::Kind::ThisYearDayView:
        case QMIOnThisDaySection::Kind::PrevYearDayView: {
            QPainterPath box;
            box.addRoundedRect(item.frame, 8, 8);
            painter.fillPath(box, kItemBackground);
            painter.setPen(qmi_quillmarkBlue());
            painter.setFont(sizedFont(font(), 15, false));
            painter.drawText(item.frame, Qt::AlignCenter,
                             section->kind == QMIOnThisDaySection::Kind::ThisYearDayView ? m_thisYearText
                                                                                        : m_previousYearText);
            break;
        }
        case QMIOnThisDaySection::Kind::Entries:
            // The same holds for the entries: the list can be shorter now than when the cards were
            // laid out.
            if (section->section && item.item < section->section->entries().size())
                paintEntry(painter, item.frame, section->section->entries()[item.item]);
            break;
        }
    }
    for (const ItemFrame& header : std::as_const(m_headers)) {
        const std::optional<QMIOnThisDaySection> section = m_model->sectionAt(header.section);
        if (!section || !section->section)
            continue;
        const int year = QMXOnThisDayModel::yearOf(section->section->date());
        // Within the inset row the dot takes the first 10 points and the title starts at 16, while
        // the year is aligned to the right edge of the same row.
        const QRect row = header.frame.adjusted(kHorizontalInset, 0, -kHorizontalInset, 0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_model->colorForYear(year));
        painter.drawEllipse(QPointF(row.left() + 5, row.center().y() + 1), 5, 5);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(sizedFont(font(), 13, true));
        painter.drawText(row.adjusted(16, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, section->section->title());
        painter.setFont(sizedFont(font(), 12, false));
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter, QString::number(year));
    }
}
