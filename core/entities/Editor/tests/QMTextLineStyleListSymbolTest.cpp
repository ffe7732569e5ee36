// List-item markers of line styles.

#include "core/entities/Editor/Styles/QMTextLineStyleListSymbol.h"

#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextStylist.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

using platform::AttributedString;
using platform::WritingDirection;

std::shared_ptr<QMTextLineStyle> style(
    QMTextLineListStyle list, qint64 number = 0, bool checked = false, qint64 indent = 1)
{
    return QMTextLineStyle::createWithHeaderLevel(0, list, number, checked, false, false, indent, QStringLiteral("S"));
}

QFont fontOfSize(double size)
{
    QFont font(QStringLiteral("Helvetica"));
    font.setPointSizeF(size);
    return font;
}

class QMTextLineStyleListSymbolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QMTextStylist::setUsesDarkModeColors(false);
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        QMTextStylist::setUsesDarkModeColors(false);
    }
};

// The paragraph style a marker carries, if any.
std::optional<platform::ParagraphStyle> paragraphOf(const AttributedString& symbol)
{
    const QVariant value = symbol.attribute(platform::AttributeName::paragraphStyle, 0);
    if (!value.isValid())
        return std::nullopt;
    return value.value<platform::ParagraphStyle>();
}

platform::ParagraphStyle paragraph(platform::TextAlignment alignment, WritingDirection direction)
{
    platform::ParagraphStyle style;
    style.alignment = alignment;
    style.baseWritingDirection = direction;
    return style;
}

TEST_F(QMTextLineStyleListSymbolTest, markers_by_list_style)
{
    using platform::TextAlignment;
    const QColor listItem = listItemSymbolColor(false);
    const QColor blue = qmi_quillmarkBlueColor();
    const std::optional<platform::ParagraphStyle> none;
    const struct {
        const char* name;
        std::shared_ptr<QMTextLineStyle> style;
        bool rightAlign;
        WritingDirection direction;
        std::optional<QString> expected;
        QColor color;
        std::optional<platform::ParagraphStyle> paragraph;
    } cases[] = {
        { "not_a_list", style(QMTextLineListStyleNone), false, WritingDirection::Natural, std::nullopt, {}, none },
        { "bullet", style(QMTextLineListStyleBullet), false, WritingDirection::Natural, QStringLiteral("\u2022"), blue,
            none },
        { "bullet_level_0", style(QMTextLineListStyleBullet, 0, false, 0), false, WritingDirection::Natural,
            QStringLiteral("\u25E6"), listItem, none },
        { "bullet_level_2", style(QMTextLineListStyleBullet, 0, false, 2), false, WritingDirection::Natural,
            QStringLiteral("\u2022"), listItem, none },
        { "bullet_level_3_cycles", style(QMTextLineListStyleBullet, 0, false, 3), false, WritingDirection::Natural,
            QStringLiteral("\u25E6"), listItem, none },
        { "bullet_level_4_cycles", style(QMTextLineListStyleBullet, 0, false, 4), false, WritingDirection::Natural,
            QStringLiteral("\u2022"), blue, none },
        { "bullet_level_5_cycles", style(QMTextLineListStyleBullet, 0, false, 5), false, WritingDirection::Natural,
            QStringLiteral("\u2022"), listItem, none },
        { "unknown_list_style_is_a_bullet", style(QMTextLineListStyle(7), 0, false, 0), false,
            WritingDirection::Natural, QStringLiteral("\u25E6"), listItem, none },
        { "bullet_not_right_aligned", style(QMTextLineListStyleBullet), true, WritingDirection::RightToLeft,
            QStringLiteral("\u2022"), blue, none },
        { "numbered", style(QMTextLineListStyleNumbered, 3), false, WritingDirection::Natural, QStringLiteral("3."),
            listItem, none },
        { "numbered_left_to_right", style(QMTextLineListStyleNumbered, 3), false, WritingDirection::LeftToRight,
            QStringLiteral("3."), listItem, none },
        { "numbered_without_grouping", style(QMTextLineListStyleNumbered, 1234), false, WritingDirection::Natural,
            QStringLiteral("1234."), listItem, none },
        { "numbered_right_aligned", style(QMTextLineListStyleNumbered, 12), true, WritingDirection::Natural,
            QStringLiteral("12."), listItem, paragraph(TextAlignment::Right, WritingDirection::Natural) },
        { "numbered_right_to_left", style(QMTextLineListStyleNumbered, 2), false, WritingDirection::RightToLeft,
            QStringLiteral("2."), listItem, paragraph(TextAlignment::Natural, WritingDirection::RightToLeft) },
        { "numbered_right_aligned_right_to_left", style(QMTextLineListStyleNumbered, 12), true,
            WritingDirection::RightToLeft, QStringLiteral("12."), listItem,
            paragraph(TextAlignment::Right, WritingDirection::RightToLeft) },
        { "checked", style(QMTextLineListStyleChecked, 0, true), false, WritingDirection::Natural,
            QStringLiteral("\u2611\uFE0E"), listItem, none },
        { "checked_not_right_aligned", style(QMTextLineListStyleChecked, 0, true, 1), true,
            WritingDirection::RightToLeft, QStringLiteral("\u2611\uFE0E"), listItem, none },
        { "unchecked", style(QMTextLineListStyleChecked, 0, false), false, WritingDirection::Natural,
            QStringLiteral("\u2610"), listItem, none },
    };
    const QFont font = fontOfSize(12);
    for (const auto& c : cases) {
        const std::optional<AttributedString> symbol
            = listItemSymbolWithRightAlignNumbers(*c.style, c.rightAlign, c.direction, font);
        ASSERT_EQ(symbol.has_value(), c.expected.has_value()) << c.name;
        if (!symbol)
            continue;
        EXPECT_EQ(symbol->string(), *c.expected) << c.name;
        ASSERT_EQ(symbol->runs().size(), 1u) << c.name;
        EXPECT_EQ(symbol->runs().front().attributes.value(platform::AttributeName::font), QVariant::fromValue(font))
            << c.name;
        EXPECT_EQ(symbol->attribute(platform::AttributeName::foregroundColor, 0).value<QColor>(), c.color) << c.name;
        EXPECT_EQ(paragraphOf(*symbol), c.paragraph) << c.name;
    }
}

