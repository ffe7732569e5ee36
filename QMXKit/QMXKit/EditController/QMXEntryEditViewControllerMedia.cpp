// QMXEntryEditViewController: pasting into the editor (media become
// attachments, web addresses links, text markdown), the actions on one
// attachment of the entry, the link sheet, and the host's insertions.

#include "QMXKit/EditController/QMXEntryEditViewController.h"

#include "QMXKit/Alerts/QMXAlert.h"
#include "QMXKit/EditorText/QMXAddEditLink.h"
#include "QMXKit/EditorText/QMXEditorTextView.h"
#include "QMXKit/EditorView/QMXEntryEditorView.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/MediaViews/QMXPasteboardAttachmentHandler.h"
#include "QMXKit/Pasteboard/QMXEmbeddedContentPasteboard.h"
#include "QMXKit/Pasteboard/QMXPasteboardImageRetriever.h"
#include "QMXKit/Pasteboard/QMXPasteboardContentRetriever.h"
#include "QMXKit/Pasteboard/QMXPasteboardItemReading.h"
#include "QMXKit/Pasteboard/QMXPasteboardReading.h"

#include "core/foundation/Appearance/QMDrawingHelpers.h"
#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/entities/Templates/QMTemplate.h"
#include "core/foundation/Types/QMTypeIdentifiers.h"
#include "core/foundation/Types/QMWebLink.h"

#include "platform/images/ImageEncoding.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Window.h"
#include "platform/uniformtypes/TypeIdentifiers.h"

#include <QApplication>
#include <QImage>

namespace {

// The labels the new media of a paste and a rotation carry.
const QString editorPasteMediaSource = QStringLiteral("pasteboard");
const QString editorRotationMediaSource = QStringLiteral("rotation");

// Looks only at which kinds the items offer, not at their contents. One item of a taken kind is
// enough, and an empty pasteboard gives false. The answer becomes the return value of the paste,
// so a kind that pasteResults can insert has to be counted here too.
bool pasteboardHasContentTheEditorTakes(const platform::Pasteboard& pasteboard)
{
    for (const platform::PasteboardItem& item : pasteboard.items()) {
        if (QMXPasteboardItemReading::hasRetrievableAudio(item) || QMXPasteboardItemReading::hasRetrievableImage(item)
            || QMXPasteboardItemReading::hasRetrievableVideo(item) || QMXPasteboardItemReading::hasRetrievablePDF(item)
            || QMXPasteboardItemReading::hasRetrievableText(item))
            return true;
        // Rich text that the paste below inserts: answering no would have the
        // editor insert it a second time.
        if (QMXPasteboardItemReading::hasRetrievableRichText(item))
            return true;
    }
    return false;
}

} // namespace

// ---- Pasting ----

bool QMXEntryEditViewController::editorViewPasteWithPasteboard(
    QMXEntryEditorView& view, platform::Pasteboard& pasteboard, platform::TextRange range)
{
    // Embedded content is tried before all other kinds. When it can be read, the retriever is
    // never started, so the same pasteboard is not inserted twice. A failed read is only logged,
    // and the paste goes on as for a foreign pasteboard.
    if (QMXEmbeddedContentPasteboard::hasEmbeddedContent(pasteboard)) {
        const QMResult<std::shared_ptr<QMTextEmbeddedContent>> content
            = QMXEmbeddedContentPasteboard::readEmbeddedContent(pasteboard);
        if (content) {
            pasteEmbeddedContent(view, **content, range);
            return true;
        }
        // Whatever else the pasteboard offers is still taken.
        QMXLogError("A pasted embedded content could not be read: %@", content.error().localizedDescription());
    }
    const std::shared_ptr<QMXPasteboardContentRetriever> retriever = QMXPasteboardContentRetriever::make(pasteboard);
    retriever->progressSheetWindow = hostWindow();
    // Worked out before the retrieval starts, because the contents come back through a callback
    // and the caller needs its answer on return. It therefore says that the paste was taken on,
    // not that anything has been inserted yet.
    const bool handled = pasteboardHasContentTheEditorTakes(pasteboard);
    // The selected text is copied now to serve as the title of a pasted link, since the callback
    // works without the view's storage. With nothing selected the title is a null string.
    const QString linkTitle = range.length > 0 ? view.textStorage().attributedSubstring(range).string() : QString();
    QPointer<QMXEntryEditViewController> weak(this);
    retriever->retrieveContents([weak, range, linkTitle](const QList<QMXPasteboardResult>& results,
                                    const std::shared_ptr<QMXWaitForPromiseDragSheetController>& sheet) {
        // The controller may be gone by the time the contents arrive. Then nobody else would take
        // down the progress sheet, so it is dismissed here. Otherwise pasteResults takes it over.
        if (weak)
            weak->pasteResults(results, range, linkTitle, sheet);
        else if (sheet)
            sheet->dismissSheet();
    });
    return handled;
}

