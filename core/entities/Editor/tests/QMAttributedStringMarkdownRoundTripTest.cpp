// Markdown written from editor text is what entries store and sync, so the
// markdown parser must read it back as the same text with the same marks.

#include "core/entities/Editor/Markdown/QMAttributedStringMarkdownConverter.h"

#include "core/entities/Body/QMMarkdownParser.h"

#include "QMEditorTextFixture.h"

#include <gtest/gtest.h>

using platform::MutableAttributedString;
using platform::TextAttributes;
using namespace editortest;

namespace {

// U+200B, which the converter can leave beside inline marks. Both comparisons strip it from the
// parsed side, but the expected text is used as given, so a case text that held one itself would
// not match.
const QChar RoundTripZW(0x200B);

// Takes pointers because an initializer list cannot hold references. The strings need to live only
// for the duration of the call, since insert stores its own copy of the key.
TextAttributes roundTripFlags(std::initializer_list<const QString*> keys)
{
    TextAttributes result;
    for (const QString* key : keys)
        result.insert(*key, true);
    return result;
}

// The text a reader sees: leaves in order, blocks on lines of their own.
void roundTripAppendVisibleText(const QList<MarkdownNode>& nodes, QStringList& lines, QString& line)
{
    // The recursion shares two accumulators: line collects inline text until a block or hard break
    // closes it, and lines holds what is closed. Passing both by reference lets text nested in
    // marks, such as strong(emphasis(...)), join the line its paragraph began.
    for (const MarkdownNode& node : nodes) {
        switch (node.kind) {
        case MarkdownNode::Kind::text:
        case MarkdownNode::Kind::inlineCode:
            line += node.text();
            break;
        case MarkdownNode::Kind::codeBlock:
            // One final line feed ends the last code line and does not start another. Text
            // "x\ny\n" is chopped to "x\ny" and gives two lines; splitting it unchopped would add
            // an empty third. The lines bypass the line accumulator, which is empty here as long
            // as the paragraph before has closed.
            for (const QString& codeLine : node.text().chopped(node.text().endsWith(u'\n') ? 1 : 0).split(u'\n'))
                lines << codeLine;
            break;
        case MarkdownNode::Kind::hardbreak:
            // A hard break closes the line in the middle of a paragraph, so "# not a header", a
            // break and "next (1) line - done!" become two visible lines from one paragraph.
            lines << line;
            line.clear();
            break;
        case MarkdownNode::Kind::paragraph:
        case MarkdownNode::Kind::heading:
            // The children must be walked before the line is pushed, because they fill it. The
            // push is unconditional, so an empty paragraph counts as an empty line.
            roundTripAppendVisibleText(node.children(), lines, line);
            lines << line;
            line.clear();
            break;
        case MarkdownNode::Kind::bulletList:
        case MarkdownNode::Kind::orderedList:
            // List entries come from items(), not children(). Each item then reaches the default
            // branch, and the paragraphs inside it close the lines. Bullets, numbers and check
            // marks add no text.
            roundTripAppendVisibleText(node.items(), lines, line);
            break;
        default:
            // Wrappers such as strong, links and list items add nothing of their own; only their
            // children carry text.
            roundTripAppendVisibleText(node.children(), lines, line);
            break;
        }
    }
}

QString roundTripVisibleText(const QList<MarkdownNode>& nodes)
{
    QStringList lines;
    QString line;
    roundTripAppendVisibleText(nodes, lines, line);
    // Inline nodes that no paragraph or heading encloses leave their text in line, and it would be
    // lost without this last push.
    if (!line.isEmpty())
        lines << line;
    return lines.join(u'\n').remove(RoundTripZW);
}

struct RoundTripCase {
    const char* name;
    MutableAttributedString text;
    QString tree; // the parsed tree, zero-width spaces left out
};

// Each case runs once through converter and parser and is then checked twice: the tree shows that
// the marks survived, the visible text that no character was lost or left escaped.
TEST(QMAttributedStringMarkdownRoundTrip, theParserReadsBackTheTextAndItsMarks)
{
    Remarkable parser(true);
    // An assertion, because every case needs a working parser. The streamed message is evaluated
    // only on failure, so loadError() is not dereferenced when the parser is available.
    ASSERT_TRUE(parser.isAvailable()) << parser.loadError()->description().toStdString();
    // The keys are bound to names because roundTripFlags takes their addresses.
    const auto& B = QMTextAttributes::bold();
    const auto& I = QMTextAttributes::italic();
    const auto& C = QMTextAttributes::inlineCode();
    const auto& S = QMTextAttributes::strikethrough();
    const RoundTripCase cases[] = {
        { "nested inline marks",
            TextBuilder()
                .text("a ")
                .text("b.c", roundTripFlags({ &B, &I, &S }))
                .text(" and ")
                .text("d", roundTripFlags({ &C, &B }))
                .text(" e")
                .build(),
            // The zero-width spaces sit inside the outer mark, next to the
            // innermost ones: empty texts here once they are left out.
            QStringLiteral("paragraph(text(\"a \") strikethrough(text(\"\") strong(emphasis(text(\"b.c\"))) "
                           "text(\"\")) text(\" and \") "
                           "strong(text(\"\") inlineCode(\"d\") text(\"\")) text(\" e\"))") },
        { "inline code with a dot",
            TextBuilder().text("call ").text("a.b", roundTripFlags({ &C })).text(" now").build(),
            QStringLiteral("paragraph(text(\"call \") inlineCode(\"a.b\") text(\" now\"))") },
        { "a backtick inside inline code",
            TextBuilder().text("call ").text("a`b", roundTripFlags({ &C })).text(" now").build(),
            QStringLiteral("paragraph(text(\"call \") inlineCode(\"a`b\") text(\" now\"))") },
        { "three-line code block",
            TextBuilder()
                .text("Intro\n")
                .styled("a.b = [1];\n", codeStyle())
                .styled("  if (x) { y_z(); }\n", codeStyle())
                .styled("# not a header\n", codeStyle())
                .text("after")
                .build(),
            QStringLiteral(
                "paragraph(text(\"Intro\")) codeBlock(\"a.b = [1];\\n  if (x) { y_z(); }\\n# not a header\\n\") "
                "paragraph(text(\"after\"))") },
        { "escaped number sign at a line start", TextBuilder().text("# not a header\nnext (1) line - done!").build(),
            QStringLiteral("paragraph(text(\"# not a header\") hardbreak text(\"next (1) line - done!\"))") },
        { "list levels one to three",
            TextBuilder()
                .styled("one\n", listStyle(QMTextLineListStyleBullet, 0, false, 1))
                .styled("two\n", listStyle(QMTextLineListStyleBullet, 0, false, 2))
                .styled("three", listStyle(QMTextLineListStyleBullet, 0, false, 3))
                .build(),
            QStringLiteral("bulletList(listItem(paragraph(text(\"one\")) bulletList(listItem(paragraph(text(\"two\")) "
                           "bulletList(listItem(paragraph(text(\"three\"))))))))") },
        { "checked and numbered items",
            TextBuilder()
                .styled("done\n", listStyle(QMTextLineListStyleChecked, 0, true, 1))
                .text("\n")
                .styled("first", listStyle(QMTextLineListStyleNumbered, 1, false, 1))
                .build(),
            QStringLiteral("bulletList(listItem[x](paragraph(text(\"done\")))) "
                           "orderedList@1(listItem#1(paragraph(text(\"first\"))))") },
        { "link without a scheme",
            TextBuilder()
                .text("see ")
                .text("the site", { { QMTextAttributes::linkURL(), QUrl(QStringLiteral("example.com/a_b")) } })
                .build(),
            QStringLiteral("paragraph(text(\"see \") link[http://example.com/a_b](text(\"the site\")))") },
    };
    QMAttributedStringMarkdownConverter converter;
    for (const auto& c : cases) {
        const QString markdown = converter.convertAttributedStringToMarkdown(c.text);
        const QList<MarkdownNode> nodes = parser.parse(markdown);
        // Compared as std::string so that a failure prints readable text; the markdown is added to
        // show whether the writer or the parser went astray.
        EXPECT_EQ(MarkdownNode::debugDescription(nodes).remove(RoundTripZW).toStdString(), c.tree.toStdString())
            << c.name << "\nmarkdown: " << markdown.toStdString();
        QString expectedText = c.text.string();
        // The empty line that separates two blocks has no node in the tree. "done\n\nfirst"
        // therefore has to become "done\nfirst" to match. The replacement does not rescan its
        // result: three line feeds in a row would become two, not one.
        expectedText.replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
        // Only the expected side is trimmed, so a case text whose visible lines begin or end with
        // white space would fail here.
        EXPECT_EQ(roundTripVisibleText(nodes).toStdString(), expectedText.trimmed().toStdString()) << c.name;
    }
}

} // namespace
