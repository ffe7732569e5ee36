#pragma once
// Whether a debugger (any tracer) is attached to the current process.

#include <QByteArray>

bool QMDebuggerIsAttached();
// The tracer's process id in the text of /proc/<pid>/status; 0 when the
// line is missing or unreadable.
long long QMTracerPidFromProcessStatus(const QByteArray& status);
