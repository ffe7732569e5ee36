// The markdown form of entry bodies, derived from rich-text JSON and from
// editor text, and the taking back of markdown escapes.

#include "core/entities/Body/QMRichTextJSONToMarkdownConverter.h"
#include "core/entities/Body/tests/BodyTestSupport.h"

#include "core/entities/Editor/Markdown/QMAttributedStringMarkdownConverter.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"

#include "platform/text/TextAttributeObject.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using Converter = QMRichTextJSONToMarkdownConverter;
using Markdown = QMAttributedStringMarkdownConverter;

// Runs small rich-text JSON documents and one editor storage through the markdown writer and
// compares the whole output string, then checks that removing escapes undoes what the writer's
// escaping adds. documentJSON builds the input of the JSON tests from a contents array. It puts
// the meta text directly after the array, so that text has to bring its own leading comma; an
// empty one gives a document without metadata, which the converter lays out differently. The
// escape tests need no document and call the attributed-string converter directly.
QString documentJSON(const std::string& contents, const std::string& meta = bodytest::kCurrentMetaSuffix)
{
    return QString::fromStdString("{\"contents\":" + contents + meta + "}");
}

// contents holds just the node array, which the loop wraps into a document. name goes into the
// failure message, since one test runs through all rows.
struct MarkdownCase {
    const char* name;
    std::string contents;
    const char* markdown;
};

TEST(QMRichTextJSONToMarkdownConverter, writesEachKindOfNodeAsMarkdown)
{
    // In the raw strings \n is a JSON escape that becomes a line feed when the JSON is parsed; in
    // the expected markdown it already is one. The first list level has no tab, so indentLevel 2
    // gives one tab. The code block ends with a line feed after its closing fence although no text
    // follows. In the escapes row "#1" stays bare while "# " gets a backslash, because a number
    // sign is escaped when a space follows it.
    const MarkdownCase cases[] = {
        { "plain", R"([{"text":"Just words"}])", "Just words" },
        { "headings",
            R"([{"text":"Title","attributes":{"line":{"identifier":"h1","header":1}}},{"text":"\n"},)"
            R"({"text":"Sub","attributes":{"line":{"identifier":"h3","header":3}}},{"text":"\nbody"}])",
            // A heading after the first line is set off by a blank line.
            "# Title\n\n### Sub\nbody" },
        { "bulleted and nested",
            R"([{"text":"one\n","attributes":{"line":{"identifier":"a","indentLevel":1,"listStyle":"bulleted"}}},)"
            R"({"text":"two","attributes":{"line":{"identifier":"b","indentLevel":2,"listStyle":"bulleted"}}}])",
            "- one\n\t- two" },
        { "numbered",
            R"([{"text":"first\n","attributes":{"line":{"identifier":"a","indentLevel":1,"listStyle":"numbered","listIndex":1}}},)"
            R"({"text":"second","attributes":{"line":{"identifier":"b","indentLevel":1,"listStyle":"numbered","listIndex":2}}}])",
            "1. first\n2. second" },
        { "checkboxes",
            R"([{"text":"milk\n","attributes":{"line":{"identifier":"a","indentLevel":1,"listStyle":"checkbox","checked":true}}},)"
            R"({"text":"eggs","attributes":{"line":{"identifier":"b","indentLevel":1,"listStyle":"checkbox","checked":false}}}])",
            "- [X] milk\n- [ ] eggs" },
        { "quote", R"([{"text":"wise words","attributes":{"line":{"identifier":"q","indentLevel":1,"quote":true}}}])",
            "> wise words" },
        { "code block",
            R"([{"text":"let x = 1\nlet y = 2","attributes":{"line":{"identifier":"c","codeBlock":true}}}])",
            "```\nlet x = 1\nlet y = 2\n```\n" },
        { "inline marks",
            R"([{"text":"a "},{"text":"bold","attributes":{"bold":true}},{"text":" "},)"
            R"({"text":"slanted","attributes":{"italic":true}},{"text":" "},)"
            R"({"text":"gone","attributes":{"strikethrough":true}},{"text":" "},)"
            R"({"text":"code","attributes":{"inlineCode":true}}])",
            "a **bold** *slanted* ~~gone~~ `code`" },
        { "link", R"([{"text":"see "},{"text":"site","attributes":{"linkURL":"https:\/\/example.com\/a"}}])",
            "see [site](https://example.com/a)" },
        { "photo moment", R"([{"text":"Day\n"},{"embeddedObjects":[{"type":"photo","identifier":"P1"}]}])",
            "Day\n\n![](quillmark-moment://P1)" },
        { "audio moment", R"([{"embeddedObjects":[{"type":"audio","identifier":"A1"}]},{"text":"\nafter"}])",
            "![](quillmark-moment:/audio/A1)\n\nafter" },
        { "entry link",
            R"([{"text":"see\n"},{"embeddedObjects":[{"type":"entryLink","entryID":"quillmark:\/\/view?entryId=E42"}]}])",
            "see\n\nquillmark://view?entryId=E42" },
        { "escapes", R"([{"text":"2*3 = [six] (really)! #1 # not a heading"}])",
            "2\\*3 = \\[six\\] \\(really\\)\\! #1 \\# not a heading" },
    };
    for (const MarkdownCase& c : cases) {
        const QString markdown = Converter::markdownTextFromRichTextJSON(documentJSON(c.contents));
        EXPECT_EQ(markdown, QString::fromUtf8(c.markdown)) << c.name << ": " << markdown.toStdString();
    }
}

