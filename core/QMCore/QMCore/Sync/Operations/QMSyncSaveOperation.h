#pragma once
// Writes what the engine's earlier operations changed in its context: a
// throttled save when the context has changes, nothing otherwise.

#include "QMCore/Sync/Operations/QMSyncOperation.h"

class QMSyncSaveOperation : public QMSyncOperation {
public:
    using QMSyncOperation::QMSyncOperation;

protected:
    void main() override;
};
