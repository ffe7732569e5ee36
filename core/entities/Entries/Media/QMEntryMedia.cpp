// Entry media: the attachments embedded in the body in text order, the
// attachments by kind and their order.

#include "core/entities/Entries/Media/QMEntryEmbeddedMedia.h"
#include "core/entities/Entries/Media/QMEntryMediaKinds.h"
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

// The set forgets the order of the list, so a caller that needs one has to sort again.
template <class T> QSet<T*> attachmentsOfKind(const QList<QMAttachment*>& attachments)
{
    const QList<T*> typed = objectsAs<T>(attachments);
    return QSet<T*>(typed.begin(), typed.end());
}

// Works by difference and leaves other kinds alone. With photos A and B and a video V attached,
// the replacement {B, C} removes A, keeps B, adds C and doesn't touch V.
template <class T> void replaceAttachmentsOfKind(QMEntry& entry, const QSet<T*>& replacement)
{
    for (QMAttachment* attachment : entry.attachments()) {
        T* typed = dynamic_cast<T*>(attachment);
        if (typed && !replacement.contains(typed))
            entry.removeAttachmentsObject(attachment);
    }
    // Members that were attached before are passed as well, not just the newcomers.
    for (T* attachment : replacement)
        entry.addAttachmentsObject(attachment);
}

// Sorts its own copy of the list. Equal orders keep their incoming sequence, but that sequence
// usually comes from a QSet, so it isn't reproducible between calls.
template <class T> QList<T*> sortedByOrder(QList<T*> attachments)
{
    std::stable_sort(attachments.begin(), attachments.end(),
        [](T* a, T* b) { return a->orderInEntryValue() < b->orderInEntryValue(); });
    return attachments;
}

// Widens to the common base class so that lists of different kinds can be joined and sorted as
// one.
template <class T> QList<QMAttachment*> asAttachments(const QSet<T*>& set)
{
    QList<QMAttachment*> list;
    for (T* attachment : set)
        list.append(attachment);
    return list;
}

} // namespace

// Resolves each embed in two steps, first among the entry's own attachments, then in the whole
// context. The result can therefore hold attachments of other entries or of none, and callers that
// write to them must check entry() first.
QList<QMAttachment*> QMEntryEmbeddedMedia::embeddedAttachments(QMEntry& entry)
{
    QList<QMAttachment*> result;
    platform::ManagedObjectContext* context = entry.managedObjectContext();
    QMEmbeddedURLFinder::finderForQuillmarkMomentTypes().enumerateEmbeddedURLs(
        entry.markdownText(), [&](const QMEmbeddedURLRef& url, platform::TextRange) {
            QMAttachment* attachment = entry.attachmentWithIdentifier(url->identifier());
            // Without a context only the entry's own attachments can be found. The cast turns an
            // object of some other class into null, which the next test skips.
            if (!attachment && context)
                attachment = dynamic_cast<QMAttachment*>(existingObjectWithMomentURL(*context, url->url()));
            // Keeps the position of the first appearance: a text that embeds A, B, A gives A, B.
            if (attachment && !result.contains(attachment))
                result.append(attachment);
        });
    return result;
}

// Lists resolved embeds only, unlike embeddedAudioIDs() and embeddedPhotoIDs(), which also report
// identifiers whose attachment can't be found.
QStringList QMEntryEmbeddedMedia::embeddedAttachmentIDs(QMEntry& entry)
{
    QStringList identifiers;
    for (QMAttachment* attachment : embeddedAttachments(entry))
        identifiers.append(attachment->identifier());
    return identifiers;
}

QList<QMPhoto*> QMEntryEmbeddedMedia::embeddedPhotos(QMEntry& entry)
{
    QList<QMPhoto*> photos;
    QMPhoto::enumerateEmbeddedPhotosInEntryText(entry.markdownText(), entry.uuid(), entry.managedObjectContext(),
        [&](qsizetype, qsizetype, const QUrl&, QMPhoto* photo) {
            // The photo is null for an embed that didn't resolve, so it is tested before the
            // duplicate check.
            if (photo && !photos.contains(photo))
                photos.append(photo);
        });
    return photos;
}

QList<QMAudio*> QMEntryEmbeddedMedia::embeddedAudios(QMEntry& entry)
{
    QList<QMAudio*> audios;
    QMAudio::enumerateEmbeddedAudiosInEntryText(
        entry.markdownText(), entry.managedObjectContext(), [&](qsizetype, qsizetype, const QUrl&, QMAudio* audio) {
            if (audio && !audios.contains(audio))
                audios.append(audio);
        });
    return audios;
}

