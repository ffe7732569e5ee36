#pragma once
// The end of the shared data model when the application quits, after the
// net services that work on it.

// Stops the process's net services and waits for them, then lets them go,
// so no sync pass, poll or upload still works on the store when the data
// model ends. The main queue runs meanwhile (the stop walks through it). A
// service that has not stopped after `timeoutMilliseconds` is logged and
// left; answers whether all stopped. True at once without net services.
// Main thread.
bool QMXStopNetServicesForExit(int timeoutMilliseconds = 60000);

// Stops the net services as above, then ends the process's store work and
// the shared data model (QMXEndStoreWork): called before main returns,
// while Qt's statics and the dispatch queues still live (work left for
// exit would run while they are destroyed). Queued work is waited for, not
// dropped. Main thread.
void QMXEndSharedDataModel();
