#include "Quillmark/QMXWorkPaneFactories.h"

// Each pane adds one include and one return below, on its own lines, so
// that the panes' changes stay apart.

// The calendar pane.

// The photos pane.
#include "Quillmark/QMXMediaViewController.h"

// The map pane.

QMXJournalContentsViewController::PaneFactory QMXWorkPaneFactoryForTag(int tag)
{
    switch (tag) {
    case WorkPaneViewController::calendar:
        return {};
    case WorkPaneViewController::photos:
        return [](const QMXFilter& filter) { return QMXMediaViewController::controllerWithFilter(filter); };
    case WorkPaneViewController::map:
        return {};
    default:
        return {};
    }
}
