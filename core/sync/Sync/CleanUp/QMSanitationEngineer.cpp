// The sanitation engineer: collecting orphaned metadata at every save while started, and what
// counts as an orphan.
#include "core/sync/Sync/CleanUp/QMSanitationEngineer.h"

#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Entry/QMEntryReference.h"
#include "core/entities/EntryContext/QMMusic.h"
#include "core/entities/EntryContext/QMUserActivity.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/model/Store/QMChangeNotification.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/objectstore/context/ManagedObject.h"
#include "platform/objectstore/store/SaveNotification.h"

#include <QSet>

using namespace platform;

namespace {

// In the order a save's orphans are looked for.
const QStringList& watchedEntityNames()
{
    // The names are compared exactly with an object's entity name. An entity needs both an entry
    // here and a branch in isOrphan: without the first its objects are not looked at, without the
    // second they are kept.
    static const QStringList names { QStringLiteral("Location"), QStringLiteral("Tag"), QStringLiteral("Weather"),
        QStringLiteral("Music"), QStringLiteral("UserActivity"), QStringLiteral("PhotoThumbnail"),
        QStringLiteral("RemoteMoment"), QStringLiteral("EntryReference"), QStringLiteral("RemoteEntry") };
    return names;
}

// Shared by isOrphan and the start-up clean-up, so both keep a tag for the same three reasons.
bool tagIsOrphan(QMTag& tag)
{
    return tag.entriesSet().isEmpty() && tag.booksSet().isEmpty() && tag.excludeBooksSet().isEmpty();
}

// The save's inserted and updated objects of exactly that entity, once each.
QSet<ManagedObject*> changedObjects(const QString& entityName, ManagedObjectContext& context)
{
    // A set of its own lets deleteOrphans delete from the context while walking it, and an object
    // listed twice is judged once.
    QSet<ManagedObject*> changed;
    for (const QList<ManagedObject*>& objects : { context.insertedObjects(), context.updatedObjects() }) {
        for (ManagedObject* object : objects) {
            if (object->entity()->name() == entityName)
                changed.insert(object);
        }
    }
    return changed;
}

// The tags an entry inserted in this save holds: none of them is an orphan,
// and asking such a tag would read every entry it has from the store (an
// import's tags have thousands, and every batch would read them again).
QSet<ManagedObject*> tagsOfInsertedEntries(ManagedObjectContext& context)
{
    QSet<ManagedObject*> tags;
    for (ManagedObject* object : context.insertedObjects()) {
        // An inserted entry that is already deleted again keeps no tag in use; its tags go through
        // the full orphan check.
        if (object->isDeleted() || object->entity()->name() != QLatin1String("Entry"))
            continue;
        for (ManagedObject* tag : object->objectsForKey(QMEntryRelationships::tags()))
            tags.insert(tag);
    }
    return tags;
}

void deleteOrphans(const QString& entityName, ManagedObjectContext& context)
{
    // The set is filled for tags alone; for the other entities it is empty and each changed object
    // is judged.
    const QSet<ManagedObject*> inUse
        = entityName == QLatin1String("Tag") ? tagsOfInsertedEntries(context) : QSet<ManagedObject*>();
    for (ManagedObject* object : changedObjects(entityName, context)) {
        // The set is asked first, so that isOrphan does not run for a tag already known to be in
        // use.
        if (!inUse.contains(object) && QMSanitationEngineer::isOrphan(object))
            context.deleteObject(object);
    }
}

void collectStaleTags(ManagedObjectContext& context)
{
    FetchRequest request = QMTag::fetchRequest();
    // The predicate looks at entries only; tagIsOrphan then checks the books. A tag with 0 entries
    // that one book excludes is fetched here but kept below.
    request.predicate = Expression::keyPath(QMTagRelationships::entries()).count().equalTo(0);
    const QMResult<FetchRequestResult> fetched = context.executeFetchRequest(request);
    // After a failed fetch nothing has been deleted, so the caller finds no changes and does not
    // save.
    if (!fetched) {
        QMLogWarn("SANITATION - Unable to clear out stale tags: %@", fetched.error().description());
        return;
    }
    for (QMTag* tag : objectsAs<QMTag>(fetched->objects)) {
        if (tagIsOrphan(*tag))
            context.deleteObject(tag);
    }
}

} // namespace

