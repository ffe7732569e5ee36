// Writing direction from the paragraph's first letter else the last before, nothing outside the
// text, and letter-like characters.
#include "core/entities/Editor/QMWritingDirectionSearch.h"
#include "core/entities/Editor/tests/QMEditorTextFixture.h"

#include <gtest/gtest.h>

using platform::TextRange;

TEST(QMWritingDirectionSearch, firstLetterOfTheParagraphElseTheLastLetterBefore)
{
    using editortest::u16;
    struct Case {
        QString text;
        TextRange positions;
        TextRange strong;
        int direction;
    };
    const Case cases[] = {
        // A list number, its period and space never decide.
        { QStringLiteral("12. word"), { 0, 3 }, { 4, 1 }, 0 },
        { u16(u"12. \u05E9\u05DC\u05D5\u05DD"), { 0, 3 }, { 4, 1 }, 1 },
        // An empty line after a right-to-left paragraph takes its last letter.
        { u16(u"\u05E9\u05DC\u05D5\u05DD\n\nabc"), { 5, 0 }, { 3, 1 }, 1 },
        // Digits only: the range itself, or up to the end when it is empty.
        { QStringLiteral("123 456"), { 0, 2 }, { 0, 2 }, -1 },
        { QStringLiteral("123 456"), { 1, 0 }, { 1, 6 }, -1 },
        // Symbols (an emoji, U+FFFC) and punctuation are skipped.
        { u16(u"\U0001F600 \uFFFC \"abc"), { 0, 1 }, { 6, 1 }, 0 },
        // A letter outside the basic plane is one character of two units.
        { u16(u"1 \U0001D400b"), { 0, 1 }, { 2, 2 }, 0 },
        // The search stops at the paragraph end (a form feed too) and then
        // looks backwards.
        { u16(u"\u05D0\u05D1\fab"), { 2, 0 }, { 1, 1 }, 1 },
        { u16(u"\u05D0\u05D1\fab"), { 3, 1 }, { 3, 1 }, 0 },
        { u16(u"\u05D0\u05D1\n12"), { 3, 2 }, { 1, 1 }, 1 },
        // The range's own letters come first even when the text before is
        // of the other direction.
        { u16(u"\u05D0 x"), { 2, 1 }, { 2, 1 }, 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qm_strongCharacterRange(c.positions, c.text), c.strong) << c.text.toStdString();
        EXPECT_EQ(qm_writingDirectionForCharacterRange(c.text, c.positions), c.direction) << c.text.toStdString();
    }
}

TEST(QMWritingDirectionSearch, nothingDecidesOutsideTheText)
{
    EXPECT_EQ(qm_writingDirectionForCharacterRange(QString(), TextRange(0, 0)), -1);
    EXPECT_EQ(qm_writingDirectionForCharacterRange(QStringLiteral("abc"), TextRange(4, 1)), -1);
    EXPECT_EQ(qm_writingDirectionForCharacterRange(QStringLiteral("abc"), TextRange::notFound()), -1);
    // A range running past the end is cut there.
    EXPECT_EQ(qm_writingDirectionForCharacterRange(QStringLiteral("1 abc"), TextRange(0, 40)), 0);
    // At the very end: the last letter before it.
    EXPECT_EQ(qm_writingDirectionForCharacterRange(editortest::u16(u"\u05D0"), TextRange(1, 0)), 1);
}

TEST(QMWritingDirectionSearch, letterLikeCharacters)
{
    struct Case {
        char32_t character;
        bool letterLike;
    };
    const Case cases[] = {
        { U'a', true },
        { U'\u05D0', true },
        { U'\u0301', true }, // combining mark
        { U'7', false },
        { U'\u0663', false }, // Arabic-Indic digit
        { U' ', false },
        { U'\t', false },
        { U'\n', false },
        { U'\f', false },
        { U'\u2029', false },
        { U'.', false },
        { U'-', false },
        { U'\u00AB', false }, // guillemet
        { U'+', false },
        { U'$', false },
        { U'^', false },
        { U'\uFFFC', false },
        { U'\U0001F600', false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(qm_isLetterLikeCharacter(c.character), c.letterLike) << std::hex << uint32_t(c.character);
}
