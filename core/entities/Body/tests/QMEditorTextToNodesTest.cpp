// Editor text to rich-text JSON nodes: runs, placeholders, embedded objects.

#include "core/entities/Body/QMEditorTextToNodes.h"
#include "core/entities/Body/tests/BodyTestSupport.h"

#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/entities/Editor/Content/QMEditorContentBuilder.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/model/Model/QMUniversallyUniqueAttribute.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/model/Store/tests/LogCapture.h"

#include <QDateTime>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextAttributes;

// Builds attributed texts and links by hand, converts them, and compares the result mostly as
// exact JSON text, so node order, key order and absent keys count as well as values. Whole texts
// go through editorTextNodes, whose second argument decides whether groups holding attachments are
// kept. Single links go straight to embeddedObjectNode, and the last test takes the route through
// document. Each test makes its own input, with this builder filling in only address, type and
// attributes. Links made here therefore carry no original text, and their expected addresses come
// from the QUrl.
QMEmbeddedURLRef linkWithAttributes(
    const QString& url, const QMEmbeddedURLType& type, const std::optional<QVariantMap>& attributes = std::nullopt)
{
    return QMEmbeddedURL::create(QUrl(url), type, std::nullopt, std::nullopt, std::nullopt, attributes);
}

TextAttributes styled(const std::shared_ptr<QMTextLineStyle>& style, TextAttributes attributes = {})
{
    // The shared pointer is wrapped by attributeValue before it is stored, as the atomic unit is
    // further down, while plain values such as true or 2.0 go in directly.
    attributes.insert(QMTextAttributes::lineStyle(), platform::attributeValue(style));
    return attributes;
}

// Each row gives a text and its full dump, so a run that is cut too often or not often enough
// changes the number of nodes and fails.
TEST(QMEditorTextToNodes, cuts_text_only_where_attributes_change)
{
    const TextAttributes bold { { QMTextAttributes::bold(), true } };
    // The first argument is the header level, the seventh the indent level and the last the
    // identifier. Zero levels and the None list style leave no key behind, so this style dumps as
    // just identifier and header.
    const auto title = QMTextLineStyle::createWithHeaderLevel(
        1, QMTextLineListStyleNone, 0, false, false, false, 0, QStringLiteral("L1"));
    const auto item = QMTextLineStyle::createWithHeaderLevel(
        0, QMTextLineListStyleBullet, 0, false, false, false, 1, QStringLiteral("L2"));
    // Differs from the style above only in its identifier. The two list lines must still become
    // separate nodes, which shows that equal looks are not enough to join runs.
    const auto sameLooksOtherLine = QMTextLineStyle::createWithHeaderLevel(
        0, QMTextLineListStyleBullet, 0, false, false, false, 1, QStringLiteral("L3"));
    struct Case {
        const char* name;
        MutableAttributedString text;
        const char* expected;
    };
    // An empty text gives no node at all, not a node with empty text. A run without attributes has
    // no attributes key, but a run whose only attribute has no JSON field, such as expansion,
    // keeps an empty attributes object. Line breaks do not cut: "One\nTwo\n" stays one node.
    const Case cases[] = {
        { "empty", MutableAttributedString(), "[]" },
        { "no_attributes_and_line_breaks_kept", MutableAttributedString(QStringLiteral("One\nTwo\n")),
            R"([{"text":"One\nTwo\n"}])" },
        { "bold_middle_word",
            bodytest::concat({ AttributedString(QStringLiteral("a ")), AttributedString(QStringLiteral("big"), bold),
                AttributedString(QStringLiteral(" day")) }),
            R"([{"text":"a "},{"text":"big","attributes":{"bold":true}},{"text":" day"}])" },
        { "only_attributes_without_field",
            MutableAttributedString(QStringLiteral("x"), { { QMTextAttributes::expansion(), 2.0 } }),
            R"([{"text":"x","attributes":{}}])" },
        { "line_break_stays_with_its_run_and_lines_split_by_identifier",
            bodytest::concat({ AttributedString(QStringLiteral("Title\n"), styled(title)),
                AttributedString(QStringLiteral("one\n"), styled(item)),
                AttributedString(QStringLiteral("two"), styled(sameLooksOtherLine)) }),
            R"([{"text":"Title\n","attributes":{"line":{"identifier":"L1","header":1}}},)"
            R"({"text":"one\n","attributes":{"line":{"identifier":"L2","indentLevel":1,"listStyle":"bulleted"}}},)"
            R"({"text":"two","attributes":{"line":{"identifier":"L3","indentLevel":1,"listStyle":"bulleted"}}}])" },
    };
    // EXPECT lets the remaining rows run after a failure, and the row name tells which one failed.
    for (const Case& c : cases)
        EXPECT_EQ(bodytest::dump(QMEditorTextToNodes::editorTextNodes(c.text, true)), c.expected) << c.name;
}