TEST_F(QMTextLineStyleListSymbolTest, numbers_follow_the_current_locale)
{
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    const auto item = style(QMTextLineListStyleNumbered, 7);
    const std::optional<AttributedString> symbol
        = listItemSymbolWithRightAlignNumbers(*item, false, WritingDirection::Natural, fontOfSize(12));
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->string(), QLocale(QLocale::Arabic, QLocale::Egypt).toString(7) + QStringLiteral("."));
    EXPECT_NE(symbol->string(), QStringLiteral("7."));
}

TEST_F(QMTextLineStyleListSymbolTest, cache_is_kept_per_font_size_and_appearance)
{
    const auto item = style(QMTextLineListStyleNumbered, 5);
    const QFont font = fontOfSize(12);
    ASSERT_TRUE(listItemSymbolWithRightAlignNumbers(*item, false, WritingDirection::Natural, font));
    ASSERT_TRUE(item->cachedSymbol().text);
    EXPECT_EQ(item->cachedSymbol().fontSize, 12);
    EXPECT_FALSE(item->cachedSymbol().darkMode);

    // A planted entry for the same size and appearance is answered as it is.
    const AttributedString planted(
        QStringLiteral("cached"), { { platform::AttributeName::font, QVariant::fromValue(font) } });
    item->setCachedSymbol({ planted, false, 12 });
    EXPECT_EQ(listItemSymbolWithRightAlignNumbers(*item, false, WritingDirection::Natural, font)->string(),
        QStringLiteral("cached"));
    // Alignment is applied to the cached marker, not cached itself.
    const std::optional<AttributedString> aligned
        = listItemSymbolWithRightAlignNumbers(*item, true, WritingDirection::Natural, font);
    EXPECT_EQ(aligned->string(), QStringLiteral("cached"));
    EXPECT_EQ(paragraphOf(*aligned), paragraph(platform::TextAlignment::Right, WritingDirection::Natural));
    EXPECT_FALSE(paragraphOf(*item->cachedSymbol().text));

    // Another size renders again, in that size.
    const std::optional<AttributedString> larger
        = listItemSymbolWithRightAlignNumbers(*item, false, WritingDirection::Natural, fontOfSize(20));
    EXPECT_EQ(larger->string(), QStringLiteral("5."));
    EXPECT_EQ(larger->attribute(platform::AttributeName::font, 0), QVariant::fromValue(fontOfSize(20)));
    EXPECT_EQ(item->cachedSymbol().fontSize, 20);

    // Another appearance renders again, in its colour.
    item->setCachedSymbol({ planted, false, 12 });
    QMTextStylist::setUsesDarkModeColors(true);
    const std::optional<AttributedString> dark
        = listItemSymbolWithRightAlignNumbers(*item, false, WritingDirection::Natural, font);
    EXPECT_EQ(dark->string(), QStringLiteral("5."));
    EXPECT_EQ(
        dark->attribute(platform::AttributeName::foregroundColor, 0), QVariant::fromValue(listItemSymbolColor(true)));
    EXPECT_TRUE(item->cachedSymbol().darkMode);
}

