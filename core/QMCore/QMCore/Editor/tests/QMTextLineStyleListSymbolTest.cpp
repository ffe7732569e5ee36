// List-item markers of line styles.

#include "QMCore/Editor/QMTextLineStyleListSymbol.h"

#include "QMCore/Editor/QMTextStylist.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

using platform::AttributedString;
using platform::WritingDirection;

// Fixes the header level at 0, so the cases differ just in list kind, number, check state and
// indent. The default indent of 1 is the first list level.
std::shared_ptr<QMTextLineStyle> style(QMTextLineListStyle list, qint64 number = 0, bool checked = false,
                                       qint64 indent = 1)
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
    // The default locale and the dark-mode flag are process-wide, so each test starts from known
    // values. US English matters for the grouped case, where 1234 must come out as "1,234.".
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QMTextStylist::setUsesDarkModeColors(false);
    }
    // Keeps the Arabic locale and the dark colours that tests here switch on from reaching tests
    // that run later in the same process.
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        QMTextStylist::setUsesDarkModeColors(false);
    }
};

TEST_F(QMTextLineStyleListSymbolTest, markers_by_list_style)
{
    // A missing `expected` means that the style has no marker at all, which differs from an empty
    // one. Levels 1 and 4 share a bullet while level 2 has another, which fits a cycle of three: 4
    // - 3 = 1. Right alignment puts a tab before numbers but leaves bullets alone, and
    // right-to-left text gets U+200F after the dot.
    const struct {
        const char* name;
        std::shared_ptr<QMTextLineStyle> style;
        bool rightAlign;
        WritingDirection direction;
        std::optional<QString> expected;
    } cases[] = {
        { "not_a_list", style(QMTextLineListStyleNone), false, WritingDirection::Natural, std::nullopt },
        { "bullet", style(QMTextLineListStyleBullet), false, WritingDirection::Natural, QStringLiteral("\u2022") },
        { "bullet_level_2", style(QMTextLineListStyleBullet, 0, false, 2), false, WritingDirection::Natural, QStringLiteral("\u25E6") },
        { "bullet_level_4_cycles", style(QMTextLineListStyleBullet, 0, false, 4), false, WritingDirection::Natural, QStringLiteral("\u2022") },
        { "bullet_not_right_aligned", style(QMTextLineListStyleBullet), true, WritingDirection::Natural, QStringLiteral("\u2022") },
        { "numbered", style(QMTextLineListStyleNumbered, 3), false, WritingDirection::Natural, QStringLiteral("3.") },
        { "numbered_grouped", style(QMTextLineListStyleNumbered, 1234), false, WritingDirection::Natural, QStringLiteral("1,234.") },
        { "numbered_right_aligned", style(QMTextLineListStyleNumbered, 12), true, WritingDirection::Natural, QStringLiteral("\t12.") },
        { "numbered_right_to_left", style(QMTextLineListStyleNumbered, 2), false, WritingDirection::RightToLeft, QStringLiteral("2.\u200F") },
        { "checked", style(QMTextLineListStyleChecked, 0, true), false, WritingDirection::Natural, QStringLiteral("\u2611") },
        { "unchecked", style(QMTextLineListStyleChecked, 0, false), false, WritingDirection::Natural, QStringLiteral("\u2610") },
    };
    const QFont font = fontOfSize(12);
    for (const auto& c : cases) {
        const std::optional<AttributedString> symbol =
            listItemSymbolWithRightAlignNumbers(*c.style, c.rightAlign, c.direction, font);
        // Must be an ASSERT: if just one side had a value, the code below would dereference an
        // empty optional. The row's name tells which case failed.
        ASSERT_EQ(symbol.has_value(), c.expected.has_value()) << c.name;
        if (!symbol)
            continue;
        EXPECT_EQ(symbol->string(), *c.expected) << c.name;
        // A single run means that the font covers the whole marker, including a leading tab or a
        // trailing direction mark.
        ASSERT_EQ(symbol->runs().size(), 1u) << c.name;
        EXPECT_EQ(symbol->runs().front().attributes.value(platform::AttributeName::font), QVariant::fromValue(font)) << c.name;
    }
}

TEST_F(QMTextLineStyleListSymbolTest, numbers_follow_the_current_locale)
{
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    const auto item = style(QMTextLineListStyleNumbered, 7);
    const std::optional<AttributedString> symbol =
        listItemSymbolWithRightAlignNumbers(*item, false, WritingDirection::Natural, fontOfSize(12));
    ASSERT_TRUE(symbol);
    // The expected digit comes from QLocale itself, so the test spells out no Arabic numeral.
    EXPECT_EQ(symbol->string(), QLocale(QLocale::Arabic, QLocale::Egypt).toString(7) + QStringLiteral("."));
    // Guards the check above, which would also pass for a marker that ignores the locale if
    // QLocale wrote 7 with a Latin digit here.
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
    const AttributedString planted(QStringLiteral("cached"), { { platform::AttributeName::font, QVariant::fromValue(font) } });
    // The planted text differs from the "5." that rendering gives, so the result shows whether the
    // cache answered. The entry holds the text, the dark-mode flag and the font size, in that
    // order.
    item->setCachedSymbol({ planted, false, 12 });
    EXPECT_EQ(listItemSymbolWithRightAlignNumbers(*item, false, WritingDirection::Natural, font)->string(),
              QStringLiteral("cached"));
    // Alignment is applied to the cached marker, not cached itself.
    EXPECT_EQ(listItemSymbolWithRightAlignNumbers(*item, true, WritingDirection::Natural, font)->string(),
              QStringLiteral("\tcached"));

    // Another size renders again, in that size.
    const std::optional<AttributedString> larger =
        listItemSymbolWithRightAlignNumbers(*item, false, WritingDirection::Natural, fontOfSize(20));
    EXPECT_EQ(larger->string(), QStringLiteral("5."));
    EXPECT_EQ(larger->attribute(platform::AttributeName::font, 0), QVariant::fromValue(fontOfSize(20)));
    // The style holds one entry, so the 20 point marker has replaced the planted 12 point one.
    // That is why the entry is planted again below.
    EXPECT_EQ(item->cachedSymbol().fontSize, 20);

    // Another appearance renders again, in its colour.
    item->setCachedSymbol({ planted, false, 12 });
    // The planted entry matches in size (12) and differs just in appearance, so a new "5." can
    // come only from the dark-mode comparison.
    QMTextStylist::setUsesDarkModeColors(true);
    const std::optional<AttributedString> dark =
        listItemSymbolWithRightAlignNumbers(*item, false, WritingDirection::Natural, font);
    EXPECT_EQ(dark->string(), QStringLiteral("5."));
    EXPECT_EQ(dark->attribute(platform::AttributeName::foregroundColor, 0), QVariant::fromValue(listItemSymbolColor(true)));
    EXPECT_TRUE(item->cachedSymbol().darkMode);
}

} // namespace
