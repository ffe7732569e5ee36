// The line passes of the rich content mutator: the walks over the lines of
// a range that every block format goes through.

#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"

#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"

#include "platform/text/TextAttributeObject.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextRange;

namespace {

// A rule answering outside its enumeration is a programming error.
LineStyleResult checkedLineStyleResult(LineStyleResult result)
{
    // The check turns the value into its raw number and back, which fails for a number outside the
    // enumeration. qFatal ends the program, so a caller can rely on the returned value.
    if (!lineStyleResultFromRaw(rawValue(result)))
        qFatal("Line-style rule answered %lld, which is no LineStyleResult", static_cast<long long>(rawValue(result)));
    return result;
}

MutateLineStyleResult checkedMutateLineStyleResult(MutateLineStyleResult result)
{
    if (!mutateLineStyleResultFromRaw(rawValue(result)))
        qFatal("Line-style rule answered %lld, which is no MutateLineStyleResult",
            static_cast<long long>(rawValue(result)));
    return result;
}

// Cuts a range down to the text. With length 10, (8, 5) becomes (8, 2), (-3, 5) becomes (0, 2) and
// (12, 4) becomes the caret (10, 0). A negative length counts as a caret, and the stop is never
// before the start.
TextRange linePassClipped(TextRange range, qsizetype length)
{
    const qsizetype start = std::clamp<qsizetype>(range.location, 0, length);
    const qsizetype stop = std::clamp<qsizetype>(range.location + std::max<qsizetype>(range.length, 0), start, length);
    return TextRange(start, stop - start);
}

} // namespace

// Shows the visitor each line the range touches, with the styles of its neighbours, until it
// answers something other than proceed. A missing neighbour or a line without a style is given as
// null.
void QMEditorRichContentMutator::enumerateLineStyles(Range range, const LineStyleVisitor& block) const
{
    if (!block || range.isNotFound())
        return;
    const QMTextStorage& storage = textStorage();
    const QMEditorContentAnalyzer& analyzer = storage.analyzer();
    const qsizetype length = storage.length();
    const Range walk = linePassClipped(range, length);
    // The caret after the last character is on no line.
    if (walk.length == 0 && walk.location >= length)
        return;

    // The line before the range is looked up first, so the first visited line also sees its real
    // neighbour.
    LineStyleRef previous;
    const Range before = analyzer.rangeOfPreviousLineTextForRange(walk);
    if (!before.isNotFound())
        previous = analyzer.lineStyleAtLocation(before.location);

    analyzer.enumerateFullLineTextInRange(walk, [&](Range line, const LineStyleRef& style) {
        // The analyzer reports the end of a text that ends in a separator as
        // an empty line; the caret there is on no line of the text.
        if (line.length <= 0)
            return true;
        // The end of a line is the start of the next one, unless the text ends there.
        const qsizetype after = line.end();
        const LineStyleRef next = after < storage.length() ? analyzer.lineStyleAtLocation(after) : nullptr;
        const LineStyleResult result = checkedLineStyleResult(block(style, previous, next, line));
        // This is the style as read before the visit. A visitor that rewrites lines must therefore
        // remember its own result, as the mutating walk does.
        previous = style;
        return result == LineStyleResult::proceed;
    });
}

void QMEditorRichContentMutator::mutateLineStyles(Range range, const LineStyleMutation& block)
{
    if (!block || range.isNotFound())
        return;
    beginEditing();
    mutateLineStylesInBracket(range, block);
    endEditing();
}

