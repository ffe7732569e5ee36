// Markdown from editor text: runs, code fences, block marks, capped levels, escaping every syntax
// string and common unescapes.
#include "core/entities/Editor/Markdown/QMAttributedStringMarkdownConverter.h"

#include "QMEditorTextFixture.h"

#include <gtest/gtest.h>

#include <QColor>

#include <limits>

using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextAttributes;
using platform::TextRange;
using namespace editortest;
using AttributedMarkdown = QMAttributedStringMarkdownConverter;

namespace {

// The zero width space U+200B. The converter puts it beside marks that would otherwise touch a
// letter or another mark, and the expected strings spell it out because it cannot be seen in a
// failure message.
const QString ZW = QString(QChar(0x200B));

// Takes pointers to the keys because an initializer list cannot hold references. Each key is set
// to true.
TextAttributes attrs(std::initializer_list<const QString*> flags)
{
    TextAttributes result;
    for (const QString* key : flags)
        result.insert(*key, true);
    return result;
}

// Takes the base by value, so a temporary from attrs() can be extended without touching a shared
// set.
TextAttributes with(TextAttributes base, const QString& key, const QVariant& value)
{
    base.insert(key, value);
    return base;
}

// Short names for the flag keys, so that a run's combination fits on one line of a case table.
const QString& B = QMTextAttributes::bold();
const QString& I = QMTextAttributes::italic();
const QString& C = QMTextAttributes::inlineCode();
const QString& S = QMTextAttributes::strikethrough();

struct ConversionCase {
    const char* name;
    // Built once when the table is created; the converter reads it and the tests compare nothing
    // but the returned markdown.
    MutableAttributedString text;
    QString expected;
};

// Covers one conversion rule per case. Marks nest in a fixed order: strikethrough outside, then
// bold and italic as one mark of two, one or three asterisks, then code innermost. A run with
// several such marks gets zero width spaces once, around its innermost mark; for a single mark
// they depend on the neighbouring characters.
TEST(QMAttributedStringMarkdownConverter, convertsRunsToMarkdown)
{
    // Both runs of the quote case carry this same style, so they form one quoted line and the mark
    // must appear once, before the first run.
    const auto quote = quoteStyle();
    const ConversionCase cases[] = {
        { "plain text is escaped", TextBuilder().text("a.b \\ # c").build(), QStringLiteral("a\\.b \\\\ \\# c") },
        { "bold word between spaces", TextBuilder().text("a ").text("word", attrs({ &B })).text(" b").build(),
            QStringLiteral("a **word** b") },
        { "bold and italic", TextBuilder().text("a ").text("word", attrs({ &B, &I })).text(" b").build(),
            QStringLiteral("a ***word*** b") },
        { "bold and struck through", TextBuilder().text("a ").text("word", attrs({ &B, &S })).text(" b").build(),
            QStringLiteral("a ~~") + ZW + "**word**" + ZW + "~~ b" },
        { "strikethrough alone", TextBuilder().text("a ").text("gone", attrs({ &S })).text(" b").build(),
            QStringLiteral("a ~~gone~~ b") },
        { "inline code inside a word", TextBuilder().text("ab").text("cd", attrs({ &C })).text("ef").build(),
            QStringLiteral("ab") + ZW + "`cd`" + ZW + "ef" },
        { "code marks go innermost", TextBuilder().text("x", attrs({ &C, &B })).build(),
            QStringLiteral("**") + ZW + "`x`" + ZW + "**" },
        { "highlighted word",
            TextBuilder()
                .text("a ")
                .text("word", { { QMTextAttributes::highlighted(), QColor(Qt::yellow) } })
                .text(" b")
                .build(),
            QStringLiteral("a ==word== b") },
        { "bold run ending in a space", TextBuilder().text("bold ", attrs({ &B })).text("plain").build(),
            ZW + QStringLiteral("**bold**") + ZW + " plain" },
        { "adjacent emphasis is not isolated",
            TextBuilder().text("ab", attrs({ &B })).text("cd", attrs({ &I })).build(),
            ZW + QStringLiteral("**ab**") + ZW + ZW + "*cd*" + ZW },
        { "numbered item with indent",
            TextBuilder().styled("item", listStyle(QMTextLineListStyleNumbered, 3, false, 2)).build(),
            QStringLiteral("\t3. item") },
        { "bullet item", TextBuilder().styled("item", listStyle(QMTextLineListStyleBullet)).build(),
            QStringLiteral("- item") },
        { "checked task", TextBuilder().styled("done", listStyle(QMTextLineListStyleChecked, 0, true)).build(),
            QStringLiteral("- [X] done") },
        { "unchecked task", TextBuilder().styled("todo", listStyle(QMTextLineListStyleChecked)).build(),
            QStringLiteral("- [ ] todo") },
        { "header as first line", TextBuilder().styled("Title", headerStyle(2)).build(), QStringLiteral("## Title") },
        { "header after a line", TextBuilder().text("intro\n").styled("Title", headerStyle(2)).build(),
            QStringLiteral("intro\n\n## Title") },
        { "automatic header writes no marks",
            TextBuilder().styled("Title", headerStyle(QMTextHeaderStyleAutomatic)).build(), QStringLiteral("Title") },
        { "quote marks only the first run",
            TextBuilder()
                .text("plain ", lineStyleAttributes(quote))
                .text("bold", with(attrs({ &B }), QMTextAttributes::lineStyle(), platform::attributeValue(quote)))
                .build(),
            QStringLiteral("> plain **bold**") },
        { "rule inside a line",
            TextBuilder().text("a").text("x", attrs({ &QMTextAttributes::horizontalRuleLine() })).text("b").build(),
            QStringLiteral("a\n---\nb") },
        { "rule on its own line",
            TextBuilder().text("a\n").text("x", attrs({ &QMTextAttributes::horizontalRuleLine() })).text("\nb").build(),
            QStringLiteral("a\n---\nb") },
        { "link without scheme",
            TextBuilder()
                .text("see ")
                .text("here", { { QMTextAttributes::linkURL(), QUrl(QStringLiteral("example.com/a")) } })
                .build(),
            QStringLiteral("see [here](http://example.com/a)") },
        { "link to a path keeps it as a path",
            TextBuilder()
                .text("see ")
                .text("here", { { QMTextAttributes::linkURL(), QUrl(QStringLiteral("/uri")) } })
                .build(),
            QStringLiteral("see [here](/uri)") },
        { "link to a fragment keeps it",
            TextBuilder()
                .text("see ")
                .text("here", { { QMTextAttributes::linkURL(), QUrl(QStringLiteral("#top")) } })
                .build(),
            QStringLiteral("see [here](#top)") },
        { "link whose target holds brackets escapes them",
            TextBuilder()
                .text("see ")
                .text("here", { { QMTextAttributes::linkURL(), QUrl(QStringLiteral("b)c")) } })
                .build(),
            QStringLiteral("see [here](b\\)c)") },
        { "link keeps marks inside and its URL unescaped",
            TextBuilder()
                .text("go ")
                .text("my.site",
                    with(attrs({ &B }), QMTextAttributes::linkURL(), QUrl(QStringLiteral("https://x.org/a_b"))))
                .build(),
            QStringLiteral("go [**my\\.site**](https://x.org/a_b)") },
        { "code block line", TextBuilder().styled("let x\n", codeStyle()).text("after").build(),
            QStringLiteral("```\nlet x\n```\n\nafter") },
    };
    // One converter serves all the cases, so state left over from one text would show up as a
    // failure in a later one.
    AttributedMarkdown converter;
    for (const auto& c : cases)
        EXPECT_EQ(converter.convertAttributedStringToMarkdown(c.text), c.expected) << c.name;
}

// Inside code nothing is escaped and no emphasis is written, since markdown would show the
// backslashes and asterisks literally. Adjacent code lines must share one fence; a fence per line
// would break the block apart.
TEST(QMAttributedStringMarkdownConverter, codeIsWrittenAsItStandsWithOneFencePerBlock)
{
    const TextAttributes code = attrs({ &C });
    // The marks must be longer than any run of backticks in the content: one backtick inside gives
    // two around it, and a line of three gives a fence of four. Content that starts with a
    // backtick also gets a space on each side, to keep it apart from the marks. A last code line
    // without a line feed gets one before the closing fence, because the fence must stand on its
    // own line.
    const ConversionCase cases[] = {
        { "inline code keeps its dots and brackets",
            TextBuilder().text("use ").text("a.b[0]*", code).text(" now.").build(),
            QStringLiteral("use `a.b[0]*` now\\.") },
        { "nested marks around inline code",
            TextBuilder().text("x ").text("a.b", attrs({ &C, &B, &I, &S })).text(" y").build(),
            QStringLiteral("x ~~***") + ZW + "`a.b`" + ZW + "***~~ y" },
        { "a backtick in inline code lengthens the marks",
            TextBuilder().text("say ").text("a`b", code).text(" ok").build(), QStringLiteral("say ``a`b`` ok") },
        { "inline code at a backtick gets inner spaces",
            TextBuilder().text("say ").text("`x", code).text(" ok").build(), QStringLiteral("say `` `x `` ok") },
        { "three code lines share one fence",
            TextBuilder()
                .text("intro\n")
                .styled("a.b\n", codeStyle())
                .styled("  x = [1] * 2;\n", codeStyle())
                .styled("#include <y_z>\n", codeStyle())
                .text("after")
                .build(),
            QStringLiteral("intro\n```\na.b\n  x = [1] * 2;\n#include <y_z>\n```\n\nafter") },
        { "a bold run inside a code line stays plain code",
            TextBuilder()
                .text("let ", with(attrs({ &B }), QMTextAttributes::lineStyle(), platform::attributeValue(codeStyle())))
                .build(),
            QStringLiteral("```\nlet \n```\n") },
        { "code holding a fence gets a longer one",
            TextBuilder().styled("```\n", codeStyle()).styled("x\n", codeStyle()).build(),
            QStringLiteral("````\n```\nx\n````\n\n") },
        { "two blocks apart get a fence each",
            TextBuilder().styled("a\n", codeStyle()).text("mid\n").styled("b", codeStyle()).build(),
            QStringLiteral("```\na\n```\n\nmid\n```\nb\n```\n") },
    };
    AttributedMarkdown converter;
    for (const auto& c : cases)
        EXPECT_EQ(converter.convertAttributedStringToMarkdown(c.text), c.expected) << c.name;

    // Trailing line feeds move behind the closing fence and one more is added: two in the input
    // give three after the fence. Without any, as in "let " above, just one follows.
    EXPECT_EQ(AttributedMarkdown::fencedCodeBlock(QStringLiteral("a.b\n\n")), QStringLiteral("```\na.b\n```\n\n\n"));
}

// A code block between two items of one list is written under the first,
// so the list and its numbers go on after it; anywhere else it stands alone.
TEST(QMAttributedStringMarkdownConverter, codeBetweenItemsOfOneListIsWrittenUnderTheFirst)
{
    // The number is explicit because it decides whether a later item continues the list; indent 1
    // is the outermost level.
    const auto numbered = [](qint64 number, qint64 indent = 1) {
        return listStyle(QMTextLineListStyleNumbered, number, false, indent);
    };
    // The code is indented to the column where the item's text starts: three spaces under "1. ", a
    // tab and two spaces under a bullet at level 2. In the last case the second item is numbered 1
    // again, so it starts a new list and the fence stays at the margin. A paragraph after the code
    // has the same effect, as no item follows to hold the list together.
    const ConversionCase cases[] = {
        { "between numbered items",
            TextBuilder()
                .styled("one\n", numbered(1))
                .text("\n")
                .styled("x = 1\n", codeStyle())
                .text("\n")
                .styled("two", numbered(2))
                .build(),
            QStringLiteral("1. one\n\n   ```\n   x = 1\n   ```\n\n2. two") },
        { "between nested bullets",
            TextBuilder()
                .styled("one\n", listStyle(QMTextLineListStyleBullet, 0, false, 2))
                .styled("x\n", codeStyle())
                .styled("two", listStyle(QMTextLineListStyleBullet, 0, false, 2))
                .build(),
            QStringLiteral("\t- one\n\t  ```\n\t  x\n\t  ```\n\t- two") },
        { "after a list, before a paragraph",
            TextBuilder().styled("one\n", numbered(1)).styled("x\n", codeStyle()).text("after").build(),
            QStringLiteral("1. one\n```\nx\n```\n\nafter") },
        { "between two lists",
            TextBuilder().styled("one\n", numbered(1)).styled("x\n", codeStyle()).styled("one", numbered(1)).build(),
            QStringLiteral("1. one\n```\nx\n```\n\n1. one") },
    };
    AttributedMarkdown converter;
    // Compared as standard strings, so a mismatch prints readable text with its tabs and line
    // feeds.
    for (const auto& c : cases)
        EXPECT_EQ(converter.convertAttributedStringToMarkdown(c.text).toStdString(), c.expected.toStdString())
            << c.name;
}

// Checks marks that depend on the line as a whole: its first characters and its list level.
TEST(QMAttributedStringMarkdownConverter, blockMarksOfAWholeEntry)
{
    // A number sign is escaped only when a space follows, since "#tag" is no header in markdown.
    // List level n is written with n - 1 tabs, whatever the kind of item.
    const ConversionCase cases[] = {
        { "a number sign at a line start is escaped", TextBuilder().text("# not a title\n#tag").build(),
            QStringLiteral("\\# not a title\n#tag") },
        { "list levels one to three",
            TextBuilder()
                .styled("one\n", listStyle(QMTextLineListStyleBullet, 0, false, 1))
                .styled("two\n", listStyle(QMTextLineListStyleNumbered, 1, false, 2))
                .styled("three", listStyle(QMTextLineListStyleChecked, 0, false, 3))
                .build(),
            QStringLiteral("- one\n\t1. two\n\t\t- [ ] three") },
    };
    AttributedMarkdown converter;
    for (const auto& c : cases)
        EXPECT_EQ(converter.convertAttributedStringToMarkdown(c.text), c.expected) << c.name;
}

TEST(QMAttributedStringMarkdownConverter, levelsBeyondTheEditorsRangeAreCapped)
{
    // The raw initialiser takes any level; the markdown repeats a character
    // per level, so an unchecked level would size a string by it.
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    // The lower extreme guards the subtraction as well: one less than this value overflows, so the
    // level has to be limited before 1 is taken from it.
    constexpr qint64 least = std::numeric_limits<qint64>::min();
    // Level 1 has no tab, so the deepest allowed level has one tab fewer than its number.
    const QString deepest(QMTextIndentLevelMaximum - 1, QLatin1Char('\t'));
    // Indents above the maximum are written as the deepest level, and those below 1 as the first.
    // Header levels above 6 become six number signs, while a negative level writes none at all.
    // Four billion does not fit a signed 32-bit integer: narrowed before the cap it would wrap to
    // -294967296 and lose its marks.
    const ConversionCase cases[] = {
        { "indent INT64_MAX",
            TextBuilder().styled("item", listStyle(QMTextLineListStyleBullet, 0, false, most)).build(),
            deepest + "- item" },
        { "indent one past the deepest",
            TextBuilder()
                .styled("item", listStyle(QMTextLineListStyleNumbered, 4, false, QMTextIndentLevelMaximum + 1))
                .build(),
            deepest + "4. item" },
        { "indent INT64_MIN",
            TextBuilder().styled("item", listStyle(QMTextLineListStyleBullet, 0, false, least)).build(),
            QStringLiteral("- item") },
        { "header INT64_MAX", TextBuilder().styled("item", headerStyle(most)).build(), QStringLiteral("###### item") },
        { "header of four billion", TextBuilder().styled("item", headerStyle(4000000000)).build(),
            QStringLiteral("###### item") },
        { "header 7", TextBuilder().styled("item", headerStyle(7)).build(), QStringLiteral("###### item") },
        { "header INT64_MIN", TextBuilder().styled("item", headerStyle(least)).build(), QStringLiteral("item") },
    };
    AttributedMarkdown converter;
    for (const auto& c : cases)
        EXPECT_EQ(converter.convertAttributedStringToMarkdown(c.text), c.expected) << c.name;
}

TEST(QMAttributedStringMarkdownConverter, escapesEverySyntaxString)
{
    // The order is part of the check, because the list is compared element by element and the
    // escaping runs through it in turn.
    const QStringList expected { "\\", "`", "*", "_", "{", "}", "[", "]", "(", ")", "# ", "+", "-", ".", "!" };
    EXPECT_EQ(AttributedMarkdown::syntaxChars(), expected);
    // Each string gets one backslash in front of it as a whole, so "# " becomes a backslash, the
    // sign and the space, not two escapes.
    for (const QString& syntax : expected) {
        const QString text = QStringLiteral("a") + syntax + QStringLiteral("b");
        EXPECT_EQ(AttributedMarkdown::escapedMarkdownSyntaxFromString(text, TextRange(0, text.size())),
            QStringLiteral("a\\") + syntax + QStringLiteral("b"))
            << syntax.toStdString();
    }
    // The backslash goes first, so backslashes added later are not doubled;
    // a "#" without a following space is no syntax string.
    const QString all = QStringLiteral("\\`*_{}[]()# +-.!#");
    // Fifteen syntax strings give fifteen added backslashes; the last "#" is left bare because it
    // ends the text.
    EXPECT_EQ(AttributedMarkdown::escapedMarkdownSyntaxFromString(all, TextRange(0, all.size())),
        QStringLiteral("\\\\\\`\\*\\_\\{\\}\\[\\]\\(\\)\\# \\+\\-\\.\\!#"));
    // A range that does not cover the string is refused.
    EXPECT_EQ(AttributedMarkdown::escapedMarkdownSyntaxFromString(QStringLiteral("a.b"), TextRange(0, 1)),
        QStringLiteral("a.b"));
}

// Unescaping is not the full inverse of escaping. It handles full stops, exclamation marks, round
// and square brackets and hyphens, and leaves the other escapes as they are.
TEST(QMAttributedStringMarkdownConverter, unescapesOnlyTheCommonCharacters)
{
    EXPECT_EQ(
        AttributedMarkdown::unescapeCommonSyntaxChars(QStringLiteral("\\. \\! \\( \\) \\[ \\] \\- \\* \\_ \\# x")),
        QStringLiteral(". ! ( ) [ ] - \\* \\_ \\# x"));
    // Holds only characters from the unescaped group, so the round trip restores it. An asterisk
    // here would come back with its backslash.
    const QString original = QStringLiteral("Note (v1.2) - done!");
    EXPECT_EQ(AttributedMarkdown::unescapeCommonSyntaxChars(
                  AttributedMarkdown::escapedMarkdownSyntaxFromString(original, TextRange(0, original.size()))),
        original);
}

TEST(QMAttributedStringMarkdownConverter, wrappingKeepsOuterWhiteSpace)
{
    struct WrapCase {
        QString input;
        // Asks for a zero width space on both outer sides of the marks.
        bool zw;
        QString expected;
    };
    // The marks go around the trimmed middle, because emphasis marks next to inner white space are
    // not read as emphasis. Text that is empty or all white space has no middle and comes back
    // unchanged, even when zero width spaces are asked for.
    const WrapCase cases[] = {
        { QStringLiteral("word"), false, QStringLiteral("**word**") },
        { QStringLiteral(" word\n"), false, QStringLiteral(" **word**\n") },
        { QStringLiteral("word"), true, ZW + QStringLiteral("**word**") + ZW },
        { QStringLiteral("  "), true, QStringLiteral("  ") },
        { QString(), false, QString() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(AttributedMarkdown::stringByWrapping(c.input, QStringLiteral("**"), c.zw), c.expected)
            << c.input.toStdString();

    // The block sees just "ab c"; the inner space stays, and the outer white space is put back
    // around its result.
    QString text = QStringLiteral("\t ab c \n");
    replaceTrimmedStringWithResultOfBlock(text, [](const QString& t) { return t.toUpper(); });
    EXPECT_EQ(text, QStringLiteral("\t AB C \n"));
    // With nothing but white space the block still runs, on an empty string, and its result lands
    // after that white space. A caller that must not add text to blank lines has to check for the
    // empty string itself, as the wrapping above leaves blanks alone.
    QString blank = QStringLiteral(" \n");
    replaceTrimmedStringWithResultOfBlock(blank, [](const QString& t) {
        EXPECT_TRUE(t.isEmpty());
        return QStringLiteral("X");
    });
    EXPECT_EQ(blank, QStringLiteral(" \nX"));
}

TEST(QMAttributedStringMarkdownConverter, converterIsReusableAndForgetsTheText)
{
    AttributedMarkdown converter;
    const auto first = TextBuilder().styled("one", listStyle(QMTextLineListStyleBullet)).build();
    EXPECT_EQ(converter.convertAttributedStringToMarkdown(first), QStringLiteral("- one"));
    // After a conversion the converter holds no position for the line style, so a lookup finds
    // nothing even at index 0, which was styled in the text just converted.
    EXPECT_FALSE(converter.position(0, QMTextAttributes::lineStyle()));
    // Plain text right after a bullet: a kept line style would put "- " in front of it.
    const auto second = TextBuilder().text("two.").build();
    EXPECT_EQ(converter.convertAttributedStringToMarkdown(second), QStringLiteral("two\\."));
    // Empty text gives an empty string, also on a converter that has already been used.
    EXPECT_EQ(converter.convertAttributedStringToMarkdown(MutableAttributedString()), QString());
}

} // namespace