TEST_F(QMTextLineStyleListSymbolTest, right_aligned_marker_of_the_editor_is_not_handed_to_the_export)
{
    // The editor draws first (right-aligned, right to left); the export then
    // asks at the same size and appearance and must get the plain marker.
    const auto item = style(QMTextLineListStyleNumbered, 4);
    const QFont font = fontOfSize(15);
    ASSERT_TRUE(listItemSymbolWithRightAlignNumbers(*item, true, WritingDirection::RightToLeft, font));
    const std::optional<AttributedString> plain
        = listItemSymbolWithRightAlignNumbers(*item, false, WritingDirection::Natural, font);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->string(), QStringLiteral("4."));
    EXPECT_FALSE(paragraphOf(*plain));
}

TEST_F(QMTextLineStyleListSymbolTest, same_size_in_another_font_is_rendered_in_that_font)
{
    const auto item = style(QMTextLineListStyleBullet);
    QFont other(QStringLiteral("Courier"));
    other.setPointSizeF(12);
    ASSERT_TRUE(listItemSymbolWithRightAlignNumbers(*item, false, WritingDirection::Natural, fontOfSize(12)));
    const std::optional<AttributedString> symbol
        = listItemSymbolWithRightAlignNumbers(*item, false, WritingDirection::Natural, other);
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->attribute(platform::AttributeName::font, 0), QVariant::fromValue(other));
}

TEST_F(QMTextLineStyleListSymbolTest, switching_appearance_rebuilds_a_blue_bullet_in_its_colour)
{
    const auto item = style(QMTextLineListStyleBullet, 0, false, 0);
    const QFont font = fontOfSize(12);
    EXPECT_EQ(listItemSymbolWithRightAlignNumbers(*item, false, WritingDirection::Natural, font)
                  ->attribute(platform::AttributeName::foregroundColor, 0)
                  .value<QColor>(),
        listItemSymbolColor(false));
    QMTextStylist::setUsesDarkModeColors(true);
    EXPECT_EQ(listItemSymbolWithRightAlignNumbers(*item, false, WritingDirection::Natural, font)
                  ->attribute(platform::AttributeName::foregroundColor, 0)
                  .value<QColor>(),
        listItemSymbolColor(true));
    EXPECT_NE(listItemSymbolColor(true), listItemSymbolColor(false));
}

TEST(QMTextLineStyleBlockStyle, text_contains_block_style)
{
    const auto plainLine = QMTextLineStyle::createWithHeaderLevel(
        0, QMTextLineListStyleNone, 0, false, false, false, 0, QStringLiteral("P"));
    const auto quoteLine = QMTextLineStyle::createWithHeaderLevel(
        0, QMTextLineListStyleNone, 0, false, true, false, 0, QStringLiteral("Q"));
    const auto lineStyle = [](const std::shared_ptr<QMTextLineStyle>& s) {
        return platform::TextAttributes { { QMTextAttributes::lineStyle(), platform::attributeValue(s) } };
    };
    platform::MutableAttributedString mixed(QStringLiteral("plain\nquote\n"));
    mixed.addAttributes(lineStyle(plainLine), platform::TextRange(0, 6));
    mixed.addAttributes(lineStyle(quoteLine), platform::TextRange(6, 6));
    platform::MutableAttributedString plainOnly(QStringLiteral("plain\n"));
    plainOnly.addAttributes(lineStyle(plainLine), platform::TextRange(0, 6));

    EXPECT_FALSE(textContainsBlockStyle(AttributedString(QStringLiteral("no line styles"))));
    EXPECT_FALSE(textContainsBlockStyle(AttributedString()));
    EXPECT_FALSE(textContainsBlockStyle(plainOnly));
    EXPECT_TRUE(textContainsBlockStyle(mixed));
    EXPECT_FALSE(textContainsBlockStyle(mixed, platform::TextRange(0, 6)));
    EXPECT_TRUE(textContainsBlockStyle(mixed, platform::TextRange(5, 2)));
}

} // namespace
