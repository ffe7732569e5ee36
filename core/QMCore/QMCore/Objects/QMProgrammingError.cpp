/*
 * Logs the message as an error and returns to the caller.
 */
#include "QMCore/Objects/QMProgrammingError.h"

#include "QMCore/Logging/QMLog.h"

void QMReportProgrammingError(const QString& message)
{
    QMLogError("%@", message);
}
