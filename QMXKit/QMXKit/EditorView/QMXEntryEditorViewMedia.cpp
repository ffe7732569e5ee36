// QMXEntryEditorView: embedded content. The views the layout places over
// it (one kind per moment type) with their actions wired back into the
// editor, the insert, remove, move and split operations (each through the
// content mutator), download progress and video autoplay for the media
// views, and the controls of task and code-block lines.

#include "QMXKit/EditorView/QMXEntryEditorView.h"

#include "QMXKit/EditorControls/QMXEditorExternalVideoView.h"
#include "QMXKit/EditorControls/QMXEditorWebContentView.h"
#include "QMXKit/EditorControls/QMXEditorURLPreviewView.h"
#include "QMXKit/EditorControls/QMXEditorHorizonalRuleLineView.h"
#include "QMXKit/EditorControls/QMXRichTextControlButton.h"
#include "QMXKit/EditorText/QMXEditorTextView.h"
#include "QMXKit/MediaViews/QMXAudioPlaceholderView.h"
#include "QMXKit/MediaViews/QMXPDFAttachmentPlaceholderView.h"
#include "QMXKit/MediaViews/QMXVisualMediaGroupView.h"
#include "QMXKit/MediaViews/QMXPasteboardAttachmentHandler.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoProcessor.h"
#include "core/entities/Attachments/Video/QMVideoAutoplayManager.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/entities/TextLayout/QMRichLayoutManager.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>

namespace {

// A view the layout holds by shared pointer while a parent widget may
// delete it first: the pointer deletes it only while it still lives.
template <class View> QMEmbeddedContentHandlerRef sharedMediaView(View* view)
{
    // The deleter can run long after the parent widget has gone. It therefore asks the QPointer,
    // which Qt clears when the object is destroyed, and not the raw pointer it is handed.
    QPointer<QObject> guard(view);
    return std::shared_ptr<View>(view, [guard](View* made) {
        if (guard)
            delete made;
    });
}

// The result may be null, so callers test it before they insert.
QMXEntryEditorView::EmbeddedContentRef contentOfURL(const QUrl& url)
{
    return QMTextEmbeddedContent::createWithMomentURLs({ url });
}

} // namespace

// The rich layout asks the editor view for its line controls through this.
class QMXEntryEditorView::LayoutDelegateBridge final : public QMRichLayoutDelegate {
public:
    explicit LayoutDelegateBridge(QMXEntryEditorView& view)
        : m_view(&view)
    {
    }

    // Both kinds of control are offered without condition. The create methods give null only when
    // the editor view is gone.
    bool respondsToCreateRichCheckboxButton() const override { return true; }
    std::shared_ptr<QMRichTextCheckbox> createRichCheckboxButton() override
    {
        return m_view ? m_view->createRichCheckboxButton() : nullptr;
    }
    bool respondsToCreateRichCodeBlockButton() const override { return true; }
    std::shared_ptr<QMRichTextControl> createRichCodeBlockButton() override
    {
        return m_view ? m_view->createRichCodeBlockButton() : nullptr;
    }

private:
    // Weak, because the bridge is held by shared pointer and may for a moment outlive the view it
    // points to.
    QPointer<QMXEntryEditorView> m_view;
};

void QMXEntryEditorView::installLayoutDelegate()
{
    // The editor's member is what keeps the bridge alive. The layout manager gets only a weak
    // pointer, so without the member the bridge would be gone when this method returns.
    m_layoutDelegateBridge = std::make_shared<LayoutDelegateBridge>(*this);
    m_layoutManager->setRichLayoutDelegate(std::weak_ptr<QMRichLayoutDelegate>(m_layoutDelegateBridge));
}

// Each call makes a new button. The editor keeps no reference to it, so its life depends on
// whoever asked for it.
std::shared_ptr<QMRichTextCheckbox> QMXEntryEditorView::createRichCheckboxButton()
{
    auto button = QMXRichTextControlButton::makeShared<QMXCheckBoxButton>();
    button->setEditorView(this);
    return button;
}

