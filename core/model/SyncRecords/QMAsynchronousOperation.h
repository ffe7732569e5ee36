#pragma once
// The base of operations that finish on request rather than when start
// returns: the running operation calls markFinished() from whatever thread
// its work ends on. Executing and finished are kept by the platform
// operation, behind its lock.

#include "qmcoremodel_export.h"
#include "platform/dispatch/Operation.h"

class QMCOREMODEL_EXPORT QMAsynchronousOperation : public platform::AsyncOperation {
public:
    // Executing is set by the platform when the operation starts; kept so
    // that subclasses read as the life cycle they follow.
    void markExecuting() { }
    // Clears executing and sets finished; later calls do nothing.
    void markFinished() { finish(); }

    // Logs "Cancelling a QMAsynchronousOperation: <type name>" (verbose),
    // then cancels; a running operation still finishes itself.
    void cancel();
    virtual const char* typeName() const { return "QMAsynchronousOperation"; }

protected:
    QMAsynchronousOperation() = default;
};
