// An entry list's attachments as one flat array in the list's order, refetched when criteria or
// entries change.
#include "core/services/Lists/QMMediaResultsController.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/services/Lists/QMFetchedResultsChange.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/model/Store/QMChangeNotification.h"
#include "core/model/Store/QMPredicateRelationship.h"

#include "_QMAttachment.h"
#include "_QMEntry.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/predicate/Expression.h"

#include <algorithm>

using platform::Expression;
using platform::Predicate;

namespace {

// Batch size handed to the fetch request; updateFetchedMedia still goes through the whole result,
// so it does not limit the list.
constexpr int kMediaFetchBatchSize = 30;

// False for null as well, since dynamic_cast of a null pointer gives null; objects of classes
// derived from QMAttachment count.
bool mediaIsAttachment(platform::ManagedObject* object)
{
    return dynamic_cast<QMAttachment*>(object) != nullptr;
}

} // namespace

// Setup happens here and not in the constructor because setFilter uses weak_from_this, which stays
// empty until make_shared has finished. The first fetch is not announced: no delegate can have
// been set yet.
std::shared_ptr<QMMediaResultsController> QMMediaResultsController::create(
    std::shared_ptr<QMFilteredEntriesResultsController> filter)
{
    auto controller = std::make_shared<QMMediaResultsController>(Passkey());
    controller->setFilter(std::move(filter));
    controller->updateFetchedMedia();
    return controller;
}

QMMediaResultsController::QMMediaResultsController(Passkey) { }

QMMediaResultsController::~QMMediaResultsController()
{
    m_tokens.clear();
}

// Changes what is observed but does not refetch: until updateFetchedMedia or an observed
// notification runs, the array still holds the previous list's attachments. Dropping the old
// tokens comes before the null check, so a null list ends the old observations too.
void QMMediaResultsController::setFilter(std::shared_ptr<QMFilteredEntriesResultsController> filter)
{
    m_tokens.clear();
    m_filter = std::move(filter);
    if (!m_filter)
        return;
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // The handlers are held through tokens this object owns, so they take a weak pointer; a shared
    // one would make the controller keep itself alive.
    const std::weak_ptr<QMMediaResultsController> weak = weak_from_this();
    if (m_filter->criteria()) {
        m_tokens.push_back(center.addObserver(QMFilteredEntriesCriteriaChangedNotification, m_filter->criteria().get(),
            {}, [weak](const platform::Notification&) {
                if (auto self = weak.lock())
                    self->filterChanged();
            }));
    }
    m_tokens.push_back(center.addObserver(QMFilteredEntriesAppliedChangesNotification, m_filter.get(), {},
        [weak](const platform::Notification& notification) {
            if (auto self = weak.lock())
                self->matchingEntriesChanged(notification);
        }));
    if (platform::ManagedObjectContext* context = m_filter->context()) {
        m_tokens.push_back(center.addObserver(platform::ManagedObjectContextObjectsDidChangeNotification, context, {},
            [weak](const platform::Notification& notification) {
                if (auto self = weak.lock())
                    self->objectsChanged(notification);
            }));
    }
}

qsizetype QMMediaResultsController::numberOfAttachments() const
{
    return m_fetchedAttachments ? m_fetchedAttachments->size() : 0;
}

QMAttachment* QMMediaResultsController::attachmentAtIndex(qsizetype index) const
{
    // The assertion is gone in release builds, so the caller has to keep the index in range. After
    // a failed fetch the count is 0 and no index is valid.
    Q_ASSERT(index >= 0 && index < numberOfAttachments());
    return m_fetchedAttachments->at(index);
}

// Compares pointers one by one, so the attachment must be the object from the list's own context.
qsizetype QMMediaResultsController::indexOfAttachment(QMAttachment* attachment) const
{
    return m_fetchedAttachments ? m_fetchedAttachments->indexOf(attachment) : -1;
}