std::shared_ptr<QMRichTextControl> QMXEntryEditorView::createRichCodeBlockButton()
{
    auto button = QMXRichTextControlButton::makeShared<QMXCodeBlockButton>();
    button->setEditorView(this);
    return button;
}

// ---- The views per moment type ----

QMEmbeddedContentHandlerRef QMXEntryEditorView::createHandlerForMomentType(const QMEmbeddedURLType& type)
{
    // The views are placed on the text view's document surface. visualMediaGroupViews(),
    // audioViews() and pdfAttachmentViews() search the direct children of that same surface, so a
    // view put elsewhere would be missed by them.
    QWidget* container = m_textView->documentSurface();
    // The handlers below are stored in the views and may be called after the editor has gone, so
    // they hold it weakly and test it on each call. A view that its own handler needs is held in
    // the same way.
    QPointer<QMXEntryEditorView> editor(this);
    // Photos and videos share one gallery view, which lets them stand side by side in one content.
    if (type == QMEmbeddedURLTypeImage || type == QMEmbeddedURLTypeVideo) {
        auto* gallery = new QMXVisualMediaGroupView(m_context);
        gallery->setPreferredMaxLayoutWidth(m_maxContentWidth);
        gallery->imageVariant = m_imageVariant;
        gallery->setContainerView(container);
        QPointer<QMXVisualMediaGroupView> view(gallery);
        // Without an editor, a delegate or a URL there is no menu, and the gallery gets null.
        gallery->menuGeneratorForItem = [editor](const QMEmbeddedURLRef& url) -> QMenu* {
            QMXEntryEditorViewDelegate* host = editor ? editor->delegate() : nullptr;
            return host && url ? host->editorViewContextMenuForEmbeddedURL(*editor, *url) : nullptr;
        };
        // The gallery's content is asked for when the move happens, not captured here, as it may
        // change while the view lives on.
        gallery->movePhotosHandler = [editor, view](const QList<QMEmbeddedURLRef>& urls, unsigned index) {
            if (editor && view)
                editor->contentMutator().moveEmbeddedURLs(urls, view->embeddedContent(), index);
        };
        // New photos join the gallery's own content at the given index, unlike the handler after
        // this one, which puts its items outside the gallery.
        gallery->embedAdditionalPhotosHandler
            = [editor, view](const QList<QMXPasteboardResult>& results, unsigned index) {
                  if (!editor || !view)
                      return;
                  const QList<QMEmbeddedURLRef> urls = editor->embeddedURLsForResults(results);
                  if (!urls.isEmpty())
                      editor->contentMutator().insertEmbeddedURLs(urls, view->embeddedContent(), index);
              };
        gallery->embedAdditionalNonGroupableContentHandler
            = [editor, view](const QList<QMXPasteboardResult>& results, unsigned) {
                  if (!editor || !view)
                      return;
                  const QList<QMEmbeddedURLRef> urls = editor->embeddedURLsForResults(results);
                  // The break after the gallery's own: a gallery at break 4 gives 5. It is worked
                  // out once, and the index the gallery passes isn't used. For items A and B, B
                  // goes in at 5 first, then A at 5 pushes it down, which leaves A before B.
                  const qsizetype after
                      = editor->contentAnalyzer().contentBreakIndexOfEmbeddedContent(view->embeddedContent()) + 1;
                  // Last to first at the same break, so they stand in the given order.
                  for (auto it = urls.crbegin(); it != urls.crend(); ++it)
                      editor->contentMutator().insertEmbeddedContent(QMTextEmbeddedContent::create({ *it }), after);
              };
        return sharedMediaView(gallery);
    }
    if (type == QMEmbeddedURLTypePDFAttachment) {
        QMXPDFAttachmentPlaceholderView* pdf = QMXPDFAttachmentPlaceholderView::instantiateWithContext(m_context);
        pdf->setContainerView(container);
        QPointer<QMXPDFAttachmentPlaceholderView> view(pdf);
        // Deletion covers both sides: the place in the text and the stored record, as
        // deleteEmbeddedAttachment() does.
        pdf->deletionHandler = [editor, view] {
            if (editor && view)
                editor->deleteEmbeddedAttachment(view->embeddedContent(), view->pdfAttachment());
        };
        return sharedMediaView(pdf);
    }
    if (type == QMEmbeddedURLTypeAudio) {
        QMXAudioPlaceholderView* audio
            = QMXAudioPlaceholderView::instantiateWithContext(m_context, m_fontScalingFactor);
        audio->setContainerView(container);
        QPointer<QMXAudioPlaceholderView> view(audio);
        audio->audioSelectionHandler = [editor, view] {
            QMXEntryEditorViewDelegate* host = editor ? editor->delegate() : nullptr;
            if (host && view)
                host->presentAudioPlayerPopupForAudio(view->audio(), view);
        };
        // The transcription goes into the text below the recording, which is why the view's
        // content is passed along with the audio.
        audio->transcriptionSelectionHandler = [editor, view] {
            if (editor && view)
                editor->addTranscriptionForAudio(view->audio(), view->embeddedContent());
        };
        audio->deletionHandler = [editor, view] {
            if (editor && view)
                editor->deleteEmbeddedAttachment(view->embeddedContent(), view->audio());
        };
        return sharedMediaView(audio);
    }
    if (type == QMEmbeddedURLTypePreview) {
        QMXEditorURLPreviewView* card = QMXEditorURLPreviewView::instantiate();
        card->setContainerView(container);
        // A preview has no attachment record to delete, so removing its content from the text is
        // enough. The card hands over that content itself, and no weak pointer to the card is
        // needed.
        card->deletionHandler = [editor](const std::shared_ptr<const QMTextEmbeddedContent>& content) {
            if (editor)
                editor->removeEmbeddedContent(content);
        };
        return sharedMediaView(card);
    }
    // External video and external audio use the same player view.
    if (type == QMEmbeddedURLTypeExternalVideo || type == QMEmbeddedURLTypeExternalAudio) {
        auto* player = new QMXEditorExternalVideoView;
        player->updateConstraintsIfBaseInFrameChanges = true;
        player->setContainerView(container);
        return sharedMediaView(player);
    }
    if (type == QMEmbeddedURLTypeRenderableCodeBlock) {
        auto* code = new QMXEditorWebContentView(QRect(0, 0, 200, 200));
        code->setContainerView(container);
        return sharedMediaView(code);
    }
    if (type == QMEmbeddedURLTypeHorizontalRuleLine) {
        auto* rule = new QMXEditorHorizonalRuleLineView(QRect(0, 0, 20, 20));
        rule->setContainerView(container);
        return sharedMediaView(rule);
    }
    // A type not handled above gets no view. A new moment type needs a branch of its own here to
    // be shown.
    return nullptr;
}

