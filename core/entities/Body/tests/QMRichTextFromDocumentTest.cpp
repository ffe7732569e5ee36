// Rich-text JSON documents built back into editor text.

#include "core/entities/Body/QMRichTextFromDocument.h"
#include "core/entities/Body/tests/BodyTestSupport.h"
#include "core/entities/Editor/tests/QMEditorTextFixture.h"

#include "core/entities/Body/QMEditorTextToNodes.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Editor/Styles/QMTextStylist.h"
#include "core/model/Model/QMUniversallyUniqueAttribute.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"

#include <QColor>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Metadata of a current writer: the alterer leaves such text alone.
const char* const currentMetaMember
    = R"("meta":{"version":1,"small-lines-removed":true,"created":{"platform":"t","version":1}})";

// Builds a whole document from the JSON text of its contents array, which is spliced in as it
// stands and so must be complete by itself. The meta argument is a full member, key included. A
// null pointer leaves the member out, so "[]" with nullptr gives {"contents":[]}, a document
// without metadata.
QMRichTextJSONDocument decodedDocument(const std::string& contents, const char* meta = currentMetaMember)
{
    std::string json = "{\"contents\":" + contents;
    if (meta)
        json += std::string(",") + meta;
    json += "}";
    // fromStdString reads the bytes as UTF-8, which lets tests pass emoji and accents through
    // std::string unchanged.
    const std::optional<QMRichTextJSONDocument> document
        = QMRichTextJSONDocument::document(QString::fromStdString(json));
    // EXPECT is used because the fatal ASSERT macros return without a value and so do not compile
    // in a function that returns one. After a failed decode the caller goes on with a default
    // document, and the printed JSON shows which text was at fault.
    EXPECT_TRUE(document) << json;
    return document.value_or(QMRichTextJSONDocument());
}

// Decodes and builds in one step. Without a limit the whole document is converted, and without a
// meta argument the text counts as coming from a current writer, so no blank lines are cleaned
// away and the expected strings can be read straight off the fixture.
std::shared_ptr<QMRichTextStorage> storageFrom(
    const std::string& contents, std::optional<qint64> limit = std::nullopt, const char* meta = currentMetaMember)
{
    return QMRichTextFromDocument::buildTextStorage(decodedDocument(contents, meta), limit);
}

// Looks up the embedded content at one position, counted in UTF-16 units. The result is null where
// the attribute is missing, as on the newlines around an object character, so tests check it
// before using it.
std::shared_ptr<const QMTextEmbeddedContent> embeddedContentAt(const platform::AttributedString& text, qsizetype index)
{
    return platform::attributeObject<QMTextEmbeddedContent>(text.attribute(QMTextAttributes::embeddedContent(), index));
}

