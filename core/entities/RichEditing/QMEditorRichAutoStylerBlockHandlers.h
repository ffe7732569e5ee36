#pragma once
// The handlers of the auto-styler's block definitions: each removes the
// typed syntax and turns the line (for the rule, the syntax's place) into
// the block element through the rich content mutator, and answers
// wasChanged. The auto-styler has opened the undo group and the editing
// bracket around them and deals with the trigger space afterwards.
//
// Thread: the editor's (main) thread.

#include "core/entities/RichEditing/QMEditorRichAutoStyler.h"

struct QMEditorRichAutoStylerBlockHandlers {
    using Result = StylingDefinitionMap::StylingHandlerResult;
    using Match = platform::TextCheckingResult;

    static Result horizontalRule(
        QMEditorRichAutoStyler& styler, platform::MutableAttributedString& captured, const Match& match);
    static Result bullet(
        QMEditorRichAutoStyler& styler, platform::MutableAttributedString& captured, const Match& match);
    static Result numberedList(
        QMEditorRichAutoStyler& styler, platform::MutableAttributedString& captured, const Match& match);
    static Result checkbox(
        QMEditorRichAutoStyler& styler, platform::MutableAttributedString& captured, const Match& match);
    static Result header(
        QMEditorRichAutoStyler& styler, platform::MutableAttributedString& captured, const Match& match);
    static Result quote(
        QMEditorRichAutoStyler& styler, platform::MutableAttributedString& captured, const Match& match);
    static Result codeBlock(
        QMEditorRichAutoStyler& styler, platform::MutableAttributedString& captured, const Match& match);
};
