// Rich-text JSON read, written and edited as text. Fixtures are written by
// hand in the stored format; results are compared as parsed JSON so key
// order and "\/" escapes do not matter.

#include "core/entities/Body/QMEditorRichTextSerialization.h"
#include "core/entities/Body/tests/BodyTestSupport.h"

#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/model/Store/tests/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::json;
using Serialization = QMEditorRichTextSerialization;
using LineType = EditorTextNode::LineNodeType;
using ListStyle = EditorTextNode::ListStyle;

// The last argument turns parse exceptions off, so a malformed result becomes a failed expectation
// that prints the text. It is EXPECT and not ASSERT because gtest's fatal assertions return
// without a value and cannot be used in a function that returns one.
Json checkedJSON(const QString& text)
{
    const Json json = Json::parse(text.toStdString(), nullptr, false);
    EXPECT_FALSE(json.is_discarded()) << text.toStdString();
    return json;
}

// Without a "contents" key the answer is null, which differs from an empty array, so a lost key
// cannot pass for an empty document. The root has to be an object, as nlohmann's value() throws on
// anything else.
Json contentsOf(const QString& text)
{
    return checkedJSON(text).value("contents", Json());
}

// The "meta" of a result; null when it has none.
Json metaOf(const QString& text)
{
    return checkedJSON(text).value("meta", Json());
}

// Taken from an empty document rather than spelled out, so the expectations follow whatever
// metadata the code writes at present.
Json emptyDocumentMeta()
{
    return metaOf(QMRichTextJSONDocument::emptyDocument().jsonString());
}

// Joins the parts as plain text without checking them, so both arguments must be JSON already. An
// empty meta leaves the key out altogether: "[]" alone gives {"contents":[]}.
QString documentWithMeta(const std::string& contents, const std::string& meta = std::string())
{
    return QString::fromStdString("{\"contents\":" + contents + (meta.empty() ? "" : ",\"meta\":" + meta) + "}");
}

// Counts by prefix, so other messages captured during the same time do not disturb the number.
qsizetype decodingErrors(const storeside::LogCapture& log)
{
    qsizetype count = 0;
    for (const QString& message : log.messages())
        count += message.startsWith(bodytest::kDecodingError) ? 1 : 0;
    return count;
}

// Builds the link without attributes. That matters wherever it replaces a link that had some,
// because they do not carry over.
QMEmbeddedURLRef momentLink(const char* text)
{
    return QMEmbeddedURL::createWithMomentURL(QUrl(QString::fromUtf8(text)));
}

// ---- Insertions ----

TEST(QMEditorRichTextSerialization, insert_string_adds_one_plain_text_node)
{
    // Readable documents keep their metadata as stored, so this has to come back key for key
    // instead of being brought up to date.
    const std::string oldMeta = R"({"version":1,"small-lines-removed":false})";
    const struct {
        const char* name;
        std::optional<QString> json;
        bool atEnd;
        const char* contents;
        Json meta; // null: no "meta"; the string "current": the current metadata
    } cases[] = {
        { "absent", std::nullopt, true, R"([{"text":"New\n"}])", "current" },
        { "empty", QStringLiteral(""), false, R"([{"text":"New\n"}])", "current" },
        { "not json", QStringLiteral("not json"), true, R"([{"text":"New\n"}])", "current" },
        { "array root", QStringLiteral("[1]"), true, R"([{"text":"New\n"}])", "current" },
        { "contents not a list", QStringLiteral(R"({"contents":5})"), false, R"([{"text":"New\n"}])", "current" },
        { "no meta, at end", documentWithMeta(R"([{"text":"a","attributes":{"bold":true}}])"), true,
            R"([{"text":"a","attributes":{"bold":true}},{"text":"New\n"}])", nullptr },
        { "old meta, at start",
            documentWithMeta(R"([{"embeddedObjects":[{"type":"photo","identifier":"P1"}]}])", oldMeta), false,
            R"([{"text":"New\n"},{"embeddedObjects":[{"type":"photo","identifier":"P1"}]}])", Json::parse(oldMeta) },
    };
    // The rows fall into two halves. The first five have no usable document, so the result is a
    // new one with just the inserted node and the current metadata. In the last two the document
    // decodes: its nodes stay, the new one goes to the chosen end, and the metadata stays as it
    // was, even when there is none.
    for (const auto& c : cases) {
        const std::optional<QString> result = Serialization::insertString(QStringLiteral("New\n"), c.json, c.atEnd);
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(contentsOf(*result), Json::parse(c.contents)) << c.name;
        // The marker "current" is swapped for the real metadata here. A row with null expects the
        // result to have no "meta" at all.
        EXPECT_EQ(metaOf(*result), c.meta == "current" ? emptyDocumentMeta() : c.meta) << c.name;
    }
}

TEST(QMEditorRichTextSerialization, prepend_and_append_string_count_an_absent_json_as_empty)
{
    const QString json = documentWithMeta(R"([{"text":"mid"}])");
    EXPECT_EQ(contentsOf(*Serialization::prependStringWithString(QStringLiteral("a "), json)),
        Json::parse(R"([{"text":"a "},{"text":"mid"}])"));
    EXPECT_EQ(contentsOf(*Serialization::appendStringWithString(QStringLiteral(" z"), json)),
        Json::parse(R"([{"text":"mid"},{"text":" z"}])"));
    // std::nullopt is treated like an empty document, not as a reason to answer nothing, so the
    // result holds the one new node and current metadata.
    const std::optional<QString> fromNothing = Serialization::appendStringWithString(QStringLiteral("x"), std::nullopt);
    ASSERT_TRUE(fromNothing);
    EXPECT_EQ(
        checkedJSON(*fromNothing), checkedJSON(documentWithMeta(R"([{"text":"x"}])", emptyDocumentMeta().dump())));
}

