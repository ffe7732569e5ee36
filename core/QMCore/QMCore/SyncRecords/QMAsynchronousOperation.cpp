// Cancelling an asynchronous operation that finishes on request.
#include "QMCore/SyncRecords/QMAsynchronousOperation.h"

#include "QMCore/Logging/QMLog.h"

void QMAsynchronousOperation::cancel()
{
    QMLogVerbose("Cancelling a QMAsynchronousOperation: %@", QString::fromLatin1(typeName()));
    platform::Operation::cancel();
}
