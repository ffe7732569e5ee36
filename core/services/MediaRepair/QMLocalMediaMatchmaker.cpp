// Repairing photos and videos without data from the photo library asset taken in the same second.
#include "core/services/MediaRepair/QMLocalMediaMatchmaker.h"

#include "core/services/Analytics/QMEventTrackingManager.h"
#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/PhotoLibrary/QMPHAssetDownloadOperation.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/foundation/Scheduling/QMDispatchAfter.h"

#include "platform/dispatch/DispatchGroup.h"
#include "platform/dispatch/DispatchQueue.h"

namespace {

// The import used when no other is injected. It returns the ID and not the object, so that the
// caller can load the attachment on the context's queue.
QMResult<platform::ManagedObjectID> importAssetWithDownloadOperation(
    const platform::PhotoAsset& asset, platform::ManagedObjectContext& context, const platform::PhotoLibrary& library)
{
    auto operation = std::make_shared<QMPHAssetDownloadOperation>(asset, &context, library);
    // A new attachment, never one that already names the asset.
    operation->setAlwaysCreateNewAttachment(true);
    // The error and the ID are read as soon as this returns, so the operation has to be finished
    // by then.
    runAsync(operation);
    const std::optional<QMError> error = operation->error();
    const std::optional<platform::ManagedObjectID> objectID = operation->attachmentObjectID();
    // Success needs both an ID and no error. An operation that ends with neither is logged with
    // "nil" and reported as assetDownloadOperationErrorUnknown.
    if (!error && objectID)
        return *objectID;
    QMLogError("%@",
        QStringLiteral("[Local Media Matchmaker] Error with QMPHAssetDownloadOperation: ")
            + (error ? error->description() : QStringLiteral("nil")));
    return error ? *error : QMMatchmakerErrorMake(QMMatchmakerError::assetDownloadOperationErrorUnknown);
}

} // namespace

// Takes the context as it is: the change mark and the merge policy are set only by the constructor
// that takes a coordinator. A missing library or import is replaced by its default here, while a
// missing clock stays empty and is handled in now().
QMLocalMediaMatchmaker::QMLocalMediaMatchmaker(
    std::shared_ptr<platform::ManagedObjectContext> context, Dependencies dependencies)
    : m_context(std::move(context))
    , m_library(dependencies.library ? *dependencies.library : platform::PhotoLibrary::shared())
    , m_importAsset(std::move(dependencies.importAsset))
    , m_now(std::move(dependencies.now))
{
    if (!m_importAsset) {
        // The block captures a copy of the library and not this object, so it does not depend on
        // the matchmaker's lifetime.
        const platform::PhotoLibrary library = m_library;
        m_importAsset = [library](const platform::PhotoAsset& asset, platform::ManagedObjectContext& context) {
            return importAssetWithDownloadOperation(asset, context, library);
        };
    }
}

namespace {

// Builds a private queue context directly on the coordinator. It is set up inside performAndWait
// because a private queue context may only be used on its own queue.
std::shared_ptr<platform::ManagedObjectContext> makeMatchmakerContext(platform::PersistentStoreCoordinator& coordinator)
{
    auto context
        = std::make_shared<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    context->setPersistentStoreCoordinator(&coordinator);
    context->performAndWait([&] {
        // Its saves never give an entry a new change identifier by themselves.
        setMakesAutomatedChanges(*context, true);
        // When a save conflicts with the store, the properties changed in this context win and the
        // other properties keep the stored values.
        context->setMergePolicy(platform::MergePolicy::MergeByPropertyObjectTrump);
    });
    return context;
}

} // namespace

QMLocalMediaMatchmaker::QMLocalMediaMatchmaker(
    platform::PersistentStoreCoordinator& coordinator, Dependencies dependencies)
    : QMLocalMediaMatchmaker(makeMatchmakerContext(coordinator), std::move(dependencies))
{
}

QDateTime QMLocalMediaMatchmaker::now() const
{
    return m_now ? m_now() : QMClock::currentDateUtc();
}

