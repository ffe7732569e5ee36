// Marked text in the editor: after the platform stores it, completion runs are applied over the
// marked range.
#include "QMXKit/EditorText/QMXEditorTextView.h"

#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Storage/QMTextStorageLineStyles.h"

void QMXEditorTextView::setMarkedText(
    const platform::AttributedString& text, platform::TextRange selectedRange, platform::TextRange replacementRange)
{
    platform::TextView::setMarkedText(text, selectedRange, replacementRange);
    // The platform has stored the marked text: its range is where the
    // completion runs lie, whatever range the input system named.
    if (hasMarkedText() && dynamic_cast<QMRichTextStorage*>(textStorage()))
        qm_applyAttributesFromMarkedText(richTextStorage(), text, markedRange());
}