// Reads the identifier from the URL and ignores the audio argument, so no context is passed and an
// embed whose audio is gone still counts.
QStringList QMEntryEmbeddedMedia::embeddedAudioIDs(QMEntry& entry)
{
    QStringList identifiers;
    QMAudio::enumerateEmbeddedAudiosInEntryText(
        entry.markdownText(), nullptr, [&](qsizetype, qsizetype, const QUrl& url, QMAudio*) {
            const QString identifier = momentID(url);
            if (!identifiers.contains(identifier))
                identifiers.append(identifier);
        });
    return identifiers;
}

// Works from the URLs alone, as embeddedAudioIDs() does.
QStringList QMEntryEmbeddedMedia::embeddedPhotoIDs(QMEntry& entry)
{
    QStringList identifiers;
    QMPhoto::enumerateEmbeddedPhotosInEntryText(
        entry.markdownText(), nullptr, [&](qsizetype, qsizetype, const QUrl& url, QMPhoto*) {
            const QString host = momentID(url);
            if (!identifiers.contains(host))
                identifiers.append(host);
        });
    return identifiers;
}

bool QMEntryEmbeddedMedia::startsWithPhoto(QMEntry& entry)
{
    // Stays empty when no photo resolves, which keeps "no photo" apart from "photo at 0".
    std::optional<qsizetype> firstLocation;
    QMPhoto::enumerateEmbeddedPhotosInEntryText(entry.markdownText(), entry.managedObjectContext(),
        [&](qsizetype location, qsizetype, const QUrl&, QMPhoto* photo) {
            // The enumeration runs on after the first hit, so later photos must not overwrite the
            // location. An image that doesn't resolve is passed over: one at 0 followed by a real
            // photo at 40 records 40, and the result is false.
            if (photo && !firstLocation)
                firstLocation = location;
        });
    // An empty optional never equals a value, so an entry without photos gives false.
    return firstLocation == qsizetype(0);
}

void QMEntryEmbeddedMedia::updateAttachmentOrdering(QMEntry& entry)
{
    // Only this entry's own attachments get an order: a new entry without
    // any (every entry of a text import) needs no scan of its body.
    if (entry.isInserted() && entry.attachments().isEmpty())
        return;
    // An own attachment that the text doesn't embed isn't in this list and keeps whatever order it
    // had, which may equal one given out below.
    const QList<QMAttachment*> embedded = embeddedAttachments(entry);
    qint32 offset = 0;
    // The offset closes the gaps left by attachments that aren't this entry's. For own A, foreign
    // X, own B: A gets 0, X lowers the offset to -1, and B at index 2 gets 2 - 1 = 1.
    for (qsizetype i = 0; i < embedded.size(); ++i) {
        QMAttachment* attachment = embedded.at(i);
        if (attachment->entry() != &entry) {
            --offset;
            continue;
        }
        const qint32 order = qint32(i) + offset;
        // The first test catches an attachment that never had an order, even if its value accessor
        // already returns the wanted number. Equal orders aren't written, so a second run over the
        // same text sets nothing.
        if (!attachment->orderInEntry() || attachment->orderInEntryValue() != order)
            attachment->setOrderInEntryValue(order);
    }
}

// An embedded attachment that belongs to another entry stays there; embedding it here doesn't move
// it.
void QMEntryEmbeddedMedia::attachAllEmbeddedAttachments(QMEntry& entry)
{
    for (QMAttachment* attachment : embeddedAttachments(entry)) {
        if (!attachment->entry())
            attachment->setEntry(&entry);
    }
}

// Compares objects, not identifiers. When no embed in the markdown resolves, every attachment of
// the entry is detached, so the text must be in place before this is called.
void QMEntryEmbeddedMedia::removeAllNonEmbeddedAttachments(QMEntry& entry)
{
    const QList<QMAttachment*> embedded = embeddedAttachments(entry);
    for (QMAttachment* attachment : entry.attachments()) {
        if (embedded.contains(attachment))
            continue;
        QMLogInfo("Removing non embedded attachment: %@", momentURLString(attachment->momentURL()));
        attachment->setEntry(nullptr);
    }
}

// Each step scans the markdown anew. They touch different attachments: the first detaches those
// the text doesn't show, the second adopts embedded ones that have no entry. Embeds of another
// entry's attachments are left as they are by both.
void QMEntryEmbeddedMedia::removeAndAttachEmbeddedObjectsAsNeeded(QMEntry& entry)
{
    removeAllNonEmbeddedAttachments(entry);
    attachAllEmbeddedAttachments(entry);
}

// A linear, case-sensitive search. embeddedAttachments() runs it once for each embed, so its cost
// grows with embeds times attachments.
QMAttachment* QMEntryMediaKinds::attachmentWithIdentifier(QMEntry& entry, const QString& identifier)
{
    for (QMAttachment* attachment : entry.attachments()) {
        if (attachment->identifier() == identifier)
            return attachment;
    }
    return nullptr;
}

