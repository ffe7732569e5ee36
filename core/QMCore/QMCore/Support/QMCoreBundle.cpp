/*
 * Looks up the core's bundle on the first call and keeps the answer for the life of the process,
 * the fallback included, so the warning is logged at most once.
 */
#include "QMCore/Support/QMCoreBundle.h"

#include "QMCore/Logging/QMLog.h"
#include "platform/foundation/Bundle.h"

#include <QtGlobal>

platform::Bundle& QMCoreBundle::bundle()
{
    static platform::Bundle* const bundle = [] {
        if (platform::Bundle* own = QM_OWN_BUNDLE(QStringLiteral("QMCore")))
            return own;
        QMLogWarn("QMCore: the core framework's resource directory is missing; using the main bundle");
        return &platform::Bundle::main();
    }();
    return *bundle;
}
