// Text values: list item markers, content comparison inside attribute maps, and numbers compared
// exactly across types.
#include "platform/text/TextValues.h"

#include "platform/text/AttributedString.h"

#include <gtest/gtest.h>

using platform::ParagraphStyle;
using platform::TextList;

namespace {

// Runs list markers from a table of formats and numbers, compares paragraph styles and attachments
// by content, and compares numbers held in QVariant by value. The marker rows feed one
// parameterized test, so a new case is one more row. The other two tests build their own values
// and pass them through attributeValuesEqual.
struct MarkerCase {
    const char* format;
    int item;
    const char* expected;
};

class TextListMarkers : public ::testing::TestWithParam<MarkerCase> { };

TEST_P(TextListMarkers, formats_the_item_number)
{
    const MarkerCase& c = GetParam();
    EXPECT_EQ(TextList(QString::fromUtf8(c.format)).markerForItemNumber(c.item), QString::fromUtf8(c.expected));
}

// Letters count in base 26 without a zero digit: 26 is "z", 27 is "aa", and 53 = 2 * 26 + 1 is
// "BA". Numbers the style can't write fall back to decimal digits: 0 for letters, -2 and 4000 for
// Roman numerals.
INSTANTIATE_TEST_SUITE_P(Table, TextListMarkers,
    ::testing::Values(MarkerCase { "{disc}", 4, "\u2022" }, MarkerCase { "{hyphen}", 1, "\u2043" },
        MarkerCase { "{decimal}", 12, "12" }, MarkerCase { "{decimal}.", 3, "3." },
        MarkerCase { "({decimal})", 0, "(0)" }, MarkerCase { "{lower-alpha}", 1, "a" },
        MarkerCase { "{lower-alpha}", 26, "z" }, MarkerCase { "{lower-alpha}", 27, "aa" },
        MarkerCase { "{upper-alpha}", 53, "BA" }, MarkerCase { "{upper-alpha}", 0, "0" },
        MarkerCase { "{lower-roman}", 4, "iv" }, MarkerCase { "{lower-roman}", 1994, "mcmxciv" },
        MarkerCase { "{upper-roman}", 3999, "MMMCMXCIX" }, MarkerCase { "{upper-roman}", 4000, "4000" },
        MarkerCase { "{lower-roman}", -2, "-2" }, MarkerCase { "{check}", 2, "\u2713" },
        MarkerCase { "{box}", 2, "\u2610" }, MarkerCase { "plain", 5, "plain" }));

TEST(TextValues, values_compare_by_content_inside_attribute_maps)
{
    ParagraphStyle one;
    one.headIndent = 10;
    one.textLists = { TextList(QStringLiteral("{decimal}"), 2) };
    ParagraphStyle two = one;
    EXPECT_TRUE(platform::attributeValuesEqual(QVariant::fromValue(one), QVariant::fromValue(two)));
    // Only the number inside the nested list differs now, so the comparison has to reach into the
    // list's items.
    two.textLists[0].startingItemNumber = 3;
    EXPECT_FALSE(platform::attributeValuesEqual(QVariant::fromValue(one), QVariant::fromValue(two)));

    platform::MutableAttributedString string(QStringLiteral("abcd"));
    string.addAttribute(platform::AttributeName::paragraphStyle, QVariant::fromValue(one), { 0, 2 });
    // The second half gets its own copy of the style. Equal content in the touching ranges 0-2 and
    // 2-4 must still join into one run.
    string.addAttribute(platform::AttributeName::paragraphStyle, QVariant::fromValue(ParagraphStyle(one)), { 2, 2 });
    EXPECT_EQ(string.runs().size(), 1u);

    platform::TextAttachment a { QByteArray("x"), QStringLiteral("txt"), QImage(), QRectF() };
    platform::TextAttachment b = a;
    EXPECT_TRUE(platform::attributeValuesEqual(QVariant::fromValue(a), QVariant::fromValue(b)));
    b.contents = "y";
    EXPECT_FALSE(platform::attributeValuesEqual(QVariant::fromValue(a), QVariant::fromValue(b)));
    EXPECT_EQ(platform::AttachmentCharacter.unicode(), 0xFFFC);
}

} // namespace

namespace {

TEST(AttributeValues, numbers_compare_by_exact_value_across_types)
{
    struct Case {
        QVariant a, b;
        bool equal;
    };
    // 2^53 + 1 is the first positive integer a double cannot hold. Converted to double it rounds
    // to 2^53, so a comparison made in double would wrongly match it with big - 1.
    const qint64 big = (qint64(1) << 53) + 1;
    const Case cases[] = {
        { 1, 1.0, true },
        { 1, qint64(1), true },
        { 1u, qint64(1), true },
        { 2, 2.5, false },
        { big, double(big - 1), false }, // the double rounds; the integers do not
        { big, qint64(big - 1), false },
        { qint64(-1), quint64(~0ull), false }, // same bits, other value
        { QVariant(), QVariant(), true },
        { 1, QVariant(), false },
        { QStringLiteral("1"), 1, false },
        { double(qint64(1) << 60), qint64(1) << 60, true },
        { -1.0, quint64(~0ull), false },
        { 0.5, 0, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::attributeValuesEqual(c.a, c.b), c.equal)
            << c.a.toString().toStdString() << " / " << c.b.toString().toStdString();
        // The swapped order must agree, whichever operand's type leads the comparison.
        EXPECT_EQ(platform::attributeValuesEqual(c.b, c.a), c.equal);
    }
}

} // namespace