// The entry gets the template and its tags even when no editor is loaded; only the insertion of
// the body needs one. Without an entry nothing is done. The tags come out of a set, so their order
// is arbitrary.
void QMXEntryEditViewController::insertTemplateWithTemplate(QMTemplate* templateObject)
{
    if (!templateObject || !m_entryBackstore)
        return;
    m_entryBackstore->setTemplate(templateObject);
    const QSet<QMTag*> tags = templateObject->tagObjects();
    m_entryBackstore->appendTagsWith(QList<QMTag*>(tags.begin(), tags.end()));
    QMXEntryEditorView* editor = m_editorView.data();
    if (!editor)
        return;
    // The body goes in at the start of the selection and replaces nothing. An editor without a
    // text view has no selection to ask, so the body then goes to the start of the text, at 0.
    const qsizetype location = editor->textView() ? editor->selectedRange().location : 0;
    editor->contentMutator().insertTemplate(templateObject->richTextJSON(), location);
}

void QMXEntryEditViewController::pasteEmbeddedContent(
    QMXEntryEditorView& view, const QMTextEmbeddedContent& content, platform::TextRange range)
{
    // Media of another entry are copied into this one, as when an
    // attachment itself is pasted; the rest is the content again.
    QList<QMXPasteboardResult> foreign;
    platform::ManagedObjectContext* context = m_entryBackstore ? m_entryBackstore->managedObjectContext() : nullptr;
    for (const QMEmbeddedURLRef& url : content.embeddedURLs()) {
        auto* attachment = dynamic_cast<QMAttachment*>(url->momentObject(context));
        // An attachment counts as foreign only when it belongs to an entry and that entry is not
        // the open one. Objects that are not attachments, or that the context does not find, come
        // out of the cast as null and are passed over.
        if (attachment && attachment->entry() && attachment->entry() != m_entryBackstore) {
            QMXPasteboardResult result;
            result.attachment = attachment;
            result.type = attachment->utiType();
            if (const QUrl data = attachment->dataURL(); !data.isEmpty())
                result.url = data;
            foreign.append(result);
        }
    }
    if (!foreign.isEmpty()) {
        // insertAttachments takes no range, so the place is handed on through the selection. For a
        // range of 4 characters at 10, those 4 are removed and the caret is set at 10 with length
        // 0.
        if (range.length > 0)
            view.textStorage().replaceCharacters(range, platform::AttributedString());
        view.setSelectedRange(platform::TextRange(range.location, 0));
        insertAttachments(foreign, nullptr);
        return;
    }
    // Through the mutator, so that Undo takes the content out again.
    QMEditorRichContentMutator& mutator = view.contentMutator();
    mutator.beginEditing();
    mutator.replaceContentInRange(
        range, mutator.attributedStringFixingLineStyleIn(content.embeddableAttributedText(), range));
    mutator.endEditing();
    // Runs a pending text write at once and then matches the entry's attachments to its embedded
    // objects, so the entry knows the pasted content without waiting for the throttle.
    editorViewRequestsAttachEmbeddedMoments(view);
}

