// Backward deletion at structural places of rich text: start of the text,
// embedded objects, line starts of blocks, spacing lines, header starts,
// spaces beside inline code and the end of a list or quote. Each handler
// acts only on a plain backspace (caret c >= 1, deleting p = c - 1).

#include "core/entities/RichEditing/QMRichEditorEditingDelegate.h"

#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"

using platform::TextRange;

namespace {

// Decides what a backspace does where deleting one character would damage the structure of the
// text. The entry point tries the handlers in a fixed order inside one editing group; the first to
// return true has done the work, and the ordinary deletion is refused. If none does, the shared
// delegate decides. A handler may queue a caret position of its own, otherwise the caret is put
// back where it was. Handlers work with c, the caret, and p = c - 1, the character about to go.
bool isPlainBackspace(TextRange adjusted, TextRange requested)
{
    return adjusted.length == 1 && requested.isEmpty() && requested.location >= 1;
}

bool richDeletionCharacterIs(const QMTextStorage& storage, qsizetype index, QChar character)
{
    // An index outside the text gives false, so callers can probe one place past the end without a
    // check of their own.
    return index >= 0 && index < storage.length() && storage.string().at(index) == character;
}

bool hasNonNormalLineHeight(const std::shared_ptr<const QMTextLineStyle>& style)
{
    // A missing style counts as normal height, so callers can pass a lookup result straight in.
    return style && style->lineHeightStyle() != QMTextLineHeightStyleNormal;
}

bool hasBlockStyle(const std::shared_ptr<const QMTextLineStyle>& style)
{
    return style && style->hasBlockStyle();
}

// The longest range around `index` over which `key` has its value there.
TextRange richDeletionAttributeRun(const QMTextStorage& storage, const QString& key, qsizetype index)
{
    // Filled in by the attribute lookup; the index must lie inside the text.
    TextRange run;
    storage.attribute(key, index, &run, TextRange(0, storage.length()));
    return run;
}

bool inlineCodeAt(const QMTextStorage& storage, qsizetype index)
{
    return index >= 0 && index < storage.length() && storage.attribute(QMTextAttributes::inlineCode(), index).toBool();
}

} // namespace

bool QMRichEditorEditingDelegate::shouldDeleteBackwardsForRange(Range range)
{
    // Order matters, because the first handler to return true ends the search. A list item at its
    // line start, for example, is outdented before the later rules can see it.
    static const DeleteBackwardHandler deleteBackwardHandlers[] = {
        &QMRichEditorEditingDelegate::handleDeleteBackward,
        &QMRichEditorEditingDelegate::handleDeleteBackwardAtLineStart,
        &QMRichEditorEditingDelegate::handleDeleteBackwardOverSpacingLine,
        &QMRichEditorEditingDelegate::handleDeleteBackwardAtHeaderStart,
        &QMRichEditorEditingDelegate::handleDeleteBackwardBesideInlineCode,
        &QMRichEditorEditingDelegate::handleDeleteBackwardAtTextEnd,
    };
    QMEditorRichContentMutator& richMutator = mutator();
    richMutator.beginEditing();
    // At the start there is no character before the caret, so the deletion is refused whatever the
    // rule does. Returning here also keeps the subtraction below from giving location -1.
    if (range == Range(0, 0)) {
        handleDeleteBackwardAtStartOfText();
        richMutator.endEditing();
        return false;
    }
    // A caret at 5 becomes (4, 1), the character a backspace would remove. A selection passes
    // through as it is, and since the request is then not empty, none of the handlers acts on it.
    const Range adjusted = range.isEmpty() ? Range(range.location - 1, 1) : range;
    for (const DeleteBackwardHandler handler : deleteBackwardHandlers) {
        if ((this->*handler)(adjusted, range)) {
            // A handler that queued its own caret position keeps it. Others, such as the outdent,
            // get the caret back at the requested place.
            if (!richMutator.selectionChangeIsQueued())
                richMutator.safelySelectRange(Range(range.location, 0));
            richMutator.endEditing();
            return false;
        }
    }
    richMutator.endEditing();
    return QMEditorEditingDelegate::shouldDeleteBackwardsForRange(range);
}

