// The message and sync debug line of a lenient field's absorbed error.
#include "core/model/SyncRecords/Coding/Lenient.h"

#include "core/model/SyncRecords/QMSyncLog.h"

QString qm_lenient_detail::absorbedErrorMessage(const QMJSONCodingError& error)
{
    return QStringLiteral("Expected ") + error.typeName + QStringLiteral(" at path [")
        + QMJSONCodingPathText(error.codingPath) + QStringLiteral("]: ") + error.description();
}

void qm_lenient_detail::logAbsorbedError(const QMJSONCodingError& error)
{
    if (!QMSyncLogShouldLog(QMLogFlagDebug))
        return;
    QMSyncLogDebug("%@", absorbedErrorMessage(error));
}
