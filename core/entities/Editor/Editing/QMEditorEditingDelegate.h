#pragma once
// Sits between an entry editor's text view and the rest of the editor: it
// decides how typed and pasted text reaches the text storage, and passes
// the calls it does not handle on to the editor's own text-view delegate.
//  - Typed or pasted text is cleaned of placeholders and carriage returns
//    and cut to the room left below the editor's limit of 409,600 UTF-16
//    units (the room counts the replaced range as free).
//  - Typing over protected content (embedded objects) keeps that content.
//  - List-continuation rules may replace the change (Return, Tab,
//    Backspace and Space at list and header markers of markdown text).
//  - Every change it makes itself goes through the content mutator, so it
//    is undoable and reported.
//  - Selection changes scroll the caret to the middle of the view (when
//    asked), notify listeners and may ask for a capital next word.
//
// The rich editor uses the subclass QMRichEditorEditingDelegate.
//
// Thread: the editor's (main) thread. The two callbacks and the captured
// typing attributes are guarded by a lock.

#include "qmcoreentities_export.h"
#include "core/entities/Editor/Editing/QMEditorEditingDelegateProcessing.h"
#include "core/entities/Editor/Editing/QMEditorEditingDelegateTextView.h"

#include "platform/text/AttributedString.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QMEditorRichContentMutator;

inline const QString QMITextHasBeenSelectedNotification = QStringLiteral("QMITextHasBeenSelectedNotification");
inline const QString QMITextHasBeenUnselectedNotification = QStringLiteral("QMITextHasBeenUnselectedNotification");

class QMCOREENTITIES_EXPORT QMEditorEditingDelegate {
public:
    using Range = platform::TextRange;
    using Callback = std::function<void()>;

    static constexpr qsizetype maximumTextLength = 409600;

    // initWithMutator: — `mutator` must outlive the delegate.
    explicit QMEditorEditingDelegate(QMEditorRichContentMutator& mutator);
    virtual ~QMEditorEditingDelegate();
    QMEditorEditingDelegate(const QMEditorEditingDelegate&) = delete;
    QMEditorEditingDelegate& operator=(const QMEditorEditingDelegate&) = delete;

    QMEditorRichContentMutator& mutator() const { return m_mutator; }

    bool scrollToCentrallyVisible() const { return m_scrollToCentrallyVisible; }
    void setScrollToCentrallyVisible(bool value) { m_scrollToCentrallyVisible = value; }
    Callback textChangedCallback() const;
    void setTextChangedCallback(Callback callback);
    Callback selectionChangedCallback() const;
    void setSelectionChangedCallback(Callback callback);
    // Called when typed or pasted text was cut, or became nothing, because
    // the entry reached its length limit: the editor tells the person why.
    Callback lengthLimitReachedCallback() const;
    void setLengthLimitReachedCallback(Callback callback);
    platform::TextAttributes textViewAttributes() const;
    void setTextViewAttributes(const platform::TextAttributes& attributes);
    // Held weakly.
    std::shared_ptr<QMEditorTextViewDelegate> textViewDelegate() const { return m_textViewDelegate.lock(); }
    void setTextViewDelegate(const std::shared_ptr<QMEditorTextViewDelegate>& delegate)
    {
        m_textViewDelegate = delegate;
    }
    // The list-continuation rules: the markdown editor's list rules
    // (QMEntryTextEditingProcessor), made on first use, unless others were
    // installed.
    QMEditorEditingProcessor* editingProcessor() const;
    void setEditingProcessor(std::shared_ptr<QMEditorEditingProcessor> processor)
    {
        m_editingProcessor = std::move(processor);
    }
    bool isProgrammaticallyEditingText() const { return m_isProgrammaticallyEditingText; }

    // textView:shouldChangeTextInRange:replacementString: — true lets the
    // text view make the change itself; false when the delegate made it or
    // refused it. No string: an attribute-only change, refused.
    virtual bool textViewShouldChangeTextInRange(
        QMEditorEditingTextView& textView, Range range, const std::optional<QString>& string);
    // textView:applyTextEditingResult:
    void textViewApplyTextEditingResult(QMEditorEditingTextView& textView, const QMTextEditingResult& result);
    // textView:replaceTextInRange:preservingProtectedContentWithReplacementString:
    void textViewReplaceTextInRange(QMEditorEditingTextView& textView, Range range, const QString& string);
    // textView:replaceContentInRange:withAttributedString:actionName:
    void textViewReplaceContentInRange(QMEditorEditingTextView& textView, Range range,
        const platform::AttributedString& text, const QString& actionName);
    virtual void textViewDidChangeSelection(QMEditorEditingTextView& textView);
    void textDidChange(QMEditorEditingTextView& textView);
    // A hook for subclasses: true lets the deletion happen.
    virtual bool shouldDeleteBackwardsForRange(Range range);

    // Forwarding of other text-view delegate calls: answered when this class
    // or the editor's delegate answers `selector`.
    bool respondsToSelector(const QString& selector) const;
    // Passes the call on, or drops it with a warning when the editor's
    // delegate does not answer it.
    void forwardCall(const QString& selector, QMEditorEditingTextView* textView);

protected:
    // Room left for a replacement of `replacedLength` units in a text of
    // `textLength` units.
    static qsizetype roomForReplacement(qsizetype textLength, qsizetype replacedLength);

private:
    QMEditorRichContentMutator& m_mutator;
    bool m_scrollToCentrallyVisible = true;
    bool m_isProgrammaticallyEditingText = false;
    mutable std::mutex m_lock;
    Callback m_textChangedCallback;
    Callback m_selectionChangedCallback;
    Callback m_lengthLimitReachedCallback;
    platform::TextAttributes m_textViewAttributes;
    std::weak_ptr<QMEditorTextViewDelegate> m_textViewDelegate;
    mutable std::shared_ptr<QMEditorEditingProcessor> m_editingProcessor;
    // Liveness token that deferred blocks hold weakly.
    std::shared_ptr<QMEditorEditingDelegate*> m_self;
};
