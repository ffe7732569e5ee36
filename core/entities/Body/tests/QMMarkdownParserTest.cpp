// The markdown parser: node trees, task-item checkboxes, HTML rendering, text-only parsing, shared
// instances and use from two threads.
#include "core/entities/Body/QMMarkdownParser.h"
#include "core/entities/Body/QMMarkdownParserTokenConverter.h"

#include "core/foundation/Support/QMCoreBundle.h"

#include "platform/foundation/Process/Bundle.h"
#include "platform/foundation/SharedObjects.h"
#include "platform/testsupport/TestHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

// Turns the node list into one line of text, so that a whole tree can be compared with a literal.
// Top-level nodes are separated by a space and children stand in parentheses, as in
// "heading1(text("Title"))".
QString tree(Remarkable& parser, const QString& markdown)
{
    return MarkdownNode::debugDescription(parser.parse(markdown));
}

TEST(Remarkable, parses_markdown_into_nodes)
{
    Remarkable parser;
    // If the scripts did not load, every row below would fail with literal text, so the test stops
    // here and prints the load error.
    ASSERT_TRUE(parser.isAvailable()) << parser.loadError()->description().toStdString();
    // Some rows fix choices that differ from common markdown. A single newline gives a hard break,
    // like two trailing spaces do. Ordered items carry their own number, so "3. x" and "4. y"
    // become #3 and #4. "[ ]" stays text without checkbox parsing. Known inline tags turn into
    // nodes (<b> into strong, <br> into a break), while an unknown one such as <span> is shown as
    // inline code. A fenced block keeps its last newline and an indented one does not. Empty input
    // gives no nodes.
    const struct {
        QString markdown;
        QString expected;
    } cases[] = {
        { QStringLiteral("# Title"), QStringLiteral("heading1(text(\"Title\"))") },
        { QStringLiteral("### Small *it*"), QStringLiteral("heading3(text(\"Small \") emphasis(text(\"it\")))") },
        { QStringLiteral("a **b** _c_ ~~d~~ ==e=="),
            QStringLiteral("paragraph(text(\"a \") strong(text(\"b\")) text(\" \") emphasis(text(\"c\")) text(\" \") "
                           "strikethrough(text(\"d\")) text(\" \") mark(text(\"e\")))") },
        { QStringLiteral("one\ntwo  \nthree"),
            QStringLiteral("paragraph(text(\"one\") hardbreak text(\"two\") hardbreak text(\"three\"))") },
        { QStringLiteral("- a\n- b"),
            QStringLiteral("bulletList(listItem(paragraph(text(\"a\"))) listItem(paragraph(text(\"b\"))))") },
        { QStringLiteral("3. x\n4. y"),
            QStringLiteral("orderedList@3(listItem#3(paragraph(text(\"x\"))) listItem#4(paragraph(text(\"y\"))))") },
        { QStringLiteral("- a\n    1. b\n    2. c"),
            QStringLiteral(
                "bulletList(listItem(paragraph(text(\"a\")) orderedList@1(listItem#1(paragraph(text(\"b\"))) "
                "listItem#2(paragraph(text(\"c\"))))))") },
        { QStringLiteral("- [ ] todo"), QStringLiteral("bulletList(listItem(paragraph(text(\"[ ] todo\"))))") },
        { QStringLiteral("```js\nlet x = 1 < 2;\n```"), QStringLiteral("codeBlock(\"let x = 1 < 2;\\n\")") },
        { QStringLiteral("    indented"), QStringLiteral("codeBlock(\"indented\")") },
        { QStringLiteral("use `x`"), QStringLiteral("paragraph(text(\"use \") inlineCode(\"x\"))") },
        { QStringLiteral("[a](https://example.com/p)"),
            QStringLiteral("paragraph(link[https://example.com/p](text(\"a\")))") },
        { QStringLiteral("<https://example.com>"),
            QStringLiteral("paragraph(link[https://example.com](text(\"https://example.com\")))") },
        { QStringLiteral("![alt](https://example.com/i.png)"),
            QStringLiteral("paragraph(image[alt|https://example.com/i.png])") },
        { QStringLiteral("> quoted\n> > deeper"),
            QStringLiteral("blockQuote(paragraph(text(\"quoted\")) blockQuote(paragraph(text(\"deeper\"))))") },
        { QStringLiteral("| a | b |\n|:--|--:|\n| 1 | 2 |"),
            QStringLiteral("table(header(tableCell:left(text(\"a\")) tableCell:right(text(\"b\"))) "
                           "rows(tableRow(tableCell:left(text(\"1\")) tableCell:right(text(\"2\")))))") },
        { QStringLiteral("---"), QStringLiteral("hr") },
        { QStringLiteral("<hr/>"), QStringLiteral("hr") },
        { QStringLiteral("<div>x</div>"), QStringLiteral("htmlBlock(\"<div>x</div>\")") },
        { QStringLiteral("a <b>bold</b> <span>s</span><br>c"),
            QStringLiteral(
                "paragraph(text(\"a \") strong(text(\"bold\")) text(\" \") inlineCode(\"<span>\") text(\"s\") "
                "inlineCode(\"</span>\") hardbreak text(\"c\"))") },
        { QStringLiteral("Note[^1].\n\n[^1]: The note."),
            QStringLiteral(
                "paragraph(text(\"Note\") footnoteLink 0 \"0:0\" text(\".\")) "
                "footnoteSection(footnote 0 \"0:0\"(paragraph(text(\"The note.\") footnoteReturnLink \"0:0\")))") },
        { QStringLiteral("Zoë 😀 **日本**"), QStringLiteral("paragraph(text(\"Zoë 😀 \") strong(text(\"日本\")))") },
        { QStringLiteral("&#128512; &lt;b&gt;"), QStringLiteral("paragraph(text(\"😀 <b>\"))") },
        { QString(), QString() },
    };
    // Both sides go through std::string because GoogleTest prints that as readable text when a row
    // fails.
    for (const auto& c : cases)
        EXPECT_EQ(tree(parser, c.markdown).toStdString(), c.expected.toStdString()) << c.markdown.toStdString();
}

