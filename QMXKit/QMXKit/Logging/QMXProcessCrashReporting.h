#pragma once
// Crash reporting in every program of the system, started the same way: the
// crashes of earlier runs are sent and this run's are recorded, under the
// user's one choice. That choice and the reporting user are kept by the main
// application, so the helper and the extensions read them from the main
// application's defaults: nothing is reported by any program before the user
// agreed there, and nothing is sent until the crashReportingDSN service key
// is set.

#include "qmxkit_export.h"

// Once, at start, after the process's logging has started.
QMXKIT_EXPORT void QMXStartProcessCrashReporting();