// Built anew on each call, as are the sets of the other kinds. Changing the returned set doesn't
// change the entry; setPhotos() does that.
QSet<QMPhoto*> QMEntryMediaKinds::photos(QMEntry& entry)
{
    return attachmentsOfKind<QMPhoto>(entry.attachments());
}

QSet<QMAudio*> QMEntryMediaKinds::audios(QMEntry& entry)
{
    return attachmentsOfKind<QMAudio>(entry.attachments());
}

QSet<QMVideo*> QMEntryMediaKinds::videos(QMEntry& entry)
{
    return attachmentsOfKind<QMVideo>(entry.attachments());
}

QSet<QMPDFAttachment*> QMEntryMediaKinds::pdfAttachments(QMEntry& entry)
{
    return attachmentsOfKind<QMPDFAttachment>(entry.attachments());
}

// The element type of the set selects the kind to replace. An empty set detaches all photos of the
// entry.
void QMEntryMediaKinds::setPhotos(QMEntry& entry, const QSet<QMPhoto*>& value)
{
    replaceAttachmentsOfKind(entry, value);
}

void QMEntryMediaKinds::setAudios(QMEntry& entry, const QSet<QMAudio*>& value)
{
    replaceAttachmentsOfKind(entry, value);
}

void QMEntryMediaKinds::setVideos(QMEntry& entry, const QSet<QMVideo*>& value)
{
    replaceAttachmentsOfKind(entry, value);
}

void QMEntryMediaKinds::setPdfAttachments(QMEntry& entry, const QSet<QMPDFAttachment*>& value)
{
    replaceAttachmentsOfKind(entry, value);
}

bool QMEntryMediaKinds::hasPhotos(QMEntry& entry)
{
    return !photos(entry).isEmpty();
}

bool QMEntryMediaKinds::hasVideosOrPhotos(QMEntry& entry)
{
    return videosAndPhotosCount(entry) > 0;
}

bool QMEntryMediaKinds::hasVisualMedia(QMEntry& entry)
{
    return visualMediaCount(entry) > 0;
}

// Audios count neither here nor in visualMediaCount(). With 2 photos, 1 video and 3 PDFs this
// gives 3, and visualMediaCount() gives 6.
qsizetype QMEntryMediaKinds::videosAndPhotosCount(QMEntry& entry)
{
    return photos(entry).size() + videos(entry).size();
}

qsizetype QMEntryMediaKinds::visualMediaCount(QMEntry& entry)
{
    return videosAndPhotosCount(entry) + pdfAttachments(entry).size();
}

QList<QMPhoto*> QMEntryMediaKinds::orderedPhotos(QMEntry& entry)
{
    return sortedByOrder(photos(entry).values());
}

QList<QMVideo*> QMEntryMediaKinds::orderedVideos(QMEntry& entry)
{
    return sortedByOrder(videos(entry).values());
}

// One sort over the joined list lets the kinds interleave: a video with order 1 comes before a
// photo with order 2. At equal order the photos come first, because they are joined first and the
// sort is stable.
QList<QMAttachment*> QMEntryMediaKinds::orderedVideosAndPhotos(QMEntry& entry)
{
    return sortedByOrder(asAttachments(photos(entry)) + asAttachments(videos(entry)));
}

// Joined as photos, videos, PDFs, which is also how the kinds follow each other at equal order.
QList<QMAttachment*> QMEntryMediaKinds::orderedVisualMediaAttachments(QMEntry& entry)
{
    return sortedByOrder(
        asAttachments(photos(entry)) + asAttachments(videos(entry)) + asAttachments(pdfAttachments(entry)));
}

// Sorts all photos to take one. When several share the lowest order, which of them is returned
// isn't fixed.
QMPhoto* QMEntryMediaKinds::firstPhoto(QMEntry& entry)
{
    const QList<QMPhoto*> ordered = orderedPhotos(entry);
    return ordered.isEmpty() ? nullptr : ordered.first();
}

QMVideo* QMEntryMediaKinds::firstVideo(QMEntry& entry)
{
    const QList<QMVideo*> ordered = orderedVideos(entry);
    return ordered.isEmpty() ? nullptr : ordered.first();
}

// The members from here on only pass the entry to the static helpers. Some helpers call back into
// these members, so a helper must not call the member of its own name, or the two would recurse
// without end.
QList<QMAttachment*> QMEntry::embeddedAttachments()
{
    return QMEntryEmbeddedMedia::embeddedAttachments(*this);
}