void QMRichEditorEditingDelegate::handleDeleteBackwardAtStartOfText()
{
    QMRichTextStorage& storage = richStorage();
    if (storage.length() == 0) {
        // With no text to delete, backspace switches the automatic header on or off.
        storage.setAutoheader(!storage.autoheader());
        return;
    }
    QMEditorRichContentMutator& richMutator = mutator();
    richMutator.beginEditing();
    bool changed = false;
    // The first line loses its block style first. Only when that changed nothing is the
    // forward-delete rule tried, so one key press does not do both.
    richMutator.removeBlockStyleInRange(Range(0, 1), true, changed);
    if (!changed)
        richMutator.handleForwardDeleteAtBeginningOfTextIfNeeded(Range(0, 0));
    richMutator.endEditing();
}

// Replaces a whole atomic unit before the caret with a newline. For a unit at (4, 1) the newline
// goes to 4 and the caret to 5, on the line after it.
bool QMRichEditorEditingDelegate::handleDeleteBackward(Range adjusted, Range requested)
{
    if (!isPlainBackspace(adjusted, requested))
        return false;
    QMRichTextStorage& storage = richStorage();
    const QMEditorContentAnalyzer& analyzer = storage.analyzer();
    const qsizetype c = requested.location;
    const qsizetype p = c - 1;
    // When the caret stands in a block line, the line-start handler must decide instead, so this
    // one steps aside.
    if (storage.length() == 0 || (c < storage.length() && hasBlockStyle(analyzer.lineStyleAtLocation(c))))
        return false;
    if (!analyzer.atomicUnitAtLocation(p))
        return false;
    // The unit may span several characters, and the whole run is replaced so that no part of it is
    // left behind.
    const Range unit = richDeletionAttributeRun(storage, QMTextAttributes::atomicUnit(), p);
    if (storage.containsProtectedContentInRange(unit))
        return false;
    mutator().replaceContentInRange(unit, QStringLiteral("\n"));
    mutator().safelySelectLocation(unit.location + 1);
    return true;
}

