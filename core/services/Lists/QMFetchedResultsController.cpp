// The results controller interface: creation, the delegate, the result sort comparator and counts
// with sections.
#include "core/services/Lists/QMFetchedResultsController.h"

#include "core/services/Lists/QM_FROSXController.h"
#include "core/model/Store/QMManagedObjectContext.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/context/SortOrder.h"

// Holds what results controllers have in common, while fetching and listing are left to the
// concrete class that create() returns. The comparator is set up at once with no descriptors, so
// it can be called before any sort order is given. Counting and the search for objects inserted
// elsewhere are built on the virtual queries, so they work on whatever the concrete controller
// lists.
QMFetchedResultsController::QMFetchedResultsController()
{
    setupResultSortComparatorWithSortDescriptors({});
}

QMFetchedResultsController::~QMFetchedResultsController() = default;

std::shared_ptr<QMFetchedResultsController> QMFetchedResultsController::create(
    const platform::FetchRequest& fetchRequest, platform::ManagedObjectContext* context, const QString& sectionKeyPath,
    const QString& sectionNamePath, const QString& cacheName)
{
    return QM_FROSXController::create(fetchRequest, context, sectionKeyPath, sectionNamePath, cacheName);
}

// The flags are a snapshot of the slots filled at this moment, so a delegate should fill its slots
// before it is set. They stay as they are when the weakly held delegate dies, so delegate() still
// has to be checked for null. Passing null clears them.
void QMFetchedResultsController::setDelegate(const std::shared_ptr<QMFetchedResultsControllerDelegate>& delegate)
{
    m_delegate = delegate;
    m_delegateHasWillChangeContent = delegate && delegate->controllerWillChangeContent;
    m_delegateHasDidChangeContent = delegate && delegate->controllerDidChangeContent;
    m_delegateHasAppliedChanges = delegate && delegate->controllerAppliedChanges;
}

void QMFetchedResultsController::setupResultSortComparatorWithSortDescriptors(
    const QList<platform::SortDescriptor>& sortDescriptors)
{
    m_resultsAreSorted = !sortDescriptors.isEmpty();
    if (!m_resultsAreSorted) {
        m_resultSortComparator = [](platform::ManagedObject*, platform::ManagedObject*) { return 0; };
        return;
    }
    // The descriptors are captured by value, so the comparator stays valid after the caller's list
    // is gone.
    m_resultSortComparator = [sortDescriptors](platform::ManagedObject* a, platform::ManagedObject* b) {
        return platform::compareBySortDescriptors(a, b, sortDescriptors);
    };
}

qint64 QMFetchedResultsController::countOfResultsWithSections(bool withSections) const
{
    const QList<SectionInfo> infos = frcSections();
    qint64 count = 0;
    for (const SectionInfo& info : infos)
        count += info->numberOfObjects();
    // With section rows, sections of 3 and 2 objects count as 5 + 2 = 7. Without a section key
    // path the answer stays 5, even when sections are asked for.
    if (withSections && !sectionKeyPath().isEmpty())
        count += infos.size();
    return count;
}

void QMFetchedResultsController::fetchInsertedObjectsFromExternalChange()
{
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context)
        return;
    QSet<platform::ManagedObjectID> listed;
    platform::PersistentStoreCoordinator* coordinator = nullptr;
    // The listed objects belong to the context, so their identifiers are gathered on its queue.
    // Identifiers, unlike the objects, may then be used on another thread.
    context->performAndWait([&] {
        for (const QMFetchedResultsItem& item : results()) {
            if (item.object())
                listed.insert(item.object()->objectID());
        }
        coordinator = context->persistentStoreCoordinator();
    });
    if (!coordinator)
        return;
    platform::FetchRequest request = fetchRequest();
    // Only identifiers are needed to find what is absent from the list, and with batching off they
    // are read in one go.
    request.resultType = platform::FetchRequestResultType::ManagedObjectIDs;
    request.fetchBatchSize = 0;
    platform::DispatchQueue::global().async([request, listed, coordinator, ref = context->weakRef()] {
        // Pinned while working, so the context and its store stay.
        platform::ManagedObjectContext::WeakRef::Lock target = ref.lock();
        if (!target)
            return;
        // A separate context on the same coordinator runs the fetch, so the controller's own queue
        // is not kept busy by it.
        QMManagedObjectContext reader(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
        reader.setPersistentStoreCoordinator(coordinator);
        QVariantList inserted;
        reader.performAndWait([&] {
            const QMResult<platform::FetchRequestResult> found = reader.executeFetchRequest(request);
            if (!found)
                return; // nothing to merge
            for (const platform::ManagedObjectID& id : found->objectIDs) {
                if (!listed.contains(id))
                    inserted.append(QVariant::fromValue(id));
            }
        });
        if (inserted.isEmpty())
            return;
        platform::ManagedObjectContext* controllerContext = target.get();
        const QVariantMap changes { { platform::NSInsertedObjectsKey, inserted } };
        // Presents the identifiers as if another context had just saved them as insertions; the
        // merge must run on the queue of the context that receives it.
        controllerContext->perform([controllerContext, changes] {
            controllerContext->mergeChangesFromContextDidSaveNotification(
                platform::Notification { platform::ManagedObjectContextDidSaveNotification, nullptr, changes });
        });
    });
}
