// The per-line rules of the rich content mutator's block formats, each one
// pass of the line-style engine over a range.

#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"

#include <algorithm>

using platform::TextRange;

// Each block format here is a small rule that receives one line's mutable style and answers what
// should happen to it, while mutateLineStyles walks the range and acts on the answer. Simple rules
// go through addLineStyleInRange, which hides the neighbouring styles and the line's range. The
// indent rules call the engine directly because they need those. What an answer cannot carry goes
// out through reference parameters; the rules only ever move a flag one way or append to a vector,
// so the caller must initialise them.
void QMEditorRichContentMutator::addLineStyleInRange(Range range, const SimpleLineStyleMutation& block)
{
    // An empty rule leaves the range untouched instead of being called for a line.
    if (!block)
        return;
    mutateLineStyles(range, [&](const MutableLineStyleRef& style, const LineStyleRef&, const LineStyleRef&, Range) {
        return block(style);
    });
}

void QMEditorRichContentMutator::setQuotedInRange(Range range, bool isQuoted)
{
    safelyAddLineStyle(range, true, [isQuoted](const MutableLineStyleRef& style) {
        // Lines already in the wanted state answer unchanged, so they are not written back.
        if (style->isQuoted() == isQuoted)
            return MutateLineStyleResult::unchanged;
        style->setIsQuoted(isQuoted);
        return MutateLineStyleResult::changed;
    });
}

void QMEditorRichContentMutator::setCodeBlockInRange(Range range, bool isCodeBlock)
{
    safelyAddLineStyle(range, true, [isCodeBlock](const MutableLineStyleRef& style) {
        if (style->isCodeBlock() == isCodeBlock)
            return MutateLineStyleResult::unchanged;
        style->setIsCodeBlock(isCodeBlock);
        return MutateLineStyleResult::changed;
    });
}

void QMEditorRichContentMutator::toggleListStyleInRange(Range range, QMTextLineListStyle listStyle)
{
    safelyAddLineStyle(range, true, [listStyle](const MutableLineStyleRef& style) {
        // The toggle is decided line by line, not for the range as a whole: toggling bullets over
        // a bullet line and a checked line turns the first to none and the second to a bullet.
        style->setListStyle(style->listStyle() == listStyle ? QMTextLineListStyleNone : listStyle);
        return MutateLineStyleResult::changed;
    });
}

void QMEditorRichContentMutator::increaseHeaderLevelInRange(Range range, qint64 maxLevel)
{
    addLineStyleInRange(range, [maxLevel](const MutableLineStyleRef& style) {
        // With maxLevel 3 the levels run 0, 1, 2, 3 and back to 0. A stored level above the
        // maximum, such as 5, also goes to 0.
        const qint64 current = style->headerLevel();
        // The automatic level (-1) goes to none.
        const qint64 level = current + 1 > maxLevel ? 0 : current + 1;
        // Equal only when level 0 wraps onto itself, which takes a maxLevel below 1.
        if (level == current)
            return MutateLineStyleResult::unchanged;
        style->setHeaderLevel(level);
        return MutateLineStyleResult::changed;
    });
}

void QMEditorRichContentMutator::clearHeaderLevelInRange(Range range)
{
    addLineStyleInRange(range, [](const MutableLineStyleRef& style) {
        style->setHeaderLevel(0);
        return MutateLineStyleResult::changed;
    });
}

void QMEditorRichContentMutator::toggleHeader1InRange(Range range, bool removeHeader)
{
    addLineStyleInRange(range, [removeHeader](const MutableLineStyleRef& style) {
        // The caller picks the direction, so a mixed range ends up uniform: with removeHeader
        // false, levels -1, 0 and 2 all become 1.
        const qint64 target = removeHeader ? 0 : 1;
        if (removeHeader ? style->headerLevel() == 0 : style->headerLevel() == 1)
            return MutateLineStyleResult::unchanged;
        style->setHeaderLevel(target);
        return MutateLineStyleResult::changed;
    });
}

void QMEditorRichContentMutator::removeBlockStyleInRange(Range range, bool includeHeader, bool& changed)
{
    beginEditing();
    addLineStyleInRange(range, [includeHeader, &changed](const MutableLineStyleRef& style) {
        // A header line is skipped whole unless includeHeader is set, so it also keeps any other
        // block style it has.
        if (!style->hasBlockStyle() || (style->isHeader() && !includeHeader))
            return MutateLineStyleResult::unchanged;
        style->removeBlockStyle();
        changed = true;
        return MutateLineStyleResult::changed;
    });
    endEditing();
}

