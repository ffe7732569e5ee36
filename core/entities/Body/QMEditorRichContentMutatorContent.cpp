// Rich content mutator commands that replace text: removal of formatting,
// horizontal rules and the round trip between code-block lines and a
// rendered code block.

#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"

#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Content/QMContentAnalyzerExtensions.h"
#include "core/entities/Body/QMMarkdownParser.h"
#include "core/entities/Body/QMRichTextFromDocument.h"
#include "core/entities/Body/QMRichTextJSONDocument.h"
#include "core/entities/Editor/QMAttributedStringEnds.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Markdown/QMMarkdownToAttributedStringRenderer.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"

using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextRange;

void QMEditorRichContentMutator::insertTemplate(const QString& richTextJSON, qsizetype location)
{
    if (richTextJSON.isEmpty())
        return;
    // Parsed before editing begins, so a template that does not decode causes no edit at all.
    const std::optional<QMRichTextJSONDocument> document = QMRichTextJSONDocument::document(richTextJSON);
    if (!document)
        return;
    beginEditing();
    const auto text = std::make_shared<const AttributedString>(QMRichTextFromDocument::attributedString(*document));
    // The closing line break keeps the template's last line from running into the text that
    // follows the insertion point.
    const std::shared_ptr<const AttributedString> ended = qm_stringByEnsuringLastCharacterIsNewline(text);
    // Taken before the insertion, because it both limits the location and later tells whether the
    // text was empty.
    const qsizetype lengthBefore = textStorage().length();
    const qsizetype at = std::clamp<qsizetype>(location, 0, lengthBefore);
    insertAttributedString(*ended, at);
    // A cursor mark is looked for only when the template fills an empty text. Otherwise, or when
    // there is no mark, the caret goes after the template: 12 characters inserted at 5 put it at
    // 17.
    const Range marked
        = lengthBefore == 0 ? qm_content_analyzer::cursorPlacementForNewEntry(analyzer()) : Range::notFound();
    if (!marked.isNotFound())
        safelySelectRange(marked);
    else
        safelySelectLocation(at + ended->length());
    endEditing();
}

AttributedString QMEditorRichContentMutator::plainTextKeepingEmbeddedObjects(Range range) const
{
    const QMRichTextStorage& storage = richTextStorage();
    // Starts from the bare characters with default typing attributes, so whatever is not copied
    // back below is dropped. The range must lie within the text; removeAllTextFormatting trims it
    // before calling.
    MutableAttributedString plain(
        storage.string().mid(range.location, range.length), storage.defaultTypingAttributes());
    // An embedded object is content, not formatting: its placeholder keeps
    // the object, its protection and its atomic unit.
    for (const QString& key :
        { QMTextAttributes::embeddedContent(), QMTextAttributes::protectedContent(), QMTextAttributes::atomicUnit() }) {
        // Runs are reported in storage positions and shifted to the new string: with a range
        // starting at 10, a run at 14 is applied at 4. A run with an invalid value is a stretch
        // without the attribute and is skipped.
        storage.enumerateAttribute(
            key, range, platform::EnumerationOptions::Forward, [&](const QVariant& value, Range run, bool&) {
                if (value.isValid())
                    plain.addAttribute(key, value, Range(run.location - range.location, run.length));
            });
    }
    return plain;
}

void QMEditorRichContentMutator::removeAllTextFormatting(Range range)
{
    const qsizetype length = textStorage().length();
    if (range.isNotFound() || range.location < 0 || range.location > length)
        return;
    // The length is cut to what is left of the text: in a text of 20, (15, 10) becomes (15, 5). A
    // negative length counts as 0.
    const Range target(range.location, std::min(std::max<qsizetype>(range.length, 0), length - range.location));
    beginEditing();
    // The content mutator localizes the action name (the English key).
    replaceContentInRange(target, plainTextKeepingEmbeddedObjects(target), QStringLiteral("Remove Formatting"));
    endEditing();
}

void QMEditorRichContentMutator::insertHorizontalLineRule(Range range)
{
    if (range.isNotFound())
        return;
    beginEditing();
    const MutableAttributedString rule(QMTextAttributes::attrStringForHorizontalRule());
    Range target = range;
    // A real selection is replaced exactly as given; only a bare caret widens to take in line
    // breaks.
    if (range.length <= 0) {
        // The rule brings its own line breaks and absorbs removable ones on
        // either side of the caret.
        const qsizetype location = range.location;
        const QMEditorContentAnalyzer& contentAnalyzer = analyzer();
        const bool before = location > 0 && contentAnalyzer.safeToRemoveNewLineCharAtLocation(location - 1);
        const bool at = contentAnalyzer.safeToRemoveNewLineCharAtLocation(location);
        // For a caret at 5 with removable breaks on both sides the target is (4, 2), with only the
        // following one (5, 1), and with none (5, 0).
        target = Range(before ? location - 1 : location, (before ? 1 : 0) + (at ? 1 : 0));
    }
    replaceContentInRange(target, rule, QStringLiteral("Insert Line Rule"));
    // Counted from the target, not the caret, because the target may start one character earlier.
    safelySelectLocation(target.location + rule.length());
    endEditing();
}

