#pragma once
// The sync engine's log functions: the sync context (101) and the second sync
// context (102), written only while the developer switch
// `dev_shouldShowSyncLogging` of the core preferences is on and the default
// formatter's level admits the flag. When either says no, the arguments are
// not even formatted. Errors are written synchronously, the rest
// asynchronously.
//
// The unguarded variadic functions of context 101 (QMSyncLogError, …) are in
// QMLog.h; these carry the names QMSyncEngineLog… (101) and QMSync2Log… (102).

#include "qmcoremodel_export.h"
#include "core/foundation/Logging/QMLog.h"

// True when developer sync logging is on and the default formatter's level
// has `flag`. Read on every call, so a change applies to the next message.
QMCOREMODEL_EXPORT bool QMSyncLogShouldLog(unsigned long flag);

// The single entry of sync warnings: `format` filled with `arguments` in
// order (printf-style, "%@" for texts and errors) goes to QMLog as a
// warning of the sync context (101), asynchronously. It checks nothing: the
// caller asks QMSyncLogShouldLog(QMLogFlagWarning) first, and matches the
// placeholders to the arguments.
QMCOREMODEL_EXPORT void QMSyncLogWarnv(const QVariantList& arguments, const QString& format);

namespace qm_log_detail {

template <typename... Args>
void syncLogValues(int32_t context, unsigned long flag, bool asynchronous, const char* format, const Args&... values)
{
    if (!QMSyncLogShouldLog(flag))
        return;
    QMLog(context, flag, asynchronous, QMLogFormatValues(format, values...));
}

QMCOREMODEL_EXPORT void syncLogArray(
    int32_t context, unsigned long flag, bool asynchronous, const char* format, const QVariantList& values);

} // namespace qm_log_detail

#define QM_DECLARE_GUARDED_SYNC_LOG_FUNCTIONS(name, context, flag, asynchronous)                                       \
    template <typename... Args>                                                                                        \
    inline void name(QMLogFormatString<std::type_identity_t<Args>...> format, const Args&... values)                   \
    {                                                                                                                  \
        qm_log_detail::syncLogValues(context, flag, asynchronous, format.text(), values...);                           \
    }                                                                                                                  \
    inline void name##WithArguments(QMLogFormatLiteral format, const QVariantList& values)                             \
    {                                                                                                                  \
        qm_log_detail::syncLogArray(context, flag, asynchronous, format.text(), values);                               \
    }

QM_DECLARE_GUARDED_SYNC_LOG_FUNCTIONS(QMSyncEngineLogError, QMSyncLogContext, QMLogFlagError, false)
QM_DECLARE_GUARDED_SYNC_LOG_FUNCTIONS(QMSyncEngineLogWarn, QMSyncLogContext, QMLogFlagWarning, true)
QM_DECLARE_GUARDED_SYNC_LOG_FUNCTIONS(QMSyncEngineLogInfo, QMSyncLogContext, QMLogFlagInfo, true)
QM_DECLARE_GUARDED_SYNC_LOG_FUNCTIONS(QMSyncEngineLogDebug, QMSyncLogContext, QMLogFlagDebug, true)
QM_DECLARE_GUARDED_SYNC_LOG_FUNCTIONS(QMSyncEngineLogVerbose, QMSyncLogContext, QMLogFlagVerbose, true)

QM_DECLARE_GUARDED_SYNC_LOG_FUNCTIONS(QMSync2LogError, QMSync2LogContext, QMLogFlagError, false)
QM_DECLARE_GUARDED_SYNC_LOG_FUNCTIONS(QMSync2LogWarn, QMSync2LogContext, QMLogFlagWarning, true)
QM_DECLARE_GUARDED_SYNC_LOG_FUNCTIONS(QMSync2LogInfo, QMSync2LogContext, QMLogFlagInfo, true)
QM_DECLARE_GUARDED_SYNC_LOG_FUNCTIONS(QMSync2LogDebug, QMSync2LogContext, QMLogFlagDebug, true)
QM_DECLARE_GUARDED_SYNC_LOG_FUNCTIONS(QMSync2LogVerbose, QMSync2LogContext, QMLogFlagVerbose, true)
