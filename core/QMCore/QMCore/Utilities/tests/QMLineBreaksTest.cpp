#include "QMCore/Utilities/QMLineBreaks.h"

#include <gtest/gtest.h>

namespace {

TEST(QMLineBreaks, eachCharacterAnswersOnce)
{
    struct Case {
        char16_t character;
        bool endsLine;
    };
    const Case cases[] = {
        { u'\n', true },      { u'\r', true },      { u'\u0085', true },  { u'\u2028', true },
        { u'\u2029', true },  { u'\v', false },     { u'\f', false },     { u'\t', false },
        { u' ', false },      { u'a', false },      { u'\0', false },     { u'\u00A0', false },
        { u'\uFFFC', false }, { u'\u200B', false }, { u'\u2027', false }, { u'\u202A', false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qm_isLineBreak(c.character), c.endsLine) << int(c.character);
        EXPECT_EQ(qm_isLineBreak(QChar(c.character)), c.endsLine) << int(c.character);
    }
    static_assert(qm_isLineBreak(u'\n') && !qm_isLineBreak(u'\f'));
}

} // namespace
