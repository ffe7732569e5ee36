// Line break classes: each character answers once.
#include "core/foundation/Text/QMLineBreaks.h"

#include <gtest/gtest.h>

namespace {

// Runs a table of UTF-16 units through the line and paragraph predicates, asking each question
// twice, once with the raw char16_t and once with a QChar, so both ways of calling must agree. In
// the table a paragraph end is also a line end, while U+0085 and U+2028 end a line only.
TEST(QMLineBreaks, eachCharacterAnswersOnce)
{
    struct Case {
        char16_t character;
        bool endsLine;
        bool endsParagraph;
    };
    const Case cases[] = {
        { u'\n', true, true },
        { u'\r', true, true },
        { u'\u2029', true, true },
        { u'\u0085', true, false },
        { u'\u2028', true, false },
        { u'\v', false, false },
        { u'\f', false, false },
        { u'\t', false, false },
        { u' ', false, false },
        { u'a', false, false },
        { u'\0', false, false },
        { u'\u00A0', false, false },
        { u'\uFFFC', false, false },
        { u'\u200B', false, false },
        { u'\u2027', false, false },
        { u'\u202A', false, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qm_isLineBreak(c.character), c.endsLine) << int(c.character);
        EXPECT_EQ(qm_isLineBreak(QChar(c.character)), c.endsLine) << int(c.character);
        EXPECT_EQ(qm_isParagraphBreak(c.character), c.endsParagraph) << int(c.character);
        EXPECT_EQ(qm_isParagraphBreak(QChar(c.character)), c.endsParagraph) << int(c.character);
    }
    // A static_assert needs qm_isLineBreak to stay usable in constant expressions; losing that
    // stops the build.
    static_assert(qm_isLineBreak(u'\n') && !qm_isLineBreak(u'\f'));
}

} // namespace
