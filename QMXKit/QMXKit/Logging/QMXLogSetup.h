#pragma once
// Per-process logging set-up: a console logger and a rolling file logger in
// the process's log folder, both with the given formatter, and the lines that
// open every session ("**** NEW SESSION ****", the core's log header, the
// path of the current log file). Runs once per process during start-up; no
// step reports an error: without a usable folder, logging goes on on the
// console.

#include "qmxkitbase_export.h"
#include "core/foundation/Logging/QMLogFormatter.h"

#include <QUrl>

#include <memory>

inline constexpr unsigned QMXLogMaximumNumberOfLogFiles = 10;
inline constexpr qint64 QMXLogMaximumFileSize = 2097152;

// The default formatter, with its level raised to all levels when `verbose`
// (otherwise left as it is), then QMXSetupLoggingWithFormatter.
QMXKITBASE_EXPORT void QMXSetupLogging(const QUrl& folder, bool verbose);
// The terminal shows warnings and errors only, the file every level the
// formatter lets through; with `verboseConsole` the terminal shows them too.
QMXKITBASE_EXPORT void QMXSetupLoggingWithFormatter(
    const QUrl& folder, const std::shared_ptr<QMLogFormatter>& formatter, bool verboseConsole = false);
QMXKITBASE_EXPORT void QMXSetupLoggingForConsoleWithFormatter(const std::shared_ptr<QMLogFormatter>& formatter);
