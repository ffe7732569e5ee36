// The document level of rich-text JSON: root, metadata, decoding, encoding.
// Fixtures are written by hand in the stored format.

#include "core/entities/Body/QMRichTextJSONDocument.h"
#include "core/entities/Body/tests/BodyTestSupport.h"

#include "core/foundation/BuildAndDevice/QMProductInfo.h"
#include "core/model/Store/tests/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using Node = EditorTextNode;
using Attributes = EditorTextNode::AttributesNode;
using Line = EditorTextNode::LineNode;
using LineType = EditorTextNode::LineNodeType;
using ListStyle = EditorTextNode::ListStyle;
using Object = EditorTextNode::EmbeddedObjectNode;
using ObjectType = EditorTextNode::EmbeddedObjectType;
using Meta = QMRichTextJSONDocument::MetadataNode;
using Created = Meta::CreatedNode;

// The "meta" this program writes into every new document.
QString currentMetaJSON()
{
    // The platform and build number are filled in at run time, so the expected text follows the
    // product's own values. Slashes in the identifier are escaped first because the writer puts \/
    // for each slash and the tests compare the text character by character.
    return QStringLiteral(R"({"version":1,"small-lines-removed":true,"created":{"platform":"%1","version":%2}})")
        .arg(QMProductBundleIdentifier().replace(QLatin1Char('/'), QStringLiteral("\\/")))
        .arg(QMProductBuildNumberAsInteger());
}

// Builds attributes in which only the line is set. Leaving out the identifier gives a line without
// one, which is what a line object with a missing or null identifier decodes to.
Attributes lineAttributes(const LineType& type, std::optional<QString> identifier = std::nullopt)
{
    Attributes attributes;
    attributes.line = Line(type, std::move(identifier));
    return attributes;
}

// Each text must fail as a whole: no partial document, one log line from document() and a
// cannotDecode error from decode(). The rows cover broken JSON, a wrong root, wrong contents and
// wrong types inside the metadata.
TEST(QMRichTextJSONDocument, texts_that_do_not_decode_give_no_document_and_one_log_line)
{
    // Some rows sit close to accepted input. Keys are case-sensitive, so "Contents" is a missing
    // member. A version of 1.5 is refused, while 1.0 is accepted as the whole number 1. A null
    // meta is accepted elsewhere in these tests, but an array or true in its place is not. One
    // node that is no object, such as 1 or null, spoils the entire contents array.
    const char* cases[] = {
        "   ",
        "not json",
        "{}",
        "[]",
        "\"contents\"",
        R"({"Contents":[]})",
        R"({"contents":null})",
        R"({"contents":{}})",
        R"({"contents":"[]"})",
        R"({"contents":[{"text":"a"},1]})",
        R"({"contents":[null]})",
        R"({"contents":[],"meta":{"version":"1"}})",
        R"({"contents":[],"meta":{"version":1.5}})",
        R"({"contents":[],"meta":{"small-lines-removed":"true"}})",
        R"({"contents":[],"meta":{"small-lines-removed":1}})",
        R"({"contents":[],"meta":[]})",
        R"({"contents":[],"meta":true})",
        R"({"contents":[],"meta":{"created":"quillmark"}})",
        R"({"contents":[],"meta":{"created":{"platform":7}}})",
        R"({"contents":[],"meta":{"created":{"version":1.5}}})",
        R"({"contents":[],"meta":{"created":{"version":"12"}}})",
        R"({"contents":[]} trailing)",
    };
    for (const char* text : cases) {
        // A new capture for each text keeps the count of messages per text, so one case cannot
        // hide or add to the messages of another.
        storeside::LogCapture log;
        EXPECT_FALSE(QMRichTextJSONDocument::document(QString::fromUtf8(text)).has_value()) << text;
        // The messages are taken before decode() runs on the same text, so the count covers the
        // call to document() alone.
        const QStringList messages = log.messages();
        ASSERT_EQ(messages.size(), 1) << text;
        EXPECT_TRUE(messages.first().startsWith(bodytest::kDecodingError)) << messages.first().toStdString();
        // A message longer than the fixed prefix must carry some detail about what went wrong.
        EXPECT_GT(messages.first().size(), bodytest::kDecodingError.size()) << text;
        // decode() hands the failure back as a result, where document() reduces it to an empty
        // optional and a log line. Both entry points are held to the same set of texts.
        const QMResult<QMRichTextJSONDocument> decoded = QMRichTextJSONDocument::decode(QString::fromUtf8(text));
        ASSERT_FALSE(decoded.ok()) << text;
        EXPECT_EQ(
            QMEditorRichTextSerializationErrorCase(decoded.error()), QMEditorRichTextSerializationError::cannotDecode);
    }
}

