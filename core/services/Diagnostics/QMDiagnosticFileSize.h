#pragma once
// File sizes as the report shows them: decimal units (1 KB = 1000 bytes),
// "Zero KB", "1 byte", "532 bytes", "12 KB", "1.5 MB", "2.25 GB". Numbers
// always use a full stop.

#include "qmcoreservices_export.h"
#include <QString>

QMCORESERVICES_TESTING_EXPORT QString QMDiagnosticFileSizeString(qint64 byteCount);
