// The markdown renderer: inline traits, joined headings and paragraphs, block styles, task items,
// list kinds and nesting, continued item paragraphs.
#include "core/entities/Editor/Markdown/QMMarkdownToAttributedStringRenderer.h"

#include "core/entities/Body/QMMarkdownParser.h"

#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/model/Model/QMUniversallyUniqueAttribute.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"

#include <QColor>

#include <gtest/gtest.h>

namespace {

using platform::AttributedString;
using platform::TextAttributes;
using platform::TextRange;

// Gives null where the character has no line style, and the tests use that null as the sign of
// plain paragraph text. Assert the result before dereferencing it.
std::shared_ptr<const QMTextLineStyle> styleAt(const AttributedString& text, qsizetype index)
{
    return platform::attributeObject<QMTextLineStyle>(text.attribute(QMTextAttributes::lineStyle(), index));
}

// Embedded content sits on the object replacement character, not on the line feeds around it, so
// the tests pass the placeholder's index, which is 1 for a block that stands alone.
std::shared_ptr<const QMTextEmbeddedContent> contentAt(const AttributedString& text, qsizetype index)
{
    return platform::attributeObject<QMTextEmbeddedContent>(text.attribute(QMTextAttributes::embeddedContent(), index));
}

// A renderer whose output is not cleaned afterwards, so each test sees the
// blocks exactly as rendered and joined.
std::unique_ptr<QMMarkdownToAttributedStringRenderer> rawRenderer()
{
    auto renderer = std::make_unique<QMMarkdownToAttributedStringRenderer>();
    renderer->setShouldRemoveSmallLines(false);
    return renderer;
}

// Passes false as the last argument, which keeps line breaks at the edges: a fenced block gives
// "code\n" here but "code" through the two-argument call. A null result becomes an empty string,
// so callers can compare text directly, but they cannot tell null from empty; a test that cares
// must call the renderer itself.
AttributedString renderMarkdown(
    QMMarkdownToAttributedStringRenderer& renderer, const QString& markdown, const TextAttributes& attributes = {})
{
    const auto text = renderer.renderMarkdown(markdown, attributes, false);
    return text ? AttributedString(*text) : AttributedString();
}

// A key that is none of the editor's own attributes, so finding the value 7 on a character shows
// that the attributes handed to the renderer reached it.
const TextAttributes kJoining { { QStringLiteral("joining"), 7 } };

TEST(QMMarkdownToAttributedStringRenderer, inline_traits_become_own_attributes)
{
    // The index counts in the rendered text, not in the markdown: in "a b c" the bold letter is at
    // 2, and in "use x now" the code is at 4. In the span row the tags stay as text, so index 2 is
    // the opening bracket of the tag itself.
    const struct {
        const char* markdown;
        const char* expected;
        qsizetype index; // a character carrying the trait
        QString key;
    } cases[] = {
        { "a **b** c", "a b c", 2, QMTextAttributes::bold() },
        { "a *i* c", "a i c", 2, QMTextAttributes::italic() },
        { "use `x` now", "use x now", 4, QMTextAttributes::inlineCode() },
        { "a ~~s~~ c", "a s c", 2, QMTextAttributes::strikethrough() },
        { "a <span>s</span> c", "a <span>s</span> c", 2, QMTextAttributes::inlineCode() },
        { "a ==m== c", "a m c", 2, QMTextAttributes::highlighted() },
    };
    auto renderer = rawRenderer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markdown);
        const AttributedString text = renderMarkdown(*renderer, QString::fromUtf8(c.markdown), kJoining);
        // The text must match before an attribute is looked up, as the index means nothing in a
        // different string.
        ASSERT_EQ(text.string(), QString::fromUtf8(c.expected));
        const QVariant value = text.attribute(c.key, c.index);
        // A highlight stores a colour where the other traits store true, so only the validity of
        // the colour is checked.
        if (c.key == QMTextAttributes::highlighted())
            EXPECT_TRUE(value.value<QColor>().isValid());
        else
            EXPECT_EQ(value, QVariant(true));
        EXPECT_FALSE(text.attribute(c.key, 0).isValid()) << "the plain text before it has no trait";
        EXPECT_EQ(text.attribute(QStringLiteral("joining"), c.index), QVariant(7)) << "given attributes are kept";
        EXPECT_FALSE(styleAt(text, 0)) << "a paragraph has no line style";
    }
}

