#pragma once
// Starts usage analytics in a process that records usage (the main
// application, the helper, the share and browser extensions): the shared
// event-tracking manager with its own event store, send timer and
// experiment client, the tracked user following sign-in and sign-out.
// Whether an event is recorded or sent stays with the manager's consent
// gate; without consent nothing is stored and so nothing is sent.
//
// Returns false, after one log line, when no analytics host is set: events
// may still be recorded under consent but never leave the machine.
// Call once, on the thread that sets the process up.

#include "qmcoreservices_export.h"
#include "core/services/Analytics/QMEventTrackingManager.h"

QMCORESERVICES_EXPORT bool QMStartEventTracking();
// `options`: where the store lives and what the service talks to (tests).
QMCORESERVICES_EXPORT bool QMStartEventTracking(QMEventTrackingManager::StartOptions options);