// Links and text go straight into the editor, while whatever no branch accepts is collected and
// passed on in one call. The order of the tests matters: an address that is not a local file
// becomes a link whatever type the result carries, and a local file goes on to the type tests.
void QMXEntryEditViewController::pasteResults(const QList<QMXPasteboardResult>& results, platform::TextRange range,
    const QString& linkTitle, const std::shared_ptr<QMXWaitForPromiseDragSheetController>& sheet)
{
    QList<QMXPasteboardResult> attachmentResults;
    QMXEntryEditorView* editor = m_editorView.data();
    for (const QMXPasteboardResult& result : results) {
        // Without an editor the loop ends, but insertAttachments below is still called, even with
        // an empty list, because it takes over the progress sheet.
        if (!editor)
            break;
        QMEditorRichContentMutator& mutator = editor->contentMutator();
        if (result.url && !result.url->isLocalFile()) {
            mutator.applyLink(result.url->toString(QUrl::FullyEncoded), linkTitle, range);
            continue;
        }
        // A result without a type is compared as an empty string. Each branch also asks for its
        // own payload, so a result typed as text but carrying no string falls through to the
        // attachments.
        const QString type = result.type.value_or(QString());
        if (type == qmArchivedAttributedString() && result.data) {
            mutator.replaceCharactersInRange(range, *result.data);
        } else if (type == UTTypeFlatRTFD && result.attributedString) {
            mutator.replaceCharactersInRangeWithExternalAttributedString(
                range, *result.attributedString, attachmentCount());
        } else if (type == UTTypeText && result.string) {
            if (const std::optional<QUrl> link = webLinkSpanning(*result.string)) {
                mutator.applyLink(link->toString(QUrl::FullyEncoded), linkTitle, range);
                // The stretch searched for embeddable addresses is the one the link now covers.
                // With 6 characters selected the link lies on those 6; with no selection the
                // pasted address itself is the text, so a 24-character address gives 24.
                const qsizetype length = range.length > 0 ? range.length : result.string->size();
                mutator.takeRawUrlTextAtRangeAndReplaceOrAddAnyEmbeddedContentObjects(
                    platform::TextRange(range.location, length));
            } else {
                editor->textStorage().replaceCharactersWithMarkdownString(range, *result.string);
            }
        } else {
            attachmentResults.append(result);
        }
    }
    insertAttachments(attachmentResults, sheet);
}

// The handler turns the results into attachments of the entry and then calls back with them. Only
// that callback touches the editor's text, and it does nothing if the controller or its view has
// gone by then.
void QMXEntryEditViewController::insertAttachments(
    const QList<QMXPasteboardResult>& results, std::shared_ptr<QMXWaitForPromiseDragSheetController> progressController)
{
    QWidget* window = hostWindow();
    // A controller whose view is in no window borrows the application's first top-level widget as
    // host for the handler.
    if (!window) {
        const QWidgetList windows = QApplication::topLevelWidgets();
        window = windows.isEmpty() ? nullptr : windows.first();
    }
    if (!window || !m_entryBackstore) {
        // No handler is made on this path, so the sheet has to be dismissed here or it would stay
        // up. The results are dropped.
        if (progressController)
            progressController->dismissSheet();
        return;
    }
    const std::shared_ptr<QMXPasteboardAttachmentHandler> handler
        = QMXPasteboardAttachmentHandler::make(window, m_entryBackstore);
    QPointer<QMXEntryEditViewController> weak(this);
    handler->postAttachmentInsertionHandler = [weak](const QList<QMAttachment*>& attachments) {
        if (!weak || !weak->m_editorView)
            return;
        QMXEntryEditorView& editor = *weak->m_editorView;
        // The photos and videos as one group, the others one by one.
        QList<QUrl> visual;
        // For a photo, a sound, a video and a PDF, the photo and the video are inserted first as
        // one content, then the sound, then the PDF. Null attachments and those without a valid
        // moment URL are left out of both passes.
        for (QMAttachment* attachment : attachments) {
            const QString type = attachment ? attachment->momentType() : QString();
            if ((type == QMEmbeddedURLTypeImage || type == QMEmbeddedURLTypeVideo) && attachment->momentURL().isValid())
                visual.append(attachment->momentURL());
        }
        if (!visual.isEmpty()) {
            if (auto content = QMTextEmbeddedContent::createWithMomentURLs(visual))
                editor.insertEmbeddedContent(content);
        }
        for (QMAttachment* attachment : attachments) {
            const QString type = attachment ? attachment->momentType() : QString();
            if (!attachment || type == QMEmbeddedURLTypeImage || type == QMEmbeddedURLTypeVideo
                || !attachment->momentURL().isValid())
                continue;
            if (auto content = QMTextEmbeddedContent::createWithMomentURLs({ attachment->momentURL() }))
                editor.insertEmbeddedContent(content);
        }
    };
    handler->insertAttachmentPasteboardResults(results, editorPasteMediaSource, std::move(progressController));
}

// ---- The link sheet ----

