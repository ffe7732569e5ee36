// The day page items: photo slots, disclosure rows, the events item and the on-this-day label.
#include "Quillmark/DayView/QMXDayViewViews.h"

#include "Quillmark/DayView/QMXDayViewColors.h"
#include "Quillmark/DayView/QMXDayViewIcons.h"

#include "QMXKit/Controls/QMXColorViews.h"
#include "QMXKit/Layout/QMXTextScale.h"
#include "QMXKit/Controls/QMXImageViews.h"

#include "core/foundation/Appearance/QMFont.h"
#include "core/foundation/Appearance/QMPaletteColors.h"
#include "platform/ui/AppearanceFollower.h"
#include "platform/ui/Contrast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// Builds the cards and rows of the day page from labels, layouts and image views. QMXDayViewItem
// lays out the common card: a header row of icon, title and chevron above a content column, with a
// left click reported through clicked(). The derived cells put a label before the chevron or fill
// the content column, so they depend on the order of that header row. Text colours and icons are
// set inside palette callbacks, which look the colour up again on each call instead of keeping a
// QColor.
void setTextColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// Draws at the widget's own pixel ratio, so a 16-point icon on a widget with ratio 2 is painted
// with 32 pixels a side. An unknown icon name gives a null pixmap.
QPixmap iconPixmap(const QString& name, int side, const QColor& color, const QWidget* widget)
{
    return QPixmap::fromImage(QMXDayViewIcon(name, side, color, widget->devicePixelRatioF()));
}

// The label's text in `colour`, picked again after a palette switch.
void followTextColor(QLabel* label, std::function<QColor()> colour)
{
    platform::followPalette(label, [label, colour = std::move(colour)] { setTextColor(label, colour()); });
}

// The name is captured by value because the callback outlives this call; keeping the colour
// instead would freeze it at the palette of the moment.
void followTextColorNamed(QLabel* label, const QString& name)
{
    followTextColor(label, [name] { return QMXDayViewColorNamed(name); });
}

// An icon drawn in a named colour, drawn again after a palette switch.
// The header's marks match its text, which keeps its point size at every
// desktop font; each is drawn at its label's size.
constexpr int headerIconSide = 16;
constexpr int disclosureSide = 14;

void followIcon(QLabel* label, const QString& icon, int side, const QString& colourName)
{
    // The label is both the object the callback is tied to and the one it draws on, so the icon is
    // painted at that label's pixel ratio.
    platform::followPalette(label, [label, icon, side, colourName] {
        label->setPixmap(iconPixmap(icon, side, QMXDayViewColorNamed(colourName), label));
    });
}

} // namespace

// The header row holds icon, title and chevron at positions 0, 1 and 2. Derived cells insert their
// own label at 2, so a new widget before the chevron would shift where theirs lands.
QMXDayViewItem::QMXDayViewItem(QWidget* parent)
    : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_card = new PlainColorView(this);
    PlainColorView* card = m_card;
    platform::followPalette(
        m_card, [card] { card->setColor(QMXDayViewColorNamed(QStringLiteral("MultiEntryEntryBackgroundColor"))); });
    m_card->setCornerRadius(10);
    outer->addWidget(m_card);

    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    // The title's margins above and below (9 and 7) are part of the
    // measured header height.
    header->setContentsMargins(12, 9, 12, 7);
    header->setSpacing(6);
    m_headerIcon = new QLabel(m_card);
    m_headerIcon->setFixedSize(headerIconSide, headerIconSide);
    header->addWidget(m_headerIcon, 0, Qt::AlignVCenter);
    m_headerLabel = new QLabel(m_card);
    m_headerLabel->setFont(withWeight(QMXScaledSystemFont(14), 0.3));
    m_headerLabel->setWordWrap(true);
    followTextColorNamed(m_headerLabel, QStringLiteral("Label Color"));
    // The only stretch in the row: the title takes the spare width and wraps within it, which
    // holds the chevron at the right edge.
    header->addWidget(m_headerLabel, 1, Qt::AlignVCenter);
    m_disclosure = new QLabel(m_card);
    m_disclosure->setFixedSize(disclosureSide, disclosureSide);
    followIcon(
        m_disclosure, QStringLiteral("today-disclosure"), disclosureSide, QStringLiteral("DayViewSecondaryText"));
    header->addWidget(m_disclosure, 0, Qt::AlignVCenter);
    column->addLayout(header);
    // Derived cells cast this row back to QHBoxLayout to insert into it, so it must stay one.
    m_headerRow = header;

    m_content = new QVBoxLayout;
    m_content->setContentsMargins(12, 0, 12, 0);
    m_content->setSpacing(0);
    // The content takes the height left under the header when the card is made taller than it
    // needs. Its margins are only a start; the derived cells set their own.
    column->addLayout(m_content, 1);
    setCursor(Qt::PointingHandCursor);
}

