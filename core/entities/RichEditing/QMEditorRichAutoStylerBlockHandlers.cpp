// The auto-styler's block handlers: rules, bullets, numbered lists, checkboxes, headers, quotes and
// code blocks.
#include "core/entities/RichEditing/QMEditorRichAutoStylerBlockHandlers.h"

#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"

#include <limits>

using platform::TextRange;

namespace {

using BlockResult = StylingDefinitionMap::StylingHandlerResult;

// The match replaced by nothing.
void removeStyledMatch(QMEditorRichAutoStyler& styler, const platform::TextCheckingResult& match)
{
    // An empty replacement is a deletion that starts at the match's location, so that location
    // stays valid afterwards while the match's length and end no longer describe the text. The
    // handlers therefore carry on with an empty range at the saved start.
    styler.mutator().replaceContentInRange(match.range(), platform::AttributedString(), QString());
}

// The caret to the start of the line carrying `identifier`, when some line
// does; otherwise it stays where the edits put it.
void placeCaretOnStyledLine(QMEditorRichAutoStyler& styler, const QString& identifier)
{
    if (!identifier.isEmpty())
        styler.mutator().safelySelectLine(identifier, 0);
}

// Quote and code block: the typed marker goes, the line takes the flag and
// the caret follows the line by its style identifier, as one edit.
BlockResult applyBlockFlagForMatch(QMEditorRichAutoStyler& styler, const platform::TextCheckingResult& match,
    void (QMEditorRichContentMutator::*applyFlag)(TextRange, QString*))
{
    // The flag goes on through an empty range at the old start of the marker, which after the
    // removal is a position in the line to be styled. The identifier is filled in by that call, so
    // the caret can be placed only after it.
    const qsizetype location = match.range().location;
    QMEditorRichContentMutator& mutator = styler.mutator();
    QString identifier;
    mutator.beginEditing();
    removeStyledMatch(styler, match);
    (mutator.*applyFlag)(TextRange(location, 0), &identifier);
    placeCaretOnStyledLine(styler, identifier);
    mutator.endEditing();
    return BlockResult::wasChanged;
}

// The callers ask about positions that can lie outside the text, such as -1 for a rule typed at
// the very start. The character test therefore comes first, and the one-character range is built
// only once a newline is known to be there.
bool hasNewlineWithoutProtection(const QMEditorRichAutoStyler& styler, qsizetype location)
{
    return styler.analyzer().characterExistsForString(QStringLiteral("\n"), location)
        && !styler.textStorage().containsProtectedContentInRange(TextRange(location, 1));
}

} // namespace

// Swallows the line breaks around the syntax as well as the syntax itself. In "a", newline, "---",
// space, newline, "b", the match is at 2 with length 3. Taking in the break before it gives
// location 1 and length 4, and the space and newline at 5 and 6 raise the length to 6, so
// positions 1 to 6 become the rule.
BlockResult QMEditorRichAutoStylerBlockHandlers::horizontalRule(
    QMEditorRichAutoStyler& styler, platform::MutableAttributedString&, const Match& match)
{
    platform::MutableAttributedString rule(QMTextAttributes::attrStringForHorizontalRule());
    const TextRange whole = match.range();
    TextRange replaced = whole;
    // The line break before the syntax goes into the rule, keeping its line style.
    if (hasNewlineWithoutProtection(styler, whole.location - 1)) {
        replaced = TextRange(whole.location - 1, whole.length + 1);
        // The style has to be read before the replacement below, which removes the line break that
        // carries it.
        if (const auto style = styler.analyzer().lineStyleAtLocation(whole.location - 1); style && rule.length() > 0)
            rule.addAttribute(QMTextAttributes::lineStyle(), platform::attributeValue(style), TextRange(0, 1));
    }
    const qsizetype end = whole.end();
    qsizetype length = replaced.length;
    // The space is taken here only when an unprotected newline follows it. Before other text or at
    // the end of the document it stays, and the definition's removeSpace flag covers it.
    if (styler.analyzer().characterExistsForString(QStringLiteral(" "), end)
        && hasNewlineWithoutProtection(styler, end + 1))
        length += 2;
    else if (hasNewlineWithoutProtection(styler, end))
        length += 1;
    QMEditorRichContentMutator& mutator = styler.mutator();
    mutator.beginEditing();
    mutator.replaceContentInRange(TextRange(replaced.location, length), rule, QString());
    // Counted from the widened start and the rule's own length, since neither the match's start
    // nor its length says where the inserted rule ends.
    mutator.safelySelectLocation(replaced.location + rule.length());
    mutator.endEditing();
    return BlockResult::wasChanged;
}