// The delegate makes or finds the attachment for each result. Results with no attachment or no
// valid moment URL are dropped and the order of the rest is kept, so the list may be shorter: of
// three results with a failing second, the first and third remain. Without a delegate it is empty.
QList<QMEmbeddedURLRef> QMXEntryEditorView::embeddedURLsForResults(const QList<QMXPasteboardResult>& results)
{
    QList<QMEmbeddedURLRef> urls;
    QMXEntryEditorViewDelegate* host = delegate();
    if (!host)
        return urls;
    for (const QMXPasteboardResult& result : results) {
        QMAttachment* attachment = host->editorViewAttachmentForResult(*this, result);
        if (!attachment)
            continue;
        const QUrl moment = attachment->momentURL();
        if (QMEmbeddedURLRef url = moment.isValid() ? QMEmbeddedURL::createWithMomentURL(moment) : nullptr)
            urls.append(url);
    }
    return urls;
}

// The content leaves the text first, so the text no longer refers to the record when that is
// deleted and saved. Each half works without the other: a null content still lets the record go,
// and a null attachment still clears the text.
void QMXEntryEditorView::deleteEmbeddedAttachment(
    const std::shared_ptr<const QMTextEmbeddedContent>& content, QMAttachment* attachment)
{
    if (content)
        m_contentMutator->removeEmbeddedContent(content);
    if (attachment) {
        // A record that belongs to no context has nothing to be deleted from, so it is left as it
        // is.
        if (platform::ManagedObjectContext* context = attachment->managedObjectContext()) {
            context->deleteObject(attachment);
            saveIfPossible(*context);
        }
    }
}

