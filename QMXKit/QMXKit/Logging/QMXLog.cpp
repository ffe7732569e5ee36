#include "QMXKit/Logging/QMXLog.h"

namespace {

// Registered while the kit is loaded, before any code of the process logs.
const bool g_appContextRegistered = [] {
    QMLogFormatter::registerName(QStringLiteral("App"), QMXLogContext);
    return true;
}();

} // namespace

void QMXLogNSLOG() { }
