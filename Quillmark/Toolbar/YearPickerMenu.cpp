// The "Date" submenu: "All" with the total, one counted row per year, rebuilt on opening, and
// recording the chosen year.
#include "Quillmark/Toolbar/YearPickerMenu.h"

#include "platform/ui/CommandRouter.h"

#include <QTimeZone>

// Each opening pulls the years from the data source into m_currentData and builds the rows in the
// same order, so a row's position is what ties its action to its year. A triggered row stores
// selectedYear first and only then sends the command, so the receiver can read the new choice from
// the menu. The same value decides the checkmarks at the next rebuild.
QString YearPickerEntryModel::description() const
{
    return QStringLiteral("(date: %1 count: %2)").arg(date.toUTC().toString(Qt::ISODate)).arg(count);
}

YearPickerMenu::YearPickerMenu(YearPickerMenuDataSource* dataSource, QWidget* parent)
    : QMenu(QStringLiteral("Years"), parent)
    , m_dataSource(dataSource)
{
    connect(this, &QMenu::aboutToShow, this, &YearPickerMenu::menuNeedsUpdate);
    connect(this, &QMenu::aboutToHide, this, [this] {
        if (m_dataSource)
            m_dataSource->yearPickerMenuDidClose(this);
    });
}

QString YearPickerMenu::yearPickerString(const QString& title, quint64 count)
{
    return title + QStringLiteral("\t%1").arg(count);
}

QAction* YearPickerMenu::addYearPickerString(const QString& title)
{
    QAction* item = addAction(title);
    item->setCheckable(true);
    connect(item, &QAction::triggered, this, [this, item] { selectedItem(item); });
    return item;
}

quint64 YearPickerMenu::totalEntryCount() const
{
    quint64 total = 0;
    for (const auto& row : m_currentData)
        total += row.count;
    return total;
}

void YearPickerMenu::menuNeedsUpdate()
{
    m_currentData = m_dataSource ? m_dataSource->dataInYearPickerMenu(this) : QList<YearPickerEntryModel>();
    // Deletes the actions the menu owns, so a row pointer kept from an earlier opening is no
    // longer valid.
    clear();
    // The "All" title is a fixed word followed by the total, as on macOS.
    QAction* all = addYearPickerString(yearPickerString(QStringLiteral("All"), totalEntryCount()));
    all->setChecked(!selectedYear.has_value());
    // The menu's own entry in its parent menu, ticked while a year is chosen.
    QAction* parentItem = menuAction();
    parentItem->setCheckable(true);
    parentItem->setChecked(selectedYear.has_value());
    addSeparator();
    for (const auto& row : m_currentData) {
        const QString year = row.date.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyy"));
        QAction* item = addYearPickerString(yearPickerString(year, row.count));
        item->setChecked(selectedYear.has_value() && *selectedYear == row.date);
    }
}

void YearPickerMenu::selectedItem(QAction* item)
{
    const qsizetype index = actions().indexOf(item);
    // "All" is at 0 and the separator at 1, so position 3 reads m_currentData[1]. Position 0, or
    // -1 for an item not in this menu, clears the year.
    if (index > 1 && index - 2 < m_currentData.size())
        selectedYear = m_currentData.at(index - 2).date;
    else
        selectedYear.reset();
    if (!action.isEmpty())
        platform::CommandRouter::shared().sendAction(action, m_target, platform::ActionSender(item));
}