// ---- Inserting, removing, moving ----

void QMXEntryEditorView::insertEmbeddedContent(const EmbeddedContentRef& content, qsizetype breakIndex)
{
    m_contentMutator->insertEmbeddedContent(content, breakIndex);
}

// Goes below the paragraph in which the selection ends, and the selected text stays: a selection
// of 5 characters at 10 gives location 15.
void QMXEntryEditorView::insertEmbeddedContent(const EmbeddedContentRef& content)
{
    const platform::TextRange selection = selectedRange();
    m_contentMutator->insertEmbeddedContentBelowParagraphAtLocation(content, selection.location + selection.length);
}

void QMXEntryEditorView::insertAtEndWithEmbeddedContent(const EmbeddedContentRef& content)
{
    // An empty range at the text's length stands for the end. The analyzer turns it into a break
    // index, which is what the mutator works with.
    const qsizetype end = m_textStorage->length();
    m_contentMutator->insertEmbeddedContent(
        content, contentAnalyzer().contentBreakIndexForRange(platform::TextRange(end, 0)));
}

void QMXEntryEditorView::insertMomentURL(const QUrl& url, qsizetype breakIndex)
{
    if (EmbeddedContentRef content = contentOfURL(url))
        m_contentMutator->insertEmbeddedContent(content, breakIndex);
}

// The image must become a stored photo before it can be embedded, and only the delegate can do
// that. Without a delegate, a photo or a valid moment URL nothing is inserted.
void QMXEntryEditorView::insertImage(const QImage& image, qsizetype breakIndex)
{
    QMXEntryEditorViewDelegate* host = delegate();
    QMPhoto* photo = host ? host->editorViewPhotoForImage(*this, image) : nullptr;
    if (photo && photo->momentURL().isValid())
        insertMomentURL(photo->momentURL(), breakIndex);
}

// Gives back the attachment it was passed whether or not it was inserted, so the result doesn't
// tell if the text has changed.
QMAttachment* QMXEntryEditorView::insertMediaAttachmentAtCurrentLocation(QMAttachment* attachment)
{
    if (attachment && attachment->momentURL().isValid()) {
        if (EmbeddedContentRef content = contentOfURL(attachment->momentURL()))
            insertEmbeddedContent(content);
    }
    return attachment;
}

QMPhoto* QMXEntryEditorView::insertProcessedImageDataAtCurrentLocation(const QByteArray& data)
{
    QMXEntryEditorViewDelegate* host = delegate();
    QMPhoto* photo = host ? host->editorViewPhotoForProcessedImageData(*this, data) : nullptr;
    // The photo may be null here. The call then inserts nothing, and the caller gets the null.
    insertMediaAttachmentAtCurrentLocation(photo);
    return photo;
}

// Null doesn't always mean that nothing was inserted: with a valid URL the content goes in even if
// the delegate has no audio for it.
QMAudio* QMXEntryEditorView::insertAudioMomentURL(const QUrl& url)
{
    if (!url.isValid())
        return nullptr;
    EmbeddedContentRef content = contentOfURL(url);
    if (!content)
        return nullptr;
    QMXEntryEditorViewDelegate* host = delegate();
    QMAudio* audio = host ? host->audioForEditorViewEmbeddedContent(*this, *content) : nullptr;
    insertEmbeddedContent(content);
    return audio;
}