namespace {

// The rule of applyList / applyTask: every line becomes an item of
// `listStyle`; `allAlready` is cleared by a line that was not one.
MutateLineStyleResult applyListStyleRule(QMMutableTextLineStyle& style, QMTextLineListStyle listStyle, bool& allAlready)
{
    // Read before the list style is written, because afterwards the line would count as an item.
    const bool wasListItem = style.isListItem();
    if (!wasListItem || style.listStyle() != listStyle)
        allAlready = false;
    // Only a new item starts at level 1; a checked item at level 3 becomes a bullet still at level
    // 3.
    if (!wasListItem)
        style.setIndentLevel(1);
    style.setListStyle(listStyle);
    return MutateLineStyleResult::changed;
}

} // namespace

void QMEditorRichContentMutator::applyBulletListInRange(Range range, bool& allWereBullets)
{
    // The flag is only ever cleared, so it must be true on entry to mean anything afterwards.
    addLineStyleInRange(range, [&allWereBullets](const MutableLineStyleRef& style) {
        return applyListStyleRule(*style, QMTextLineListStyleBullet, allWereBullets);
    });
}

void QMEditorRichContentMutator::applyCheckedListInRange(Range range, bool& allWereChecked)
{
    addLineStyleInRange(range, [&allWereChecked](const MutableLineStyleRef& style) {
        return applyListStyleRule(*style, QMTextLineListStyleChecked, allWereChecked);
    });
}

void QMEditorRichContentMutator::removeListStyleInRange(Range range)
{
    // This answer drops the stored line style as a whole, not just its list part, and the next
    // line then sees no previous style.
    addLineStyleInRange(range, [](const MutableLineStyleRef&) { return MutateLineStyleResult::removeLineStyle; });
}

void QMEditorRichContentMutator::indentLinesInRange(Range range, std::vector<Range>& tabLocations)
{
    mutateLineStyles(range,
        [&tabLocations](
            const MutableLineStyleRef& style, const LineStyleRef& previous, const LineStyleRef&, Range line) {
            // `previous` already reflects this pass. Take three items at level 1 with no style
            // above: the first stays, the second goes to 2, and the third compares with that 2 and
            // goes to 2 as well.
            const qint64 level = style->indentLevel();
            // An item ends at most one level deeper than the line above it.
            const bool mayIndent = previous ? previous->indentLevel() >= level : level <= 0;
            if (!mayIndent)
                return MutateLineStyleResult::unchanged;
            if (style->isListItem()) {
                style->setIndentLevel(level + 1);
                return MutateLineStyleResult::changed;
            }
            // Only recorded, because inserting a tab now would shift the text under the running
            // walk; increaseIndentInRange inserts them afterwards.
            tabLocations.push_back(line);
            return MutateLineStyleResult::unchanged;
        });
}

void QMEditorRichContentMutator::outdentLinesInRange(
    Range range, qsizetype selectionStart, qsizetype selectionEnd, std::vector<Range>& tabRanges)
{
    bool pastSelection = false;
    // Starting at the maximum makes the walk stop at a first line that is already past the
    // selection.
    qint64 lastSelectedLevel = QMTextIndentLevelMaximum;
    mutateLineStyles(
        range, [&](const MutableLineStyleRef& style, const LineStyleRef&, const LineStyleRef&, Range line) {
            // The line at selectionStart counts as selected even for a bare caret, where start and
            // end are equal. Otherwise a line starting exactly at selectionEnd is past it.
            if (line.location != selectionStart && line.location >= selectionEnd)
                pastSelection = true;
            // Taken before the change, so nesting is judged by the old levels. With a selected
            // item at 1 followed by 2, 3 and 1, the 2 becomes 1, the 3 becomes 2, and the last 1
            // stops the walk.
            const qint64 level = style->indentLevel();
            if (!pastSelection)
                lastSelectedLevel = level;
            else if (lastSelectedLevel >= level)
                return MutateLineStyleResult::stop; // no longer nested under the selection
            // An item at level 1 only drops to 0 here; it takes another outdent from 0 to lose its
            // block style.
            if (level >= 1) {
                style->setIndentLevel(level - 1);
                return MutateLineStyleResult::changed;
            }
            if (style->isListItem()) {
                style->removeBlockStyle();
                return MutateLineStyleResult::changed;
            }
            tabRanges.push_back(line);
            return MutateLineStyleResult::unchanged;
        });
}

void QMEditorRichContentMutator::increaseIndentInRange(Range range)
{
    beginEditing();
    std::vector<Range> tabLocations;
    indentLinesInRange(range, tabLocations);
    // Last first, so the earlier locations stay valid.
    for (auto it = tabLocations.rbegin(); it != tabLocations.rend(); ++it)
        insertString(QStringLiteral("\t"), it->location);
    endEditing();
}

void QMEditorRichContentMutator::copyHeaderLevelInRange(Range range, const QMTextLineStyle& source)
{
    const qint64 level = source.headerLevel();
    mutateLineStyles(range, [level](const MutableLineStyleRef& style, const LineStyleRef&, const LineStyleRef&, Range) {
        style->setHeaderLevel(level);
        return MutateLineStyleResult::changed;
    });
}
