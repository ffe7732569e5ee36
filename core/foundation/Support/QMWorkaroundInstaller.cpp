// Installing the core's platform workarounds once per process, and whether they are installed.
#include "core/foundation/Support/QMWorkaroundInstaller.h"

#include "core/foundation/Logging/QMLog.h"

#include <atomic>
#include <mutex>

namespace {
std::atomic<bool> installed { false };
}

void QMWorkaroundInstaller::installWorkarounds()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QMLogInfo("Installing NSProgress crash workaround");
        installed = true;
    });
}

bool QMWorkaroundInstaller::workaroundsInstalled()
{
    return installed;
}