// Needs an editing bracket that the caller has opened. It is separate from mutateLineStyles so
// that the sibling pass and its own second call can run within the bracket they already have.
void QMEditorRichContentMutator::mutateLineStylesInBracket(Range range, const LineStyleMutation& block)
{
    QMRichTextStorage& storage = richTextStorage();
    const qsizetype length = storage.length();
    const Range walk = linePassClipped(range, length);

    // A caret at the end has three cases. After a line feed the rule works on the typing
    // attributes. After any other character the call is repeated one character back, so in "ab" a
    // caret at 2 becomes (1, 0). In an empty text nothing is done.
    if (walk.length == 0 && walk.location == length) {
        const qsizetype location = walk.location;
        if (location > 0 && analyzer().characterExistsForString(QStringLiteral("\n"), location - 1)) {
            // The caret on the empty last line: the rule styles what is typed
            // next, starting from a fresh style, so only what it sets survives.
            const QString& key = QMTextAttributes::lineStyle();
            const auto fresh = std::make_shared<QMMutableTextLineStyle>();
            // The style waiting in the typing attributes is offered as the previous one, since the
            // fresh style starts without it.
            const LineStyleRef typing = lineStyleIn(storage.additionalTypingAttributes().value(key));
            const MutateLineStyleResult result
                = checkedMutateLineStyleResult(block(fresh, typing, nullptr, Range(location, 0)));
            // The other answers leave the typing attributes as they are.
            if (result == MutateLineStyleResult::changed)
                storage.additionalTypingAttributes().insert(key, platform::attributeValue(fresh->copy()));
        } else if (location > 0) {
            // The caret ends a non-empty last line: that line is meant.
            mutateLineStylesInBracket(Range(location - 1, 0), block);
        }
        return;
    }

    // Only the first line takes its previous style from the walk; after that the rule sees what it
    // made of the line before. If a rule sets the indent to one more than the previous and all
    // start at 0, the lines become 1, 2 and 3, where the stored styles would give 1 each time.
    bool first = true;
    LineStyleRef previousForBlock;
    enumerateLineStyles(
        walk, [&](const LineStyleRef& stored, const LineStyleRef& previous, const LineStyleRef& next, Range line) {
            if (first) {
                previousForBlock = previous;
                first = false;
            }
            // A line without a style gets its identifier only when a style is
            // written: most rules leave most lines alone.
            const MutableLineStyleRef working
                = stored ? stored->mutableCopy() : std::make_shared<QMMutableTextLineStyle>(QString());
            // The rule works on a copy, so whatever it changed is lost unless it answers changed.
            switch (checkedMutateLineStyleResult(block(working, previousForBlock, next, line))) {
            case MutateLineStyleResult::unchanged:
                previousForBlock = stored;
                return LineStyleResult::proceed;
            case MutateLineStyleResult::changed:
                // The identifier has to be there before the rewrite, because the rewrite stores a
                // copy.
                if (!stored)
                    working->ensuredIdentifier();
                previousForBlock = working;
                // The line is replaced by the same characters with another style, so the lines
                // after it do not move during the walk.
                rewriteLine(line, *working);
                return LineStyleResult::proceed;
            case MutateLineStyleResult::removeLineStyle:
                if (line.length > 0)
                    removeAttribute(QMTextAttributes::lineStyle(), line, QString());
                // The next line must not see a style that has just been removed.
                previousForBlock = nullptr;
                return LineStyleResult::proceed;
            // This line is not written, even if the rule altered its copy. Lines changed earlier
            // keep their new style.
            case MutateLineStyleResult::stop:
                break;
            }
            return LineStyleResult::stop;
        });
}

// Takes the line's text with all its attributes and overlays only the line style. The style is
// copied, so later changes to the working object do not reach the text.
void QMEditorRichContentMutator::rewriteLine(Range line, const QMMutableTextLineStyle& style)
{
    QMTextStorage& storage = textStorage();
    MutableAttributedString text(storage.attributedSubstring(line));
    // An empty piece cannot carry an attribute, so it becomes a line feed with the attributes
    // typing would have there.
    if (text.length() == 0)
        text = MutableAttributedString(
            QStringLiteral("\n"), storage.suggestedTypingAttributesForInsertionLocation(line.location));
    text.addAttribute(QMTextAttributes::lineStyle(), platform::attributeValue(style.copy()), Range(0, text.length()));
    // An unchanged style gives an equal text, which the replacement skips.
    replaceContentInRange(line, text, QString());
    redrawTextView();
}

