// The palette: fixed journal colours, assigned colours, dark values with light fallback, journal-
// colour variants, hex texts and appearance-dependent colours.
#include "core/foundation/Appearance/QMColor.h"
#include "core/foundation/Appearance/QMPaletteColors.h"

#include <QGuiApplication>
#include <QPalette>

#include "core/foundation/Appearance/tests/AppearanceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

// Reads the palette through its accessors, by name and by value, in both appearances. Assigned
// colours are shared by the whole process, so a test that sets one in this process must put it
// back. The switch between dark and light needs a GUI application and is checked in a child
// process at the end.
TEST(QMPaletteColors, journal_colours_have_their_fixed_values_and_every_palette_name_loads)
{
    // Each hex text serves twice: as the expected value of the accessor and as the key under which
    // the colour's name is found.
    const struct {
        QColor (*color)();
        const char* hex;
    } journal[] = {
        { qmi_quillmarkBlue, "44C0FF" },
        { qmi_aqua, "16D6D9" },
        { qmi_green, "2DCC71" },
        { qmi_honey, "FFC107" },
        { qmi_watermelon, "FF7EB0" },
        { qmi_salmon, "FF6E6B" },
        { qmi_blue, "3398DB" },
        { qmi_pewter, "95A5A6" },
        { qmi_tortilla, "C9A286" },
        { qmi_fire, "FF983B" },
        { qmi_lavender, "C27BD2" },
        { qmi_red, "E74C3C" },
        { qmi_charcoal, "333B40" },
        { qmi_stone, "607D8B" },
        { qmi_lime, "CCDB18" },
        { qmi_hotPink, "E91E63" },
        { qmi_magenta, "CF2F89" },
        { qmi_iris, "6A6DCD" },
    };
    for (const auto& c : journal) {
        EXPECT_EQ(hexString(c.color()), QString::fromLatin1(c.hex));
        EXPECT_EQ(journalColorNamesByHex().contains(QString::fromLatin1(c.hex)), true) << c.hex;
        // Each has both variants in the bundle.
        const QString name = journalColorNamesByHex().value(QString::fromLatin1(c.hex));
        // The variants are separate named colours, reached by adding a suffix to the name that was
        // looked up by value.
        EXPECT_TRUE(qm_colorNamed(name + QStringLiteral("-dark")).has_value()) << c.hex;
        EXPECT_TRUE(qm_colorNamed(name + QStringLiteral("-light")).has_value()) << c.hex;
    }
    // The 18 rows above have distinct values and each was found, so an equal size means the map
    // holds no other entry.
    EXPECT_EQ(journalColorNamesByHex().size(), 18);
    // A missing name would stop the process: reading each is the check.
    const std::function<QColor()> others[]
        = { qmi_almostWhite, qmi_midnight, qmi_metal, qmi_pearl, qmi_silver, qmi_darkGrey, qm_header6BackgroundiOS,
              qm_header6BackgroundBorderiOS, qm_codeBackground, qm_codeBorder, qm_listItem, qm_quoteBlock, qm_quoteText,
              qm_horizontalRuleLine, qm_highlightedText, qm_headerSixPreview, qm_darkGrey1, qm_darkGrey4, qm_grey1,
              qm_grey7Color, qm_grey8, qm_lightGrey1, qm_lightGrey6, qm_detailTextColor, qm_conflictAlertBackground,
              qm_conflictAlertConfirm, qm_conflictAlertCancel, qm_conflictAlertTextMac, qm_conflictAlertDetailsiOS,
              qm_conflictAlertHeaderiOS, qm_reviewBackgroundColor, qm_reviewTextColor, qm_reviewHighlightColor };
    // These values are not compared; the check is that each name loads and gives a real colour.
    for (const auto& color : others)
        EXPECT_TRUE(color().isValid());
    // Looking up an unknown name directly gives an empty optional, unlike the accessors, where a
    // missing name is fatal.
    EXPECT_FALSE(qm_colorNamed(QStringLiteral("noSuchColour")).has_value());
}

