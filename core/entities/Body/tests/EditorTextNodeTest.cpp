// Node objects of rich-text JSON documents, read and written. Every fixture
// is written by hand in the stored format.

#include "core/entities/Body/EditorTextNode.h"
#include "core/entities/Body/QMRichTextJSONDocument.h"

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

// The fixture has to be valid JSON, because nlohmann's parse throws on malformed text and gtest
// then fails the test. An empty result therefore comes from fromJSON refusing a well-formed value,
// not from a slip in the fixture.
std::optional<Node> readNode(const char* json)
{
    return Node::fromJSON(nlohmann::json::parse(json));
}

// dump() without arguments writes no spaces or line breaks and keeps the key order that toJSON
// produced. The expected strings are compared as text, so key order is part of what is checked
// here.
std::string nodeJSON(const Node& node)
{
    return node.toJSON().dump();
}

// Every other attribute stays unset, which is not the same as false: an unset attribute is left
// out of the JSON, while a false one is written.
Attributes boldOnly()
{
    Attributes attributes;
    attributes.bold = true;
    return attributes;
}

// Leaves contents, attributes, url and entryID unset, so comparing a read object with this one
// also shows that reading filled in nothing beyond the identifier.
Object photoObject(const QString& identifier)
{
    Object object(ObjectType::photo);
    object.identifier = identifier;
    return object;
}

// One row of the table: json is read and compared with expected, then written and compared with
// writtenBack. The written text is a field of its own because reading can drop or default values,
// so {} comes back as {"text":""}. The name ends up in the gtest name, so it must be unique in its
// table and hold just letters, digits and underscores.
struct NodeCase {
    const char* name;
    const char* json;
    Node expected;
    const char* writtenBack;
};

class EditorTextNodeReading : public ::testing::TestWithParam<NodeCase> { };

// The two comparisons cover different things: equality covers the values in memory, the string
// covers which keys are written and in what order. The assertion has to come first, since
// dereferencing an empty optional is undefined.
TEST_P(EditorTextNodeReading, reads_the_node_and_writes_it_back)
{
    const NodeCase& c = GetParam();
    const std::optional<Node> node = readNode(c.json);
    ASSERT_TRUE(node.has_value());
    EXPECT_EQ(*node, c.expected);
    EXPECT_EQ(nodeJSON(*node), c.writtenBack);
}

Attributes italicOnly()
{
    Attributes attributes;
    attributes.italic = true;
    return attributes;
}

// What has to remain of the attributes when their line cannot be read: line is unset and its two
// neighbours keep their values.
Attributes boldWithoutLine()
{
    Attributes attributes;
    attributes.bold = true;
    attributes.linkURL = QStringLiteral("https://example.com/a");
    return attributes;
}

// Matches a fixture that gives four fields as null beside a real url; a null counts the same as a
// key that is not there.
Object nullFieldsPreview()
{
    Object object(ObjectType::preview);
    object.url = QStringLiteral("https://example.com");
    return object;
}

