// Entry media: the attachments embedded in the body in text order, the
// attachments by kind and their order.

#include "core/entities/Entries/Entry/QMEntry.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Records/QMAttachmentLookup.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURLFinder.h"
#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"

#include <algorithm>

namespace {

template <class T> QSet<T*> attachmentsOfKind(const QList<QMAttachment*>& attachments)
{
    const QList<T*> typed = objectsAs<T>(attachments);
    return QSet<T*>(typed.begin(), typed.end());
}

template <class T> void replaceAttachmentsOfKind(QMEntry& entry, const QSet<T*>& replacement)
{
    for (QMAttachment* attachment : entry.attachments()) {
        T* typed = dynamic_cast<T*>(attachment);
        if (typed && !replacement.contains(typed))
            entry.removeAttachmentsObject(attachment);
    }
    for (T* attachment : replacement)
        entry.addAttachmentsObject(attachment);
}

template <class T> QList<T*> sortedByOrder(QList<T*> attachments)
{
    std::stable_sort(attachments.begin(), attachments.end(),
        [](T* a, T* b) { return a->orderInEntryValue() < b->orderInEntryValue(); });
    return attachments;
}

template <class T> QList<QMAttachment*> asAttachments(const QSet<T*>& set)
{
    QList<QMAttachment*> list;
    for (T* attachment : set)
        list.append(attachment);
    return list;
}

} // namespace

QList<QMAttachment*> QMEntry::embeddedAttachments()
{
    QList<QMAttachment*> result;
    platform::ManagedObjectContext* context = managedObjectContext();
    QMEmbeddedURLFinder::finderForQuillmarkMomentTypes().enumerateEmbeddedURLs(
        markdownText(), [&](const QMEmbeddedURLRef& url, platform::TextRange) {
            QMAttachment* attachment = attachmentWithIdentifier(url->identifier());
            if (!attachment && context)
                attachment = dynamic_cast<QMAttachment*>(existingObjectWithMomentURL(*context, url->url()));
            if (attachment && !result.contains(attachment))
                result.append(attachment);
        });
    return result;
}

QStringList QMEntry::embeddedAttachmentIDs()
{
    QStringList identifiers;
    for (QMAttachment* attachment : embeddedAttachments())
        identifiers.append(attachment->identifier());
    return identifiers;
}

QList<QMPhoto*> QMEntry::embeddedPhotos()
{
    QList<QMPhoto*> photos;
    QMPhoto::enumerateEmbeddedPhotosInEntryText(
        markdownText(), uuid(), managedObjectContext(), [&](qsizetype, qsizetype, const QUrl&, QMPhoto* photo) {
            if (photo && !photos.contains(photo))
                photos.append(photo);
        });
    return photos;
}

QList<QMAudio*> QMEntry::embeddedAudios()
{
    QList<QMAudio*> audios;
    QMAudio::enumerateEmbeddedAudiosInEntryText(
        markdownText(), managedObjectContext(), [&](qsizetype, qsizetype, const QUrl&, QMAudio* audio) {
            if (audio && !audios.contains(audio))
                audios.append(audio);
        });
    return audios;
}

QStringList QMEntry::embeddedAudioIDs()
{
    QStringList identifiers;
    QMAudio::enumerateEmbeddedAudiosInEntryText(
        markdownText(), nullptr, [&](qsizetype, qsizetype, const QUrl& url, QMAudio*) {
            const QString identifier = momentID(url);
            if (!identifiers.contains(identifier))
                identifiers.append(identifier);
        });
    return identifiers;
}

QStringList QMEntry::embeddedPhotoIDs()
{
    QStringList identifiers;
    QMPhoto::enumerateEmbeddedPhotosInEntryText(
        markdownText(), nullptr, [&](qsizetype, qsizetype, const QUrl& url, QMPhoto*) {
            const QString host = momentID(url);
            if (!identifiers.contains(host))
                identifiers.append(host);
        });
    return identifiers;
}

QMAttachment* QMEntry::attachmentWithIdentifier(const QString& identifier)
{
    for (QMAttachment* attachment : attachments()) {
        if (attachment->identifier() == identifier)
            return attachment;
    }
    return nullptr;
}

QSet<QMPhoto*> QMEntry::photos()
{
    return attachmentsOfKind<QMPhoto>(attachments());
}