QStringList QMEntry::embeddedAttachmentIDs()
{
    return QMEntryEmbeddedMedia::embeddedAttachmentIDs(*this);
}

QList<QMPhoto*> QMEntry::embeddedPhotos()
{
    return QMEntryEmbeddedMedia::embeddedPhotos(*this);
}

QList<QMAudio*> QMEntry::embeddedAudios()
{
    return QMEntryEmbeddedMedia::embeddedAudios(*this);
}

QStringList QMEntry::embeddedAudioIDs()
{
    return QMEntryEmbeddedMedia::embeddedAudioIDs(*this);
}

QStringList QMEntry::embeddedPhotoIDs()
{
    return QMEntryEmbeddedMedia::embeddedPhotoIDs(*this);
}

bool QMEntry::startsWithPhoto()
{
    return QMEntryEmbeddedMedia::startsWithPhoto(*this);
}

// Reads the markdown as it stands, so call it after the text has changed, not before.
void QMEntry::updateAttachmentOrdering()
{
    QMEntryEmbeddedMedia::updateAttachmentOrdering(*this);
}

void QMEntry::attachAllEmbeddedAttachments()
{
    QMEntryEmbeddedMedia::attachAllEmbeddedAttachments(*this);
}

void QMEntry::removeAllNonEmbeddedAttachments()
{
    QMEntryEmbeddedMedia::removeAllNonEmbeddedAttachments(*this);
}

// Can detach attachments as well as adopt them; attachAllEmbeddedAttachments() only adopts.
void QMEntry::removeAndAttachEmbeddedObjectsAsNeeded()
{
    QMEntryEmbeddedMedia::removeAndAttachEmbeddedObjectsAsNeeded(*this);
}

// embeddedAttachments() comes through here for each embed before it asks the context.
QMAttachment* QMEntry::attachmentWithIdentifier(const QString& identifier)
{
    return QMEntryMediaKinds::attachmentWithIdentifier(*this, identifier);
}

QSet<QMPhoto*> QMEntry::photos()
{
    return QMEntryMediaKinds::photos(*this);
}

QSet<QMAudio*> QMEntry::audios()
{
    return QMEntryMediaKinds::audios(*this);
}

QSet<QMVideo*> QMEntry::videos()
{
    return QMEntryMediaKinds::videos(*this);
}

QSet<QMPDFAttachment*> QMEntry::pdfAttachments()
{
    return QMEntryMediaKinds::pdfAttachments(*this);
}

// The helper behind the four setters changes only the relationship: it neither edits the body nor
// renumbers orderInEntry.
void QMEntry::setPhotos(const QSet<QMPhoto*>& value)
{
    QMEntryMediaKinds::setPhotos(*this, value);
}

void QMEntry::setAudios(const QSet<QMAudio*>& value)
{
    QMEntryMediaKinds::setAudios(*this, value);
}

void QMEntry::setVideos(const QSet<QMVideo*>& value)
{
    QMEntryMediaKinds::setVideos(*this, value);
}

void QMEntry::setPdfAttachments(const QSet<QMPDFAttachment*>& value)
{
    QMEntryMediaKinds::setPdfAttachments(*this, value);
}

bool QMEntry::hasPhotos()
{
    return QMEntryMediaKinds::hasPhotos(*this);
}

bool QMEntry::hasVideosOrPhotos()
{
    return QMEntryMediaKinds::hasVideosOrPhotos(*this);
}

bool QMEntry::hasVisualMedia()
{
    return QMEntryMediaKinds::hasVisualMedia(*this);
}

qsizetype QMEntry::videosAndPhotosCount()
{
    return QMEntryMediaKinds::videosAndPhotosCount(*this);
}

qsizetype QMEntry::visualMediaCount()
{
    return QMEntryMediaKinds::visualMediaCount(*this);
}

QList<QMPhoto*> QMEntry::orderedPhotos()
{
    return QMEntryMediaKinds::orderedPhotos(*this);
}

QList<QMVideo*> QMEntry::orderedVideos()
{
    return QMEntryMediaKinds::orderedVideos(*this);
}

QList<QMAttachment*> QMEntry::orderedVideosAndPhotos()
{
    return QMEntryMediaKinds::orderedVideosAndPhotos(*this);
}

QList<QMAttachment*> QMEntry::orderedVisualMediaAttachments()
{
    return QMEntryMediaKinds::orderedVisualMediaAttachments(*this);
}

// Null when the entry has no photo, so callers must test the result; firstVideo() is the same for
// videos.
QMPhoto* QMEntry::firstPhoto()
{
    return QMEntryMediaKinds::firstPhoto(*this);
}

QMVideo* QMEntry::firstVideo()
{
    return QMEntryMediaKinds::firstVideo(*this);
}
