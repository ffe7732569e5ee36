#pragma once
// What the entry editor view asks of its host, the entry edit controller:
// the objects behind media, new attachments made from data, pasting, tag
// completion, link editing, and being told of layout and text changes.
//
// Main thread only.

#include "qmxkit_export.h"
#include "platform/text/TextRange.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

class QMAttachment;
class QMAudio;
class QMEmbeddedURL;
class QMXAudioPlaceholderView;
class QMXPasteboardResult;
class QMenu;
class QMPhoto;
class QMTag;
class QMTextEmbeddedContent;
class QMXEditorTextView;
class QMXEntryEditorView;

namespace platform {
class Pasteboard;
}

class QMXKIT_EXPORT QMXEntryEditorViewDelegate {
public:
    virtual ~QMXEntryEditorViewDelegate() = default;

    // At the end of every layout pass.
    virtual void editorViewDidFinishLayout(QMXEntryEditorView& view) = 0;
    // The picture of a photo moment; a null image when there is none.
    virtual QImage editorViewImageForMomentURL(QMXEntryEditorView& view, const QUrl& momentURL) = 0;
    // The entry's new photo made from an image, or null.
    virtual QMPhoto* editorViewPhotoForImage(QMXEntryEditorView& view, const QImage& image) = 0;
    // The entry's new photo made from processed image data, or null.
    virtual QMPhoto* editorViewPhotoForProcessedImageData(QMXEntryEditorView& view, const QByteArray& data) = 0;
    // The entry's new audio recording made from audio data, or null.
    virtual QMAudio* editorViewAudioForAudioData(QMXEntryEditorView& view, const QByteArray& data) = 0;
    // The numbers of the entry's embedded photos and audio recordings.
    virtual int photoCount() = 0;
    virtual int audioCount() = 0;
    // A new attachment of the entry for an item dropped onto a gallery (an
    // attachment dragged from an entry is copied); null skips the item.
    virtual QMAttachment* editorViewAttachmentForResult(QMXEntryEditorView& view, const QMXPasteboardResult& result)
        = 0;
    // The user selected an inline audio recording.
    virtual void presentAudioPlayerPopupForAudio(QMAudio* audio, QMXAudioPlaceholderView* view) = 0;
    // The context menu of one item of a gallery; null for none.
    virtual QMenu* editorViewContextMenuForEmbeddedURL(QMXEntryEditorView& view, const QMEmbeddedURL& url) = 0;
    // The audio recording an audio placeholder's content names, or null.
    virtual QMAudio* audioForEditorViewEmbeddedContent(QMXEntryEditorView& view, const QMTextEmbeddedContent& content)
        = 0;
    // The entry's date or place may be taken from the attachment.
    virtual void editorViewUpdateEntryMetadataFromAttachment(QMXEntryEditorView& view, QMAttachment* attachment) = 0;
    // The text view pastes; true when the delegate took the paste.
    virtual bool editorViewPasteWithPasteboard(
        QMXEntryEditorView& view, platform::Pasteboard& pasteboard, platform::TextRange range)
        = 0;
    // The tags whose names begin with `prefix`.
    virtual QList<QMTag*> editorViewTagsWithPrefix(QMXEntryEditorView& view, const QString& prefix) = 0;
    // Pasted rich text names media that are to be attached to the entry.
    virtual void editorViewRequestsAttachEmbeddedMoments(QMXEntryEditorView& view) = 0;
    // The link sheet for the text view, with the link's address when one
    // is edited.
    virtual void presentAddEditLinkViewForTextView(QMXEditorTextView& textView, const std::optional<QString>& linkText)
        = 0;
    // True before and false after the view changes its text itself
    // (restyling), so that the change counts as no edit.
    virtual void setShouldIgnoreTextChange(bool ignore) = 0;
    // After every change of the editor's text.
    virtual void textDidChange(QMXEntryEditorView& view) { Q_UNUSED(view); }
};
