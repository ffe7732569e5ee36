// Colour constructors read the documented bits, packed values truncate, hex strings round, and
// invalid colours have no RGB form.
#include "core/foundation/Appearance/QMColor.h"

#include <gtest/gtest.h>

namespace {

// Compares the components as fractions. The tolerance absorbs expected values written with three
// decimals (128 / 255 is 0.50196, written 0.502), yet is smaller than one 8-bit step of about
// 0.0039, so a component that is off by one still fails.
void expectColor(const QColor& color, double red, double green, double blue, double alpha)
{
    EXPECT_NEAR(color.redF(), red, 1e-3);
    EXPECT_NEAR(color.greenF(), green, 1e-3);
    EXPECT_NEAR(color.blueF(), blue, 1e-3);
    EXPECT_NEAR(color.alphaF(), alpha, 1e-3);
}

} // namespace

TEST(QMColor, constructors_read_the_documented_bits)
{
    expectColor(RGBHex(0xFF8000), 1, 0.502, 0, 1);
    expectColor(RGBHex(0xAAFF8000), 1, 0.502, 0, 1); // top byte ignored
    // Here alpha is the lowest byte: 0xFF800080 splits into red FF, green 80, blue 00 and alpha
    // 80.
    expectColor(RGBAHex(uint64_t(0xFF800080)), 1, 0.502, 0, 0.502);
    expectColor(RGBAHex(uint64_t(0x12FF800080)), 1, 0.502, 0, 0.502); // bits above 31 ignored
    // With a separate alpha argument the number is read as red, green and blue alone, without an
    // alpha byte.
    expectColor(RGBAHex(uint64_t(0xFF8000), 0.5), 1, 0.502, 0, 0.5);
    expectColor(RGB(255, 128, 0), 1, 0.502, 0, 1);
    expectColor(RGBA(0, 51, 255, 0.25), 0, 0.2, 1, 0.25);
}

TEST(QMColor, packed_values_truncate_and_hex_string_rounds)
{
    // 0.999 * 255 is 254.7, which truncates to 254 (FE); rounding would give FF.
    const QColor almostWhite = QColor::fromRgbF(0.999f, 0.999f, 0.999f, 1.0f);
    EXPECT_EQ(rgbHex(almostWhite), 0xFEFEFEu);
    EXPECT_EQ(rgbaHex(almostWhite), 0xFEFEFEFFu);
    // Components that came from 8-bit values must survive the truncation unchanged.
    EXPECT_EQ(rgbaHex(RGBAHex(uint64_t(0x11223344))), 0x11223344u);
    EXPECT_EQ(rgbHex(RGBHex(0x0A0B0C)), 0x0A0B0Cu);

    // 0.5 * 255 is 127.5, where the two conversions part: hexString rounds up to 80, rgbHex cuts
    // down to 7F.
    const QColor half = QColor::fromRgbF(1.0f, 0.5f, 0.0f, 1.0f);
    EXPECT_EQ(hexString(half), QStringLiteral("FF8000"));
    EXPECT_EQ(rgbHex(half), 0xFF7F00u);
    EXPECT_EQ(hexString(QColor::fromRgbF(0.502f, 0.0f, 1.0f)), QStringLiteral("8000FF"));
    EXPECT_EQ(hexString(RGBHex(0x0a0b0c)), QStringLiteral("0A0B0C"));
    // Other colour models are converted first.
    EXPECT_EQ(hexString(QColor::fromHsv(0, 255, 255)), QStringLiteral("FF0000"));
}

TEST(QMColor, invalid_colours_have_no_rgb_form)
{
    EXPECT_FALSE(colorInRGBSpace(QColor()).has_value());
    // An invalid colour packs to 0, the same number as fully transparent black, so the packed
    // value cannot tell the two apart.
    EXPECT_EQ(rgbaHex(QColor()), 0u);
    // Full magenta and yellow without cyan or black is pure red. The spec is checked too, because
    // the result must be converted and not handed back as CMYK.
    const auto converted = colorInRGBSpace(QColor::fromCmykF(0, 1, 1, 0));
    ASSERT_TRUE(converted.has_value());
    EXPECT_EQ(converted->spec(), QColor::Rgb);
    EXPECT_EQ(rgbHex(*converted), 0xFF0000u);
}
