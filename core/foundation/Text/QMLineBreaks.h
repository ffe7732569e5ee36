#pragma once
// The tests for "this character ends a line" and "this character ends a
// paragraph" in entry and editor text.

#include <QChar>

// Line feed, carriage return, NEXT LINE (U+0085), LINE SEPARATOR (U+2028)
// and PARAGRAPH SEPARATOR (U+2029). A "\r\n" pair is two characters that
// both answer true; callers that count lines join them.
//
// Vertical tab and form feed do not end a line: the editor uses the form
// feed as a content separator that trimming keeps and line enumeration steps
// over, and a vertical tab is ordinary white space there.
constexpr bool qm_isLineBreak(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == u'\u0085' || c == u'\u2028' || c == u'\u2029';
}

constexpr bool qm_isLineBreak(QChar c)
{
    return qm_isLineBreak(c.unicode());
}

// The characters that end a paragraph: line feed, carriage return and
// PARAGRAPH SEPARATOR. NEXT LINE and LINE SEPARATOR break a line inside a
// paragraph.
constexpr bool qm_isParagraphBreak(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == u'\u2029';
}

constexpr bool qm_isParagraphBreak(QChar c)
{
    return qm_isParagraphBreak(c.unicode());
}
