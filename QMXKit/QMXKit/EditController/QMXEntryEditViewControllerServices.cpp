// QMXEntryEditViewController: what the editor view asks of it about media
// and tags, each a short look-up in the entry's context, and the new
// attachments it makes from image and audio data.

#include "QMXKit/EditController/QMXEntryEditViewController.h"
#include "QMXKit/EditController/QMXTagDeletionViewController.h"
#include "QMXKit/Popovers/QMXPopover.h"

#include "QMXKit/EditorView/QMXEntryEditorView.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/MediaViews/QMXAudioPlaceholderView.h"
#include "QMXKit/MediaViews/QMXPhotoPlaceholder.h"
#include "QMXKit/Pasteboard/QMXPasteboardResult.h"
#include "QMXKit/EditController/QMXMediaContextMenu.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoProcessor.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QBuffer>
#include <QImage>

namespace {

// `attachment` appended to `entry`; deleted again, and null, when the
// entry's text takes nothing (the editor shows such a text for reading only).
template <typename Attachment> Attachment* appendedOrDeleted(QMEntry& entry, Attachment* attachment)
{
    // By this point the attachment already sits in a context, so a refused append would leave
    // behind a record that belongs to no entry. The same rule serves photos, audio, pasted data
    // and copies, which is why this is a template returning the caller's own type.
    if (entry.appendAttachments({ attachment }))
        return attachment;
    // The context is asked of the attachment, since that is where the record must be deleted.
    // After a null answer the pointer passed in must not be used again.
    if (platform::ManagedObjectContext* context = attachment->managedObjectContext())
        context->deleteObject(attachment);
    return nullptr;
}

} // namespace

// Tries three sources in falling quality: the photo's own file, its thumbnail's file, then a drawn
// placeholder. A null image means that there is no entry with a context, no identifier in the URL,
// no such photo in the context, or a chosen file that could not be read.
QImage QMXEntryEditViewController::editorViewImageForMomentURL(QMXEntryEditorView&, const QUrl& momentURL)
{
    platform::ManagedObjectContext* context = m_entryBackstore ? m_entryBackstore->managedObjectContext() : nullptr;
    // The URL's host has lost the identifier's letter case; momentID gives it back.
    const QString identifier = momentURL.host().isEmpty() ? QString() : momentID(momentURL);
    if (!context || identifier.isEmpty())
        return {};
    QMPhoto* photo = QMPhoto::existingPhotoWithIdentifier(identifier, *context);
    if (!photo)
        return {};
    if (photo->hasDataValue() && photo->dataURL().isValid())
        return QImage(photo->dataURL().toLocalFile()); // unreadable: no image, the thumbnail is not tried
    // Reached when the full picture has no data or no valid file URL. The thumbnail must pass the
    // same two tests before its file is opened.
    if (QMPhotoThumbnail* thumbnail = photo->thumbnail();
        thumbnail && thumbnail->hasThumbnailDataValue() && thumbnail->dataURL().isValid())
        return QImage(thumbnail->dataURL().toLocalFile());
    return QMXPhotoPlaceholderImageForPhoto(photo);
}

// Encodes the picture, runs it through the photo processor and hands the result to
// editorViewPhotoForProcessedImageData, which does the inserting. Nothing is created in the
// context until both conversions have succeeded, so the early returns need no clean-up.
QMPhoto* QMXEntryEditViewController::editorViewPhotoForImage(QMXEntryEditorView& view, const QImage& image)
{
    if (image.isNull())
        return nullptr;
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file suffix to infer one from. PNG is lossless,
    // so encoding adds no compression artefacts before the processor sees the picture.
    if (!image.save(&buffer, "PNG"))
        return nullptr;
    const std::optional<QByteArray> processed = QMPhotoProcessor::entryImageDataForImageData(encoded);
    if (!processed)
        return nullptr;
    return editorViewPhotoForProcessedImageData(view, *processed);
}

// Takes bytes that need no further processing and imports them as they are. Callers holding a raw
// picture go through editorViewPhotoForImage instead.
QMPhoto* QMXEntryEditViewController::editorViewPhotoForProcessedImageData(QMXEntryEditorView&, const QByteArray& data)
{
    if (!m_enablePhotos || !m_editorView || !m_entryBackstore || !m_entryBackstore->managedObjectContext())
        return nullptr;
    // The record has to exist before it can import, so from here on each failing exit must delete
    // it again: the import failure does so below, a refused append in appendedOrDeleted.
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(m_entryBackstore->managedObjectContext());
    const QMStatus imported = photo->importPhotoData(data);
    if (!imported) {
        QMXLogError("Problem importing photo data due to error %@.", imported.error().description());
        m_entryBackstore->managedObjectContext()->deleteObject(photo);
        return nullptr;
    }
    return appendedOrDeleted(*m_entryBackstore, photo);
}

