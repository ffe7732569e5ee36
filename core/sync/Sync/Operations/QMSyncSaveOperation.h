#pragma once
// Writes what the engine's earlier operations changed in its context: a
// throttled save when the context has changes, nothing otherwise.

#include "qmcoresync_export.h"
#include "core/sync/Sync/Operations/QMSyncOperation.h"

class QMCORESYNC_TESTING_EXPORT QMSyncSaveOperation : public QMSyncOperation {
public:
    using QMSyncOperation::QMSyncOperation;

protected:
    void main() override;
};
