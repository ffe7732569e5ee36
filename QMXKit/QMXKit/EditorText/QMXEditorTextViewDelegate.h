#pragma once
// What the editor's text view hands to the editor view: pastes, drags,
// mouse presses on a read-only text, tag completion, the formatting
// commands and the link requests. Every method is required; the editor
// view is the one implementation.
//
// Main thread only.

#include "qmxkit_export.h"
#include "platform/text/TextRange.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class QMTag;
class QMXEditorTextView;
class QMouseEvent;

namespace platform {
class DraggingInfo;
class Pasteboard;
}

class QMXKIT_EXPORT QMXEditorTextViewDelegate {
public:
    virtual ~QMXEditorTextViewDelegate() = default;

    // The first step of every paste; true: the delegate pasted and the text
    // view does nothing more.
    virtual bool editorTextViewHandlePaste(
        QMXEditorTextView& textView, platform::Pasteboard& pasteboard, platform::TextRange range)
        = 0;
    // The tags whose names begin with `prefix` (what was typed after "#").
    virtual QList<QMTag*> editorTextViewTagsWithPrefix(QMXEditorTextView& textView, const QString& prefix) = 0;

    // The formatting commands of the text view's menu and keys.
    virtual void doHeader1() = 0;
    virtual void doHeader2() = 0;
    virtual void doHeader3() = 0;
    virtual void doBold() = 0;
    virtual void doItalic() = 0;
    virtual void doCodeSpan() = 0;
    virtual void doList() = 0;
    virtual void doTask() = 0;
    virtual void doNumberedList() = 0;
    virtual void doQuote() = 0;
    virtual void doCodeBlock() = 0;
    virtual void doIndent() = 0;
    virtual void doOutdent() = 0;
    virtual void removeFormatting() = 0;

    // The user adds a link (no text) or edits the selection's link (its address).
    virtual void presentAddEditLinkForTextView(QMXEditorTextView& textView, const std::optional<QString>& linkText) = 0;
    // The link sheet returned an address for the range.
    virtual void insertLinkInRange(const QString& link, platform::TextRange range) = 0;
    virtual void removeLinkFromRange(platform::TextRange range) = 0;

    // Drag-destination events; true: the delegate handled it. A drag that
    // leaves, and one whose drop is over, carry no drop information here.
    virtual bool handleDraggingEntered(platform::DraggingInfo& info) = 0;
    virtual bool handleDraggingUpdated(platform::DraggingInfo& info) = 0;
    virtual bool handleDraggingEnded() = 0;
    virtual bool handleDraggingExited() = 0;
    virtual bool handlePrepareForDragOperation(platform::DraggingInfo& info) = 0;
    virtual bool handlePerformDragOperation(platform::DraggingInfo& info) = 0;

    // A mouse press on the text while it is not editable, before the view
    // handles it.
    virtual void editorTextViewHasMouseDownEvent(QMXEditorTextView& textView, const QMouseEvent& event) = 0;
    // Archived rich text was pasted: the media it names are to be attached.
    virtual void editorTextViewRequestsAttachEmbeddedMoments(QMXEditorTextView& textView) = 0;

    // A click on a link, passed on by the text view's editing delegate;
    // true: handled, false: the text view opens the link.
    virtual bool editorTextViewClickedOnLink(
        QMXEditorTextView& textView, const QVariant& link, qsizetype characterIndex)
        = 0;
    // Scrolls `range` to the middle of the visible part (animated); false
    // when the delegate does not scroll for the view.
    virtual bool editorTextViewScrollRangeToCentrallyVisible(QMXEditorTextView& textView, platform::TextRange range)
        = 0;
};