// The constructor argument turns on the task-item plug-in. Upper and lower case x both count as
// checked, the marker and the space after it leave the item's text, and an unknown letter as in
// "[y]" keeps the whole marker as text. Ordered and nested items can be tasks too, and an item
// with nothing but a marker still has an empty paragraph. Outside a list the brackets mean
// nothing.
TEST(Remarkable, checkbox_parsing_marks_task_items)
{
    Remarkable parser(true);
    ASSERT_TRUE(parser.isAvailable());
    EXPECT_TRUE(parser.parsesCheckboxes());
    const struct {
        QString markdown;
        QString expected;
    } cases[] = {
        { QStringLiteral("- [ ] todo\n- [x] done\n- [X] Done\n- plain\n- [y] no"),
            QStringLiteral("bulletList(listItem[ ](paragraph(text(\"todo\"))) listItem[x](paragraph(text(\"done\"))) "
                           "listItem[x](paragraph(text(\"Done\"))) listItem(paragraph(text(\"plain\"))) "
                           "listItem(paragraph(text(\"[y] no\"))))") },
        { QStringLiteral("1. [x] first\n    - [ ] nested"),
            QStringLiteral("orderedList@1(listItem#1[x](paragraph(text(\"first\")) "
                           "bulletList(listItem[ ](paragraph(text(\"nested\"))))))") },
        { QStringLiteral("- [x]"), QStringLiteral("bulletList(listItem[x](paragraph()))") },
        { QStringLiteral("[ ] not in a list"), QStringLiteral("paragraph(text(\"[ ] not in a list\"))") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(tree(parser, c.markdown).toStdString(), c.expected.toStdString()) << c.markdown.toStdString();
}

TEST(Remarkable, renders_html)
{
    // The two parsers differ in checkbox parsing alone, so "- [x] done" can be run through both:
    // the first keeps the brackets as text, the second writes a disabled checkbox input.
    Remarkable plain;
    Remarkable tasks(true);
    // In the task rows the space after the marker stays in the HTML, "> done", whereas the node
    // tree for the same markdown has the text "done" without it. Newlines become "<br>" here as
    // well, matching the hard breaks in the tree.
    const struct {
        Remarkable* parser;
        QString markdown;
        QString html;
    } cases[] = {
        { &plain, QStringLiteral("# T"), QStringLiteral("<h1>T</h1>\n") },
        { &plain, QStringLiteral("**b** and ==m=="), QStringLiteral("<p><strong>b</strong> and <mark>m</mark></p>\n") },
        { &plain, QStringLiteral("a < b & \"c\""), QStringLiteral("<p>a &lt; b &amp; &quot;c&quot;</p>\n") },
        { &plain, QStringLiteral("```\n<i>x</i>\n```"),
            QStringLiteral("<pre><code>&lt;i&gt;x&lt;/i&gt;\n</code></pre>\n") },
        { &plain, QStringLiteral("one\ntwo"), QStringLiteral("<p>one<br>\ntwo</p>\n") },
        { &plain, QStringLiteral("- [x] done"), QStringLiteral("<ul>\n<li>[x] done</li>\n</ul>\n") },
        { &tasks, QStringLiteral("- [x] done\n- [ ] todo"),
            QStringLiteral("<ul>\n<li class=\"task-list-item\"><input type=\"checkbox\" disabled checked> done</li>\n"
                           "<li class=\"task-list-item\"><input type=\"checkbox\" disabled> todo</li>\n</ul>\n") },
        { &plain, QStringLiteral("Zoë 😀"), QStringLiteral("<p>Zoë 😀</p>\n") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.parser->render(c.markdown).toStdString(), c.html.toStdString()) << c.markdown.toStdString();
}

// Turning off raw HTML affects tags alone: they are escaped and shown, while markdown such as
// "**b**" is still rendered. Text inside backticks is escaped in any case.
TEST(Remarkable, a_text_only_parser_shows_markup_as_the_writer_typed_it)
{
    const std::shared_ptr<Remarkable> textOnly = Remarkable::sharedTextOnly();
    ASSERT_TRUE(textOnly && textOnly->isAvailable());
    // A second call must hand out the same object, since building a parser means loading and
    // running its scripts again.
    EXPECT_EQ(Remarkable::sharedTextOnly(), textOnly);
    EXPECT_FALSE(textOnly->rendersRawHTML());
    EXPECT_TRUE(Remarkable::shared()->rendersRawHTML());
    const struct {
        QString markdown;
        QString html;
    } cases[] = {
        { QStringLiteral("<script>alert(1)</script>"),
            QStringLiteral("<p>&lt;script&gt;alert(1)&lt;/script&gt;</p>\n") },
        { QStringLiteral("see <img src=x> here"), QStringLiteral("<p>see &lt;img src=x&gt; here</p>\n") },
        { QStringLiteral("**b** `<i>`"), QStringLiteral("<p><strong>b</strong> <code>&lt;i&gt;</code></p>\n") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(textOnly->render(c.markdown).toStdString(), c.html.toStdString()) << c.markdown.toStdString();
    // The same text through the parser that takes markup keeps the element.
    EXPECT_TRUE(Remarkable::shared()->render(QStringLiteral("<b>x</b>")).contains(QStringLiteral("<b>x</b>")));
}

TEST(Remarkable, shared_instances)
{
    const std::shared_ptr<Remarkable> shared = Remarkable::shared();
    const std::shared_ptr<Remarkable> withCheckboxes = Remarkable::sharedWithCheckboxParsing();
    ASSERT_TRUE(shared && withCheckboxes);
    EXPECT_EQ(Remarkable::shared(), shared);
    EXPECT_EQ(Remarkable::sharedWithCheckboxParsing(), withCheckboxes);
    EXPECT_NE(shared, withCheckboxes);
    EXPECT_FALSE(shared->parsesCheckboxes());
    EXPECT_TRUE(withCheckboxes->parsesCheckboxes());
    EXPECT_EQ(tree(*withCheckboxes, QStringLiteral("- [x] a")),
        QStringLiteral("bulletList(listItem[x](paragraph(text(\"a\"))))"));

    // The replacement is made with checkbox parsing, unlike the instance it displaces, but what
    // counts is its identity: shared() must return this very object.
    const auto replacement = std::make_shared<Remarkable>(true);
    Remarkable::setShared(replacement);
    EXPECT_EQ(Remarkable::shared(), replacement);
    // The shared instance is process-wide state, so it has to be put back. Tests that run later in
    // the same process would otherwise get a parser that turns "[x]" into checkboxes.
    Remarkable::setShared(shared);
    EXPECT_EQ(Remarkable::shared(), shared);
}

TEST(Remarkable, one_instance_serves_two_threads)
{
    const std::shared_ptr<Remarkable> shared = Remarkable::sharedWithCheckboxParsing();
    const QString markdown = QStringLiteral("# H\n\n- [x] a **b**\n- [ ] c\n\n| x |\n|---|\n| 1 |");
    // The expected results are worked out on this thread before the others start, so a mismatch
    // later points to the two threads disturbing each other. They are also checked for being
    // non-empty, because a parser that returned nothing would agree with itself.
    const QString expectedTree = tree(*shared, markdown);
    const QString expectedHTML = shared->render(markdown);
    ASSERT_FALSE(expectedTree.isEmpty());
    ASSERT_FALSE(expectedHTML.isEmpty());

    // Each counter is written by one thread and read after both joins, so they need neither
    // atomics nor a lock. The checks also stay on the main thread.
    int treeMismatches = 0;
    int htmlMismatches = 0;
    // One thread parses while the other renders on the same instance, so the two entry points
    // compete for the same script state. Each comparison adds 0 or 1 to its counter.
    std::thread parsing([&] {
        for (int i = 0; i < 40; ++i)
            treeMismatches += tree(*shared, markdown) != expectedTree;
    });
    std::thread rendering([&] {
        for (int i = 0; i < 40; ++i)
            htmlMismatches += shared->render(markdown) != expectedHTML;
    });
    parsing.join();
    rendering.join();
    EXPECT_EQ(treeMismatches, 0);
    EXPECT_EQ(htmlMismatches, 0);
}

// Puts the given files directly into a new scratch directory, which then serves as a bundle. An
// empty map gives an empty directory. The checks inside are EXPECT and not ASSERT, since
// GoogleTest's ASSERT macros can be used in void functions alone.
QString writeBundle(const QString& label, const QMap<QString, QByteArray>& files)
{
    const QString directory = testsupport::makeScratchDirectory(label);
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        // The file object lives for one pass of the loop, so its destructor closes and flushes it
        // before a parser tries to read the script.
        QFile file(QDir(directory).filePath(it.key()));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(it.value());
    }
    return directory;
}

// Gives the script from the application's own bundle, so that a case can let the parser script
// load properly and fail at the plug-in.
QByteArray realParserScript()
{
    QFile file(QMCoreBundle::bundle().pathForResource(QStringLiteral("remarkable.min"), QStringLiteral("js")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TEST(Remarkable, missing_or_failing_scripts_leave_an_inert_parser)
{
    // A script that is not there and one that is there but does not work have different codes. The
    // second group includes a script that throws, one that runs but defines no constructor, and
    // one with a syntax error. The plug-in rows ask for checkboxes, since the plug-in is needed
    // for those.
    const struct {
        const char* name;
        QMap<QString, QByteArray> files;
        bool checkboxes;
        int code;
    } cases[] = {
        { "no parser script", {}, false, QMMarkdownParserScriptMissing },
        { "no checkbox plug-in", { { QStringLiteral("remarkable.min.js"), realParserScript() } }, true,
            QMMarkdownParserScriptMissing },
        { "parser script throws", { { QStringLiteral("remarkable.min.js"), "throw new Error('broken build');" } },
            false, QMMarkdownParserScriptFailed },
        { "parser script defines no constructor", { { QStringLiteral("remarkable.min.js"), "var x = 1;" } }, false,
            QMMarkdownParserScriptFailed },
        { "plug-in does not parse",
            { { QStringLiteral("remarkable.min.js"), realParserScript() },
                { QStringLiteral("remarkable-task-checkbox.js"),
                    "installRemarkableChecklistPluginGlobalFunc = function (r) {" } },
            true, QMMarkdownParserScriptFailed },
    };
    for (const auto& c : cases) {
        platform::Bundle* bundle = platform::Bundle::atPath(writeBundle(QStringLiteral("bundle"), c.files));
        ASSERT_NE(bundle, nullptr);
        // Captures what the constructor may print about the failed load. The capture ends before
        // the next ASSERT, because leaving the test with it still open would break the next test
        // that starts one.
        testing::internal::CaptureStdout();
        Remarkable parser(c.checkboxes, *bundle);
        testing::internal::GetCapturedStdout();
        ASSERT_FALSE(parser.isAvailable()) << c.name;
        // A failed load is reported through loadError(), with the domain and code that callers can
        // test. The constructor itself returns normally, and the object can be used as shown
        // below.
        EXPECT_EQ(parser.loadError()->domain(), QMMarkdownParserErrorDomain) << c.name;
        EXPECT_EQ(parser.loadError()->code(), c.code) << c.name;
        // Entries still show their text, unparsed.
        EXPECT_EQ(parser.render(QStringLiteral("# x\ny")), QStringLiteral("<p># x<br>\ny</p>\n")) << c.name;
        EXPECT_EQ(tree(parser, QStringLiteral("# x")), QStringLiteral("paragraph(text(\"# x\"))")) << c.name;
    }
    // Scripts are asked for without their ".js" ending. An empty bundle gives the missing-script
    // error, and the plug-in from the real bundle loads, so the error comes from the bundle and
    // not from the way of asking.
    const platform::Bundle* empty = platform::Bundle::atPath(writeBundle(QStringLiteral("empty"), {}));
    const QMResult<QString> script = Remarkable::loadScript(*empty, QStringLiteral("remarkable.min"));
    ASSERT_FALSE(script.ok());
    EXPECT_EQ(script.error().code(), QMMarkdownParserScriptMissing);
    EXPECT_TRUE(Remarkable::loadScript(QMCoreBundle::bundle(), QStringLiteral("remarkable-task-checkbox")).ok());
}

// A stand-in parser script: the bridge needs only the constructor, the rule
// switches, the link hook, render and parse.
const QByteArray scriptedParser = R"(
function Remarkable(options) {
  var noop = { enable: function () {} };
  this.block = { ruler: noop };
  this.inline = { ruler: noop };
}
Remarkable.prototype.render = function (text) {
  if (text === 'throw') throw new Error('render exploded');
  if (text === 'number') return 42;
  return '<p>' + text + '</p>';
};
Remarkable.prototype.parse = function (text, env) {
  if (text === 'throw') throw new Error('parse exploded');
  if (text === 'mixed') return [{ type: 'hr' }, 7];
  if (text === 'object') return { type: 'hr' };
  return [{ type: 'heading_open', hLevel: 4 }, { type: 'inline', children: [{ type: 'text', content: text }] },
          { type: 'heading_close' }, { type: 'sup' }];
};
)";

TEST(Remarkable, script_exceptions_and_unusable_results_never_reach_the_caller)
{
    // The bundle holds a parser script and no plug-in, so the parser has to be made without
    // checkboxes to become available.
    platform::Bundle* bundle = platform::Bundle::atPath(
        writeBundle(QStringLiteral("scripted"), { { QStringLiteral("remarkable.min.js"), scriptedParser } }));
    Remarkable parser(false, *bundle);
    ASSERT_TRUE(parser.isAvailable()) << parser.loadError()->description().toStdString();
    EXPECT_EQ(parser.render(QStringLiteral("x")), QStringLiteral("<p>x</p>"));
    // The script returns a level-4 heading around the input and then a "sup" token. The converter
    // has no node for that type and keeps it visible as an unknown node, so one unfamiliar token
    // does not cost the rest of the tree.
    EXPECT_EQ(tree(parser, QStringLiteral("hi")),
        QStringLiteral("heading4(text(\"hi\")) unknown(\"Invalid node type found: sup\")"));

    // A run that fails gives the input back as literal text; a run that
    // gives an unusable token list gives no nodes.
    const struct {
        // The number row shows that a render result must be a string: 42 is treated like an
        // exception, with a report and the literal text. In parsing, a list with a non-token in it
        // and an object in place of a list give no nodes and no report, and the valid "hr" in
        // front of the 7 is lost with it.
        const char* input;
        bool render; // else parse
        bool reportsError;
        QString expected;
    } failures[] = { { "throw", true, true, QStringLiteral("<p>throw</p>\n") },
        { "number", true, true, QStringLiteral("<p>number</p>\n") },
        { "throw", false, true, QStringLiteral("paragraph(text(\"throw\"))") }, { "mixed", false, false, QString() },
        { "object", false, false, QString() } };
    // Each row has its own capture, so that a report from one run cannot count for the next.
    for (const auto& c : failures) {
        testing::internal::CaptureStdout();
        const QString result
            = c.render ? parser.render(QString::fromUtf8(c.input)) : tree(parser, QString::fromUtf8(c.input));
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, c.expected) << c.input << (c.render ? " render" : " parse");
        // rfind() with position 0 tests whether the output starts with the prefix, and comparing
        // that with the flag also catches a report where none is expected.
        EXPECT_EQ(output.rfind("JS Error: ", 0) == 0, c.reportsError) << c.input << (c.render ? " render" : " parse");
    }
    // After two exceptions and three unusable results the same instance must still render
    // normally.
    EXPECT_EQ(parser.render(QStringLiteral("after")), QStringLiteral("<p>after</p>"));
}

TEST(Remarkable, runs_are_bounded_and_a_run_out_of_time_gives_the_literal_text)
{
    Remarkable parser(true);
    ASSERT_TRUE(parser.isAvailable());
    // Kept so that the last check can run under the limit the parser started with.
    const Remarkable::RunLimits defaults = parser.runLimits();

    // Pathological inputs come back (a tree, or the literal text after a
    // run that was ended and reported) and leave the parser usable.
    parser.setRunLimits({ std::chrono::seconds(3) });
    // These inputs pile up openings that are not closed, or nest quotes and lists thousands deep,
    // which can drive a parser into heavy backtracking or recursion.
    const QString hostile[]
        = { QString(20000, QLatin1Char('[')), QString(5000, QLatin1Char('>')) + QStringLiteral(" x"),
              QStringLiteral("*a **b ").repeated(3000), QStringLiteral("*a ").repeated(4000),
              QStringLiteral("- ").repeated(2000) + 'x', QStringLiteral("<b>").repeated(5000) };
    for (const QString& markdown : hostile) {
        testing::internal::CaptureStdout();
        const QString nodes = tree(parser, markdown);
        const std::string output = testing::internal::GetCapturedStdout();
        // An empty tree would mean that the writer's text had vanished, so it is wrong whether or
        // not the run was ended.
        EXPECT_FALSE(nodes.isEmpty()) << markdown.left(20).toStdString();
        // Whether a given input finishes within three seconds depends on the machine, so both
        // outcomes pass. If a failure was reported, though, the result must be exactly the literal
        // nodes and not a partial tree.
        if (output.rfind("JS Error: ", 0) == 0) {
            EXPECT_EQ(nodes, MarkdownNode::debugDescription(Remarkable::literalNodes(markdown)))
                << markdown.left(20).toStdString();
        }
        // A short parse after each hostile one shows that an ended run leaves nothing behind that
        // would spoil the next.
        EXPECT_EQ(tree(parser, QStringLiteral("ok")), QStringLiteral("paragraph(text(\"ok\"))"));
    }

    // Out of time: the run is ended and reported, the caller gets the
    // markdown as text, and the parser stays usable. (A text of its own for
    // each limit: one that ran out of time is not run again with less.)
    for (const std::chrono::milliseconds spent : { std::chrono::milliseconds(0), std::chrono::milliseconds(-1) }) {
        // The limit is added at the end of the text, "0" in one pass and "-1" in the other. With
        // the same text twice, the second pass would be answered from the memory of the first and
        // no run would be reported.
        const QString big = QStringLiteral("- item **bold** [link](https://example.com)\n").repeated(2000)
            + QString::number(spent.count());
        parser.setRunLimits({ spent });
        testing::internal::CaptureStdout();
        // A limit of zero and a negative one both mean that no time is left. They are not read as
        // "no limit".
        EXPECT_EQ(tree(parser, big), MarkdownNode::debugDescription(Remarkable::literalNodes(big))) << spent.count();
        // The literal HTML escapes the tag and turns the final newline into a break as well, which
        // is why an empty line follows "<br>". The capture covers this call and the parse before
        // it, so one report from either satisfies the check below.
        EXPECT_EQ(parser.render(QStringLiteral("a <b>\n")), QStringLiteral("<p>a &lt;b&gt;<br>\n</p>\n"))
            << spent.count();
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_NE(output.find("JS Error: the script run exceeded its time limit"), std::string::npos) << spent.count();
    }
    EXPECT_EQ(Remarkable::literalNodes(QStringLiteral("a *b")).size(), 1);
    EXPECT_EQ(MarkdownNode::debugDescription(Remarkable::literalNodes(QStringLiteral("a *b"))),
        QStringLiteral("paragraph(text(\"a *b\"))"));
    // Empty text gives an empty list and not a paragraph around an empty text, the same as parsing
    // an empty string.
    EXPECT_TRUE(Remarkable::literalNodes(QString()).isEmpty());
    parser.setRunLimits(defaults);
    // With the first limits back, a real parse must work again, checkboxes included.
    EXPECT_EQ(
        tree(parser, QStringLiteral("- [x] ok")), QStringLiteral("bulletList(listItem[x](paragraph(text(\"ok\"))))"));
}

namespace {

// A stand-in parser whose parse spins through `loops` steps (seconds for
// 2e9) and then gives no tokens, should the run not be ended.
platform::Bundle* spinningParserBundle(const QString& name, const char* loops)
{
    // The extra text assigns parse a second time, and in JavaScript the later assignment wins,
    // while render stays as it was. The loop count is pasted in as source text, so "2e9" becomes a
    // number literal. A loop that did reach its end would return no tokens, and the empty tree
    // could not be mistaken for the literal paragraph.
    return platform::Bundle::atPath(writeBundle(name,
        { { QStringLiteral("remarkable.min.js"),
            scriptedParser + "Remarkable.prototype.parse = function (text) { for (var i = 0; i < " + loops
                + "; i++) {} return []; };\n" } }));
}

} // namespace

TEST(Remarkable, the_engine_ends_a_run_that_passes_its_time_limit)
{
    // The watchdog ends a run already under way.
    platform::Bundle* bundle = spinningParserBundle(QStringLiteral("looping"), "2e9");
    // The constructor does not call parse, so the endless-looking loop does not stand in the way
    // of loading.
    Remarkable parser(false, *bundle);
    ASSERT_TRUE(parser.isAvailable());
    // For a text this short the limit of 200 milliseconds is smaller than the one second a run is
    // otherwise given, so it is the one that applies.
    parser.setRunLimits({ std::chrono::milliseconds(200) });
    testing::internal::CaptureStdout();
    EXPECT_EQ(tree(parser, QStringLiteral("spin")), QStringLiteral("paragraph(text(\"spin\"))"));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("JS Error: the script run exceeded its time limit"), std::string::npos) << output;
    // The interruption must end with the run it was meant for. If it stayed pending, this render
    // would be cut off too and return escaped literal text with a trailing newline.
    EXPECT_EQ(parser.render(QStringLiteral("x")), QStringLiteral("<p>x</p>"));
}

// A run may take a second and a microsecond a character, within the set
// limit: a short text that makes the parser crawl (thirty thousand
// brackets took twelve seconds) comes back as plain text after about a
// second, not after the whole limit, while a long ordinary text keeps room.
TEST(Remarkable, a_run_may_take_a_second_and_a_microsecond_a_character_within_the_limit)
{
    // Worked through: 30,000 characters add 30 milliseconds to the second, giving 1030; 6,000,000
    // add six seconds, giving seven; 50,000,000 would come to 51 seconds and are cut to the limit
    // of 20. A limit below one second wins over the base second, and a negative length counts as
    // zero.
    const struct {
        qsizetype length;
        std::chrono::milliseconds limit;
        std::chrono::milliseconds expected;
    } cases[] = {
        { 0, std::chrono::seconds(20), std::chrono::seconds(1) },
        { 30000, std::chrono::seconds(20), std::chrono::milliseconds(1030) },
        { 6000000, std::chrono::seconds(20), std::chrono::seconds(7) },
        { 50000000, std::chrono::seconds(20), std::chrono::seconds(20) },
        { 30000, std::chrono::milliseconds(200), std::chrono::milliseconds(200) },
        { -1, std::chrono::seconds(20), std::chrono::seconds(1) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Remarkable::runTimeForLength(c.length, { c.limit }).count(), c.expected.count()) << c.length;

    // A parser that spins on a short text, under the default limit.
    platform::Bundle* bundle = spinningParserBundle(QStringLiteral("crawling"), "2e10");
    // The loop is ten times longer than in the test before, so that it does not finish by itself
    // before the bound of about a second.
    Remarkable parser(false, *bundle);
    ASSERT_TRUE(parser.isAvailable());
    const Remarkable::RunLimits defaults = parser.runLimits();
    // The comparison with half the limit needs room. With at least ten seconds, half is five or
    // more, well above the second that the run should take even on a slow machine.
    ASSERT_GE(defaults.time, std::chrono::seconds(10));
    // Started after the parser has been built, so that loading the scripts does not count towards
    // the run.
    QElapsedTimer timer;
    timer.start();
    testing::internal::CaptureStdout();
    EXPECT_EQ(tree(parser, QStringLiteral("crawl")), QStringLiteral("paragraph(text(\"crawl\"))"));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("JS Error: the script run exceeded its time limit"), std::string::npos) << output;
    // Five characters are allowed one second and five microseconds. Staying under half the limit
    // shows that this bound was used, without tying the test to exact timing.
    EXPECT_LT(timer.elapsed(), std::chrono::milliseconds(defaults.time).count() / 2)
        << "the run was given the whole limit";
    // The shorter bound belongs to the single run. Writing it back would shrink the time for every
    // later text, long ones included.
    EXPECT_EQ(parser.runLimits().time, defaults.time) << "the set limit stays as it was";
}

// A text whose run ran out of time fails again at once while it would get
// no more time: an entry of such text is parsed for the editor and again
// for its word count, and each run held the main thread for its bound.
TEST(Remarkable, a_text_that_ran_out_of_time_fails_again_at_once_while_its_bound_is_no_larger)
{
    // The loop is far too long to finish within the limits set here, so each real run ends with a
    // report. This makes the report a reliable sign that a run took place.
    platform::Bundle* bundle = spinningParserBundle(QStringLiteral("spinning-again"), "2e10");
    Remarkable parser(false, *bundle);
    ASSERT_TRUE(parser.isAvailable());
    const QString text = QStringLiteral("spin one");
    // Tells whether the call really started the script, judged by the time-limit report in its
    // output. The answer is handed out through the pointer when one is given, because the return
    // value is already taken by that question.
    const auto ran = [&](const std::function<QString()>& call, QString* result = nullptr) {
        testing::internal::CaptureStdout();
        const QString answer = call();
        if (result)
            *result = answer;
        return testing::internal::GetCapturedStdout().find("JS Error: the script run exceeded") != std::string::npos;
    };
    const QString plain = QStringLiteral("paragraph(text(\"spin one\"))");
    // The bound is the smaller of this limit and about one second, so for these short texts the
    // limit itself decides, and raising it to 300 gives a text more time.
    parser.setRunLimits({ std::chrono::milliseconds(200) });
    QString answer;
    EXPECT_TRUE(ran([&] { return tree(parser, text); }, &answer)) << "the first run spins to its bound";
    EXPECT_EQ(answer, plain);

    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(ran([&] { return tree(parser, text); }, &answer)) << "the same text again: no run";
    EXPECT_EQ(answer, plain);
    // The failure was noted by a parse and is honoured by a render, so both entry points share one
    // memory of such texts. The answer is the literal text in the form each caller expects.
    EXPECT_FALSE(ran([&] { return parser.render(text); }, &answer)) << "nor for its HTML";
    EXPECT_EQ(answer, QStringLiteral("<p>spin one</p>\n"));
    // Two answers together take less than half of a single 200-millisecond run, so neither can
    // have started one.
    EXPECT_LT(timer.elapsed(), 100);

    // The memory goes by the text and does not block the parser as a whole.
    EXPECT_TRUE(ran([&] { return tree(parser, QStringLiteral("spin two")); })) << "another text runs";
    parser.setRunLimits({ std::chrono::milliseconds(300) });
    // The bound has grown from 200 to 300 milliseconds, so the text gets another try. It fails
    // again, and the larger bound is now the one remembered, which is why the last call is
    // answered without a run.
    EXPECT_TRUE(ran([&] { return tree(parser, text); }, &answer)) << "with more time it is tried again";
    EXPECT_EQ(answer, plain);
    EXPECT_FALSE(ran([&] { return tree(parser, text); }));
}

// The tree parse() makes from the tokens' compact text form, against the
// tree of the same parse through its JSON records: any field the compact
// form misses or reads differently shows here.
QString treeThroughRecords(Remarkable& parser, const QString& markdown)
{
    // Takes the longer way round: parseTokens() gives the records and the converter makes nodes
    // from them. Both ways end in the same description, so any difference lies in how the tokens
    // were carried over.
    return MarkdownNode::debugDescription(MarkdownTokenConverter::nodesFromParseResult(parser.parseTokens(markdown)));
}

TEST(Remarkable, nodes_from_the_compact_token_form_match_those_through_records)
{
    Remarkable plain;
    Remarkable tasks(true);
    ASSERT_TRUE(plain.isAvailable() && tasks.isAvailable());
    // One text with as many kinds of token as possible: a link title, table alignments, an ordered
    // list that starts at 3, inline HTML with a usable and an unusable link target, and two
    // footnotes. It also mixes characters of one, two, three and four UTF-8 bytes, which would
    // expose a form that counts lengths in the wrong unit.
    const QString journal = QStringLiteral(
        "# Saturday by the lake\n\nWoke up **early** and _walked_ down; ==mist==, ~~rain~~ and `fuel`.\n"
        "See [the cabin](https://example.com/cabins/42 \"title\") and <https://example.org>.\n\n"
        "## Things\n\n- [x] pack the tent\n- [ ] buy fuel\n    1. nested\n\n3. Coffee\n4. Swim\n\n"
        "> quoted\n> > deeper\n\n| day | km | weather |\n|:--|--:|:--:|\n| Fri | 12 | rain |\n\n"
        "```js\nlet route = ['north'];\n```\n\n    indented code\n\n---\n\n"
        "![a heron](https://example.com/heron.jpg) <b>bold</b> <i>it</i> <cite>c</cite> "
        "<img src=\"https://example.com/i.png\" alt=\"pic\"> <a href=\"https://example.com/a\">link</a> "
        "<a href=\"nope\">bad</a> <span>s</span><br>end\n\n<div>block</div>\n\n<hr/>\n\n"
        "Note[^1] and more[^2].\n\n[^1]: The note.\n[^2]: The other.\n\n"
        "Zoë 😀 **日本** &#128512; &lt;b&gt;\nsoft\nbreaks  \nhard\n");
    // After the journal and its threefold repetition come unclosed emphasis, 300 nested quotes and
    // 120 nested list markers, where deep structure counts for more than variety. The empty text
    // must give an empty tree by both ways.
    const QString inputs[] = {
        journal,
        journal.repeated(3),
        QStringLiteral("*a **b ").repeated(50),
        QString(300, QLatin1Char('>')) + QStringLiteral(" deep"),
        QStringLiteral("- ").repeated(120) + QStringLiteral("[x] x"),
        QString(),
    };
    for (Remarkable* parser : { &plain, &tasks }) {
        for (const QString& markdown : inputs) {
            const QString direct = tree(*parser, markdown);
            EXPECT_EQ(direct.toStdString(), treeThroughRecords(*parser, markdown).toStdString())
                << markdown.left(40).toStdString() << (parser == &tasks ? " (checkboxes)" : "");
            // Two empty trees are equal as well, so the comparison above would pass if both ways
            // lost everything. This check allows an empty tree for empty markdown alone.
            EXPECT_EQ(markdown.isEmpty(), direct.isEmpty()) << markdown.left(40).toStdString();
        }
    }
}

// A stand-in parse handing back token fields of the wrong kinds, records
// that are not records, and properties that throw when read.
const QByteArray oddTokensParser = scriptedParser + R"(
Remarkable.prototype.parse = function (text, env) {
  if (text === 'odd fields') return [
    { type: 'heading_open', hLevel: '4' }, { type: 'inline', children: [{ type: 'text', content: 7 }] },
    { type: 'heading_close' },
    { type: 'ordered_list_open', order: 1e12 }, { type: 'list_item_open', hasCheckbox: true, checkboxMeta: [true] },
    { type: 'list_item_close' }, { type: 'list_item_open', hasCheckbox: 'yes', checkboxMeta: { checked: true } },
    { type: 'list_item_close' }, { type: 'list_item_open', hasCheckbox: true, checkboxMeta: { checked: 1 } },
    { type: 'list_item_close' }, { type: 'ordered_list_close' },
    { type: 'ordered_list_open', order: -2.7 }, { type: 'ordered_list_close' },
    { type: 'footnote_ref', id: NaN, subId: 3.9 }, { type: 'code', block: 'true', content: 'x' },
    { type: 'paragraph_open' }, { type: 'inline', children: [7, [1], null, { content: 'typeless' }, { type: 'softbreak' }] },
    { type: 'paragraph_close' },
    { type: 42 }, { type: 'image', src: 'https://example.com/i.png', alt: ['a'] }];
  if (text === 'text children')
    return [{ type: 'paragraph_open' }, { type: 'inline', children: 'not a list' }, { type: 'paragraph_close' }];
  if (text === 'array element') return [{ type: 'hr' }, [{ type: 'hr' }]];
  if (text === 'function element') return [{ type: 'hr' }, function () {}];
  if (text === 'hole') { var list = [{ type: 'hr' }]; list[2] = { type: 'hr' }; return list; }
  if (text === 'throwing getter') {
    var token = { type: 'text' };
    Object.defineProperty(token, 'content', { get: function () { throw new Error('no content'); } });
    return [{ type: 'paragraph_open' }, { type: 'inline', children: [token] }, { type: 'paragraph_close' }];
  }
  return [];
};
)";

TEST(Remarkable, odd_token_streams_give_the_same_nodes_in_both_forms)
{
    platform::Bundle* bundle = platform::Bundle::atPath(
        writeBundle(QStringLiteral("odd-tokens"), { { QStringLiteral("remarkable.min.js"), oddTokensParser } }));
    Remarkable parser(false, *bundle);
    ASSERT_TRUE(parser.isAvailable()) << parser.loadError()->description().toStdString();
    // Fields of the wrong kind fall back to a default and are not converted: the text '4' gives
    // level 1, the number 7 gives an empty text, and 'yes' is no checkbox. Numbers are cut towards
    // zero, -2.7 to -2 and 3.9 to 3; NaN becomes 0, and an order of 1e12 falls back to 1. A
    // checkbox is checked by a real true, so 1 leaves it open. Bad children become unknown nodes,
    // but a bad element in the outer list makes the whole result empty.
    const struct {
        const char* input;
        QString expected;
    } cases[] = {
        { "odd fields",
            QStringLiteral("heading1(text(\"\")) orderedList@1(listItem#1[ ]() listItem#2() listItem#3[ ]()) "
                           "orderedList@-2() footnoteLink 0 \"0:3\" inlineCode(\"x\") "
                           "paragraph(unknown(\"No type\") unknown(\"No type\") unknown(\"No type\") "
                           "unknown(\"No type\") hardbreak) unknown(\"No type\") "
                           "image[|https://example.com/i.png]") },
        { "array element", QString() },
        { "function element", QString() },
        { "hole", QString() },
    };
    for (const auto& c : cases) {
        const QString input = QString::fromUtf8(c.input);
        const QString direct = tree(parser, input);
        // The fixed text guards against both ways being wrong in the same manner, and the next
        // comparison against their drifting apart.
        EXPECT_EQ(direct.toStdString(), c.expected.toStdString()) << c.input;
        EXPECT_EQ(direct.toStdString(), treeThroughRecords(parser, input).toStdString()) << c.input;
    }
    // Children that are not a list are none. (As a record, a text there
    // reads as a list of its characters, each a token without a type.)
    EXPECT_EQ(tree(parser, QStringLiteral("text children")), QStringLiteral("paragraph()"));
    // A property that throws fails the run like an exception in the parse:
    // reported, and the text comes back literally.
    testing::internal::CaptureStdout();
    // The getter runs while the tokens are being read, after parse has already returned. That
    // reading must therefore belong to the guarded run, or the exception would escape the handling
    // that parse errors get.
    EXPECT_EQ(tree(parser, QStringLiteral("throwing getter")), QStringLiteral("paragraph(text(\"throwing getter\"))"));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output.rfind("JS Error: Error: no content", 0), 0u) << output;
}

} // namespace

TEST(Remarkable, installed_parsers_are_made_at_first_use_and_without_the_install_each_use_is_reported)
{
    // The install switch is process-wide, so the test sets it explicitly and does not rely on what
    // ran before.
    Remarkable::setSharedParsersInstalled(false);
    {
        // Collects the names of shared objects that are asked for without being installed, for as
        // long as it lives. The block limits it to these three calls.
        platform::MissingSharedObjects missing;
        // Without the install a caller still gets a working parser of the right kind, not a null
        // pointer; the use is just recorded.
        EXPECT_TRUE(Remarkable::shared());
        EXPECT_TRUE(Remarkable::sharedWithCheckboxParsing()->parsesCheckboxes());
        EXPECT_FALSE(Remarkable::sharedTextOnly()->rendersRawHTML());
        // The names come in the order of the calls, one for each.
        EXPECT_EQ(missing.names(),
            QStringList(
                { "Remarkable::shared()", "Remarkable::sharedWithCheckboxParsing()", "Remarkable::sharedTextOnly()" }));
    }
    Remarkable::setSharedParsersInstalled(true);
    {
        // A new collector starts empty, so the check at the end of this block speaks for the
        // installed state alone.
        platform::MissingSharedObjects missing;
        const std::shared_ptr<Remarkable> shared = Remarkable::shared();
        const std::shared_ptr<Remarkable> textOnly = Remarkable::sharedTextOnly();
        EXPECT_EQ(Remarkable::shared(), shared) << "made once";
        EXPECT_EQ(Remarkable::sharedTextOnly(), textOnly);
        // The parsers with and without raw HTML must be separate objects, since that setting
        // differs between them.
        EXPECT_NE(shared, textOnly);
        EXPECT_TRUE(shared->rendersRawHTML());
        EXPECT_FALSE(textOnly->rendersRawHTML());
        EXPECT_TRUE(Remarkable::sharedWithCheckboxParsing()->parsesCheckboxes());
        EXPECT_TRUE(missing.names().isEmpty()) << missing.names().join(", ").toStdString();
    }
    // Removing the install must also drop the parsers made under it. If the text-only one were
    // kept, the call below would find it and report nothing.
    Remarkable::setSharedParsersInstalled(false);
    platform::MissingSharedObjects missing;
    Remarkable::sharedTextOnly();
    EXPECT_EQ(missing.names(), QStringList({ "Remarkable::sharedTextOnly()" })) << "removed again";
}
