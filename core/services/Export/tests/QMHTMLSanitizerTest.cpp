// The allow-list cleaning of HTML written inside entries.

#include "core/services/Export/QMHTMLSanitizer.h"

#include <gtest/gtest.h>

namespace {

// Feeds small pieces of HTML to the sanitizer and compares the complete output string, so spacing,
// quoting and attribute order matter as much as what is removed. The tables cover three things:
// which tags and attributes survive, which URL schemes are accepted for links and for images, and
// when a check box keeps the attributes that tie it to a task. The last depends on the entry
// identifier given as second argument, which the tests of general markup leave out. One test
// passes ordinary rendered Markdown through and expects it back untouched.
TEST(QMHTMLSanitizer, hostile_markup_is_removed_and_harmless_markup_kept)
{
    const struct {
        const char* label;
        const char* html;
        const char* expected;
    } cases[] = {
        { "script with its code", "a<script>alert(1)</script>b", "ab" },
        { "upper-case script", "a<SCRIPT type='x'>alert(1)</SCRIPT >b", "ab" },
        { "unclosed script eats the rest", "a<script>alert(1)", "a" },
        { "style and iframe", "<style>p{}</style><iframe src='https://x'>in</iframe>ok", "ok" },
        { "event handler", "<p onclick=\"steal()\">x</p>", "<p>x</p>" },
        { "inline style", "<span style='position:fixed'>x</span>", "<span>x</span>" },
        { "unknown tag keeps its text", "<blink>hi</blink>", "hi" },
        { "javascript link", "<a href=\"javascript:alert(1)\">x</a>", "<a>x</a>" },
        { "encoded javascript link", "<a href='jav&#x61;script&colon;alert(1)'>x</a>", "<a>x</a>" },
        { "javascript link split by a tab", "<a href='java\tscript:alert(1)'>x</a>", "<a>x</a>" },
        { "data link", "<a href='data:text/html,<b>'>x</a>", "<a>x</a>" },
        { "web link", "<a href='https://example.com/?a=1&amp;b=2'>x</a>",
            "<a href=\"https://example.com/?a=1&amp;b=2\" rel=\"noopener noreferrer\">x</a>" },
        { "mail link", "<a href=mailto:me@example.com>m</a>",
            "<a href=\"mailto:me@example.com\" rel=\"noopener noreferrer\">m</a>" },
        { "image from the web", "<img src='https://example.com/a.png' alt='A \"quote\"' onerror='x()'>",
            "<img src=\"https://example.com/a.png\" alt=\"A &quot;quote&quot;\">" },
        { "image from a file", "<img src='file:///etc/passwd'>", "<img>" },
        { "check box kept", "<input type='checkbox' checked onchange='x()'>", "<input type=\"checkbox\" checked>" },
        { "text field dropped", "<input type='text' value='x'>", "" },
        { "comment and doctype", "<!DOCTYPE html><!-- <script>x</script> -->ok", "ok" },
        { "stray brackets and ampersands", "1 < 2 & 3 > 2 &amp; 4 &lt; 5", "1 &lt; 2 &amp; 3 &gt; 2 &amp; 4 &lt; 5" },
        { "unbalanced closers", "</p><em>a<strong>b</em>c", "<em>a<strong>b</strong></em>c" },
        { "left open", "<ul><li>one", "<ul><li>one</li></ul>" },
        { "unfinished tag", "ok<img src='x", "ok" },
        { "attribute quote breakout", "<span class='a\"onmouseover=\"x()'>t</span>",
            "<span class=\"a&quot;onmouseover=&quot;x()\">t</span>" },
        { "direction only from its words", "<p dir='rtl'>a</p><p dir='x'>b</p>", "<p dir=\"rtl\">a</p><p>b</p>" },
        { "svg with a handler inside", "<svg><g onload='x()'><script>y</script></g></svg>after", "after" },
    };
    // The loop uses EXPECT and prints the label, so one failing row does not hide the rows after
    // it.
    for (const auto& c : cases)
        EXPECT_EQ(QMHTMLSanitizer::sanitize(QString::fromUtf8(c.html)), QString::fromUtf8(c.expected)) << c.label;
}

TEST(QMHTMLSanitizer, rendered_markdown_passes_unchanged)
{
    // Covers attributes that must survive next to the plain tags: the list's start number, the
    // cell's align and the code's language class. Losing one would change how entries look.
    const QString html = QStringLiteral(
        "<h1>Title</h1>\n<p>Some <strong>bold</strong>, <em>it</em> and <code>a &lt; b</code>.<br>\nNext</p>\n"
        "<ul>\n<li>one</li>\n</ul>\n<ol start=\"3\">\n<li>three</li>\n</ol>\n<blockquote>\n<p>q</p>\n</blockquote>\n"
        "<pre><code class=\"language-cpp\">int x;\n</code></pre>\n<hr>\n<table>\n<thead>\n<tr>\n<th "
        "align=\"left\">h</th>\n"
        "</tr>\n</thead>\n<tbody>\n<tr>\n<td>d</td>\n</tr>\n</tbody>\n</table>\n<span "
        "class=\"emoji\">\xF0\x9F\x98\x80</span>");
    // The input serves as its own expected value, so even line breaks and the escaped "&lt;" have
    // to come back as they went in, not escaped twice.
    EXPECT_EQ(QMHTMLSanitizer::sanitize(html), html);
}

TEST(QMHTMLSanitizer, link_and_image_schemes)
{
    const struct {
        // The scheme is compared without regard to case, and a leading space does not hide it: "
        // javascript:alert(1)" is refused like the plain form.
        const char* url;
        // Links may also point to mail, to the quillmark2 scheme and to an anchor in the document,
        // none of which can supply an image.
        bool link;
        // Embedded data is accepted for images alone, and by type: the PNG passes while the SVG, a
        // format that can carry script, is refused. A relative path is refused for both uses.
        bool image;
    } cases[] = {
        { "https://example.com", true, true },
        { "HTTP://EXAMPLE.COM", true, true },
        { "mailto:a@b.c", true, false },
        { "quillmark2://filter?tag=x", true, false },
        { "#entry-1", true, false },
        { "javascript:alert(1)", false, false },
        { " javascript:alert(1)", false, false },
        { "vbscript:x", false, false },
        { "file:///etc/passwd", false, false },
        { "data:image/png;base64,AAAA", false, true },
        { "data:image/svg+xml;base64,AAAA", false, false },
        { "relative/path.png", false, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QMHTMLSanitizer::isAllowedLinkURL(QString::fromUtf8(c.url)), c.link) << c.url;
        EXPECT_EQ(QMHTMLSanitizer::isAllowedImageURL(QString::fromUtf8(c.url)), c.image) << c.url;
    }
}

TEST(QMHTMLSanitizer, task_boxes_keep_their_task_only_for_the_entry_being_cleaned)
{
    // Template for the rows, with %1 taking the identifier of the entry the box claims to belong
    // to.
    const QString box = QStringLiteral("<input class='task-list-item' type='checkbox' name='task-item' taskIndex='1' "
                                       "taskCount='2' entryUUID='%1' checked>");
    // The output has a fixed form: double quotes, and "checked" moved ahead of the task attributes
    // although it came last in the input.
    const QString kept = QStringLiteral("<input class=\"task-list-item\" type=\"checkbox\" checked name=\"task-item\" "
                                        "taskIndex=\"1\" taskCount=\"2\" entryUUID=\"E1\">");
    // What remains when any one condition fails. The name, index, count and entry go together,
    // never just the one that was wrong, while the box itself and its tick stay.
    const QString bare = QStringLiteral("<input class=\"task-list-item\" type=\"checkbox\" checked>");
    const struct {
        const char* label;
        QString html;
        // The entry being cleaned. When it is empty, no box can belong to it, so even a
        // well-formed one loses its task attributes.
        QString entryUUID;
        // Empty for the text field: a matching class, name and entry do not save an input that is
        // not a check box.
        QString expected;
    } cases[] = {
        { "own box", box.arg("E1"), QStringLiteral("E1"), kept },
        { "a box naming another entry", box.arg("E2"), QStringLiteral("E1"), bare },
        { "no entry", box.arg("E1"), QString(), bare },
        { "another class", QString(box.arg("E1")).replace("'task-list-item'", "'x'"), QStringLiteral("E1"),
            QStringLiteral("<input class=\"x\" type=\"checkbox\" checked>") },
        { "another name", QString(box.arg("E1")).replace("'task-item'", "'y'"), QStringLiteral("E1"), bare },
        { "an index that is no number", QString(box.arg("E1")).replace("taskIndex='1'", "taskIndex='1\" onclick=\"x'"),
            QStringLiteral("E1"), bare },
        { "a text field stays out",
            QStringLiteral("<input class='task-list-item' type='text' name='task-item' "
                           "taskIndex='0' taskCount='1' entryUUID='E1'>"),
            QStringLiteral("E1"), QString() },
    };
    // The inputs are already QString here, because the rows derive them from the template by
    // replacing one part at a time.
    for (const auto& c : cases)
        EXPECT_EQ(QMHTMLSanitizer::sanitize(c.html, c.entryUUID), c.expected) << c.label;
}

} // namespace