// Follows the same insert, import, append order as photos, with the same deletion on failure, but
// requires only an entry that has a context.
QMAudio* QMXEntryEditViewController::editorViewAudioForAudioData(QMXEntryEditorView&, const QByteArray& data)
{
    if (!m_entryBackstore || !m_entryBackstore->managedObjectContext())
        return nullptr;
    QMAudio* audio = QMAudio::insertInManagedObjectContext(m_entryBackstore->managedObjectContext());
    const QMStatus imported = audio->importAudioData(data);
    if (!imported) {
        QMXLogError("Problem importing audio data. Error: %@", imported.error().localizedDescription());
        m_entryBackstore->managedObjectContext()->deleteObject(audio);
        return nullptr;
    }
    return appendedOrDeleted(*m_entryBackstore, audio);
}

int QMXEntryEditViewController::photoCount()
{
    return m_entryBackstore ? int(m_entryBackstore->embeddedPhotos().size()) : 0;
}

int QMXEntryEditViewController::audioCount()
{
    return m_entryBackstore ? int(m_entryBackstore->embeddedAudios().size()) : 0;
}

// Finds the stored recording behind embedded content. If the content holds two audio moments, only
// the first is looked up; content without audio gives null.
QMAudio* QMXEntryEditViewController::audioForEditorViewEmbeddedContent(
    QMXEntryEditorView&, const QMTextEmbeddedContent& content)
{
    platform::ManagedObjectContext* context = m_entryBackstore ? m_entryBackstore->managedObjectContext() : nullptr;
    const QList<QMEmbeddedURLRef> audios = content.momentURLsOfType(QMEmbeddedURLTypeAudio);
    if (!context || audios.isEmpty())
        return nullptr;
    // The first audio moment names the recording.
    // Audio moments take the path form: their identifier is no host.
    return QMAudio::existingAudioWithIdentifier(momentID(audios.first()->url()), *context);
}

// Changes nothing in the entry itself: the question goes to the delegate, and without a delegate
// the call has no effect.
void QMXEntryEditViewController::editorViewUpdateEntryMetadataFromAttachment(
    QMXEntryEditorView&, QMAttachment* attachment)
{
    if (m_usePhotoInfoDelegate)
        m_usePhotoInfoDelegate->askUserToUseInfoFromMedia(attachment);
}

QList<QMTag*> QMXEntryEditViewController::editorViewTagsWithPrefix(QMXEntryEditorView&, const QString& prefix)
{
    platform::ManagedObjectContext* context = m_entryBackstore ? m_entryBackstore->managedObjectContext() : nullptr;
    if (!context)
        return {};
    // The prefix match is done by the fetch, not in memory. A failed fetch gives an empty list,
    // which a caller cannot tell from a prefix that no tag has.
    const QMResult<platform::FetchRequestResult> found
        = context->executeFetchRequest(QMTag::fetchRequestWithPredicate(QMTag::predicateForTagsWithPrefix(prefix)));
    if (!found)
        return {};
    QList<QMTag*> tags;
    for (platform::ManagedObject* object : found->objects) {
        // The fetch returns generic managed objects; anything that is not a tag is left out, so
        // the list holds no null pointers.
        if (auto* tag = dynamic_cast<QMTag*>(object))
            tags.append(tag);
    }
    return tags;
}