void QMXEntryEditorView::insertProcessedImagesDatas(const QList<QByteArray>& datas, qsizetype breakIndex)
{
    // Undated images first, then by the date each carries.
    QList<std::pair<std::optional<QDateTime>, QByteArray>> dated;
    // Each date is read once, before the sort, so that the comparisons don't have to look into the
    // image data again.
    for (const QByteArray& data : datas)
        dated.append({ QMPhotoProcessor::photoDateForImageData(data, std::nullopt), data });
    // The stable sort keeps the given order among undated images and among equal dates: day 5,
    // none, day 2, none becomes none, none, day 2, day 5. Two undated images compare as equal, as
    // neither is less than the other, which the sort requires.
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) {
        if (!a.first || !b.first)
            return !a.first && b.first;
        return *a.first < *b.first;
    });
    QMXEntryEditorViewDelegate* host = delegate();
    if (!host)
        return;
    QList<QUrl> urls;
    QList<QMPhoto*> photos;
    // Photos are made in sorted order, and one without a valid URL is left out of both lists. The
    // metadata can then come only from a photo that is also in the text.
    for (const auto& [date, data] : dated) {
        QMPhoto* photo = host->editorViewPhotoForProcessedImageData(*this, data);
        if (photo && photo->momentURL().isValid()) {
            urls.append(photo->momentURL());
            photos.append(photo);
        }
    }
    if (urls.isEmpty())
        return;
    // All the images go in as one embedded content, not as one each.
    if (EmbeddedContentRef content = QMTextEmbeddedContent::createWithMomentURLs(urls))
        m_contentMutator->insertEmbeddedContent(content, breakIndex);
    // The first photo with a place gives the entry's metadata, else the first with a date.
    QMPhoto* source = nullptr;
    // A place outranks the order: if the first photo has only a date and the second a place, the
    // second is used.
    for (QMPhoto* photo : photos) {
        if (photo->location()) {
            source = photo;
            break;
        }
    }
    // Reached with no source only when none of the photos has a place. If none has a valid date
    // either, the entry's metadata stays as it is.
    if (!source) {
        for (QMPhoto* photo : photos) {
            if (photo->date().isValid()) {
                source = photo;
                break;
            }
        }
    }
    if (source)
        host->editorViewUpdateEntryMetadataFromAttachment(*this, source);
}

// Unlike images, recordings keep the order they are given in and don't touch the entry's metadata.
// Those the delegate can't turn into an audio with a valid URL are skipped, and the rest share one
// content.
void QMXEntryEditorView::insertAudioDatas(const QList<QByteArray>& datas, qsizetype breakIndex)
{
    QMXEntryEditorViewDelegate* host = delegate();
    if (!host)
        return;
    QList<QUrl> urls;
    for (const QByteArray& data : datas) {
        if (QMAudio* audio = host->editorViewAudioForAudioData(*this, data); audio && audio->momentURL().isValid())
            urls.append(audio->momentURL());
    }
    if (urls.isEmpty())
        return;
    if (EmbeddedContentRef content = QMTextEmbeddedContent::createWithMomentURLs(urls))
        m_contentMutator->insertEmbeddedContent(content, breakIndex);
}

void QMXEntryEditorView::removeEmbeddedContent(const EmbeddedContentRef& content)
{
    m_contentMutator->removeEmbeddedContent(content);
}

void QMXEntryEditorView::removeEmbeddedURLs(const QList<QMEmbeddedURLRef>& urls)
{
    m_contentMutator->removeEmbeddedURLs(urls);
}