// The lock guards the pointer, not the contents of the list. The caller gets its own shared
// reference, so the list stays alive even if setRepairRequests replaces it meanwhile.
std::shared_ptr<QMRepairRequests> QMLocalMediaMatchmaker::repairRequests() const
{
    const std::lock_guard lock(m_mutex);
    return m_repairRequests;
}

void QMLocalMediaMatchmaker::setRepairRequests(std::shared_ptr<QMRepairRequests> requests)
{
    const std::lock_guard lock(m_mutex);
    m_repairRequests = std::move(requests);
}

// Fetches the candidates once and keeps the list, even an empty one, so later calls continue with
// what is left of it. A failed fetch gives null and keeps nothing, so the next call fetches again.
std::shared_ptr<QMRepairRequests> QMLocalMediaMatchmaker::pendingRepairRequests()
{
    if (std::shared_ptr<QMRepairRequests> existing = repairRequests())
        return existing;
    std::optional<QMError> failure;
    QList<QMRepairRequest> requests;
    m_context->performAndWait([&] {
        // The block cannot return from the method, so an error is carried out in failure and
        // handled after it.
        const QMResult<QList<QMAttachment*>> candidates
            = fetchMissingMediaQualifyingForLocalMatchmaking(*m_context, now());
        if (!candidates) {
            failure = candidates.error();
            return;
        }
        // An attachment for which no request can be made is left out. The attachments are used
        // only inside this block; the requests carry identifiers, with which later steps look them
        // up again.
        for (QMAttachment* attachment : *candidates)
            if (const std::optional<QMRepairRequest> request = makeRepairRequest(attachment))
                requests.append(*request);
    });
    if (failure) {
        QMLogError(
            "%@", QStringLiteral("[Local Media Matchmaker] Error fetching missing media: ") + failure->description());
        QMMediaTransferEvents::trackMediaMatchmakingError(
            *failure, QMMediaMatchmakingProcess::fetchingMissingMediaQualifyingForLocalMatchmaking);
        return nullptr;
    }
    auto list = std::make_shared<QMRepairRequests>(std::move(requests));
    setRepairRequests(list);
    // Logging and tracking run on the global queue so that the caller does not wait for them. The
    // block shares ownership of the list.
    platform::DispatchQueue::global().async([list] {
        const qsizetype count = list->count();
        if (count == 0)
            return;
        QMLogInfo("%@",
            QStringLiteral("[Local Media Matchmaker] Initial repair requests created for ") + QString::number(count)
                + QStringLiteral(" media."));
        QMEventTrackingManager::trackMissingMediaFoundQualifyingForLocalMatchmaking(count);
    });
    return list;
}

// Repairs the first requests of the list in parallel and returns when all are done. Each handled
// request leaves the list, so with ten requests and a batch size of three, the next call starts at
// the fourth. The modifications come in the order the repairs finish, and skipped requests have
// none.
QList<QMMediaRepairModification> QMLocalMediaMatchmaker::attemptMediaRepairs(std::optional<int> batchSize)
{
    const std::shared_ptr<QMRepairRequests> list = pendingRepairRequests();
    if (!list)
        return {};
    const QList<QMRepairRequest> requests = list->requests();
    if (requests.isEmpty())
        return {};
    // The size is limited to the range from zero to the number of requests: -1 gives an empty
    // batch, 50 with twelve requests gives all twelve. Without a size the whole list is taken.
    const QList<QMRepairRequest> batch
        = batchSize ? requests.mid(0, std::min<qsizetype>(std::max(*batchSize, 0), requests.size())) : requests;

    // The children finish on different threads, so each append to the modifications takes this
    // lock.
    std::mutex collected;
    QList<QMMediaRepairModification> modifications;
    const platform::DispatchGroup children;
    for (const QMRepairRequest& request : batch) {
        bool eligible = false;
        // Checked again for each request, since the list may come from an earlier call and the
        // media may have changed since then.
        m_context->performAndWait([&] { eligible = requestIsStillEligible(request); });
        if (!eligible) {
            list->remove(request);
            QMLogInfo("%@",
                QStringLiteral("Skipping repair request ") + request.description()
                    + QStringLiteral(" because it appears the media has already been fixed."));
            continue;
        }
        // The request is copied into the block, while the lock and the result list are captured by
        // reference and live in this method's frame.
        children.async(platform::DispatchQueue::global(), [this, request, &collected, &modifications] {
            QMMediaRepairModification modification = processRepairRequest(request);
            const std::lock_guard lock(collected);
            modifications.append(std::move(modification));
        });
    }
    // The method must not return before this: the children use its local variables and this
    // object.
    children.wait();

    // True only when this call emptied the list. A list that was empty from the start has already
    // returned above, so the completion is not tracked again for it.
    const bool completedAll = list->count() == 0;
    QMLogInfo("%@", QMMediaRepairModification::resultString(modifications, completedAll));
    if (completedAll)
        QMEventTrackingManager::trackMediaRepairCompleted(QMMissingMediaRepairMethod::localMatchmaking);
    return modifications;
}

