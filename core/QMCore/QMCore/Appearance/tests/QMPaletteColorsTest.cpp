/*
 * Checks the named colours by value, the variants found by name or by value, and the reading of
 * hex texts. The colours that can be assigned are shared by the whole process, so the test that
 * changes them saves each first and puts it back before it ends. The other tests only read.
 */
#include "QMCore/Appearance/QMColor.h"
#include "QMCore/Appearance/QMPaletteColors.h"

#include <gtest/gtest.h>

#include <functional>

TEST(QMPaletteColors, journal_colours_have_their_fixed_values_and_every_palette_name_loads)
{
    // The literals are written out here, so a changed colour value fails the test even if the name
    // table changes with it.
    const struct {
        QColor (*color)();
        const char* hex;
    } journal[] = {
        { qmi_quillmarkBlue, "44C0FF" }, { qmi_aqua, "16D6D9" }, { qmi_green, "2DCC71" }, { qmi_honey, "FFC107" },
        { qmi_watermelon, "FF7EB0" }, { qmi_salmon, "FF6E6B" }, { qmi_blue, "3398DB" }, { qmi_pewter, "95A5A6" },
        { qmi_tortilla, "C9A286" }, { qmi_fire, "FF983B" }, { qmi_lavender, "C27BD2" }, { qmi_red, "E74C3C" },
        { qmi_charcoal, "333B40" }, { qmi_stone, "607D8B" }, { qmi_lime, "CCDB18" }, { qmi_hotPink, "E91E63" },
        { qmi_magenta, "CF2F89" }, { qmi_iris, "6A6DCD" },
    };
    for (const auto& c : journal) {
        EXPECT_EQ(hexString(c.color()), QString::fromLatin1(c.hex));
        EXPECT_EQ(journalColorNamesByHex().contains(QString::fromLatin1(c.hex)), true) << c.hex;
        // Each has both variants in the bundle.
        const QString name = journalColorNamesByHex().value(QString::fromLatin1(c.hex));
        EXPECT_TRUE(qm_colorNamed(name + QStringLiteral("-dark")).has_value()) << c.hex;
        EXPECT_TRUE(qm_colorNamed(name + QStringLiteral("-light")).has_value()) << c.hex;
    }
    // The 18 rows above have distinct values and were each found in the map, so a size of 18
    // leaves no room for a further entry.
    EXPECT_EQ(journalColorNamesByHex().size(), 18);
    // A missing name would stop the process: reading each is the check.
    const std::function<QColor()> others[] = { qmi_almostWhite, qmi_midnight, qmi_metal, qmi_pearl, qmi_silver, qmi_darkGrey,
        qm_header6BackgroundiOS, qm_header6BackgroundBorderiOS, qm_codeBackground, qm_codeBorder, qm_listItem, qm_quoteBlock,
        qm_quoteText, qm_horizontalRuleLine, qm_highlightedText, qm_headerSixPreview, qm_darkGrey1, qm_darkGrey4, qm_grey1,
        qm_grey7Color, qm_grey8, qm_lightGrey1, qm_lightGrey6, qm_detailTextColor, qm_conflictAlertBackground,
        qm_conflictAlertConfirm, qm_conflictAlertCancel, qm_conflictAlertTextMac, qm_conflictAlertDetailsiOS,
        qm_conflictAlertHeaderiOS, qm_reviewBackgroundColor, qm_reviewTextColor, qm_reviewHighlightColor };
    for (const auto& color : others)
        EXPECT_TRUE(color().isValid());
    EXPECT_FALSE(qm_colorNamed(QStringLiteral("noSuchColour")).has_value());
}