TEST(QMMarkdownToAttributedStringRenderer, heading_and_paragraph_are_joined_with_the_joining_attributes)
{
    // Runs the same markdown with both paragraph break settings, so the separator is one line feed
    // in one pass and two in the other.
    for (const bool singleReturn : { false, true }) {
        SCOPED_TRACE(singleReturn);
        auto renderer = rawRenderer();
        renderer->setUsesSingleReturnParagraphBreaks(singleReturn);
        const AttributedString text = renderMarkdown(*renderer, QStringLiteral("# Title\n\nBody"), kJoining);
        const QString separator = singleReturn ? QStringLiteral("\n") : QStringLiteral("\n\n");
        ASSERT_EQ(text.string(), QStringLiteral("Title") + separator + QStringLiteral("Body"));
        const auto header = styleAt(text, 0);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->headerLevel(), 1);
        // Index 4 is the last letter of "Title", so the heading's style has to reach from the
        // first letter to the last.
        EXPECT_TRUE(styleAt(text, 4) && styleAt(text, 4)->isEqual(*header));
        // The separator carries the joining attributes and none of the
        // editor's own (the storage adds its display attributes).
        for (qsizetype i = 5; i < 5 + separator.size(); ++i) {
            // The title takes indexes 0 to 4, so the separator starts at 5 and ends at 5 or 6. It
            // must not take over the heading's style, or the break would count as part of the
            // heading.
            EXPECT_EQ(text.attribute(QStringLiteral("joining"), i), QVariant(7)) << "separator " << i;
            EXPECT_TRUE(textWithOnlyQuillmarkAttributes(text.attributedSubstring(TextRange(i, 1)))
                            .runs()
                            .front()
                            .attributes.isEmpty())
                << "separator " << i;
        }
        // The last character belongs to "Body", which shows that the heading's style does not run
        // on into the paragraph.
        EXPECT_FALSE(styleAt(text, text.length() - 1));
    }
}

TEST(QMMarkdownToAttributedStringRenderer, block_styles)
{
    auto renderer = rawRenderer();
    const AttributedString quote = renderMarkdown(*renderer, QStringLiteral("> quoted"));
    EXPECT_EQ(quote.string(), QStringLiteral("quoted"));
    ASSERT_TRUE(styleAt(quote, 0));
    EXPECT_TRUE(styleAt(quote, 0)->isQuoted());

    const AttributedString code = renderMarkdown(*renderer, QStringLiteral("```\nlet x\n```"));
    // The code keeps its closing line feed because the helper asks for no trimming.
    EXPECT_EQ(code.string(), QStringLiteral("let x\n"));
    ASSERT_TRUE(styleAt(code, 0));
    EXPECT_TRUE(styleAt(code, 0)->isCodeBlock());

    const AttributedString level3 = renderMarkdown(*renderer, QStringLiteral("### Small *it*"));
    EXPECT_EQ(level3.string(), QStringLiteral("Small it"));
    // Index 7 is the "t" of "it" in "Small it". It carries the heading's line style and the italic
    // trait together, so neither replaces the other.
    ASSERT_TRUE(styleAt(level3, 7));
    EXPECT_EQ(styleAt(level3, 7)->headerLevel(), 3);
    EXPECT_EQ(level3.attribute(QMTextAttributes::italic(), 7), QVariant(true));
}

