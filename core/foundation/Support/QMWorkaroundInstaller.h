#pragma once
// Platform workarounds the core installs once per process.

#include "qmcorefoundation_export.h"

class QMCOREFOUNDATION_EXPORT QMWorkaroundInstaller {
public:
    // The first call logs "Installing NSProgress crash workaround"; later
    // calls do nothing. Thread-safe.
    static void installWorkarounds();
    static bool workaroundsInstalled();
};