TEST(QMEditorTextToNodes, placeholder_becomes_one_node_without_its_line_breaks)
{
    const MutableAttributedString text = bodytest::concat({ AttributedString(QStringLiteral("Before")),
        bodytest::placeholder({ bodytest::photoURL() }), AttributedString(QStringLiteral("After")) });
    // "Before" is 6 characters, the placeholder 3 and "After" 5, which makes 14. Checking this
    // first shows that the placeholder really brings extra characters around its object; otherwise
    // the next check could pass without proving that they are dropped from the neighbouring text
    // nodes.
    ASSERT_EQ(text.length(), 14);
    EXPECT_EQ(bodytest::dump(QMEditorTextToNodes::editorTextNodes(text, true)),
        R"([{"text":"Before"},{"embeddedObjects":[{"type":"photo","identifier":"0123456789ABCDEF0123456789ABCDEF"}]},)"
        R"({"text":"After"}])");
}

TEST(QMEditorTextToNodes, atomic_unit_without_content_and_content_of_wrong_type_are_handled_apart)
{
    // The atomic unit alone drops its run; a non-content value under
    // embeddedContent is not an embedded object and the run is written.
    MutableAttributedString text(QStringLiteral("ab"));
    // The ranges are location and length, so "a" alone gets the atomic unit and "b" alone gets the
    // string. Only "b" comes out, with an empty attributes object because the string has no JSON
    // field.
    text.addAttribute(QMTextAttributes::atomicUnit(), platform::attributeValue(QMTextAtomicUnit::create()),
        platform::TextRange(0, 1));
    text.addAttribute(QMTextAttributes::embeddedContent(), QStringLiteral("not content"), platform::TextRange(1, 1));
    EXPECT_EQ(bodytest::dump(QMEditorTextToNodes::editorTextNodes(text, true)), R"([{"text":"b","attributes":{}}])");
}

TEST(QMEditorTextToNodes, unknown_object_type_drops_only_itself_with_a_warning)
{
    // Must exist before the conversion runs, since the warnings are logged during it and counted
    // at the end.
    storeside::LogCapture log;
    // The first group mixes a known and an unknown object, the second holds only an unknown one.
    // That separates dropping an object from dropping its group.
    const MutableAttributedString text = bodytest::concat(
        { bodytest::placeholder({ bodytest::photoURL(),
              linkWithAttributes(QStringLiteral("https://example.com/x"), QStringLiteral("hologram")) }),
            bodytest::placeholder(
                { linkWithAttributes(QStringLiteral("https://example.com/y"), QStringLiteral("hologram")) }) });
    // The photo survives beside its unknown neighbour, and the second group stays as a node with
    // an empty embeddedObjects list, so the number of nodes does not depend on whether the types
    // are known.
    EXPECT_EQ(bodytest::dump(QMEditorTextToNodes::editorTextNodes(text, true)),
        R"([{"embeddedObjects":[{"type":"photo","identifier":"0123456789ABCDEF0123456789ABCDEF"}]},)"
        R"({"embeddedObjects":[]}])");
    // Two unknown links stand in two groups, and each gives its own warning even though the
    // wording is the same.
    EXPECT_EQ(log.messages().count(QStringLiteral("Unknown embedded object type found: hologram")), 2);
}

