// Files shared or dropped by another process become attachment records with
// the attributes their files give; their data waits as pending media until
// the main application imports it.

#include "core/entities/Attachments/Records/QMAttachment.h"

#include "core/entities/Attachments/Import/QMAttachmentFilter.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Photos/QMImageEncoding.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Attachments/Video/QMVideoCoverGenerator.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Files/QMTemporaryPaths.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A photo of the first frame of a video too long to attach, with the
// video's date, place and length; none when no frame or PNG can be made
// (the photo then stays in the context, attached to nothing).
std::optional<QPair<QMAttachment*, QUrl>> batchImportFirstFramePhoto(
    const QUrl& video, platform::ManagedObjectContext& context)
{
    // The record is inserted before the frame is read, as its identifier names the PNG file
    // written further down.
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context);
    const QMResult<QImage> frame = QMVideoCoverGenerator::coverImageAtPath(video.toLocalFile(), std::nullopt, 0);
    if (!frame)
        return std::nullopt;
    const std::optional<QByteArray> png = QMPNGData(*frame);
    if (!png)
        return std::nullopt;
    const QString name
        = (photo->identifier().isEmpty() ? QStringLiteral("unknown") : photo->identifier()) + QStringLiteral(".png");
    // Stays empty when there is no temporary folder; the import from the image file is then
    // skipped, while the video's attributes and the frame's size are still set.
    QUrl pngURL;
    if (const QMResult<QUrl> folder = tempDirectoryURL()) {
        pngURL = QUrl::fromLocalFile(QDir(folder->toLocalFile()).filePath(name));
        QFile file(pngURL.toLocalFile());
        if (file.open(QIODevice::WriteOnly))
            file.write(*png);
    }
    if (photo->managedObjectContext()) {
        // Runs the block in the photo's own context and waits for it, so capturing the local
        // variables by reference is sound.
        photo->managedObjectContext()->performAndWait([&] {
            if (!pngURL.isEmpty())
                photo->importAttributesIfNeededFromImageFile(pngURL);
            photo->importAttributesIfNeededFromAsset(video);
            // Set last, so the frame's size replaces any size the two imports may have given.
            photo->setHeightValue(frame->height());
            photo->setWidthValue(frame->width());
        });
    }
    return QPair<QMAttachment*, QUrl>(photo, pngURL);
}

} // namespace

// Works in two stages. The records are made and their attributes read before this returns; adding
// the pending media is queued on the main queue, and `completion` tells the caller when that stage
// has run. Each pair joins a record with the file its data is to come from.
void QMAttachment::createAttachmentsFromFilteredContentsWithPendingData(const QList<QUrl>& urls, QMEntry* existingEntry,
    platform::ManagedObjectContext& context, std::function<void(AttachmentFilePairs)> completion)
{
    // The filter is told how much visual media the entry already has. Without an entry the count
    // is 0, and without a journal the personal type applies.
    const int existingCount = existingEntry ? int(existingEntry->visualMediaCount()) : 0;
    QMJournal* journal = existingEntry ? existingEntry->effectiveJournal() : nullptr;
    const QMJournalType journalType = journal ? journal->journalType() : QMJournalType::personal;
    const QMFilteredAttachmentContents filtered
        = QMAttachmentFilter::filteredPermittedAttachmentsFromURLs(urls, journalType, existingCount);

    AttachmentFilePairs pairs = attachmentsForURLContents(filtered.permittedAttachments, context);
    // Only videos, photos and audio are read here; another kind, such as a PDF, keeps the
    // attributes it was created with.
    for (const auto& [attachment, url] : pairs)
        if (dynamic_cast<QMVideo*>(attachment) || dynamic_cast<QMPhoto*>(attachment)
            || dynamic_cast<QMAudio*>(attachment))
            attachment->importAttributesIfNeededFromAsset(url);
    // Photos go through a second import, from the image file itself, after the one they share with
    // video and audio.
    for (const auto& [attachment, url] : pairs)
        if (auto* photo = dynamic_cast<QMPhoto*>(attachment))
            photo->importAttributesIfNeededFromImageFile(url);
    for (const QMExcludedAttachment& excluded : filtered.excludedAttachments) {
        auto file = std::dynamic_pointer_cast<QMAttachmentURLContents>(excluded.content);
        // Only a video refused for its size is replaced by a photo of its first frame; other
        // refused files yield no record. The cast gives null for content that is not backed by a
        // URL.
        if (!file || excluded.type() != QMAttachmentType::video
            || excluded.reason != QMExcludedAttachmentReason::attachmentTooLarge)
            continue;
        if (std::optional<QPair<QMAttachment*, QUrl>> photo = batchImportFirstFramePhoto(file->url(), context))
            pairs.append(*photo);
    }

    // The queued block holds the context weakly, so waiting for the main queue does not keep it
    // alive. The attachments are plain pointers, so the loop touches them only once the lock has
    // pinned their context.
    const platform::ManagedObjectContext::WeakRef weak = context.weakRef();
    platform::DispatchQueue::main().async([weak, pairs, completion = std::move(completion)] {
        if (auto pinned = weak.lock()) {
            for (const auto& [attachment, url] : pairs) {
                pinned->performAndWait([&] {
                    (void)attachment->addPendingMediaAtURL(url);
                    QMLogInfo("%@",
                        QStringLiteral("Added pending media with ID: ")
                            + (attachment->identifier().isEmpty() ? QStringLiteral("null") : attachment->identifier()));
                });
            }
        }
        // Called on the main queue after the loop. An empty std::function is passed over, since
        // calling one would throw.
        if (completion)
            completion(pairs);
    });
}

// Only videos and PDFs have a limit to meet. One without a data URL has no file to measure and is
// permitted, as are the other kinds and a null attachment, for which both casts give null.
bool QMAttachment::attachmentSizePermitted(QMAttachment* attachment)
{
    if (auto* video = dynamic_cast<QMVideo*>(attachment)) {
        const QUrl url = video->dataURL();
        return url.isEmpty() || QMVideo::videoLengthPermittedFrom(url);
    }
    if (auto* pdf = dynamic_cast<QMPDFAttachment*>(attachment)) {
        const QUrl url = pdf->dataURL();
        return url.isEmpty() || QMPDFAttachment::pdfIsWithinSizeLimit(url);
    }
    return true;
}
