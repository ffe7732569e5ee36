#pragma once
// Whether a debugger (any tracer) is attached to the current process.

#include "qmcorefoundation_export.h"
#include <QByteArray>

QMCOREFOUNDATION_TESTING_EXPORT bool QMDebuggerIsAttached();
// The tracer's process id in the text of /proc/<pid>/status; 0 when the
// line is missing or unreadable.
QMCOREFOUNDATION_TESTING_EXPORT long long QMTracerPidFromProcessStatus(const QByteArray& status);
