// Rich content edits: horizontal rules, room for blocks, header levels, quotes and code blocks,
// tall lines and highlight toggling.
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"

#include "core/entities/Editor/Markdown/QMMarkdownToAttributedStringRenderer.h"
#include "core/entities/TextLayout/QMRichLayoutManager.h"
#include "QMEditorRichMutatorFixture.h"
#include "QMEditorTextFixture.h"

#include <gtest/gtest.h>

using editortest::TextBuilder;
using mutatortest::kObject;
using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextRange;
using richmutatortest::kHeader1;
using richmutatortest::kPlain;
using richmutatortest::LineShape;
using richmutatortest::lineShapes;
using richmutatortest::RichMutatorSetup;
using richmutatortest::shapeOf;
using richmutatortest::styleWith;
using richmutatortest::withoutEditingRepairs;
using LineStyleRef = QMEditorRichContentMutator::LineStyleRef;

namespace {

// A rule needs a line of its own, with one break on either side. A break already next to the caret
// is used up rather than doubled: without that, the first case would give "ab", a blank line and
// then the rule.
TEST(QMEditorRichContentMutatorContentTest, horizontalRuleAbsorbsRemovableLineBreaksAtTheCaret)
{
    struct Case {
        const char* name;
        const char* text;
        TextRange range;
        QString expected;
        qsizetype caret;
    };
    // In the first four cases the object lands at 3 and its break at 4, so the caret is at 5, the
    // start of "cd". In the last one "bc" is replaced, the object is at 2 and the caret at 4, in
    // front of "d". On the blank line the breaks at 2 and 3 are both taken.
    const Case cases[] = {
        { "caret at a line start takes the break before", "ab\ncd", TextRange(3, 0),
            QStringLiteral("ab\n") + kObject + QStringLiteral("\ncd"), 5 },
        { "caret at a line end takes the break after", "ab\ncd", TextRange(2, 0),
            QStringLiteral("ab\n") + kObject + QStringLiteral("\ncd"), 5 },
        { "caret on a blank line takes both", "ab\n\ncd", TextRange(3, 0),
            QStringLiteral("ab\n") + kObject + QStringLiteral("\ncd"), 5 },
        { "caret inside a line takes none", "abcd", TextRange(2, 0),
            QStringLiteral("ab\n") + kObject + QStringLiteral("\ncd"), 5 },
        { "a selection is replaced", "abcd", TextRange(1, 2), QStringLiteral("a\n") + kObject + QStringLiteral("\nd"),
            4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RichMutatorSetup setup(AttributedString(QString::fromLatin1(c.text)));
        setup.mutator.insertHorizontalLineRule(c.range);
        EXPECT_EQ(setup.storage.string(), c.expected);
        EXPECT_EQ(setup.editor.selection, TextRange(c.caret, 0));
        EXPECT_EQ(setup.editor.undoManager.undoActionName(), QStringLiteral("Insert Line Rule"));
        // Looks the object up by its place in the expected string, which is 3 for the first four
        // cases and 2 for the selection.
        const auto rule = setup.storage.analyzer().embeddedContentAtLocation(c.expected.indexOf(kObject));
        ASSERT_TRUE(rule);
        EXPECT_EQ(rule->embeddedURLs().front()->urlType(), QMEmbeddedURLTypeHorizontalRuleLine);
        // One undo brings back the absorbed breaks and the replaced selection along with removing
        // the rule.
        setup.editor.undoManager.undo();
        EXPECT_EQ(setup.storage.string(), QString::fromLatin1(c.text));
    }
}

// Away from the text end, a newline is added only when the type is a block and the line is tall.
// Two of the cases meet just one of these conditions each and leave the text alone.
TEST(QMEditorRichContentMutatorContentTest, roomForABlockIsMadeOnlyWhereNeeded)
{
    auto tall = QMMutableTextLineStyle::create();
    tall->setLineHeightStyle(QMTextLineHeightStyleTall);
    const LineStyleRef tallStyle = tall->copy();
    struct Case {
        const char* name;
        TextRange range;
        QMEntryTextFormattingType type;
        QString expected;
    };
    // "cd" is the tall line and starts at 3. The first case asks for bold, which is no block, and
    // still gets its newline, because the caret at the end of the text is enough by itself.
    const Case cases[] = {
        { "the caret at the end always gets a newline", TextRange(5, 0),
            QMEntryTextFormattingType::plain(QMEntryTextFormattingType::Kind::bold), QStringLiteral("ab\ncd\n") },
        { "a block on a tall line", TextRange(3, 0), QMEntryTextFormattingType::header(2), QStringLiteral("ab\n\ncd") },
        { "no block on a tall line", TextRange(3, 0),
            QMEntryTextFormattingType::plain(QMEntryTextFormattingType::Kind::italic), QStringLiteral("ab\ncd") },
        { "a block on a normal line", TextRange(1, 0), QMEntryTextFormattingType::list(QMTextLineListStyleBullet),
            QStringLiteral("ab\ncd") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A tall line below no button would be made normal.
        RichMutatorSetup setup;
        // The repairs have to be off before the text is loaded, or the tall style would be gone by
        // the time the command runs.
        withoutEditingRepairs(setup);
        setup.load(TextBuilder().text("ab\n").styled("cd", tallStyle).build());
        setup.mutator.ensureNewLineForRange(c.range, c.type);
        EXPECT_EQ(setup.storage.string(), c.expected);
    }
}

// -1 stands for the automatic header and 0 for no header. Setting a level the lines already have
// takes it off, so what counts as the same level decides between setting and removing.
TEST(QMEditorRichContentMutatorContentTest, headerCommandsCountTheAutomaticHeaderAsLevelOne)
{
    using Command = std::function<void(QMEditorRichContentMutator&)>;
    struct Case {
        const char* name;
        std::vector<qint64> levels; // of the two lines before
        Command command;
        std::vector<qint64> expected;
    };
    // Covers "a\n" and "b\n" with their newlines and ends right before "c" at 4.
    const TextRange both(0, 4);
    // The commands treat the automatic level differently. setHeaderLevel(1) on levels -1 and 1
    // sees two level 1 lines and removes both, while toggleHeader1 on 1 and -1 sets both to 1.
    // Increasing works line by line: 6 goes past the maximum of 6 and becomes 0 while its
    // neighbour goes from 0 to 1, and an automatic header becomes 0, not 2.
    const Case cases[] = {
        { "level 2 on levels 2 and 3", { 2, 3 }, [&](auto& m) { m.setHeaderLevel(2, both); }, { 2, 2 } },
        { "level 2 on levels 2 and 2 removes them", { 2, 2 }, [&](auto& m) { m.setHeaderLevel(2, both); }, { 0, 0 } },
        { "automatic level applies level 1", { 0, 0 }, [&](auto& m) { m.setHeaderLevel(-1, both); }, { 1, 1 } },
        { "automatic counts as level 1", { -1, 1 }, [&](auto& m) { m.setHeaderLevel(1, both); }, { 0, 0 } },
        { "increase wraps past the maximum", { 6, 0 }, [&](auto& m) { m.increaseHeaderLevel(both, 6); }, { 0, 1 } },
        { "increase takes an automatic header off", { -1, 3 }, [&](auto& m) { m.increaseHeaderLevel(both, 6); },
            { 0, 4 } },
        { "toggle on level 1 and automatic sets level 1", { 1, -1 }, [&](auto& m) { m.toggleHeader1(both); },
            { 1, 1 } },
        { "toggle on level 1 lines removes them", { 1, 1 }, [&](auto& m) { m.toggleHeader1(both); }, { 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Automatic headers off the first line would become level 1 at once.
        RichMutatorSetup setup;
        withoutEditingRepairs(setup);
        setup.load(TextBuilder()
                       .styled("a\n", styleWith(c.levels[0]))
                       .styled("b\n", styleWith(c.levels[1]))
                       .text("c")
                       .build());
        c.command(setup.mutator);
        EXPECT_EQ(setup.styleAt(0)->headerLevel(), c.expected[0]);
        EXPECT_EQ(setup.styleAt(2)->headerLevel(), c.expected[1]);
        // The line after the range keeps its plain shape.
        EXPECT_EQ(shapeOf(setup.styleAt(4)), kPlain);
    }
}

// When only some of the touched lines have the style, the toggle gives it to all of them; it is
// removed only once they all have it. Flipping each line separately would just swap the two.
TEST(QMEditorRichContentMutatorContentTest, quotesAndCodeBlocksToggleAllLinesTogether)
{
    // Functions, so that each call builds a new style and no two lines share an identifier by
    // accident.
    const auto quoted = [] { return styleWith(0, QMTextLineListStyleNone, 1, false, true); };
    const auto code = [] { return styleWith(0, QMTextLineListStyleNone, 0, false, false, true); };
    RichMutatorSetup mixed(TextBuilder().styled("a\n", quoted()).text("b\nc").build());
    // The range covers "a", its newline and "b", so it touches the first two lines and not "c".
    mixed.mutator.toggleQuotes(TextRange(0, 3));
    EXPECT_TRUE(shapeOf(mixed.styleAt(0)).quoted);
    EXPECT_TRUE(shapeOf(mixed.styleAt(2)).quoted);
    mixed.mutator.toggleQuotes(TextRange(0, 3));
    EXPECT_FALSE(shapeOf(mixed.styleAt(0)).quoted);
    EXPECT_FALSE(shapeOf(mixed.styleAt(2)).quoted);

    RichMutatorSetup codeMixed(TextBuilder().text("a\n").styled("b\n", code()).text("c").build());
    codeMixed.mutator.toggleCodeBlock(TextRange(0, 3));
    EXPECT_TRUE(shapeOf(codeMixed.styleAt(0)).code);
    EXPECT_TRUE(shapeOf(codeMixed.styleAt(2)).code);
    // The range starts at a line start, so no line has to be broken and the string stays as it
    // was.
    EXPECT_EQ(codeMixed.storage.string(), QStringLiteral("a\nb\nc"));
    codeMixed.mutator.toggleCodeBlock(TextRange(0, 3));
    EXPECT_FALSE(shapeOf(codeMixed.styleAt(0)).code);
    EXPECT_FALSE(shapeOf(codeMixed.styleAt(2)).code);
}

// Styling the tall line itself would turn it into a list item. The command puts a newline in front
// of it and styles that new line instead.
TEST(QMEditorRichContentMutatorContentTest, aStyleGoesOnANewLineBeforeATallLine)
{
    auto tall = QMMutableTextLineStyle::create();
    tall->setLineHeightStyle(QMTextLineHeightStyleTall);
    // A tall line below no button would be made normal.
    RichMutatorSetup setup;
    withoutEditingRepairs(setup);
    setup.load(TextBuilder().text("ab\n").styled("cd", tall->copy()).build());
    setup.mutator.applyListStyle(QMTextLineListStyleBullet, TextRange(3, 0));
    EXPECT_EQ(setup.storage.string(), QStringLiteral("ab\n\ncd"));
    // The inserted newline at 3 is the bullet line, and "cd" has moved on to 4 with its tall style
    // intact. The caret stays at 3, so typing continues in the bullet.
    EXPECT_EQ(shapeOf(setup.styleAt(3)), (LineShape { 0, QMTextLineListStyleBullet, 1 }));
    ASSERT_TRUE(setup.styleAt(4));
    EXPECT_EQ(setup.styleAt(4)->lineHeightStyle(), QMTextLineHeightStyleTall);
    EXPECT_EQ(setup.editor.selection, TextRange(3, 0));

    // An empty text gets one styled line.
    RichMutatorSetup empty(AttributedString {});
    // A line style is an attribute and needs a character to sit on. An empty text has none, so a
    // newline is inserted to carry it.
    empty.mutator.applyListStyle(QMTextLineListStyleChecked, TextRange(0, 0));
    EXPECT_EQ(empty.storage.string(), QStringLiteral("\n"));
    EXPECT_EQ(shapeOf(empty.styleAt(0)), (LineShape { 0, QMTextLineListStyleChecked, 1 }));
}

// A highlight is removed only if one colour covers the whole range; anything else ends as one
// highlight over all of it.
TEST(QMEditorRichContentMutatorContentTest, highlightTogglesByRunsOfOneColour)
{
    RichMutatorSetup setup(TextBuilder().text("one two").build());
    const QString& key = QMTextAttributes::highlighted();
    setup.mutator.toggleHighlighted(TextRange(0, 7));
    // A missing attribute would convert to an invalid QColor, so this also proves that the
    // attribute is there.
    EXPECT_TRUE(setup.storage.attribute(key, 0).value<QColor>().isValid());
    EXPECT_EQ(setup.editor.undoManager.undoActionName(), QStringLiteral("Highlight"));
    setup.mutator.toggleHighlighted(TextRange(0, 7));
    EXPECT_FALSE(setup.storage.containsAttribute(key));

    // Two colours: the whole range gets the highlight colour.
    setup.storage.addAttribute(key, QColor(Qt::green), TextRange(0, 3));
    setup.storage.addAttribute(key, QColor(Qt::blue), TextRange(4, 3));
    setup.mutator.toggleHighlighted(TextRange(0, 7));
    TextRange run;
    setup.storage.attribute(key, 0, &run);
    // The run is the stretch around 0 with the same value. It would end at 3 if the green had been
    // kept, and reaching 7 shows that the space was coloured too.
    EXPECT_EQ(run, TextRange(0, 7));
}

TEST(QMEditorRichContentMutatorContentTest, renderedCodeBlockTurnsBackIntoCodeLines)
{
    QMMarkdownToAttributedStringRenderer renderer;
    // The content carries the source code and its rendered form. The conversion below has to bring
    // back the source.
    const auto block = QMTextEmbeddedContent::create(
        { renderer.renderableCodeBlockURL(QStringLiteral("let x = 1"), QStringLiteral("<pre>let x = 1</pre>")) });
    RichMutatorSetup setup(TextBuilder().text("A").placeholder(block).text("B").build());
    const QString before = setup.storage.string();

    // Content of another kind, or not in the text, changes nothing.
    setup.mutator.convertEmbeddedContentToCodeBlock(editortest::makeContent(QStringLiteral("p.jpg")));
    setup.mutator.convertEmbeddedContentToCodeBlock(nullptr);
    EXPECT_EQ(setup.storage.string(), before);

    // Only the object at 2 is replaced. The placeholder's own newlines stay and become the breaks
    // around the code line.
    setup.mutator.convertEmbeddedContentToCodeBlock(block);
    EXPECT_EQ(setup.storage.string(), QStringLiteral("A\nlet x = 1\nB"));
    EXPECT_EQ(lineShapes(setup.mutator),
        (std::vector<LineShape> { kPlain, { 0, QMTextLineListStyleNone, 0, false, true }, kPlain }));
    setup.editor.undoManager.undo();
    EXPECT_EQ(setup.storage.string(), before);
}

// The two code lines have separate styles with different identifiers, yet the conversion treats
// neighbouring code lines as one block.
TEST(QMEditorRichContentMutatorContentTest, codeLinesTurnIntoARenderedCodeBlock)
{
    const auto code = styleWith(0, QMTextLineListStyleNone, 0, false, false, true);
    const auto otherCode = styleWith(0, QMTextLineListStyleNone, 0, false, false, true);
    RichMutatorSetup setup(TextBuilder().text("A\n").styled("x\n", otherCode).styled("y\n", code).text("B").build());

    // A style that no line carries changes nothing.
    setup.mutator.convertCodeBlockToEmbeddedContent(styleWith(0, QMTextLineListStyleNone, 0, false, false, true));
    EXPECT_EQ(setup.storage.string(), QStringLiteral("A\nx\ny\nB"));

    // Passing the style of the second line is enough: the block reaches back to "x" as well, and
    // both lines become one object at 2.
    setup.mutator.convertCodeBlockToEmbeddedContent(code);
    EXPECT_EQ(setup.storage.string(), QStringLiteral("A\n") + kObject + QStringLiteral("\nB"));
    const auto content = setup.storage.analyzer().embeddedContentAtLocation(2);
    ASSERT_TRUE(content);
    const QMEmbeddedURLRef url = content->embeddedURLs().front();
    EXPECT_EQ(url->urlType(), QMEmbeddedURLTypeRenderableCodeBlock);
    // The source is kept with its line breaks, including the last one, so the block can be turned
    // back into lines. value_or() makes a missing source fail the comparison instead of reading an
    // empty optional.
    EXPECT_EQ(url->originalEntryString().value_or(QString()), QStringLiteral("x\ny\n"));
}

// The location is counted from the start of the line, not of the text. "second\n" starts at 6 and
// is seven characters long.
TEST(QMEditorRichContentMutatorContentTest, aLineIsSelectedByItsStyleThroughTheLayout)
{
    const auto second = styleWith(2);
    RichMutatorSetup setup(TextBuilder().text("first\n").styled("second\n", second).text("third").build());
    setup.editor.selection = TextRange(1, 0);
    // No layout shows the text: nothing happens.
    setup.mutator.safelySelectLine(second->identifier(), 2);
    EXPECT_EQ(setup.editor.selection, TextRange(1, 0));

    QMRichLayoutManager layoutManager;
    // From here on the same call can succeed, which shows that the layout was what it lacked
    // before.
    setup.storage.addLayoutManager(&layoutManager);
    struct Case {
        QString identifier;
        qsizetype lineLocation;
        TextRange expected;
    };
    // Location 2 gives 6 + 2 = 8. Location 100 is cut to the line's length, newline included,
    // giving 6 + 7 = 13. An unknown or null identifier finds no line and leaves the selection
    // alone.
    const Case cases[] = {
        { second->identifier(), 2, TextRange(8, 0) },
        { second->identifier(), 100, TextRange(13, 0) }, // past the line: its end
        { QStringLiteral("unknown"), 0, TextRange(1, 0) },
        { QString(), 0, TextRange(1, 0) },
    };
    for (const Case& c : cases) {
        // Put back for each case, so that an unchanged selection in the last two is not left over
        // from an earlier one.
        setup.editor.selection = TextRange(1, 0);
        setup.mutator.safelySelectLine(c.identifier, c.lineLocation);
        EXPECT_EQ(setup.editor.selection, c.expected) << c.identifier.toStdString() << " " << c.lineLocation;
    }
    // The layout manager is declared after the setup and so is destroyed before it. It has to be
    // taken out first, so that the storage does not outlive a layout manager it still lists.
    setup.storage.removeLayoutManager(&layoutManager);
}

} // namespace