TEST(QMRichTextJSONToMarkdownConverter, levelsFromTheJSONAreKeptInTheEditorsRange)
{
    // Stored, synced and imported JSON comes from outside; a level is a
    // repeat count in the markdown.
    const QString deepest(QMTextIndentLevelMaximum - 1, QLatin1Char('\t'));
    // A bulleted item at level n gets n - 1 tabs, so 7 gives six, until the editor's maximum holds
    // the count at deepest; 200 and 201 therefore give the same text. Negative levels come out as
    // the first level. A header is held at six number signs, so 7 gives six and 3 gives three, and
    // a negative one gives plain text. Without a limit, 4000000000 would ask for about that many
    // characters.
    const struct {
        const char* level; // the JSON number or value
        QString bulleted; // as "indentLevel" of a bulleted item
        QString heading; // as "header"
    } cases[] = {
        { "9223372036854775807", deepest + "- item", QStringLiteral("###### item") },
        { "4000000000", deepest + "- item", QStringLiteral("###### item") },
        { "201", deepest + "- item", QStringLiteral("###### item") },
        { "200", deepest + "- item", QStringLiteral("###### item") },
        { "7", QStringLiteral("\t\t\t\t\t\t- item"), QStringLiteral("###### item") },
        { "3", QStringLiteral("\t\t- item"), QStringLiteral("### item") },
        { "-3", QStringLiteral("- item"), QStringLiteral("item") },
        { "-4000000000", QStringLiteral("- item"), QStringLiteral("item") },
        { "-9223372036854775808", QStringLiteral("- item"), QStringLiteral("item") },
        // Not a signed 64-bit integer: the indent reads as 1, the header line
        // does not read at all.
        { "18446744073709551615", QStringLiteral("- item"), QStringLiteral("item") },
        { "1e300", QStringLiteral("- item"), QStringLiteral("item") },
        { "2.5", QStringLiteral("- item"), QStringLiteral("item") },
        { "\"9\"", QStringLiteral("- item"), QStringLiteral("item") },
    };
    for (const auto& c : cases) {
        // The string literals around the value cannot be joined to a const char* with +, so it is
        // made a std::string first.
        const std::string level = c.level;
        // The value is spliced in without quotes, so the row for "9" brings its own and arrives as
        // a JSON string instead of a number. The closing braces end the line, the attributes and
        // the node.
        const QString bulleted = Converter::markdownTextFromRichTextJSON(documentJSON(
            R"([{"text":"item","attributes":{"line":{"listStyle":"bulleted","indentLevel":)" + level + "}}}]"));
        EXPECT_EQ(bulleted, c.bulleted) << "indentLevel " << level;
        // The same value is now the header of a line that is no list item, so the heading limit is
        // checked apart from the indent limit.
        const QString heading = Converter::markdownTextFromRichTextJSON(
            documentJSON(R"([{"text":"item","attributes":{"line":{"header":)" + level + "}}}]"));
        EXPECT_EQ(heading, c.heading) << "header " << level;
    }
}

