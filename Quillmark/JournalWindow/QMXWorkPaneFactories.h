#pragma once
// Where the list column's host gets its panes other than the timeline: one
// factory per work-pane tag (1 calendar, 2 photos, 3 map). A tag without a
// factory has no pane yet, so the toolbar's switcher does not offer it.
//
// Main thread only.

#include "Quillmark/JournalWindow/QMXJournalContentsViewController.h"

// Empty for a tag that has no pane.
QMXJournalContentsViewController::PaneFactory QMXWorkPaneFactoryForTag(int tag);
