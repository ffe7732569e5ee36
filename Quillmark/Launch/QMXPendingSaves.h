#pragma once
// What the application saves before it ends, whichever way it ends (Quit,
// a termination signal, the end of the desktop session): every editor's
// pending save, then whatever else the main context still holds.

// Main thread. Failures are logged; nothing is asked. False when something
// stays unsaved (the store refused it): the process then must not end as
// if all was well.
bool QMXSavePendingWork();
