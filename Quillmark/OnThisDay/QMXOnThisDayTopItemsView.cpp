// The on-this-day view's top strip: the map, or the message and two date links.
#include "Quillmark/OnThisDay/QMXOnThisDayTopItemsView.h"

#include "Quillmark/DayView/QMXDayViewAnnotations.h"
#include "Quillmark/DayView/QMXDayViewMapCells.h"
#include "Quillmark/DayView/QMXDayViewViews.h"
#include "Quillmark/MultipleEntries/QMXMultiEntryColors.h"

#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include "QMXKit/Controls/QMXColorViews.h"
#include "QMXKit/Layout/QMXTextScale.h"
#include "platform/ui/AppearanceFollower.h"
#include "platform/ui/Contrast.h"

#include <QLabel>
#include <QMouseEvent>

#include <algorithm>

namespace {

// Lays out and fills the strip above the year cards from the model's sections: the map cell, or
// text cells for the message and the date links. reload runs layoutItems, which hides the cells,
// walks the sections from top to bottom, records a frame for each item and places the cell on it
// through updateMap or updateTextCell. The recorded frames then answer clicks, and the summed
// height is what sizeHint and contentHeight report. The model is only pointed to, so after it or
// the link texts change the owner has to call reload.
QFont sizedFont(const QFont& base, qreal points, bool bold)
{
    QFont font = base;
    font.setPointSizeF(points * QMXFontScale());
    font.setBold(bold);
    return font;
}

void setTextColor(QLabel* label, const QColor& color)
{
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, color);
    label->setPalette(colors);
}

} // namespace

QMXOnThisDayTopItemsView::~QMXOnThisDayTopItemsView() = default;

QMXOnThisDayTopItemsView::QMXOnThisDayTopItemsView(QWidget* parent)
    : QWidget(parent)
{
    // A child widget does not fill its own background by default; without this the Window colour
    // set below would not show.
    setAutoFillBackground(true);
    // The card list's background, which it sits on.
    platform::followPalette(this, [this] {
        QPalette colors = palette();
        colors.setColor(QPalette::Window, QMXMultiEntryColorNamed(QStringLiteral("MultiEntryBackgroundColor")));
        setPalette(colors);
    });
}

void QMXOnThisDayTopItemsView::setLinkTexts(QString thisYear, QString previousYear)
{
    m_thisYearText = std::move(thisYear);
    m_previousYearText = std::move(previousYear);
}

void QMXOnThisDayTopItemsView::reload()
{
    // sizeHint reports the height layoutItems works out, so the layout is done before the parent
    // is told of a new size.
    layoutItems();
    updateGeometry();
    update();
}

void QMXOnThisDayTopItemsView::layoutItems()
{
    m_items.clear();
    m_laidOutWidth = width();
    if (m_mapCell)
        m_mapCell->hide();
    // Cells are kept for reuse; one that the new sections do not need stays hidden.
    for (const QPointer<QMXCenteredLabelCollectionViewCell>& cell : std::as_const(m_textCells))
        if (cell)
            cell->hide();
    int textItems = 0;
    m_contentHeight = 0;
    if (!m_model)
        return;
    const int usable = std::max(0, width() - 2 * kHorizontalInset);
    // For the default sections the items start at 21, 83 and 145 and the height is 194 + 12 = 206;
    // with a map above year sections it is 8 + 147 = 155.
    int y = kTopInset;
    const qsizetype count = m_model->sections.size();
    for (qsizetype s = 0; s < count; ++s) {
        switch (m_model->sections[s].kind) {
        case QMIOnThisDaySection::Kind::Map:
            m_items.append({ s, QRect(kHorizontalInset, y, usable, kMapHeight) });
            updateMap(m_items.last().frame);
            y += kMapHeight;
            break;
        case QMIOnThisDaySection::Kind::EmptyMessage:
        case QMIOnThisDaySection::Kind::ThisYearDayView:
        case QMIOnThisDaySection::Kind::PrevYearDayView:
            y += kLinkTop;
            m_items.append({ s, QRect(kHorizontalInset, y, usable, kLinkHeight) });
            // Before the view has its day there is nothing to name.
            if (m_model->currentDate)
                updateTextCell(textItems++, m_model->sections[s].kind, m_items.last().frame);
            y += kLinkHeight;
            break;
        case QMIOnThisDaySection::Kind::Entries:
            // The year sections are the card list's.
            continue;
        }
        // Year sections have already left through `continue`, so the bottom inset is added only
        // when the last section is an item of this strip.
        if (s == count - 1)
            y += kLastBottomInset;
    }
    m_contentHeight = m_items.isEmpty() ? 0 : y;
}

