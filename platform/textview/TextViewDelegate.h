#pragma once
// What a text view asks and tells the object that controls its editing.
// Every method has a default that lets the view go its own way, so a
// delegate implements only what it decides.

#include "platform_textview_export.h"
#include "platform/text/TextRange.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace platform {

class TextView;

class PLATFORM_TEXTVIEW_EXPORT TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;

    // Asked before the view changes the characters of `range` (typing,
    // deleting, pasting, dropping, replacing, completing); `replacement` is
    // the new text, none for a change of attributes only. False: the view
    // changes nothing (the delegate may have made the change itself).
    virtual bool textViewShouldChangeTextInRange(
        TextView& textView, TextRange range, const std::optional<QString>& replacement)
    {
        Q_UNUSED(textView);
        Q_UNUSED(range);
        Q_UNUSED(replacement);
        return true;
    }
    // After every change the view made (once per command or keystroke).
    virtual void textDidChange(TextView& textView) { Q_UNUSED(textView); }
    // The first change after the view took the keyboard focus, and the
    // loss of the focus after a change.
    virtual void textDidBeginEditing(TextView& textView) { Q_UNUSED(textView); }
    virtual void textDidEndEditing(TextView& textView) { Q_UNUSED(textView); }
    // After the selection changed (not while a mouse drag still selects).
    virtual void textViewDidChangeSelection(TextView& textView, TextRange oldSelectedRange)
    {
        Q_UNUSED(textView);
        Q_UNUSED(oldSelectedRange);
    }
    // Asked before the view runs a command; true: the delegate ran it.
    virtual bool textViewDoCommandBySelector(TextView& textView, const QString& selector)
    {
        Q_UNUSED(textView);
        Q_UNUSED(selector);
        return false;
    }
    // A click on a link (the link attribute's value at `characterIndex`);
    // true: handled, false: the view opens it (a URL or a URL's text).
    virtual bool textViewClickedOnLink(TextView& textView, const QVariant& link, qsizetype characterIndex)
    {
        Q_UNUSED(textView);
        Q_UNUSED(link);
        Q_UNUSED(characterIndex);
        return false;
    }
};

} // namespace platform
