#pragma once
// Markdown-like typing turned into rich formatting while the user types:
// a trigger (space, newline, full stop) typed right after a piece of syntax
// that ends at the caret removes the syntax and applies the formatting, as
// one undo step named "Auto Styling".
//
// The static line steps below are the per-line rules that the rich content
// mutator's line passes run for the auto-styler's list, checkbox, header,
// quote and code-block edits. Each edits the pass's mutable copy of a line
// style and answers true: the pass writes the copy back (its `changed`).
//
// Thread: the editor's (main) thread.

#include <QString>

class QMMutableTextLineStyle;
class QMTextLineStyle;

class QMEditorRichAutoStyler {
public:
    // ---- Line steps ----

    // Toggles numbering: a line already numbered with `number` loses its
    // list style and indentation; any other line becomes numbered item
    // `number` and, when it was no list item while `previous` is one, takes
    // the previous line's indent level. The typed number survives that
    // indentation (the level is taken before the number is set, since a
    // level change restarts numbering). `identifier` receives the style's
    // identifier.
    static bool applyNumberedListStyle(QMMutableTextLineStyle& style, const QMTextLineStyle* previous, qint64 number,
                                       QString& identifier);
    // Sets the checked state (kept only on a checkbox line).
    static bool applyCheckedState(QMMutableTextLineStyle& style, bool isChecked);
    // Sets the header level as given.
    static bool applyHeaderLevel(QMMutableTextLineStyle& style, qint64 level);
    // Sets one Boolean block flag (setIsQuoted or setIsCodeBlock) to true;
    // `identifier` receives the style's identifier.
    using BlockFlagSetter = void (QMMutableTextLineStyle::*)(bool);
    static bool applyBlockFlag(QMMutableTextLineStyle& style, BlockFlagSetter flag, QString& identifier);
    // applyBlockFlag with setIsQuoted / setIsCodeBlock.
    static bool applyQuoted(QMMutableTextLineStyle& style, QString& identifier);
    static bool applyCodeBlock(QMMutableTextLineStyle& style, QString& identifier);
};