// The order of the links is kept and they end up together in one node, not in one node each. The
// web address among them is skipped without making the call fail, so four links give three
// objects.
TEST(QMEditorRichTextSerialization, insert_embedded_urls_makes_one_group_of_the_moment_urls)
{
    const QString json = documentWithMeta(R"([{"text":"a"}])", R"({"version":1})");
    // The first address names no kind and is read as a photo; the third and fourth name theirs in
    // the path, with the identifier after it.
    const QList<QUrl> urls = { QUrl(QStringLiteral("quillmark-moment://P1")),
        QUrl(QStringLiteral("https://a.example/x")), QUrl(QStringLiteral("quillmark-moment:/audio/A1")),
        QUrl(QStringLiteral("quillmark-moment:/pdfAttachment/D1")) };
    const Json group
        = Json::parse(R"({"embeddedObjects":[{"type":"photo","identifier":"P1"},)"
                      R"({"type":"audio","identifier":"A1"},{"type":"pdfAttachment","identifier":"D1"}]})");
    // The rows call the insert, append and prepend forms against the same group. Where the given
    // text is absent or cannot be decoded, the group becomes the sole node and the metadata is the
    // current one; otherwise version 1 is kept.
    const struct {
        const char* name;
        std::optional<QString> result;
        Json contents;
        Json meta;
    } cases[] = {
        { "insert at end", Serialization::insertEmbeddedContentURLs(urls, json, true),
            Json::array({ Json::parse(R"({"text":"a"})"), group }), Json::parse(R"({"version":1})") },
        { "insert first", Serialization::insertEmbeddedContentURLs(urls, json, false),
            Json::array({ group, Json::parse(R"({"text":"a"})") }), Json::parse(R"({"version":1})") },
        { "append", Serialization::appendEmbeddedContentURLs(urls, json),
            Json::array({ Json::parse(R"({"text":"a"})"), group }), Json::parse(R"({"version":1})") },
        { "prepend to absent", Serialization::prependEmbeddedContentURLs(urls, std::nullopt), Json::array({ group }),
            emptyDocumentMeta() },
        { "append to undecodable", Serialization::appendEmbeddedContentURLs(urls, QStringLiteral("{}")),
            Json::array({ group }), emptyDocumentMeta() },
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.result) << c.name;
        EXPECT_EQ(contentsOf(*c.result), c.contents) << c.name;
        EXPECT_EQ(metaOf(*c.result), c.meta) << c.name;
    }
}

// With nothing to insert the answer is none, not the unchanged JSON, so a caller that wants the
// old text has to keep it. A moment address of kind location counts as nothing to insert too, like
// the web addresses and the empty list.
TEST(QMEditorRichTextSerialization, insert_embedded_urls_without_a_moment_url_answers_none)
{
    const QString json = documentWithMeta(R"([])");
    const QList<QList<QUrl>> lists = {
        {},
        { QUrl(QStringLiteral("https://a.example")), QUrl(QStringLiteral("https://vimeo.com/76979871")) },
        { QUrl(QStringLiteral("quillmark-moment:/location/L1")) },
    };
    for (const QList<QUrl>& urls : lists) {
        EXPECT_FALSE(Serialization::insertEmbeddedContentURLs(urls, json, true)) << urls.size();
        EXPECT_FALSE(Serialization::prependEmbeddedContentURLs(urls, json)) << urls.size();
    }
}

// ---- Group edits ----

// One document with every kind of group the edits tell apart.
const char* const groupFixture
    = R"([{"text":"Day\n"},)"
      // 1: a media group
      R"({"embeddedObjects":[{"type":"photo","identifier":"P1","attributes":{"w":3}},{"type":"video","identifier":"V1"}]},)"
      // 2: an entry link that yields no link beside a photo
      R"({"embeddedObjects":[{"type":"entryLink","entryID":"ff00"},{"type":"photo","identifier":"P2"}]},)"
      // 3: an outside video first (its attributes are not part of its link), then a photo
      R"({"embeddedObjects":[{"type":"externalVideo","url":"https://vimeo.com/76979871","attributes":{"k":"v"}},)"
      R"({"type":"photo","identifier":"P3"}]},)"
      // 4: only objects that yield no link
      R"({"embeddedObjects":[{"type":"entryLink","entryID":"ee11"},{"type":"photo"}]},)"
      // 5: an outside video alone
      R"({"embeddedObjects":[{"type":"externalVideo","url":"https://vimeo.com/1111111","attributes":{"k":"v"}}]},)"
      R"({"text":"end"}])";
// Group edits leave the metadata alone, so the tests that pass this in expect the same object back
// from every edit.
const char* const fixtureMeta = R"({"version":1,"small-lines-removed":true})";

