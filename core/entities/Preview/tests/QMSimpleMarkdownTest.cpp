// The simple markdown reader: the common form read as the parser does, and the rest left alone.
#include "core/entities/Preview/QMSimpleMarkdown.h"

#include "core/entities/Body/QMMarkdownParser.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The parser the renderer uses: task boxes on.
Remarkable& parser()
{
    static const std::shared_ptr<Remarkable> remarkable = std::make_shared<Remarkable>(true);
    return *remarkable;
}

struct SimpleCase {
    const char* markdown;
    bool read; // whether it is read without the parser
};

} // namespace

// Every text read without the parser must give the parser's own nodes; the
// rest must be left to it. The near misses are what the parser reads
// otherwise (lists, breaks, detected addresses, nesting).
TEST(QMSimpleMarkdown, reads_the_common_form_as_the_parser_does_and_leaves_the_rest)
{
    const SimpleCase cases[] = {
        { "Entry 12: a day of writing, today and reading.", true },
        { "A walk\nalong the quay", true },
        { "First paragraph.\n\n\nSecond one\n", true },
        { "Some **bold** words and *slanted* ones.", true },
        { "**All bold**", true },
        { "*a*, **b**; *c*!", true },
        { "A [link](https://example.com/page?x=1&y=2#top) here", true },
        { "A picture ![view](https://example.com/a.jpg) here", true },
        { "Run `make all` now, or `a*b<c>&d`", true },
        { "Escaped \\*stars\\*, \\# and \\[brackets\\]", true },
        { "- one\n- **two**\n- [three](https://example.com)", true },
        { "# A title\n\nThe text", true },
        { "## Smaller\nright below\n- not an item", false },
        { "# Title\n- item\n\n### Third\n###### Sixth", true },
        { "- a\n\nText after\n\n- b", true },
        { "Quotes \"like\" these (and 'those') - dashes", true },
        { "Caf\xC3\xA9 na\xC3\xAFve \xE2\x80\x94 \xF0\x9F\x98\x80 #tag", true },
        // Curly quotes, apostrophes, dashes and the ellipsis, as prose holds them.
        { "I\xE2\x80\x99m home \xE2\x80\x94 \xE2\x80\x9Cquiet\xE2\x80\x9D, at last\xE2\x80\xA6", true },
        { "## Morning \xE2\x80\x93 the quay\nWe walked\xE2\x80\xA6 \xC2\xBF"
          "D\xC3\xB3nde? \xC2\xABoui\xC2\xBB",
            true },
        { "- Bread\xE2\x80\x99s good\n- Figs \xE2\x80\x94 two", true },
        { "Left at 7:45, back at 10:30.", true },
        // A sentence's stop before a closing bracket or quote, and the space
        // a preview's cut leaves at the end.
        { "(Home early.) Then \xE2\x80\x9C"
          "bed.\xE2\x80\x9D And \"out.\" Or 'in.' Or \xC2\xAB"
          "fin.\xC2\xBB",
            true },
        { "Note: \xE2\x80\x9Csee:\xE2\x80\x9D (at:) done", true },
        { "A cut at the end ", true },
        { "## A heading\n- an item cut ", true },
        { "- one\n- two ", true },
        { "dog.]", false },
        { "x.-y", false },
        { "a.b)", false },
        { "\xE2\x80\x9CQuoted,\xE2\x80\x9D she said.\n\n\xC2\xBF"
          "D\xC3\xB3nde est\xC3\xA1?",
            true },
        { "- \xE2\x80\x94 a dash first", true },
        { "It rose 3.5 metres, 1.2 today", true },
        { "Caf\xC3\xA9 na\xC3\xAFve \xF0\x9F\x98\x80 #tag", true },
        { "1984 was a year", true },
        { "Ends with a mark!", true },
        { "- a\n- b\n\n- c", false }, // one loose list
        { "- a\ncontinued", false }, // lazy continuation
        { "Text\n# heading", false }, // a heading breaking a paragraph
        { "Text\n- item", false },
        { "1. first\n2. second", false },
        { "2) second", false },
        { "* star item", false },
        { "+ plus item", false },
        { "***", false },
        { "> quoted", false },
        { "```\ncode\n```", false },
        { "    indented code", false },
        { "Title\n=====", false },
        { "Title\n---", false },
        { "| a | b |\n|---|---|", false },
        { "<b>bold</b>", false },
        { "Tom &amp; Jerry", false },
        { "see www.example.com", false },
        { "mail me@example.com", false },
        { "at https://example.com", false },
        { "Time 12:30", true },
        { "Time 12:", true }, // a colon before nothing
        { "At 3:45pm", true },
        { "v1.2a", true },
        { "Ping 192.168.1.1 and 10.0.0.2:8080", true },
        { "a:1", false },
        { "1:a", false },
        { "www.example.com\xE2\x80\x94there", false },
        { "mail\xE2\x80\x94me@example.com", false },
        { "file.txt", false },
        { "Two  spaces", false },
        { "hard break  \nnext", false },
        { "trailing space ", true }, // at the very end: no text to the parser
        { "trailing space \nnext", false },
        { "tab\there", false },
        { "**bold*", false },
        { "*slanted**", false },
        { "a**b**", false },
        { "**b**c", false },
        { "***both***", false },
        { "** spaced**", false },
        { "*a **b** c*", false },
        { "_under_", false },
        { "~~gone~~", false },
        { "==marked==", false },
        { "``double``", false },
        { "` spaced`", false },
        { "[unclosed](https://example.com", false },
        { "[ref]\n\n[ref]: https://example.com", false },
        { "[^1] note", false },
        { "- [ ] task", false },
        { "[link](a b)", false },
        { "[link](<a>)", false },
        { "![](https://example.com/a.jpg)", false },
        { "back\\slash\\", false },
        { "a\\.b", false },
        { "# Closed #", false },
        { "####### seven", false },
        { "#hashtag first", false },
        { "", false },
        { "\n\n", false },
    };
    for (const SimpleCase& c : cases) {
        const QString markdown = QString::fromUtf8(c.markdown);
        const std::optional<QList<MarkdownNode>> nodes = QMNodesOfSimpleMarkdown(markdown);
        EXPECT_EQ(nodes.has_value(), c.read) << c.markdown;
        if (nodes) {
            EXPECT_EQ(MarkdownNode::debugDescription(*nodes), MarkdownNode::debugDescription(parser().parse(markdown)))
                << c.markdown;
        }
    }
}