// In these rows a node is a group when it has no text and embeddedObjects is an array; otherwise
// it is a text node, empty where text is absent or not a string. An object under embeddedObjects
// thus reads as {"text":""}. Bad values are dropped at the smallest level: one attribute, the
// line, one object of a group. Absent and empty attributes stay distinct, both in memory and in
// writing. The lambda at the end names each test after its row, where gtest would otherwise use
// the index.
INSTANTIATE_TEST_SUITE_P(Cases, EditorTextNodeReading,
    ::testing::Values(NodeCase { "no_keys", "{}", Node::text(QString()), R"({"text":""})" },
        NodeCase { "attributes_without_text", R"({"attributes":{"bold":true}})", Node::text(QString(), boldOnly()),
            R"({"text":"","attributes":{"bold":true}})" },
        NodeCase { "text_wins_over_embedded_objects",
            R"({"text":"a\n","embeddedObjects":[{"type":"photo","identifier":"P1"}]})",
            Node::text(QStringLiteral("a\n")), R"({"text":"a\n"})" },
        NodeCase { "text_that_is_not_a_string", R"({"text":5})", Node::text(QString()), R"({"text":""})" },
        NodeCase { "null_attributes_are_absent", R"({"text":"x","attributes":null})", Node::text(QStringLiteral("x")),
            R"({"text":"x"})" },
        NodeCase { "attributes_that_are_not_an_object", R"({"text":"x","attributes":"bold"})",
            Node::text(QStringLiteral("x")), R"({"text":"x"})" },
        NodeCase { "empty_attributes_stay_present", R"({"text":"x","attributes":{}})",
            Node::text(QStringLiteral("x"), Attributes()), R"({"text":"x","attributes":{}})" },
        NodeCase { "null_attribute_values_are_absent", R"({"text":"x","attributes":{"bold":null,"italic":true}})",
            Node::text(QStringLiteral("x"), italicOnly()), R"({"text":"x","attributes":{"italic":true}})" },
        // One wrongly typed attribute loses only itself.
        NodeCase { "wrongly_typed_attribute_drops_only_itself",
            R"({"text":"Hi","attributes":{"bold":"yes","italic":true}})",
            Node::text(QStringLiteral("Hi"), italicOnly()), R"({"text":"Hi","attributes":{"italic":true}})" },
        NodeCase { "unreadable_line_drops_only_the_line",
            R"({"text":"Hi","attributes":{"line":{"header":"2"},"bold":true,"linkURL":"https://example.com/a"}})",
            Node::text(QStringLiteral("Hi"), boldWithoutLine()),
            R"({"text":"Hi","attributes":{"bold":true,"linkURL":"https://example.com/a"}})" },
        NodeCase { "line_that_is_not_an_object", R"({"text":"Hi","attributes":{"line":true,"bold":true}})",
            Node::text(QStringLiteral("Hi"), boldOnly()), R"({"text":"Hi","attributes":{"bold":true}})" },
        NodeCase { "empty_embedded_group", R"({"embeddedObjects":[]})", Node::embeddedContent({}),
            R"({"embeddedObjects":[]})" },
        // One unreadable object loses only itself; the rest of its group stays.
        NodeCase { "unknown_object_type_drops_only_that_object",
            R"({"embeddedObjects":[{"type":"photo","identifier":"P1"},{"type":"hologram"},{"identifier":"P2"}]})",
            Node::embeddedContent({ photoObject(QStringLiteral("P1")) }),
            R"({"embeddedObjects":[{"type":"photo","identifier":"P1"}]})" },
        NodeCase { "wrongly_typed_object_field_drops_only_that_object",
            R"({"embeddedObjects":[{"type":"photo","identifier":5},"photo",{"type":"photo","identifier":"P3"}]})",
            Node::embeddedContent({ photoObject(QStringLiteral("P3")) }),
            R"({"embeddedObjects":[{"type":"photo","identifier":"P3"}]})" },
        NodeCase { "group_whose_every_object_fails_is_empty", R"({"embeddedObjects":[{"type":"Photo"}]})",
            Node::embeddedContent({}), R"({"embeddedObjects":[]})" },
        NodeCase { "null_object_fields_are_absent",
            R"({"embeddedObjects":[{"type":"preview","contents":null,"identifier":null,"attributes":null,"url":"https://example.com","entryID":null}]})",
            Node::embeddedContent({ nullFieldsPreview() }),
            R"({"embeddedObjects":[{"type":"preview","url":"https://example.com"}]})" },
        NodeCase { "embedded_objects_that_are_not_an_array", R"({"embeddedObjects":{"type":"photo"}})",
            Node::text(QString()), R"({"text":""})" }),
    [](const ::testing::TestParamInfo<NodeCase>& info) { return std::string(info.param.name); });

// The counterpart of the {} row above, which does read. All five texts are valid JSON, so the
// refusal comes from the kind of the root value and not from the parser.
TEST(EditorTextNode, node_reading_fails_only_for_a_value_that_is_not_an_object)
{
    for (const char* json : { "[]", "\"text\"", "3", "null", "true" })
        EXPECT_FALSE(readNode(json).has_value()) << json;
}

// An unknown key sits on each of three levels: colour in the node, underline in the attributes and
// align in the line. Reading and writing a document therefore loses such keys without failing.
TEST(EditorTextNode, unknown_keys_are_ignored_and_not_written)
{
    const std::optional<Node> node = readNode(
        R"({"text":"x","colour":"red","attributes":{"bold":true,"underline":true,"line":{"header":1,"align":"left"}}})");
    ASSERT_TRUE(node.has_value());
    // The line gains a key it did not have: a line without an identifier is written with
    // "identifier":null, whereas an unset attribute or object field is left out.
    EXPECT_EQ(nodeJSON(*node), R"({"text":"x","attributes":{"line":{"identifier":null,"header":1},"bold":true}})");
}

// The same scheme as NodeCase, for the line inside the attributes. Rows that cannot be read do not
// belong in this table, because its test asserts success; they have a test of their own below.
struct LineCase {
    const char* name;
    const char* json;
    Line expected;
    const char* writtenBack;
};

class EditorTextLineReading : public ::testing::TestWithParam<LineCase> { };

// Line::fromJSON answers a QMResult rather than an optional, so a refused row can print why. The
// streamed error() is evaluated just when the assertion fails, so it is not asked for on a
// successful result.
TEST_P(EditorTextLineReading, reads_the_line_and_writes_it_back)
{
    const LineCase& c = GetParam();
    const QMResult<Line> line = Line::fromJSON(nlohmann::json::parse(c.json));
    ASSERT_TRUE(line.ok()) << line.error().description().toStdString();
    EXPECT_EQ(*line, c.expected);
    EXPECT_EQ(line->toJSON().dump(), c.writtenBack);
}

// The rows fix which key decides the kind of a line: listStyle first, then a true quote, then
// codeBlock, then header. With quote and codeBlock both true and indentLevel 2, the result is
// quote(2) and codeBlock is not written back. Defaults for lists are indentLevel 1, listIndex 1
// and checked false, and a value of the wrong type counts as absent, so an indentLevel of "2"
// gives 1. A header of 2.0 reads as 2.
INSTANTIATE_TEST_SUITE_P(Cases, EditorTextLineReading,
    ::testing::Values(
        LineCase { "numbered_defaults", R"({"listStyle":"numbered"})", Line(LineType::list(ListStyle::numbered(1), 1)),
            R"({"identifier":null,"indentLevel":1,"listStyle":"numbered","listIndex":1})" },
        LineCase { "numbered_full", R"({"listIndex":7,"listStyle":"numbered","indentLevel":3,"identifier":"L-7"})",
            Line(LineType::list(ListStyle::numbered(7), 3), QStringLiteral("L-7")),
            R"({"identifier":"L-7","indentLevel":3,"listStyle":"numbered","listIndex":7})" },
        LineCase { "checked_checkbox", R"({"identifier":"c","listStyle":"checkbox","checked":true,"indentLevel":2})",
            Line(LineType::list(ListStyle::checkbox(true), 2), QStringLiteral("c")),
            R"({"identifier":"c","indentLevel":2,"listStyle":"checkbox","checked":true})" },
        LineCase { "checkbox_without_checked", R"({"listStyle":"checkbox","checked":"yes"})",
            Line(LineType::list(ListStyle::checkbox(false), 1)),
            R"({"identifier":null,"indentLevel":1,"listStyle":"checkbox","checked":false})" },
        LineCase { "bulleted_with_wrong_types_ignored",
            R"({"identifier":5,"indentLevel":"2","listStyle":"bulleted","listIndex":"x"})",
            Line(LineType::list(ListStyle::bulleted(), 1)),
            R"({"identifier":null,"indentLevel":1,"listStyle":"bulleted"})" },
        LineCase { "list_wins_over_quote", R"({"listStyle":"bulleted","quote":true,"indentLevel":2})",
            Line(LineType::list(ListStyle::bulleted(), 2)),
            R"({"identifier":null,"indentLevel":2,"listStyle":"bulleted"})" },
        LineCase { "quote_wins_over_code_block", R"({"quote":true,"codeBlock":true,"indentLevel":2})",
            Line(LineType::quote(2)), R"({"identifier":null,"indentLevel":2,"quote":true})" },
        LineCase { "false_quote_falls_to_header", R"({"quote":false,"header":2})", Line(LineType::header(2)),
            R"({"identifier":null,"header":2})" },
        LineCase { "code_block_wins_over_header", R"({"codeBlock":true,"header":3,"identifier":"cb"})",
            Line(LineType::codeBlock(), QStringLiteral("cb")), R"({"identifier":"cb","codeBlock":true})" },
        LineCase { "plain_line", R"({"identifier":"p","header":0})", Line(LineType::header(0), QStringLiteral("p")),
            R"({"identifier":"p","header":0})" },
        LineCase { "whole_number_with_fraction_part", R"({"header":2.0})", Line(LineType::header(2)),
            R"({"identifier":null,"header":2})" }),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// A line fails as a whole when its kind cannot be settled. An unknown listStyle fails at once,
// even with a usable header beside it. Without another kind the header has to be a whole number:
// "2" and 1.5 are refused, and so is a line that holds just an identifier.
TEST(EditorTextNode, unreadable_lines_fail_with_cannot_decode_and_log_why)
{
    struct Case {
        const char* json;
        QString message;
    };
    const Case cases[] = {
        { R"({"listStyle":"dotted","header":1})", QStringLiteral("Was unable to decode a list type: dotted") },
        { R"({"header":"2"})", QStringLiteral("Was unable to decode a line node") },
        { R"({"header":1.5})", QStringLiteral("Was unable to decode a line node") },
        { R"({"identifier":"x"})", QStringLiteral("Was unable to decode a line node") },
    };
    for (const Case& c : cases) {
        // Made anew for each case and before the read, so the list compared below holds the
        // messages of this one line and nothing from earlier cases.
        storeside::LogCapture log;
        const QMResult<Line> line = Line::fromJSON(nlohmann::json::parse(c.json));
        ASSERT_FALSE(line.ok()) << c.json;
        EXPECT_EQ(
            QMEditorRichTextSerializationErrorCase(line.error()), QMEditorRichTextSerializationError::cannotDecode);
        // Comparing the whole list checks the count as well as the wording: one failed line logs
        // one message.
        EXPECT_EQ(log.messages(), QStringList { c.message }) << c.json;
    }
}

// Shows how the line failure above looks from the node: the error is not passed on, the line is
// left unset, and the log message is the one sign that something was dropped.
TEST(EditorTextNode, a_bad_list_style_keeps_the_text_and_its_other_attributes)
{
    storeside::LogCapture log;
    const std::optional<Node> node
        = readNode(R"({"text":"item\n","attributes":{"line":{"listStyle":"roman","indentLevel":1},"italic":true}})");
    ASSERT_TRUE(node.has_value());
    // The expected attributes have no line at all. The readable indentLevel of 1 is not kept,
    // because a line is taken or dropped whole.
    EXPECT_EQ(*node, Node::text(QStringLiteral("item\n"), italicOnly()));
    EXPECT_EQ(log.messages(), QStringList { QStringLiteral("Was unable to decode a list type: roman") });
}

// Fields set in an order other than the writing order.
Object fullObject()
{
    Object full(ObjectType::externalVideo);
    full.entryID = QStringLiteral("E");
    full.url = QStringLiteral("[clip](https://video.example/1)");
    // make answers a wrapped result and value() takes the object out of it, so the map given here
    // has to be one that converts.
    full.attributes
        = JSONObject::make(QVariantMap { { QStringLiteral("site"), QStringLiteral("video.example") } }).value();
    full.identifier = QStringLiteral("I");
    full.contents = QStringLiteral("C");
    return full;
}

// Sets every attribute that the expected text lists, so a change in the writing order shows up
// here.
TEST(EditorTextNode, every_field_is_written_in_order_and_only_when_present)
{
    Attributes all;
    all.line = Line(LineType::list(ListStyle::checkbox(false), 2), QStringLiteral("L1"));
    // False on purpose, as strikethrough is below: a value that was set is written even when it is
    // false, and just the unset ones are left out.
    all.italic = false;
    all.bold = true;
    all.highlightedColor = QStringLiteral("ff00ff");
    all.inlineCode = true;
    all.strikethrough = false;
    all.autolink = true;
    all.linkURL = QStringLiteral("https://example.com/x");
    all.cursorPlacement = true;
    EXPECT_EQ(nodeJSON(Node::text(QStringLiteral("Done"), all)),
        R"({"text":"Done","attributes":{"line":{"identifier":"L1","indentLevel":2,"listStyle":"checkbox","checked":false},)"
        R"("italic":false,"bold":true,"highlightedColor":"ff00ff","inlineCode":true,"strikethrough":false,)"
        R"("autolink":true,"linkURL":"https://example.com/x","cursorPlacement":true}})");

    // The second literal uses the delimiter J because its text contains a closing parenthesis
    // followed by a quote, right after the link. With the plain form the literal would end there
    // and the rest would not compile.
    EXPECT_EQ(fullObject().toJSON().dump(),
        R"({"type":"externalVideo","contents":"C","identifier":"I","attributes":{"site":"video.example"},)"
        R"J("url":"[clip](https://video.example/1)","entryID":"E"})J");
    // With no field set, the type is the one key that remains; no nulls are written for the
    // others, unlike the identifier of a line.
    EXPECT_EQ(Object(ObjectType::horizontalRuleLine).toJSON().dump(), R"({"type":"horizontalRuleLine"})");
}

// For each kind this checks three things: the type that is read, the text written back, and that
// the type's raw name leads back to the same type. A new kind needs a row here to be covered.
TEST(EditorTextNode, every_embedded_object_kind_reads_with_its_fields)
{
    struct Case {
        const char* json;
        ObjectType type;
    };
    // The attributes of the preview row are in alphabetical order for a reason. fromJSON receives
    // an nlohmann::json, which sorts object keys, so an order of their own would be lost before
    // reading and the comparison below would fail.
    const Case cases[] = {
        { R"({"type":"photo","identifier":"A"})", ObjectType::photo },
        { R"({"type":"audio","identifier":"A"})", ObjectType::audio },
        { R"({"type":"video","identifier":"A"})", ObjectType::video },
        { R"({"type":"pdfAttachment","identifier":"A"})", ObjectType::pdfAttachment },
        { R"({"type":"externalAudio","url":"https://a.example/s"})", ObjectType::externalAudio },
        { R"({"type":"externalVideo","url":"https://v.example/s"})", ObjectType::externalVideo },
        { R"({"type":"markdown","contents":"```\ncode\n```"})", ObjectType::markdown },
        { R"({"type":"entryLink","entryID":"0123456789ABCDEF0123456789ABCDEF"})", ObjectType::entryLink },
        { R"({"type":"horizontalRuleLine"})", ObjectType::horizontalRuleLine },
        { R"({"type":"preview","attributes":{"b":false,"f":1.5,"l":[1,"a"],"n":1,"o":{"k":"v"},"z":null},"url":"https://example.com/page"})",
            ObjectType::preview },
    };
    for (const Case& c : cases) {
        const std::optional<Object> object = Object::fromJSON(nlohmann::json::parse(c.json));
        ASSERT_TRUE(object.has_value()) << c.json;
        // The fixture is parsed a second time as ordered_json, which keeps the keys as typed.
        // Parsed as plain json it would come out sorted, with contents, for example, ahead of
        // type, and would not match the writing order.
        EXPECT_EQ(object->type, c.type) << c.json;
        // Written back unchanged: the fixtures list the keys in writing order.
        EXPECT_EQ(object->toJSON().dump(), nlohmann::ordered_json::parse(c.json).dump()) << c.json;
        EXPECT_EQ(Object::embeddedObjectType(Object::rawValue(c.type)), c.type);
    }
    // Type names match exactly, including case, so "Photo" and "externalaudio" are unknown, and so
    // is the empty string.
    for (const char* unknown : { "Photo", "image", "", "externalaudio" })
        EXPECT_FALSE(Object::embeddedObjectType(QString::fromLatin1(unknown)).has_value()) << unknown;
}

// Objects are stricter than text attributes: one field of the wrong type refuses the whole object,
// where a wrongly typed attribute loses just itself. This is why the group rows above lose a photo
// whose identifier is 5. A photo without any identifier is not among the refused ones, as an
// absent field is allowed.
TEST(EditorTextNode, objects_with_missing_or_bad_type_or_fields_do_not_read)
{
    for (const char* json : { R"({})", R"({"type":null})", R"({"type":3})", R"({"type":"link"})",
             R"({"type":"photo","identifier":["A"]})", R"({"type":"preview","url":1})",
             R"({"type":"markdown","contents":false})", R"({"type":"entryLink","entryID":{}})",
             R"({"type":"preview","attributes":"x"})", R"({"type":"preview","attributes":[1]})" })
        EXPECT_FALSE(Object::fromJSON(nlohmann::json::parse(json)).has_value()) << json;
}

TEST(EditorTextNode, kinds_and_factories)
{
    const Node group = Node::embeddedContent({ Object::markdown(QStringLiteral("# x")) });
    EXPECT_TRUE(group.hasEmbeddedObjects());
    // Has to be an assertion, since first() on an empty QList is not allowed and the checks below
    // would run into it.
    ASSERT_EQ(group.embeddedObjects().size(), 1);
    EXPECT_EQ(group.embeddedObjects().first().type, ObjectType::markdown);
    EXPECT_EQ(group.embeddedObjects().first().contents, QStringLiteral("# x"));
    EXPECT_EQ(group.embeddedObjects().first().identifier, std::nullopt);
    EXPECT_FALSE(Node::text(QStringLiteral("x")).hasEmbeddedObjects());
    // An empty text node and an empty group are different nodes.
    EXPECT_NE(Node::text(QString()), Node::embeddedContent({}));
    // The same difference that writing keeps: no attributes leaves the key out, while empty
    // attributes give "attributes":{}.
    EXPECT_NE(Node::text(QStringLiteral("x")), Node::text(QStringLiteral("x"), Attributes()));
}

// Going from a document's text to its nodes answers an empty list both for an empty text and for
// one whose contents is not an array, so a caller cannot tell these from a document without nodes.
TEST(EditorTextNode, node_list_of_a_document_text)
{
    storeside::LogCapture log;
    EXPECT_TRUE(Node::editorTextNodes(QString()).isEmpty());
    EXPECT_TRUE(Node::editorTextNodes(QStringLiteral("{\"contents\":7}")).isEmpty());
    const QList<Node> nodes = Node::editorTextNodes(
        QStringLiteral(R"({"contents":[{"text":"a"},{"embeddedObjects":[{"type":"photo","identifier":"P"}]}]})"));
    EXPECT_EQ(nodes,
        (QList<Node> { Node::text(QStringLiteral("a")), Node::embeddedContent({ photoObject(QStringLiteral("P")) }) }));
    // The three calls together log one message, so an empty list does not imply that something was
    // logged: two of the texts gave one.
    EXPECT_EQ(log.messages().size(), 1);
}

} // namespace