TEST(QMRichTextJSONToMarkdownConverter, nothingToWriteGivesAPresentEmptyString)
{
    // The inputs give out at different depths: no text, text that does not parse, contents of the
    // wrong type, an array where the document object belongs, and two well-formed documents whose
    // nodes hold no text.
    const QString inputs[] = {
        QString(),
        QStringLiteral(""),
        QStringLiteral("not json"),
        QStringLiteral(R"({"contents":"not a list"})"),
        QStringLiteral(R"([1,2,3])"),
        documentJSON("[]"),
        documentJSON(R"([{"text":""}])"),
    };
    for (const QString& input : inputs) {
        const QString markdown = Converter::markdownTextFromRichTextJSON(input);
        EXPECT_TRUE(markdown.isEmpty()) << input.toStdString() << " -> " << markdown.toStdString();
        // Qt treats a null and an empty QString as equal, so comparing with an empty literal would
        // let a null result through. That is why the two properties are checked separately.
        EXPECT_FALSE(markdown.isNull()) << input.toStdString();
    }
}

// Both groupings must end in the same string, so a reader of the markdown sees no difference
// between two photos in one node and two photos in separate nodes.
TEST(QMRichTextJSONToMarkdownConverter, adjacentImagesAreSeparatedByABlankLine)
{
    // One group of two photos is written one reference per line; the
    // stored markdown separates them by a blank line.
    EXPECT_EQ(Converter::markdownTextFromRichTextJSON(documentJSON(
                  R"([{"embeddedObjects":[{"type":"photo","identifier":"P1"},{"type":"photo","identifier":"P2"}]}])")),
        QStringLiteral("![](quillmark-moment://P1)\n\n![](quillmark-moment://P2)"));
    // Two groups are already a blank line apart and stay so.
    EXPECT_EQ(Converter::markdownTextFromRichTextJSON(
                  documentJSON(R"([{"embeddedObjects":[{"type":"photo","identifier":"P1"}]},{"text":"\n"},)"
                               R"({"embeddedObjects":[{"type":"photo","identifier":"P2"}]}])")),
        QStringLiteral("![](quillmark-moment://P1)\n\n![](quillmark-moment://P2)"));
}

TEST(QMRichTextJSONToMarkdownConverter, oldDocumentsAreWrittenInTheCleanedLayout)
{
    // A document without metadata comes from a writer that kept the blank
    // line after a heading; the markdown follows the cleaned-up text.
    const std::string contents
        = R"([{"text":"Title","attributes":{"line":{"identifier":"h","header":1}}},{"text":"\n\nbody"}])";
    // The text after the title starts with two line feeds. Without metadata one of them is dropped
    // and "body" moves to the line below the title; with the current metadata, in the next check,
    // both stay and so does the blank line.
    EXPECT_EQ(Converter::markdownTextFromRichTextJSON(documentJSON(contents, "")), QStringLiteral("# Title\nbody"));
    EXPECT_EQ(Converter::markdownTextFromRichTextJSON(documentJSON(contents)), QStringLiteral("# Title\n\nbody"));
}

TEST(QMRichTextJSONToMarkdownConverter, writesEditorTextStorage)
{
    QMRichTextStorage storage;
    storage.stylist()->setSkipStyling(true);
    storage.replaceCharacters(platform::TextRange(0, 0), QStringLiteral("Heading\nsome *text*"));
    // The eight characters are the seven of "Heading" and its line feed, so the style covers the
    // whole line with its terminator.
    storage.addAttribute(QMTextAttributes::lineStyle(),
        platform::attributeValue(QMTextLineStyle::createWithHeaderLevel(
            2, QMTextLineListStyleNone, 0, false, false, false, 0, QStringLiteral("h"))),
        platform::TextRange(0, 8));
    // Index 8 is the first character after the line feed, and four characters cover just "some".
    storage.addAttribute(QMTextAttributes::bold(), true, platform::TextRange(8, 4));
    // The asterisks around "some" stand for the bold attribute and stay bare. Those that belong to
    // the text get a backslash, so that they do not read as emphasis.
    EXPECT_EQ(Converter::markdownTextFromTextStorage(storage), QStringLiteral("## Heading\n**some** \\*text\\*"));

    // A storage that received no text must also give an empty string that is not null, as with the
    // JSON inputs.
    QMRichTextStorage empty;
    EXPECT_FALSE(Converter::markdownTextFromTextStorage(empty).isNull());
    EXPECT_TRUE(Converter::markdownTextFromTextStorage(empty).isEmpty());
}