// Looks the attachment up by its identifiers on the context's queue. If it is no longer there,
// nothing is written or saved.
void QMLocalMediaMatchmaker::markAttempted(const QMRepairRequest& request)
{
    m_context->performAndWait([&] {
        QMAttachment* missing = QMAttachment::existingAttachmentWithIdentifier(
            request.mediaIdentifier, request.entryIdentifier, *m_context);
        if (!missing)
            return;
        missing->setLastMediaMatchAttemptDate(now());
        saveIfPossible(*m_context);
    });
}

// Runs on a global queue thread, so each use of the context goes through performAndWait. Whatever
// the outcome, the request is marked as attempted and taken off the list, which is what lets the
// list reach zero.
QMMediaRepairModification QMLocalMediaMatchmaker::processRepairRequest(const QMRepairRequest& request)
{
    const QMResult<QString> repaired = attemptRepair(request);
    QMMediaRepairModification modification;
    if (repaired) {
        QMMediaTransferEvents::trackAttachmentRepaired(QMMissingMediaRepairMethod::localMatchmaking);
        m_context->performAndWait([&] {
            if (QMAttachment::existingAttachmentWithIdentifier(*repaired, request.entryIdentifier, *m_context))
                saveThrottled(*m_context);
            else
                QMLogError(
                    "%@", QStringLiteral("Cannot send media trace because replacement attachment cannot be found."));
        });
        modification = QMMediaRepairModification::resolved(request);
    } else if (QMMatchmakerErrorIs(repaired.error(), QMMatchmakerError::mediaNotFound)) {
        // Finding no asset is an ordinary outcome: it is logged as information and reported as
        // noMatchFound, apart from real errors, which keep their error in the modification.
        QMLogInfo("%@",
            QStringLiteral("[Local Media Matchmaker] Could not find match for media with ID: ")
                + request.mediaIdentifier);
        modification = QMMediaRepairModification::noMatchFound(request);
    } else {
        QMLogError(
            "%@", QStringLiteral("[Local Media Matchmaker] Error matching media with ID: ") + request.mediaIdentifier);
        modification = QMMediaRepairModification::failed(request, repaired.error());
    }
    // After a replacement the missing attachment left its entry and is not
    // found; otherwise it is never tried again by a run.
    markAttempted(request);
    // The pointer is read again through the getter, because the list may have been replaced or
    // cleared during the repair.
    if (std::shared_ptr<QMRepairRequests> list = repairRequests())
        list->remove(request);
    return modification;
}

