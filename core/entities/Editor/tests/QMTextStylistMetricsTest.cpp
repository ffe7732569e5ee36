// Stylist metrics scale from eighteen points with halves rounded away from zero, using the base or
// reference size.
#include "core/entities/Editor/Styles/QMTextStylist.h"
#include "core/entities/Editor/Styles/QMTextStylistMetrics.h"

#include <gtest/gtest.h>

namespace {

// Compares the metrics worked out for a font size with fixed rows, field by field, so a failure
// names the field and prints the size. The same rows are checked against the direct computation
// and against the stylist's cached lookup. A second path goes through a stylist object, whose
// accessors must follow its base font and fall back to 18 points when it has none.
void expectMetricsEqual(const QMTextStylistMetrics& actual, const QMTextStylistMetrics& expected, double size)
{
    EXPECT_DOUBLE_EQ(actual.indentPointsPerLevel, expected.indentPointsPerLevel) << size;
    EXPECT_DOUBLE_EQ(actual.indentBaseOffset, expected.indentBaseOffset) << size;
    EXPECT_DOUBLE_EQ(actual.checkboxWidth, expected.checkboxWidth) << size;
    EXPECT_DOUBLE_EQ(actual.checkboxHeight, expected.checkboxHeight) << size;
    EXPECT_DOUBLE_EQ(actual.bulletOffsetFromText, expected.bulletOffsetFromText) << size;
    EXPECT_DOUBLE_EQ(actual.numberListOffsetFromText, expected.numberListOffsetFromText) << size;
    EXPECT_DOUBLE_EQ(actual.quoteOffsetFromText, expected.quoteOffsetFromText) << size;
    EXPECT_DOUBLE_EQ(actual.quoteBlockWidth, expected.quoteBlockWidth) << size;
    EXPECT_EQ(actual.codeBlockPadding, expected.codeBlockPadding) << size;
    EXPECT_EQ(actual.headerSixPadding, expected.headerSixPadding) << size;
    EXPECT_DOUBLE_EQ(actual.headerSixTextIndent, expected.headerSixTextIndent) << size;
    EXPECT_DOUBLE_EQ(actual.header6AdditionalParagraphSpacing, expected.header6AdditionalParagraphSpacing) << size;
    EXPECT_DOUBLE_EQ(actual.header6FirstLinePDFVerticalOffset, expected.header6FirstLinePDFVerticalOffset) << size;
    EXPECT_DOUBLE_EQ(actual.headerSixOffset, expected.headerSixOffset) << size;
    EXPECT_DOUBLE_EQ(actual.codeBlockButtonVerticalPadding, expected.codeBlockButtonVerticalPadding) << size;
    EXPECT_DOUBLE_EQ(actual.headerParagraphSpacing, expected.headerParagraphSpacing) << size;
    EXPECT_DOUBLE_EQ(actual.headerParagraphSpacingBefore, expected.headerParagraphSpacingBefore) << size;
}

} // namespace

// Most fields are the 18-point value times size / 18, for example 7.2 x 0.5 = 3.6 at 9 points.
// Code padding (12 by 8) and the button padding of 10 stay fixed. The level-6 text indent is not
// proportional: it goes 0, 7, 14 and in each row equals the width of the level-6 padding less 7.
TEST(QMTextStylistMetrics, valuesScaleFromEighteenPointsRoundingHalvesAwayFromZero)
{
    struct Case {
        double size;
        // Filled by position in the rows below, so a reordered or inserted field shifts the
        // expected values without a compile error where the types still fit.
        QMTextStylistMetrics expected;
    };
    // Fields in declaration order. At 9 points the quote bar is N(2.5) = 3
    // and the level-6 offset N(-0.875) = -1; at 27 it is N(-2.625) = -3.
    const Case cases[] = {
        { 18, { 22, 7.2, 22, 22, -14, -16, -12, 5, QSizeF(12, 8), QSizeF(14, 2), 7, 6.2, 0, -2, 10, 8, 24 } },
        { 9, { 11, 3.6, 11, 11, -7, -8, -6, 3, QSizeF(12, 8), QSizeF(7, 1), 0, 3.1, 0, -1, 10, 4, 12 } },
        { 27, { 33, 10.8, 33, 33, -21, -24, -18, 8, QSizeF(12, 8), QSizeF(21, 3), 14, 9.3, 0, -3, 10, 12, 36 } },
    };
    for (const Case& c : cases) {
        // The direct computation comes first, so a wrong formula can be told apart from a wrong
        // cache entry.
        expectMetricsEqual(computeTextStylistMetrics(c.size), c.expected, c.size);
        // The cached answer, asked twice, is the computed one.
        expectMetricsEqual(QMTextStylist::layoutMetrics(c.size), c.expected, c.size);
        expectMetricsEqual(QMTextStylist::layoutMetrics(c.size), c.expected, c.size);
    }
}

// 27 points give a factor of 1.5: 8 becomes 12, 24 becomes 36 and 6.2 becomes 9.3.
TEST(QMTextStylistMetrics, stylistUsesItsBaseFontSizeOrTheReferenceSize)
{
    QMTextStylist stylist;
    QFont font;
    font.setPointSizeF(27);
    stylist.setBaseFont(font);
    EXPECT_DOUBLE_EQ(stylist.baseFontSize(), 27);
    EXPECT_DOUBLE_EQ(stylist.scaledHeaderParagraphSpacing(), 12);
    EXPECT_DOUBLE_EQ(stylist.scaledHeaderParagraphSpacingBefore(), 36);
    EXPECT_DOUBLE_EQ(stylist.header6AdditionalParagraphSpacing(), 9.3);

    // Clears the font on a stylist that has already answered for 27 points. The accessors must
    // return to the unscaled values and not keep the earlier ones.
    stylist.setBaseFont(std::nullopt);
    EXPECT_DOUBLE_EQ(stylist.baseFontSize(), 18);
    EXPECT_DOUBLE_EQ(stylist.scaledHeaderParagraphSpacing(), 8);
    EXPECT_DOUBLE_EQ(stylist.scaledHeaderParagraphSpacingBefore(), 24);
    EXPECT_DOUBLE_EQ(stylist.header6AdditionalParagraphSpacing(), 6.2);
}
