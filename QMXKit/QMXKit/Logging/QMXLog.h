#pragma once
// The kit's log functions: the application's own context 300 ("App"),
// registered when the kit is loaded. Errors are written synchronously, the
// other levels asynchronously; the default formatter's level decides what is
// written. Formats follow QMLog.h.

#include "qmxkitbase_export.h"
#include "core/foundation/Logging/QMLog.h"

inline constexpr int32_t QMXLogContext = 300;

QM_DECLARE_VARIADIC_LOG_FUNCTION(QMXLogError, QMXLogContext, QMLogFlagError, false)
QM_DECLARE_VARIADIC_LOG_FUNCTION(QMXLogWarn, QMXLogContext, QMLogFlagWarning, true)
QM_DECLARE_VARIADIC_LOG_FUNCTION(QMXLogInfo, QMXLogContext, QMLogFlagInfo, true)
QM_DECLARE_VARIADIC_LOG_FUNCTION(QMXLogDebug, QMXLogContext, QMLogFlagDebug, true)
QM_DECLARE_VARIADIC_LOG_FUNCTION(QMXLogVerbose, QMXLogContext, QMLogFlagVerbose, true)

// Kept for callers of the old system-log switch; does nothing.
QMXKITBASE_EXPORT void QMXLogNSLOG();
