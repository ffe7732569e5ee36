// Cancelling an asynchronous operation that finishes on request.
#include "core/model/SyncRecords/QMAsynchronousOperation.h"

#include "core/foundation/Logging/QMLog.h"

void QMAsynchronousOperation::cancel()
{
    QMLogVerbose("Cancelling a QMAsynchronousOperation: %@", QString::fromLatin1(typeName()));
    platform::Operation::cancel();
}
