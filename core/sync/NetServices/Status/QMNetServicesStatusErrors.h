/*
 * Answers, for one status value, which known error it carries: one of a list of sync codes, one
 * URL error code, or the two cases built on these, no connection and a missing key. Each test is
 * false for a status that holds no error, so callers need not check the kind first.
 */
#pragma once
// The error tests the status texts choose by.

#include "core/sync/NetServices/Status/QMNetServicesStatusValue.h"
#include "core/sync/NetServices/Sessions/QMURLSession.h"
#include "core/model/SyncRecords/QMSyncError.h"

#include <initializer_list>

namespace status_texts {

using Status = QMNetServicesStatusValue;
using Kind = Status::Kind;

inline bool hasSyncCode(const Status& status, std::initializer_list<QMSyncError> codes)
{
    if (!status.errorValue())
        return false;
    for (const QMSyncError code : codes) {
        if (QMSyncErrorIs(*status.errorValue(), code))
            return true;
    }
    return false;
}

inline bool isURLError(const Status& status, QMURLErrorCode code)
{
    return status.errorValue() && status.errorValue()->is(QMURLErrorDomain, code);
}

inline bool isNoConnection(const Status& status)
{
    return isURLError(status, QMURLErrorNotConnectedToInternet);
}

inline bool needsEncryptionKey(const Status& status)
{
    return hasSyncCode(status, { QMSyncError::encryptionKeyNotFound, QMSyncError::masterKeyRequired });
}

} // namespace status_texts
