// The content builder: placeholder text, sanitized insertions, separators between images, markdown
// segments, link previews and titles.
#include "core/entities/Editor/Content/QMEditorContentBuilder.h"

#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Editor/tests/QMEditorTextFixture.h"
#include "core/model/Model/QMUniversallyUniqueAttribute.h"
#include "core/entities/Editor/Markdown/QMMarkdownToAttributedStringRenderer.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/entities/Editor/Embedded/QMEmbeddedContentTextAttachment.h"

#include "platform/text/TextValues.h"

#include <gtest/gtest.h>

namespace {

using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextAttributes;
using platform::TextRange;

// The letter after the scheme is the identifier that `describe` prints, so an image written here
// as markdown and one built by `imageContent("A")` can be compared by the same short name.
const QString kImageA = QStringLiteral("![](quillmark-moment://A)");
const QString kImageB = QStringLiteral("![](quillmark-moment://B)");
const QString kImageC = QStringLiteral("![](quillmark-moment://C)");
// Three characters with fixed places: a newline at index 0, the object character at 1, a newline
// at 2. The index checks in the tests below rely on this layout.
const QString kPlaceholder = QStringLiteral("\n\uFFFC\n");

// Builds a content that holds one image URL. It uses the same scheme as the markdown constants, so
// content made from "A" is expected to be written back as `kImageA`.
std::shared_ptr<QMTextEmbeddedContent> imageContent(const QString& identifier)
{
    return QMTextEmbeddedContent::createWithMomentURLs({ QUrl(QStringLiteral("quillmark-moment://") + identifier) });
}

// "T:<text>" for a text segment, "E:<identifiers>" for an embedded one.
QStringList describe(const QList<QMEditorSegment>& segments)
{
    QStringList result;
    for (const QMEditorSegment& segment : segments) {
        if (segment.embeddedContent())
            result.append(
                QStringLiteral("E:") + editortest::embeddedIdentifiers(*segment.embeddedContent()).join(u','));
        else
            result.append(QStringLiteral("T:") + segment.text().value_or(QStringLiteral("<none>")));
    }
    return result;
}

// Checks which attributes cover which of the three placeholder characters. The content and its
// attachment belong to the middle character alone, while the atomic unit, the caller's extra
// attributes and, for an image, the protection must span all three.
TEST(QMEditorContentBuilder, placeholder_text_for_embedded_content)
{
    const TextAttributes extra { { QStringLiteral("extra"), 3 } };
    const struct {
        const char* name;
        std::shared_ptr<QMTextEmbeddedContent> content;
        // An image placeholder must carry the protected attribute and a horizontal rule must not,
        // so the table needs one case of each.
        bool protectedExpected;
    } cases[] = {
        { "image", imageContent(QStringLiteral("A")), true },
        { "rule", QMTextEmbeddedContent::create({ QMEmbeddedURL::embeddedURLForHorizonalRuleLine() }), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.content);
        const AttributedString text
            = QMEditorContentBuilder::attributedTextForInsertingEmbeddedContent(c.content, extra);
        // Fatal on mismatch, because the checks after it read indexes 0 to 2 and mean nothing if
        // the text has another shape.
        ASSERT_EQ(text.string(), kPlaceholder);
        for (qsizetype i = 0; i < 3; ++i)
            EXPECT_EQ(text.attribute(QStringLiteral("extra"), i), QVariant(3)) << i;
        EXPECT_FALSE(text.attribute(QMTextAttributes::embeddedContent(), 0).isValid());
        EXPECT_FALSE(text.attribute(QMTextAttributes::embeddedContent(), 2).isValid());
        // Compares pointers: the text must hold the very content object that was passed in, not an
        // equal copy.
        EXPECT_EQ(
            platform::attributeObject<QMTextEmbeddedContent>(text.attribute(QMTextAttributes::embeddedContent(), 1)),
            c.content);
        // The attachment sits on U+FFFC only; the layout sizes its box.
        TextRange attachmentRange;
        EXPECT_TRUE(platform::attributeObject<QMEmbeddedContentTextAttachment>(
            text.attribute(platform::AttributeName::attachment, 1, &attachmentRange)));
        // Location 1, length 1. A wider range would attach the object's box to the line breaks as
        // well.
        EXPECT_EQ(attachmentRange, TextRange(1, 1));
        TextRange unitRange;
        EXPECT_TRUE(
            platform::attributeObject<QMTextAtomicUnit>(text.attribute(QMTextAttributes::atomicUnit(), 0, &unitRange)));
        EXPECT_EQ(unitRange, TextRange(0, 3)) << "one atomic unit over all three";
        TextRange protectedRange;
        const bool isProtected = text.attribute(QMTextAttributes::protectedContent(), 0, &protectedRange).isValid();
        EXPECT_EQ(isProtected, c.protectedExpected);
        // The range means something only where the attribute exists, so it is compared just for
        // the image case.
        if (isProtected) {
            EXPECT_EQ(protectedRange, TextRange(0, 3));
        }
    }
    // Without the second argument no caller attribute may appear, not even the one passed in the
    // calls above.
    const AttributedString plain
        = QMEditorContentBuilder::attributedTextForInsertingEmbeddedContent(imageContent(QStringLiteral("A")));
    EXPECT_FALSE(plain.attribute(QStringLiteral("extra"), 0).isValid());
}

// Line breaks become a single "\n" and a placeholder with both its newlines shrinks to one newline
// before the limit applies. "a\r\nbc" with limit 3 shows the order: it is first turned into
// "a\nbc" and then cut to "a\nb"; cutting first would have left just "a\n".
TEST(QMEditorContentBuilder, sanitized_text_for_insertion)
{
    const struct {
        // In "a\r\r\nb" the first "\r" is a break of its own and "\r\n" is another, hence two
        // newlines. An object character without newlines around it is ordinary text and stays.
        QString text;
        // Counts UTF-16 units, and zero or a negative value gives an empty string. "ab" plus an
        // emoji is four units long, so limit 4 keeps the emoji and limit 3 drops it whole.
        qsizetype max;
        QString expected;
    } cases[] = {
        { QStringLiteral("abc"), 0, QString() },
        { QStringLiteral("abc"), -4, QString() },
        { QStringLiteral("a\r\nb\rc"), 100, QStringLiteral("a\nb\nc") },
        { QStringLiteral("a\r\r\nb"), 100, QStringLiteral("a\n\nb") },
        { QStringLiteral("a\n\uFFFC\nb"), 100, QStringLiteral("a\nb") },
        { QStringLiteral("a\n\uFFFC\n\n\uFFFC\nb"), 100, QStringLiteral("a\n\nb") },
        { QStringLiteral("a\uFFFCb"), 100, QStringLiteral("a\uFFFCb") },
        { QStringLiteral("abcdef"), 3, QStringLiteral("abc") },
        { QStringLiteral("a\r\nbc"), 3, QStringLiteral("a\nb") },
        { QStringLiteral("ab\U0001F600"), 3, QStringLiteral("ab") },
        { QStringLiteral("ab\U0001F600"), 4, QStringLiteral("ab\U0001F600") },
        { QStringLiteral("xe\u0301y"), 2, QStringLiteral("x") },
        { QStringLiteral("\U0001F44D\U0001F3FDz"), 3, QString() },
    };
    for (const auto& c : cases) {
        // The same text appears with different limits, so the trace needs both values to identify
        // a case.
        SCOPED_TRACE(c.text.toStdString() + " / " + std::to_string(c.max));
        EXPECT_EQ(QMEditorContentBuilder::sanitizedTextForText(c.text, c.max), c.expected);
    }
}

// Widening turns exactly one newline between two images into two, and narrowing turns exactly two
// into one. Three newlines, text next to an image, and a web address below an image are left as
// they are by both.
TEST(QMEditorContentBuilder, line_separators_between_adjacent_images)
{
    const QString text = QStringLiteral("text");
    const struct {
        QString markdown;
        // In A, B, C joined by single newlines, B borders both gaps. Both must be widened in one
        // call, so a search that uses up B while handling the first gap would miss the second.
        QString widened;
        QString narrowed;
    } cases[] = {
        { kImageA + u'\n' + kImageB, kImageA + QStringLiteral("\n\n") + kImageB, kImageA + u'\n' + kImageB },
        { kImageA + QStringLiteral("\n\n") + kImageB, kImageA + QStringLiteral("\n\n") + kImageB,
            kImageA + u'\n' + kImageB },
        { kImageA + u'\n' + kImageB + u'\n' + kImageC,
            kImageA + QStringLiteral("\n\n") + kImageB + QStringLiteral("\n\n") + kImageC,
            kImageA + u'\n' + kImageB + u'\n' + kImageC },
        { kImageA + QStringLiteral("\n\n\n") + kImageB, kImageA + QStringLiteral("\n\n\n") + kImageB,
            kImageA + QStringLiteral("\n\n\n") + kImageB },
        { text + u'\n' + kImageA + u'\n' + text, text + u'\n' + kImageA + u'\n' + text,
            text + u'\n' + kImageA + u'\n' + text },
        { kImageA + QStringLiteral("\nhttps://example.com/x"), kImageA + QStringLiteral("\nhttps://example.com/x"),
            kImageA + QStringLiteral("\nhttps://example.com/x") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markdown.toStdString());
        EXPECT_EQ(QMEditorContentBuilder::addExtraLineSeparatorsBetweenAdjacentImages(c.markdown), c.widened);
        EXPECT_EQ(QMEditorContentBuilder::trimExtraLineSeparatorsBetweenAdjacentImages(c.markdown), c.narrowed);
        // Narrowing and widening again must give the widened form back. For two images that is
        // "\n\n" to "\n" to "\n\n"; a gap of three newlines passes through both calls untouched.
        EXPECT_EQ(QMEditorContentBuilder::addExtraLineSeparatorsBetweenAdjacentImages(
                      QMEditorContentBuilder::trimExtraLineSeparatorsBetweenAdjacentImages(c.widened)),
            c.widened);
    }
}

// A single newline between images puts them in one gallery, "E:A,B", while a blank line keeps them
// apart with an empty text segment in between. Empty text also stands before an image at the start
// and after one at the end. An image that repeats within the entry gets no second embedded
// segment: a text segment "\n\n" stands in its place, whether one or two newlines separated the
// copies.
TEST(QMEditorContentBuilder, segments_from_markdown)
{
    const struct {
        QString markdown;
        // Written in the format of `describe`, so "T:" is a text segment that exists but is empty.
        // Empty markdown gives one such segment, not an empty list.
        QStringList expected;
    } cases[] = {
        { QStringLiteral("one\n") + kImageA + u'\n' + kImageB + QStringLiteral("\n\ntwo"),
            { QStringLiteral("T:one"), QStringLiteral("E:A,B"), QStringLiteral("T:two") } },
        { kImageA + QStringLiteral("\n\n") + kImageB,
            { QStringLiteral("T:"), QStringLiteral("E:A"), QStringLiteral("T:"), QStringLiteral("E:B"),
                QStringLiteral("T:") } },
        { kImageA + QStringLiteral("\n\n") + kImageA,
            { QStringLiteral("T:"), QStringLiteral("E:A"), QStringLiteral("T:"), QStringLiteral("T:\n\n"),
                QStringLiteral("T:") } },
        { kImageA + u'\n' + kImageA,
            { QStringLiteral("T:"), QStringLiteral("E:A"), QStringLiteral("T:"), QStringLiteral("T:\n\n"),
                QStringLiteral("T:") } },
        { QStringLiteral("just **text**"), { QStringLiteral("T:just text") } },
        { QString(), { QStringLiteral("T:") } },
    };
    // One builder serves all the cases, and image A is expected as embedded in several of them.
    // What the builder knows about images already used must therefore not carry over from one call
    // to the next.
    QMEditorContentBuilder builder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markdown.toStdString());
        EXPECT_EQ(describe(builder.editorSegmentsFromEntryText(c.markdown)), c.expected);
    }
    const QList<QMEditorSegment> segments
        = builder.editorSegmentsFromEntryText(QStringLiteral("**bold**\n\n") + kImageA);
    // The three segments are the bold text, the image and the empty text after it.
    ASSERT_EQ(segments.size(), 3);
    EXPECT_EQ(segments.first().attrText()->attribute(QMTextAttributes::bold(), 0), QVariant(true))
        << "text is rendered";
}

