#pragma once
// The base class of entities synced one record at a time: each is tied to
// the remote record that holds its server-side state.
//
// Outside contexts that make automated changes (QMContextMarks.h): a save
// that changes anything but the user-edit date, the remote record and the
// type's ignored keys stamps the user-edit date with now (types without an
// edit-date key stamp nothing), and deleting an object that was synced (its
// remote record has a client and a sync identifier) leaves a
// QMSyncTombstone for the record syncer, one per client identifier.

#include "qmcoremodel_export.h"
#include "core/model/ManagedObjects/QMManagedObject.h"

#include <QSet>

class QMRemoteRecord;

class QMCOREMODEL_EXPORT QMSyncableManagedObject : public QMManagedObject {
public:
    static const QString& remoteRecordKey();
    QMRemoteRecord* remoteRecord();
    void setRemoteRecord(QMRemoteRecord* record);

    void willSave() override;
    void prepareForDeletion() override;

protected:
    // The attribute holding the time of the user's last edit; empty: none.
    virtual const QString& editDateKeyPath() const;
    // Keys whose changes are not the user's edits; none by default.
    virtual QSet<QString> editDateIgnoredKeys() const { return {}; }
};