// Empty text counts as no document at all and not as a broken one, so it stays out of the log. A
// null string and an empty string are treated alike, whereas a text of three spaces is a decoding
// error in the test above.
TEST(QMRichTextJSONDocument, empty_text_gives_no_document_and_logs_nothing)
{
    storeside::LogCapture log;
    EXPECT_FALSE(QMRichTextJSONDocument::document(QString()).has_value());
    EXPECT_FALSE(QMRichTextJSONDocument::document(QStringLiteral("")).has_value());
    EXPECT_TRUE(log.messages().isEmpty());
}

// One text with the metadata it should decode to and the text it should encode to. An empty meta
// field means that the document has no metadata, which is not the same as metadata whose fields
// are all unset. writtenBack differs from json where keys are reordered, null or unknown.
struct RoundTripCase {
    const char* name;
    const char* json;
    std::optional<Meta> meta;
    const char* writtenBack;
};

class QMRichTextJSONDocumentRoundTrip : public ::testing::TestWithParam<RoundTripCase> { };

// Reading must not fill in current metadata. An old document would otherwise come back marked as
// if a current writer had made it, and the clean-up chosen from the metadata would change.
TEST_P(QMRichTextJSONDocumentRoundTrip, keeps_the_metadata_as_read)
{
    const RoundTripCase& c = GetParam();
    storeside::LogCapture log;
    const std::optional<QMRichTextJSONDocument> document = QMRichTextJSONDocument::document(QString::fromUtf8(c.json));
    ASSERT_TRUE(document.has_value());
    EXPECT_TRUE(document->contents.isEmpty());
    EXPECT_EQ(document->meta, c.meta);
    // The encoded text is compared exactly, so the order of keys is part of what is tested.
    EXPECT_EQ(document->jsonString(), QString::fromUtf8(c.writtenBack));
    EXPECT_TRUE(log.messages().isEmpty());
}

// Names all three fields at every use, so a row in the table shows which ones are expected to be
// unset.
Meta meta(std::optional<qint64> version, std::optional<bool> smallLinesRemoved, std::optional<Created> created)
{
    return Meta { version, smallLinesRemoved, created };
}

// A null meta reads as none and is not written, but an empty one stays {}. Null fields inside it
// are dropped on writing, and so are unknown keys in the root, in meta and in created. Known keys
// come out in one fixed order whatever order they had, and 1.0 is written as 1. The lambda at the
// end turns each row's name into the test's name, so names must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, QMRichTextJSONDocumentRoundTrip,
    ::testing::Values(RoundTripCase { "no_meta", R"({"contents":[]})", std::nullopt, R"({"contents":[]})" },
        RoundTripCase { "null_meta", R"({"meta":null,"contents":[]})", std::nullopt, R"({"contents":[]})" },
        RoundTripCase { "empty_meta", R"({"contents":[],"meta":{}})", meta(std::nullopt, std::nullopt, std::nullopt),
            R"({"contents":[],"meta":{}})" },
        RoundTripCase { "null_meta_fields",
            R"({"contents":[],"meta":{"version":null,"small-lines-removed":null,"created":null}})",
            meta(std::nullopt, std::nullopt, std::nullopt), R"({"contents":[],"meta":{}})" },
        RoundTripCase { "small_lines_only", R"({"contents":[],"meta":{"small-lines-removed":false}})",
            meta(std::nullopt, false, std::nullopt), R"({"contents":[],"meta":{"small-lines-removed":false}})" },
        RoundTripCase { "empty_created", R"({"contents":[],"meta":{"created":{}}})",
            meta(std::nullopt, std::nullopt, Created {}), R"({"contents":[],"meta":{"created":{}}})" },
        RoundTripCase { "full_meta_in_another_key_order",
            R"({"meta":{"created":{"version":1234,"platform":"com.example.writer"},"small-lines-removed":true,"version":1},"contents":[]})",
            meta(1, true, Created { QStringLiteral("com.example.writer"), 1234 }),
            R"({"contents":[],"meta":{"version":1,"small-lines-removed":true,"created":{"platform":"com.example.writer","version":1234}}})" },
        RoundTripCase { "unknown_keys_at_every_level",
            R"({"contents":[],"format":"x","meta":{"version":2,"extra":[1],"created":{"platform":"p","os":"linux"}}})",
            meta(2, std::nullopt, Created { QStringLiteral("p"), std::nullopt }),
            R"({"contents":[],"meta":{"version":2,"created":{"platform":"p"}}})" },
        RoundTripCase { "whole_numbers_with_fraction_part", R"({"contents":[],"meta":{"version":1.0}})",
            meta(1, std::nullopt, std::nullopt), R"({"contents":[],"meta":{"version":1}})" }),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