void QMXEntryEditorView::removeMomentURL(const QUrl& url)
{
    // A content is built from the URL only to get an embedded URL that can be compared with those
    // in the text. It is never inserted.
    const EmbeddedContentRef content = contentOfURL(url);
    if (!content || content->embeddedURLs().isEmpty())
        return;
    const EmbeddedContentRef holding = contentAnalyzer().embeddedContentContainingEmbeddedURL(*content->embeddedURL());
    if (!holding)
        return;
    // The last URL takes its whole content with it, so that no empty content stays behind in the
    // text. From a gallery of three, only the one URL goes.
    if (holding->embeddedURLs().size() < 2) {
        m_contentMutator->removeEmbeddedContent(holding);
        return;
    }
    // The mutator is given the URL object the content holds, not the one built above, so the match
    // is made by isEqual(). The loop ends at the first match.
    for (const QMEmbeddedURLRef& held : holding->embeddedURLs()) {
        if (held->isEqual(content->embeddedURL().get())) {
            m_contentMutator->removeEmbeddedURLs({ held });
            return;
        }
    }
}

void QMXEntryEditorView::moveEmbeddedContent(const EmbeddedContentRef& content, qsizetype breakIndex)
{
    m_contentMutator->moveEmbeddedContent(content, breakIndex);
}

void QMXEntryEditorView::moveEmbeddedURL(const QMEmbeddedURLRef& url, qsizetype breakIndex)
{
    m_contentMutator->moveEmbeddedURL(url, breakIndex);
}

// Cuts a content in two below the given URL: A, B, C, D split below B leaves A and B in place and
// puts C and D into a new content at the next break. If the URL is the last of its content there
// is nothing to cut, and only the caret moves to the line below.
void QMXEntryEditorView::splitEmbeddedContentBelowEmbeddedURL(const QMEmbeddedURLRef& url)
{
    if (!url)
        return;
    // Groups the removal, the insertion and the selection into one edit. No path between here and
    // endEditing() may return early, or the editing would be left open.
    m_contentMutator->beginEditing();
    const EmbeddedContentRef holding = contentAnalyzer().embeddedContentContainingEmbeddedURL(*url);
    if (holding) {
        // Taken before the removal. The first part keeps its place, so index + 1 is still the
        // break below it when the second part goes in.
        const qsizetype index = contentAnalyzer().contentBreakIndexOfEmbeddedContent(holding);
        const QList<QMEmbeddedURLRef> after = holding->urlsAfterExistingURL(*url);
        if (!after.isEmpty()) {
            m_contentMutator->removeEmbeddedURLs(after);
            m_contentMutator->insertEmbeddedContent(QMMutableTextEmbeddedContent::create(after), index + 1, false);
            // The analyzer is asked again after the insertion, since the old ranges no longer
            // hold. The caret goes to the break between the two parts.
            m_contentMutator->safelySelectLocation(contentAnalyzer().rangeOfContentBreakAtIndex(index + 1).location);
        } else {
            // The placeholder's range takes the newline after the item with
            // it when one follows: the line below starts where it ends.
            const platform::TextRange range = contentAnalyzer().rangeOfEmbeddedContent(holding);
            // If no newline ends the range there is no line below to go to, and the selection
            // stays where it was.
            const QString& text = m_textStorage->string();
            if (!range.isNotFound() && range.end() <= text.size() && range.end() > 0
                && text.at(range.end() - 1) == QLatin1Char('\n'))
                m_contentMutator->safelySelectRange(platform::TextRange(range.end(), 0));
        }
    }
    m_contentMutator->endEditing();
}

void QMXEntryEditorView::addTranscriptionForAudio(QMAudio* audio, const EmbeddedContentRef& content)
{
    if (!audio || !content)
        return;
    // Content that is no longer in the text has no range, and then nothing is added.
    const platform::TextRange range = contentAnalyzer().rangeOfEmbeddedContent(content);
    if (range.isNotFound())
        return;
    // A rule under the recording, then the transcription below the rule.
    const qsizetype below = contentAnalyzer().contentBreakIndexForPosition(range.end(), true);
    // The index is worked out once, before the rule goes in, and the same number then serves
    // insertText(). The order of the two calls therefore matters.
    m_contentMutator->insertHorizontalLineRule(
        contentAnalyzer().replacementRangeForInsertingEmbeddedContentInContentBreakAtIndex(below));
    m_contentMutator->insertText(audio->transcription(), below);
}

