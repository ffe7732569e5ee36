#pragma once
// The end of the shared data model when the application quits.

// Takes the shared data model out of its slot, stops its services and lets
// it go here, so the work queued on their contexts has run when this
// returns: called before main returns, while Qt's statics and the dispatch
// queues still live (work left for exit would run while they are
// destroyed). Saves already queued are waited for, not dropped. Nothing
// happens when no data model is shared. Main thread.
void QMXEndSharedDataModel();
