// Making a downloaded file the data of every attachment waiting for it, and removing unshared
// previous files.
#include "core/sync/Sync/Media/QMAttachmentDataUpdater.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/sync/Sync/Journals/QMSyncJournalEncryption.h"
#include "core/model/SyncRecords/RecordSync/QMRecordFetching.h"
#include "core/model/SyncRecords/QMSyncError.h"

#include <QFile>
#include <QSet>

#include <future>
#include <mutex>

using platform::Expression;

namespace {

// What the imports of one update share until the last has reported.
struct AttachmentImportsUnderWay {
    // Guards every field below, because the imports may report from different threads.
    std::mutex mutex;
    // Set to the full number of imports before the first one starts, and lowered by one in each
    // report.
    qsizetype remaining = 0;
    QList<QMAttachmentDataUpdater::AttachmentDataUpdatedResult> results;
    QMAttachmentDataUpdater::Completion completion;

    // Adds one import's result, and lets whichever import reports last run the completion. With
    // three imports, remaining goes 3, 2, 1, 0: the first two calls return early and the third
    // hands over all three results.
    void report(QMAttachmentDataUpdater::AttachmentDataUpdatedResult result)
    {
        QMAttachmentDataUpdater::Completion done;
        QList<QMAttachmentDataUpdater::AttachmentDataUpdatedResult> all;
        {
            std::lock_guard lock(mutex);
            results.append(std::move(result));
            if (--remaining > 0)
                return;
            // Taken out under the lock but called after it is released, so the caller's code never
            // runs while the mutex is held.
            done = std::move(completion);
            all = results;
        }
        if (done)
            done(std::move(all));
    }
};

} // namespace

QMAttachmentDataUpdater::QMAttachmentDataUpdater(QList<QMSyncAttachmentIdentifier> additionalAttachmentIDs,
    QStringList additionalBareMomentIDs, std::shared_ptr<platform::ManagedObjectContext> context)
    : m_additionalAttachmentIDs(std::move(additionalAttachmentIDs))
    , m_additionalBareMomentIDs(std::move(additionalBareMomentIDs))
    , m_context(std::move(context))
{
}

// Builds the list in three steps, each attachment appearing once: those with the digest and no
// data, then those named by sync identifier, then those named by bare identifier. The check
// against encrypted journals comes last, so that it also covers the explicitly named ones.
QList<QMAttachment*> QMAttachmentDataUpdater::attachmentsToFill(const QString& md5)
{
    platform::ManagedObjectContext& context = *m_context;
    platform::FetchRequest request = QMAttachment::fetchRequest();
    request.predicate = Expression::keyPath(QMAttachmentAttributes::md5()).equalTo(md5)
        && QMAttachment::predicateForAttachmentsMissingFullResolutionData();
    QMResult<QList<QMAttachment*>> digestMatches = QMFetchRecords<QMAttachment>(context, request);
    // A failed fetch is only logged and counts as no digest matches, so the explicitly named
    // attachments are still filled.
    if (!digestMatches)
        QMLogWarn("Unable to fetch the attachments waiting for %@: %@", md5, digestMatches.error().description());
    QList<QMAttachment*> attachments = digestMatches ? *digestMatches : QList<QMAttachment*>();

    if (!m_additionalAttachmentIDs.isEmpty()) {
        // Holds the sync identifiers that no attachment in the list covers yet. Those already
        // found by digest are struck out first, so they are not fetched and appended a second
        // time.
        QSet<QMSyncAttachmentIdentifier> remaining(
            m_additionalAttachmentIDs.cbegin(), m_additionalAttachmentIDs.cend());
        for (QMAttachment* attachment : attachments) {
            if (std::optional<QMSyncAttachmentIdentifier> identifier = attachment->syncIdentifier())
                remaining.remove(*identifier);
        }
        // Walks the list and not the set, which keeps the caller's order. Removing each identifier
        // as it is handled makes a repeated one count once: for A, B, A the second A is skipped.
        for (const QMSyncAttachmentIdentifier& identifier : m_additionalAttachmentIDs) {
            if (!remaining.contains(identifier))
                continue;
            remaining.remove(identifier);
            if (QMAttachment* attachment = QMAttachment::fetchAttachment(identifier, context))
                attachments.append(attachment);
        }
    }
    // Bare identifiers may name attachments already in the list, so it is rebuilt with the first
    // occurrence of each pointer: a, b, a, c becomes a, b, c. A duplicate would be imported twice
    // and would report two results.
    if (!m_additionalBareMomentIDs.isEmpty()) {
        attachments += QMAttachment::existingAttachments(m_additionalBareMomentIDs, context);
        QList<QMAttachment*> once;
        QSet<QMAttachment*> seen;
        for (QMAttachment* attachment : std::as_const(attachments)) {
            if (!seen.contains(attachment)) {
                seen.insert(attachment);
                once.append(attachment);
            }
        }
        attachments = once;
    }
    if (m_fileArrivedUnencrypted) {
        const auto encrypted = [](QMAttachment* attachment) {
            QMEntry* entry = attachment->entry();
            // An attachment without an entry has no journal to ask and is not refused here.
            const bool refused = entry && QMSyncJournalRequiresEncryption(entry->journal());
            if (refused)
                QMLogError("Plain media data refused for attachment %@ of an encrypted journal: %@",
                    attachment->identifier(), QMSyncErrorMake(QMSyncError::contentNotEncrypted).description());
            return refused;
        };
        // Refused attachments leave the list before the imports are counted, so the completion
        // gets no result for them, not even a failure.
        attachments.removeIf(encrypted);
    }
    return attachments;
}

