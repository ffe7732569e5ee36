// Colours from hexadecimal text (colorWithHexColor).

#include "core/foundation/Appearance/QMColor.h"
#include "core/foundation/Appearance/tests/AppearanceTestSupport.h"

#include <gtest/gtest.h>

// Feeds colorWithHexColor a table of readable texts, then a list of unreadable ones that must give
// an empty optional. One # and one + may come before the digits, and the digits must fit in 64
// bits. Results are compared as component text, so a failure shows both colours.
TEST(QMColorHexText, readable_texts_give_the_low_24_bits_opaque)
{
    // Short texts are plain numbers and are not expanded: "FF" is 255, which fills the blue byte
    // and leaves red and green at 0.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        { "44C0FF", "68,192,255,255" },
        { "#44C0FF", "68,192,255,255" },
        { "44c0ff", "68,192,255,255" },
        { "+44C0FF", "68,192,255,255" },
        { "#+44C0FF", "68,192,255,255" },
        // Bits above the 24th are ignored.
        { "AB44C0FF", "68,192,255,255" },
        { "FFFFFFFFFFFFFFFF", "255,255,255,255" },
        // Leading zeros do not count toward the 64 bits.
        { "00000000000000000044C0FF", "68,192,255,255" },
        { "0", "0,0,0,255" },
        { "FF", "0,0,255,255" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<QColor> color = colorWithHexColor(QString::fromLatin1(c.text));
        // The next line dereferences the optional, so an empty one has to end the test here.
        ASSERT_TRUE(color.has_value());
        EXPECT_EQ(appearancetest::rgba(*color), QString::fromLatin1(c.expected));
    }
}

TEST(QMColorHexText, unreadable_texts_give_nothing)
{
    // A null string is tried apart from the "" in the list, which fromLatin1 turns into an empty
    // but non-null one.
    EXPECT_FALSE(colorWithHexColor(QString()).has_value());
    for (const char* text :
        { "", "#", "##44C0FF", "+", "#+", "44C0FG", " 44C0FF", "44C0FF ", "0x44C0FF", "-44C0FF", "++44C0FF",
            // One digit beyond 64 bits.
            "1FFFFFFFFFFFFFFFF" }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(colorWithHexColor(QString::fromLatin1(text)).has_value());
    }
    // Non-ASCII digits are no hexadecimal digits.
    EXPECT_FALSE(colorWithHexColor(QStringLiteral("44C0F\uFF10")).has_value());
}
