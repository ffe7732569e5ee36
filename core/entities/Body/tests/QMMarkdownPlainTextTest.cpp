// Markdown plain text takes the marks off one line and agrees with the renderer on common lines.
#include "core/entities/Body/QMMarkdownPlainText.h"

#include "core/entities/Body/QMMarkdownParser.h"
#include "core/entities/Editor/Markdown/QMMarkdownToAttributedStringRenderer.h"

#include <gtest/gtest.h>

namespace {

// Both strings are UTF-8 and are decoded before comparing; line doubles as the trace label that
// names a failing row.
struct PlainLineCase {
    const char* line;
    const char* plain;
};

// Lines whose plain text the renderer and the reading without parser agree on.
const PlainLineCase kCommonLines[] = {
    { "**Trip**", "Trip" },
    { "__Trip__ to the sea", "Trip to the sea" },
    { "*Trip* and _more_", "Trip and more" },
    { "~~old~~ new", "old new" },
    { "# **Trip**", "Trip" },
    { "### Notes", "Notes" },
    { "> quoted **bold**", "quoted bold" },
    { "- item", "item" },
    { "12. numbered", "numbered" },
    { "[Trip](https://example.com/trip) photos", "Trip photos" },
    { "`**kept**` code", "**kept** code" },
    { "snake_case_name stays", "snake_case_name stays" },
    { "2 * 3 * 4", "2 * 3 * 4" },
    { "\\*not emphasis\\*", "*not emphasis*" },
    { "plain words", "plain words" },
};

TEST(QMMarkdownPlainText, takes_the_marks_off_one_line)
{
    // These rows go through QMPlainTextOfMarkdownLine alone, since the second test loops over
    // kCommonLines only. Putting a row in this table claims nothing about the renderer. The
    // unclosed bold row shows that marks without a partner stay as text, and the last row that an
    // empty line gives empty text.
    const PlainLineCase extra[] = {
        { "- [ ] task", "task" },
        { "![a view](quillmark-moment://P1) seen", "a view seen" },
        { "<https://example.com>", "https://example.com" },
        { "**unclosed", "**unclosed" },
        { "\\# not a heading", "# not a heading" },
        { "", "" },
    };
    const auto check = [](const PlainLineCase& entry) {
        SCOPED_TRACE(entry.line);
        EXPECT_EQ(QMPlainTextOfMarkdownLine(QString::fromUtf8(entry.line)), QString::fromUtf8(entry.plain));
    };
    for (const PlainLineCase& entry : kCommonLines)
        check(entry);
    for (const PlainLineCase& entry : extra)
        check(entry);
}

TEST(QMMarkdownPlainText, agrees_with_the_renderer_on_common_lines)
{
    const std::shared_ptr<Remarkable> parser = Remarkable::sharedWithCheckboxParsing();
    // The assertion stops the test here when the parser is not available, instead of letting every
    // row below fail for that one reason.
    ASSERT_TRUE(parser->isAvailable());
    QMMarkdownToAttributedStringRenderer renderer(parser);
    renderer.setIncludesImages(false);
    renderer.setUsesSingleReturnParagraphBreaks(true);
    for (const PlainLineCase& entry : kCommonLines) {
        // The trace matters because all rows share one renderer and one expectation line; without
        // it a failure would not show which markdown was rendered. A row added to the table has to
        // satisfy both tests.
        SCOPED_TRACE(entry.line);
        EXPECT_EQ(renderer.renderMarkdown(QString::fromUtf8(entry.line))->string(), QString::fromUtf8(entry.plain));
    }
}

} // namespace