// A bare address on its own line gives a preview segment, yet the address must also stay in the
// text before it. Otherwise the link itself would be gone from the text.
TEST(QMEditorContentBuilder, a_link_preview_keeps_its_link_as_text_above_it)
{
    QMEditorContentBuilder builder;
    const QString link = QStringLiteral("https://www.youtube.com/watch?v=abc123");
    const QList<QMEditorSegment> segments = builder.editorSegmentsFromEntryText(QStringLiteral("see\n") + link);
    ASSERT_EQ(segments.size(), 3);
    ASSERT_TRUE(segments.at(1).embeddedContent());
    EXPECT_EQ(segments.at(1).embeddedContent()->embeddedURLs().first()->urlType(), QMEmbeddedURLTypePreview);
    // Checked by its start and by containment, so the exact characters between "see" and the link
    // are left open.
    const QString before = segments.at(0).text().value_or(QString());
    EXPECT_TRUE(before.startsWith(QStringLiteral("see"))) << before.toStdString();
    EXPECT_TRUE(before.contains(link)) << before.toStdString();
}

// The entry opens with an image, so its first text segment is empty. That segment must not use up
// the title, which belongs to "First line" at index 2, and "Second" at index 4 must stay plain.
TEST(QMEditorContentBuilder, only_the_first_text_with_content_is_titled)
{
    QMEditorContentBuilder builder;
    // The test keeps its own pointer to the renderer, which lets it read the flag again after the
    // builder has used it.
    auto renderer = std::make_shared<QMMarkdownToAttributedStringRenderer>();
    renderer->setShouldAutoTitleFirstLine(true);
    builder.setIntoAttributesConverter(renderer);
    const QList<QMEditorSegment> segments = builder.editorSegmentsFromEntryText(
        kImageA + QStringLiteral("\n\nFirst line\n\n") + kImageB + QStringLiteral("\n\nSecond"));
    // Fatal on mismatch, since the checks below pick segments 2 and 4 by index.
    ASSERT_EQ(describe(segments),
        QStringList({ QStringLiteral("T:"), QStringLiteral("E:A"), QStringLiteral("T:First line"),
            QStringLiteral("E:B"), QStringLiteral("T:Second") }));
    // Reads the style at the first character, so it suits only segments that hold text.
    const auto titleStyle = [](const QMEditorSegment& segment) {
        return platform::attributeObject<QMTextLineStyle>(
            segment.attrText()->attribute(QMTextAttributes::lineStyle(), 0));
    };
    ASSERT_TRUE(titleStyle(segments.at(2)));
    EXPECT_EQ(titleStyle(segments.at(2))->headerLevel(), 1);
    EXPECT_FALSE(titleStyle(segments.at(4))) << "later text is not titled";
    EXPECT_TRUE(renderer->shouldAutoTitleFirstLine()) << "the flag is restored";
}