void QMXEntryEditorView::insertAttachmentPasteboardResults(const QList<QMXPasteboardResult>& results,
    qsizetype breakIndex, const QString& mediaSource,
    std::shared_ptr<QMXWaitForPromiseDragSheetController> progressController, bool promptToUpdateMetadata,
    QMEntry* entry)
{
    // A widget without a parent is its own window. In that case the application's first top-level
    // widget is taken as the window for the handler, and with none at all nothing is inserted.
    QWidget* window = this->window();
    if (!window || window == this) {
        const QWidgetList windows = QApplication::topLevelWidgets();
        window = windows.isEmpty() ? nullptr : windows.first();
    }
    if (!window)
        return;
    const std::shared_ptr<QMXPasteboardAttachmentHandler> handler = QMXPasteboardAttachmentHandler::make(window, entry);
    QPointer<QMXEntryEditorView> editor(this);
    // Without the prompt no metadata handler is set, so the entry's metadata isn't updated through
    // this editor.
    if (promptToUpdateMetadata) {
        handler->entryMetadataHandler = [editor](QMAttachment* attachment) {
            if (QMXEntryEditorViewDelegate* host = editor ? editor->delegate() : nullptr)
                host->editorViewUpdateEntryMetadataFromAttachment(*editor, attachment);
        };
    }
    // Attachments handed over together become one embedded content at the break chosen by the
    // caller. Those without a valid moment URL are skipped, and if none is left the text isn't
    // touched. The editor is tested first, as it may have closed in the meantime.
    handler->postAttachmentInsertionHandler = [editor, breakIndex](const QList<QMAttachment*>& attachments) {
        if (!editor)
            return;
        QList<QUrl> urls;
        for (QMAttachment* attachment : attachments) {
            if (attachment && attachment->momentURL().isValid())
                urls.append(attachment->momentURL());
        }
        if (urls.isEmpty())
            return;
        if (EmbeddedContentRef content = QMTextEmbeddedContent::createWithMomentURLs(urls))
            editor->contentMutator().insertEmbeddedContent(content, breakIndex);
    };
    // Started last, when both callbacks are in place, since this call is what sets the handler to
    // work.
    handler->insertAttachmentPasteboardResults(results, mediaSource, std::move(progressController));
}

// ---- Views and media state ----

QList<QMXVisualMediaGroupView*> QMXEntryEditorView::visualMediaGroupViews() const
{
    // Only direct children are searched, so a gallery nested inside another embedded view isn't
    // found.
    return m_textView->documentSurface()->findChildren<QMXVisualMediaGroupView*>(QString(), Qt::FindDirectChildrenOnly);
}

QList<QMXAudioPlaceholderView*> QMXEntryEditorView::audioViews() const
{
    return m_textView->documentSurface()->findChildren<QMXAudioPlaceholderView*>(QString(), Qt::FindDirectChildrenOnly);
}

QList<QMXPDFAttachmentPlaceholderView*> QMXEntryEditorView::pdfAttachmentViews() const
{
    return m_textView->documentSurface()->findChildren<QMXPDFAttachmentPlaceholderView*>(
        QString(), Qt::FindDirectChildrenOnly);
}

// Items come from the galleries alone. Audio views and external players add none.
QList<QMPlayerItem*> QMXEntryEditorView::playerItems() const
{
    QList<QMPlayerItem*> items;
    for (QMXVisualMediaGroupView* gallery : visualMediaGroupViews())
        items += gallery->playerItems();
    return items;
}

