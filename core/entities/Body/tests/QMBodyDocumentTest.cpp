// Body documents: hashtags follow the hashtag rules and the renderer drops markdown syntax.
#include "core/entities/Editor/QMHashtagMatch.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Markdown/QMMarkdownToAttributedStringRenderer.h"

#include <gtest/gtest.h>

namespace {

// A tag needs something other than digits, so #123 is none while #1a is. A character such as a
// letter, & or / right before the sign rules it out, and a hyphen ends the tag.
TEST(QMBodyDocument, hashtags_follow_the_hashtag_rules)
{
    const struct {
        QString text;
        QSet<QString> tags;
    } cases[] = {
        { QStringLiteral("#trip and #friends_2"), { QStringLiteral("trip"), QStringLiteral("friends_2") } },
        { QStringLiteral("#123 only digits"), {} },
        { QStringLiteral("#1a mixed"), { QStringLiteral("1a") } },
        { QStringLiteral("mail a#b, &#39; or /#path"), {} },
        { QStringLiteral("\uFF03wide \uFE5Fsmall"), { QStringLiteral("wide"), QStringLiteral("small") } },
        { QStringLiteral("#\uFE0Femoji"), {} },
        { QStringLiteral("#Über-alles"), { QStringLiteral("Über") } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(hashtags(c.text), c.tags) << c.text.toStdString();

    // In "x #ab" the sign is at index 2, so the full match covers 2 to 4, length 3. The text range
    // leaves the sign out and starts at 3 with length 2.
    const auto matches = hashtagMatches(QStringLiteral("x #ab"));
    ASSERT_EQ(matches.size(), 1);
    EXPECT_EQ(matches[0].fullMatchLocation, 2);
    EXPECT_EQ(matches[0].fullMatchLength, 3);
    EXPECT_EQ(matches[0].textLocation, 3);
    EXPECT_EQ(matches[0].textLength, 2);
}

TEST(QMBodyDocument, renderer_drops_markdown_syntax)
{
    QMMarkdownToAttributedStringRenderer renderer;
    renderer.setIncludesImages(false);
    const auto rendered = renderer.renderMarkdown(QStringLiteral("**Trip** to *Rome* & back"));
    EXPECT_EQ(rendered->string(), QStringLiteral("Trip to Rome & back"));
    // Index 0 is the T of Trip: the asterisks are gone from the string, but the bold they stood
    // for has to survive as an attribute.
    EXPECT_EQ(rendered->attribute(QMTextAttributes::bold(), 0), QVariant(true));
}

} // namespace
