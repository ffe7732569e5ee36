#pragma once
// Points one key path of many stored objects at one object, off the
// caller's queue: on a private context of the objects' coordinator, a batch
// of saveInterval() objects at a time, each batch saved, one update at a
// time process-wide.

#include "qmcoremodel_export.h"
#include "platform/objectstore/context/ManagedObject.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QMCOREMODEL_EXPORT QMModelBatchUpdater : public std::enable_shared_from_this<QMModelBatchUpdater> {
public:
    // `objects` of one context; `objectToSet` of the same context or none.
    // Call on that context's queue.
    static std::shared_ptr<QMModelBatchUpdater> initWithObjects(
        const QList<platform::ManagedObject*>& objects, const QString& keyPath, platform::ManagedObject* objectToSet);

    // A newly inserted object to set is saved first (when its context can
    // save); then the update is queued. `completion` (may be empty) runs on
    // the updater's queue once every batch has been saved or a save failed
    // (logged). The updater keeps itself alive until then.
    void performBatchUpdates(std::function<void()> completion = {});

    // Objects per saved batch.
    static int saveInterval() { return 500; }

private:
    QMModelBatchUpdater() = default;
    void run(const std::function<void()>& completion);

    platform::PersistentStoreCoordinator* m_coordinator = nullptr;
    QList<platform::ManagedObjectID> m_objectIDs;
    QString m_keyPath;
    platform::ManagedObject* m_objectToSet = nullptr;
    platform::ManagedObjectID m_objectToSetID;
};