// ---- removeEscapes ----

TEST(QMAttributedStringMarkdownConverterRemoveEscapes, takesBackEachSyntaxEscape)
{
    // Each backslash is doubled for C++. The last two rows fix the reading order: pairs are taken
    // from left to right, and a character that was taken back is not looked at again. Two
    // backslashes and an asterisk thus give one backslash and an asterisk. Replacing doubled
    // backslashes first and escaped asterisks in a second pass would leave only the asterisk.
    const struct {
        const char* escaped;
        const char* bare;
    } cases[] = {
        { "\\\\", "\\" },
        { "\\`", "`" },
        { "\\*", "*" },
        { "\\_", "_" },
        { "\\{", "{" },
        { "\\}", "}" },
        { "\\[", "[" },
        { "\\]", "]" },
        { "\\(", "(" },
        { "\\)", ")" },
        { "\\# ", "# " },
        { "\\+", "+" },
        { "\\-", "-" },
        { "\\.", "." },
        { "\\!", "!" },
        // A number sign without a space is no syntax string: its backslash stays.
        { "\\#tag", "\\#tag" },
        { "a\\b", "a\\b" },
        { "\\", "\\" },
        { "x\\ y", "x\\ y" },
        // An escaped backslash before an escaped asterisk.
        { "\\\\\\*", "\\*" },
        // Not the writer's output: an escaped backslash before a bare asterisk.
        { "\\\\*", "\\*" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Markdown::removeEscapes(QString::fromUtf8(c.escaped)), QString::fromUtf8(c.bare)) << c.escaped;
    }
}

TEST(QMAttributedStringMarkdownConverterRemoveEscapes, stringWithoutBackslashesIsUnchanged)
{
    // Syntax characters without a backslash before them must pass through, and so must the emoji,
    // which takes two UTF-16 units.
    const QString plain = QStringLiteral("# Heading - item. (note) [x] *star* _under_ {b} `c` + ! \U0001F600");
    EXPECT_EQ(Markdown::removeEscapes(plain), plain);
    EXPECT_TRUE(Markdown::removeEscapes(QString()).isEmpty());
}

// Only the text that comes back is compared, not the escaped form. The two functions must
// therefore agree on which strings count as syntax: a string added to one and not to the other
// breaks the round trip.
TEST(QMAttributedStringMarkdownConverterRemoveEscapes, undoesTheWritersEscaping)
{
    // Runs of backslashes next to syntax strings, the two-character "# ",
    // then random texts over the syntax alphabet.
    QStringList texts = {
        QStringLiteral("\\*"),
        QStringLiteral("\\\\*"),
        QStringLiteral("\\# "),
        QStringLiteral("#\\ "),
        QStringLiteral("\\\\\\"),
        QStringLiteral("a\\-b."),
        QStringLiteral("# # #"),
        QStringLiteral("[x](y)\\!"),
        QStringLiteral("\\\\\\\\# "),
    };
    // The space lets "# " turn up by chance, and the letters a and b stand next to backslashes as
    // characters that are not syntax.
    const QString alphabet = QStringLiteral("\\`*_{}[]()#+-.! ab");
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    QRandomGenerator random(20240917);
    for (int i = 0; i < 500; ++i) {
        QString text;
        // The upper bound is exclusive, so the texts have 1 to 11 characters.
        const int length = random.bounded(1, 12);
        for (int j = 0; j < length; ++j)
            text += alphabet.at(random.bounded(alphabet.size()));
        texts.append(text);
    }
    for (const QString& text : texts) {
        const QString escaped = Markdown::escapedMarkdownSyntaxFromString(text, platform::TextRange(0, text.size()));
        EXPECT_EQ(Markdown::removeEscapes(escaped), text) << text.toStdString() << " escaped " << escaped.toStdString();
    }
}

} // namespace
