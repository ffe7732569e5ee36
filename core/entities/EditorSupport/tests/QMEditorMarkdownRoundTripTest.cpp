// Entries written as markdown, opened in the editor, edited by one key and
// saved: the links and the code blocks the user wrote are still there, in
// the saved markdown and in the editor text it opens as.

#include "QMEditorTypingHarness.h"

#include "core/entities/Body/QMMarkdownParser.h"
#include "core/entities/Body/QMRichTextJSONToMarkdownConverter.h"
#include "core/entities/Editor/Content/QMEditorContentBuilder.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <algorithm>
#include <utility>
#include <vector>

using platform::TextRange;
using typingtest::TypingHarness;

namespace {

// An entry's markdown in the editor: rendered as the editor renders an
// entry's text, loaded, and its marks fixed as after loading.
struct OpenedEntry {
    TypingHarness harness;

    explicit OpenedEntry(const QString& markdown)
    {
        QMEditorContentBuilder builder;
        const auto rendered = builder.textStorageStringFromEntryMarkdownText(markdown);
        harness.load(*rendered, 0);
        harness.view.mutator().fixer().fixAttributes();
    }

    // One key typed right after the first `anchor` of the text.
    void typeAfter(const QString& anchor, const QString& key)
    {
        const qsizetype found = harness.view.text().indexOf(anchor);
        ASSERT_GE(found, 0) << "no " << anchor.toStdString() << " in " << harness.describe().toStdString();
        const qsizetype caret = found + anchor.size();
        harness.view.setSelectedRange(TextRange(caret, 0));
        harness.view.setTypingAttributes(harness.view.storage().suggestedTypingAttributesForInsertionLocation(caret));
        harness.type(key);
    }

    // The markdown the editor saves.
    QString saved() const
    {
        return QMRichTextJSONToMarkdownConverter::markdownTextFromTextStorage(harness.view.storage());
    }

    // Each link as "text -> where it opens", "|" between links: its
    // destination, or for an address the editor marked by itself (and that
    // has no destination, which would win), the address its text spells.
    std::string links() const
    {
        const QMTextStorage& storage = harness.view.storage();
        std::vector<std::pair<qsizetype, QString>> found;
        const auto collect = [&](const QString& key) {
            storage.enumerateAttribute(key, TextRange(0, storage.length()), platform::EnumerationOptions::Forward,
                [&](const QVariant& value, TextRange run, bool&) {
                    if (!value.isValid())
                        return;
                    const bool destination = value.typeId() == QMetaType::QUrl;
                    if (!destination && storage.attribute(QMTextAttributes::linkURL(), run.location).isValid())
                        return;
                    const QString text = storage.string().mid(run.location, run.length);
                    const QUrl target = destination ? value.toUrl() : QUrl::fromUserInput(text);
                    found.emplace_back(run.location, text + QStringLiteral(" -> ") + target.toString());
                });
        };
        collect(QMTextAttributes::linkURL());
        collect(QMTextAttributes::autoLinkURL());
        std::sort(found.begin(), found.end());
        QStringList result;
        for (const auto& [location, link] : found)
            result << link;
        return result.join(QStringLiteral(" | ")).toStdString();
    }
};

} // namespace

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
    EXPECT_TRUE(opened.contains(QStringLiteral("/item with code:|L2.1#1/|-/let x = 1|C/|-/item two|L2.1#2/")))
        << opened.toStdString();
    entry.typeAfter(QStringLiteral("item two"), QStringLiteral("!"));
    const QString once = entry.saved();

    Remarkable parser(true);
    ASSERT_TRUE(parser.isAvailable());
    EXPECT_EQ(MarkdownNode::debugDescription(parser.parse(once)).toStdString(),
        "paragraph(text(\"Code list\")) orderedList@1(listItem#1(paragraph(text(\"item with code:\")) "
        "codeBlock(\"let x = 1\\n\")) listItem#2(paragraph(text(\"item two!\"))))")
        << "saved as " << once.toStdString();

    // Opened again it reads as it did before the edit, and the next edit
    // changes nothing else.
    OpenedEntry reopened(once);
    QString expectedLines = opened;
    expectedLines.replace(QStringLiteral("item two|"), QStringLiteral("item two!|"));
    EXPECT_EQ(reopened.harness.describe().toStdString(), expectedLines.toStdString());
    reopened.typeAfter(QStringLiteral("item two!"), QStringLiteral("!"));
    QString expectedTwice = once;
    expectedTwice.replace(QStringLiteral("item two\\!"), QStringLiteral("item two\\!\\!"));
    EXPECT_EQ(reopened.saved().toStdString(), expectedTwice.toStdString());
}