QList<QMPlayerItem*> QMXEntryEditorView::visiblePlayerItems() const
{
    QList<QMPlayerItem*> visible;
    const QRect viewport = m_textView->viewport()->rect();
    for (QMPlayerItem* item : playerItems()) {
        auto* widget = qobject_cast<QWidget*>(item->playerItemObject());
        // Hidden widgets are left out, and so are those without an area, which would make the
        // share below a division by zero.
        if (!widget || !widget->isVisible() || widget->width() <= 0 || widget->height() <= 0)
            continue;
        const QRect inViewport(widget->mapTo(m_textView->viewport(), QPoint(0, 0)), widget->size());
        const QRect shown = inViewport.intersected(viewport);
        // The share of the widget's area inside the viewport has to exceed three quarters. Of a
        // widget 400 by 300, 250 rows in view give 0.83 and it counts; 225 rows give exactly 0.75
        // and it doesn't.
        const double share = double(shown.width()) * shown.height() / (double(widget->width()) * widget->height());
        if (share > 0.75)
            visible.append(item);
    }
    return visible;
}

// The manager is made on first use. The preference is read on each update, so a change to it takes
// effect at the next one. The manager gets all items as well as the visible ones.
void QMXEntryEditorView::configureVideoManager()
{
    if (!m_videoAutoplayManager)
        m_videoAutoplayManager = std::make_unique<QMVideoAutoplayManager>();
    m_videoAutoplayManager->setShouldAutoplay(QMPrefs::shared().shouldAutoplayVideo());
    m_videoAutoplayManager->updateWithItems(playerItems(), visiblePlayerItems());
}

// Many calls in one turn of the event loop, as during a scroll or a layout, lead to one update in
// a later turn. The timer is bound to this view and doesn't fire once the view is gone.
void QMXEntryEditorView::scheduleVideoManagerUpdate()
{
    if (m_videoManagerUpdateScheduled)
        return;
    m_videoManagerUpdateScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the update, so that a call made while it runs schedules another one.
        m_videoManagerUpdateScheduled = false;
        configureVideoManager();
    });
}

void QMXEntryEditorView::setMediaDownloadProgress(std::shared_ptr<QMNSProgress> progress)
{
    // The old observation ends before its progress is let go, so that it can't report for a
    // progress that has been replaced. Passing null just stops the observing.
    m_mediaDownloadObservation.reset();
    m_mediaDownloadProgress = std::move(progress);
    if (!m_mediaDownloadProgress)
        return;
    QPointer<QMXEntryEditorView> editor(this);
    // Each change is queued to the application object and so handled on its thread, whichever
    // thread reports it: widgets may be touched only there. The editor is tested inside the queued
    // call, as it may be deleted while the call waits.
    m_mediaDownloadObservation = m_mediaDownloadProgress->observeFractionCompleted([editor](double) {
        QMetaObject::invokeMethod(
            QApplication::instance(),
            [editor] {
                if (editor)
                    editor->passMediaDownloadProgressOn();
            },
            Qt::QueuedConnection);
    });
    // Passed on once by hand, so the views don't have to wait for the first change.
    passMediaDownloadProgressOn();
}

void QMXEntryEditorView::passMediaDownloadProgressOn()
{
    if (!m_mediaDownloadProgress)
        return;
    // Each audio view gets the progress filed under its own recording's identifier. One without
    // such a progress keeps what it had. Galleries are handed the whole progress instead.
    for (QMXAudioPlaceholderView* view : audioViews()) {
        if (QMAudio* audio = view->audio()) {
            if (std::shared_ptr<QMNSProgress> own = m_mediaDownloadProgress->userInfoProgress(audio->identifier()))
                view->setMediaDownloadProgress(own);
        }
    }
    for (QMXVisualMediaGroupView* gallery : visualMediaGroupViews())
        gallery->setMediaDownloadProgress(m_mediaDownloadProgress);
}

QList<QUrl> QMXEntryEditorView::imageURLsInEntryText(const QString& markdown)
{
    QList<QUrl> urls;
    // Each URL is appended as it is reported, with no check for repeats, so an image used twice
    // can appear twice. The photo passed to the callback isn't used.
    QMPhoto::enumerateEmbeddedPhotosInEntryText(
        markdown, nullptr, [&](qsizetype, qsizetype, const QUrl& url, QMPhoto*) { urls.append(url); });
    return urls;
}
