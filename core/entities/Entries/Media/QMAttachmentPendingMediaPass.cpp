// The import of the files other processes handed over as pending media: each
// goes into the attachment its name carries and is deleted once imported; a
// file that no attachment claims for a week is deleted too. Touched entries
// get a new change identifier so sync uploads them with their media.

#include "core/entities/Attachments/Records/QMAttachment.h"

#include "core/entities/Attachments/QMAttachmentFileNames.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Attachments/Video/QMVideoProcessor.h"
#include "core/entities/Editor/Embedded/QMURLUtilities.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Files/QMFileCreationDate.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMStoreStack.h"

#include "platform/dispatch/DispatchGroup.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSemaphore.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <mutex>
#include <set>

namespace {

constexpr qint64 kPendingMediaOrphanSeconds = 604800;

const platform::DispatchQueue& pendingMediaProcessingQueue()
{
    static const platform::DispatchQueue queue
        = platform::DispatchQueue::serial(QStringLiteral("pendingMediaProcessingQueue"));
    return queue;
}

// What one pass has collected; written by the imports' completions before
// they leave the group.
struct PendingMediaPassState {
    std::mutex mutex;
    QList<QUrl> finished;
    std::set<QMEntry*> touchedEntries;
};

struct PendingFileResult {
    bool success = false;
    QMEntry* entry = nullptr;
};

using PendingFileCompletion = std::function<void(const PendingFileResult&)>;

// Completes a location without place details, then reports.
void completePendingAttachmentLocation(QMAttachment* attachment, platform::ManagedObjectContext& context,
    PendingFileResult result, const PendingFileCompletion& report)
{
    QMLocation* place = attachment->location();
    if (!place || place->hasDetails()) {
        report(result);
        return;
    }
    const platform::ManagedObjectContext::WeakRef weak = context.weakRef();
    place->fetchDetailsWithCompletion([attachment, weak, result, report](QMDetachedObject found) {
        if (auto* detailed = dynamic_cast<QMLocation*>(found.get())) {
            if (auto pinned = weak.lock())
                pinned->performAndWait([&] {
                    if (attachment->managedObjectContext())
                        attachment->setLocation(detailed);
                });
        }
        report(result);
    });
}

void importPendingFile(const QUrl& file, platform::ManagedObjectContext& context,
    const QMAttachment::PendingMediaPassOptions& options, const PendingFileCompletion& report)
{
    const QFileInfo info(file.toLocalFile());
    QMLogInfo("Processing pending media: (%@)", info.fileName());
    // A name that carries no safe identifier names no attachment.
    const QString identifier = QMPendingMediaIdentifier(info.fileName());
    QMAttachment* attachment
        = identifier.isEmpty() ? nullptr : QMAttachment::existingAttachmentWithIdentifier(identifier, context);
    if (!attachment) {
        QMLogWarn("Unable to find matching attachment for pending media file %@", file.toString());
        PendingFileResult result;
        const std::optional<QDateTime> added = QMFileCreationDateTime(info.filePath());
        if (!added) {
            QMLogWarn(
                "Unable to fetch date for pending media file: %@", QStringLiteral("no date for ") + info.filePath());
        } else if (added->secsTo(options.now ? options.now() : QMClock::currentDateUtc())
            > kPendingMediaOrphanSeconds) {
            QMLogWarn("Removing pending media %@ because it's been over 1 week and we still can't find the related "
                      "attachment for it",
                info.fileName());
            result.success = true;
        }
        report(result);
        return;
    }

    // The entry is recorded before the import starts: an import may report
    // before its call returns.
    PendingFileResult result;
    result.entry = attachment->entry();
    if (auto* video = dynamic_cast<QMVideo*>(attachment)) {
        auto processor = std::make_shared<QMVideoProcessor>();
        // The entry's text names the video: a movie that cannot be read
        // leaves it waiting, as a photo's or a recording's does, with its file.
        processor->keepsVideoOnFailure = true;
        const platform::ManagedObjectContext::WeakRef weak = context.weakRef();
        processor->requestVideoDataAndThumbnailData(
            video, file, [processor, video, file, weak, result, report](QMVideo* done) mutable {
                result.success = done != nullptr;
                if (!done)
                    QMLogError("Error importing pending media file %@: the movie could not be read", file.toString());
                auto pinned = weak.lock();
                if (!pinned || !done) {
                    report(result);
                    return;
                }
                // The processor ends on the main queue; the video is the
                // pass's private context's, so the pass goes on there.
                platform::ManagedObjectContext* context = pinned.get();
                context->perform([video, weak, result, report] {
                    if (auto alive = weak.lock())
                        completePendingAttachmentLocation(video, *alive, result, report);
                    else
                        report(result);
                });
            });
        return;
    }
    attachment->importDataFromURL(
        file, [attachment, file, identifier, &context, result, report](std::optional<QMError> error) mutable {
            if (error) {
                QMLogError("Error importing pending media file %@. Error: %@", file.toString(), error->description());
            } else {
                QMLogInfo("Imported pending media for %@ %@", attachment->fileExtension(), identifier);
                result.success = true;
            }
            completePendingAttachmentLocation(attachment, context, result, report);
        });
}

// Gives each touched entry a new change identifier and completes its place,
// then saves. Runs on the context's queue.
void finishPendingMediaEntries(const std::set<QMEntry*>& entries, platform::ManagedObjectContext& context,
    const std::shared_ptr<QMManagedObjectContext>& keep)
{
    for (QMEntry* entry : entries) {
        if (!entry->managedObjectContext())
            continue;
        entry->updateChangeID();
        QMLocation* place = entry->location();
        if (!place || place->hasDetails())
            continue;
        place->fetchDetailsWithCompletion([entry, keep](QMDetachedObject found) {
            auto* detailed = dynamic_cast<QMLocation*>(found.get());
            if (!detailed)
                return;
            keep->performAndWait([&] {
                if (!entry->managedObjectContext())
                    return;
                entry->setLocation(detailed);
                saveIfPossible(*keep);
            });
        });
    }
    saveIfPossible(context);
}

void runPendingMediaPass(const QMAttachment::PendingMediaPassOptions& options, const platform::DispatchSemaphore& done)
{
    const std::shared_ptr<QMStoreStack> stack = QMStoreStack::shared();
    std::shared_ptr<QMManagedObjectContext> context;
    std::optional<QUrl> folder;
    if (stack) {
        context = stack->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
        folder = QMURLUtilities::pendingMediaURL(stack.get());
    } else {
        QMLogWarn("Unable to get pending media URL because the Data Model mainContext is nil.");
    }
    if (!context || !folder || !QFileInfo(folder->toLocalFile()).isDir()) {
        // No folder yet is normal: nothing was ever left pending.
        if (context && folder && !QFileInfo::exists(folder->toLocalFile()))
            QMLogInfo("No pending media directory to enumerate");
        else
            QMLogWarn("Unable to enumerate pending media directory");
        done.signal();
        return;
    }
    // Files only, below the folder too: a folder is no media file.
    QList<QUrl> files;
    QDirIterator it(folder->toLocalFile(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QUrl::fromLocalFile(it.next()));

    auto state = std::make_shared<PendingMediaPassState>();
    const platform::DispatchGroup group;
    for (int i = 0; i < files.size(); ++i)
        group.enter();
    context->perform([files, context, options, state, group] {
        for (const QUrl& file : files) {
            importPendingFile(file, *context, options, [file, state, group](const PendingFileResult& result) {
                {
                    const std::lock_guard lock(state->mutex);
                    if (result.entry)
                        state->touchedEntries.insert(result.entry);
                    if (result.success)
                        state->finished.append(file);
                }
                group.leave();
            });
        }
    });
    group.notify(platform::DispatchQueue::global(), [state, context, done] {
        std::set<QMEntry*> entries;
        {
            const std::lock_guard lock(state->mutex);
            for (const QUrl& file : state->finished)
                QFile::remove(file.toLocalFile());
            entries = state->touchedEntries;
        }
        context->performAndWait([&] { finishPendingMediaEntries(entries, *context, context); });
        done.signal();
    });
}

} // namespace

void QMAttachment::processPendingMedia(PendingMediaPassOptions options)
{
    pendingMediaProcessingQueue().async([options = std::move(options)] {
        // The work item holds the queue until the pass ended, so passes
        // never overlap and one queued meanwhile sees what this one left.
        const platform::DispatchSemaphore done(0);
        runPendingMediaPass(options, done);
        done.wait();
        if (options.ended)
            options.ended();
    });
}