TEST(QMEditorContentBuilder, segments_and_markdown_from_editor_text)
{
    QMEditorContentBuilder builder;
    const QList<QMEditorSegment> empty = builder.editorSegmentsFromAttributedString(AttributedString());
    ASSERT_EQ(empty.size(), 1);
    // The text must be present and empty; an absent optional would not compare equal to the empty
    // string.
    EXPECT_EQ(empty.first().text(), QString());

    const auto image = imageContent(QStringLiteral("A"));
    // Line breaks and spaces that touch the placeholder are trimmed, so the three ways of typing
    // around the image must give the same segments and the same markdown.
    const struct {
        QString before;
        QString after;
    } cases[] = {
        { QStringLiteral("Hello"), QStringLiteral("World") },
        { QStringLiteral("Hello\n"), QStringLiteral("\nWorld") },
        { QStringLiteral("Hello "), QStringLiteral(" World") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before.toStdString());
        MutableAttributedString text(c.before);
        text.append(QMEditorContentBuilder::attributedTextForInsertingEmbeddedContent(image));
        // An attribute the editor does not know must neither split the text into more segments nor
        // leave a trace in the markdown.
        text.append(AttributedString(c.after, { { QStringLiteral("foreign"), 1 } }));
        const QList<QMEditorSegment> segments = builder.editorSegmentsFromAttributedString(text);
        EXPECT_EQ(describe(segments),
            QStringList({ QStringLiteral("T:Hello"), QStringLiteral("E:A"), QStringLiteral("T:World") }));
        // The single newlines of the placeholder become blank lines in markdown, so the image
        // stands as a paragraph of its own.
        EXPECT_EQ(builder.markdownTextStringFromAttributedString(text),
            QStringLiteral("Hello\n\n") + kImageA + QStringLiteral("\n\nWorld"));
    }

    MutableAttributedString endsWithImage(QStringLiteral("Hi"));
    endsWithImage.append(QMEditorContentBuilder::attributedTextForInsertingEmbeddedContent(image));
    const QList<QMEditorSegment> trailing = builder.editorSegmentsFromAttributedString(endsWithImage);
    // The segment list keeps the empty text after the image, although the markdown made from the
    // same text ends with the image.
    EXPECT_EQ(describe(trailing), QStringList({ QStringLiteral("T:Hi"), QStringLiteral("E:A"), QStringLiteral("T:") }));
    EXPECT_EQ(builder.markdownTextStringFromAttributedString(endsWithImage), QStringLiteral("Hi\n\n") + kImageA)
        << "empty segments are dropped";

    // The reverse of the rendering check in `segments_from_markdown`: there the markers became an
    // attribute, here the attribute becomes markers again.
    MutableAttributedString bold(QStringLiteral("Bold"), { { QMTextAttributes::bold(), true } });
    EXPECT_EQ(builder.markdownTextStringFromAttributedString(bold), QStringLiteral("**Bold**"));
}