bool QMRichEditorEditingDelegate::handleDeleteBackwardAtLineStart(Range adjusted, Range requested)
{
    if (!isPlainBackspace(adjusted, requested))
        return false;
    QMRichTextStorage& storage = richStorage();
    const QMEditorContentAnalyzer& analyzer = storage.analyzer();
    QMEditorRichContentMutator& richMutator = mutator();
    const qsizetype c = requested.location;
    const qsizetype p = c - 1;
    if (c >= storage.length())
        return false;
    const auto style = analyzer.lineStyleAtLocation(c);
    const Range line = analyzer.rangeOfLineTextForRange(Range(c, 1));

    // At the start of a list item, backspace reduces the indent and leaves the text and the line
    // above alone.
    if (hasBlockStyle(style) && style->isListItem() && c == line.location) {
        richMutator.decreaseIndent(Range(line.location, 0));
        return true;
    }
    // Protected content is not deleted; the caret moves to its start instead. This comes before
    // the line-start test below, so it also holds in the middle of a line.
    if (analyzer.protectedContentAtLocation(p)) {
        richMutator.safelySelectLocation(
            richDeletionAttributeRun(storage, QMTextAttributes::protectedContent(), p).location);
        return true;
    }
    if (c != line.location)
        return false;
    // c >= 2 keeps line.location - 2 from going below zero, as c equals the line start here. With
    // the caret at 10, range (8, 2) is removed and the caret goes to 8.
    if (c >= 2 && analyzer.contentBreakIsAtLocation(p)) {
        const auto above = analyzer.lineStyleAtLocation(line.location - 2);
        if (above && above->requiresSurroundingBlankLines()) {
            richMutator.replaceContentInRange(Range(line.location - 2, 2), platform::AttributedString(), QString());
            richMutator.safelySelectLocation(line.location - 2);
            return true;
        }
    }
    // The previous line is an empty block line: the caret line moves up into it.
    const auto previous = analyzer.lineStyleAtLocation(p);
    if (previous && analyzer.lineBlankAtLocation(p, false) && !analyzer.lineBlankAtLocation(p, true)) {
        // The line's newline moves along with it when there is one: a line at (10, 4) followed by
        // a newline gives 5 characters.
        const qsizetype moved = line.length + (richDeletionCharacterIs(storage, line.end(), u'\n') ? 1 : 0);
        platform::MutableAttributedString movedText(storage.attributedSubstring(Range(c, moved)));
        // The moved text takes on the style of the line it fills, identifier included, which is
        // what lets safelySelectLine find it afterwards.
        movedText.addAttribute(
            QMTextAttributes::lineStyle(), platform::attributeValue(previous), Range(0, movedText.length()));
        Range previousLine = analyzer.rangeOfLineTextForRange(Range(p, 1));
        if (richDeletionCharacterIs(storage, previousLine.end(), u'\n'))
            previousLine.length += 1;
        // The later range is removed first. Replacing the previous line first would shift the
        // text, and the range (c, moved) would no longer fit.
        richMutator.replaceContentInRange(Range(c, moved), QString());
        richMutator.replaceContentInRange(previousLine, movedText, QString());
        richMutator.safelySelectLine(previous->identifier(), 0);
        return true;
    }
    if (!hasBlockStyle(style)) {
        const auto above = analyzer.lineStyleAtLocation(p);
        if (c < storage.length() && hasBlockStyle(above) && analyzer.lineBlankAtLocation(c)
            && (above->requiresSurroundingBlankLines() || analyzer.lineBlankAtLocation(p, false))) {
            // Removes the blank line under the block unless its character is protected or embedded
            // content. In both cases the caret moves up to p.
            if (!analyzer.protectedContentAtLocation(c) && !analyzer.embeddedContentAtLocation(c))
                richMutator.replaceContentInRange(Range(c, 1), platform::AttributedString(), QString());
            richMutator.safelySelectLocation(p);
            return true;
        }
        return false;
    }
    // A caret line below a code block keeps its style here, and the handlers after this one get
    // their turn.
    if (const auto atP = lineStyleIn(storage.attribute(QMTextAttributes::lineStyle(), p)); atP && atP->isCodeBlock())
        return false;
    richMutator.beginEditing();
    bool changed = false;
    // The first backspace at the start of a block line only takes off the block style; the text
    // and the newline before it stay, so the lines are not joined yet.
    richMutator.removeBlockStyleInRange(Range(c, 1), true, changed);
    richMutator.endEditing();
    return true;
}

bool QMRichEditorEditingDelegate::handleDeleteBackwardOverSpacingLine(Range adjusted, Range requested)
{
    if (!isPlainBackspace(adjusted, requested))
        return false;
    QMRichTextStorage& storage = richStorage();
    const QMEditorContentAnalyzer& analyzer = storage.analyzer();
    QMEditorRichContentMutator& richMutator = mutator();
    const qsizetype c = requested.location;
    const qsizetype p = c - 1;
    const qsizetype length = storage.length();
    // With the caret at the end of the text, a spacing line as the last character and a block
    // before it, both characters go: at c = 12 range (10, 2) is removed and the caret lands at 10.
    if (c > 1 && c == length && hasNonNormalLineHeight(analyzer.lineStyleAtLocation(p))
        && hasBlockStyle(analyzer.lineStyleAtLocation(c - 2))) {
        richMutator.beginEditing();
        richMutator.replaceContentInRange(Range(c - 2, 2), QString());
        richMutator.safelySelectLocation(c - 2);
        richMutator.endEditing();
        return true;
    }
    if (length == 0 || c >= length)
        return false;
    struct SpacingCandidate {
        qsizetype block;
        qsizetype spacing;
        Range removed;
    };
    // Two layouts are tried in turn. In the first the spacing line is at the caret and the block
    // at p, and only the caret moves. In the second the spacing line is at p and the block at c -
    // 2. For c = 12 the ranges are (11, 0) and (10, 2).
    std::vector<SpacingCandidate> candidates { { p, c, Range(p, 0) } };
    if (c >= 2)
        candidates.push_back({ c - 2, p, Range(c - 2, 2) });
    for (const SpacingCandidate& candidate : candidates) {
        if (!hasNonNormalLineHeight(analyzer.lineStyleAtLocation(candidate.spacing))
            || !hasBlockStyle(analyzer.lineStyleAtLocation(candidate.block)))
            continue;
        // Protected content in the range stays, but the caret still moves in front of it and the
        // backspace counts as handled.
        if (candidate.removed.length > 0 && !storage.containsProtectedContentInRange(candidate.removed))
            richMutator.replaceContentInRange(candidate.removed, QString());
        richMutator.safelySelectLocation(candidate.removed.location);
        return true;
    }
    return false;
}

