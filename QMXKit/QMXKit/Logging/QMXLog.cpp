// Registering the application's log context 300 ("App") when the kit loads.
#include "QMXKit/Logging/QMXLog.h"

namespace {

// Registered while the kit is loaded, before any code of the process logs.
const bool g_appContextRegistered = [] {
    QMLogFormatter::registerName(QStringLiteral("App"), QMXLogContext);
    return true;
}();

} // namespace

void QMXLogNSLOG() { }
