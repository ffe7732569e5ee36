#pragma once
// The base class of entities synced one record at a time: each is tied to
// the remote record that holds its server-side state.

#include "QMCore/Objects/QMManagedObject.h"

class QMRemoteRecord;

class QMSyncableManagedObject : public QMManagedObject {
public:
    static const QString& remoteRecordKey();
    QMRemoteRecord* remoteRecord();
    void setRemoteRecord(QMRemoteRecord* record);
};