TEST(QMPaletteColors, assigned_colours_are_what_later_readers_and_computed_colours_see)
{
    // Kept for restoring: later tests in the same process read the same colour.
    const QColor blue = qmi_quillmarkBlue();
    setQmi_quillmarkBlueColor(QColor(10, 20, 30));
    EXPECT_EQ(qmi_quillmarkBlue(), QColor(10, 20, 30));
    QColor light = unseenNotificationLightColor();
    // rgb() leaves the alpha out, so this compares red, green and blue only; the alpha is checked
    // on its own below.
    EXPECT_EQ(light.rgb(), QColor(10, 20, 30).rgb());
    // 0.1 * 65535 is 6553.5, which no 16-bit step meets exactly, so the tolerance is one step.
    EXPECT_NEAR(light.alphaF(), 0.1, 1.0 / 65535); // alpha is kept in 16 bits
    EXPECT_NEAR(unseenNotificationDarkColor().alphaF(), 0.07, 1.0 / 65535);
    setQmi_quillmarkBlue(blue);
    // The computed colour follows the restored value too, so it is not cached from the read above.
    EXPECT_EQ(unseenNotificationLightColor().rgb(), blue.rgb());

    const QColor header = qm_header6BackgroundMac();
    EXPECT_EQ(qm_headerSixBackground(), header);
    setQm_header6BackgroundMac(Qt::green);
    EXPECT_EQ(qm_headerSixBackground(), QColor(Qt::green));
    setQm_header6BackgroundMac(header);
    // Runs after the background is restored and covers the border, which is never assigned here.
    EXPECT_EQ(qm_headerSixBorder(), qm_header6BackgroundBorderMac());
}

TEST(QMPaletteColors, a_dark_value_is_read_where_the_bundle_has_one_and_the_light_one_stands_in_otherwise)
{
    const struct {
        const char* name;
        std::optional<QColor> dark;
    } cases[] = {
        { "codeBackground", QColor(0x24, 0x27, 0x2B) },
        { "quoteBlock", QColor(0x4B, 0x53, 0x5C) },
        { "aqua", qm_colorNamed(QStringLiteral("aqua")) }, // no dark value
        { "noSuchColour", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(qm_darkColorNamed(QString::fromLatin1(c.name)), c.dark) << c.name;
    // Shows that the dark row above is not just the light value standing in.
    EXPECT_NE(qm_darkColorNamed(QStringLiteral("codeBackground")), qm_colorNamed(QStringLiteral("codeBackground")));
}

TEST(QMPaletteColors, variants_of_a_journal_colour_are_found_by_its_value)
{
    const QColor aqua = *colorWithHexColor(QStringLiteral("16D6D9"));
    EXPECT_EQ(qmi_darkVariant(aqua), *qm_colorNamed(QStringLiteral("aqua-dark")));
    EXPECT_EQ(qmi_lightVariant(aqua), *qm_colorNamed(QStringLiteral("aqua-light")));
    // Without this, a lookup that handed back its argument could go unnoticed if the variants
    // equalled the base colour.
    EXPECT_NE(qmi_darkVariant(aqua), aqua);
    // Each neighbour is one step off in a single channel (16 to 17, D6 to D7, D9 to DA), so only
    // an exact match may find a variant; any other colour comes back unchanged.
    for (const char* near : { "17D6D9", "16D7D9", "16D6DA" }) {
        const QColor other = *colorWithHexColor(QString::fromLatin1(near));
        EXPECT_EQ(qmi_darkVariant(other), other) << near;
        EXPECT_EQ(qmi_lightVariant(other), other) << near;
    }
}

TEST(QMPaletteColors, scanned_hex_texts_choose_their_form_by_length)
{
    // Red, green and alpha are 1 of 255 and blue is 0, a mix unlike the other expected colours, so
    // a row cannot reach it by accident.
    const QColor fallback = QColor::fromRgbF(1 / 255.0f, 1 / 255.0f, 0, 1 / 255.0f);
    // Three digits are doubled, six are RRGGBB (44 is 68, C0 is 192) and eight put the alpha
    // first: in "80FF0000" 80 is alpha 128 and FF is red 255.
    const struct {
        const char* text;
        QColor expected;
    } cases[] = {
        { "FFF", QColor::fromRgbF(1, 1, 1, 1) },
        { "44C0FF", QColor(68, 192, 255) },
        { "80FF0000", QColor(255, 0, 0, 128) },
        { "#44C0FF", fallback }, // seven characters
        { "#FFF", fallback },    // four
        { "", fallback },
        { "0xFF00FF", QColor(255, 0, 255, 0) }, // eight characters: the prefix counts, the alpha byte is 0
    };
    for (const auto& c : cases) {
        // rgba() compares 8-bit components, so colours made from floats and from integers meet on
        // equal terms.
        EXPECT_EQ(qm_colorFromHex(QString::fromLatin1(c.text)).rgba(), c.expected.rgba()) << c.text;
    }
    // A text that is no number reads as 0.
    EXPECT_EQ(qm_colorFromHex(QStringLiteral("zzzzzz")).rgba(), QColor(0, 0, 0).rgba());
}
