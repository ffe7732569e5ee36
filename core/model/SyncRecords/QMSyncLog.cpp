// The sync log functions of contexts 101 and 102, written only while `dev_shouldShowSyncLogging` is
// on.
#include "core/model/SyncRecords/QMSyncLog.h"

#include "core/foundation/Preferences/QMPrefs.h"

// Decides whether a sync message is written, asking the developer switch before the log level. The
// array entry asks here before it formats; the warning entry does not.
bool QMSyncLogShouldLog(unsigned long flag)
{
    const QMPrefs* prefs = QMPrefs::sharedPrefs();
    // Missing preferences count as switched off.
    if (!prefs || !prefs->dev_shouldShowSyncLogging())
        return false;
    return QMLogIsEnabled(flag);
}

void qm_log_detail::syncLogArray(
    int32_t context, unsigned long flag, bool asynchronous, const char* format, const QVariantList& values)
{
    if (!QMSyncLogShouldLog(flag))
        return;
    QMLog(context, flag, asynchronous, QMLogFormatMessage(format, values));
}

void QMSyncLogWarnv(const QVariantList& arguments, const QString& format)
{
    // Named so that the bytes outlive the pointer taken from them below.
    const QByteArray utf8 = format.toUtf8();
    QMLog(QMSyncLogContext, QMLogFlagWarning, true, QMLogFormatMessage(utf8.constData(), arguments));
}
