// Text nodes built from the editor's attribute dictionaries.

#include "core/entities/Body/EditorTextNode.h"

#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/model/Store/tests/LogCapture.h"

#include <QColor>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The text is the same "x" for all cases, so only the attributes vary. Comparing the dumped string
// checks the order of the keys as well as their values.
std::string textNodeJSON(const QVariantMap& attributes)
{
    return EditorTextNode::text(QStringLiteral("x"), attributes).toJSON().dump();
}

// Wraps the style the way the lineStyle attribute holds it in editor text. The arguments keep the
// order of createWithHeaderLevel; the three neighbouring bools are checked, quoted and code,
// easily swapped in a case.
QVariant lineStyleValue(qint64 header, QMTextLineListStyle list, qint64 number, bool checked, bool quoted, bool code,
    qint64 indent, const QString& identifier)
{
    return platform::attributeValue(
        QMTextLineStyle::createWithHeaderLevel(header, list, number, checked, quoted, code, indent, identifier));
}

TEST(EditorTextNodeEditorAttributes, fields_come_only_from_values_of_the_right_type)
{
    struct Case {
        const char* name;
        QVariantMap attributes;
        const char* expected;
    };
    // An empty dictionary gives a node without "attributes", while one whose entries yield no
    // field gives an empty object. Flags need a real bool that is true: the integer 1 and the
    // string "true" are dropped like false. Colours are hex in the order red, green, blue, alpha
    // with leading zeros left off, so green 00ff00ff becomes "ff00ff" and black at alpha 0.5
    // becomes "7f": 127.5 cut to 127, not rounded up.
    const Case cases[] = {
        { "empty", {}, R"({"text":"x"})" },
        { "only_keys_without_field", { { QMTextAttributes::expansion(), 1.5 } }, R"({"text":"x","attributes":{}})" },
        { "true_flags",
            { { QMTextAttributes::bold(), true }, { QMTextAttributes::italic(), true },
                { QMTextAttributes::inlineCode(), true }, { QMTextAttributes::autoLinkURL(), true },
                { QMTextAttributes::strikethrough(), true }, { QMTextAttributes::cursorPlacement(), true } },
            R"({"text":"x","attributes":{"italic":true,"bold":true,"inlineCode":true,"strikethrough":true,"autolink":true,"cursorPlacement":true}})" },
        { "false_and_non_boolean_flags",
            { { QMTextAttributes::bold(), false }, { QMTextAttributes::italic(), 1 },
                { QMTextAttributes::strikethrough(), QStringLiteral("true") } },
            R"({"text":"x","attributes":{}})" },
        { "link_url", { { QMTextAttributes::linkURL(), QUrl(QStringLiteral("https://example.com/a b")) } },
            R"({"text":"x","attributes":{"linkURL":"https://example.com/a%20b"}})" },
        { "link_as_plain_string", { { QMTextAttributes::linkURL(), QStringLiteral("https://example.com") } },
            R"({"text":"x","attributes":{}})" },
        { "opaque_yellow", { { QMTextAttributes::highlighted(), QColor::fromRgbF(1, 1, 0, 1) } },
            R"({"text":"x","attributes":{"highlightedColor":"ffff00ff"}})" },
        { "opaque_green_without_leading_zeros", { { QMTextAttributes::highlighted(), QColor::fromRgbF(0, 1, 0, 1) } },
            R"({"text":"x","attributes":{"highlightedColor":"ff00ff"}})" },
        { "half_transparent_black", { { QMTextAttributes::highlighted(), QColor::fromRgbF(0, 0, 0, 0.5) } },
            R"({"text":"x","attributes":{"highlightedColor":"7f"}})" },
        { "colour_as_string", { { QMTextAttributes::highlighted(), QStringLiteral("ffff00ff") } },
            R"({"text":"x","attributes":{}})" },
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports all failing cases, each
    // by its name.
    for (const Case& c : cases)
        EXPECT_EQ(textNodeJSON(c.attributes), c.expected) << c.name;
}

TEST(EditorTextNodeEditorAttributes, line_styles_become_lines)
{
    const QString id = QStringLiteral("L");
    struct Case {
        const char* name;
        QVariant lineStyle;
        const char* expectedLine;
    };
    // The cases fix which property wins when a style has several. Code beats the rest: the
    // numbered, quoted, indented code line keeps only its identifier and "codeBlock". Quote beats
    // the list style but keeps the indent, so the quoted bullet at level 2 has no "listStyle".
    // List lines leave out "header", and lines without a list write it even at 0. "listIndex"
    // appears only for the numbered line and "checked" only for the checkbox. The automatic header
    // style is written as level 1, and a null identifier as "".
    const Case cases[] = {
        { "plain", lineStyleValue(0, QMTextLineListStyleNone, 0, false, false, false, 0, id),
            R"({"identifier":"L","header":0})" },
        { "automatic_header",
            lineStyleValue(QMTextHeaderStyleAutomatic, QMTextLineListStyleNone, 0, false, false, false, 0, id),
            R"({"identifier":"L","header":1})" },
        { "header_without_identifier", lineStyleValue(3, QMTextLineListStyleNone, 0, false, false, false, 0, QString()),
            R"({"identifier":"","header":3})" },
        { "bullet", lineStyleValue(0, QMTextLineListStyleBullet, 0, false, false, false, 2, id),
            R"({"identifier":"L","indentLevel":2,"listStyle":"bulleted"})" },
        { "numbered", lineStyleValue(0, QMTextLineListStyleNumbered, 4, false, false, false, 1, id),
            R"({"identifier":"L","indentLevel":1,"listStyle":"numbered","listIndex":4})" },
        { "checked", lineStyleValue(0, QMTextLineListStyleChecked, 0, true, false, false, 1, id),
            R"({"identifier":"L","indentLevel":1,"listStyle":"checkbox","checked":true})" },
        { "quoted_bullet", lineStyleValue(0, QMTextLineListStyleBullet, 0, false, true, false, 2, id),
            R"({"identifier":"L","indentLevel":2,"quote":true})" },
        { "numbered_code_block", lineStyleValue(0, QMTextLineListStyleNumbered, 2, false, true, true, 1, id),
            R"({"identifier":"L","codeBlock":true})" },
    };
    for (const Case& c : cases) {
        // Each case gives only the inner line object; the closing "}}" ends "attributes" and then
        // the node.
        const std::string expected = std::string(R"({"text":"x","attributes":{"line":)") + c.expectedLine + "}}";
        EXPECT_EQ(textNodeJSON({ { QMTextAttributes::lineStyle(), c.lineStyle } }), expected) << c.name;
    }
}

TEST(EditorTextNodeEditorAttributes, unknown_list_style_loses_only_the_line_and_warns)
{
    // Created before the conversion so that the warning logged during it is captured.
    storeside::LogCapture log;
    const QVariantMap attributes {
        { QMTextAttributes::lineStyle(),
            lineStyleValue(0, static_cast<QMTextLineListStyle>(4), 0, false, false, false, 1, QStringLiteral("L")) },
        { QMTextAttributes::bold(), true },
    };
    // The line goes as a whole, with its valid identifier and indent, and no half-filled "line" is
    // left behind. Bold, which comes from another key of the same dictionary, is still written.
    EXPECT_EQ(textNodeJSON(attributes), R"({"text":"x","attributes":{"bold":true}})");
    // The message carries the raw number 4, the value cast into the enum above, so the log shows
    // which style was met.
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Unhandled list style 4")));
}

} // namespace