// Metadata is added when a document is made in the program, by whichever route, and not when it is
// encoded. That is why a document read without metadata can be written back without it.
TEST(QMRichTextJSONDocument, new_documents_carry_the_current_metadata)
{
    const Meta current = Meta::current();
    EXPECT_EQ(current.version, 1);
    EXPECT_EQ(current.smallLinesRemoved, true);
    // created is optional, so it must be known to hold a value before its platform and version are
    // read.
    ASSERT_TRUE(current.created.has_value());
    EXPECT_EQ(current.created->platform, QMProductBundleIdentifier());
    EXPECT_EQ(current.created->version, QMProductBuildNumberAsInteger());

    // The helper gives the value of meta only. The key is written here, and the last character
    // closes the root object.
    const QString emptyWithMeta = QStringLiteral(R"({"contents":[],"meta":)") + currentMetaJSON() + QLatin1Char('}');
    // Three ways to make an empty document, the named function, the default constructor and an
    // empty node list, must all encode to the same text with metadata.
    EXPECT_EQ(QMRichTextJSONDocument::emptyDocument().jsonString(), emptyWithMeta);
    EXPECT_EQ(QMRichTextJSONDocument().jsonString(), emptyWithMeta);
    EXPECT_EQ(QMRichTextJSONDocument(QList<Node> {}).jsonString(), emptyWithMeta);

    const QList<Node> nodes { Node::text(QStringLiteral("Hello")) };
    const QString helloWithMeta
        = QStringLiteral(R"({"contents":[{"text":"Hello"}],"meta":)") + currentMetaJSON() + QLatin1Char('}');
    // The constructor and the document() overload for node lists are interchangeable. The last
    // check compares the two documents themselves and not just their encoded text.
    EXPECT_EQ(QMRichTextJSONDocument(nodes).jsonString(), helloWithMeta);
    EXPECT_EQ(QMRichTextJSONDocument::document(nodes).jsonString(), helloWithMeta);
    EXPECT_EQ(QMRichTextJSONDocument::document(nodes), QMRichTextJSONDocument(nodes));
}

// Equality takes in the metadata down to the platform inside created. Two documents with the same
// text but different writers are therefore different.
TEST(QMRichTextJSONDocument, documents_differing_only_in_metadata_are_not_equal)
{
    const char* base = R"({"contents":[{"text":"a"}],"meta":{"version":1,"created":{"platform":"%1","version":5}}})";
    const auto read = [base](const char* platform) {
        return *QMRichTextJSONDocument::document(QString::fromUtf8(base).arg(QLatin1String(platform)));
    };
    // Two separate decodes of one text must be equal. Without this check the inequalities below
    // would also pass if no two documents ever compared equal.
    EXPECT_EQ(read("one"), read("one"));
    EXPECT_NE(read("one"), read("two"));
    QMRichTextJSONDocument withoutMeta = read("one");
    // Removing the metadata altogether must also count as a difference, not just a changed value
    // within it.
    withoutMeta.meta.reset();
    EXPECT_NE(read("one"), withoutMeta);
    // Starts again from a fresh copy with its metadata intact, so the text is the only thing that
    // differs.
    QMRichTextJSONDocument otherText = read("one");
    otherText.contents = { Node::text(QStringLiteral("b")) };
    EXPECT_NE(read("one"), otherText);
}