// The icon's label has a fixed size, so a name without a picture leaves a blank space and the
// title does not move.
void QMXDayViewItem::setHeaderIconNamed(const QString& name)
{
    followIcon(m_headerIcon, name, headerIconSide, QStringLiteral("Label Color"));
}

void QMXDayViewItem::setHeaderTitle(const QString& title)
{
    m_headerLabel->setText(title);
}

void QMXDayViewItem::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is dragged off the card and released outside does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    // The base class still uses this item after clicked() has been emitted, so a connected slot
    // must not delete the item directly; deleteLater is the way to remove it.
    QWidget::mouseReleaseEvent(event);
}

// Builds a row with the given number of picture slots, which stay empty until showImages fills
// them. The count label gets no text here.
QMXDayViewMediaCell::QMXDayViewMediaCell(int slotCount, QWidget* parent)
    : QMXDayViewItem(parent)
{
    m_countLabel = new QLabel(cardView());
    m_countLabel->setFont(QMXScaledSystemFont(12));
    followTextColorNamed(m_countLabel, QStringLiteral("DayViewSecondaryText"));
    // The count stands just before the chevron.
    static_cast<QHBoxLayout*>(headerRow())->insertWidget(2, m_countLabel, 0, Qt::AlignVCenter);

    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    for (int slot = 0; slot < slotCount; ++slot) {
        auto* view = new ScaleAspectFillImageView(cardView());
        view->setRadius(6);
        view->setMinimumWidth(10);
        view->setFixedHeight(QMXScaled(177));
        // Equal stretch shares the width among the slots: with 296 points inside the margins and
        // two gaps of 4, three slots get 96 each.
        row->addWidget(view, 1);
        m_slots.append(view);
    }
    contentLayout()->addLayout(row);
    contentLayout()->setContentsMargins(12, 0, 12, 8);
}

// Sets each slot anew, so no earlier picture stays behind: two images in a four-slot cell fill the
// first two and clear the rest. No list clears them all, and images beyond the last slot are
// ignored.
void QMXDayViewMediaCell::showImages(const std::optional<QList<QImage>>& images)
{
    for (int slot = 0; slot < m_slots.size(); ++slot) {
        if (images && slot < images->size())
            m_slots[slot]->setImage(images->at(slot));
        else
            m_slots[slot]->setImage(QImage());
    }
}

QMXDayViewMediaCell* QMXMakeDayViewMediaCell(int mediaCount, QWidget* parent)
{
    // The caller must expect null for a day without media.
    if (mediaCount <= 0)
        return nullptr;
    switch (mediaCount) {
    case 1:
        return new QMXDayViewOneMediaCell(parent);
    case 2:
        return new QMXDayViewTwoMediaCell(parent);
    case 3:
        return new QMXDayViewThreeMediaCell(parent);
    // Four or more: a day with 7 media gets the four-media cell too.
    default:
        return new QMXDayViewFourMediaCell(parent);
    }
}

