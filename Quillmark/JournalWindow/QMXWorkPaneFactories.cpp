// The factories of the list column's work panes other than the timeline, one per tag.
#include "Quillmark/JournalWindow/QMXWorkPaneFactories.h"

// Each pane adds one include and one return below, on its own lines, so
// that the panes' changes stay apart.

// The calendar pane.
#include "Quillmark/Calendar/CalendarViewController.h"

// The photos pane.
#include "Quillmark/Media/QMXMediaViewController.h"

// The map pane.
#include "Quillmark/Map/QMMEntriesMapViewController.h"

QMXJournalContentsViewController::PaneFactory QMXWorkPaneFactoryForTag(int tag)
{
    switch (tag) {
    case WorkPaneViewController::calendar:
        return &CalendarViewController::paneWithWindowFilter;
    case WorkPaneViewController::photos:
        return [](const QMXFilter& filter) { return QMXMediaViewController::controllerWithFilter(filter); };
    case WorkPaneViewController::map:
        return [](const QMXFilter& filter) -> WorkPaneViewController* {
            return QMMEntriesMapViewController::controllerWithFilter(filter);
        };
    default:
        return {};
    }
}