TEST(QMMarkdownToAttributedStringRenderer, task_items_are_checkbox_lines_joined_with_the_first_items_style)
{
    auto renderer = rawRenderer();
    const AttributedString text = renderMarkdown(*renderer, QStringLiteral("- [x] done\n- [ ] todo"), kJoining);
    ASSERT_EQ(text.string(), QStringLiteral("done\ntodo"));
    // In "done\ntodo" the first item covers 0 to 3, the line break is at 4 and the second item
    // starts at 5.
    const auto first = styleAt(text, 0);
    const auto second = styleAt(text, 5);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->listStyle(), QMTextLineListStyleChecked);
    // An open task has the same list style as a done one; only isChecked tells them apart.
    EXPECT_EQ(second->listStyle(), QMTextLineListStyleChecked);
    EXPECT_TRUE(first->isChecked());
    EXPECT_FALSE(second->isChecked());
    EXPECT_EQ(first->indentLevel(), 1);
    EXPECT_EQ(second->indentLevel(), 1);
    // Two items at the same level still get different identifiers, so their line styles can be
    // told apart although the list style and indent are equal.
    EXPECT_NE(first->identifier(), second->identifier());
    ASSERT_TRUE(styleAt(text, 4));
    EXPECT_TRUE(styleAt(text, 4)->isEqual(*first)) << "the joining line break carries the first item's style";
    EXPECT_EQ(text.attribute(QStringLiteral("joining"), 4), QVariant(7));
}

TEST(QMMarkdownToAttributedStringRenderer, list_kinds_numbers_and_nesting)
{
    // The third field lists the index where each rendered line starts: "a\nb\nc" has starts 0, 2
    // and 4. The list that begins with 3 shows that numbers follow the markdown instead of
    // restarting at 1, and the last row shows that a checkbox wins over the item's number.
    const struct {
        const char* markdown;
        const char* expected;
        // Per line start: list style, number (numbered only), indent level.
        QList<std::tuple<qsizetype, QMTextLineListStyle, qint64, qint64>> lines;
    } cases[] = {
        { "- a\n- b", "a\nb", { { 0, QMTextLineListStyleBullet, 0, 1 }, { 2, QMTextLineListStyleBullet, 0, 1 } } },
        { "3. x\n4. y", "x\ny",
            { { 0, QMTextLineListStyleNumbered, 3, 1 }, { 2, QMTextLineListStyleNumbered, 4, 1 } } },
        { "- a\n    - b", "a\nb", { { 0, QMTextLineListStyleBullet, 0, 1 }, { 2, QMTextLineListStyleBullet, 0, 2 } } },
        { "- a\n    1. b\n    2. c", "a\nb\nc",
            { { 0, QMTextLineListStyleBullet, 0, 1 }, { 2, QMTextLineListStyleNumbered, 1, 2 },
                { 4, QMTextLineListStyleNumbered, 2, 2 } } },
        { "1. [x] first", "first", { { 0, QMTextLineListStyleChecked, 0, 1 } } },
    };
    auto renderer = rawRenderer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markdown);
        const AttributedString text = renderMarkdown(*renderer, QString::fromUtf8(c.markdown));
        ASSERT_EQ(text.string(), QString::fromUtf8(c.expected));
        for (const auto& [index, listStyle, number, indent] : c.lines) {
            SCOPED_TRACE(index);
            const auto style = styleAt(text, index);
            ASSERT_TRUE(style);
            EXPECT_EQ(style->listStyle(), listStyle);
            // The number is compared for numbered lines only; the 0 in the other rows is a filler
            // and claims nothing about listNumber.
            if (listStyle == QMTextLineListStyleNumbered) {
                EXPECT_EQ(style->listNumber(), number);
            }
            EXPECT_EQ(style->indentLevel(), indent);
        }
    }
}

TEST(QMMarkdownToAttributedStringRenderer, a_further_paragraph_of_an_item_continues_its_paragraph)
{
    auto renderer = rawRenderer();
    const AttributedString text = renderMarkdown(*renderer, QStringLiteral("- a\n\n    more"));
    // The two paragraphs are joined by U+2028, a line separator, which breaks the line without
    // ending the paragraph. A plain line feed would start a new paragraph outside the item.
    ASSERT_EQ(text.string(), QStringLiteral("a\u2028more"));
    ASSERT_TRUE(styleAt(text, 0));
    EXPECT_EQ(styleAt(text, 0)->listStyle(), QMTextLineListStyleBullet);
    // Index 1 is the separator itself; it has to carry the item's style too, or the item's
    // paragraph would be split in its style.
    EXPECT_TRUE(styleAt(text, 1) && styleAt(text, 1)->isEqual(*styleAt(text, 0)));
}

