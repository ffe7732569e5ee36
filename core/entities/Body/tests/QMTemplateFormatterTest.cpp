// Template text made ready to start an entry: first line pinned to a plain
// line style, stale cursor marks dropped, one new cursor mark placed.

#include "core/entities/Body/QMTemplateFormatter.h"
#include "core/entities/Body/tests/BodyTestSupport.h"

#include "core/entities/Body/QMRichTextJSONDocument.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/foundation/BuildAndDevice/QMProductInfo.h"

#include "platform/text/TextAttributeObject.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

namespace {

using platform::MutableAttributedString;
using platform::TextRange;

// Runs template text through the formatter in two forms, as attributed strings and as rich-text
// JSON, and checks the first line's style and the place of the cursor mark. The attributed-string
// tests build text with the helpers here, format it in place or as a copy, and read styles and
// mark ranges back. The JSON tests parse the returned string and compare nodes and metadata, or
// compare the string itself where the document must come back untouched. templateLineStyle passes
// 1 for both remaining numbers of a list style and 0 for those of any other style.
std::shared_ptr<QMTextLineStyle> templateLineStyle(qint64 header, QMTextLineListStyle list, const char* identifier)
{
    return QMTextLineStyle::createWithHeaderLevel(header, list, list == QMTextLineListStyleNone ? 0 : 1, false, false,
        false, list == QMTextLineListStyleNone ? 0 : 1, QString::fromUtf8(identifier));
}

void setLineStyle(MutableAttributedString& text, TextRange range, const std::shared_ptr<QMTextLineStyle>& lineStyle)
{
    text.addAttribute(QMTextAttributes::lineStyle(), platform::attributeValue(lineStyle), range);
}

// Gives null for a character without a line style. The tests depend on this to tell an unstyled
// character from one with an explicit plain style of header level 0.
std::shared_ptr<const QMTextLineStyle> lineStyleAt(const platform::AttributedString& text, qsizetype index)
{
    return platform::attributeObject<QMTextLineStyle>(text.attribute(QMTextAttributes::lineStyle(), index));
}

// The ranges carrying the cursor mark.
QList<TextRange> cursorMarks(const platform::AttributedString& text)
{
    QList<TextRange> marks;
    // Going forward over the whole text yields the ranges in ascending order, which the
    // comparisons with literal lists need.
    text.enumerateAttribute(QMTextAttributes::cursorPlacement(), TextRange(0, text.length()),
        platform::EnumerationOptions::Forward, [&](const QVariant& value, TextRange range, bool&) {
            // Stretches without the attribute come with an invalid value and are skipped. A mark
            // set to false would still be counted here, whereas containsCursorPlacement asks for
            // true.
            if (value.isValid())
                marks.append(range);
        });
    return marks;
}

// "Title\nitem one\nitem two": a heading, then two bulleted items. The
// caret belongs at the end of "item one" (before its line feed, index 14).
MutableAttributedString headingAndList()
{
    MutableAttributedString text(QStringLiteral("Title\nitem one\nitem two"));
    // Each style covers its line with the line feed: "Title" and its line feed take 0 to 5, "item
    // one" and its line feed 6 to 14, and "item two", which has none, 15 to 22.
    setLineStyle(text, TextRange(0, 6), templateLineStyle(1, QMTextLineListStyleNone, "h"));
    setLineStyle(text, TextRange(6, 9), templateLineStyle(0, QMTextLineListStyleBullet, "l1"));
    setLineStyle(text, TextRange(15, 8), templateLineStyle(0, QMTextLineListStyleBullet, "l2"));
    return text;
}

TEST(QMTemplateFormatter, firstLineWithoutStyleIsPinnedOnItsFirstCharacterOnly)
{
    MutableAttributedString text(QStringLiteral("Plain start\nmore"));
    QMTemplateFormatter::formatForTemplate(text);

    const auto first = lineStyleAt(text, 0);
    // This has to be an assertion that stops the test, because the next lines dereference the
    // pointer.
    ASSERT_TRUE(first);
    EXPECT_EQ(first->headerLevel(), 0);
    EXPECT_FALSE(first->isListItem());
    EXPECT_FALSE(lineStyleAt(text, 1)) << "only the first character is pinned";
    // Pinning changes attributes only, so the characters must stay as they were.
    EXPECT_EQ(text.string(), QStringLiteral("Plain start\nmore"));
}

TEST(QMTemplateFormatter, firstLineWithItsOwnStyleIsLeftAlone)
{
    MutableAttributedString text = headingAndList();
    // Holding the old style keeps the object alive, so an equal address afterwards really means
    // the same object and not a new one in reused memory.
    const auto before = lineStyleAt(text, 0);
    QMTemplateFormatter::formatForTemplate(text);
    const auto after = lineStyleAt(text, 0);
    ASSERT_TRUE(after);
    // Comparing addresses is stricter than comparing values: a rebuilt style with equal content
    // would fail.
    EXPECT_EQ(after.get(), before.get());
    EXPECT_EQ(after->headerLevel(), 1);
    TextRange effective;
    text.attribute(QMTextAttributes::lineStyle(), 0, &effective);
    // The style must still run over "Title" and its line feed as one piece. A pin on the first
    // character would have cut the range down to (0, 1).
    EXPECT_EQ(effective, TextRange(0, 6));
}

TEST(QMTemplateFormatter, staleMarksAreDroppedAndOneMarkIsPlaced)
{
    MutableAttributedString text = headingAndList();
    // The old marks lie on "Tit" and inside "item two". Neither touches index 14, so a mark found
    // there can only be the new one.
    text.addAttribute(QMTextAttributes::cursorPlacement(), true, TextRange(0, 3));
    text.addAttribute(QMTextAttributes::cursorPlacement(), true, TextRange(18, 4));

    const MutableAttributedString formatted = QMTemplateFormatter::textFormattedForTemplate(text);
    // "item one" starts at 6 and has eight characters, so its line feed is at 6 + 8 = 14, and the
    // mark covers that single character.
    EXPECT_EQ(cursorMarks(formatted), QList<TextRange>({ TextRange(14, 1) }));
    EXPECT_EQ(formatted.string(), text.string());
    // The argument is not changed.
    EXPECT_EQ(cursorMarks(text), QList<TextRange>({ TextRange(0, 3), TextRange(18, 4) }));

    // The in-place form now runs on the same marked text and must give the same result as the
    // copy, attributes included.
    QMTemplateFormatter::formatForTemplate(text);
    EXPECT_TRUE(text.isEqualToAttributedString(formatted));
}

TEST(QMTemplateFormatter, textWithoutTemplatePlaceGetsNoMark)
{
    MutableAttributedString text(QStringLiteral("just\nlines"));
    // The old mark covers "lines". It must go even though no new one takes its place, as the text
    // has neither a heading nor a list.
    text.addAttribute(QMTextAttributes::cursorPlacement(), true, TextRange(5, 5));
    QMTemplateFormatter::formatForTemplate(text);
    EXPECT_TRUE(cursorMarks(text).isEmpty());
}

TEST(QMTemplateFormatter, placeAtTheVeryEndIsNotMarkedOutsideTheText)
{
    // After a heading the caret belongs at the end of the next line, which
    // here is the end of the text: no character carries a mark there.
    MutableAttributedString text(QStringLiteral("Title\nlast"));
    setLineStyle(text, TextRange(0, 6), templateLineStyle(1, QMTextLineListStyleNone, "h"));
    // The text has ten characters, so the caret place is index 10, one past the last character. In
    // headingAndList() a line feed stands at the caret place and can carry the mark; here nothing
    // does.
    QMTemplateFormatter::formatForTemplate(text);
    EXPECT_TRUE(cursorMarks(text).isEmpty());
    EXPECT_EQ(text.string(), QStringLiteral("Title\nlast"));
}

TEST(QMTemplateFormatter, emptyTextIsLeftAlone)
{
    MutableAttributedString text;
    QMTemplateFormatter::formatForTemplate(text);
    EXPECT_EQ(text.length(), 0);
    // With no first character there is nothing to pin, and no attribute run may appear.
    EXPECT_TRUE(text.runs().empty());
    EXPECT_EQ(QMTemplateFormatter::textFormattedForTemplate(text).length(), 0);
}

// ---- Rich-text JSON ----

QString templateJSON(const std::string& contents)
{
    return QString::fromStdString("{\"contents\":" + contents + bodytest::kCurrentMetaSuffix + "}");
}

// The JSON counterpart of headingAndList(), with the same lines and identifiers. Each line feed
// sits at the end of its node, so marking the one after "item one" means splitting that node.
const std::string headingAndListNodes
    = R"([{"text":"Title\n","attributes":{"line":{"identifier":"h","header":1}}},)"
      R"({"text":"item one\n","attributes":{"line":{"identifier":"l1","indentLevel":1,"listStyle":"bulleted"}}},)"
      R"({"text":"item two","attributes":{"line":{"identifier":"l2","indentLevel":1,"listStyle":"bulleted"}}}])";

// The parser throws on malformed JSON, so a result that is not JSON fails the test at this point.
nlohmann::json parsedTemplateJSON(const QString& json)
{
    return nlohmann::json::parse(json.toStdString());
}

TEST(QMTemplateFormatter, containsCursorPlacementLooksForATrueMarkOnTextNodes)
{
    // Only a mark with the value true counts. A false mark, nodes without the key, an empty list
    // and input that does not parse all give false.
    const struct {
        QString json;
        bool expected;
    } cases[] = {
        { templateJSON(R"([{"text":"a"},{"text":"b","attributes":{"cursorPlacement":true}}])"), true },
        { templateJSON(R"([{"text":"a","attributes":{"cursorPlacement":false}}])"), false },
        { templateJSON(R"([{"text":"a","attributes":{"bold":true}},{"embeddedObjects":[]}])"), false },
        { templateJSON("[]"), false },
        { QStringLiteral("{not json"), false },
        { QString(), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMTemplateFormatter::containsCursorPlacement(c.json), c.expected) << c.json.toStdString();
}

TEST(QMTemplateFormatter, documentThatMarksACursorPlaceIsReturnedUnchanged)
{
    // The uneven spacing and the null identifier are there to show up any decoding and writing
    // back, since the comparison is on the string itself. The heading would offer a place for a
    // mark, but the existing mark takes precedence.
    const QString json
        = QStringLiteral(R"({ "contents" : [ {"text":"Title","attributes":{"line":{"identifier":null,"header":1}}},)"
                         R"( {"text":"\nx","attributes":{"cursorPlacement":true}} ] })");
    EXPECT_EQ(QMTemplateFormatter::formattedRichTextJSON(json), json);
}

TEST(QMTemplateFormatter, undecodableJSONIsReturnedUnchanged)
{
    // The inputs are broken JSON, a null string and valid JSON that is no document. As null and
    // empty compare equal in Qt, the null row only shows that the result is empty.
    for (const QString& json : { QStringLiteral("{\"contents\":[oops"), QString(), QStringLiteral("42") })
        EXPECT_EQ(QMTemplateFormatter::formattedRichTextJSON(json), json) << json.toStdString();
}

TEST(QMTemplateFormatter, documentGetsOneMarkAtTheTemplatePlaceAndCurrentMetadata)
{
    // A stale false mark on "Title" is not a mark; it is dropped.
    std::string nodes = headingAndListNodes;
    // The searched text is exactly 12 characters long, and its two braces close the line and the
    // attributes. The replacement puts the new key between them. If the nodes change and the text
    // is no longer found, replace throws std::out_of_range.
    nodes.replace(nodes.find(R"("header":1}})"), 12, R"("header":1},"cursorPlacement":false})");
    const QString result = QMTemplateFormatter::formattedRichTextJSON(templateJSON(nodes));
    ASSERT_FALSE(result.isEmpty());
    const nlohmann::json document = parsedTemplateJSON(result);

    // The mark covers one character, so the node "item one" is split before its line feed and both
    // halves keep the line style l1. Parsed values are compared, so key order and spacing in the
    // output do not matter.
    const nlohmann::json expectedContents = nlohmann::json::parse(
        R"([{"text":"Title\n","attributes":{"line":{"identifier":"h","header":1}}},)"
        R"({"text":"item one","attributes":{"line":{"identifier":"l1","indentLevel":1,"listStyle":"bulleted"}}},)"
        R"({"text":"\n","attributes":{"line":{"identifier":"l1","indentLevel":1,"listStyle":"bulleted"},"cursorPlacement":true}},)"
        R"({"text":"item two","attributes":{"line":{"identifier":"l2","indentLevel":1,"listStyle":"bulleted"}}}])");
    EXPECT_EQ(document["contents"], expectedContents) << result.toStdString();
    EXPECT_EQ(document["meta"]["version"], 1);
    EXPECT_EQ(document["meta"]["small-lines-removed"], true);
    EXPECT_EQ(document["meta"]["created"]["platform"], QMProductBundleIdentifier().toStdString());
    // The result now counts as marked, so by the rule tested above another pass would return it
    // unchanged.
    EXPECT_TRUE(QMTemplateFormatter::containsCursorPlacement(result));
}

TEST(QMTemplateFormatter, documentWithoutTemplatePlaceIsRewrittenWithoutMark)
{
    const QString json = templateJSON(
        R"([{"text":"Morning pages\n"},{"embeddedObjects":[{"type":"photo","identifier":"P1"}]},{"text":"\nend"}])");
    const QString result = QMTemplateFormatter::formattedRichTextJSON(json);
    // An unchanged string is also what undecodable input gives, so this makes sure the document
    // was really rewritten.
    ASSERT_NE(result, json);
    const nlohmann::json document = parsedTemplateJSON(result);

    EXPECT_FALSE(QMTemplateFormatter::containsCursorPlacement(result));
    EXPECT_EQ(document["meta"]["created"]["platform"], QMProductBundleIdentifier().toStdString());
    // The first character is pinned to a plain line; the rest of the line
    // has no line style; the photo is kept.
    const nlohmann::json& contents = document["contents"];
    // Indexing a const JSON array past its end is undefined behaviour, so the size is asserted
    // before the nodes are read.
    ASSERT_GE(contents.size(), 3u) << result.toStdString();
    // Pinning only the first character splits "Morning pages" into "M", which has a line style
    // with header 0, and the rest, which has no attributes.
    EXPECT_EQ(contents[0]["text"], "M");
    EXPECT_EQ(contents[0]["attributes"]["line"]["header"], 0);
    EXPECT_EQ(contents[1]["text"], "orning pages\n");
    EXPECT_FALSE(contents[1].contains("attributes"));
    bool photoKept = false;
    for (const nlohmann::json& node : contents) {
        // The photo's node is looked up by its key, so the test does not depend on its position.
        // The whole array is compared, so an added or lost field would fail.
        if (node.contains("embeddedObjects"))
            photoKept = node["embeddedObjects"] == nlohmann::json::parse(R"([{"type":"photo","identifier":"P1"}])");
    }
    EXPECT_TRUE(photoKept) << result.toStdString();
}

} // namespace
