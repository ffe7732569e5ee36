#pragma once
// Platform workarounds the core installs once per process.

class QMWorkaroundInstaller {
public:
    // The first call logs "Installing NSProgress crash workaround"; later
    // calls do nothing. Thread-safe.
    static void installWorkarounds();
    static bool workaroundsInstalled();
};
