#pragma once
// What the sidebar and the panes of a journal window reach outside
// themselves: the sign-in window, the preferences, sync, the selection's
// day dates, entry windows (dropped content goes into the entry's own
// window, or into the detail column while there is none) and the detail
// column that follows the timeline.
//
// Main thread only.

class JournalWindowRootViewController;
class WorkPaneViewController;

namespace QMXJournalWindowColumnWiring {

// The sidebar's actions, once its controller exists.
void connectSideMenu(JournalWindowRootViewController& root);
// A pane of the entries column as the host makes it.
void connectWorkPane(JournalWindowRootViewController& root, WorkPaneViewController* pane);

} // namespace QMXJournalWindowColumnWiring