// Code in an item stays lines of code; the item's text and the next item
// keep their own styles, and a paragraph after the code is no code.
TEST(QMMarkdownToAttributedStringRenderer, code_in_an_item_stays_lines_of_code)
{
    auto renderer = rawRenderer();
    const AttributedString text
        = renderMarkdown(*renderer, QStringLiteral("1. a\n\n   ```\n   x = 1\n   y\n   ```\n\n   after\n\n2. b"));
    // Indexes used below: "a" is 0, the code "x = 1\ny\n" fills 2 to 9, "after" starts at 11, the
    // break behind it is 16 and "b" is 17.
    ASSERT_EQ(text.string(), QStringLiteral("a\nx = 1\ny\n\nafter\nb"));
    // False both for a character without a line style and for one whose style is not code, so the
    // checks below accept either for text outside the block.
    const auto codeAt = [&](qsizetype index) { return styleAt(text, index) && styleAt(text, index)->isCodeBlock(); };
    // Gives 0 for a missing style or a line that is not numbered. The items expect 1 and 2, so the
    // fallback can never pass for a real number.
    const auto numberAt = [&](qsizetype index) {
        const auto style = styleAt(text, index);
        return style && style->listStyle() == QMTextLineListStyleNumbered ? style->listNumber() : qint64(0);
    };
    EXPECT_EQ(numberAt(0), 1);
    EXPECT_FALSE(codeAt(0));
    // The range takes in both line feeds of the code, at 7 and 9. A gap at 7 would break the block
    // into two pieces.
    for (qsizetype index = 2; index < 10; ++index) {
        EXPECT_TRUE(codeAt(index)) << index;
    }
    EXPECT_FALSE(codeAt(11)) << "the paragraph after the code";
    EXPECT_FALSE(codeAt(16)) << "the line break to the next item";
    // The second item keeps number 2 although code and another paragraph stand between it and the
    // first.
    EXPECT_EQ(numberAt(17), 2);
    EXPECT_FALSE(codeAt(17));
}

TEST(QMMarkdownToAttributedStringRenderer, links_and_automatic_links)
{
    // A link is automatic (no destination of its own) only where the editor
    // marks its text as an address by itself and opens it at the same
    // destination; any other link keeps its destination.
    const struct {
        // The two www rows differ only in the scheme of their destination: with http the link is
        // automatic, with https it keeps its destination. A text without scheme or www also keeps
        // its destination, even when host and path match.
        const char* markdown;
        qsizetype index;
        const char* destination; // empty: automatic
    } cases[] = {
        { "[a](https://example.com/p)", 0, "https://example.com/p" },
        { "see <https://example.com/p>", 4, "" },
        { "[https://example.com/p](https://example.com/p)", 0, "" },
        { "[example.com/p](https://example.com/p)", 0, "https://example.com/p" },
        { "[example.com/q](https://example.com/p)", 0, "https://example.com/p" },
        { "[www.example.com/p](http://www.example.com/p)", 0, "" },
        { "[www.example.com/p](https://www.example.com/p)", 0, "https://www.example.com/p" },
    };
    auto renderer = rawRenderer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markdown);
        const AttributedString text = renderMarkdown(*renderer, QString::fromUtf8(c.markdown));
        // Both attributes are read for every row because they exclude each other: one must be set
        // and the other absent.
        const QVariant link = text.attribute(QMTextAttributes::linkURL(), c.index);
        const QVariant autoLink = text.attribute(QMTextAttributes::autoLinkURL(), c.index);
        // Looks at the first character of the literal; a terminating zero there means the empty
        // string, the table's mark for an automatic link.
        if (*c.destination == 0) {
            EXPECT_FALSE(link.isValid());
            EXPECT_EQ(autoLink, QVariant(true));
        } else {
            EXPECT_EQ(link.toUrl(), QUrl(QString::fromUtf8(c.destination)));
            EXPECT_FALSE(autoLink.isValid());
        }
    }
}

