// Reporting a caller's broken precondition at critical level, so the operation is skipped and the
// process goes on.
#include "core/foundation/Logging/QMProgrammingError.h"

#include "core/foundation/Logging/QMLog.h"

void QMReportProgrammingError(const QString& message)
{
    QMLogError("%@", message);
}