// The five nodes hold one character each, so a string index is also the node's number: 0 has every
// attribute filled, 1 an empty attributes object, 2 no attributes, 3 an empty colour and 4 an
// unreadable colour and link beside a good bold.
TEST(QMRichTextFromDocument, text_node_attributes_become_editor_attributes)
{
    const auto storage
        = storageFrom(R"([{"text":"a","attributes":{"bold":false,"italic":true,"strikethrough":true,)"
                      R"("inlineCode":false,"autolink":true,"cursorPlacement":true,)"
                      R"("highlightedColor":"ffff00ff","linkURL":"https://example.com/a%20b"}},)"
                      R"({"text":"b","attributes":{}},{"text":"c"},)"
                      R"({"text":"d","attributes":{"highlightedColor":""}},)"
                      R"({"text":"e","attributes":{"highlightedColor":"zzzz","linkURL":"http://[bad","bold":true}}])");
    // A fatal check, because the indexes 0 to 4 used below are valid only if all five characters
    // arrived.
    ASSERT_EQ(storage->string(), QStringLiteral("abcde"));
    // False values stay present as false instead of being dropped, so bold and inlineCode must
    // appear here. The colour text is read as red, green, blue, alpha: "ffff00ff" gives 1, 1, 0,
    // 1, which is opaque yellow. The %20 in the link must survive in the URL.
    const platform::TextAttributes expected {
        { QMTextAttributes::bold(), false },
        { QMTextAttributes::italic(), true },
        { QMTextAttributes::strikethrough(), true },
        { QMTextAttributes::inlineCode(), false },
        { QMTextAttributes::autoLinkURL(), true },
        { QMTextAttributes::cursorPlacement(), true },
        { QMTextAttributes::highlighted(), QColor::fromRgbF(1, 1, 0, 1) },
        { QMTextAttributes::linkURL(), QUrl(QStringLiteral("https://example.com/a%20b")) },
    };
    // The full attribute sets are compared, so an attribute that the node did not ask for fails
    // the test just as a missing one does.
    EXPECT_TRUE(platform::textAttributesEqual(storage->attributesAt(0), expected));
    for (qsizetype index : { 1, 2, 3 })
        EXPECT_TRUE(storage->attributesAt(index).isEmpty()) << index;
    // An unreadable colour or link drops only itself.
    EXPECT_TRUE(platform::textAttributesEqual(storage->attributesAt(4), { { QMTextAttributes::bold(), true } }));
    // The storage comes back with its stylist still set to skip styling. Code that takes over a
    // built storage has to reckon with that state.
    EXPECT_TRUE(storage->stylist()->skipStyling());
}

// Each row pairs the JSON of one line object with the values its line style should have. Members
// that the JSON leaves out are expected as 0, false or no list style.
TEST(QMRichTextFromDocument, lines_become_line_styles)
{
    // The fields after line stand in the order in which createWithHeaderLevel takes them, so a row
    // can be read as that call's argument list without the identifier.
    struct Case {
        const char* line;
        qint64 header;
        QMTextLineListStyle list;
        qint64 number;
        bool checked;
        bool quoted;
        bool code;
        qint64 indent;
    };
    // In the numbered row listIndex 7 becomes the number and indentLevel 3 the indent, two
    // different values so that swapping them would show. The checkbox row needs both the checked
    // list style and the checked flag, since the two are passed separately.
    const Case cases[] = {
        { R"({"identifier":"X","header":2})", 2, QMTextLineListStyleNone, 0, false, false, false, 0 },
        { R"({"identifier":"X","indentLevel":2,"quote":true})", 0, QMTextLineListStyleNone, 0, false, true, false, 2 },
        { R"({"identifier":"X","codeBlock":true})", 0, QMTextLineListStyleNone, 0, false, false, true, 0 },
        { R"({"identifier":"X","indentLevel":1,"listStyle":"bulleted"})", 0, QMTextLineListStyleBullet, 0, false, false,
            false, 1 },
        { R"({"identifier":"X","indentLevel":3,"listStyle":"numbered","listIndex":7})", 0, QMTextLineListStyleNumbered,
            7, false, false, false, 3 },
        { R"({"identifier":"X","indentLevel":1,"listStyle":"checkbox","checked":true})", 0, QMTextLineListStyleChecked,
            0, true, false, false, 1 },
    };
    for (const Case& c : cases) {
        // The line object is set into a one-character node, so the style is looked up at index 0.
        const auto storage = storageFrom(std::string(R"([{"text":"x","attributes":{"line":)") + c.line + "}}]");
        const auto style
            = platform::attributeObject<QMTextLineStyle>(storage->attribute(QMTextAttributes::lineStyle(), 0));
        ASSERT_TRUE(style) << c.line;
        // The expected style gets the same identifier "X" as the JSON. No generated identifier is
        // involved, so a mismatch must come from the line's own values.
        const auto expected = QMTextLineStyle::createWithHeaderLevel(
            c.header, c.list, c.number, c.checked, c.quoted, c.code, c.indent, QStringLiteral("X"));
        EXPECT_TRUE(style->isEqual(*expected)) << c.line << " got " << style->description().toStdString();
    }
}

// One decoded document is built twice. The identifiers differ although the input is the same
// object, which shows that the missing identifier is filled in while building and not while
// decoding.
TEST(QMRichTextFromDocument, line_without_identifier_gets_a_fresh_one_each_build)
{
    const QMRichTextJSONDocument document
        = decodedDocument(R"([{"text":"x","attributes":{"line":{"indentLevel":1,"listStyle":"bulleted"}}}])");
    const auto first = platform::attributeObject<QMTextLineStyle>(
        QMRichTextFromDocument::buildTextStorage(document)->attribute(QMTextAttributes::lineStyle(), 0));
    const auto second = platform::attributeObject<QMTextLineStyle>(
        QMRichTextFromDocument::buildTextStorage(document)->attribute(QMTextAttributes::lineStyle(), 0));
    ASSERT_TRUE(first && second);
    // 36 is the length of a UUID written with hyphens and without braces: 8+4+4+4+12 digits make
    // 32, plus 4 hyphens.
    EXPECT_EQ(first->identifier().size(), 36);
    EXPECT_NE(first->identifier(), second->identifier());
}

// A group of objects turns into three characters, a newline, the object character and another
// newline, however many objects it holds. The photo and the video here share one embedded content.
TEST(QMRichTextFromDocument, group_becomes_the_placeholder)
{
    const auto storage = storageFrom(R"([{"text":"Before"},{"embeddedObjects":[{"type":"photo","identifier":"ABC1"},)"
                                     R"({"type":"video","identifier":"ABC2","attributes":{"caption":"Beach","n":3}}]},)"
                                     R"({"text":"After"}])");
    // "Before" fills positions 0 to 5, the leading newline is 6, the object character 7 and the
    // trailing newline 8, with "After" starting at 9. The indexes and ranges below rest on this
    // layout.
    EXPECT_EQ(storage->string(), QStringLiteral("Before\n") + bodytest::objectCharacter + QStringLiteral("\nAfter"));
    const auto content = embeddedContentAt(*storage, 7);
    ASSERT_TRUE(content);
    EXPECT_EQ(
        editortest::embeddedIdentifiers(*content), QStringList({ QStringLiteral("ABC1"), QStringLiteral("ABC2") }));
    // The link is put together from the object's type and identifier, so type video with ABC2
    // gives the path /video/ABC2.
    EXPECT_EQ(content->embeddedURLs().at(1)->url(), QUrl(QStringLiteral("quillmark-moment:/video/ABC2")));
    // Custom attributes keep their JSON types: the caption stays a string and the whole number 3
    // arrives as a qint64, not as a double or as text.
    EXPECT_EQ(content->embeddedURLs().at(1)->attributes(),
        (QVariantMap { { QStringLiteral("caption"), QStringLiteral("Beach") }, { QStringLiteral("n"), qint64(3) } }));
    // The content sits on the object character alone. The newline before it belongs to the atomic
    // unit but carries no embedded content.
    EXPECT_FALSE(embeddedContentAt(*storage, 6));
    // One atomic unit and one protection over exactly the three characters.
    platform::TextRange unit;
    // The lookup starts at 7, in the middle of the placeholder, and the out parameter receives the
    // range over which the attribute holds. A start of 6 and a length of 3 therefore prove that
    // both newlines are covered and the text on either side is not.
    EXPECT_TRUE(storage->attribute(QMTextAttributes::atomicUnit(), 7, &unit).isValid());
    EXPECT_EQ(unit.location, 6);
    EXPECT_EQ(unit.length, 3);
    platform::TextRange protectedRange;
    EXPECT_TRUE(storage->attribute(QMTextAttributes::protectedContent(), 7, &protectedRange).isValid());
    EXPECT_EQ(protectedRange.location, 6);
    EXPECT_EQ(protectedRange.length, 3);
}

TEST(QMRichTextFromDocument, objects_that_give_no_link_drop_only_themselves)
{
    // The unknown type and the number identifier are dropped while decoding;
    // the photo without identifier and the moment text that is no URL while
    // building.
    const auto storage
        = storageFrom(R"([{"embeddedObjects":[{"type":"photo","identifier":"A1"},{"type":"hologram"},)"
                      R"({"type":"photo","identifier":5},{"type":"photo"},{"type":"audio","identifier":"a b%"},)"
                      R"({"type":"photo","identifier":"B2"}]},)"
                      R"({"embeddedObjects":[{"type":"photo"},{"type":"preview"}]},{"text":"end"}])");
    // The second group loses both of its objects, the photo for want of an identifier and the
    // preview for want of a url. A group left empty adds no placeholder and no newline, so "end"
    // follows directly on the first group.
    EXPECT_EQ(storage->string(), QStringLiteral("\n") + bodytest::objectCharacter + QStringLiteral("\nend"));
    const auto content = embeddedContentAt(*storage, 1);
    ASSERT_TRUE(content);
    // Two of the first group's six objects remain, in their stored order and still in one shared
    // content.
    EXPECT_EQ(editortest::embeddedIdentifiers(*content), QStringList({ QStringLiteral("A1"), QStringLiteral("B2") }));
}

// Repeats are tracked over the whole document, not within one group. The second group holds
// nothing but the repeated P1 and vanishes, the third keeps only P2, and both horizontal rules
// stay although they are identical.
TEST(QMRichTextFromDocument, repeated_objects_show_once_except_rules)
{
    const auto storage
        = storageFrom(R"([{"embeddedObjects":[{"type":"photo","identifier":"P1"}]},)"
                      R"({"embeddedObjects":[{"type":"photo","identifier":"P1"}]},)"
                      R"({"embeddedObjects":[{"type":"photo","identifier":"P1"},{"type":"photo","identifier":"P2"}]},)"
                      R"({"embeddedObjects":[{"type":"horizontalRuleLine"}]},)"
                      R"({"embeddedObjects":[{"type":"horizontalRuleLine"}]}])");
    // Neighbouring placeholders do not share a newline, so each takes three characters of its own.
    // Four of them make 12 characters, with the object characters at 1, 4, 7 and 10.
    const QString placeholder = QStringLiteral("\n") + bodytest::objectCharacter + QStringLiteral("\n");
    ASSERT_EQ(storage->string(), placeholder + placeholder + placeholder + placeholder);
    EXPECT_EQ(editortest::embeddedIdentifiers(*embeddedContentAt(*storage, 1)), QStringList({ QStringLiteral("P1") }));
    EXPECT_EQ(editortest::embeddedIdentifiers(*embeddedContentAt(*storage, 4)), QStringList({ QStringLiteral("P2") }));
    EXPECT_EQ(embeddedContentAt(*storage, 7)->embeddedURLs().first()->urlType(), QMEmbeddedURLTypeHorizontalRuleLine);
    EXPECT_EQ(embeddedContentAt(*storage, 10)->embeddedURLs().first()->urlType(), QMEmbeddedURLTypeHorizontalRuleLine);
}

// The video gives a placeholder followed by its address as text, while the audio gives the address
// alone. No separator is put between the two addresses, which is why they run together in the
// expected string.
TEST(QMRichTextFromDocument, outside_media_adds_its_link_text_after_the_placeholder)
{
    const auto storage
        = storageFrom(R"([{"embeddedObjects":[{"type":"externalVideo","url":"https://vimeo.com/76979871"}]},)"
                      R"({"embeddedObjects":[{"type":"externalAudio","url":"https://example.com/song"}]}])");
    EXPECT_EQ(storage->string(),
        QStringLiteral("\n") + bodytest::objectCharacter
            + QStringLiteral("\nhttps://vimeo.com/76979871https://example.com/song"));
    const auto content = embeddedContentAt(*storage, 1);
    ASSERT_TRUE(content);
    ASSERT_EQ(content->embeddedURLs().size(), 1);
    EXPECT_EQ(content->embeddedURLs().first()->url(), QUrl(QStringLiteral("https://vimeo.com/76979871")));
    // Position 3 is the first character of the video's address, just after the three-character
    // placeholder. It is plain text, without a link attribute and outside the atomic unit.
    EXPECT_TRUE(storage->attributesAt(3).isEmpty());
}

// The object keeps its markdown source as the original entry string and also carries HTML rendered
// from it. The source is a small table, so a <table> tag in the HTML shows that it was really
// rendered and not just copied.
TEST(QMRichTextFromDocument, code_block_object_renders_its_markdown)
{
    // In the raw literal \n stays two characters, a JSON escape that the decoder turns into a
    // newline. The ordinary literal compared below contains real newlines.
    const auto storage = storageFrom(
        R"([{"embeddedObjects":[{"type":"markdown","contents":"| a |\n|---|\n| 1 |","attributes":{"k":"v"}}]}])");
    const auto content = embeddedContentAt(*storage, 1);
    ASSERT_TRUE(content);
    const QMEmbeddedURLRef url = content->embeddedURLs().first();
    EXPECT_EQ(url->urlType(), QMEmbeddedURLTypeRenderableCodeBlock);
    EXPECT_EQ(url->originalEntryString(), QStringLiteral("| a |\n|---|\n| 1 |"));
    // The HTML is optional, so it is checked before it is dereferenced on the next line.
    ASSERT_TRUE(url->embeddableHtml());
    EXPECT_TRUE(url->embeddableHtml()->contains(QStringLiteral("<table>"))) << url->embeddableHtml()->toStdString();
    EXPECT_EQ(url->attributes(), (QVariantMap { { QStringLiteral("k"), QStringLiteral("v") } }));
}

// The limit counts UTF-16 units, but a cut never splits what a reader sees as one character. When
// the limit falls inside such a character the cut moves back to its start, so the result can be
// shorter than the limit.
TEST(QMRichTextFromDocument, limit_keeps_whole_characters)
{
    const QString a60(60, QLatin1Char('a'));
    const QString a99(99, QLatin1Char('a'));
    const QString a150(150, QLatin1Char('b'));
    // In UTF-16 units the emoji is 2 long, the family 5 (2 + 1 for the joiner + 2), the flag 4 and
    // the accented letter 2. The rows below place these so that the limit falls inside or exactly
    // behind them.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // one surrogate pair
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9"); // man ZWJ woman
    const QString flag = QString::fromUtf8("\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"); // two regional indicators
    const QString accent = QStringLiteral("e\u0301"); // e + combining acute
    struct Case {
        const char* name;
        QStringList nodes;
        std::optional<qint64> limit;
        QString expected;
    };
    // For zwj_sequence, 97 letters and 5 units make 102, so a limit of 100 falls inside the family
    // and 97 letters remain. For pair_ending_at_limit, 98 + 2 is exactly 100 and the emoji stays.
    // With limit 1 even the first emoji does not fit and the text is empty. Two nodes of 60 give
    // 60 + 40, so the count runs on across nodes.
    const Case cases[] = {
        { "no_limit", { a150, a60 }, std::nullopt, a150 + a60 },
        { "zero_is_no_limit", { a150, a60 }, 0, a150 + a60 },
        { "negative_is_no_limit", { a150, a60 }, -5, a150 + a60 },
        { "long_first_node", { a150, a60 }, 100, a150.left(100) },
        { "two_nodes_then_cut", { a60, a60 }, 100, a60 + a60.left(40) },
        { "exactly_at_limit", { a60 }, 60, a60 },
        { "surrogate_pair", { a99 + emoji + a60 }, 100, a99 },
        { "pair_ending_at_limit", { a99.left(98) + emoji + a60 }, 100, a99.left(98) + emoji },
        { "combining_mark", { a99 + accent + a60 }, 100, a99 },
        { "zwj_sequence", { a99.left(97) + family + a60 }, 100, a99.left(97) },
        { "flag", { a99 + flag }, 100, a99 },
        { "first_character_too_long", { emoji + a60 }, 1, QString() },
    };
    for (const Case& c : cases) {
        nlohmann::json nodes = nlohmann::json::array();
        // Every node is italic, so the last character that survives the cut can be checked for its
        // attribute as well.
        for (const QString& text : c.nodes)
            nodes.push_back({ { "text", text.toStdString() }, { "attributes", { { "italic", true } } } });
        const auto storage = storageFrom(nodes.dump(), c.limit);
        EXPECT_EQ(storage->string(), c.expected) << c.name << " length " << storage->length();
        // An empty result has no last character, and length() - 1 would be -1.
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(storage->attribute(QMTextAttributes::italic(), storage->length() - 1), QVariant(true)) << c.name;
        }
    }
}

// "ab" uses 2 of the 3 units and the placeholder needs 3 more, so the text would reach 5. The cut
// after unit 3 keeps the placeholder's leading newline and drops its object character.
TEST(QMRichTextFromDocument, limit_counts_placeholders_and_stops_converting)
{
    // The first group already passes the limit; the second is never added.
    const auto storage = storageFrom(R"([{"text":"ab"},{"embeddedObjects":[{"type":"photo","identifier":"P1"}]},)"
                                     R"({"embeddedObjects":[{"type":"photo","identifier":"P2"}]}])",
        3);
    EXPECT_EQ(storage->string(), QStringLiteral("ab\n"));
    // The newline left of the cut placeholder is plain text again.
    EXPECT_FALSE(storage->attribute(QMTextAttributes::atomicUnit(), 2).isValid());
}

// The same contents are built with and without metadata. Without it the blank line after the
// header is removed, while the metadata of a current writer leaves the text as stored. The table
// then checks the choice itself, apart from any text.
TEST(QMRichTextFromDocument, metadata_chooses_the_clean_up)
{
    const char* headerThenBlankLine = R"([{"text":"Title\n","attributes":{"line":{"identifier":"H","header":1}}},)"
                                      R"({"text":"\nBody"}])";
    EXPECT_EQ(storageFrom(headerThenBlankLine, std::nullopt, nullptr)->string(), QStringLiteral("Title\nBody"));
    EXPECT_EQ(storageFrom(headerThenBlankLine)->string(), QStringLiteral("Title\n\nBody"));

    using Alteration = QMRichTextPreviousAlteration;
    struct Case {
        const char* meta;
        Alteration expected;
    };
    // A false small-lines-removed means nothing by itself. Together with a created member it
    // selects removedBlankLineAboveHeader, and an empty created object is enough for that.
    // Metadata holding only a version counts the same as no metadata.
    const Case cases[] = {
        { nullptr, Alteration::nothing },
        { R"("meta":{"version":1})", Alteration::nothing },
        { R"("meta":{"small-lines-removed":false})", Alteration::nothing },
        { R"("meta":{"small-lines-removed":true})", Alteration::removedAllSmallLines },
        { R"("meta":{"small-lines-removed":false,"created":{}})", Alteration::removedBlankLineAboveHeader },
    };
    for (const Case& c : cases)
        EXPECT_EQ(QMRichTextFromDocument::previousAlteration(decodedDocument("[]", c.meta).meta), c.expected)
            << (c.meta ? c.meta : "none");
}

TEST(QMRichTextFromDocument, document_survives_a_round_trip_through_editor_text)
{
    // In the shapes the editor keeps (the storage's fixer repairs every
    // edit): no inline styling on a newline, groups of photos and videos
    // only.
    const std::string contents
        = R"([{"text":"Title\n","attributes":{"line":{"identifier":"H1","header":1}}},)"
          R"({"text":"plain "},{"text":"bold","attributes":{"bold":true,"highlightedColor":"ffff00ff"}},)"
          R"({"text":" link","attributes":{"linkURL":"https://example.com/a%20b","autolink":true}},{"text":"\n"},)"
          R"({"text":"item\n","attributes":{"line":{"identifier":"L1","indentLevel":2,"listStyle":"numbered","listIndex":3}}},)"
          R"({"text":"done\n","attributes":{"line":{"identifier":"L2","indentLevel":1,"listStyle":"checkbox","checked":true}}},)"
          R"({"text":"said","attributes":{"line":{"identifier":"Q1","indentLevel":1,"quote":true}}},)"
          R"({"embeddedObjects":[{"type":"photo","identifier":"P1","attributes":{"caption":"x","n":2}},)"
          R"({"type":"video","identifier":"V1"}]},)"
          R"({"embeddedObjects":[{"type":"entryLink","attributes":{"title":"Trip"},"entryID":"quillmark:\/\/view?entryId=abc123"}]},)"
          R"({"embeddedObjects":[{"type":"horizontalRuleLine"}]},)"
          R"({"embeddedObjects":[{"type":"preview","url":"https:\/\/example.com\/page"}]},)"
          R"({"embeddedObjects":[{"type":"markdown","contents":"<div>hi<\/div>"}]},)"
          R"({"embeddedObjects":[{"type":"audio","identifier":"AU1"}]},)"
          R"({"embeddedObjects":[{"type":"pdfAttachment","identifier":"PDF1"}]},)"
          R"({"text":"code","attributes":{"line":{"identifier":"C1","codeBlock":true}}}])";
    // Every line object in the fixture has an identifier. One without would get a fresh identifier
    // while building and could not compare equal afterwards. The current metadata likewise keeps
    // the clean-up from changing the text.
    const QMRichTextJSONDocument original = decodedDocument(contents);
    const auto storage = QMRichTextFromDocument::buildTextStorage(original);
    const QList<EditorTextNode> again = QMEditorTextToNodes::editorTextNodes(*storage, true);
    // Only the nodes are compared. The metadata does not pass through the editor text, so it has
    // no part in the round trip.
    EXPECT_EQ(bodytest::dump(again), bodytest::dump(original.contents));
    // The reduced copy converts the same way.
    EXPECT_EQ(
        bodytest::dump(QMEditorTextToNodes::editorTextNodes(QMRichTextFromDocument::attributedString(original), true)),
        bodytest::dump(original.contents));
}

TEST(QMRichTextFromDocument, entry_link_keeps_its_identifier_and_attributes)
{
    const auto storage
        = storageFrom(R"([{"embeddedObjects":[{"type":"entryLink","entryID":"quillmark2://view?entryId=ff00",)"
                      R"("attributes":{"title":"Trip"}},{"type":"photo","identifier":"P1"}]}])");
    // An entry link may not join a media group: the storage's fixer gives
    // it an embedded content of its own after the photo.
    const auto photo = embeddedContentAt(*storage, 1);
    ASSERT_TRUE(photo);
    // The entry link comes first in the JSON, yet the content at position 1 holds the photo alone.
    // The size check makes sure that the link was moved out and not merely listed after the photo.
    ASSERT_EQ(photo->embeddedURLs().size(), 1);
    EXPECT_EQ(photo->embeddedURL()->urlType(), QMEmbeddedURLTypeImage);
    // The photo's object character is at position 1, so a search from 2 finds the next one, which
    // belongs to the entry link.
    const qsizetype linkAt = storage->string().indexOf(QChar(0xFFFC), 2);
    // indexOf returns -1 when there is no second object character. This stops the test before that
    // value is used as a position.
    ASSERT_GT(linkAt, 1);
    const auto content = embeddedContentAt(*storage, linkAt);
    ASSERT_TRUE(content);
    ASSERT_EQ(content->embeddedURLs().size(), 1);
    const QMEmbeddedURLRef link = content->embeddedURLs().first();
    EXPECT_EQ(link->urlType(), QMEmbeddedURLTypeQuillmarkEntry);
    // The identifier is the entire entryID, scheme and query included, not just the ff00 after
    // entryId=.
    EXPECT_EQ(link->identifier(), QStringLiteral("quillmark2://view?entryId=ff00"));
    EXPECT_EQ(link->attributes(), (QVariantMap { { QStringLiteral("title"), QStringLiteral("Trip") } }));
    // An entry identifier that is no link URL gives nothing.
    EXPECT_FALSE(QMRichTextFromDocument::embeddedURL(*EditorTextNode::EmbeddedObjectNode::fromJSON(
        nlohmann::json::parse(R"({"type":"entryLink","entryID":"ff00"})"))));
}

} // namespace
