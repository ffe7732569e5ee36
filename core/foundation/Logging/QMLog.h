#pragma once
// The log functions of the core. Every message goes through QMLog to the
// logging framework with level mask 31; the default formatter's level is the
// only filter. Error messages are written synchronously (the call returns
// after the loggers wrote the line), all others asynchronously.
//
//   QMLogError("Defaults plist at path (%@) does not exist or is not a plist.", path);
//   QMLogWarnWithArguments("Property (%@) does not exist", QVariantList{name});
//
// Formats are literals (see QMLogArgument.h); run-time text is always an
// argument. The families below format nothing when the default formatter's
// level does not admit their flag.

#include "qmcorefoundation_export.h"
#include "core/foundation/Logging/QMLogArgument.h"
#include "core/foundation/Logging/QMLogFormatter.h"

#include <QString>
#include <QVariantList>

#include <cstdarg>
#include <cstdint>

// Log contexts.
inline constexpr int32_t QMLogContext = 100;
inline constexpr int32_t QMSyncLogContext = 101;
inline constexpr int32_t QMSync2LogContext = 102;
inline constexpr int32_t QMLocationLogContext = 104;

// Level flags and the masks in use.
enum QMLogFlag : unsigned long {
    QMLogFlagError = 1,
    QMLogFlagWarning = 2,
    QMLogFlagInfo = 4,
    QMLogFlagDebug = 8,
    QMLogFlagVerbose = 16,
};
inline constexpr unsigned long QMLogLevelDefault = 7;
inline constexpr unsigned long QMLogLevelAll = 31;

// The entry point. In this C-variadic form "%@" takes a NUL-terminated UTF-8
// `const char*`; the arguments must match the format exactly, as with printf.
QMCOREFOUNDATION_EXPORT void QMLog(int32_t context, unsigned long flag, bool asynchronous, const char* format, ...);
QMCOREFOUNDATION_EXPORT void QMLogv(
    int32_t context, unsigned long flag, bool asynchronous, const char* format, va_list arguments);
// An already formatted message.
QMCOREFOUNDATION_EXPORT void QMLog(int32_t context, unsigned long flag, bool asynchronous, const QString& message);

// True when the default formatter's level admits `flag`.
QMCOREFOUNDATION_EXPORT bool QMLogIsEnabled(unsigned long flag);

namespace qm_log_detail {

template <typename... Args>
void logValues(int32_t context, unsigned long flag, bool asynchronous, const char* format, const Args&... values)
{
    if (!QMLogIsEnabled(flag))
        return;
    QMLog(context, flag, asynchronous, QMLogFormatValues(format, values...));
}

QMCOREFOUNDATION_EXPORT void logArray(
    int32_t context, unsigned long flag, bool asynchronous, const char* format, const QVariantList& values);

} // namespace qm_log_detail

#define QM_DECLARE_VARIADIC_LOG_FUNCTION(name, context, flag, asynchronous)                                            \
    template <typename... Args>                                                                                        \
    inline void name(QMLogFormatString<std::type_identity_t<Args>...> format, const Args&... values)                   \
    {                                                                                                                  \
        qm_log_detail::logValues(context, flag, asynchronous, format.text(), values...);                               \
    }

#define QM_DECLARE_ARRAY_LOG_FUNCTION(name, context, flag, asynchronous)                                               \
    inline void name(QMLogFormatLiteral format, const QVariantList& values)                                            \
    {                                                                                                                  \
        qm_log_detail::logArray(context, flag, asynchronous, format.text(), values);                                   \
    }

// Core context (100).
QM_DECLARE_VARIADIC_LOG_FUNCTION(QMLogError, QMLogContext, QMLogFlagError, false)
QM_DECLARE_VARIADIC_LOG_FUNCTION(QMLogWarn, QMLogContext, QMLogFlagWarning, true)
QM_DECLARE_VARIADIC_LOG_FUNCTION(QMLogInfo, QMLogContext, QMLogFlagInfo, true)
QM_DECLARE_VARIADIC_LOG_FUNCTION(QMLogDebug, QMLogContext, QMLogFlagDebug, true)
QM_DECLARE_VARIADIC_LOG_FUNCTION(QMLogVerbose, QMLogContext, QMLogFlagVerbose, true)
QM_DECLARE_ARRAY_LOG_FUNCTION(QMLogErrorWithArguments, QMLogContext, QMLogFlagError, false)
QM_DECLARE_ARRAY_LOG_FUNCTION(QMLogWarnWithArguments, QMLogContext, QMLogFlagWarning, true)
QM_DECLARE_ARRAY_LOG_FUNCTION(QMLogInfoWithArguments, QMLogContext, QMLogFlagInfo, true)
QM_DECLARE_ARRAY_LOG_FUNCTION(QMLogDebugWithArguments, QMLogContext, QMLogFlagDebug, true)
QM_DECLARE_ARRAY_LOG_FUNCTION(QMLogVerboseWithArguments, QMLogContext, QMLogFlagVerbose, true)

// Debug flag in the core context, written synchronously.
QM_DECLARE_VARIADIC_LOG_FUNCTION(DLog, QMLogContext, QMLogFlagDebug, false)

// Sync context (101). These write whenever the level admits them; the sync
// engine's switch-guarded functions are in SyncRecords/QMSyncLog.h.
QM_DECLARE_VARIADIC_LOG_FUNCTION(QMSyncLogError, QMSyncLogContext, QMLogFlagError, false)
QM_DECLARE_VARIADIC_LOG_FUNCTION(QMSyncLogWarn, QMSyncLogContext, QMLogFlagWarning, true)
QM_DECLARE_VARIADIC_LOG_FUNCTION(QMSyncLogInfo, QMSyncLogContext, QMLogFlagInfo, true)
QM_DECLARE_VARIADIC_LOG_FUNCTION(QMSyncLogDebug, QMSyncLogContext, QMLogFlagDebug, true)
QM_DECLARE_VARIADIC_LOG_FUNCTION(QMSyncLogVerbose, QMSyncLogContext, QMLogFlagVerbose, true)

// Location context (104), argument-array form only.
QM_DECLARE_ARRAY_LOG_FUNCTION(QMLocationLogError, QMLocationLogContext, QMLogFlagError, false)
QM_DECLARE_ARRAY_LOG_FUNCTION(QMLocationLogWarn, QMLocationLogContext, QMLogFlagWarning, true)
QM_DECLARE_ARRAY_LOG_FUNCTION(QMLocationLogInfo, QMLocationLogContext, QMLogFlagInfo, true)
QM_DECLARE_ARRAY_LOG_FUNCTION(QMLocationLogDebug, QMLocationLogContext, QMLogFlagDebug, true)
QM_DECLARE_ARRAY_LOG_FUNCTION(QMLocationLogVerbose, QMLocationLogContext, QMLogFlagVerbose, true)
