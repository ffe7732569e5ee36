#pragma once
// What the work panes need of a window's entry selection (the filter's
// selection plug-in): the selected entries, selecting, the day shown in the
// detail column, and a callback after every change. Panes reach it only
// through selectionForFilter(): by default the filter's selection plug-in
// (QMFilteredEntriesSelection); tests install a finder of fakes.
//
// Main thread only.

#include <QDateTime>
#include <QList>
#include <QSet>

#include <functional>
#include <memory>

class QMEntry;
class QMFilteredEntriesResultsController;

class QMXWorkPaneSelection {
public:
    virtual ~QMXWorkPaneSelection() = default;

    // Empty when nothing is selected.
    virtual QSet<QMEntry*> selected() const = 0;
    // An empty list selects nothing.
    virtual void selectEntries(const QList<QMEntry*>& entries) = 0;
    // Puts the day of `date`, read in the local time zone, into the detail
    // column (clears the selected entries).
    virtual void setDayViewDate(const QDateTime& date) = 0;
    // `callback` runs after every change of the selection for as long as the
    // selection lives; the caller guards its own lifetime.
    virtual void observeSelectionChange(std::function<void()> callback) = 0;

    using Finder = std::function<std::shared_ptr<QMXWorkPaneSelection>(QMFilteredEntriesResultsController& filter)>;
    // The selection of `filter`; none when the filter has no selection.
    static std::shared_ptr<QMXWorkPaneSelection> selectionForFilter(QMFilteredEntriesResultsController* filter);
    // An empty finder goes back to the plug-in.
    static void setFinder(Finder finder);
};
