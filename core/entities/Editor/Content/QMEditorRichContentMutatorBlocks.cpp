// The block commands of the rich content mutator: quotes, code blocks,
// headers, lists, indentation and the removal of block styles.

#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"

#include "core/entities/Editor/Content/QMContentAnalyzerExtensions.h"

#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include <algorithm>

using platform::TextRange;

namespace {

using BlockLineStyleRef = QMEditorRichContentMutator::LineStyleRef;

// Whether every line a toggle looks at already has the format. A toggle
// must look at the line its writing pass will style: the caret after the
// last character of a non-empty last line means that line. The caret on
// the empty last line has no line yet, so nothing there has the format
// and the toggle switches it on.
bool everyToggledLineHas(const QMEditorRichContentMutator& mutator, TextRange range,
    const std::function<bool(const BlockLineStyleRef&)>& has)
{
    // A caret at or past the end of the text, while an earlier caret or a selection is looked at
    // as given. In the two-character text "ab" a caret at 2 becomes a look at (1, 0), which lies
    // on the line "ab".
    const QMTextStorage& storage = mutator.textStorage();
    const qsizetype length = storage.length();
    TextRange looked = range;
    if (range.length <= 0 && range.location >= length) {
        if (qm_content_analyzer::isStartOfLine(storage.analyzer(), length))
            return false;
        looked = TextRange(length - 1, 0);
    }
    // visited keeps the answer from being true when the walk reports no line at all. Without it a
    // toggle that found nothing to look at would take the format as present and switch it off.
    bool all = true;
    bool visited = false;
    mutator.enumerateLineStyles(
        looked, [&](const BlockLineStyleRef& style, const BlockLineStyleRef&, const BlockLineStyleRef&, TextRange) {
            // One line without the format settles the answer, so the walk ends there.
            visited = true;
            if (has(style))
                return LineStyleResult::proceed;
            all = false;
            return LineStyleResult::stop;
        });
    return visited && all;
}

} // namespace

// The state is read before anything is written, because the writing pass would change the answer.
// A mixed selection counts as not quoted, so the first toggle quotes every line and the next one
// removes the quotes.
int QMEditorRichContentMutator::toggleQuotes(Range range)
{
    beginEditing();
    const bool allQuoted
        = everyToggledLineHas(*this, range, [](const LineStyleRef& style) { return style && style->isQuoted(); });
    setQuotedInRange(range, !allQuoted);
    endEditing();
    return 0;
}

// Works like the quote toggle, but switching on may first have to split the line at the start of
// the range. Switching off inserts nothing.
void QMEditorRichContentMutator::toggleCodeBlock(Range range)
{
    beginEditing();
    const bool allCode
        = everyToggledLineHas(*this, range, [](const LineStyleRef& style) { return style && style->isCodeBlock(); });
    Range target = range;
    // A code block never starts in the middle of a line.
    if (!allCode && target.location > 0 && target.location <= textStorage().length()
        && !analyzer().characterExistsForString(QStringLiteral("\n"), target.location - 1)) {
        // The line feed goes in front of the range, so the range moves by one and keeps its
        // length. With the caret at 2 in "abcd" the text becomes "ab\ncd" and the target starts at
        // 3. Leaving it at 2 would style the first half as well.
        insertString(QStringLiteral("\n"), target.location);
        target.location += 1;
    }
    setCodeBlockInRange(target, !allCode);
    endEditing();
}

int QMEditorRichContentMutator::increaseHeaderLevel(Range range, qint64 maxLevel)
{
    beginEditing();
    increaseHeaderLevelInRange(range, maxLevel);
    // The step is named while the editing bracket is still open, as in the other header commands.
    nameUndoStep(QMCoreLocalizedString(QStringLiteral("H++ Styling"),
        QStringLiteral(
            "Undo/Redo when adding H++ styling (increment header level), Final Result Example: `Undo H++ Styling`")));
    endEditing();
    return 0;
}

// Works as a toggle in two passes. The first sets the level wherever it differs and notes whether
// it had to; the second runs only if it did not. With level 2 asked for, lines at 2 and 3 both end
// at 2, while lines that are all at 2 lose their headers.
void QMEditorRichContentMutator::setHeaderLevel(qint64 level, Range range)
{
    beginEditing();
    // The automatic style is written as level 1, and it is also compared as level 1.
    const qint64 target = level == QMTextHeaderStyleAutomatic ? 1 : level;
    ensureNewLineForRange(range, QMEntryTextFormattingType::header(level));
    bool changed = false;
    beginEditing();
    addLineStyleInRange(range, [target, &changed](const MutableLineStyleRef& style) {
        // The visible level is compared, not the stored one that toggleHeader1 reads, so the two
        // commands can answer differently for the same line.
        const qint64 current = style->visibleHeaderLevel();
        if (current == target)
            return MutateLineStyleResult::unchanged;
        style->setHeaderLevel(target);
        changed = true;
        return MutateLineStyleResult::changed;
    });
    endEditing();
    // Every line already had the level: setting it again removes the headers.
    if (!changed) {
        beginEditing();
        clearHeaderLevelInRange(range);
        endEditing();
    }
    nameUndoStep(QMCoreLocalizedString(QStringLiteral("H++ Styling"),
        QStringLiteral(
            "Undo/Redo when adding H++ styling (increment header level), Final Result Example: `Undo H++ Styling`")));
    endEditing();
}