void QMEditorRichContentMutator::convertEmbeddedContentToCodeBlock(const EmbeddedContentRef& content)
{
    if (!content || content->embeddedURLs().isEmpty())
        return;
    // The first URL alone decides whether the content is a code block and supplies its markdown;
    // the empty list was ruled out above.
    const QMEmbeddedURLRef& first = content->embeddedURLs().front();
    if (!first || first->urlType() != QMEmbeddedURLTypeRenderableCodeBlock)
        return;
    const Range placeholder = analyzer().rangeOfEmbeddedContent(content);
    if (placeholder.isNotFound())
        return;
    beginEditing();
    const QMTextStorage& storage = textStorage();
    Range unit = placeholder;
    // The placeholder range may begin with a character that does not carry the object. The next
    // one is then used, so that the atomic unit is read at the object itself.
    const qsizetype contentLocation
        = storage.attribute(QMTextAttributes::embeddedContent(), placeholder.location).isValid()
        ? placeholder.location
        : placeholder.location + 1;
    // Fills unit with the full extent of the atomic unit, which is the part replaced below.
    // Without such a unit the text stays unchanged.
    if (storage.attribute(QMTextAttributes::atomicUnit(), contentLocation, &unit, Range(0, storage.length())).isValid()
        && !unit.isNotFound()) {
        // The placeholder's own line breaks stay, so the code keeps to lines
        // of its own instead of running into the lines around it.
        const QString& string = storage.string();
        // The length test keeps a unit made of one line break from counting it as both leading and
        // trailing. Both flags must be read before the replacement, since string refers to the
        // live storage.
        const bool leading = string.at(unit.location) == u'\n' && unit.length > 1;
        const bool trailing = string.at(unit.end() - 1) == u'\n' && unit.length > 1;
        const QString markdown = first->embeddableMarkdownString();
        const QString replacement
            = (leading ? QStringLiteral("\n") : QString()) + markdown + (trailing ? QStringLiteral("\n") : QString());
        replaceContentInRange(unit, AttributedString(replacement), QString());
        // Covers the code without the kept line breaks: for a unit at 20 with a leading break and
        // 30 characters of markdown, the range is (21, 30).
        toggleCodeBlock(Range(unit.location + (leading ? 1 : 0), markdown.size()));
    }
    endEditing();
}

void QMEditorRichContentMutator::convertCodeBlockToEmbeddedContent(const LineStyleRef& lineStyle)
{
    if (!lineStyle)
        return;
    const QMTextStorage& storage = textStorage();
    Range block = Range::notFound();
    bool matched = false;
    // Walks from the end of the text to the run with the given identifier, then joins the code
    // runs before it until a line that is not code. The block therefore grows only toward the
    // start: matching (15, 5) with code at (10, 5) before it gives (10, 10). Runs after the match
    // have already been passed and are not joined.
    storage.enumerateAttribute(QMTextAttributes::lineStyle(), Range(0, storage.length()),
        platform::EnumerationOptions::Reverse, [&](const QVariant& value, Range run, bool& stop) {
            const LineStyleRef style = lineStyleIn(value);
            const bool isCode = style && style->isCodeBlock();
            if (!matched) {
                if (isCode && style->identifier() == lineStyle->identifier()) {
                    matched = true;
                    block = run;
                }
                return;
            }
            if (!isCode) {
                stop = true;
                return;
            }
            block = block.united(run);
        });
    if (!matched)
        return;

    beginEditing();
    const QMEditorContentAnalyzer& contentAnalyzer = analyzer();
    const QString newline = QStringLiteral("\n");
    qsizetype start = block.location;
    // Takes in up to two line breaks on each side. For a block at (10, 8) with breaks at 8, 9 and
    // 18, start becomes 8 and end 19, so 11 characters are replaced.
    if (contentAnalyzer.characterExistsForString(newline, start - 1)) {
        start -= 1;
        if (contentAnalyzer.characterExistsForString(newline, start - 1))
            start -= 1;
    }
    qsizetype end = block.end();
    if (contentAnalyzer.characterExistsForString(newline, end)) {
        end += 1;
        if (contentAnalyzer.characterExistsForString(newline, end))
            end += 1;
    }
    // Copied from the block itself, not the widened range, so the absorbed line breaks do not
    // become part of the code. It must happen before the replacement overwrites those characters.
    const QString code = storage.string().mid(block.location, block.length);
    QMMarkdownToAttributedStringRenderer renderer;
    // The renderer's own Remarkable instance is preferred, with the shared one used when it has
    // none.
    const QString html
        = renderer.remarkable() ? renderer.remarkable()->render(code) : Remarkable::shared()->render(code);
    const AttributedString rendered
        = renderer.renderableCodeBlockAttributedString(code, html, renderer.baseAttributes());
    replaceContentInRange(Range(start, end - start), rendered, QString());
    safelySignalEditorContentDidChange();
    endEditing();
}
