#pragma once
// The repairs the content fixer runs in its fixed order but that live on
// their own:
//  - line styles (QMEditorContentFixerLineStyles.cpp): one style over each
//    whole line and one identifier per line; automatic headers only on the
//    first line, while the editor's validator accepts them;
//  - buttons (QMEditorContentFixerButtons.cpp): the button on the last line
//    of each code block and on each rendered code block's placeholder;
//  - lists (QMEditorContentFixerLists.cpp): numbered lists counting on from
//    their first item, their numbers aligned, the heights of blank lines
//    below button lines, no bold in headers;
//  - links and hashtags (QMEditorContentFixerLinks.cpp): autoLinkURL and
//    hashtag marks exactly over the addresses and hashtags of the edited
//    lines;
//  - character insertion (QMEditorContentFixerInsertion.cpp, deferred
//    phase): the newlines around placeholders and blocks and at the end of
//    the text, the spaces around inline code.
// Each range step takes the edited range and returns the range it changed,
// at least the range it was given.
//
// A fixer owns one steps object (QMEditorContentFixer::setSteps replaces
// it, so tests can watch the order of calls). Steps change the text only
// through the fixer's mutator, except the two direct storage edits of the
// character insertion (a code-block style dropped from a placeholder, the
// trimming of print mode).
//
// Thread: the editor's (main) thread.

#include "qmcoreentities_export.h"
#include "platform/text/TextRange.h"

#include <QFont>
#include <QList>
#include <QString>

#include <vector>

class QMEditorContentFixer;

namespace platform {
class RegularExpression;
}

class QMCOREENTITIES_EXPORT QMEditorContentFixerSteps {
public:
    using Range = platform::TextRange;

    // One character the deferred phase inserts.
    struct InsertLoc {
        enum class Kind { newLine = 0, space = 1 };
        // Where the character goes against a caret at the same place:
        // before it (the caret moves right) or after it (the caret stays).
        enum class Order { before = 0, after = 1 };

        // In the text as it was before any insertion of the run.
        qint64 location = 0;
        Kind kind = Kind::newLine;
        Order order = Order::after;
        bool shouldIgnoreSelectionAdjustment = false;

        bool operator==(const InsertLoc&) const = default;
    };

    virtual ~QMEditorContentFixerSteps() = default;

    // `range` (clipped to a text of `length` characters) with one more
    // character at each end that lies inside that text.
    static Range widenedByOneCharacter(Range range, qsizetype length);

    // ---- Line-style repairs ----
    // Over `range` widened by a character on each side, in one editing
    // group: fixLineStyleRuns; returns what it changed united with `range`.
    virtual Range fixLineStyles(QMEditorContentFixer& fixer, Range range);
    // Each line of `range` gets the style at its first character over all
    // of it (or none, when that character has none); from the second line
    // on that carries a given identifier, each gets a copy with a new
    // identifier, unchecked and no header.
    Range fixLineStyleRuns(QMEditorContentFixer& fixer, Range range);
    virtual Range addButtonsBelowCodeBlocksAndRemoveUnusedButtons(QMEditorContentFixer& fixer, Range range);
    virtual Range addButtonsBelowEmbeddedContent(QMEditorContentFixer& fixer, Range range);
    // A pass over the whole text: line heights below button lines, no bold
    // in headers; then every numbered list renumbered and aligned.
    virtual Range fixListNumbersAndLineHeights(QMEditorContentFixer& fixer, Range range);
    // Renumbers the list of each of `numberedLines` (line starts) from its
    // first item and gives its items the offset of its widest number.
    Range alignNumberedLists(QMEditorContentFixer& fixer, const std::vector<qsizetype>& numberedLines, Range changed);
    // The widest of the digits 0 to 9 in `font`, measured once per font; 0
    // without a font system (nothing is laid out then).
    static double widestDigitWidth(const QFont& font);
    virtual Range fixAutomaticHeaders(QMEditorContentFixer& fixer, Range range);

    // The button types of the two button steps: constant, and distinct.
    static const QString& codeBlockButtonType();
    static const QString& renderedCodeBlockButtonType();

    // ---- Link and hashtag detection ----
    // The one expression for web addresses, shared by the process and built
    // on first use: an address starts at a line's start or after white
    // space, a quote or one of ( ) [ ] ' < > ^ { } | ~; it is a scheme of
    // two or more characters (not the editor's own "quillmark-moment") with
    // "://" or ":///", or "www."; it ends in "/" or in a character that is
    // neither punctuation nor white space. Case-insensitive.
    static const platform::RegularExpression& urlDetectionRegex();
    // False only where urlDetectionRegex() cannot match: no "://" and no
    // "www." in any case.
    static bool mayHoldAddress(QStringView line);
    // Per line text that `range` touches (the line holding an empty range):
    // links, then hashtags; returns the union of what they changed.
    virtual Range detectLinksAndHashtags(QMEditorContentFixer& fixer, Range range);
    // Marks exactly the addresses of the line with autoLinkURL, none inside
    // a code block.
    virtual Range detectLinks(QMEditorContentFixer& fixer, Range line);
    // Marks exactly the hashtags of the line with the hashtag flag, unless
    // the user turned automatic tags off (then marks stay as they are).
    virtual Range detectHashtags(QMEditorContentFixer& fixer, Range line);
    // Makes the runs of `key` in `line` match `detected`: true runs that
    // are not exactly a detected range lose the key, detected ranges get it.
    // Returns `line` united with every range it changed.
    Range applyDetectedRanges(
        QMEditorContentFixer& fixer, const QList<Range>& detected, const QString& key, Range line);

    // ---- Character insertion (deferred phase) ----
    // Inserts the newlines around placeholders and blocks and at the text's
    // end, and the spaces next to inline code, that the text is missing,
    // moving the selection with them; in print mode trims white space from
    // both ends instead of adding newlines there.
    virtual void insertMissingCharacters(QMEditorContentFixer& fixer);
    // The collectors, each over the whole text as it is now.
    std::vector<InsertLoc> inlineCodeSpaceInsertLocs(QMEditorContentFixer& fixer);
    std::vector<InsertLoc> blankLineInsertLocs(QMEditorContentFixer& fixer);
    // Also drops a code-block line style from a placeholder.
    std::vector<InsertLoc> embeddedContentInsertLocs(QMEditorContentFixer& fixer);
    std::vector<InsertLoc> endOfTextInsertLocs(QMEditorContentFixer& fixer);
};
