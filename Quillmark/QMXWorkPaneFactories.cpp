#include "Quillmark/QMXWorkPaneFactories.h"

// Each pane adds one include and one return below, on its own lines, so
// that the panes' changes stay apart.

// The calendar pane.
#include "Quillmark/CalendarViewController.h"

// The photos pane.

// The map pane.

QMXJournalContentsViewController::PaneFactory QMXWorkPaneFactoryForTag(int tag)
{
    switch (tag) {
    case WorkPaneViewController::calendar:
        return &CalendarViewController::paneWithWindowFilter;
    case WorkPaneViewController::photos:
        return {};
    case WorkPaneViewController::map:
        return {};
    default:
        return {};
    }
}