TEST(QMMarkdownToAttributedStringRenderer, images_become_renderable_code_blocks_unless_left_out)
{
    const QString image = QStringLiteral("![alt](https://example.com/i.png)");
    auto renderer = rawRenderer();
    const AttributedString shown = renderMarkdown(*renderer, image, kJoining);
    // An image becomes a block of three characters: line feed, object replacement character, line
    // feed. The content is therefore read at index 1.
    ASSERT_EQ(shown.string(), QStringLiteral("\n\uFFFC\n"));
    const auto content = contentAt(shown, 1);
    ASSERT_TRUE(content);
    ASSERT_EQ(content->embeddedURLs().size(), 1);
    EXPECT_EQ(content->embeddedURLs().first()->urlType(), QMEmbeddedURLTypeRenderableCodeBlock);
    // The block keeps the markdown it came from next to the generated page.
    EXPECT_EQ(content->embeddedURLs().first()->originalEntryString(), image);
    EXPECT_TRUE(content->embeddedURLs().first()->embeddableHtml()->contains(QStringLiteral("<img")));
    // Index 0 is the block's leading line feed, so the given attributes cover an image block. The
    // block of a horizontal rule does not take them.
    EXPECT_EQ(shown.attribute(QStringLiteral("joining"), 0), QVariant(7));

    // The setting is changed on a renderer that has already rendered, and it applies from the next
    // call on.
    renderer->setIncludesImages(false);
    EXPECT_EQ(renderMarkdown(*renderer, image).string(), QString()) << "a paragraph of one image is dropped";
    // With text before the image the paragraph is kept, along with the space after "see", and the
    // image still becomes a block in spite of the setting.
    const AttributedString inText = renderMarkdown(*renderer, QStringLiteral("see ") + image);
    EXPECT_EQ(inText.string(), QStringLiteral("see \n\uFFFC\n")) << "an image among text still renders";
}

TEST(QMMarkdownToAttributedStringRenderer, tables_render_as_one_block_of_rebuilt_markdown)
{
    auto renderer = rawRenderer();
    // The size 17 is what the page is checked for below: text at 17.0px and code at 13.0px, as 17
    // * 0.76 is 12.92 and is rounded up.
    renderer->setFont(QFont(QStringLiteral("Sans"), 17));
    const AttributedString text = renderMarkdown(*renderer, QStringLiteral("| a | b |\n|:--|--:|\n| 1 | 2 |"));
    ASSERT_EQ(text.string(), QStringLiteral("\n\uFFFC\n"));
    const auto content = contentAt(text, 1);
    ASSERT_TRUE(content);
    const QMEmbeddedURLRef url = content->embeddedURLs().first();
    // The source is rebuilt from the parsed table, not copied: the delimiter cells come out with
    // three dashes and keep their alignment colons, so ":--" turns into ":---" and "--:" into
    // "---:".
    EXPECT_EQ(url->originalEntryString(), QStringLiteral("| a | b |\n|:--- | ---:|\n| 1 | 2 |"));
    // A missing page becomes an empty string, so the checks for content fail normally instead of
    // reading an empty optional.
    const QString page = url->embeddableHtml().value_or(QString());
    EXPECT_TRUE(page.contains(QStringLiteral("<table>")));
    // These two names are slots in the style sheet; finding either in the page would mean that a
    // font size was not filled in.
    EXPECT_FALSE(page.contains(QStringLiteral("<fontsize>")));
    EXPECT_FALSE(page.contains(QStringLiteral("<codeblockfontsize>")));
    EXPECT_TRUE(page.contains(QStringLiteral("17.0px"))) << "the style sheet is filled in";
    EXPECT_TRUE(page.contains(QStringLiteral("13.0px")));

    const AttributedString code = renderMarkdown(*renderer, QStringLiteral("| h |\n|---|\n| `x<y` |"));
    const auto codeContent = contentAt(code, 1);
    ASSERT_TRUE(codeContent);
    // Inline code in a cell is rebuilt as an HTML code element, with a backslash before the
    // less-than sign inside it. A column without alignment gets plain dashes.
    EXPECT_EQ(codeContent->embeddedURLs().first()->originalEntryString(),
        QStringLiteral("| h |\n| --- |\n| <code>x\\<y</code> |"));
}