TEST(QMPaletteColors, assigned_colours_are_what_later_readers_and_computed_colours_see)
{
    // Kept so that the shared value can be put back for the tests that run later in this process.
    const QColor blue = qmi_quillmarkBlue();
    setQmi_quillmarkBlueColor(QColor(10, 20, 30));
    EXPECT_EQ(qmi_quillmarkBlue(), QColor(10, 20, 30));
    // The notification colours are worked out from the current blue at the time of the call: same
    // red, green and blue, with an alpha of their own.
    QColor light = unseenNotificationLightColor();
    EXPECT_EQ(light.rgb(), QColor(10, 20, 30).rgb());
    // 0.1 * 65535 is 6553.5, which no 16-bit value holds exactly, so the tolerance is one step of
    // that scale.
    EXPECT_NEAR(light.alphaF(), 0.1, 1.0 / 65535); // alpha is kept in 16 bits
    EXPECT_NEAR(unseenNotificationDarkColor().alphaF(), 0.07, 1.0 / 65535);
    // Restores through the other setter of the same colour; the next check shows that computed
    // colours follow this one as well.
    setQmi_quillmarkBlue(blue);
    EXPECT_EQ(unseenNotificationLightColor().rgb(), blue.rgb());

    const QColor header = qm_header6BackgroundMac();
    EXPECT_EQ(qm_headerSixBackground(), header);
    // The unsuffixed background must follow the Mac colour when it is assigned, and not keep the
    // value it had before.
    setQm_header6BackgroundMac(Qt::green);
    EXPECT_EQ(qm_headerSixBackground(), QColor(Qt::green));
    setQm_header6BackgroundMac(header);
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
        { "aqua", qm_colorNamed(QStringLiteral("aqua"), QMColorAppearance::light) }, // no dark value
        { "noSuchColour", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(qm_colorNamed(QString::fromLatin1(c.name), QMColorAppearance::dark), c.dark) << c.name;
    // Guards against a lookup that ignores the appearance and answers the same for both.
    EXPECT_NE(qm_colorNamed(QStringLiteral("codeBackground"), QMColorAppearance::dark),
        qm_colorNamed(QStringLiteral("codeBackground"), QMColorAppearance::light));
}

TEST(QMPaletteColors, variants_of_a_journal_colour_are_found_by_its_value)
{
    // The variant functions get a bare colour without a name, so they have to find the journal
    // colour by its value.
    const QColor aqua = *colorWithHexColor(QStringLiteral("16D6D9"));
    EXPECT_EQ(qmi_darkVariant(aqua), *qm_colorNamed(QStringLiteral("aqua-dark")));
    EXPECT_EQ(qmi_lightVariant(aqua), *qm_colorNamed(QStringLiteral("aqua-light")));
    // An unknown colour comes back unchanged, so a different result proves that aqua was
    // recognised.
    EXPECT_NE(qmi_darkVariant(aqua), aqua);
    // Each text is one step away from aqua in a single component: red, then green, then blue. The
    // match is exact, with no nearest colour, and a miss returns the input.
    for (const char* near : { "17D6D9", "16D7D9", "16D6DA" }) {
        const QColor other = *colorWithHexColor(QString::fromLatin1(near));
        EXPECT_EQ(qmi_darkVariant(other), other) << near;
        EXPECT_EQ(qmi_lightVariant(other), other) << near;
    }
}

TEST(QMPaletteColors, scanned_hex_texts_choose_their_form_by_length)
{
    // An almost transparent colour that marks a text of unsupported length. It differs from the
    // opaque black that an unreadable text of a supported length gives.
    const QColor fallback = QColor::fromRgbF(1 / 255.0f, 1 / 255.0f, 0, 1 / 255.0f);
    // Three characters are one digit per component, six are red, green, blue, and eight put alpha
    // first: "80FF0000" is alpha 128 and red 255. A leading # counts as a character, so "#44C0FF"
    // has seven and falls back.
    const struct {
        const char* text;
        QColor expected;
    } cases[] = {
        { "FFF", QColor::fromRgbF(1, 1, 1, 1) }, { "44C0FF", QColor(68, 192, 255) },
        { "80FF0000", QColor(255, 0, 0, 128) }, { "#44C0FF", fallback }, // seven characters
        { "#FFF", fallback }, // four
        { "", fallback },
        { "0xFF00FF", QColor(255, 0, 255, 0) }, // eight characters: the prefix counts, the alpha byte is 0
    };
    for (const auto& c : cases) {
        // Comparing packed 8-bit values leaves out the finer 16-bit differences that QColor's own
        // equality would see.
        EXPECT_EQ(qm_colorFromHex(QString::fromLatin1(c.text)).rgba(), c.expected.rgba()) << c.text;
    }
    // A text that is no number reads as 0.
    EXPECT_EQ(qm_colorFromHex(QStringLiteral("zzzzzz")).rgba(), QColor(0, 0, 0).rgba());
}

TEST(QMPaletteColors, named_colours_take_the_value_of_the_appearance)
{
    // The appearance is passed explicitly, so these rows do not depend on the desktop. In the
    // hover rows the last component is alpha, which changes with the appearance too.
    const struct {
        const char* name;
        QMColorAppearance appearance;
        QColor expected;
    } cases[] = {
        { "CharcoalText", QMColorAppearance::light, QColor(0x36, 0x36, 0x36) },
        { "CharcoalText", QMColorAppearance::dark, QColor(0xE0, 0xE0, 0xE0) },
        { "SideMenuHoverColor", QMColorAppearance::light, QColor(0, 0, 0, 0x0F) },
        { "SideMenuHoverColor", QMColorAppearance::dark, QColor(0xFF, 0xFF, 0xFF, 0x14) },
        { "almostWhite", QMColorAppearance::dark, QColor(0x1E, 0x1E, 0x1E) },
        // No dark value: the light one serves both.
        { "aqua", QMColorAppearance::light, QColor(0x16, 0xD6, 0xD9) },
        { "aqua", QMColorAppearance::dark, QColor(0x16, 0xD6, 0xD9) },
        { "aqua-dark", QMColorAppearance::dark, QColor(0x0F, 0x9A, 0x9C) },
    };
    for (const auto& c : cases) {
        const auto color = qm_colorNamed(QString::fromLatin1(c.name), c.appearance);
        ASSERT_TRUE(color.has_value()) << c.name;
        EXPECT_EQ(color->rgba(), c.expected.rgba())
            << c.name << (c.appearance == QMColorAppearance::dark ? " dark" : " light");
    }
    EXPECT_FALSE(qm_colorNamed(QStringLiteral("noSuchColour"), QMColorAppearance::dark).has_value());
    // This program has no GUI application, so no desktop scheme: light.
    EXPECT_EQ(qm_currentColorAppearance(), QMColorAppearance::light);
    // Without an appearance argument the lookup uses the current one, so this gives the light
    // value.
    EXPECT_EQ(qm_colorNamed(QStringLiteral("CharcoalText"))->rgba(), QColor(0x36, 0x36, 0x36).rgba());
}

namespace {

// Runs in a child process: makes a GUI application, switches its palette
// between dark and light and returns how many checks failed.
int appearanceChecksInGuiApplication()
{
    // The order matters: light first, then dark, then light again, so that a colour remembered
    // from an earlier palette shows up as a failure. The assignment comes last because it hides
    // the palette's own value from then on. It is not undone, as it ends with the child process.
    return appearancetest::failedChecksInGuiApplication([](const appearancetest::GuiCheck& check) {
        // Starts from the current palette and replaces the window colour alone, so that role by
        // itself must decide between dark and light.
        const auto usePalette = [](const QColor& window) {
            QPalette palette = QGuiApplication::palette();
            palette.setColor(QPalette::Window, window);
            QGuiApplication::setPalette(palette);
        };
        const QRgb charcoalLight = QColor(0x36, 0x36, 0x36).rgba(), charcoalDark = QColor(0xE0, 0xE0, 0xE0).rgba();
        const QRgb whiteLight = QColor(0xFA, 0xFA, 0xFA).rgba(), whiteDark = QColor(0x1E, 0x1E, 0x1E).rgba();

        usePalette(QColor(240, 240, 240));
        check(qm_colorNamed(QStringLiteral("CharcoalText"))->rgba() == charcoalLight, "named colour, light palette");
        // The named lookup and the stored accessor are checked side by side after each switch,
        // since either could hold on to an old value.
        check(qmi_almostWhite().rgba() == whiteLight, "stored colour, light palette");

        usePalette(QColor(30, 30, 30));
        check(qm_currentColorAppearance() == QMColorAppearance::dark, "dark palette seen");
        check(qm_colorNamed(QStringLiteral("CharcoalText"))->rgba() == charcoalDark,
            "named colour after the switch to dark");
        // The accessor was already read under the light palette, so this fails if it keeps the
        // first colour it loaded.
        check(qmi_almostWhite().rgba() == whiteDark, "stored colour after the switch to dark");
        check(hexString(qmi_aqua()) == QStringLiteral("16D6D9"), "journal colour without a dark value keeps its value");

        usePalette(QColor(240, 240, 240));
        check(qm_colorNamed(QStringLiteral("CharcoalText"))->rgba() == charcoalLight, "named colour back on light");
        check(qmi_almostWhite().rgba() == whiteLight, "stored colour back on light");

        // An assigned colour is kept whatever the appearance.
        setQmi_almostWhite(QColor(1, 2, 3));
        // The colour was assigned under light; switching afterwards shows that it wins over the
        // dark value too.
        usePalette(QColor(30, 30, 30));
        check(qmi_almostWhite().rgba() == QColor(1, 2, 3).rgba(), "assigned colour kept on dark");
    });
}

} // namespace

// Following the desktop's scheme needs a GUI application, which this test
// program does not have; a child process makes one.
TEST(QMPaletteColorsDeathTest, colours_asked_for_after_a_palette_switch_follow_it)
{
    // In this style the child is forked and goes straight on with the statement, without starting
    // the test program anew.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The number of failed checks becomes the exit code, so 0 means that all passed. _Exit ends
    // the child without running exit handlers or static destructors copied from the parent.
    EXPECT_EXIT(std::_Exit(appearanceChecksInGuiApplication()), ::testing::ExitedWithCode(0), "");
}
