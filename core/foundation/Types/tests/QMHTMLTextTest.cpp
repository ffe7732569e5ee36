// HTML text: escaping four characters once, both quotes in attributes, and emoji sequences wrapped
// once.
#include "core/foundation/Types/QMHTMLText.h"

#include <gtest/gtest.h>

// Checks HTML escaping for text and for attributes, the wrapping of emoji in spans, and the scalar
// test for emoji, each from a table of inputs and expected results. Escaping and wrapping are
// separate steps here: the wrapping cases expect markup such as "<b>" to come back unescaped.
// Where two functions share a table, both must give the same result for the same input.
TEST(QMHTMLText, escaping_touches_only_four_characters_once)
{
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        { "a < b & c", "a &lt; b &amp; c" },
        { "say \"hi\"", "say &quot;hi&quot;" },
        { "<b>&amp;</b>", "&lt;b&gt;&amp;amp;&lt;/b&gt;" },
        { "it's; fine", "it's; fine" },
        { "", "" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stringByAddingHTMLEncoding(c.text), c.expected) << c.text.toStdString();
        EXPECT_EQ(addingHTMLEncoding(c.text), c.expected);
    }
}

// Differs from the text encoding in the apostrophe, which becomes "&#39;" here but stays as it is
// there. The input "&#39;" must become "&amp;#39;": an existing entity counts as plain text, so
// its ampersand is escaped and nothing else.
TEST(QMHTMLText, attribute_encoding_covers_both_quotes)
{
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        { "a'onerror='alert(1)'", "a&#39;onerror=&#39;alert(1)&#39;" },
        { "x\"><script>&", "x&quot;&gt;&lt;script&gt;&amp;" },
        { "&#39;", "&amp;#39;" },
        { "plain/path?q=1", "plain/path?q=1" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(htmlAttributeEncoding(c.text), c.expected) << c.text.toStdString();
}

TEST(QMHTMLText, emoji_sequences_are_wrapped_once_each)
{
    const QString open = QStringLiteral("<span class='emoji'>");
    const QString close = QStringLiteral("</span>");
    // The samples cover different shapes of one visible emoji: a single scalar, a symbol followed
    // by a variation selector, three people joined by U+200D, and a thumb with a skin-tone
    // modifier. The family is five scalars, or eight UTF-16 units, yet must end up in one span.
    const QString grin = QStringLiteral("\U0001F600");
    const QString rocket = QStringLiteral("\U0001F680");
    const QString sun = QStringLiteral("\u2600\uFE0F");
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const QString thumbsSkin = QStringLiteral("\U0001F44D\U0001F3FD");
    const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA");

    // Neighbours with no joiner between them get a span each, so three emoji in a row expect three
    // spans, not one around the run.
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        { grin + rocket + grin, open + grin + close + open + rocket + close + open + grin + close },
        { QStringLiteral("plain <b>text</b> é"), QStringLiteral("plain <b>text</b> é") },
        { QStringLiteral("hi ") + family + QStringLiteral("!"),
            QStringLiteral("hi ") + open + family + close + QStringLiteral("!") },
        { sun + thumbsSkin, open + sun + close + open + thumbsSkin + close },
        // Regional indicators are outside the emoji blocks: a flag is left whole.
        { flag, flag },
        { QString(), QString() },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wrapEmojiInHtmlClass(c.text), c.expected) << c.text.toStdString();
        EXPECT_EQ(wrapEmojiInHtmlClassFor(c.text), c.expected);
    }
}

TEST(QMHTMLText, emoji_scalars_are_those_of_the_styled_blocks_edges_included)
{
    // Scalars on both sides of a block's edge pin its range: U+1F64F is in and U+1F650 is out, and
    // U+FE0F is in while both its neighbours are out.
    const std::pair<char32_t, bool> scalars[] = {
        { 0x1F300, true },
        { 0x1F64F, true },
        { 0x1F650, false },
        { 0x1F680, true },
        { 0x1F6FF, true },
        { 0x1F700, false },
        { 0x25FF, false },
        { 0x2600, true },
        { 0x27BF, true },
        { 0x27C0, false },
        { 0xFDFF, false },
        { 0xFE0F, true },
        { 0xFE10, false },
        { 0x1F900, true },
        { 0x1F9FF, true },
        { 0x20CF, false },
        { 0x20E3, true },
        { 0x20FF, true },
        { U'a', false },
    };
    // The cast makes the scalar print as a number, in hexadecimal like the table; a char32_t has
    // no character output on a narrow stream.
    for (const auto& [scalar, emoji] : scalars)
        EXPECT_EQ(isEmojiScalar(scalar), emoji) << std::hex << uint32_t(scalar);
}