// The fixture's nodes by position, as stored and as rebuilt from their links.
Json storedNode(int index)
{
    // Positions run from 0 to 6 and match the numbers in the fixture's comments. A node added in
    // the middle shifts the later ones and every expectation that uses them.
    return Json::parse(groupFixture).at(index);
}
// Same content as stored: a moment's link carries the object's attributes, so {"w":3} survives
// being turned into links and back.
const Json rebuilt1 = Json::parse(R"({"embeddedObjects":[{"type":"photo","identifier":"P1","attributes":{"w":3}},)"
                                  R"({"type":"video","identifier":"V1"}]})");
// The entry link of group 2 is gone. It yields no link, so nothing is left of it once the group is
// rebuilt from its links.
const Json rebuilt2 = Json::parse(R"({"embeddedObjects":[{"type":"photo","identifier":"P2"}]})");
// An outside video's link reads back as a link preview.
const Json rebuilt3 = Json::parse(R"({"embeddedObjects":[{"type":"preview","url":"https://vimeo.com/76979871"},)"
                                  R"({"type":"photo","identifier":"P3"}]})");
// Besides the change of type, the stored attributes {"k":"v"} are lost, as the fixture's comment
// on group 3 says of such links.
const Json rebuilt5 = Json::parse(R"({"embeddedObjects":[{"type":"preview","url":"https://vimeo.com/1111111"}]})");

Json nodes(std::initializer_list<Json> list)
{
    return Json(list);
}

// Groups with at least one link are either dropped or written anew from their links, even when the
// edit was not aimed at them. Text nodes and group 4, which yields no link, come back as stored.
TEST(QMEditorRichTextSerialization, group_edits_remove_or_rebuild_groups_with_embedded_content)
{
    const QString json = documentWithMeta(groupFixture, fixtureMeta);
    const Json text0 = storedNode(0), text6 = storedNode(6), untouched4 = storedNode(4);
    // Removal goes by group, not by object: one link of a listed type is enough. With this set,
    // group 3 goes because of its photo, although its first link is a preview, and just group 5 of
    // the linked groups remains.
    const QSet<QMEmbeddedURLType> attachments
        = { QMEmbeddedURLTypeAudio, QMEmbeddedURLTypeVideo, QMEmbeddedURLTypeImage, QMEmbeddedURLTypePDFAttachment };
    // The row for audio shows the side effect most clearly: no group holds audio, so none is
    // removed, yet group 2 still loses its entry link and groups 3 and 5 turn into previews.
    // Removing moments takes groups 1 and 2 but keeps the mixed group 3 whole. Expanding also
    // leaves out groups 1 and 2, so its result is not simply the same content in smaller groups.
    // Removing all embedded content still keeps group 4.
    const struct {
        const char* name;
        QString result;
        Json contents;
    } cases[] = {
        { "remove attachment groups", Serialization::JSONStringByRemovingGroups(attachments, json),
            nodes({ text0, untouched4, rebuilt5, text6 }) },
        { "remove link-preview groups", Serialization::JSONStringByRemovingGroups({ QMEmbeddedURLTypePreview }, json),
            nodes({ text0, rebuilt1, rebuilt2, untouched4, text6 }) },
        { "remove groups of an absent type",
            Serialization::JSONStringByRemovingGroups({ QMEmbeddedURLTypeAudio }, json),
            nodes({ text0, rebuilt1, rebuilt2, rebuilt3, untouched4, rebuilt5, text6 }) },
        { "remove moments", Serialization::JSONStringByRemovingMoments(json),
            nodes({ text0, rebuilt3, untouched4, rebuilt5, text6 }) },
        // The video and the photo of group 3 become a group each.
        { "expand the groups that are not moments", *Serialization::JSONStringExpandingEmbeddedGroups(json),
            nodes(
                { text0, Json::parse(R"({"embeddedObjects":[{"type":"preview","url":"https://vimeo.com/76979871"}]})"),
                    Json::parse(R"({"embeddedObjects":[{"type":"photo","identifier":"P3"}]})"), untouched4, rebuilt5,
                    text6 }) },
        { "remove all embedded content", Serialization::JSONStringRemovingEmbeddedContent(json),
            nodes({ text0, untouched4, text6 }) },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(contentsOf(c.result), c.contents) << c.name << "\n" << c.result.toStdString();
        EXPECT_EQ(metaOf(c.result), Json::parse(fixtureMeta)) << c.name;
    }
}

// These two edits are narrower than the ones above: a group that does not hold the link keeps its
// stored form, with its entry links, video types and attributes.
TEST(QMEditorRichTextSerialization, replace_and_remove_link_change_only_the_groups_holding_the_link)
{
    const QString json = documentWithMeta(groupFixture, fixtureMeta);
    Json stored = Json::parse(groupFixture);
    // Copies the stored nodes and swaps one of them, so each row compares the six other nodes with
    // their stored form as well. The capture by reference is fine because the copy is what gets
    // changed.
    auto with = [&](int index, const char* node) {
        Json result = stored;
        result[index] = Json::parse(node);
        return result;
    };
    // The type is preview, not a video type, because that is how the link of an outside video
    // reads back from the document.
    const QMEmbeddedURLRef video
        = QMEmbeddedURL::create(QUrl(QStringLiteral("https://vimeo.com/1111111")), QMEmbeddedURLTypePreview);
    // Replacing P1 by P7 drops {"w":3}, since the attributes belong to the old link, and leaves V1
    // beside it. Removing the last link of group 5 leaves a node with an empty embeddedObjects
    // array; the node itself is not taken out, so the positions of later nodes do not shift. A
    // link that nobody holds gives the stored nodes back and not an absent result.
    const struct {
        const char* name;
        std::optional<QString> result;
        Json contents;
    } cases[] = {
        { "replace a photo in a group",
            Serialization::JSONStringByReplacingEmbeddedURL(
                json, *momentLink("quillmark-moment://P1"), momentLink("quillmark-moment://P7")),
            with(1, R"({"embeddedObjects":[{"type":"photo","identifier":"P7"},{"type":"video","identifier":"V1"}]})") },
        // The group holding the old link is rebuilt: its entry link, which
        // yields no link, goes with it.
        { "replace the photo beside an entry link",
            Serialization::JSONStringByReplacingEmbeddedURL(
                json, *momentLink("quillmark-moment://P2"), momentLink("quillmark-moment:/audio/A2")),
            with(2, R"({"embeddedObjects":[{"type":"audio","identifier":"A2"}]})") },
        { "replace a link nobody holds",
            Serialization::JSONStringByReplacingEmbeddedURL(
                json, *momentLink("quillmark-moment://P9"), momentLink("quillmark-moment://P7")),
            stored },
        { "remove a video from a group",
            Serialization::JSONStringByRemovingEmbeddedURL(json, *momentLink("quillmark-moment:/video/V1")),
            with(1, R"({"embeddedObjects":[{"type":"photo","identifier":"P1","attributes":{"w":3}}]})") },
        { "remove the only link of a group", Serialization::JSONStringByRemovingEmbeddedURL(json, *video),
            with(5, R"({"embeddedObjects":[]})") },
        { "remove a link nobody holds",
            Serialization::JSONStringByRemovingEmbeddedURL(json, *momentLink("quillmark-moment://P9")), stored },
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.result) << c.name;
        EXPECT_EQ(contentsOf(*c.result), c.contents) << c.name << "\n" << c.result->toStdString();
        EXPECT_EQ(metaOf(*c.result), Json::parse(fixtureMeta)) << c.name;
    }
}

TEST(QMEditorRichTextSerialization, remove_link_matches_by_identifier_and_removes_every_copy)
{
    // The old link matches by moment identifier, whatever its attributes;
    // both copies in the group go.
    const QString json
        = documentWithMeta(R"([{"embeddedObjects":[{"type":"photo","identifier":"P1","attributes":{"a":1}},)"
                           R"({"type":"video","identifier":"V1"},{"type":"photo","identifier":"P1"}]}])");
    // The link passed in has {"b":2}, one copy in the document has {"a":1} and the other has none.
    // A match on attributes would find neither.
    const std::optional<QString> result = Serialization::JSONStringByRemovingEmbeddedURL(json,
        *QMEmbeddedURL::createWithMomentURL(
            QUrl(QStringLiteral("quillmark-moment://P1")), QVariantMap { { QStringLiteral("b"), 2 } }));
    ASSERT_TRUE(result);
    EXPECT_EQ(contentsOf(*result), Json::parse(R"([{"embeddedObjects":[{"type":"video","identifier":"V1"}]}])"));
}

TEST(QMEditorRichTextSerialization, group_edits_of_undecodable_text_give_the_empty_document)
{
    const QString empty = QMRichTextJSONDocument::emptyDocument().jsonString();
    // Three ways to have no document: an empty text, a text that is not JSON, and JSON of the
    // wrong shape. Each edit answers the empty document for them, so a caller that writes the
    // result back would replace the unreadable text.
    for (const QString& bad : { QString(), QStringLiteral("not json"), QStringLiteral(R"({"contents":5})") }) {
        // Made inside the loop so the count at the end belongs to one text.
        storeside::LogCapture log;
        // Seven edits run here, one for each expected log line below. An edit added to or taken
        // from this list changes that number.
        const QString results[] = {
            Serialization::JSONStringByRemovingMoments(bad),
            *Serialization::JSONStringExpandingEmbeddedGroups(bad),
            Serialization::JSONStringRemovingEmbeddedContent(bad),
            Serialization::JSONStringByRemovingGroups({ QMEmbeddedURLTypeImage }, bad),
            *Serialization::JSONStringByRemovingEmbeddedURL(bad, *momentLink("quillmark-moment://P1")),
            *Serialization::JSONStringByReplacingEmbeddedURL(
                bad, *momentLink("quillmark-moment://P1"), momentLink("quillmark-moment://P2")),
            *Serialization::mapEmbeddedContentIdentifiers(bad, [](const auto& content) { return content; }),
        };
        for (const QString& result : results)
            EXPECT_EQ(checkedJSON(result), checkedJSON(empty)) << bad.toStdString();
        // Each edit decodes once; only a non-empty text is worth a log line.
        EXPECT_EQ(decodingErrors(log), bad.isEmpty() ? 0 : 7) << bad.toStdString();
    }
}

// Tests the order of the calls, what each call is offered, and what becomes of its answer: null
// removes the group, content replaces it. A callback that keeps state must expect the last group
// first.
TEST(QMEditorRichTextSerialization, map_visits_groups_with_content_from_last_to_first)
{
    const QString json = documentWithMeta(groupFixture, fixtureMeta);
    QList<QStringList> visited;
    const std::optional<QString> result = Serialization::mapEmbeddedContentIdentifiers(
        json, [&](const std::shared_ptr<QMTextEmbeddedContent>& content) -> std::shared_ptr<QMTextEmbeddedContent> {
            QStringList identifiers;
            for (const QMEmbeddedURLRef& url : content->embeddedURLs())
                identifiers.append(url->identifier());
            // Recorded before the decision below, so a group that is about to be removed is listed
            // too.
            visited.append(identifiers);
            // The group of P2 goes; P1 moves to a new identifier; the others
            // come back as they were offered.
            if (content->containsEmbeddedURL(QStringLiteral("P2")))
                return nullptr;
            // The change is made on a copy, and the copy is what the callback answers; the content
            // it was offered stays as it is.
            const auto changed = content->typedMutableCopy();
            // Runs for every group that is kept. Where P1 is not in the group, replace changes
            // nothing, so groups 3 and 5 come back merely rebuilt.
            changed->replace(*momentLink("quillmark-moment://P1"), momentLink("quillmark-moment://N1"));
            return changed;
        });
    ASSERT_TRUE(result);
    // Four entries for five groups: group 4 yields no link and is not offered at all. The order is
    // 5, 3, 2, 1.
    const QList<QStringList> expected = {
        { QStringLiteral("https://vimeo.com/1111111") },
        { QStringLiteral("https://vimeo.com/76979871"), QStringLiteral("P3") },
        { QStringLiteral("P2") },
        { QStringLiteral("P1"), QStringLiteral("V1") },
    };
    EXPECT_EQ(visited, expected);
    // The new link carries no attributes.
    const Json mapped1 = Json::parse(R"({"embeddedObjects":[{"type":"photo","identifier":"N1"},)"
                                     R"({"type":"video","identifier":"V1"}]})");
    // The nodes are still in document order although they were visited backwards. Just the node of
    // group 2 is gone, and group 4 is as stored because the callback never saw it.
    EXPECT_EQ(contentsOf(*result), nodes({ storedNode(0), mapped1, rebuilt3, storedNode(4), rebuilt5, storedNode(6) }));
    EXPECT_EQ(metaOf(*result), Json::parse(fixtureMeta));
}

TEST(QMEditorRichTextSerialization, map_answering_none_removes_every_group_with_content)
{
    const QString json = documentWithMeta(groupFixture);
    // The lambda has to return a typed empty pointer; a bare nullptr would give it the return type
    // std::nullptr_t instead of the pointer type the transform answers.
    const auto none
        = [](const std::shared_ptr<QMTextEmbeddedContent>&) { return std::shared_ptr<QMTextEmbeddedContent>(); };
    const std::optional<QString> result = Serialization::mapEmbeddedContentIdentifiersFrom(json, none);
    ASSERT_TRUE(result);
    // Group 4 stays even though the callback refuses everything, since it is not asked about
    // groups that yield no link.
    EXPECT_EQ(contentsOf(*result), nodes({ storedNode(0), storedNode(4), storedNode(6) }));
    // The input had no metadata, and a group edit does not add any.
    EXPECT_TRUE(metaOf(*result).is_null());
}

// ---- Node-list edits ----

TEST(QMEditorRichTextSerialization, modify_text_nodes_keeps_the_answers_and_writes_current_metadata)
{
    // The stored metadata differs from what is expected back: this edit writes the current
    // metadata for every row, while the group edits above keep the stored one.
    const QString json = documentWithMeta(R"([{"text":"a","attributes":{"italic":true}},)"
                                          R"({"embeddedObjects":[{"type":"photo","identifier":"P1"}]},{"text":"b"}])",
        R"({"version":1,"small-lines-removed":false})");
    const auto identity = [](const EditorTextNode& node) { return std::optional(node); };
    // The return type is spelled out because the two returns differ: std::nullopt drops the node
    // and a node keeps it, and without the type the lambda would not compile.
    const auto textOnlyUpper = [](const EditorTextNode& node) -> std::optional<EditorTextNode> {
        if (node.hasEmbeddedObjects())
            return std::nullopt;
        // The attributes have to be passed on by hand. The transform's answer replaces the node
        // entirely, so leaving them out would lose the italic.
        return EditorTextNode::text(node.text().toUpper(), node.attributes());
    };
    // Even the identity transform is not a plain copy, as the metadata changes. For a text that
    // cannot be decoded the transform has no nodes to work on, and the result is a document with
    // empty contents.
    const struct {
        const char* name;
        QString json;
        Serialization::TextNodeTransform transform;
        const char* contents;
    } cases[] = {
        { "identity", json, identity,
            R"([{"text":"a","attributes":{"italic":true}},)"
            R"({"embeddedObjects":[{"type":"photo","identifier":"P1"}]},{"text":"b"}])" },
        { "drop groups, change text", json, textOnlyUpper,
            R"([{"text":"A","attributes":{"italic":true}},{"text":"B"}])" },
        { "undecodable", QStringLiteral("nope"), identity, "[]" },
    };
    for (const auto& c : cases) {
        const QString result = Serialization::modifyTextNodes(c.json, c.transform);
        EXPECT_EQ(contentsOf(result), Json::parse(c.contents)) << c.name;
        EXPECT_EQ(metaOf(result), emptyDocumentMeta()) << c.name;
    }
}

// ---- Questions ----

TEST(QMEditorRichTextSerialization, ends_with_text_content)
{
    // Just the last node counts, and it must be a text node with at least one character. A single
    // space is enough, while an empty last text gives false even after a node with text. Empty and
    // unreadable documents give false as well.
    const struct {
        QString json;
        bool expected;
    } cases[] = {
        { documentWithMeta(R"([{"text":"a"}])"), true },
        { documentWithMeta(R"([{"embeddedObjects":[]},{"text":" "}])"), true },
        { documentWithMeta(R"([{"text":"a"},{"text":""}])"), false },
        { documentWithMeta(R"([{"text":"a"},{"embeddedObjects":[{"type":"photo","identifier":"P1"}]}])"), false },
        { documentWithMeta("[]"), false },
        { QStringLiteral("not json"), false },
        { QString(), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Serialization::JSONStringEndsWithTextContent(c.json), c.expected) << c.json.toStdString();
}

TEST(QMEditorRichTextSerialization, ends_with_line_type_compares_kind_and_payloads)
{
    // Puts the given line on the last of two nodes. The first node has text but no line, so a
    // check that looked at the first node would fail the rows that expect true.
    const auto lastLine = [](const char* line) {
        return documentWithMeta(std::string(R"([{"text":"x\n"},{"text":"item","attributes":{"line":)") + line + "}}]");
    };
    const LineType bulleted1 = LineType::list(ListStyle::bulleted(), 1);
    // Everything in the kind has to match: list style, indent level, list index, the checked state
    // and the header level. The line's identifier does not count, as the first row holds "L" while
    // the compared type has none. In the row whose last node is a group, the text before it
    // carries the very bullet asked for, and the answer is still false.
    const struct {
        const char* name;
        QString json;
        LineType type;
        bool expected;
    } cases[] = {
        { "same bullet", lastLine(R"({"identifier":"L","indentLevel":1,"listStyle":"bulleted"})"), bulleted1, true },
        { "deeper bullet", lastLine(R"({"identifier":"L","indentLevel":2,"listStyle":"bulleted"})"), bulleted1, false },
        { "numbered", lastLine(R"({"identifier":"L","indentLevel":1,"listStyle":"numbered","listIndex":1})"), bulleted1,
            false },
        { "same number", lastLine(R"({"indentLevel":1,"listStyle":"numbered","listIndex":4})"),
            LineType::list(ListStyle::numbered(4), 1), true },
        { "other number", lastLine(R"({"indentLevel":1,"listStyle":"numbered","listIndex":4})"),
            LineType::list(ListStyle::numbered(5), 1), false },
        { "checked", lastLine(R"({"indentLevel":1,"listStyle":"checkbox","checked":true})"),
            LineType::list(ListStyle::checkbox(true), 1), true },
        { "unchecked", lastLine(R"({"indentLevel":1,"listStyle":"checkbox","checked":true})"),
            LineType::list(ListStyle::checkbox(false), 1), false },
        { "header level", lastLine(R"({"header":2})"), LineType::header(2), true },
        { "other header level", lastLine(R"({"header":2})"), LineType::header(1), false },
        { "code block", lastLine(R"({"codeBlock":true})"), LineType::codeBlock(), true },
        { "no line", documentWithMeta(R"([{"text":"item","attributes":{"bold":true}}])"), bulleted1, false },
        { "last is a group",
            documentWithMeta(R"([{"text":"item","attributes":{"line":{"indentLevel":1,"listStyle":"bulleted"}}},)"
                             R"({"embeddedObjects":[]}])"),
            bulleted1, false },
        { "empty", documentWithMeta("[]"), bulleted1, false },
        { "undecodable", QStringLiteral("{"), bulleted1, false },
    };
    // This overload of JSONString takes a line type and answers a bool; the one used in the
    // conversion tests takes attributed text and answers JSON.
    for (const auto& c : cases)
        EXPECT_EQ(Serialization::JSONString(c.json, c.type), c.expected) << c.name;
}

// ---- Plain text for hashtag scanning ----

TEST(QMEditorRichTextSerialization, text_content_reads_only_the_reduced_model)
{
    // Each group adds a newline and each text node adds its text, so "one ", a group and "two"
    // give "one \ntwo". A node with both counts as a group and its text is skipped; the group's
    // elements may be of any kind. One malformed node empties the whole answer: "a" followed by a
    // text of 5 gives "", not "a". An absent text answers none, while an unreadable one answers an
    // empty string.
    const struct {
        const char* name;
        std::optional<QString> json;
        std::optional<QString> expected;
    } cases[] = {
        { "words around a group",
            documentWithMeta(
                R"([{"text":"one "},{"embeddedObjects":[{"type":"photo","identifier":"P1"}]},{"text":"two"}])"),
            QStringLiteral("one \ntwo") },
        { "empty group", documentWithMeta(R"([{"text":"a"},{"embeddedObjects":[]},{"text":"b"}])"),
            QStringLiteral("a\nb") },
        { "group with text", documentWithMeta(R"([{"text":"a","embeddedObjects":[1,"x",null]}])"),
            QStringLiteral("\n") },
        { "null fields", documentWithMeta(R"([{"text":null},{"text":"b","embeddedObjects":null}])"),
            QStringLiteral("b") },
        // Fields the full document would reject do not matter here.
        { "lenient", QStringLiteral(R"({"contents":[{"type":"?","text":"#tag","attributes":7}],"meta":"x"})"),
            QStringLiteral("#tag") },
        { "empty contents", documentWithMeta("[]"), QStringLiteral("") },
        { "absent", std::nullopt, std::nullopt },
        { "empty text", QStringLiteral(""), QStringLiteral("") },
        { "not json", QStringLiteral("not json"), QStringLiteral("") },
        { "array root", QStringLiteral("[1]"), QStringLiteral("") },
        { "contents not a list", QStringLiteral(R"({"contents":5})"), QStringLiteral("") },
        { "no contents", QStringLiteral(R"({"Contents":[]})"), QStringLiteral("") },
        { "element not an object", documentWithMeta(R"([{"text":"a"},"b"])"), QStringLiteral("") },
        { "text not a string", documentWithMeta(R"([{"text":"a"},{"text":5}])"), QStringLiteral("") },
        { "objects not a list", documentWithMeta(R"([{"text":"a"},{"embeddedObjects":{}}])"), QStringLiteral("") },
    };
    storeside::LogCapture log;
    for (const auto& c : cases)
        EXPECT_EQ(Serialization::textContentFromJsonString(c.json), c.expected) << c.name;
    // Failures are silent here, unlike in the group edits, where a non-empty text that cannot be
    // decoded is logged.
    EXPECT_EQ(decodingErrors(log), 0);
}

// ---- Comparison by content ----

TEST(QMEditorRichTextSerialization, json_contents_compare_by_nodes_only)
{
    // Has an attribute set to false beside one set to true, which the rows below need to tell
    // false from absent.
    const QString base = QStringLiteral(R"({"contents":[{"text":"a","attributes":{"bold":true,"italic":false}},)"
                                        R"({"embeddedObjects":[{"type":"photo","identifier":"P1"}]}],)"
                                        R"("meta":{"version":1,"created":{"platform":"one","version":1}}})");
    // Key order, spacing and metadata do not count, not even metadata that is not there. The nodes
    // have to match exactly: without "italic":false the text node is a different one, because
    // unset and false are distinct.
    const struct {
        const char* name;
        QString other;
        bool expected;
    } cases[] = {
        { "other key order, spacing and created",
            QStringLiteral("{ \"meta\" : {\"created\":{\"version\":2,\"platform\":\"two\"}},\n \"contents\" : [\n"
                           R"({"attributes":{"italic":false,"bold":true},"text":"a"},)"
                           R"({"embeddedObjects":[{"identifier":"P1","type":"photo"}]}]})"),
            true },
        { "no meta",
            documentWithMeta(R"([{"text":"a","attributes":{"italic":false,"bold":true}},)"
                             R"({"embeddedObjects":[{"type":"photo","identifier":"P1"}]}])"),
            true },
        { "other text",
            documentWithMeta(R"([{"text":"b","attributes":{"bold":true,"italic":false}},)"
                             R"({"embeddedObjects":[{"type":"photo","identifier":"P1"}]}])"),
            false },
        { "attribute missing",
            documentWithMeta(R"([{"text":"a","attributes":{"bold":true}},)"
                             R"({"embeddedObjects":[{"type":"photo","identifier":"P1"}]}])"),
            false },
        { "other photo",
            documentWithMeta(R"([{"text":"a","attributes":{"bold":true,"italic":false}},)"
                             R"({"embeddedObjects":[{"type":"photo","identifier":"P2"}]}])"),
            false },
        { "undecodable", QStringLiteral("not json"), false },
    };
    // Each pair is compared in both directions, which a comparison that just looks for the first
    // document's nodes in the second would not pass. The third call goes through the overload that
    // takes an optional.
    for (const auto& c : cases) {
        EXPECT_EQ(isEqualToJSONContents(base, c.other), c.expected) << c.name;
        EXPECT_EQ(isEqualToJSONContents(c.other, base), c.expected) << c.name << " (reversed)";
        EXPECT_EQ(isEqualToJSONContents(base, std::optional(c.other)), c.expected) << c.name << " (object form)";
    }
}

// Two unreadable texts are equal whatever they contain, so true does not mean that either holds a
// document.
TEST(QMEditorRichTextSerialization, json_contents_of_two_undecodable_texts_are_equal)
{
    EXPECT_TRUE(isEqualToJSONContents(QString(), QStringLiteral("not json")));
    EXPECT_TRUE(isEqualToJSONContents(QStringLiteral("{}"), QStringLiteral("[]")));
    // A readable document without nodes is not the same as an unreadable text, although the edits
    // above answer an empty document for the latter.
    EXPECT_FALSE(isEqualToJSONContents(QString(), documentWithMeta("[]")));
    EXPECT_FALSE(isEqualToJSONContents(documentWithMeta("[]"), std::optional<QString>()));
    // An absent text is unequal even to an empty one, though both hold no document. Code that
    // treats the two alike has to check for the absent value first.
    EXPECT_FALSE(isEqualToJSONContents(QString(), std::optional<QString>()));
}

// ---- Conversions ----

TEST(QMEditorRichTextSerialization, attributed_text_and_json_convert_both_ways)
{
    // Written with the current metadata, because converting from attributed text writes the
    // current one; the whole documents can then be compared, not just their contents.
    const QString json = documentWithMeta(R"([{"text":"Hello\n","attributes":{"line":{"identifier":"H","header":1}}},)"
                                          R"({"text":"world","attributes":{"bold":true}},)"
                                          R"({"embeddedObjects":[{"type":"photo","identifier":"P1"}]}])",
        emptyDocumentMeta().dump());
    const std::optional<platform::AttributedString> text = Serialization::attributedString(json);
    ASSERT_TRUE(text);
    // In the text a group stands as one object character with a line break before and after it.
    // Neither break is in the stored nodes, and the way back must leave both out again, or the
    // round trip below would fail.
    EXPECT_EQ(text->string(), QStringLiteral("Hello\nworld\n") + bodytest::objectCharacter + QStringLiteral("\n"));
    // "Hello\n" takes indexes 0 to 5, so 6 is the w of world, the first character of the bold
    // node.
    EXPECT_EQ(text->attribute(QMTextAttributes::bold(), 6), QVariant(true));
    EXPECT_EQ(checkedJSON(Serialization::JSONString(*text)), checkedJSON(json));
    EXPECT_EQ(checkedJSON(Serialization::jsonStringFromAttributedString(*text)), checkedJSON(json));
    // The object-runtime names reach the same text.
    const std::optional<platform::AttributedString> bridged = Serialization::attributedStringFromJsonString(json);
    ASSERT_TRUE(bridged);
    EXPECT_EQ(bridged->string(), text->string());

    // The storage form has to decode the same JSON to the same string; its attributes are not
    // compared here.
    const std::shared_ptr<QMRichTextStorage> storage = Serialization::textStorage(json);
    ASSERT_TRUE(storage);
    EXPECT_EQ(storage->string(), text->string());
}

TEST(QMEditorRichTextSerialization, character_limit_below_one_means_the_whole_text)
{
    const QString json = documentWithMeta(R"([{"text":"abcdef"}])", emptyDocumentMeta().dump());
    // A limit of 3 cuts "abcdef" to "abc". Both 0 and -1 give the whole text, so a limit computed
    // as "nothing left" must not be passed on in the hope of an empty result.
    const struct {
        const char* name;
        std::optional<platform::AttributedString> text;
        QString expected;
    } cases[] = {
        { "limit 3", Serialization::attributedString(json, 3), QStringLiteral("abc") },
        { "no limit", Serialization::attributedString(json), QStringLiteral("abcdef") },
        { "bridge limit 3", Serialization::attributedStringFromJsonString(json, 3), QStringLiteral("abc") },
        { "bridge limit 0", Serialization::attributedStringFromJsonString(json, 0), QStringLiteral("abcdef") },
        { "bridge limit -1", Serialization::attributedStringFromJsonString(json, -1), QStringLiteral("abcdef") },
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.text) << c.name;
        EXPECT_EQ(c.text->string(), c.expected) << c.name;
    }
}

// The conversions to text answer none for unreadable input, where the edits above answer an empty
// document. A character limit makes no difference to that.
TEST(QMEditorRichTextSerialization, undecodable_json_gives_no_text)
{
    for (const QString& bad : { QString(), QStringLiteral("not json"), QStringLiteral(R"({"contents":5})") }) {
        EXPECT_FALSE(Serialization::attributedString(bad)) << bad.toStdString();
        EXPECT_FALSE(Serialization::attributedStringFromJsonString(bad, 10)) << bad.toStdString();
        EXPECT_FALSE(Serialization::textStorage(bad)) << bad.toStdString();
    }
    EXPECT_FALSE(Serialization::attributedStringFromJsonString(std::nullopt));
    EXPECT_FALSE(Serialization::attributedStringFromJsonString(std::nullopt, 5));
}

TEST(QMEditorRichTextSerialization, json_without_attachments_drops_groups_holding_one)
{
    // Has a group with just attachments, one with an outside video and one with a PDF. The first
    // and the last go as whole groups; the video's group stays but is rebuilt, so it comes back as
    // a preview.
    const QString json = documentWithMeta(
        R"([{"text":"a"},{"embeddedObjects":[{"type":"photo","identifier":"P1"},{"type":"video","identifier":"V1"}]},)"
        R"({"embeddedObjects":[{"type":"externalVideo","url":"https://vimeo.com/76979871"}]},)"
        R"({"embeddedObjects":[{"type":"pdfAttachment","identifier":"D1"}]},{"text":"b"}])",
        emptyDocumentMeta().dump());
    const Json expected = Json::parse(R"([{"text":"a"},)"
                                      R"({"embeddedObjects":[{"type":"preview","url":"https://vimeo.com/76979871"}]},)"
                                      R"({"text":"b"}])");
    // The same removal is tested on two paths, from the decoded document and from the attributed
    // text. Their results differ by one node, so the two are not interchangeable.
    const std::optional<QMRichTextJSONDocument> decoded = QMRichTextJSONDocument::document(json);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(contentsOf(Serialization::jsonStringWithAttachmentsRemoved(*decoded)), expected);
    const std::optional<platform::AttributedString> text = Serialization::attributedString(json);
    ASSERT_TRUE(text);
    // The editor text also carries the video's link text after its group.
    const QString result = Serialization::JSONStringWithAttachmentsRemoved(*text);
    EXPECT_EQ(contentsOf(result),
        Json::parse(R"([{"text":"a"},)"
                    R"({"embeddedObjects":[{"type":"preview","url":"https://vimeo.com/76979871"}]},)"
                    R"({"text":"https://vimeo.com/76979871"},{"text":"b"}])"));
    // The path through the attributed text writes the current metadata.
    EXPECT_EQ(metaOf(result), emptyDocumentMeta());
}

} // namespace