TEST(QMEditorTextToNodes, without_attachments_groups_holding_one_are_left_out)
{
    // The horizontal rule shares a group with a photo, while the external video has a group to
    // itself. With attachments off, the photo takes the rule down with it, because the whole group
    // is left out and not just the attachment. The external video does not count as an attachment
    // and stays.
    const MutableAttributedString text = bodytest::concat({ AttributedString(QStringLiteral("a")),
        bodytest::placeholder({ bodytest::photoURL(), QMEmbeddedURL::embeddedURLForHorizonalRuleLine() }),
        bodytest::placeholder(
            { linkWithAttributes(QStringLiteral("https://video.example/v"), QMEmbeddedURLTypeExternalVideo) }),
        AttributedString(QStringLiteral("b")) });
    EXPECT_EQ(bodytest::dump(QMEditorTextToNodes::editorTextNodes(text, false)),
        R"([{"text":"a"},{"embeddedObjects":[{"type":"externalVideo","url":"https://video.example/v"}]},{"text":"b"}])");
    // The same text with attachments on gives "a", both groups and "b", so 4 nodes against the 3
    // above. This shows that the flag, not the input, removed the group.
    EXPECT_EQ(QMEditorTextToNodes::editorTextNodes(text, true).size(), 4);
}

TEST(QMEditorTextToNodes, each_link_type_gives_its_object)
{
    // Audio and PDF addresses are made by the helper and the video address is written out by hand,
    // so both ways of forming a moment address are covered.
    const QUrl audioURL = urlWithMomentType(QMEmbeddedURLTypeAudio, QStringLiteral("AAAA"));
    struct Case {
        const char* name;
        QMEmbeddedURLRef url;
        const char* expected;
    };
    // Several rows fix which part of the link is used. External audio prefers the original text,
    // without its scheme, over the QUrl; the code block takes its contents from the original text
    // and ignores "<p/>"; the entry link puts the whole address, not just abc123, in entryID; and
    // the preview writes a space as %20.
    const Case cases[] = {
        { "photo", bodytest::photoURL(QStringLiteral("ABCD")), R"({"type":"photo","identifier":"ABCD"})" },
        { "audio", QMEmbeddedURL::createWithMomentURL(audioURL), R"({"type":"audio","identifier":"AAAA"})" },
        { "video", QMEmbeddedURL::createWithMomentURL(QUrl(QStringLiteral("quillmark-moment:/video/BBBB"))),
            R"({"type":"video","identifier":"BBBB"})" },
        { "pdf",
            QMEmbeddedURL::createWithMomentURL(urlWithMomentType(QMEmbeddedURLTypePDFAttachment, QStringLiteral("CC"))),
            R"({"type":"pdfAttachment","identifier":"CC"})" },
        { "external_audio_uses_original_text",
            QMEmbeddedURL::create(QUrl(QStringLiteral("https://music.example/t/1")), QMEmbeddedURLTypeExternalAudio,
                std::nullopt, std::nullopt, QStringLiteral("music.example/t/1")),
            R"({"type":"externalAudio","url":"music.example/t/1"})" },
        { "external_video",
            linkWithAttributes(QStringLiteral("https://video.example/v"), QMEmbeddedURLTypeExternalVideo),
            R"({"type":"externalVideo","url":"https://video.example/v"})" },
        { "code_block",
            QMEmbeddedURL::create(QUrl(QStringLiteral("quillmark-renderable-code-block://X")),
                QMEmbeddedURLTypeRenderableCodeBlock, QStringLiteral("<p/>"), std::nullopt, QStringLiteral("| a |")),
            R"({"type":"markdown","contents":"| a |"})" },
        { "entry_link",
            linkWithAttributes(QStringLiteral("quillmark://view?entryId=abc123"), QMEmbeddedURLTypeQuillmarkEntry),
            R"({"type":"entryLink","entryID":"quillmark://view?entryId=abc123"})" },
        { "horizontal_rule", QMEmbeddedURL::embeddedURLForHorizonalRuleLine(), R"({"type":"horizontalRuleLine"})" },
        { "preview", linkWithAttributes(QStringLiteral("https://example.com/a b"), QMEmbeddedURLTypePreview),
            R"({"type":"preview","url":"https://example.com/a%20b"})" },
    };
    for (const Case& c : cases) {
        // Both the link and the resulting object are dereferenced below, so they are asserted
        // first. A failure here ends the test and skips the later rows, unlike a mismatch in the
        // dump.
        ASSERT_TRUE(c.url) << c.name;
        const auto object = QMEditorTextToNodes::embeddedObjectNode(*c.url);
        ASSERT_TRUE(object) << c.name;
        EXPECT_EQ(object->toJSON().dump(), c.expected) << c.name;
    }
}

TEST(QMEditorTextToNodes, link_attribute_that_is_not_json_drops_only_itself)
{
    // The date is the one value without a JSON form here. The list mixes a number and a string to
    // show that nested values are converted too.
    const QVariantMap attributes {
        { QStringLiteral("title"), QStringLiteral("Sunset") },
        { QStringLiteral("size"), 3 },
        { QStringLiteral("when"), QDateTime::fromSecsSinceEpoch(0) },
        { QStringLiteral("list"), QVariantList { 1, QStringLiteral("b") } },
    };
    const auto object = QMEditorTextToNodes::embeddedObjectNode(
        *linkWithAttributes(QStringLiteral("https://example.com/p"), QMEmbeddedURLTypePreview, attributes));
    ASSERT_TRUE(object);
    ASSERT_TRUE(object->attributes);
    // The keys come out in sorted order, as QVariantMap keeps them, not in the order written
    // above.
    EXPECT_EQ(object->attributes->toJSON().dump(), R"({"list":[1,"b"],"size":3,"title":"Sunset"})");
    // The lookup finds nothing under "when", so the date was not replaced by a null or a string.
    EXPECT_FALSE(object->attributes->value(QStringLiteral("when")));
}

TEST(QMEditorTextToNodes, document_carries_the_nodes_and_current_metadata)
{
    // No attachment flag is passed, and the photo still appears in the contents, so this route
    // keeps attachments.
    const QMRichTextJSONDocument document = QMEditorTextToNodes::document(
        bodytest::concat({ AttributedString(QStringLiteral("Hi")), bodytest::placeholder({ bodytest::photoURL() }) }));
    EXPECT_EQ(document.meta, QMRichTextJSONDocument::MetadataNode::current());
    EXPECT_EQ(bodytest::dump(document.contents),
        R"([{"text":"Hi"},{"embeddedObjects":[{"type":"photo","identifier":"0123456789ABCDEF0123456789ABCDEF"}]}])");
}

} // namespace