void QMXEntryEditViewController::presentAddEditLinkViewForTextView(
    QMXEditorTextView& textView, const std::optional<QString>& linkText)
{
    QMXAddEditLink* sheet = QMXAddEditLink::instantiateFromStoryboard();
    // The text view is the sheet's delegate, so the sheet reports to it and not to this
    // controller.
    sheet->setDelegate(&textView);
    sheet->setExistingLinkText(linkText);
    presentViewControllerAsSheet(sheet);
}

// ---- Actions on one attachment ----

void QMXEntryEditViewController::copyAttachment(QMAttachment* attachment)
{
    if (!attachment)
        return;
    platform::Pasteboard& pasteboard = platform::Pasteboard::general();
    // The earlier contents are gone from here on, also when the item below ends up without types
    // and nothing is written.
    pasteboard.clearContents();
    // The file for other programs, and the moment URL so that a paste into
    // an entry shows the same medium.
    platform::PasteboardItem item = QMXAttachmentPasteboardWriter(attachment).pasteboardItem();
    for (const QString& type : attachment->writableTypesForPasteboard()) {
        // What the writer has already put in takes precedence; the attachment's own types only
        // fill the gaps.
        if (item.hasType(type))
            continue;
        if (const std::optional<QString> value = attachment->pasteboardPropertyListForType(type))
            item.setString(*value, type);
    }
    if (item.types().isEmpty()) {
        QMXLogError("Copy failed for attachment moment (%@)", attachment->momentURL().toString());
        return;
    }
    pasteboard.writeItems({ item });
}

// The copy comes before the check for editability, so on an entry that may not be edited a cut
// still copies. Only the editor's text is changed here; the attachment's tie to its entry is left
// alone, unlike in deleteAttachment.
void QMXEntryEditViewController::cutAttachment(QMAttachment* attachment)
{
    copyAttachment(attachment);
    if (!attachment || refuseEditsOfUneditableEntry() || !m_editorView)
        return;
    m_editorView->removeMomentURL(attachment->momentURL());
}

void QMXEntryEditViewController::deleteAttachment(QMAttachment* attachment)
{
    platform::Window* window = hostWindow();
    if (!attachment || !window || refuseEditsOfUneditableEntry())
        return;
    auto* alert = new platform::Alert(window);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setMessageText(QMXKitLocalizedString(QStringLiteral("Are you sure you want to delete this media?"),
        QStringLiteral("Text in a confirmation dialog.")));
    alert->setInformativeText(QMXKitLocalizedString(QStringLiteral("This operation cannot be undone."),
        QStringLiteral("Informative text for confirmation dialog")));
    // Delete has to be added first: the first button answers AlertFirstButtonReturn, the only
    // response that the handler below acts on.
    alert->addButton(QMXKitLocalizedString(
        QStringLiteral("Delete"), QStringLiteral("Text on a button for deleting audio from an entry")));
    alert->addButton(platform::Alert::cancelButtonTitle());
    QPointer<QMXEntryEditViewController> weak(this);
    QPointer<QObject> guard(dynamic_cast<QObject*>(attachment));
    alert->beginSheetModal(window, [weak, attachment](platform::ModalResponse response) {
        if (!weak || response != platform::AlertFirstButtonReturn)
            return;
        if (weak->m_editorView)
            weak->m_editorView->removeMomentURL(attachment->momentURL());
        // Cuts the tie to the entry after the medium has left the text. The record itself is not
        // deleted in this method.
        attachment->setEntry(nullptr);
        weak->giveKeysToEditor();
    });
}

void QMXEntryEditViewController::toggleFavoriteForAttachment(QMAttachment* attachment)
{
    if (!attachment || refuseEditsOfUneditableEntry())
        return;
    // The change is saved at once through the attachment's own context and does not wait for the
    // editor's deferred save. An attachment without a context is changed but not saved.
    attachment->setFavoriteValue(!attachment->favoriteValue());
    if (platform::ManagedObjectContext* context = attachment->managedObjectContext())
        saveIfPossible(*context);
}

