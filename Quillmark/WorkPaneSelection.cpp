/*
 * Looks up a filter's selection through one finder shared by the process. Until setFinder installs
 * one, and for a null filter, the answer is null.
 */
#include "Quillmark/WorkPaneSelection.h"

namespace {

WorkPaneSelection::Finder& installedFinder()
{
    static WorkPaneSelection::Finder finder;
    return finder;
}

} // namespace

std::shared_ptr<WorkPaneSelection> WorkPaneSelection::selectionForFilter(QMFilteredEntriesResultsController* filter)
{
    const Finder& finder = installedFinder();
    return filter && finder ? finder(*filter) : nullptr;
}

void WorkPaneSelection::setFinder(Finder finder)
{
    installedFinder() = std::move(finder);
}