// The input mixes both spellings: the link is escaped, the text and the preview address are not.
// All three hold plain slashes in memory and all three are written with \/, so the spelling in the
// input has no effect on the output.
TEST(QMRichTextJSONDocument, slashes_are_written_escaped_and_read_plain)
{
    const std::optional<QMRichTextJSONDocument> document = QMRichTextJSONDocument::document(
        QStringLiteral(R"({"contents":[{"text":"a/b","attributes":{"linkURL":"quillmark-moment:\/\/P1"}},)"
                       R"({"embeddedObjects":[{"type":"preview","url":"https://example.com/x/y"}]}]})"));
    ASSERT_TRUE(document.has_value());
    ASSERT_EQ(document->contents.size(), 2);
    EXPECT_EQ(document->contents[0].text(), QStringLiteral("a/b"));
    EXPECT_EQ(document->contents[0].attributes()->linkURL, QStringLiteral("quillmark-moment://P1"));
    EXPECT_EQ(document->contents[1].embeddedObjects().first().url, QStringLiteral("https://example.com/x/y"));
    // Nothing is added after contents, since this document was read without metadata.
    EXPECT_EQ(document->jsonString(),
        QStringLiteral(R"({"contents":[{"text":"a\/b","attributes":{"linkURL":"quillmark-moment:\/\/P1"}},)"
                       R"({"embeddedObjects":[{"type":"preview","url":"https:\/\/example.com\/x\/y"}]}]})"));
}

// A body with every node kind as another client writes it (key order of its
// own), and the exact text this system writes back.
TEST(QMRichTextJSONDocument, every_node_kind_reads_and_is_written_back_exactly)
{
    const QString stored = QString::fromUtf8(
        R"({"meta":{"small-lines-removed":true,"version":1},"contents":[)"
        R"({"attributes":{"line":{"header":1,"identifier":"H"}},"text":"Trip \u00e9t\u00e9 \ud83c\udf1e\n"},)"
        R"({"text":"Plain and "},)"
        R"({"text":"marked","attributes":{"highlightedColor":"ffff00ff","bold":true,"italic":false}},)"
        R"({"text":"\n"},)"
        R"({"embeddedObjects":[{"identifier":"P1","type":"photo"},{"type":"audio","identifier":"A1"},)"
        R"({"type":"video","identifier":"V1"},{"type":"pdfAttachment","identifier":"D1"}]},)"
        R"J({"embeddedObjects":[{"type":"externalAudio","url":"[song](https://music.example/1)","attributes":{"site":"music"}},)J"
        R"({"type":"externalVideo","url":"https://video.example/2"},{"type":"markdown","contents":"```\nx = 1\n```"},)"
        R"({"type":"entryLink","entryID":"0123456789ABCDEF0123456789ABCDEF"},{"type":"horizontalRuleLine"},)"
        R"({"type":"preview","url":"https://example.com"}]},)"
        R"({"text":"one\n","attributes":{"line":{"listStyle":"numbered","listIndex":1,"indentLevel":1,"identifier":"N1"}}},)"
        R"({"text":"todo\n","attributes":{"line":{"listStyle":"checkbox","checked":true,"indentLevel":2,"identifier":null}}},)"
        R"({"text":"dot\n","attributes":{"line":{"listStyle":"bulleted","indentLevel":1}}},)"
        R"({"text":"said\n","attributes":{"line":{"quote":true,"indentLevel":1}}},)"
        R"({"text":"code\n","attributes":{"line":{"codeBlock":true},"inlineCode":true}},)"
        R"({"text":"link","attributes":{"autolink":true,"linkURL":"https://example.com","strikethrough":true,"cursorPlacement":true}}]})");

    const std::optional<QMRichTextJSONDocument> document = QMRichTextJSONDocument::document(stored);
    ASSERT_TRUE(document.has_value());
    // Ten text nodes and two groups, the groups at 4 and 5. The indexes below depend on this, so
    // the check is fatal.
    ASSERT_EQ(document->contents.size(), 12);

    EXPECT_EQ(document->contents[0],
        Node::text(QStringLiteral("Trip été ") + QString::fromUtf8("\xF0\x9F\x8C\x9E") + QStringLiteral("\n"),
            lineAttributes(LineType::header(1), QStringLiteral("H"))));
    Attributes marked;
    marked.highlightedColor = QStringLiteral("ffff00ff");
    marked.bold = true;
    // An italic of false is kept apart from an unset italic. Leaving this assignment out would
    // make the comparison fail.
    marked.italic = false;
    EXPECT_EQ(document->contents[2], Node::text(QStringLiteral("marked"), marked));
    EXPECT_EQ(document->contents[3], Node::text(QStringLiteral("\n")));
    // A reference into the document's own list, valid because the document is const and lives
    // until the end of the test.
    const QList<Object>& attachments = document->contents[4].embeddedObjects();
    ASSERT_EQ(attachments.size(), 4);
    EXPECT_EQ(attachments[0].type, ObjectType::photo);
    EXPECT_EQ(attachments[0].identifier, QStringLiteral("P1"));
    EXPECT_EQ(attachments[3].type, ObjectType::pdfAttachment);
    const QList<Object>& others = document->contents[5].embeddedObjects();
    ASSERT_EQ(others.size(), 6);
    // An object's custom attributes are held as JSON values, so the expected string is wrapped as
    // one too.
    EXPECT_EQ(others[0].attributes->value(QStringLiteral("site")), JSONValue::string(QStringLiteral("music")));
    EXPECT_EQ(others[2].contents, QStringLiteral("```\nx = 1\n```"));
    EXPECT_EQ(others[3].entryID, QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    // The two numbers mean different things: the 1 within numbered is the list index, the one
    // after it the indent level.
    EXPECT_EQ(document->contents[6],
        Node::text(
            QStringLiteral("one\n"), lineAttributes(LineType::list(ListStyle::numbered(1), 1), QStringLiteral("N1"))));
    // This line was stored with "identifier":null and must equal a line made without any
    // identifier.
    EXPECT_EQ(document->contents[7],
        Node::text(QStringLiteral("todo\n"), lineAttributes(LineType::list(ListStyle::checkbox(true), 2))));
    EXPECT_EQ(document->contents[9], Node::text(QStringLiteral("said\n"), lineAttributes(LineType::quote(1))));

    const QString expected = QString::fromUtf8(
        R"({"contents":[)"
        R"({"text":"Trip été 🌞\n","attributes":{"line":{"identifier":"H","header":1}}},)"
        R"({"text":"Plain and "},)"
        R"({"text":"marked","attributes":{"italic":false,"bold":true,"highlightedColor":"ffff00ff"}},)"
        R"({"text":"\n"},)"
        R"({"embeddedObjects":[{"type":"photo","identifier":"P1"},{"type":"audio","identifier":"A1"},)"
        R"({"type":"video","identifier":"V1"},{"type":"pdfAttachment","identifier":"D1"}]},)"
        R"J({"embeddedObjects":[{"type":"externalAudio","attributes":{"site":"music"},"url":"[song](https:\/\/music.example\/1)"},)J"
        R"({"type":"externalVideo","url":"https:\/\/video.example\/2"},{"type":"markdown","contents":"```\nx = 1\n```"},)"
        R"({"type":"entryLink","entryID":"0123456789ABCDEF0123456789ABCDEF"},{"type":"horizontalRuleLine"},)"
        R"({"type":"preview","url":"https:\/\/example.com"}]},)"
        R"({"text":"one\n","attributes":{"line":{"identifier":"N1","indentLevel":1,"listStyle":"numbered","listIndex":1}}},)"
        R"({"text":"todo\n","attributes":{"line":{"identifier":null,"indentLevel":2,"listStyle":"checkbox","checked":true}}},)"
        R"({"text":"dot\n","attributes":{"line":{"identifier":null,"indentLevel":1,"listStyle":"bulleted"}}},)"
        R"({"text":"said\n","attributes":{"line":{"identifier":null,"indentLevel":1,"quote":true}}},)"
        R"({"text":"code\n","attributes":{"line":{"identifier":null,"codeBlock":true},"inlineCode":true}},)"
        R"({"text":"link","attributes":{"strikethrough":true,"autolink":true,"linkURL":"https:\/\/example.com","cursorPlacement":true}}],)"
        R"("meta":{"version":1,"small-lines-removed":true}})");
    EXPECT_EQ(document->jsonString(), expected);
    // Reading the written text must give the same document again, so the normalised form loses
    // nothing of what was decoded.
    EXPECT_EQ(QMRichTextJSONDocument::document(expected), document);
}

// A single unreadable object or attribute must not take its neighbours with it.
TEST(QMRichTextJSONDocument, one_bad_object_or_attribute_loses_only_itself)
{
    storeside::LogCapture log;
    const std::optional<QMRichTextJSONDocument> document = QMRichTextJSONDocument::document(QStringLiteral(
        R"({"contents":[{"embeddedObjects":[{"type":"photo","identifier":"P1"},{"type":"sticker","identifier":"S"},)"
        R"({"type":"video","identifier":"V1"}]},)"
        R"({"text":"Title\n","attributes":{"bold":1,"line":{"header":2}}}]})"));
    ASSERT_TRUE(document.has_value());
    ASSERT_EQ(document->contents.size(), 2);
    const QList<Object>& objects = document->contents[0].embeddedObjects();
    // The unknown "sticker" stood between the photo and the video, so both neighbours must remain
    // and close up in their old order.
    ASSERT_EQ(objects.size(), 2);
    EXPECT_EQ(objects[0].identifier, QStringLiteral("P1"));
    EXPECT_EQ(objects[1].identifier, QStringLiteral("V1"));
    // bold was the number 1, not a boolean, and is expected to be unset rather than read as true.
    // The line beside it in the same attributes object is kept.
    EXPECT_EQ(document->contents[1], Node::text(QStringLiteral("Title\n"), lineAttributes(LineType::header(2))));
    // Dropping a single object or attribute is silent, unlike a failed decode, which logs one
    // line.
    EXPECT_TRUE(log.messages().isEmpty());
}

// Only the last node decides. White space counts as text content, but an empty string does not,
// and the search does not go back from an empty last node to the "a" before it. A group at the end
// gives false, whether or not it holds objects.
TEST(QMRichTextJSONDocument, ends_with_text_content)
{
    struct Case {
        QList<Node> nodes;
        bool expected;
    };
    const Case cases[] = {
        { {}, false },
        { { Node::text(QStringLiteral("a")) }, true },
        { { Node::text(QStringLiteral(" ")) }, true },
        { { Node::text(QStringLiteral("\n")) }, true },
        { { Node::text(QStringLiteral("a")), Node::text(QString()) }, false },
        { { Node::text(QStringLiteral("a")), Node::embeddedContent({ Object(ObjectType::photo) }) }, false },
        { { Node::embeddedContent({}) }, false },
    };
    // The rows have no names, so the failure message gives the row's index, counted from 0.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(QMRichTextJSONDocument(cases[i].nodes).endsWithTextContent(), cases[i].expected) << "case " << i;
}

// Unlike the previous check, this one looks backwards past groups and blank text until it meets a
// text node with visible characters. That node's line type gives the answer, and if there is no
// such node the answer is false.
TEST(QMRichTextJSONDocument, ends_with_list_line)
{
    // All three list styles count as list lines. The nodes use different indent levels, 1 and 3,
    // which must make no difference.
    const Node bullet = Node::text(QStringLiteral("item\n"), lineAttributes(LineType::list(ListStyle::bulleted(), 1)));
    const Node numbered
        = Node::text(QStringLiteral("two\n"), lineAttributes(LineType::list(ListStyle::numbered(2), 3)));
    const Node checkbox
        = Node::text(QStringLiteral("do\n"), lineAttributes(LineType::list(ListStyle::checkbox(true), 1)));
    const Node heading = Node::text(QStringLiteral("Title\n"), lineAttributes(LineType::header(1)));
    // A quote also has an indent level, as list lines do, but it must not be taken for one.
    const Node quote = Node::text(QStringLiteral("said\n"), lineAttributes(LineType::quote(1)));
    const Node plain = Node::text(QStringLiteral("plain"));
    // Blank runs, even with a list line of their own, are skipped.
    const Node blankListLine
        = Node::text(QStringLiteral(" \n\t\u2028"), lineAttributes(LineType::list(ListStyle::bulleted(), 1)));
    const Node blank = Node::text(QStringLiteral("\n  \n"));
    const Node group = Node::embeddedContent({ Object(ObjectType::photo) });
    struct Case {
        QList<Node> nodes;
        bool expected;
    };
    // In the row with the bullet followed by a group, blank text and an empty string, all three
    // are passed over and the bullet gives true. In the row with the heading, the blank list line
    // is passed over in the same way and the heading gives false, although a list line came last.
    // The final row has attributes but no line in them, which is also false.
    const Case cases[] = {
        { {}, false },
        { { bullet }, true },
        { { numbered }, true },
        { { checkbox }, true },
        { { heading }, false },
        { { quote }, false },
        { { plain }, false },
        { { bullet, group, blank, Node::text(QString()) }, true },
        { { heading, blankListLine }, false },
        { { bullet, plain }, false },
        { { blank, group }, false },
        { { Node::text(QStringLiteral("x"), Attributes()) }, false },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(QMRichTextJSONDocument(cases[i].nodes).endsWithListLineNodeType(), cases[i].expected) << "case " << i;
}

} // namespace
