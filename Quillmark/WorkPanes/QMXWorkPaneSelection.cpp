// Reaching a filter's selection for the work panes: the filter's own selection plug-in by default,
// or the tests' finder.
#include "Quillmark/WorkPanes/QMXWorkPaneSelection.h"

#include "core/services/Lists/QMFilteredEntriesSelection.h"

#include <QTimeZone>

namespace {

// The filter's selection plug-in seen through the panes' interface.
class PluginSelection : public QMXWorkPaneSelection {
public:
    explicit PluginSelection(std::shared_ptr<QMFilteredEntriesSelection> selection)
        : m_selection(std::move(selection))
    {
    }

    QSet<QMEntry*> selected() const override { return m_selection->selected(); }
    void selectEntries(const QList<QMEntry*>& entries) override { m_selection->selectEntries(entries); }
    void setDayViewDate(const QDateTime& date) override
    {
        m_selection->setDayViewDate(QMWallClockDate(date.toLocalTime(), QTimeZone::systemTimeZone()));
    }
    void observeSelectionChange(std::function<void()> callback) override
    {
        // The registration lives as long as the selection.
        m_selection->observeSelectionChange(std::move(callback));
    }

private:
    std::shared_ptr<QMFilteredEntriesSelection> m_selection;
};

QMXWorkPaneSelection::Finder& installedFinder()
{
    static QMXWorkPaneSelection::Finder finder;
    return finder;
}

} // namespace

std::shared_ptr<QMXWorkPaneSelection> QMXWorkPaneSelection::selectionForFilter(
    QMFilteredEntriesResultsController* filter)
{
    if (!filter)
        return nullptr;
    if (const Finder& finder = installedFinder())
        return finder(*filter);
    auto selection = QMFilteredEntriesSelection::selectionForFilter(*filter);
    return selection ? std::make_shared<PluginSelection>(std::move(selection)) : nullptr;
}

void QMXWorkPaneSelection::setFinder(Finder finder)
{
    installedFinder() = std::move(finder);
}