// Hands on the state it found, not its opposite as the quote and code block toggles do. Keep that
// difference in mind when changing the argument.
int QMEditorRichContentMutator::toggleHeader1(Range range)
{
    beginEditing();
    // The automatic header does not count as level 1 here.
    const bool allHeader1 = everyToggledLineHas(
        *this, range, [](const LineStyleRef& style) { return style && style->headerLevel() == 1; });
    toggleHeader1InRange(range, allHeader1);
    nameUndoStep(QMCoreLocalizedString(QStringLiteral("Toggle Header"),
        QStringLiteral("Undo/Redo when removing header level 1 styling, Final Result Example: `Undo Toggle Header`")));
    endEditing();
    return 0;
}

// Applies the bullets first and learns from that pass whether every line had them already. Only
// then is the list style removed, so a mixed selection becomes one uniform list before a second
// call can clear it.
int QMEditorRichContentMutator::applyList(Range range)
{
    beginEditing();
    bool allWereBullets = true;
    applyBulletListInRange(range, allWereBullets);
    if (allWereBullets)
        removeListStyleInRange(range);
    endEditing();
    return 0;
}

// The same two steps as applyList, with the checked list pass deciding whether the list style
// comes off again.
int QMEditorRichContentMutator::applyTask(Range range)
{
    beginEditing();
    bool allWereChecked = true;
    applyCheckedListInRange(range, allWereChecked);
    if (allWereChecked)
        removeListStyleInRange(range);
    endEditing();
    return 0;
}

void QMEditorRichContentMutator::applyListStyle(QMTextLineListStyle listStyle, Range range)
{
    beginEditing();
    toggleListStyleInRange(range, listStyle);
    endEditing();
}

// The result is the flag that the removal pass fills in, so a caller can tell whether any line was
// altered.
bool QMEditorRichContentMutator::removeBlockStyle(Range range, bool includeHeader)
{
    bool changed = false;
    beginEditing();
    removeBlockStyleInRange(range, includeHeader, changed);
    endEditing();
    return changed;
}

// Character formatting and line styles are taken off by separate passes. Headers are included, and
// the changed flag is needed only to make the call.
void QMEditorRichContentMutator::removeAllStyling(Range range)
{
    beginEditing();
    removeAllTextFormatting(range);
    bool changed = false;
    removeBlockStyleInRange(range, true, changed);
    // The two passes deal with text that is already there; this setting concerns the typing
    // attributes.
    richTextStorage().setUsePlainTextForTypingAttributes(true);
    endEditing();
}

// The second argument is ignored, and the editing bracket is left to the called method.
void QMEditorRichContentMutator::increaseIndent(Range range, bool)
{
    increaseIndentInRange(range);
}

void QMEditorRichContentMutator::decreaseIndent(Range range)
{
    if (range.isNotFound())
        return;
    beginEditing();
    const qsizetype length = textStorage().length();
    // The start is clamped so that the length computed from it cannot be negative.
    const qsizetype start = std::clamp<qsizetype>(range.location, 0, length);
    std::vector<Range> tabRanges;
    // The walk range reaches to the end of the text, while the unclamped bounds of the request are
    // passed beside it.
    outdentLinesInRange(Range(start, length - start), range.location, range.location + range.length, tabRanges);
    // Tabs are removed from the back so that the locations still to come stay right. With tabs at
    // 4 and 10, removing the one at 4 first would move the other to 9. This relies on tabRanges
    // being in ascending order.
    for (auto it = tabRanges.rbegin(); it != tabRanges.rend(); ++it)
        removeStringIfPresent(QStringLiteral("\t"), it->location);
    endEditing();
}

// Makes room for a block style without changing the caller's range. An inserted line feed takes
// the place at range.location, so the same location then addresses the new character.
void QMEditorRichContentMutator::ensureNewLineForRange(Range range, const QMEntryTextFormattingType& type)
{
    if (range.isNotFound())
        return;
    beginEditing();
    const qsizetype length = textStorage().length();
    // At the end of the text a line feed is added whatever the type is, which also covers an empty
    // text.
    if (range.location == length) {
        replaceContentInRange(Range(length, 0), platform::AttributedString(QStringLiteral("\n")), QString());
        safelySelectRange(selectedRange());
    } else if (type.isBlockStyle() && range.location >= 0 && range.location < length) {
        // A line with a special line height keeps it; the block goes on a
        // line of its own before it.
        const LineStyleRef style = analyzer().lineStyleAtLocation(range.location);
        if (style && style->lineHeightStyle() != QMTextLineHeightStyleNormal)
            replaceContentInRange(Range(range.location, 0), QStringLiteral("\n"));
    }
    endEditing();
}