TEST(QMMarkdownToAttributedStringRenderer, html_blocks_and_rules_become_embedded_content)
{
    auto renderer = rawRenderer();
    const AttributedString html = renderMarkdown(*renderer, QStringLiteral("<div>x</div>"));
    ASSERT_EQ(html.string(), QStringLiteral("\n\uFFFC\n"));
    ASSERT_TRUE(contentAt(html, 1));
    EXPECT_EQ(contentAt(html, 1)->embeddedURLs().first()->originalEntryString(), QStringLiteral("<div>x</div>"));
    // Index 0 is the leading line feed, so the protection covers the characters around the
    // placeholder as well. That is what keeps them when the ends of a text are trimmed.
    EXPECT_TRUE(html.attribute(QMTextAttributes::protectedContent(), 0).isValid());

    const AttributedString rule = renderMarkdown(*renderer, QStringLiteral("a\n\n---\n\nb"), kJoining);
    // With "a" at 0, the paragraph separator takes 1 and 2, the rule's own block 3 to 5 with its
    // placeholder at 4, the next separator 6 and 7, and "b" is at 8.
    ASSERT_EQ(rule.string(), QStringLiteral("a\n\n\n\uFFFC\n\n\nb"));
    ASSERT_TRUE(contentAt(rule, 4));
    EXPECT_EQ(contentAt(rule, 4)->embeddedURLs().first()->urlType(), QMEmbeddedURLTypeHorizontalRuleLine);
    for (qsizetype i = 3; i < 6; ++i)
        EXPECT_FALSE(rule.attribute(QStringLiteral("joining"), i).isValid()) << "the rule has no joining attributes";
    // Index 1 belongs to the separator before the rule, which still carries the joining
    // attributes; only the rule's own three characters go without.
    EXPECT_EQ(rule.attribute(QStringLiteral("joining"), 1), QVariant(7));
}

TEST(QMMarkdownToAttributedStringRenderer, footnotes_use_superscript_numbers)
{
    // Superscript 1, 2 and 3 lie apart from the other digits in Unicode, at U+00B9, U+00B2 and
    // U+00B3, so an offset from one base character would not work for all of them. The rows
    // together cover every digit, and the one with a trailing space shows that a character which
    // is no digit passes through.
    const struct {
        const char* digits;
        const char* expected;
    } cases[] = {
        { "1", "\u00B9" },
        { "10", "\u00B9\u2070" },
        { "100 ", "\u00B9\u2070\u2070 " },
        { "23456789", "\u00B2\u00B3\u2074\u2075\u2076\u2077\u2078\u2079" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMMarkdownToAttributedStringRenderer::superscriptDigits(QString::fromUtf8(c.digits)),
            QString::fromUtf8(c.expected));

    auto renderer = rawRenderer();
    const AttributedString text = renderMarkdown(*renderer, QStringLiteral("Note[^1].\n\n[^1]: The note."));
    // The reference in the text and the note's own entry must show the same number. The entry is
    // searched for with contains, so its exact position and whatever follows it are left open.
    EXPECT_TRUE(text.string().startsWith(QStringLiteral("Note\u00B9.")));
    EXPECT_TRUE(text.string().contains(QStringLiteral("\u00B9 The note."))) << text.string().toStdString();
}

TEST(QMMarkdownToAttributedStringRenderer, nodes_that_render_to_nothing)
{
    auto renderer = rawRenderer();
    // These nodes are built by hand and go straight to render, without the parser. Null means that
    // the node adds nothing, so a caller of render has to check before using the result.
    EXPECT_EQ(renderer->render(MarkdownNode::makeUnknown(QStringLiteral("odd")), {}), nullptr);
    EXPECT_EQ(renderer->render(MarkdownNode::makeFootnoteReturnLink(QStringLiteral("t")), {}), nullptr);
    // A hard break is the contrast to the two nodes above: it renders to a real line feed, not to
    // null.
    const auto hardbreak = renderer->render(MarkdownNode::plain(MarkdownNode::Kind::hardbreak), kJoining);
    ASSERT_TRUE(hardbreak);
    EXPECT_EQ(hardbreak->string(), QStringLiteral("\n"));
}

TEST(QMMarkdownToAttributedStringRenderer, automatic_title_of_a_short_first_line)
{
    // The limit lies between the first two rows: 99 characters are made a level 1 heading, 100 are
    // not. A first line that is already a list item or a heading keeps its own style, so "## Two"
    // stays at level 2.
    const struct {
        QString markdown;
        qint64 expectedLevel; // at 0
        bool expectedList;
    } cases[] = {
        { QString(99, u'a') + QStringLiteral("\n\nbody"), 1, false },
        { QString(100, u'a') + QStringLiteral("\n\nbody"), 0, false },
        { QStringLiteral("- item\n\nbody"), 0, true },
        { QStringLiteral("## Two\n\nbody"), 2, false },
    };
    auto renderer = rawRenderer();
    renderer->setShouldAutoTitleFirstLine(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markdown.left(10).toStdString());
        const AttributedString text = renderMarkdown(*renderer, c.markdown);
        const auto style = styleAt(text, 0);
        // A line without any style counts as level 0, the value the table uses for "not a
        // heading".
        EXPECT_EQ(style ? style->headerLevel() : 0, c.expectedLevel);
        EXPECT_EQ(style && style->isListItem(), c.expectedList);
        // The first line feed ends the first line; in the row of 99 characters it is at index 99.
        const qsizetype end = text.string().indexOf(u'\n');
        EXPECT_FALSE(styleAt(text, end)) << "the line terminator is not titled";
    }
    renderer->setShouldAutoTitleFirstLine(false);
    // The same renderer with the setting turned off leaves a short first line plain, so the titles
    // above come from the setting alone.
    EXPECT_FALSE(styleAt(renderMarkdown(*renderer, QStringLiteral("short\n\nbody")), 0));
}