// The part shared by the batch and the single repair: find the asset, import it in place of the
// missing attachment, then give the entry a new change identifier. It returns the identifier of
// the replacement. The callers do the tracking and set the attempt date.
QMResult<QString> QMLocalMediaMatchmaker::attemptRepair(const QMRepairRequest& request)
{
    const std::optional<platform::PhotoAsset> asset = findMatchingAsset(request);
    if (!asset) {
        QMLogInfo("%@",
            QStringLiteral("[Local Media Matchmaker] No matching asset found for media with identifier: ")
                + request.mediaIdentifier + QStringLiteral(", entryIdentifier: ") + request.entryIdentifier);
        return QMMatchmakerErrorMake(QMMatchmakerError::mediaNotFound);
    }
    const QMResult<QString> identifier = importReplacement(request, *asset);
    if (!identifier)
        return identifier.error();
    // The replacement is already saved at this point, so a problem in this block is only logged or
    // passed over and the repair still counts as successful. The change identifier is set
    // explicitly because automated saves do not renew it.
    m_context->performAndWait([&] {
        QMAttachment* replacement
            = QMAttachment::existingAttachmentWithIdentifier(*identifier, request.entryIdentifier, *m_context);
        QMEntry* entry = replacement ? replacement->entry() : nullptr;
        if (!entry) {
            QMLogError("%@",
                QStringLiteral("Cannot update change ID because replacement attachment's entry cannot be found."));
            return;
        }
        if (entry->isReadOnly())
            return;
        // Sync uploads the entry with its new attachment.
        entry->updateChangeID();
        saveThrottled(*m_context);
    });
    return identifier;
}

// Searches the whole second that contains the date, so a difference in milliseconds between the
// record and the asset does not matter. For 1500 ms the window is from 1000 to 2000.
platform::PhotoFetchOptions QMLocalMediaMatchmaker::matchingAssetOptions(const QMRepairRequest& request)
{
    // The remainder of a negative number is negative in C++, so it is shifted into 0 to 999 first.
    // For -1500 the remainder is -500, which becomes 500, and the start is -2000. Subtracting the
    // plain remainder would give -1000, which is after the instant.
    const qint64 ms = request.dateToMatch.toMSecsSinceEpoch();
    // The start of the second, also for instants before 1970.
    const qint64 startMs = ms - (((ms % 1000) + 1000) % 1000);
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(startMs, QTimeZone::utc());
    QDateTime end = start.addSecs(1);
    // Adding a second at the very end of the date range gives an invalid date; the start then
    // serves as the end as well.
    if (!end.isValid())
        end = start;
    platform::PhotoFetchOptions options;
    options.createdFrom = start;
    options.createdBefore = end;
    options.mediaType = static_cast<platform::PhotoMediaType>(QMRepairRequestTypeMediaType(request.type));
    // findMatchingAsset uses only the first asset, so no more are requested.
    options.fetchLimit = 1;
    return options;
}

std::optional<platform::PhotoAsset> QMLocalMediaMatchmaker::findMatchingAsset(const QMRepairRequest& request)
{
    // Oldest first: of several taken in that second the earliest wins.
    const QList<platform::PhotoAsset> assets = m_library.fetchAssets(matchingAssetOptions(request));
    if (!assets.isEmpty())
        return assets.first();
    QMLogInfo("%@",
        QStringLiteral("[Local Media Matchmaker] No asset found for attachment with ID: ") + request.mediaIdentifier);
    return std::nullopt;
}

QMResult<QString> QMLocalMediaMatchmaker::importReplacement(
    const QMRepairRequest& request, const platform::PhotoAsset& asset)
{
    // The import runs outside performAndWait, so this method does not hold the context's queue
    // while it waits for the asset. Only the replacement below runs as one block on that queue.
    const QMResult<platform::ManagedObjectID> imported = m_importAsset(asset, *m_context);
    if (!imported)
        return imported.error();
    // Starts as an error because a result needs a value before the block assigns the real one.
    QMResult<QString> identifier = QMMatchmakerErrorMake(QMMatchmakerError::cannotReplaceExistingImage);
    m_context->performAndWait([&] { identifier = replaceMissingAttachment(request, *imported); });
    return identifier;
}