QSet<QMAudio*> QMEntry::audios()
{
    return attachmentsOfKind<QMAudio>(attachments());
}

QSet<QMVideo*> QMEntry::videos()
{
    return attachmentsOfKind<QMVideo>(attachments());
}

QSet<QMPDFAttachment*> QMEntry::pdfAttachments()
{
    return attachmentsOfKind<QMPDFAttachment>(attachments());
}

void QMEntry::setPhotos(const QSet<QMPhoto*>& value)
{
    replaceAttachmentsOfKind(*this, value);
}

void QMEntry::setAudios(const QSet<QMAudio*>& value)
{
    replaceAttachmentsOfKind(*this, value);
}

void QMEntry::setVideos(const QSet<QMVideo*>& value)
{
    replaceAttachmentsOfKind(*this, value);
}

void QMEntry::setPdfAttachments(const QSet<QMPDFAttachment*>& value)
{
    replaceAttachmentsOfKind(*this, value);
}

bool QMEntry::hasPhotos()
{
    return !photos().isEmpty();
}

bool QMEntry::hasVideosOrPhotos()
{
    return videosAndPhotosCount() > 0;
}

bool QMEntry::hasVisualMedia()
{
    return visualMediaCount() > 0;
}

qsizetype QMEntry::videosAndPhotosCount()
{
    return photos().size() + videos().size();
}

qsizetype QMEntry::visualMediaCount()
{
    return videosAndPhotosCount() + pdfAttachments().size();
}

QList<QMPhoto*> QMEntry::orderedPhotos()
{
    return sortedByOrder(photos().values());
}

QList<QMVideo*> QMEntry::orderedVideos()
{
    return sortedByOrder(videos().values());
}

QList<QMAttachment*> QMEntry::orderedVideosAndPhotos()
{
    return sortedByOrder(asAttachments(photos()) + asAttachments(videos()));
}

QList<QMAttachment*> QMEntry::orderedVisualMediaAttachments()
{
    return sortedByOrder(asAttachments(photos()) + asAttachments(videos()) + asAttachments(pdfAttachments()));
}

QMPhoto* QMEntry::firstPhoto()
{
    const QList<QMPhoto*> ordered = orderedPhotos();
    return ordered.isEmpty() ? nullptr : ordered.first();
}

QMVideo* QMEntry::firstVideo()
{
    const QList<QMVideo*> ordered = orderedVideos();
    return ordered.isEmpty() ? nullptr : ordered.first();
}

bool QMEntry::startsWithPhoto()
{
    std::optional<qsizetype> firstLocation;
    QMPhoto::enumerateEmbeddedPhotosInEntryText(
        markdownText(), managedObjectContext(), [&](qsizetype location, qsizetype, const QUrl&, QMPhoto* photo) {
            if (photo && !firstLocation)
                firstLocation = location;
        });
    return firstLocation == qsizetype(0);
}

void QMEntry::updateAttachmentOrdering()
{
    // Only this entry's own attachments get an order: a new entry without
    // any (every entry of a text import) needs no scan of its body.
    if (isInserted() && attachments().isEmpty())
        return;
    const QList<QMAttachment*> embedded = embeddedAttachments();
    qint32 offset = 0;
    for (qsizetype i = 0; i < embedded.size(); ++i) {
        QMAttachment* attachment = embedded.at(i);
        if (attachment->entry() != this) {
            --offset;
            continue;
        }
        const qint32 order = qint32(i) + offset;
        if (!attachment->orderInEntry() || attachment->orderInEntryValue() != order)
            attachment->setOrderInEntryValue(order);
    }
}

void QMEntry::attachAllEmbeddedAttachments()
{
    for (QMAttachment* attachment : embeddedAttachments()) {
        if (!attachment->entry())
            attachment->setEntry(this);
    }
}

void QMEntry::removeAllNonEmbeddedAttachments()
{
    const QList<QMAttachment*> embedded = embeddedAttachments();
    for (QMAttachment* attachment : attachments()) {
        if (embedded.contains(attachment))
            continue;
        QMLogInfo("Removing non embedded attachment: %@", momentURLString(attachment->momentURL()));
        attachment->setEntry(nullptr);
    }
}

void QMEntry::removeAndAttachEmbeddedObjectsAsNeeded()
{
    removeAllNonEmbeddedAttachments();
    attachAllEmbeddedAttachments();
}
