#include "QMCore/Objects/QMProgrammingError.h"

#include <QDebug>

void QMReportProgrammingError(const QString& message)
{
    qCritical().noquote() << message;
}
