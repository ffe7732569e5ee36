// The analytics logging delegate of the core: each level's message passed whole into the core log,
// context 100.
#include "core/services/Analytics/QMPathlogLoggingDelegate.h"

#include "core/foundation/Logging/QMLog.h"

void QMPathlogLoggingDelegate::logError(const QString& message)
{
    QMLogError("%@", message);
}
void QMPathlogLoggingDelegate::logWarning(const QString& message)
{
    QMLogWarn("%@", message);
}
void QMPathlogLoggingDelegate::logInfo(const QString& message)
{
    QMLogInfo("%@", message);
}
void QMPathlogLoggingDelegate::logDebug(const QString& message)
{
    QMLogDebug("%@", message);
}
void QMPathlogLoggingDelegate::logVerbose(const QString& message)
{
    QMLogVerbose("%@", message);
}