// The turned picture becomes a new photo that takes the old one's place in the entry. Reading,
// turning and encoding all come before the first change, so a failure in any of them leaves entry
// and editor as they were.
void QMXEntryEditViewController::rotatePhoto(QMPhoto* photo)
{
    if (!photo || refuseEditsOfUneditableEntry())
        return;
    platform::ManagedObjectContext* context = photo->managedObjectContext();
    const std::optional<QByteArray> data = photo->data();
    if (!context || !data || data->isEmpty())
        return;
    const std::optional<QImage> turned = QMRotateCounterclockwise(QImage::fromData(*data));
    if (!turned)
        return;
    // The result is JPEG whatever the format of the original. Quality 1.0 keeps the loss small,
    // but each further rotation encodes the picture again.
    const QByteArray jpeg = platform::encodeJPEG(*turned, 1.0);
    if (jpeg.isEmpty())
        return;
    // The typed text has to reach the entry first, because updateFromEntry at the end loads the
    // editor from the entry again and would otherwise drop edits that the throttle has not yet
    // written.
    updateEntryTextFromEditor(true);
    QMPhoto* rotated = QMPhoto::insertInManagedObjectContext(context);
    rotated->setMediaSource(editorRotationMediaSource);
    const QMStatus imported = rotated->importPhotoData(jpeg);
    if (imported) {
        // Set after the import, so that the original's place, date and favorite mark replace
        // whatever the import may have set.
        rotated->setLocation(photo->location());
        rotated->setDate(photo->date());
        rotated->setFavoriteValue(photo->favoriteValue());
        if (QMEntry* entry = photo->entry())
            entry->replaceAttachment(photo, rotated);
        photo->setThumbnail(nullptr);
        saveIfPossible(*context);
    } else {
        QMXLogError("Error replacing photo with rotated photo. Error: %@", imported.error().localizedDescription());
        // Without this the empty photo would stay in the context and be stored by the next save.
        context->deleteObject(rotated);
    }
    updateFromEntry(false);
}

void QMXEntryEditViewController::insertTextBelow(const QMEmbeddedURLRef& url)
{
    if (!url || refuseEditsOfUneditableEntry() || !m_editorView)
        return;
    m_editorView->splitEmbeddedContentBelowEmbeddedURL(url);
    // The editor may be in reading mode, so it is made editable before it gets the keys. The
    // refusal check above has to come first, since this line would otherwise open a locked entry
    // for typing.
    m_editorView->setReadOnly(false);
    giveKeysToEditor();
}

void QMXEntryEditViewController::giveKeysToEditor()
{
    if (!m_editorView)
        return;
    if (platform::Window* window = hostWindow())
        window->makeFirstResponder(m_editorView->textView());
}

void QMXEntryEditViewController::useAttachmentInformationForEntry(QMAttachment* attachment)
{
    if (!attachment || !m_entryBackstore || refuseEditsOfUneditableEntry())
        return;
    const bool hasLocation = attachment->location() != nullptr;
    const QDateTime date = attachment->date();
    if (hasLocation)
        m_entryBackstore->cancelFetchAndSetLocation(attachment->location());
    if (date.isValid())
        m_entryBackstore->setCreationDate(date);
    // Asked for once, after place and date are both set, so that the new values apply. A photo
    // with a date but no location changes only the creation date and still leads here; one with
    // neither changes nothing.
    if (hasLocation || date.isValid())
        m_entryBackstore->fetchWeatherIfPossible();
}

int QMXEntryEditViewController::attachmentCount() const
{
    return m_entryBackstore ? int(m_entryBackstore->attachments().size()) : 0;
}

// ---- The host's insertions ----

void QMXEntryEditViewController::insertAudioFromMomentURL(const QUrl& url)
{
    if (m_editorView)
        m_editorView->insertAudioMomentURL(url);
}

// Works for any attachment, not just photos. The deep copy leaves the original with its own entry,
// and it is made only once an editor is known to exist, so no copy is left without a place.
QMAttachment* QMXEntryEditViewController::insertPhotoByCopyingPhoto(QMAttachment* attachment)
{
    if (!attachment || !m_editorView)
        return nullptr;
    return m_editorView->insertMediaAttachmentAtCurrentLocation(attachment->deepCopyAttachment());
}

// True means that the caller must stop. Asking may put up an alert, so callers test for a missing
// attachment first and ask once per action.
bool QMXEntryEditViewController::refuseEditsOfUneditableEntry()
{
    // Tells the user why where the entry allows it, and honours their
    // choice to edit an entry of a later build anyway.
    return QMXAlert::displayAlertForUneditableEntryIfNeeded(m_entryBackstore, hostWindow());
}
