// Importing missing photo-library media: finding attachments that lack data and downloading their
// assets, at most four at a time.
#include "core/entities/Attachments/PhotoLibrary/QMLocalAppleMediaImporter.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Records/QMAttachmentRemoteMoments.h"
#include "core/entities/Attachments/PhotoLibrary/QMPHAssetDownloadOperation.h"
#include "core/entities/Attachments/PhotoLibrary/QMPhotoLibraryAccess.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/Store/QMStoreStack.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"
#include "core/foundation/Scheduling/QMDispatchAfter.h"
#include "core/entities/Users/QMUser.h"

#include "platform/dispatch/DispatchGroup.h"
#include "platform/dispatch/DispatchSemaphore.h"

#include <QSet>

using platform::Expression;
using platform::Predicate;

namespace {

const QString kAsyncMediaImportContextName = QStringLiteral("Async Media Import");

// Joins the three identifiers into one set key: journal J1, entry E1 and attachment A1 give
// "J1/E1/A1". A null part counts as empty, so a missing journal gives "/E1/A1". Server records and
// attachments must both build their keys here, or they would not match.
QString syncIdentifierKey(const QString& journalID, const QString& entryID, const QString& attachmentID)
{
    return journalID + QLatin1Char('/') + entryID + QLatin1Char('/') + attachmentID;
}

// Names the context and hands ownership back; null passes through untouched.
std::unique_ptr<QMManagedObjectContext> asyncMediaImportContext(std::unique_ptr<QMManagedObjectContext> context)
{
    if (context)
        setContextName(*context, kAsyncMediaImportContextName);
    return context;
}

} // namespace

// Without a shared store stack m_context stays null, and importMissingFullResolutionMedia then
// returns at once.
QMLocalAppleMediaImporter::QMLocalAppleMediaImporter()
    : m_library(QMPhotoLibrary::shared()->library())
{
    if (const std::shared_ptr<QMStoreStack> stack = QMStoreStack::shared())
        m_context = asyncMediaImportContext(
            stack->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue));
}

// Works on the given coordinator and library instead of the shared ones, so m_context is set
// whether or not a shared stack exists.
QMLocalAppleMediaImporter::QMLocalAppleMediaImporter(
    platform::PersistentStoreCoordinator& coordinator, platform::PhotoLibrary library)
    : m_library(std::move(library))
{
    auto context
        = std::make_unique<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    context->setPersistentStoreCoordinator(&coordinator);
    m_context = asyncMediaImportContext(std::move(context));
}

QMLocalAppleMediaImporter::~QMLocalAppleMediaImporter() = default;

// Selects in two steps: a fetch narrows by stored attributes, then attachments whose file the
// server already holds are dropped in memory. The results belong to the context, so call this on
// its queue and use them there, as importMissingFullResolutionMedia does inside performAndWait.
QMResult<QList<QMAttachment*>> QMLocalAppleMediaImporter::attachmentsNeedingImport(
    platform::ManagedObjectContext& context, const std::optional<QStringList>& identifiers)
{
    const QString hasData = QMAttachmentAttributes::hasData();
    // An attachment qualifies when it has a library identifier and its data flag is either unset
    // or false; testing for false alone would miss records where the flag was never written.
    QList<Predicate> conditions {
        Expression::keyPath(QMAttachmentAttributes::appleLocalIdentifier()).notEqualTo(QVariant()),
        Expression::keyPath(hasData).equalTo(QVariant()) || Expression::keyPath(hasData).equalTo(false),
    };
    // No list and an empty list mean the same: no restriction by identifier.
    if (identifiers && !identifiers->isEmpty())
        conditions.append(Expression::keyPath(QMAttachmentAttributes::identifier()).in(*identifiers));
    // With a known user, only entries with no recorded creator or created by that user remain. If
    // the user is U1, entries by U1 or by nobody pass and one by U2 does not. Without a user, or
    // with an empty user ID, the condition is left out altogether.
    if (QMUser* user = QMUser::currentUserInContext(context); user && !user->userID().isEmpty()) {
        const Expression creator = Expression::keyPath(QStringLiteral("entry.remoteEntry.creatorUserID"));
        conditions.append(creator.equalTo(QVariant()) || creator.equalTo(user->userID()));
    }
    const QMResult<QMAttachmentsWithRemoteMoments> found
        = QMFetchAttachmentsWithRemoteMoments(context, Predicate::andPredicate(conditions));
    if (!found)
        return found.error();
    const QList<QMAttachment*>& attachments = found->attachments;
    // The records whose file the server holds, by the sync identifier they
    // stand for.
    QSet<QString> heldOnServer;
    for (const QList<QMRemoteMoment*>& records : found->momentsByID) {
        for (QMRemoteMoment* moment : records) {
            QMRemoteEntry* entry = moment->entry();
            QMRemoteJournal* journal = entry ? entry->journal() : nullptr;
            // A record still marked as a promise does not count as held, so its attachment stays
            // in the import. A missing entry or journal puts an empty part in the key.
            if (!moment->isPromiseValue())
                heldOnServer.insert(syncIdentifierKey(
                    journal ? journal->journalID() : QString(), entry ? entry->uuid() : QString(), moment->momentID()));
        }
    }
    QList<QMAttachment*> kept;
    // Attachments without a sync identifier cannot be matched to a record and are kept. If the set
    // holds "J1/E1/A1", the attachment with that identifier is skipped, while one for A2 in the
    // same entry stays, in fetch order.
    for (QMAttachment* attachment : attachments) {
        const std::optional<QMSyncAttachmentIdentifier> sync = attachment->syncIdentifier();
        if (sync && heldOnServer.contains(syncIdentifierKey(sync->journalID, sync->entryID, sync->attachmentID)))
            continue;
        kept.append(attachment);
    }
    return kept;
}