BlockResult QMEditorRichAutoStylerBlockHandlers::bullet(
    QMEditorRichAutoStyler& styler, platform::MutableAttributedString&, const Match& match)
{
    const qsizetype location = match.range().location;
    removeStyledMatch(styler, match);
    QMEditorRichContentMutator& mutator = styler.mutator();
    mutator.beginEditing();
    mutator.applyList(TextRange(location, 0));
    // Looked up after applyList, so that the caret is placed by the style the line has as a result
    // of the edit and not by the one it had before.
    const auto style = styler.analyzer().lineStyleAtLocation(location);
    mutator.safelySelectLine(style ? style->identifier() : QString(), 0);
    mutator.endEditing();
    return BlockResult::wasChanged;
}

BlockResult QMEditorRichAutoStylerBlockHandlers::numberedList(
    QMEditorRichAutoStyler& styler, platform::MutableAttributedString& captured, const Match& match)
{
    const qsizetype location = match.range().location;
    bool fits = false;
    // "12." gives 12 and "007." gives 7. The pattern lets through digit runs of any length, and
    // one too large for 64 bits fails the conversion and starts the list at 1.
    qint64 number = captured.string().toLongLong(&fits, 10);
    if (!fits || captured.length() == 0)
        number = 1;
    removeStyledMatch(styler, match);
    QString identifier;
    styler.mutator().applyNumberedListInRange(TextRange(location, 0), number, &identifier);
    placeCaretOnStyledLine(styler, identifier);
    return BlockResult::wasChanged;
}

// "[x]" and "[X]" mean checked; "[ ]" and "[]" mean unchecked, the latter with an empty capture.
// The line's style is read before the syntax is removed, because the choice between toggling and
// only checking depends on what the line was when the user typed.
BlockResult QMEditorRichAutoStylerBlockHandlers::checkbox(
    QMEditorRichAutoStyler& styler, platform::MutableAttributedString& captured, const Match& match)
{
    const qsizetype location = match.range().location;
    const bool checked = captured.string() == QStringLiteral("x") || captured.string() == QStringLiteral("X");
    // A checked box typed on a task line (Return continues the list) checks
    // that line; only the toggle would take its box away.
    const auto line = styler.analyzer().lineStyleAtLocation(location);
    const bool checksTaskLine = checked && line && line->listStyle() == QMTextLineListStyleChecked;
    removeStyledMatch(styler, match);
    QMEditorRichContentMutator& mutator = styler.mutator();
    mutator.beginEditing();
    if (!checksTaskLine)
        mutator.applyTask(TextRange(location, 0));
    // Must follow applyTask: the checked state is kept only on a checkbox line, so setting it
    // first on a plain line would be lost.
    mutator.setCheckedInRange(TextRange(location, 0), checked);
    mutator.safelySelectLocation(location);
    mutator.endEditing();
    return BlockResult::wasChanged;
}

BlockResult QMEditorRichAutoStylerBlockHandlers::header(
    QMEditorRichAutoStyler& styler, platform::MutableAttributedString& captured, const Match& match)
{
    const qsizetype location = match.range().location;
    // The level is the number of # signs, so "###" gives 3. Neither the pattern nor this handler
    // sets an upper limit. The capture is a copy, so removing the match doesn't affect it.
    const qint64 level = captured.length();
    removeStyledMatch(styler, match);
    styler.mutator().setHeaderLevelInRange(TextRange(location, 0), level);
    styler.mutator().safelySelectLocation(location);
    return BlockResult::wasChanged;
}

BlockResult QMEditorRichAutoStylerBlockHandlers::quote(
    QMEditorRichAutoStyler& styler, platform::MutableAttributedString&, const Match& match)
{
    return applyBlockFlagForMatch(styler, match, &QMEditorRichContentMutator::applyQuoteInRange);
}

BlockResult QMEditorRichAutoStylerBlockHandlers::codeBlock(
    QMEditorRichAutoStyler& styler, platform::MutableAttributedString&, const Match& match)
{
    return applyBlockFlagForMatch(styler, match, &QMEditorRichContentMutator::applyCodeBlockInRange);
}
