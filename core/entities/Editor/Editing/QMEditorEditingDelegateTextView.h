#pragma once
// What the editing delegate needs of an editor's text view, and what it
// forwards to the editor's own text-view delegate. The text views of the
// user-interface kit implement these; tests use fakes.
//
// Thread: the editor's (main) thread.

#include "qmcoreentities_export.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextRange.h"

#include <QString>

class QMTextStorage;
class QMUndoManager;

class QMCOREENTITIES_EXPORT QMEditorEditingTextView {
public:
    virtual ~QMEditorEditingTextView() = default;

    virtual QMTextStorage& textStorage() const = 0;
    // May be null.
    virtual QMUndoManager* undoManager() const = 0;
    virtual platform::TextAttributes typingAttributes() const = 0;
    virtual void setTypingAttributes(const platform::TextAttributes& attributes) = 0;
    virtual platform::TextRange selectedRange() const = 0;
    virtual void setSelectedRange(platform::TextRange range) = 0;

    // Optional abilities: a view answers whether it offers them.
    virtual bool offersScrollRangeToCentrallyVisible() const { return false; }
    virtual void scrollRangeToCentrallyVisible(platform::TextRange) { }
    // A request that the next typed word start with a capital.
    virtual bool offersAutocapitalizeNextWord() const { return false; }
    virtual void setAutocapitalizeNextWord(bool) { }
};

// The editor's own delegate of a text view. Calls the editing delegate does
// not handle are passed on when respondsToSelector() says so; the names are
// the text-view delegate call names ("textViewDidChangeSelection:", ...).
class QMCOREENTITIES_EXPORT QMEditorTextViewDelegate {
public:
    virtual ~QMEditorTextViewDelegate() = default;

    virtual bool respondsToSelector(const QString& selector) const = 0;
    // For the warning about a call nobody answers.
    virtual QString className() const = 0;

    virtual void textViewDidChangeSelection(QMEditorEditingTextView&) { }
    virtual void textDidChange(QMEditorEditingTextView&) { }
    // Any other forwarded call, by name.
    virtual void performForwardedCall(const QString&, QMEditorEditingTextView*) { }
};
