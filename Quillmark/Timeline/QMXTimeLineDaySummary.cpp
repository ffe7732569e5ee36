// The date column of the timeline: while the pointer rests on the date of
// an entry, a popover beside it names the day and counts the list's
// entries of that day, and the date is a button that shows the day. The
// rows are painted, so the timeline follows the pointer over the date
// column itself and lays one date button over the date under it.

#include "Quillmark/Timeline/QMXTimeLineViewController.h"

#include "Quillmark/Timeline/QMXDaySummaryPopover.h"
#include "Quillmark/Timeline/QMXTimeLineDateButton.h"
#include "Quillmark/Timeline/QMXTimeLineEntryView.h"
#include "Quillmark/Timeline/QMXTimelineItemDelegate.h"
#include "Quillmark/Timeline/QMXTimelineModel.h"

#include "core/entities/Entries/Entry/QMEntry.h"

#include "platform/ui/ViewController.h"

#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <QScrollBar>

QMXDaySummaryPopover* QMXTimeLineViewController::daySummaryView() const
{
    platform::ViewController* content = m_daySummaryPopover ? m_daySummaryPopover->contentViewController() : nullptr;
    return content ? qobject_cast<QMXDaySummaryPopover*>(content->viewIfLoaded()) : nullptr;
}

void QMXTimeLineViewController::updateDaySummaryHover(const std::optional<QPoint>& point)
{
    QModelIndex index;
    QMEntry* entry = nullptr;
    QRect dateRect;
    if (point && m_table && m_model && m_delegate) {
        index = m_table->indexAt(*point);
        const QMXTimeLineEntryView* cell
            = index.isValid() && !m_model->isHeaderRow(index.row()) ? m_delegate->cellForIndex(index) : nullptr;
        if (cell && cell->displayDay && cell->allowsUserInteraction && !cell->showsConcealOverlay()) {
            const QRectF column = QMXTimeLineEntryView::dateColumnRect(m_table->visualRect(index));
            if (column.contains(*point)) {
                entry = m_model->entryAtRow(index.row());
                dateRect = column.toAlignedRect();
            }
        }
    }
    if (!entry) {
        m_daySummaryRow = -1;
        if (m_daySummaryPopover)
            m_daySummaryPopover->close();
        if (m_dateButton)
            m_dateButton->hide();
        return;
    }
    placeDateButton(index.row(), dateRect, *m_delegate->cellForIndex(index));
    if (m_daySummaryPopover && m_daySummaryPopover->isShown() && m_daySummaryRow == index.row())
        return;
    if (!m_daySummaryPopover) {
        m_daySummaryPopover = new platform::Popover(this);
        m_daySummaryPopover->setBehavior(platform::Popover::Behavior::ApplicationDefined);
        auto* content = new platform::ViewController(m_daySummaryPopover);
        content->setView(new QMXDaySummaryPopover);
        m_daySummaryPopover->setContentViewController(content);
    }
    QMXDaySummaryPopover* summary = daySummaryView();
    summary->setEntryDate(entry->creationDate());
    summary->setEntryCount(willHoverDaySummaryWithEntry(entry));
    m_daySummaryRow = index.row();
    m_daySummaryPopover->show(dateRect, m_table->viewport(), platform::Popover::Edge::Right);
}

QMXTimeLineDateButton* QMXTimeLineViewController::dateButton() const
{
    return qobject_cast<QMXTimeLineDateButton*>(m_dateButton.data());
}

void QMXTimeLineViewController::placeDateButton(int row, const QRect& dateRect, const QMXTimeLineEntryView& cell)
{
    QMXTimeLineDateButton* button = dateButton();
    if (!button) {
        button = new QMXTimeLineDateButton(m_table->viewport());
        m_dateButton = button;
        button->setObjectName(QStringLiteral("timelineDateButton"));
        // The painted date shows through; the pointer gets the row's hover.
        button->setBackgroundColor(Qt::transparent);
        button->setCornerRadius(4);
        // Only where the pointer is: the keyboard selects rows instead.
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        button->installEventFilter(this);
        // The fields hold what is read aloud; the row paints the date.
        for (const bool dayOfMonth : { true, false }) {
            auto* field = new QLabel(button);
            field->hide();
            if (dayOfMonth)
                button->setDayOfMonthTextField(field);
            else
                button->setDayOfWeekTextField(field);
        }
        button->setTarget(this);
        button->setAction(QStringLiteral("calendarDateClicked:"));
        registerAction(
            QStringLiteral("calendarDateClicked:"), [this](const platform::ActionSender&) { dateButtonClicked(); });
        // A scrolled list moves the dates from under the button.
        connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, button,
            [this] { updateDaySummaryHover(std::nullopt); });
    }
    // A faint wash of the text colour, so the date under it stays legible
    // in either appearance.
    QColor wash = m_table->palette().color(QPalette::Text);
    wash.setAlpha(28);
    button->setHoverBackgroundColor(wash);
    button->setProperty("timelineRow", row);
    button->setDayTexts(cell.dayOfMonthText(), cell.dayOfWeekText());
    button->setGeometry(dateRect);
    button->show();
    button->raise();
}

void QMXTimeLineViewController::dateButtonClicked()
{
    if (!m_dateButton || !m_model)
        return;
    const int row = m_dateButton->property("timelineRow").toInt();
    QMEntry* entry
        = row >= 0 && row < m_model->rowCount() && !m_model->isHeaderRow(row) ? m_model->entryAtRow(row) : nullptr;
    timelineEntryViewCalendarDateClicked(entry);
}

bool QMXTimeLineViewController::dateButtonEvent(QEvent* event)
{
    // Leaving the button for the list shows what lies under the pointer
    // there; leaving it for elsewhere ends the hover.
    if (event->type() == QEvent::Leave && m_table) {
        const QPoint inViewport = m_table->viewport()->mapFromGlobal(QCursor::pos());
        updateDaySummaryHover(
            m_table->viewport()->rect().contains(inViewport) ? std::optional<QPoint>(inViewport) : std::nullopt);
    }
    return false;
}

bool QMXTimeLineViewController::pointerIsOnDateButton() const
{
    return m_dateButton && m_dateButton->isVisible()
        && m_dateButton->rect().contains(m_dateButton->mapFromGlobal(QCursor::pos()));
}
