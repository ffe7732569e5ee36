// Reporting a caller's broken precondition at critical level, so the operation is skipped and the
// process goes on.
#include "QMCore/Logging/QMProgrammingError.h"

#include "QMCore/Logging/QMLog.h"

void QMReportProgrammingError(const QString& message)
{
    QMLogError("%@", message);
}
