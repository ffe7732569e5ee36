#pragma once
// A line straight to the process's standard error (the session's journal),
// past the logging framework: for failures that happen while the framework
// may not run yet, such as loading the bundled fonts.

#include <QString>

// Writes "Error loading font(s), errors: (<errors>)".
void QMForceNSLog(const QString& errors);