// For a caret with automatic lines allowed, a line is inserted first where the style could not
// attach, and the style is then applied to it. A selection, or a caller that forbids new lines,
// goes straight to the style pass.
void QMEditorRichContentMutator::safelyAddLineStyle(
    Range range, bool allowNewLineAutoInsert, const SimpleLineStyleMutation& block)
{
    if (!block || range.isNotFound())
        return;
    beginEditing();
    if (range.length > 0 || !allowNewLineAutoInsert) {
        addLineStyleInRange(range, block);
        endEditing();
        return;
    }

    const qsizetype location = std::clamp<qsizetype>(range.location, 0, textStorage().length());
    // A style cannot attach to a line with a special line height (its
    // height belongs to that line) nor to the caret after the last
    // character: those get a line of their own first.
    std::vector<qsizetype> collected;
    enumerateLineStyles(
        Range(location, 0), [&](const LineStyleRef& style, const LineStyleRef&, const LineStyleRef&, Range line) {
            // A line with no style or normal height can take the style itself, so nothing is
            // collected.
            if (!style || style->lineHeightStyle() == QMTextLineHeightStyleNormal)
                return LineStyleResult::stop;
            collected.push_back(line.location);
            return LineStyleResult::proceed;
        });
    // The walk above visits no line for a caret at the end, so that place is added by hand. In
    // "ab\n" the caret at 3 gets a line feed at 3, and the style is applied to (3, 1).
    if (collected.empty() && location == textStorage().length())
        collected.push_back(location);

    qsizetype inserted = 0;
    // Inserting from the back keeps the collected locations in front valid.
    for (auto it = collected.rbegin(); it != collected.rend(); ++it) {
        insertString(QStringLiteral("\n"), safeInsertionLocation(*it));
        ++inserted;
    }
    // For that caret at 3 with one insertion the selection stays at 3 + 1 - 1 = 3, before the new
    // line feed. It is not set when the safe location falls before the collected one.
    if (inserted > 0 && safeInsertionLocation(collected.front()) >= collected.front())
        safelySelectRange(Range(location + inserted - 1, 0));
    addLineStyleInRange(Range(location, inserted), block);
    endEditing();
}

// Moves a location inside an atomic unit to the nearer side of it: its start, or its last
// character. With a unit at 10 of length 5 the half is rounded up to 3, so 12 goes to 10 and 13
// goes to 14.
qsizetype QMEditorRichContentMutator::safeInsertionLocation(qsizetype location) const
{
    const QMTextStorage& storage = textStorage();
    // There is no character here to belong to a unit, so the location is returned unchanged.
    if (location < 0 || location >= storage.length())
        return location;
    Range unit;
    const QVariant value
        = storage.attribute(QMTextAttributes::atomicUnit(), location, &unit, Range(0, storage.length()));
    if (!value.isValid() || unit.isNotFound())
        return location;
    const qsizetype half = static_cast<qsizetype>(std::ceil(static_cast<float>(unit.length) * 0.5f));
    if (location - unit.location >= half)
        return std::max<qsizetype>(unit.location + unit.length - 1, 0);
    return unit.location;
}

// Runs the rule on the list item at the position and on its following siblings, meaning items of
// the same indent and list style. A first walk finds the item and the sibling before it; a second
// one goes forward and applies the rule.
void QMEditorRichContentMutator::mutateSiblingListItems(qsizetype startingPosition, const LineStyleMutation& block)
{
    if (startingPosition == Range::notFound().location || startingPosition < 0)
        qFatal("mutateSiblingListItems needs a real starting position");
    if (!block)
        return;
    beginEditing();
    const QMTextStorage& storage = textStorage();
    // A position beyond the end is brought back to it, whereas a negative or not-found one is
    // fatal above.
    const qsizetype position = std::min(startingPosition, storage.length());

    LineStyleRef anchor;
    LineStyleRef previousSibling;
    bool firstLine = true;
    analyzer().enumerateFullLineTextInRange(Range(0, position + 1), true, [&](Range line, const LineStyleRef& style) {
        if (firstLine) {
            firstLine = false;
            anchor = style;
            // If the first line reported is no list item, the search ends and no line is changed.
            return anchor && anchor->isListItem();
        }
        if (style && style->isListItem() && style->indentLevel() > anchor->indentLevel())
            return true; // an item nested in an earlier sibling
        // Deeper items were skipped above, so the first line that is not deeper decides. With
        // indents 0, 1, 1 before an item at 0, the sibling is the first of them. If that line is
        // no sibling, the item starts its group and the rule gets null.
        if (style && style->isListItem() && style->indentLevel() == anchor->indentLevel()
            && style->listStyle() == anchor->listStyle())
            previousSibling = style;
        Q_UNUSED(line);
        return false;
    });

    if (anchor && anchor->isListItem()) {
        mutateLineStylesInBracket(Range(position, storage.length() - position),
            [&](const MutableLineStyleRef& style, const LineStyleRef&, const LineStyleRef&, Range line) {
                // The group ends at the first line that is no list item or is less indented.
                // Deeper items are passed over unchanged, and another list style at the same
                // indent ends the group too.
                if (!style->isListItem() || style->indentLevel() < anchor->indentLevel())
                    return MutateLineStyleResult::stop;
                if (style->indentLevel() > anchor->indentLevel())
                    return MutateLineStyleResult::unchanged;
                if (style->listStyle() != anchor->listStyle())
                    return MutateLineStyleResult::stop;
                const MutateLineStyleResult result = block(style, previousSibling, nullptr, line);
                // The working copy is kept after the rule has run, so a rule that counts on from
                // the previous sibling sees the new value: 3, then 4, then 5.
                previousSibling = style;
                return result;
            });
    }
    endEditing();
}