TEST(QMMarkdownToAttributedStringRenderer, trimming_keeps_protected_content_and_small_lines_are_removed_by_default)
{
    auto renderer = rawRenderer();
    // Without the third argument the ends of the text are trimmed, which takes away the code's
    // closing line feed. The helper call below passes false and keeps it.
    const auto code = renderer->renderMarkdown(QStringLiteral("```\ncode\n```"), TextAttributes {});
    EXPECT_EQ(code->string(), QStringLiteral("code"));
    EXPECT_EQ(renderMarkdown(*renderer, QStringLiteral("```\ncode\n```")).string(), QStringLiteral("code\n"));
    const auto block = renderer->renderMarkdown(QStringLiteral("<div>x</div>"), TextAttributes {});
    EXPECT_EQ(block->string(), QStringLiteral("\n\uFFFC\n")) << "the protected placeholder's line feeds stay";
    // A null string gives an empty text and not a null pointer, so this result can be
    // dereferenced.
    EXPECT_EQ(renderer->renderMarkdown(QString())->length(), 0);

    // Built directly and not through rawRenderer, because the default setting is what is tested
    // here. The two line feeds after the heading shrink to one.
    QMMarkdownToAttributedStringRenderer cleaning;
    EXPECT_TRUE(cleaning.shouldRemoveSmallLines());
    const auto cleaned = cleaning.renderMarkdown(QStringLiteral("# Title\n\nBody"), TextAttributes {}, false);
    EXPECT_EQ(cleaned->string(), QStringLiteral("Title\nBody")) << "the blank line after a header goes";
}

