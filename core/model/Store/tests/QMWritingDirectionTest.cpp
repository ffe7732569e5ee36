// The writing direction of single characters.
#include "core/model/Store/QMWritingDirection.h"

#include <gtest/gtest.h>

namespace {

// Checks that letters give the direction of their script, while digits, space, punctuation and
// emoji give Natural; the Arabic-Indic digit shows that belonging to a right-to-left script isn't
// enough.
TEST(QMWritingDirection, directionOfOneCharacter)
{
    const struct {
        char32_t character;
        int expected;
    } cases[] = {
        { U'a', QMWritingDirection::LeftToRight },
        { U'\u00e9', QMWritingDirection::LeftToRight },
        { U'\u05d0', QMWritingDirection::RightToLeft }, // Hebrew alef
        { U'\u0627', QMWritingDirection::RightToLeft }, // Arabic alef
        { U'7', QMWritingDirection::Natural },
        { U' ', QMWritingDirection::Natural },
        { U'.', QMWritingDirection::Natural },
        { U'\u0661', QMWritingDirection::Natural }, // Arabic-Indic one
        { U'\U0001F600', QMWritingDirection::Natural },
    };
    // The cast makes a failure print the character's code point in hex, such as 5d0.
    for (const auto& c : cases)
        EXPECT_EQ(QMWritingDirection::directionForCharacter(c.character), c.expected)
            << std::hex << static_cast<unsigned>(c.character);
    // The table compares against the same constants, so it would still pass if they were
    // renumbered; these lines fix the numbers themselves.
    EXPECT_EQ(QMWritingDirection::LeftToRight, 0);
    EXPECT_EQ(QMWritingDirection::RightToLeft, 1);
    EXPECT_EQ(QMWritingDirection::Natural, -1);
}

} // namespace
