#pragma once
// The end of the shared data model when the application quits.

// Takes the shared data model out of its slot, stops its services, lets
// the search index's queued updates finish and lets the data model go here
// (its destructor waits for its services' queued work when this held the
// last reference): called before main returns, while Qt's statics and the
// dispatch queues still live (work left for exit would run while they are
// destroyed). Queued work is waited for, not dropped. Nothing happens when
// no data model is shared. Main thread.
void QMXEndSharedDataModel();
