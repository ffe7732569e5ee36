// Entries written as markdown, opened in the editor, edited by one key and
// saved: the links and the code blocks the user wrote are still there, in
// the saved markdown and in the editor text it opens as.

#include "QMEditorOpenedEntry.h"

#include "core/entities/Body/QMMarkdownParser.h"

#include <gtest/gtest.h>

using typingtest::OpenedEntry;

// Each case is checked in three states: as opened, after one key typed behind the link, and
// reopened from the saved markdown. The whole links() string is compared, so an extra, lost or
// split link fails as well as a changed destination.
TEST(QMEditorMarkdownRoundTrip, links_keep_their_text_and_destination_through_an_edit)
{
    struct Case {
        const char* markdown;
        const char* link;
    };
    const Case cases[] = {
        { "See [example.com/y](https://example.com/y) now", "example.com/y -> https://example.com/y" },
        { "See [www.example.org](http://www.example.org) now", "www.example.org -> http://www.example.org" },
        { "See [www.example.org](https://www.example.org) now", "www.example.org -> https://www.example.org" },
        { "See [words](https://x.org) now", "words -> https://x.org" },
        { "See https://a.b/c now", "https://a.b/c -> https://a.b/c" },
        { "See www.x.org now", "www.x.org -> http://www.x.org" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markdown);
        const std::string expected = c.link;
        OpenedEntry entry(QStringLiteral("Links\n\n") + QString::fromUtf8(c.markdown));
        EXPECT_EQ(entry.links(), expected) << "as opened";
        // typeAfter takes the first match, and "now" occurs once in every case, behind the link,
        // so the key lands on the link's line but outside its text.
        entry.typeAfter(QStringLiteral("now"), QStringLiteral("!"));
        EXPECT_EQ(entry.links(), expected) << "after the edit";
        const QString saved = entry.saved();
        OpenedEntry reopened(saved);
        EXPECT_EQ(reopened.links(), expected) << "saved as " << saved.toStdString();
    }
}

TEST(QMEditorMarkdownRoundTrip, a_code_block_in_a_numbered_item_stays_in_it_through_edits)
{
    const QString markdown
        = QStringLiteral("Code list\n\n1. item with code:\n\n   ```\n   let x = 1\n   ```\n\n2. item two\n");
    OpenedEntry entry(markdown);
    const QString opened = entry.harness.describe();
    // "L2.1#1" reads as list style 2, indent 1, number 1. The code line has style C between two
    // empty unstyled lines, and the item after it still counts as number 2.
    EXPECT_TRUE(opened.contains(QStringLiteral("/item with code:|L2.1#1/|-/let x = 1|C/|-/item two|L2.1#2/")))
        << opened.toStdString();
    entry.typeAfter(QStringLiteral("item two"), QStringLiteral("!"));
    const QString once = entry.saved();

    Remarkable parser(true);
    ASSERT_TRUE(parser.isAvailable());
    // The codeBlock must sit inside listItem#1, beside its paragraph; outside the item it would
    // give a different tree.
    EXPECT_EQ(MarkdownNode::debugDescription(parser.parse(once)).toStdString(),
        "paragraph(text(\"Code list\")) orderedList@1(listItem#1(paragraph(text(\"item with code:\")) "
        "codeBlock(\"let x = 1\\n\")) listItem#2(paragraph(text(\"item two!\"))))")
        << "saved as " << once.toStdString();

    // Opened again it reads as it did before the edit, and the next edit
    // changes nothing else.
    OpenedEntry reopened(once);
    QString expectedLines = opened;
    // The "|" in the pattern ties the match to the end of the line's text, where the key was
    // typed.
    expectedLines.replace(QStringLiteral("item two|"), QStringLiteral("item two!|"));
    EXPECT_EQ(reopened.harness.describe().toStdString(), expectedLines.toStdString());
    reopened.typeAfter(QStringLiteral("item two!"), QStringLiteral("!"));
    QString expectedTwice = once;
    // The saved markdown escapes the typed mark as \!, so a second key must turn "item two\!" into
    // "item two\!\!" and leave all other text equal.
    expectedTwice.replace(QStringLiteral("item two\\!"), QStringLiteral("item two\\!\\!"));
    EXPECT_EQ(reopened.saved().toStdString(), expectedTwice.toStdString());
}
