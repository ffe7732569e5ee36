// Pointing one key path of many stored objects at one object in saved batches on a private context.
#include "core/model/SyncRecords/QMModelBatchUpdater.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMManagedObjectContext.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

namespace {

// Moves an update from the caller's context to a private one by carrying object identifiers
// instead of objects. initWithObjects collects the identifiers and the coordinator,
// performBatchUpdates settles the target's identifier on the caller's side, and run does the
// writing on this serial queue. Because run blocks until its context is done, a second updater's
// work starts only after the first has finished.
const platform::DispatchQueue& batchUpdaterQueue()
{
    static const platform::DispatchQueue queue
        = platform::DispatchQueue::serial(QStringLiteral("com.fernwright.quillmark.QMModelBatchUpdater"));
    return queue;
}

} // namespace

std::shared_ptr<QMModelBatchUpdater> QMModelBatchUpdater::initWithObjects(
    const QList<platform::ManagedObject*>& objects, const QString& keyPath, platform::ManagedObject* objectToSet)
{
    std::shared_ptr<QMModelBatchUpdater> updater(new QMModelBatchUpdater());
    updater->m_keyPath = keyPath;
    updater->m_objectToSet = objectToSet;
    for (platform::ManagedObject* object : objects) {
        if (!object)
            continue;
        // The first object that has a context supplies the coordinator for the whole update.
        if (!updater->m_coordinator && object->managedObjectContext())
            updater->m_coordinator = object->managedObjectContext()->persistentStoreCoordinator();
        updater->m_objectIDs.append(object->objectID());
    }
    return updater;
}

void QMModelBatchUpdater::performBatchUpdates(std::function<void()> completion)
{
    if (m_objectToSet) {
        // An inserted object that was never saved has only a temporary identifier, which another
        // context could not resolve to a stored row.
        if (m_objectToSet->isInserted() && m_objectToSet->managedObjectContext())
            saveIfPossible(*m_objectToSet->managedObjectContext());
        // After that save the object has its permanent identifier.
        m_objectToSetID = m_objectToSet->objectID();
        // From here on only the identifier is used, so the queued work never touches an object of
        // the caller's context. A repeated call skips this block and reuses the stored identifier.
        m_objectToSet = nullptr;
    }
    std::shared_ptr<QMModelBatchUpdater> self = shared_from_this();
    batchUpdaterQueue().async([self, completion = std::move(completion)] { self->run(completion); });
}

void QMModelBatchUpdater::run(const std::function<void()>& completion)
{
    // With no coordinator or no objects the writing is skipped, but the completion below still
    // runs.
    if (m_coordinator && !m_objectIDs.isEmpty()) {
        QMManagedObjectContext context(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
        context.setPersistentStoreCoordinator(m_coordinator);
        context.setMergePolicy(platform::MergePolicy::MergeByPropertyObjectTrump);
        context.performAndWait([&] {
            // Without a target the value written is a null object pointer.
            platform::ManagedObject* target
                = m_objectToSetID.isValid() ? context.objectWithID(m_objectToSetID) : nullptr;
            const QVariant value = QVariant::fromValue<platform::ManagedObject*>(target);
            // With 1200 objects and an interval of 500 the batches are 0 to 499, 500 to 999 and
            // 1000 to 1199.
            for (qsizetype start = 0; start < m_objectIDs.size(); start += saveInterval()) {
                const qsizetype end = std::min<qsizetype>(start + saveInterval(), m_objectIDs.size());
                for (qsizetype i = start; i < end; ++i) {
                    if (platform::ManagedObject* object = context.objectWithID(m_objectIDs.at(i)))
                        object->setValueForKey(m_keyPath, value);
                }
                if (QMStatus saved = context.save(); !saved) {
                    QMLogError("Error saving batch update of %@: %@", m_keyPath, saved.error().description());
                    // Leaves only the lambda: later batches are dropped, earlier ones stay saved,
                    // and the completion still runs without being told of the failure.
                    return;
                }
            }
        });
    }
    if (completion)
        completion();
}