QSize QMXOnThisDayTopItemsView::sizeHint() const
{
    return { 600, m_contentHeight };
}

void QMXOnThisDayTopItemsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Frames depend on the widget's width only, so a change of height alone needs no new layout.
    if (width() != m_laidOutWidth)
        layoutItems();
}

void QMXOnThisDayTopItemsView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !onItemClicked)
        return;
    for (const ItemFrame& item : std::as_const(m_items)) {
        if (item.frame.contains(event->position().toPoint())) {
            // The loop ends with the call: a handler that leads to reload would rebuild m_items
            // under it.
            onItemClicked(item.section);
            return;
        }
    }
}

void QMXOnThisDayTopItemsView::updateMap(const QRect& frame)
{
    if (!m_mapCell)
        m_mapCell = new QMXOTDMapCell(this);
    m_mapCell->setGeometry(frame);
    m_mapCell->show();
    // The day pages' markers: small dots in the year's colour, one colour
    // clustering with itself only.
    QMXDayViewAnnotations markers;
    for (const QMXOnThisDayAnnotation& pin : m_model->entryAnnotations())
        markers.append(std::make_shared<QMXDayViewEntryAnnotation>(
            QMXCoordinate { pin.latitude, pin.longitude }, pin.color, pin.isSmall));
    m_mapCell->setAnnotations(std::move(markers));
    m_mapCell->reloadAnnotations();
}

QMMMapView* QMXOnThisDayTopItemsView::mapView() const
{
    // Null until a first map has been laid out; later the kept cell's map, also while layoutItems
    // has the cell hidden.
    return m_mapCell ? m_mapCell->mapView() : nullptr;
}

void QMXOnThisDayTopItemsView::updateTextCell(int index, QMIOnThisDaySection::Kind kind, const QRect& frame)
{
    // Cells are made up to the index and shared by position, not by kind, so each branch below
    // sets fill, font, colour and text anew.
    while (m_textCells.size() <= index) {
        auto* made = new QMXCenteredLabelCollectionViewCell(this);
        // A click on the item is the list's to answer.
        made->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_textCells.append(made);
    }
    QMXCenteredLabelCollectionViewCell* cell = m_textCells[index];
    const QColor window = palette().color(QPalette::Window);
    if (kind == QMIOnThisDaySection::Kind::EmptyMessage) {
        cell->backgroundView()->setColor(std::nullopt);
        cell->label()->setFont(sizedFont(font(), 12, true));
        setTextColor(cell->label(), platform::readableOn(qmi_silver(), { window }));
        cell->label()->setText(QMMainLocalizedString(QStringLiteral("No entries on this day"),
            QStringLiteral("String to display when there are no journal entries on the selected day")));
    } else {
        const QColor card = QMXMultiEntryColorNamed(QStringLiteral("MultiEntryEntryBackgroundColor"));
        cell->backgroundView()->setColor(card);
        cell->backgroundView()->setCornerRadius(8);
        cell->label()->setFont(sizedFont(font(), 15, false));
        setTextColor(cell->label(), platform::readableOn(qmi_quillmarkBlue(), { card }));
        cell->label()->setText(
            kind == QMIOnThisDaySection::Kind::ThisYearDayView ? m_thisYearText : m_previousYearText);
    }
    cell->setGeometry(frame);
    cell->show();
}