// Tries the sources of a paste or drop in a fixed order: an existing attachment, then raw data,
// then a URL. Data for which no attachment can be created falls through to the URL, but data whose
// import fails ends the call with null, even if a URL is present.
QMAttachment* QMXEntryEditViewController::editorViewAttachmentForResult(
    QMXEntryEditorView&, const QMXPasteboardResult& result)
{
    if (!m_entryBackstore)
        return nullptr;
    // An attachment dragged from an entry: a copy of it.
    if (result.attachment) {
        // The copy is appended, so the original stays with the entry it was dragged from. This
        // path comes before the context and type checks because it uses neither.
        QMAttachment* copy = result.attachment->deepCopyAttachment();
        return copy ? appendedOrDeleted(*m_entryBackstore, copy) : nullptr;
    }
    platform::ManagedObjectContext* context = m_entryBackstore->managedObjectContext();
    if (!context || !result.type)
        return nullptr;
    if (result.data) {
        if (QMAttachment* made = QMAttachment::createFromData(*result.data, *result.type, *context)) {
            const QMStatus imported = made->importData(*result.data);
            if (!imported) {
                QMXLogError("Problem importing video data. Error: %@", imported.error().localizedDescription());
                context->deleteObject(made);
                return nullptr;
            }
            return appendedOrDeleted(*m_entryBackstore, made);
        }
    }
    if (result.url) {
        if (QMAttachment* made = QMAttachment::createFromURL(*result.url, *context)) {
            // Appending comes before the import, so a refused attachment is deleted before any
            // import has started on it.
            if (!appendedOrDeleted(*m_entryBackstore, made))
                return nullptr;
            // Returned at once: the import goes on by itself.
            made->importDataFromURL(*result.url, [](std::optional<QMError>) {});
            return made;
        }
    }
    return nullptr;
}

void QMXEntryEditViewController::presentAudioPlayerPopupForAudio(QMAudio*, QMXAudioPlaceholderView* view)
{
    if (view)
        view->presentQuickLook();
}

QMenu* QMXEntryEditViewController::editorViewContextMenuForEmbeddedURL(
    QMXEntryEditorView& view, const QMEmbeddedURL& url)
{
    return QMXMakeMediaContextMenu(*this, url, &view);
}

void QMXEntryEditViewController::deleteTagButtonClicked()
{
    if (!m_tagProposedForDeletion || !m_entryBackstore)
        return;
    // The removal needs the pointer, so it is cleared only afterwards. Once cleared, a second
    // click returns at the guard above instead of removing and saving again.
    m_entryBackstore->removeTagsObject(m_tagProposedForDeletion);
    m_tagProposedForDeletion = nullptr;
    (void)saveContent();
}

QMXPopover* QMXEntryEditViewController::showTagDeletionPopover(
    QMTag* tag, QWidget* sender, std::function<void()> removed)
{
    // The refusal check stands last, so it is reached only for a tag the entry really has.
    if (!tag || !m_entryBackstore || !m_entryBackstore->tags().contains(tag) || refuseEditsOfUneditableEntry())
        return nullptr;
    // The tag the button removes is the one whose control was clicked.
    m_tagProposedForDeletion = tag;
    // The controller is the parent for now, which keeps the content owned until a popover exists
    // to take it over.
    auto* content = new QMXTagDeletionViewController(tag->name(), this);
    QMXCustomizablePopoverSegue segue(this, content);
    // Return removes the tag, Escape keeps it.
    segue.wantsKeyboardFocus = true;
    // Must run before perform(), because it sets the element the popover is presented from.
    prepareForSegue(segue, QStringLiteral("DeleteTag"), sender);
    QMXPopover* popover = segue.perform();
    if (!popover) {
        // Without this the unused content would live on as a child of the controller.
        content->deleteLater();
        return nullptr;
    }
    // The content goes with its popover, whichever way that ends.
    content->setParent(popover);
    // Removing the tag also saves, and the popover may be gone by the time that returns; the
    // guarded pointer then reads null and the close is skipped.
    const QPointer<QMXPopover> shown(popover);
    // The order matters to the caller: `removed` runs after the tag has left the entry and the
    // popover has been told to close. An empty `removed` is allowed.
    content->deleteHandler = [this, shown, removed = std::move(removed)] {
        deleteTagButtonClicked();
        if (shown)
            shown->close();
        if (removed)
            removed();
    };
    // Deletion waits for the event loop because the popover is still inside its own closing code
    // when this runs. Its child content is deleted with it.
    popover->didCloseBlock = [](QMXPopover* closed) { closed->deleteLater(); };
    return popover;
}

void QMXEntryEditViewController::prepareForSegue(
    QMXCustomizablePopoverSegue& segue, const QString& identifier, QWidget* sender)
{
    // Other identifiers leave the segue as it was.
    if (identifier == QLatin1String("DeleteTag"))
        segue.presentationElement = sender;
}

void QMXEntryEditViewController::entryLocationMapProviderSelectedLocation(QMLocation* location)
{
    // A place that belongs to an attachment leads to that attachment; a null location or one
    // without an attachment leads to the start of the text.
    if (location && location->attachment())
        scrollToAttachment(location->attachment());
    else
        scrollToStart();
}

void QMXEntryEditViewController::scrollToAttachment(QMAttachment* attachment)
{
    if (m_editorView)
        m_editorView->scrollToAttachment(attachment);
}