// Blocks until every download block has finished, so call it from a worker. Attachments are read
// on the context's queue, while assets are fetched and downloads queued on the caller's thread.
void QMLocalAppleMediaImporter::importMissingFullResolutionMedia(const std::optional<QStringList>& identifiers)
{
    if (!m_context)
        return;
    QMLogInfo("%@", QStringLiteral("Beginning operation to import full res media from PHAssets"));
    // Only strings leave the block below; the attachments are managed objects and must stay on
    // their context's queue.
    QStringList localIdentifiers;
    m_context->performAndWait([&] {
        const QMResult<QList<QMAttachment*>> selected = attachmentsNeedingImport(*m_context, identifiers);
        if (!selected) {
            QMLogError("%@",
                QStringLiteral("Error fetching attachments with apple local identifiers needing data import: ")
                    + selected.error().description());
            // Leaves only the block, not the method. The list is still empty, so no asset is
            // fetched, the wait ends at once and the closing message is logged even after a failed
            // fetch.
            return;
        }
        for (QMAttachment* attachment : *selected) {
            const QString local = attachment->appleLocalIdentifier();
            const std::optional<QMSyncAttachmentIdentifier> sync = attachment->syncIdentifier();
            QMLogInfo("%@",
                QStringLiteral("Looking for PHAsset with local identifier: ")
                    + (local.isNull() ? QStringLiteral("null") : local) + QStringLiteral(" for attachment ID: ")
                    + (sync ? syncIdentifierKey(sync->journalID, sync->entryID, sync->attachmentID)
                            : QStringLiteral("null")));
            if (!local.isNull())
                localIdentifiers.append(local);
        }
    });

    // With nothing to import the library is not queried.
    const QList<platform::PhotoAsset> assets
        = localIdentifiers.isEmpty() ? QList<platform::PhotoAsset>() : m_library.fetchAssets(localIdentifiers);
    const platform::DispatchGroup group;
    const platform::DispatchSemaphore downloadSlots(maximumConcurrentDownloads);
    for (const platform::PhotoAsset& asset : assets) {
        // Entered before the block is queued; entering inside it could let the wait below return
        // before a block had started.
        group.enter();
        // Capturing the bare this pointer and lending out m_context works because group.wait()
        // holds this method, and so its caller, until each block has left the group.
        platform::DispatchQueue::global().async([this, asset, group, downloadSlots] {
            // The slot is taken inside the block, so the loop queues every asset without waiting.
            // With ten assets and four slots, four go ahead and the other six wait for a signal.
            downloadSlots.wait();
            auto download = std::make_shared<QMPHAssetDownloadOperation>(asset, m_context.get(), m_library);
            runAsync(download);
            // The slot is released before the group is left; both calls must be reached, or later
            // downloads or the final wait would hang.
            downloadSlots.signal();
            group.leave();
        });
    }
    group.wait();
    QMLogInfo("%@", QStringLiteral("Completed operation to import full res media from PHAssets"));
}

// The block holds a bare this pointer, so the importer must stay alive until the work ends. The
// completion, if given, runs on the worker, also when there was no context or the fetch failed,
// and it receives no result.
void QMLocalAppleMediaImporter::importMissingFullResolutionMediaAsync(
    const std::optional<QStringList>& identifiers, std::function<void()> completion)
{
    platform::DispatchQueue::global().async([this, identifiers, completion = std::move(completion)] {
        importMissingFullResolutionMedia(identifiers);
        if (completion)
            completion();
    });
}
