#pragma once
// SIGTERM, SIGINT and SIGHUP quit the application the normal way (the
// event loop ends, the quit handling runs and pending saves are made)
// instead of ending the process where it stands.
//
// Install once, on the main thread, after the application object exists.

class QMXTerminationSignals {
public:
    static void install();
};
