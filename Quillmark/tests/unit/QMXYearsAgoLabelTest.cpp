// The years-ago label of card sections: this year, years before and after,
// spelled out and capitalised in the given language.

#include "Quillmark/QMXYearsAgoLabel.h"

#include <gtest/gtest.h>

namespace {

// Compares label texts with fixed wording for a language passed in, so the expected words do not
// depend on the machine's locale.
TEST(QMXYearsAgoLabelTest, years_ago_labels_spell_out_the_count)
{
    const QLocale english(QStringLiteral("en"));
    struct Case {
        int yearsAgo;
        QString expected;
    };
    // Positive counts lie in the past and negative ones ahead; one takes the singular on both
    // sides, and 21 has both halves of its number capitalised.
    const QList<Case> cases = {
        { 0, QStringLiteral("This Year") },
        { 1, QStringLiteral("One Year Ago") },
        { 3, QStringLiteral("Three Years Ago") },
        { 21, QStringLiteral("Twenty-One Years Ago") },
        { -1, QStringLiteral("One Year From Now") },
        { -2, QStringLiteral("Two Years From Now") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(QMXYearsAgoLabel::yearsAgoLabel(c.yearsAgo, english), c.expected) << c.yearsAgo;
}

TEST(QMXYearsAgoLabelTest, the_count_follows_the_language)
{
    EXPECT_EQ(QMXYearsAgoLabel::spelledOutCapitalized(3, QLocale(QStringLiteral("de"))), QStringLiteral("Drei"));
    EXPECT_EQ(QMXYearsAgoLabel::spelledOutCapitalized(2, QLocale(QStringLiteral("fr"))), QStringLiteral("Deux"));
    // No language is passed here, so the call is compared with itself under another year instead
    // of with fixed words.
    EXPECT_EQ(QMXYearsAgoLabel::yearsAgoLabel(5, 2019), QMXYearsAgoLabel::yearsAgoLabel(5, 2001))
        << "the year argument is not used";
}

} // namespace
