// Preparing template text for a new entry: pinning the first line's style, dropping stale cursor
// marks and placing one new one.
#include "core/entities/Body/QMTemplateFormatter.h"

#include "core/entities/Body/QMEditorTextToNodes.h"
#include "core/entities/Body/QMRichTextFromDocument.h"
#include "core/entities/Body/QMRichTextJSONDocument.h"
#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"

#include "platform/text/TextAttributeObject.h"

using platform::TextRange;

namespace {

// A cursorPlacement of false counts the same as an absent one, and nodes of other kinds are passed
// over.
bool hasCursorPlacement(const QMRichTextJSONDocument& document)
{
    for (const EditorTextNode& node : document.contents) {
        if (node.kind() == EditorTextNode::Kind::text && node.attributes()
            && node.attributes()->cursorPlacement.value_or(false))
            return true;
    }
    return false;
}

} // namespace

platform::MutableAttributedString QMTemplateFormatter::textFormattedForTemplate(const platform::AttributedString& text)
{
    platform::MutableAttributedString copy(text);
    formatForTemplate(copy);
    return copy;
}

void QMTemplateFormatter::formatForTemplate(platform::MutableAttributedString& text)
{
    // Taken once for all the steps below: they change attributes and never characters, so the
    // length stays right.
    const qsizetype length = text.length();
    if (length == 0)
        return;
    text.beginEditing();
    // Only the first character is looked at and, if it has no line style, only that character gets
    // one. A style of any kind already there is kept, a heading included.
    if (!text.attribute(QMTextAttributes::lineStyle(), 0).isValid()) {
        text.addAttribute(QMTextAttributes::lineStyle(),
            platform::attributeValue(QMTextLineStyle::explicitlyNoHeaderLineStyle()), TextRange(0, 1));
    }
    // Has to come before the new mark is placed, since it clears the whole text and would take
    // that mark away too.
    text.removeAttribute(QMTextAttributes::cursorPlacement(), TextRange(0, length));

    const TextRange templateRange = QMEditorContentAnalyzer(text).nextRangeInTemplateAfterLocation(0);
    if (!templateRange.isNotFound()) {
        // An empty range could carry no attribute, so it is widened to one character. In a text of
        // length 5, an empty range at 3 marks character 3; one at 5 becomes (5, 1), which the
        // intersection below reduces to nothing, and no mark is set.
        TextRange mark = templateRange.isEmpty() ? TextRange(templateRange.location, 1) : templateRange;
        // The caret may belong at the very end of the text, where there is
        // no character to carry the mark: only the part inside the text is
        // marked.
        mark = mark.intersection(TextRange(0, length));
        if (!mark.isEmpty())
            text.addAttribute(QMTextAttributes::cursorPlacement(), true, mark);
    }
    text.endEditing();
}

QString QMTemplateFormatter::formattedRichTextJSON(const QString& richTextJSON)
{
    const std::optional<QMRichTextJSONDocument> document = QMRichTextJSONDocument::document(richTextJSON);
    // A cursor mark already in the template wins: the JSON goes back character for character,
    // without the first line being pinned or the metadata rewritten. Output that received a mark
    // therefore passes through a second call unchanged.
    if (!document || hasCursorPlacement(*document))
        return richTextJSON;
    const std::shared_ptr<QMRichTextStorage> storage = QMRichTextFromDocument::buildTextStorage(*document);
    if (!storage)
        return richTextJSON;
    platform::MutableAttributedString text = textWithOnlyQuillmarkAttributes(*storage);
    formatForTemplate(text);
    // The new document is made from the nodes alone, so nothing of the decoded document's metadata
    // is handed over to it.
    const QMRichTextJSONDocument formatted(QMEditorTextToNodes::editorTextNodes(text, true));
    return formatted.jsonString();
}

// Uses the same test as formattedRichTextJSON, so true here means that call would return this JSON
// as it is.
bool QMTemplateFormatter::containsCursorPlacement(const QString& richTextJSON)
{
    const std::optional<QMRichTextJSONDocument> document = QMRichTextJSONDocument::document(richTextJSON);
    return document && hasCursorPlacement(*document);
}
