#pragma once
// Gets template text ready to start a new entry: the first line is pinned to
// a plain (explicitly not a heading) line style unless it has a line style of
// its own, stale cursor marks (QMTextAttributes::cursorPlacement) are
// dropped, and one new cursor mark is put where the editor should place the
// caret (the content analyzer's next template range after location 0: the
// end of the first qualifying list item or of the first line after a
// heading). Works on attributed text and on a template's rich-text JSON.
//
// Stateless; runs on the caller's thread.

#include "qmcoreentities_export.h"
#include "platform/text/AttributedString.h"

#include <QString>

class QMCOREENTITIES_EXPORT QMTemplateFormatter {
public:
    QMTemplateFormatter() = default;

    // A formatted copy of `text`; `text` is not changed.
    static platform::MutableAttributedString textFormattedForTemplate(const platform::AttributedString& text);
    // The formatting in place; an empty text is left alone. The cursor mark
    // covers the template range, or one character at its location when the
    // range is empty; none is placed when no line qualifies.
    static void formatForTemplate(platform::MutableAttributedString& text);

    // A template's rich-text JSON with the formatting applied, rewritten as a
    // new document with the current metadata (attachments kept). The input
    // itself when it already marks a cursor place or does not decode; "" only
    // when encoding the new document fails (logged by the encoder).
    static QString formattedRichTextJSON(const QString& richTextJSON);
    // True when the decoded document has a text node whose attributes carry
    // cursorPlacement true; false for JSON that does not decode.
    static bool containsCursorPlacement(const QString& richTextJSON);
};
