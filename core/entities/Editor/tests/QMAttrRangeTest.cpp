// Attribute ranges: runs merge over white space and equal values, highlights compare by colour,
// enumerations read raw values.
#include "core/entities/Editor/Styles/QMAttrRange.h"
#include "core/entities/Editor/Content/QMLineStyleResult.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"

#include <gtest/gtest.h>

using platform::MutableAttributedString;
using platform::TextAttributes;
using platform::TextRange;

namespace {

// One piece of text and its bold value (absent when not given).
struct Piece {
    // Decoded as UTF-8; the expected ranges count UTF-16 units, which match the characters here
    // because the pieces are plain ASCII.
    const char* text;
    // An empty optional leaves the key out of the piece's attributes, while a stored false is a
    // value of its own.
    std::optional<QVariant> bold;
};

// Appends each piece with its own attributes, so the runs under test start out split exactly where
// the pieces meet.
MutableAttributedString textOfPieces(const std::vector<Piece>& pieces)
{
    MutableAttributedString text;
    for (const Piece& piece : pieces) {
        TextAttributes attributes;
        if (piece.bold)
            attributes.insert(QMTextAttributes::bold(), *piece.bold);
        text.append(platform::AttributedString(QString::fromUtf8(piece.text), attributes));
    }
    return text;
}

TEST(QMAttrRangeTest, runsMergeOverWhiteSpaceAndEqualValues)
{
    const QVariant on(true);
    const QVariant off(false);
    struct Case {
        const char* name;
        std::vector<Piece> pieces;
        // Ranges are location and length: "plain" after "bold" is TextRange(4, 5), not an end
        // index of 5.
        std::vector<AttrRange<bool>> expected;
        // Expected answer to whether a toggle would remove the attribute. It is true only where
        // there is at least one run and every run is on; no runs at all gives false.
        bool turnsOff;
    };
    // White space takes the value of the run before it: "bold" plus a plain space gives one run of
    // 5 units, and "one", a space and "two" give one run of 7. Leading white space belongs to no
    // run, so two spaces before "bold" move the start to 2.
    const Case cases[] = {
        { "bold word and a plain trailing space", { { "bold", on }, { " ", {} } }, { { TextRange(0, 5), true } },
            true },
        { "leading plain spaces are skipped", { { "  ", {} }, { "bold", on } }, { { TextRange(2, 4), true } }, true },
        { "bold word then plain word", { { "bold", on }, { "plain", {} } },
            { { TextRange(0, 4), true }, { TextRange(4, 5), std::nullopt } }, false },
        { "two bold words around a plain space", { { "one", on }, { " ", {} }, { "two", on } },
            { { TextRange(0, 7), true } }, true },
        { "white space only", { { " \n\t", on } }, {}, false },
        { "a false flag is off", { { "word", off } }, { { TextRange(0, 4), false } }, false },
        { "plain then bold", { { "plain", {} }, { "bold", on } },
            { { TextRange(0, 5), std::nullopt }, { TextRange(5, 4), true } }, false },
        { "a newline between bold lines", { { "a", on }, { "\n", {} }, { "b", on } }, { { TextRange(0, 3), true } },
            true },
    };
    for (const Case& c : cases) {
        const MutableAttributedString text = textOfPieces(c.pieces);
        // The type argument decides how a stored value is read; a missing key comes back as a run
        // without a value.
        const auto runs = attributeRangesIn<bool>(text, QMTextAttributes::bold(), TextRange(0, text.length()));
        EXPECT_EQ(runs, c.expected) << c.name;
        EXPECT_EQ(attrRangesTurnOff(runs), c.turnsOff) << c.name;
    }
}

TEST(QMAttrRangeTest, highlightsCompareByColourAndCountByPresence)
{
    const QString& key = QMTextAttributes::highlighted();
    MutableAttributedString one(QStringLiteral("yellow text"), { { key, QColor(Qt::yellow) } });
    auto runs = attributeRangesIn<QColor>(one, key, TextRange(0, one.length()));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(attrRangesTurnOff(runs));

    MutableAttributedString two(QStringLiteral("yellow"), { { key, QColor(Qt::yellow) } });
    // Both halves are highlighted, yet the colours differ, so they stay two runs and the toggle
    // does not turn off.
    two.append(platform::AttributedString(QStringLiteral("green"), { { key, QColor(Qt::green) } }));
    runs = attributeRangesIn<QColor>(two, key, TextRange(0, two.length()));
    EXPECT_EQ(runs.size(), 2u);
    EXPECT_FALSE(attrRangesTurnOff(runs));

    // A value of another type is no value of the requested type.
    MutableAttributedString wrongType(QStringLiteral("text"), { { key, QStringLiteral("yellow") } });
    // The run still covers the text, but without a value, so it counts as not highlighted.
    runs = attributeRangesIn<QColor>(wrongType, key, TextRange(0, wrongType.length()));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FALSE(runs.front().value.has_value());
    EXPECT_FALSE(attrRangesTurnOff(runs));
}

TEST(QMAttrRangeTest, resultEnumerationsReadRawValues)
{
    EXPECT_EQ(lineStyleResultFromRaw(0), LineStyleResult::proceed);
    EXPECT_EQ(lineStyleResultFromRaw(1), LineStyleResult::stop);
    // Raw values outside the enumeration give nothing; they are not clamped to the nearest case.
    EXPECT_EQ(lineStyleResultFromRaw(2), std::nullopt);
    EXPECT_EQ(lineStyleResultFromRaw(-1), std::nullopt);
    EXPECT_EQ(mutateLineStyleResultFromRaw(2), MutateLineStyleResult::removeLineStyle);
    EXPECT_EQ(mutateLineStyleResultFromRaw(3), MutateLineStyleResult::stop);
    EXPECT_EQ(mutateLineStyleResultFromRaw(4), std::nullopt);
    EXPECT_EQ(rawValue(MutateLineStyleResult::changed), 1);
}

} // namespace