// Gives the siblings one offset, stopping at the first that already has it; those after it are not
// looked at.
void QMEditorRichContentMutator::alignSiblingListItems(
    qsizetype startingPosition, double targetOffset, Range& changedRange)
{
    mutateSiblingListItems(
        startingPosition, [&](const MutableLineStyleRef& style, const LineStyleRef&, const LineStyleRef&, Range line) {
            // Exact comparison: the offsets are set from the same computation.
            if (style->scalableOffset() == targetOffset)
                return MutateLineStyleResult::stop;
            style->setScalableOffset(targetOffset);
            // Grows to cover everything from the first to the last changed line, nested items
            // between them included. A range passed in as not found stays so if nothing changed.
            changedRange = changedRange.isNotFound() ? line : changedRange.united(line);
            return MutateLineStyleResult::changed;
        });
}

// ---- Message-style forms ----

void QMEditorRichContentMutator::enumerateLineStylesFor(Range range, const RawLineStyleVisitor& block) const
{
    // The empty block must be caught here, because the lambda that wraps it is never empty and
    // would pass the check in the called method.
    if (!block)
        return;
    enumerateLineStyles(
        range, [&](const LineStyleRef& style, const LineStyleRef& previous, const LineStyleRef& next, Range line) {
            // The range is handed over as two plain numbers, and the answer comes back as a number
            // that is checked before it is used.
            const qint64 raw = block(style, previous, next, line.location, line.length);
            const auto result = lineStyleResultFromRaw(raw);
            if (!result)
                qFatal("Line-style block answered %lld, which is no LineStyleResult", static_cast<long long>(raw));
            return *result;
        });
}

namespace {

// Shared by the three mutating forms below. An unknown number ends the program instead of being
// taken for one of the answers.
MutateLineStyleResult rawMutateLineStyleResult(qint64 raw)
{
    const auto result = mutateLineStyleResultFromRaw(raw);
    if (!result)
        qFatal("Line-style block answered %lld, which is no MutateLineStyleResult", static_cast<long long>(raw));
    return *result;
}

} // namespace

void QMEditorRichContentMutator::mutateLineStylesFor(Range range, const RawLineStyleMutation& block)
{
    if (!block)
        return;
    mutateLineStyles(range,
        [&](const MutableLineStyleRef& style, const LineStyleRef& previous, const LineStyleRef& next, Range line) {
            return rawMutateLineStyleResult(block(style, previous, next, line.location, line.length));
        });
}

void QMEditorRichContentMutator::safelyAddLineStyleFor(
    Range range, bool allowNewLineAutoInsert, const std::function<qint64(const MutableLineStyleRef&)>& block)
{
    if (!block)
        return;
    // The rule gets only the style here, with no neighbours and no range.
    safelyAddLineStyle(range, allowNewLineAutoInsert,
        [&](const MutableLineStyleRef& style) { return rawMutateLineStyleResult(block(style)); });
}

void QMEditorRichContentMutator::mutateSiblingListItemsWithStartingPosition(
    qsizetype startingPosition, const RawLineStyleMutation& block)
{
    // An empty block returns before the starting position is examined, so in this form a bad
    // position without a block is not fatal.
    if (!block)
        return;
    mutateSiblingListItems(startingPosition,
        [&](const MutableLineStyleRef& style, const LineStyleRef& previous, const LineStyleRef& next, Range line) {
            return rawMutateLineStyleResult(block(style, previous, next, line.location, line.length));
        });
}