// Must run before the import, while dataURL still names the attachment's old file.
void QMAttachmentDataUpdater::removePreviousFileIfUnshared(QMAttachment* attachment)
{
    const QUrl previous = attachment->dataURL();
    if (previous.isEmpty())
        return;
    // Another attachment with data in the same file (same digest, same
    // kind's folder) keeps it.
    platform::FetchRequest request = QMAttachment::fetchRequest();
    request.predicate = Expression::keyPath(QMAttachmentAttributes::md5()).equalTo(attachment->md5())
        && Expression::keyPath(QMAttachmentAttributes::hasData()).equalTo(true);
    QMResult<QList<QMAttachment*>> sharing = QMFetchRecords<QMAttachment>(*m_context, request);
    // Without the list of sharers nobody can tell whether the file is still needed, so it is kept.
    if (!sharing)
        return;
    for (QMAttachment* other : *sharing) {
        if (other != attachment && other->dataURL() == previous)
            return;
    }
    QFile::remove(previous.toLocalFile());
}

// The updater must be owned by a shared_ptr, since shared_from_this throws otherwise. The captured
// self keeps it alive until the block has run on the context's queue, even if the caller lets go
// of it at once.
void QMAttachmentDataUpdater::updateAttachments(const QString& md5, const QUrl& dataURL, Completion completion)
{
    std::shared_ptr<QMAttachmentDataUpdater> self = shared_from_this();
    m_context->perform([self, md5, dataURL, completion = std::move(completion)]() mutable {
        const QList<QMAttachment*> attachments = self->attachmentsToFill(md5);
        if (attachments.isEmpty()) {
            // With no import there would be no report to trigger the completion, and
            // updateAttachmentsAndWait would block forever.
            if (completion)
                completion({});
            return;
        }
        auto underWay = std::make_shared<AttachmentImportsUnderWay>();
        // The full count is set before the loop because an import may report before the next one
        // starts. Counting up inside the loop could reach zero early and complete with only part
        // of the results.
        underWay->remaining = attachments.size();
        underWay->completion = std::move(completion);
        for (QMAttachment* attachment : attachments) {
            // Copied while still on the context's queue, so the callback can name the attachment
            // without touching the record from another thread.
            const QString identifier = attachment->identifier();
            self->removePreviousFileIfUnshared(attachment);
            attachment->importDataFromURL(dataURL, [underWay, identifier](std::optional<QMError> error) {
                // A result that cannot name its attachment is reported as a failure, whatever the
                // import itself returned.
                if (identifier.isEmpty()) {
                    underWay->report({ QStringLiteral("null"),
                        QMError::withDescription(QMAttachmentDataUpdaterErrorDomain, missingMomentID,
                            QStringLiteral("The attachment has no identifier.")) });
                    return;
                }
                underWay->report({ identifier, std::move(error) });
            });
        }
    });
}

// Blocks on a future that the completion fulfils. On the context's queue it would be waiting for a
// block that cannot start until it returns.
QList<QMAttachmentDataUpdater::AttachmentDataUpdatedResult> QMAttachmentDataUpdater::updateAttachmentsAndWait(
    const QString& md5, const QUrl& dataURL)
{
    // Shared because std::function needs a copyable callable, while a std::promise can only be
    // moved.
    auto done = std::make_shared<std::promise<QList<AttachmentDataUpdatedResult>>>();
    std::future<QList<AttachmentDataUpdatedResult>> results = done->get_future();
    updateAttachments(
        md5, dataURL, [done](QList<AttachmentDataUpdatedResult> all) { done->set_value(std::move(all)); });
    return results.get();
}

// ---- The operation ----

QMSyncUpdateAttachmentDataOperation::QMSyncUpdateAttachmentDataOperation(
    std::shared_ptr<platform::ManagedObjectContext> context, QString md5, QUrl dataURL)
    : QMAsynchronousSyncOperation(context)
    , m_sharedContext(std::move(context))
    , m_md5(std::move(md5))
    , m_dataURL(std::move(dataURL))
{
}

QList<QMAttachmentDataUpdater::AttachmentDataUpdatedResult> QMSyncUpdateAttachmentDataOperation::results() const
{
    std::lock_guard lock(m_resultsMutex);
    return m_results;
}

void QMSyncUpdateAttachmentDataOperation::main()
{
    markExecuting();
    // An operation cancelled before it starts must still be marked finished, or whoever waits for
    // it would never go on.
    if (isCancelled()) {
        markFinished();
        return;
    }
    auto updater
        = std::make_shared<QMAttachmentDataUpdater>(additionalAttachmentIDs, additionalBareMomentIDs, m_sharedContext);
    // The callback holds the operation, so it outlives main, which returns while the imports may
    // still be running.
    auto self = std::static_pointer_cast<QMSyncUpdateAttachmentDataOperation>(shared_from_this());
    updater->updateAttachments(
        m_md5, m_dataURL, [self](QList<QMAttachmentDataUpdater::AttachmentDataUpdatedResult> all) {
            {
                // Stored before markFinished, so that a reader woken by the finish finds the
                // results in place.
                std::lock_guard lock(self->m_resultsMutex);
                self->m_results = std::move(all);
            }
            self->markFinished();
        });
}
