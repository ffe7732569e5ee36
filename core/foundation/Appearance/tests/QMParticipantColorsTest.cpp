// The participant colour table: lookups by name and by value, the default
// and the random pick.

#include "core/foundation/Appearance/QMParticipantColors.h"

#include "core/foundation/Appearance/QMColor.h"
#include "core/foundation/Appearance/tests/AppearanceTestSupport.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// One expected entry. The components repeat the hex text in decimal (A66059 is 166, 96, 89), so
// the colour is checked against numbers that do not pass through the hex parser.
struct Row {
    const char* name;
    const char* hex;
    int red, green, blue;
};

// Three tests below compare the participant table with these rows, so a change to a name or value
// there has to be made here too.
const Row kRows[] = {
    { "SharedJournalColor1", "A66059", 166, 96, 89 },
    { "SharedJournalColor2", "A67E59", 166, 126, 89 },
    { "SharedJournalColor3", "A69359", 166, 147, 89 },
    { "SharedJournalColor4", "5AA57A", 90, 165, 122 },
    { "SharedJournalColor5", "598CA6", 89, 140, 166 },
    { "SharedJournalColor6", "595CA6", 89, 92, 166 },
    { "SharedJournalColor7", "9859A6", 152, 89, 166 },
    { "SharedJournalColor8", "A65977", 166, 89, 119 },
    { "SharedJournalColor9", "333B40", 51, 59, 64 },
    { "SharedJournalColor10", "CACED0", 202, 206, 208 },
};

} // namespace

// Goes from name to value, from value to name and from name to colour, then turns the colour back
// into its hex text.
TEST(QMParticipantColors, every_row_maps_name_value_and_colour_both_ways)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const QString name = QString::fromLatin1(row.name);
        const QString hex = QString::fromLatin1(row.hex);
        // The expected text is wrapped in an optional, so an empty result fails the comparison and
        // is never dereferenced.
        EXPECT_EQ(participantHexColor(name), std::optional<QString>(hex));
        EXPECT_EQ(participantColorName(hex), std::optional<QString>(name));
        const std::optional<QColor> color = participantColor(name);
        ASSERT_TRUE(color.has_value());
        EXPECT_EQ(
            appearancetest::rgba(*color), QStringLiteral("%1,%2,%3,255").arg(row.red).arg(row.green).arg(row.blue));
        EXPECT_EQ(hexString(*color), hex);
    }
}

TEST(QMParticipantColors, unknown_names_and_values_give_nothing)
{
    // Near misses: the numbers just outside 1 to 10, another letter case and a trailing space.
    // Names are matched as they stand, without trimming.
    for (const char* name :
        { "SharedJournalColor0", "SharedJournalColor11", "sharedjournalcolor1", "SharedJournalColor1 ", "" }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(participantColor(QString::fromLatin1(name)).has_value());
        EXPECT_FALSE(participantHexColor(QString::fromLatin1(name)).has_value());
    }
    // The null string is tried besides the empty one from the list.
    EXPECT_FALSE(participantColor(QString()).has_value());
    // Only the exact upper-case six digits match.
    for (const char* hex : { "a66059", "#A66059", "A66059FF", "A6605", "", "44C0FF" }) {
        SCOPED_TRACE(hex);
        // Most of these are variations of row 1; "44C0FF" is well formed but belongs to no row.
        // The lookup compares text, so even a spelling that means the same colour finds nothing.
        EXPECT_FALSE(participantColorName(QString::fromLatin1(hex)).has_value());
    }
}

TEST(QMParticipantColors, the_default_is_the_first_row)
{
    // The default is checked as name, hex text and colour, which must all describe the same row.
    EXPECT_EQ(defaultParticipantColorName(), QStringLiteral("SharedJournalColor1"));
    EXPECT_EQ(defaultParticipantHexColor(), QStringLiteral("A66059"));
    EXPECT_EQ(appearancetest::rgba(defaultParticipantColor()), QStringLiteral("166,96,89,255"));
    // The value the charcoal journal colour also has belongs to row 9.
    EXPECT_EQ(
        participantColorName(QStringLiteral("333B40")), std::optional<QString>(QStringLiteral("SharedJournalColor9")));
}

TEST(QMParticipantColors, the_hex_colors_are_the_ten_values_once_each)
{
    const QStringList values = participantHexColors();
    // The count is taken from the list, before the set below drops duplicates. Ten entries that
    // also form the ten expected values leave no room for a repeated one.
    ASSERT_EQ(values.size(), 10);
    QSet<QString> expected;
    for (const Row& row : kRows)
        expected.insert(QString::fromLatin1(row.hex));
    EXPECT_EQ(QSet<QString>(values.begin(), values.end()), expected);
}

// Draws many names, stops at the first one outside the table and finally requires that every row
// has turned up.
TEST(QMParticipantColors, random_names_cover_the_table_and_nothing_else)
{
    QSet<QString> names;
    for (const Row& row : kRows)
        names.insert(QString::fromLatin1(row.name));
    QSet<QString> seen;
    // With ten equally likely names, 2000 draws miss one with probability
    // below 10 * 0.9^2000, i.e. never in practice.
    for (int i = 0; i < 2000; ++i) {
        const QString name = randomParticipantColorName();
        // Stopping here keeps a wrong name from being reported up to 2000 times.
        ASSERT_TRUE(names.contains(name)) << name.toStdString();
        seen.insert(name);
    }
    // Each drawn name is already known to be in the table, so a difference here means that a row
    // was never drawn.
    EXPECT_EQ(seen, names);
}
