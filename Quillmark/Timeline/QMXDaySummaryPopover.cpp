// The day summary popover: the full date of the entry's day and its entry count, written in the
// view's time zone.
#include "Quillmark/Timeline/QMXDaySummaryPopover.h"

#include "core/foundation/Localization/QMLocalizedString.h"

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

// Stacks a bold entry count above a long-format date. Both setters only store their value and call
// updateFields(), which writes both labels anew, so they may be called in any order. Until then
// the popover shows a count of 0 and no date.
QMXDaySummaryPopover::QMXDaySummaryPopover(QWidget* parent)
    : QWidget(parent)
    , m_timeZone(QTimeZone::systemTimeZone())
{
    setObjectName(QStringLiteral("QMXDaySummaryPopover"));
    auto* stack = new QVBoxLayout(this);
    // Spacing follows the font: a height of 16 gives 8 above and below, 16 at the sides and 4
    // between the labels.
    const int margin = fontMetrics().height() / 2;
    stack->setContentsMargins(margin * 2, margin, margin * 2, margin);
    stack->setSpacing(margin / 2);
    m_entryCountTextField = new QLabel(this);
    m_entryCountTextField->setObjectName(QStringLiteral("entryCountTextField"));
    QFont bold = m_entryCountTextField->font();
    bold.setBold(true);
    m_entryCountTextField->setFont(bold);
    m_entriesDateTextField = new QLabel(this);
    m_entriesDateTextField->setObjectName(QStringLiteral("entriesDateTextField"));
    stack->addWidget(m_entryCountTextField);
    stack->addWidget(m_entriesDateTextField);
    updateFields();
}

void QMXDaySummaryPopover::setEntryCount(std::optional<int> count)
{
    m_entryCount = count;
    updateFields();
}

void QMXDaySummaryPopover::setEntryDate(const std::optional<QDateTime>& date)
{
    m_entryDate = date;
    updateFields();
}

void QMXDaySummaryPopover::updateFields()
{
    // The day depends on the zone: 23:30 UTC falls on the next day two hours east. A missing or
    // invalid date leaves the label empty.
    m_entriesDateTextField->setText(m_entryDate && m_entryDate->isValid()
            ? QLocale().toString(m_entryDate->toTimeZone(m_timeZone).date(), QLocale::LongFormat)
            : QString());
    // The number goes in after translation, so it is written the locale's way.
    m_entryCountTextField->setText(QMMainLocalizedString(
        QStringLiteral("%d Entries"), QStringLiteral("Template for the number of entries associated with day"))
                                       .replace(QStringLiteral("%d"), QLocale().toString(m_entryCount.value_or(0))));
    adjustSize();
}