QMSanitationEngineer::~QMSanitationEngineer()
{
    // The observer's callback captures this, so it has to be gone before the members are.
    stopCollectingGarbage();
}

void QMSanitationEngineer::beginCollectingGarbage(PersistentStoreCoordinator& coordinator)
{
    std::lock_guard lock(m_mutex);
    if (m_collecting)
        return;
    // Set before the observer is registered, because collectGarbage ignores a save whose
    // coordinator differs from this one.
    m_coordinator = &coordinator;
    m_collecting = true;
    m_observer = NotificationCenter::defaultCenter().addObserver(ManagedObjectContextWillSaveNotification, nullptr,
        Executor {}, [this](const Notification& notification) { collectGarbage(notification); });

    // Held as a member so that stopCollectingGarbage can wait for the work queued on it.
    m_tagContext = std::make_unique<QMManagedObjectContext>(ManagedObjectContextConcurrencyType::PrivateQueue);
    m_tagContext->setPersistentStoreCoordinator(&coordinator);
    m_tagContext->setUndoManager(nullptr);
    ManagedObjectContext* context = m_tagContext.get();
    // The block holds a bare pointer, which stays valid because stopCollectingGarbage drains this
    // queue before it destroys the context.
    context->perform([context] {
        collectStaleTags(*context);
        if (context->hasChanges())
            saveIfPossible(*context);
    });
}

void QMSanitationEngineer::stopCollectingGarbage()
{
    std::lock_guard lock(m_mutex);
    // The observer goes first, then the queue is drained, then the context is destroyed. When
    // nothing was started, the token and the context are empty and this changes nothing.
    m_observer.reset();
    if (m_tagContext) {
        // The clean-up must not outlive the coordinator it was given.
        m_tagContext->performAndWait([] {});
        m_tagContext.reset();
    }
    m_collecting = false;
    m_coordinator = nullptr;
}

bool QMSanitationEngineer::isOrphan(ManagedObject* object)
{
    // Each branch tests the relationships that can still hold an object of that class. A location
    // needs all three to be empty: one with no entry but one visit is kept.
    if (auto* location = dynamic_cast<QMLocation*>(object))
        return location->entriesSet().isEmpty() && !location->attachment() && location->visitsSet().isEmpty();
    if (auto* tag = dynamic_cast<QMTag*>(object))
        return tagIsOrphan(*tag);
    if (auto* weather = dynamic_cast<QMWeather*>(object))
        return !weather->entry();
    if (auto* music = dynamic_cast<QMMusic*>(object))
        return !music->entry();
    if (auto* activity = dynamic_cast<QMUserActivity*>(object))
        return !activity->entry();
    if (auto* thumbnail = dynamic_cast<QMPhotoThumbnail*>(object))
        return !thumbnail->attachment();
    if (auto* moment = dynamic_cast<QMRemoteMoment*>(object))
        return !moment->entry();
    if (auto* reference = dynamic_cast<QMEntryReference*>(object))
        return !reference->referencingEntry();
    if (auto* remoteEntry = dynamic_cast<QMRemoteEntry*>(object))
        return !remoteEntry->entry();
    // A null pointer also ends up here, since every cast of null gives null, and so it counts as
    // no orphan.
    return false;
}

void QMSanitationEngineer::collectGarbage(const Notification& notification)
{
    // This handler must not lock m_mutex. stopCollectingGarbage holds it while it waits for the
    // tag clean-up, whose own save can lead here; locking would leave the two waiting for each
    // other. The coordinator is atomic for that reason and is read without the lock.
    ManagedObjectContext* context = managedObjectContext(notification);
    if (!context)
        return;
    // A save on another stack (a migration's, say) is none of ours.
    if (context->persistentStoreCoordinator() != m_coordinator.load())
        return;
    // The inserted and updated objects are read anew for each name, so a later name also sees what
    // the deletions for an earlier one changed.
    for (const QString& entityName : watchedEntityNames())
        deleteOrphans(entityName, *context);
}