QMXDayViewMultilineDisclosureCell::QMXDayViewMultilineDisclosureCell(QWidget* parent)
    : QMXDayViewItem(parent)
{
    m_descriptionLabel = new QLabel(cardView());
    m_descriptionLabel->setFont(QMXScaledSystemFont(12));
    m_descriptionLabel->setWordWrap(true);
    followTextColorNamed(m_descriptionLabel, QStringLiteral("DayViewSecondaryText"));
    m_enableLabel = new QLabel(cardView());
    m_enableLabel->setFont(withWeight(QMXScaledSystemFont(13), 0.3));
    followTextColor(m_enableLabel, [] {
        return platform::readableOn(
            qmi_quillmarkBlue(), { QMXDayViewColorNamed(QStringLiteral("MultiEntryEntryBackgroundColor")) });
    });
    static_cast<QHBoxLayout*>(headerRow())->insertWidget(2, m_enableLabel, 0, Qt::AlignVCenter);
    contentLayout()->addWidget(m_descriptionLabel);
    // The text stays under the title when the column makes the card taller.
    contentLayout()->addStretch(1);
    contentLayout()->setContentsMargins(12, 0, m_descriptionTrailingInset, 12);
    // Runs last because it needs the enable label and adjusts the margins just set. The cell thus
    // starts in the granted state, with the enable label hidden.
    updatePermission(true);
}

// Swaps the chevron and the enable label, of which one is visible at a time, and moves the
// description's right edge to suit: 37 points when granted, 16 when not. The other margins are
// read back and kept.
void QMXDayViewMultilineDisclosureCell::updatePermission(bool granted)
{
    m_hasPermission = granted;
    disclosureIndicatorImageView()->setVisible(granted);
    m_descriptionTrailingInset = granted ? 37 : 16;
    QMargins margins = contentLayout()->contentsMargins();
    margins.setRight(m_descriptionTrailingInset);
    contentLayout()->setContentsMargins(margins);
    m_enableLabel->setVisible(!granted);
}

// The rows go into a stack of their own above the stretch, so they stay at the top of a taller
// card and can be replaced without touching the stretch.
QMXDayViewMulticolumnDisclosureCell::QMXDayViewMulticolumnDisclosureCell(QWidget* parent)
    : QMXDayViewItem(parent)
{
    m_stack = new QVBoxLayout;
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(4);
    contentLayout()->addLayout(m_stack);
    contentLayout()->addStretch(1);
    contentLayout()->setContentsMargins(12, 0, 12, 12);
}

// Makes one row of a time and its text. The object names let a caller find the two labels again.
// The width is measured once for the given time, so a longer time set later would not widen the
// column.
QWidget* QMXMakeDayViewTimeRow(const QString& time, const QString& text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* timeLabel = new QLabel(time, row);
    timeLabel->setObjectName(QStringLiteral("time"));
    timeLabel->setFont(QMXScaledSystemFont(12));
    // The design's column, never narrower than its own time at the font.
    timeLabel->setFixedWidth(std::max(QMXScaled(75), timeLabel->fontMetrics().horizontalAdvance(time)));
    followTextColorNamed(timeLabel, QStringLiteral("Label Color"));
    auto* textLabel = new QLabel(text, row);
    textLabel->setObjectName(QStringLiteral("text"));
    textLabel->setFont(QMXScaledSystemFont(12));
    followTextColorNamed(textLabel, QStringLiteral("Label Color"));
    layout->addWidget(timeLabel);
    layout->addWidget(textLabel, 1);
    return row;
}

void QMXClearDayViewStack(QVBoxLayout* stack)
{
    // takeAt passes ownership of the item to this loop and returns null once the stack is empty,
    // which ends it.
    while (QLayoutItem* item = stack->takeAt(0)) {
        // Deleted at once, so this must not run from a handler of one of these rows. The widget
        // goes before its item, which is needed to reach it. For a nested layout widget() is null
        // and the widgets inside would remain, so rows should be added as widgets.
        delete item->widget();
        delete item;
    }
}

// A wrapped, centred label on a background that fills the cell. Neither text nor colours are set
// here, and the inner layout keeps the style's default margins around the label.
QMXCenteredLabelCollectionViewCell::QMXCenteredLabelCollectionViewCell(QWidget* parent)
    : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_background = new PlainColorView(this);
    outer->addWidget(m_background);
    auto* inner = new QVBoxLayout(m_background);
    m_label = new QLabel(m_background);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    inner->addWidget(m_label);
}
