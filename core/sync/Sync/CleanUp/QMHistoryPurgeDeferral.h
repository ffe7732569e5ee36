#pragma once
// Whether the clean-up's history purge begins as soon as it is asked for
// (the default) or waits for the program's word: the main application lets
// it begin once its first window is drawn, since a purge after a large
// import writes for a long while and the start's own writes would queue
// behind it.

#include "qmcoresync_export.h"

#include <functional>

// Set before the store opens; also forgets an earlier release.
QMCORESYNC_EXPORT void QMSetHistoryPurgeDeferred(bool deferred);
// Begins the purge that waits, and from now on any purge at once. Any thread.
QMCORESYNC_EXPORT void QMReleaseHistoryPurge();
// Runs `begin` now, or at the release when the purge is deferred. Any thread.
QMCORESYNC_EXPORT void QMBeginHistoryPurgeWhenReleased(std::function<void()> begin);