// Has to be called on the context's queue, as importReplacement does. The checks all come before
// replaceAttachment, so a refused replacement leaves the entry unchanged.
QMResult<QString> QMLocalMediaMatchmaker::replaceMissingAttachment(
    const QMRepairRequest& request, const platform::ManagedObjectID& newID)
{
    const QMResult<platform::ManagedObject*> loaded = m_context->existingObjectWithID(newID);
    if (!loaded)
        return loaded.error();
    auto* replacement = dynamic_cast<QMAttachment*>(*loaded);
    if (!replacement)
        return QMMatchmakerErrorMake(QMMatchmakerError::cannotReplaceExistingImage);
    // Looked up only after the import, which may take time: the attachment may have gone, or its
    // entry may have become read-only, since the request was made.
    QMAttachment* missing
        = QMAttachment::existingAttachmentWithIdentifier(request.mediaIdentifier, request.entryIdentifier, *m_context);
    QMEntry* entry = missing ? missing->entry() : nullptr;
    if (!entry || entry->isReadOnly())
        return QMMatchmakerErrorMake(QMMatchmakerError::cannotReplaceExistingImage);
    entry->replaceAttachment(missing, replacement);
    // Saved at once and not throttled, so that a failed save is returned as the error of this
    // repair.
    if (const QMStatus saved = m_context->save(); !saved.ok())
        return saved.error();
    const QString identifier = replacement->identifier();
    // The callers find the replacement by this identifier, so an empty one is reported as an
    // error.
    if (identifier.isEmpty())
        return QMMatchmakerErrorMake(QMMatchmakerError::replacementAttachmentMissingUUID);
    return identifier;
}

// Repairs one attachment outside the list of requests, and so neither reads nor changes that list.
// The attachment is passed by ID because the caller's object may belong to another context. The
// first error decides the result, and after any error the attempt date is set if the attachment
// and its entry allow it.
QMStatus QMLocalMediaMatchmaker::attemptSingleChanceMissingImageDataRepair(
    const platform::ManagedObjectID& attachmentID)
{
    std::optional<QMError> failure;
    std::optional<QMRepairRequest> request;
    m_context->performAndWait([&] {
        auto* attachment = dynamic_cast<QMAttachment*>(m_context->objectWithID(attachmentID));
        // An object no longer in the store is no attachment to repair either.
        if (!attachment || !m_context->existingObjectWithID(attachmentID)) {
            failure = QMMatchmakerErrorMake(QMMatchmakerError::cannotFindExistingMediaInContext);
            return;
        }
        // Two different outcomes: an error means the check itself failed and is returned as it is,
        // while a false value becomes doesNotMeetRepairRequirements below.
        const QMResult<bool> eligible = attachmentIsEligibleForMediaMatchmakerRepair(attachment, now());
        if (!eligible) {
            failure = eligible.error();
            return;
        }
        QMEntry* entry = attachment->entry();
        if (!*eligible || !entry || entry->isReadOnly()) {
            failure = QMMatchmakerErrorMake(QMMatchmakerError::doesNotMeetRepairRequirements);
            return;
        }
        request = makeRepairRequest(attachment);
        if (!request)
            failure = QMMatchmakerErrorMake(QMMatchmakerError::cannotCreateRepairRequest);
    });
    // Without a failure the request has a value, since the block above sets one or the other.
    if (!failure) {
        const QMResult<QString> repaired = attemptRepair(*request);
        if (repaired) {
            QMMediaTransferEvents::trackAttachmentRepaired(QMMissingMediaRepairMethod::singleMediaLocalMatchmaking);
            return {};
        }
        failure = repaired.error();
    }
    // Reached only after a failure, including one found before any asset was searched for. The
    // attachment is looked up again because the pointer from the first block was not kept, and it
    // may have gone in the meantime. A read-only entry is left untouched, so its attachment gets
    // no date.
    m_context->performAndWait([&] {
        auto* attachment = dynamic_cast<QMAttachment*>(m_context->objectWithID(attachmentID));
        if (!attachment || !m_context->existingObjectWithID(attachmentID))
            return;
        QMEntry* entry = attachment->entry();
        if (!entry || entry->isReadOnly())
            return;
        attachment->setLastMediaMatchAttemptDate(now());
        saveIfPossible(*m_context);
    });
    return *failure;
}