TEST(QMMarkdownToAttributedStringRenderer, base_attributes_and_renderable_code_block_urls)
{
    QMMarkdownToAttributedStringRenderer renderer;
    // Read before any font is set, so 17 points is the size a new renderer starts with.
    const TextAttributes base = renderer.baseAttributes();
    EXPECT_EQ(base.value(platform::AttributeName::font).value<QFont>().pointSizeF(), 17.0);
    const auto paragraph = base.value(platform::AttributeName::paragraphStyle).value<platform::ParagraphStyle>();
    EXPECT_TRUE(paragraph.tabStops.isEmpty());
    // With no tab stops of its own, the paragraph's tabs depend on this interval alone.
    EXPECT_EQ(paragraph.defaultTabInterval, 40.0);

    QFont font;
    // A fractional size shows that the text size goes into the page unrounded, as 15.5px, while
    // the code size is rounded up to a whole number.
    font.setPointSizeF(15.5);
    renderer.setFont(font);
    const QMEmbeddedURLRef url = renderer.renderableCodeBlockURL(QStringLiteral("`c`"), QStringLiteral("<p>c</p>"));
    // Same source and same page as the call above, yet the URL must differ: two equal blocks in a
    // text still need to be told apart by their URL.
    const QMEmbeddedURLRef other = renderer.renderableCodeBlockURL(QStringLiteral("`c`"), QStringLiteral("<p>c</p>"));
    EXPECT_EQ(url->url().scheme(), QStringLiteral("quillmark-renderable-code-block"));
    EXPECT_NE(url->url(), other->url());
    EXPECT_EQ(url->urlType(), QMEmbeddedURLTypeRenderableCodeBlock);
    EXPECT_EQ(url->originalEntryString(), QStringLiteral("`c`"));
    EXPECT_FALSE(url->contentURL());
    EXPECT_FALSE(url->attributes());
    const QString page = url->embeddableHtml().value_or(QString());
    EXPECT_TRUE(page.startsWith(QStringLiteral("<head> <style type=\"text/css\" media=\"screen\">")));
    EXPECT_TRUE(page.endsWith(QStringLiteral("<div id='root' > <p>c</p> </div> </body>")));
    EXPECT_TRUE(page.contains(QStringLiteral("15.5px")));
    EXPECT_TRUE(page.contains(QStringLiteral("12.0px"))) << "ceil(15.5 * 0.76)";

    // The whole markdown goes into one block, so the heading is not rendered as editor text; its
    // source "# x" is kept in the content.
    const AttributedString whole = renderer.renderMarkdownToEmbeddedContentString(QStringLiteral("# x"));
    ASSERT_EQ(whole.string(), QStringLiteral("\n\uFFFC\n"));
    EXPECT_EQ(contentAt(whole, 1)->embeddedURLs().first()->originalEntryString(), QStringLiteral("# x"));
    EXPECT_TRUE(whole.attribute(platform::AttributeName::font, 0).isValid());
}

// The shared parser starts the script engine: a renderer takes it only when
// it first parses, so one that never renders (an editor with no entry yet)
// costs no engine. A parser handed in is the one used.
TEST(QMMarkdownToAttributedStringRenderer, takes_the_shared_parser_when_it_first_parses)
{
    // The shared parser is state that other tests also use, so it is remembered before anything is
    // replaced.
    const std::shared_ptr<Remarkable> working = Remarkable::sharedWithCheckboxParsing();
    struct Restore {
        std::shared_ptr<Remarkable> parser;
        // Runs on every way out of the test, also when an ASSERT returns early, so that later
        // tests do not get the parser installed here.
        ~Restore() { Remarkable::setSharedWithCheckboxParsing(parser); }
    } restore { working };

    QMMarkdownToAttributedStringRenderer lazy;
    lazy.setShouldRemoveSmallLines(false);
    const auto given = std::make_shared<Remarkable>(true);
    QMMarkdownToAttributedStringRenderer handedIn(given);
    // Installed after both renderers were made.
    const auto installed = std::make_shared<Remarkable>(true);
    // If both pointers were the same, the check for the installed parser below would pass without
    // proving when it was taken.
    ASSERT_NE(installed, working);
    Remarkable::setSharedWithCheckboxParsing(installed);

    // This is the first parse of the lazy renderer and so the moment it takes the shared parser;
    // the install above has to come before it.
    const AttributedString text = renderMarkdown(lazy, QStringLiteral("- [x] done"));
    EXPECT_EQ(text.string(), QStringLiteral("done")) << "the checkbox parser renders the task";
    ASSERT_TRUE(styleAt(text, 0));
    EXPECT_EQ(lazy.remarkable(), installed) << "the parser shared when it first parsed, not when it was made";
    // Changing the shared parser again after that first parse shows that the renderer holds on to
    // the one it took and does not look it up for each render.
    Remarkable::setSharedWithCheckboxParsing(working);
    EXPECT_EQ(lazy.remarkable(), installed) << "kept once taken";
    // The renderer that was given a parser ignores both changes to the shared one.
    EXPECT_EQ(handedIn.remarkable(), given);
}

} // namespace