// Rebuilds the whole array and leaves telling the delegate to the caller. Without a list, context
// or criteria the result is no array, which fetchedAttachments() keeps apart from an empty one.
void QMMediaResultsController::updateFetchedMedia()
{
    platform::ManagedObjectContext* context = m_filter ? m_filter->context() : nullptr;
    const std::shared_ptr<QMFilteredEntriesCriteria> criteria = m_filter ? m_filter->criteria() : nullptr;
    if (!context || !criteria) {
        m_fetchedAttachments = std::nullopt;
        return;
    }
    // The flagged kinds are alternatives: with the audio and photo flags set, an attachment passes
    // when its entity name is that of QMAudio or that of QMPhoto.
    QList<Predicate> kinds;
    const auto kind = [](const QString& entityName) {
        return Expression::keyPath(QMAttachmentAttributes::qm_entityName()).equalTo(Expression::constant(entityName));
    };
    if (criteria->hasAudio())
        kinds.append(kind(QMAudio::entityName()));
    if (criteria->hasVideo())
        kinds.append(kind(QMVideo::entityName()));
    if (criteria->hasPhoto())
        kinds.append(kind(QMPhoto::entityName()));
    if (criteria->hasPDF())
        kinds.append(kind(QMPDFAttachment::entityName()));
    // Without flags a single true alternative lets every kind through the same combined predicate
    // below.
    if (kinds.isEmpty())
        kinds.append(Predicate::truePredicate());

    // The criteria's predicate is written for entries, so it is applied through the attachment's
    // entry relationship. Attachments without an entry are ruled out first.
    const Predicate predicate
        = Expression::keyPath(QMAttachmentRelationships::entry()).notEqualTo(Expression::constant(QVariant()))
        && predicateForRelationshipWithPrefix(criteria->predicate(), QMAttachmentRelationships::entry())
        && Predicate::orPredicate(kinds);
    platform::FetchRequest request = QMAttachment::fetchRequest();
    request.predicate = predicate;
    // Only the entry date follows the list's direction. In a newest-first list the later entry's
    // attachments come first, yet within that entry order 0 still precedes order 1.
    request.sortDescriptors = { platform::SortDescriptor { QMAttachmentRelationships::entry() + QStringLiteral(".")
                                        + QMEntryAttributes::creationDate(),
                                    criteria->sortAscending() },
        platform::SortDescriptor { QMAttachmentAttributes::orderInEntry(), true } };
    request.fetchBatchSize = kMediaFetchBatchSize;
    const QMResult<platform::FetchRequestResult> fetched = context->executeFetchRequest(request);
    // A failed fetch drops the previous array, so stale attachments are not shown as current ones.
    if (!fetched.ok()) {
        m_fetchedAttachments = std::nullopt;
        return;
    }
    QList<QMAttachment*> attachments;
    for (platform::ManagedObject* object : fetched->objects) {
        if (auto* attachment = dynamic_cast<QMAttachment*>(object))
            attachments.append(attachment);
    }
    m_fetchedAttachments = attachments;
}

void QMMediaResultsController::didChange()
{
    if (m_delegate)
        m_delegate->mediaDataSourceDidChange(*this);
}

// The refetch comes first because the delegate reads the new array from inside its call.
void QMMediaResultsController::filterChanged()
{
    updateFetchedMedia();
    didChange();
}

void QMMediaResultsController::matchingEntriesChanged(const platform::Notification& notification)
{
    // A notification without this key yields an empty list, which counts as no reordering and
    // causes no refetch.
    const QList<QMFetchedResultsChange> changes
        = notification.userInfo.value(QMFilteredEntriesAppliedChangesInfoKey).value<QList<QMFetchedResultsChange>>();
    // Typing in an entry only updates it: its media stay as they are.
    const bool reordered = std::any_of(changes.begin(), changes.end(),
        [](const QMFetchedResultsChange& change) { return change.type != QMFetchedResultsChangeUpdate; });
    platform::ManagedObjectContext* context = m_filter ? m_filter->context() : nullptr;
    if (!reordered || !context)
        return;
    const std::weak_ptr<QMMediaResultsController> weak = weak_from_this();
    // The refetch is handed to the context's queue. The controller may be gone by the time it
    // runs, hence the weak pointer.
    context->perform([weak] {
        if (auto self = weak.lock()) {
            self->updateFetchedMedia();
            self->didChange();
        }
    });
}

// Decides whether a context change can affect the list, in three steps: inserted (and, if asked
// for, updated) attachments, then updated ones whose entry changed, then deleted ones. One hit is
// enough for a refetch and a delegate call.
void QMMediaResultsController::objectsChanged(const platform::Notification& notification)
{
    const QSet<platform::ManagedObject*> updated
        = updatedManagedObjects(notification) + refreshedManagedObjects(notification);
    m_changedAttachments.clear();
    bool involvesAttachments = false;
    QSet<platform::ManagedObject*> candidates = insertedManagedObjects(notification);
    if (m_notifyForChangedAttachments)
        candidates += updated;
    for (platform::ManagedObject* object : candidates) {
        if (!mediaIsAttachment(object))
            continue;
        involvesAttachments = true;
        // Inserted attachments trigger the refetch but are not reported as changed unless they are
        // also among the updated ones. The static_cast relies on the mediaIsAttachment check
        // above.
        if (updated.contains(object))
            m_changedAttachments.append(static_cast<QMAttachment*>(object));
    }
    // Whether or not changes are reported, an attachment given another entry
    // (or one inserted first and given its entry later) may join or leave
    // the list.
    if (!involvesAttachments) {
        // With m_notifyForChangedAttachments off, a new caption or the like is ignored here; only
        // a change of the entry relationship counts.
        for (platform::ManagedObject* object : updated) {
            if (mediaIsAttachment(object)
                && object->changedValuesForCurrentEvent().contains(QMAttachmentRelationships::entry())) {
                involvesAttachments = true;
                break;
            }
        }
    }
    // Deleted objects have left the context: they are known by ID only.
    const QList<platform::ManagedObjectID> attachmentIDs
        = managedObjectIDsOfEntity(notification, QMAttachment::entityName());
    for (const platform::ManagedObjectID& id : deletedObjectIDs(notification))
        involvesAttachments = involvesAttachments || attachmentIDs.contains(id);
    if (!involvesAttachments)
        return;
    updateFetchedMedia();
    didChange();
}
