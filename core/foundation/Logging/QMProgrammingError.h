#pragma once
// Reports a caller error (a broken precondition such as an object from
// another context): logged at critical level. The caller then skips the
// operation; the process goes on.

#include "qmcorefoundation_export.h"
#include <QString>

QMCOREFOUNDATION_EXPORT void QMReportProgrammingError(const QString& message);