bool QMRichEditorEditingDelegate::handleDeleteBackwardAtHeaderStart(Range adjusted, Range requested)
{
    if (!isPlainBackspace(adjusted, requested))
        return false;
    QMRichTextStorage& storage = richStorage();
    QMEditorRichContentMutator& richMutator = mutator();
    const qsizetype c = requested.location;
    const qsizetype p = c - 1;
    if (c >= storage.length())
        return false;
    const Range header = richDeletionAttributeRun(storage, QMTextAttributes::lineStyle(), c);
    const auto style = lineStyleIn(storage.attribute(QMTextAttributes::lineStyle(), c));
    // The run of the header's line style must begin exactly at the caret; inside a header,
    // backspace stays ordinary.
    if (!style || !style->isHeader() || header.location != c)
        return false;
    const qsizetype q = p > 0 ? p - 1 : 0;
    // Styles are changed before the newline is removed, because its removal shifts the header one
    // place down and `header` would no longer match it.
    richMutator.beginEditing();
    if (q > 0 && !richDeletionCharacterIs(storage, q - 1, u'\n')) {
        const auto before = lineStyleIn(storage.attribute(QMTextAttributes::lineStyle(), q - 1));
        if (before && before->isHeader()) {
            // Joining two headers gives the lower one the level of the upper, so the joined line
            // has a single level.
            richMutator.copyHeaderLevelInRange(header, *before);
        } else {
            richMutator.beginEditing();
            bool changed = false;
            richMutator.removeBlockStyleInRange(header, true, changed);
            richMutator.endEditing();
        }
    }
    // Through the mutator, so that one Undo puts the newline back.
    if (richDeletionCharacterIs(storage, p, u'\n'))
        richMutator.replaceContentInRange(Range(p, 1), platform::AttributedString(), QString());
    // The caret stays where the lines were joined.
    richMutator.safelySelectLocation(p);
    richMutator.endEditing();
    return true;
}

// A space next to inline code is stepped over and not deleted. With code at 0 to 3, a space at 4
// and the caret at 5, the caret moves to 4 and the text stays the same.
bool QMRichEditorEditingDelegate::handleDeleteBackwardBesideInlineCode(Range adjusted, Range requested)
{
    if (!isPlainBackspace(adjusted, requested))
        return false;
    const QMRichTextStorage& storage = richStorage();
    const qsizetype c = requested.location;
    const qsizetype p = c - 1;
    if (p < 1 || !(inlineCodeAt(storage, c) || inlineCodeAt(storage, p - 1)) || inlineCodeAt(storage, p)
        || !richDeletionCharacterIs(storage, p, u' '))
        return false;
    mutator().safelySelectLocation(p);
    return true;
}

// At the end of the text, the final newline of a list item or quote is kept and the caret steps in
// front of it. In a text of 8 characters the caret goes from 8 to 7, back onto the item's line.
bool QMRichEditorEditingDelegate::handleDeleteBackwardAtTextEnd(Range adjusted, Range requested)
{
    if (!isPlainBackspace(adjusted, requested))
        return false;
    const QMRichTextStorage& storage = richStorage();
    const qsizetype c = requested.location;
    const qsizetype p = c - 1;
    if (storage.length() == 0 || c != storage.length() || !richDeletionCharacterIs(storage, p, u'\n'))
        return false;
    const auto style = lineStyleIn(storage.attribute(QMTextAttributes::lineStyle(), p));
    if (!style || !(style->isListItem() || style->isQuoted()))
        return false;
    mutator().safelySelectLocation(p);
    return true;
}
