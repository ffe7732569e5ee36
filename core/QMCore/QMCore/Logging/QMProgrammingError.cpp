#include "QMCore/Logging/QMProgrammingError.h"

#include "QMCore/Logging/QMLog.h"

void QMReportProgrammingError(const QString& message)
{
    QMLogError("%@", message);
}
