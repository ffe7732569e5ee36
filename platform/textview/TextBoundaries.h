#pragma once
// Where characters, words and paragraphs of a text begin and end, for caret
// movement and selection. Each answer looks only at the paragraph holding
// the index (its neighbours when a movement crosses a break), never at the
// whole text, so it costs the same in a long text as in a short one.
//
// Indices are UTF-16 offsets, clamped to [0, text.size()]. A paragraph is
// the text up to and including its break ("\n", "\r", "\r\n", U+2029 or
// U+0085); a line separator (U+2028) breaks a line, not a paragraph.

#include "platform_textview_export.h"
#include "platform/text/TextRange.h"

#include <QString>

namespace platform::textboundaries {

PLATFORM_TEXTVIEW_TESTING_EXPORT bool isParagraphBreak(QChar c);

// The paragraph holding `index`, its break included; for the end of a text
// that ends with a break, the empty range there.
PLATFORM_TEXTVIEW_TESTING_EXPORT TextRange paragraphRange(const QString& text, qsizetype index);
// The paragraphs covering `range`, whole.
PLATFORM_TEXTVIEW_TESTING_EXPORT TextRange paragraphRange(const QString& text, TextRange range);
// The end of the paragraph's text, before its break.
PLATFORM_TEXTVIEW_TESTING_EXPORT qsizetype paragraphContentEnd(const QString& text, TextRange paragraph);

// The caret positions before and after `index` (grapheme clusters: a
// surrogate pair, a letter with its combining marks, "\r\n" move as one).
PLATFORM_TEXTVIEW_TESTING_EXPORT qsizetype nextCharacterBoundary(const QString& text, qsizetype index);
PLATFORM_TEXTVIEW_TESTING_EXPORT qsizetype previousCharacterBoundary(const QString& text, qsizetype index);
// `index` moved back onto a caret position when it falls inside a cluster.
PLATFORM_TEXTVIEW_TESTING_EXPORT qsizetype snapToCharacterBoundary(const QString& text, qsizetype index);

// The end of the next word after `index` (crossing breaks).
PLATFORM_TEXTVIEW_TESTING_EXPORT qsizetype nextWordEnd(const QString& text, qsizetype index);
// The start of the word before `index` (crossing breaks).
PLATFORM_TEXTVIEW_TESTING_EXPORT qsizetype previousWordStart(const QString& text, qsizetype index);
// The word, or the run of spaces or punctuation, that a double-click at
// `index` selects; past the end of a paragraph's text, its last one.
PLATFORM_TEXTVIEW_TESTING_EXPORT TextRange wordRange(const QString& text, qsizetype index);

} // namespace platform::textboundaries
