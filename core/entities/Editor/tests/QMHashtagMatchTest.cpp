// Hashtag match ranges follow the hashtag rules, and a hashtag mentioned twice is one tag.
#include "core/entities/Editor/QMHashtagMatch.h"

#include <gtest/gtest.h>

namespace {

// Feeds a table of texts to hashtagMatches and compares the returned ranges with the expected
// pairs, then checks that hashtags turns matches into a set of names without the sign. Locations
// and lengths count UTF-16 units, as QString does.
struct HashtagMatchCase {
    QString text;
    // (sign location, sign-and-text length) per match
    QList<std::pair<qsizetype, qsizetype>> matches;
};

TEST(QMHashtagMatch, matchRangesFollowTheHashtagRules)
{
    // What stands before the sign matters: x, & and / each block it, while in "##two" the second
    // sign matches at 1 with length 4. Digits alone make no tag, and "#well-known" ends before the
    // hyphen.
    const HashtagMatchCase cases[] = {
        { QStringLiteral("#trip"), { { 0, 5 } } },
        { QStringLiteral("x#trip"), {} },
        { QStringLiteral("&#trip /#trip"), {} },
        { QStringLiteral("#2024"), {} },
        { QStringLiteral("#2024trip"), { { 0, 9 } } },
        { QStringLiteral("#well-known"), { { 0, 5 } } },
        { QStringLiteral("#a #b"), { { 0, 2 }, { 3, 2 } } },
        { QStringLiteral("##two"), { { 1, 4 } } },
        { QStringLiteral("\uFF03wide"), { { 0, 5 } } },
        { QStringLiteral("#\uFE0Fx"), {} },
        { QString::fromUtf8("#caf\u00e9 #\u05e9\u05dc\u05d5\u05dd"), { { 0, 5 }, { 6, 5 } } },
        { QString(), {} },
    };
    for (const auto& c : cases) {
        QList<std::pair<qsizetype, qsizetype>> found;
        for (const QMHashtagMatch& match : hashtagMatches(c.text)) {
            found.append({ match.fullMatchLocation, match.fullMatchLength });
            // The text is the match without its one-character sign.
            EXPECT_EQ(match.textLocation, match.fullMatchLocation + 1) << c.text.toStdString();
            EXPECT_EQ(match.textLength, match.fullMatchLength - 1) << c.text.toStdString();
        }
        // Comparing whole lists also catches surplus, missing or reordered matches.
        EXPECT_EQ(found, c.matches) << c.text.toStdString();
    }
}

TEST(QMHashtagMatch, aHashtagMentionedTwiceIsOneTag)
{
    // Case is significant, so run and Run stay two entries.
    EXPECT_EQ(hashtags(QStringLiteral("#run in the morning, #run at night, #Run")),
        (QSet<QString> { QStringLiteral("run"), QStringLiteral("Run") }));
    // A sign followed by a space yields nothing.
    EXPECT_TRUE(hashtags(QStringLiteral("no tags # here")).isEmpty());
}

} // namespace