// The limit applies to the rendered text, not to the markdown. Here that text has 19 characters:
// 11 for "Hello world", 3 for the placeholder and 5 for "after".
TEST(QMEditorContentBuilder, editor_text_from_markdown_within_a_limit)
{
    QMEditorContentBuilder builder;
    const QString markdown = QStringLiteral("Hello world\n\n") + kImageA + QStringLiteral("\n\nafter");
    const struct {
        // No value means no limit, whereas 0 still returns a string, an empty one. Limit 13 ends
        // inside the placeholder, 11 + 1 + 1, so the object character is kept without its closing
        // newline.
        std::optional<qsizetype> limit;
        QString expected;
    } cases[] = {
        { 0, QString() },
        { 5, QStringLiteral("Hello") },
        { 13, QStringLiteral("Hello world\n\uFFFC") },
        { std::nullopt, QStringLiteral("Hello world") + kPlaceholder + QStringLiteral("after") },
        { 1000, QStringLiteral("Hello world") + kPlaceholder + QStringLiteral("after") },
    };
    for (const auto& c : cases) {
        // A trace of -1 marks the case without a limit.
        SCOPED_TRACE(c.limit.value_or(-1));
        const auto text = builder.textStorageStringFromEntryMarkdownText(markdown, c.limit);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->string(), c.expected);
    }
    const auto whole = builder.textStorageStringFromEntryMarkdownText(markdown);
    // Index 12 is the object character, which carries the content. The atomic unit is looked up at
    // 11, the newline before it, because the unit starts there.
    const auto content = platform::attributeObject<QMTextEmbeddedContent>(
        whole->attribute(QMTextAttributes::embeddedContent(), QStringLiteral("Hello world\n").size()));
    ASSERT_TRUE(content);
    EXPECT_EQ(editortest::embeddedIdentifiers(*content), QStringList({ QStringLiteral("A") }));
    EXPECT_TRUE(whole->attribute(QMTextAttributes::atomicUnit(), QStringLiteral("Hello world").size()).isValid());

    // Each emoji takes two UTF-16 units, so the result is four units long under a limit of 2.
    // `sanitizedTextForText` counts units instead, so the same number means different lengths in
    // the two methods.
    EXPECT_EQ(
        builder.textStorageStringFromEntryMarkdownText(QStringLiteral("\U0001F600\U0001F600\U0001F600"), 2)->string(),
        QStringLiteral("\U0001F600\U0001F600"))
        << "an emoji counts as one character";
    EXPECT_EQ(
        builder.textStorageStringFromEntryMarkdownText(QStringLiteral("a\r\nb"))->string(), QStringLiteral("a\nb"));
}

} // namespace
