// The content fixer's line-style repairs on loaded text: one style per
// line, buttons on code blocks and rendered code blocks, list numbers and
// their alignment, line heights below buttons, headers.

#include "QMEditorFixerRig.h"

#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Styles/QMTextButtonStyle.h"
#include "core/entities/Editor/Editing/QMEditorConfiguration.h"
#include "core/entities/Editor/tests/QMEditorTextFixture.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/entities/TextLayout/QMRichTextControl.h"

#include "platform/text/tests/FontProcess.h"

#include <QObject>

#include <gtest/gtest.h>

#include <functional>

using editortest::TextBuilder;
using fixerrig::FixerRig;
using fixerrig::shown;
using platform::AttributedString;
using platform::TextRange;

namespace {

// Each call passes a number and an indent level and leaves the tick off. Cases that need a nested
// item pass 2 as the indent; all others stay on level 1.
std::shared_ptr<QMTextLineStyle> lineStylesTestNumbered(qint64 number, qint64 indent = 1)
{
    return editortest::listStyle(QMTextLineListStyleNumbered, number, false, indent);
}

// The list numbers of the numbered lines, in order, "-" for other lines.
std::string lineStylesTestNumbers(const FixerRig& rig)
{
    std::string numbers;
    const QString& text = rig.text();
    for (qsizetype start = 0; start < text.size();) {
        const auto style = rig.styleAt(start);
        numbers += style && style->listStyle() == QMTextLineListStyleNumbered ? std::to_string(style->listNumber())
                                                                              : std::string("-");
        numbers += ' ';
        const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        // The last line has no newline to step over, so its entry is already written and the walk
        // ends here.
        if (end < 0)
            break;
        start = end + 1;
    }
    return numbers;
}

// The clicked button as the kit hands it to the handler: a rich text
// control.
class LineStylesTestClickedButton : public QMRichTextControl {
public:
    // Starts out null. A test sets it when the handler should see the line the button sits on.
    std::shared_ptr<const QMTextLineStyle> style;
    // Not owned. It points at the storage of a rig, which has to outlive the control.
    QMRichTextStorage* storage = nullptr;

    // The geometry, padding and container answers are fixed and their setters do nothing. Only the
    // line style and the text storage hold what is put into them, so these two are all a test can
    // tell a handler.
    QRectF frame() const override { return {}; }
    void setFrame(const QRectF&) override { }
    bool isCurrentlyAttachedToContainer() const override { return true; }
    void addToContainerView() override { }
    void removeFromSuperview() override { }
    std::shared_ptr<const QMTextLineStyle> lineStyle() const override { return style; }
    void setLineStyle(std::shared_ptr<const QMTextLineStyle> lineStyle) override { style = std::move(lineStyle); }
    // Fixed, whatever setType is given. The control reports a code block in the rendered block's
    // test as well.
    QMRichTextControlType type() const override { return QMRichTextControlType::codeBlock; }
    void setType(QMRichTextControlType) override { }
    bool isEnabled() const override { return true; }
    void setEnabled(bool) override { }
    QSizeF requestedPadding() const override { return {}; }
    QMRichTextStorage* textStorage() const override { return storage; }
    void setTextStorage(QMRichTextStorage* textStorage) override { storage = textStorage; }
    std::shared_ptr<platform::TextContainer> textContainer() const override { return nullptr; }
    void setTextContainer(std::shared_ptr<platform::TextContainer>) override { }
};

// A plain function, because the fixer takes the query as a pointer and a test clears it again with
// nullptr.
bool lineStylesTestDrawingAPage()
{
    return true;
}

// Builds the embedded object that stands in the text for a rendered block. Every call makes a new
// identifier for the URL, so two blocks do not share an address. The "x\n" is the source text that
// a test expects back in the storage once the block's button is clicked.
std::shared_ptr<QMTextEmbeddedContent> lineStylesTestRenderedCodeBlock()
{
    const QUrl url(QStringLiteral("quillmark-renderable-code-block://") + QMTextLineStyle::generateIdentifier());
    return QMTextEmbeddedContent::create({ QMEmbeddedURL::create(url, QMEmbeddedURLTypeRenderableCodeBlock,
        QStringLiteral("<pre>x</pre>"), std::nullopt, QStringLiteral("x\n"), std::nullopt) });
}

} // namespace

TEST(QMEditorContentFixerLineStyles, each_line_gets_one_style_and_its_own_identifier)
{
    const auto task = editortest::listStyle(QMTextLineListStyleChecked, 0, true);
    const auto header = editortest::headerStyle(2);
    const auto quote = editortest::quoteStyle();

    // A checked to-do line split in two: both halves carry the same style.
    {
        // Both lines are given the very same style object, which is what a split leaves behind.
        // "first\n" is six characters long, so the second line starts at offset 6.
        FixerRig rig(TextBuilder().styled("first\n", task).styled("second\n", task).text("end").build());
        rig.fixAll();
        const auto first = rig.styleAt(0);
        const auto second = rig.styleAt(6);
        ASSERT_TRUE(first && second);
        // The first line keeps the identifier, and with it the tick. The second must differ, or
        // two lines would answer to one identifier.
        EXPECT_EQ(first->identifier(), task->identifier());
        EXPECT_TRUE(first->isChecked());
        EXPECT_NE(second->identifier(), task->identifier());
        EXPECT_FALSE(second->isChecked());
        // The list kind and the tick are separate: the second half is still a to-do item, just not
        // a ticked one.
        EXPECT_EQ(second->listStyle(), QMTextLineListStyleChecked);
    }
    // A header split in two: the second half is no header.
    {
        FixerRig rig(TextBuilder().styled("Ti\n", header).styled("tle\n", header).build());
        rig.fixAll();
        EXPECT_EQ(rig.styleAt(0)->headerLevel(), 2);
        // The second line, from offset 3 on, still has a style object; only its header level drops
        // to 0.
        ASSERT_TRUE(rig.styleAt(3));
        EXPECT_EQ(rig.styleAt(3)->headerLevel(), 0);
    }

    // One repair of a single edited range. The marks hold one digit per character, newlines
    // included, so their length must equal that of the text.
    struct Case {
        const char* name;
        AttributedString text;
        TextRange edited;
        QString expectedMarks; // which characters carry a line style
    };
    // The style on a line's first character decides for the whole line. In "abcd\n" with a style
    // on "ab" it spreads to all five characters; with the style on "cd\n" only, the line starts
    // without one and loses it. In the last case the edit touches the first line alone, so "efgh"
    // stays half styled.
    const Case cases[] = {
        { "a style ending mid-line covers the line", TextBuilder().styled("ab", quote).text("cd\nx").build(),
            TextRange(2, 1),
            QStringLiteral("11111"
                           "0") },
        { "a style starting after the line's start goes",
            TextBuilder().text("ab").styled("cd\n", quote).text("x").build(), TextRange(2, 1),
            QStringLiteral("00000"
                           "0") },
        { "a header joined with a list line keeps the header only",
            TextBuilder()
                .styled("Head", header)
                .styled("item\n", editortest::listStyle(QMTextLineListStyleBullet))
                .text("z")
                .build(),
            TextRange(4, 0),
            QStringLiteral("111111111"
                           "0") },
        { "lines outside the edit stay as they are",
            TextBuilder().styled("ab", quote).text("cd\n\nef").styled("gh", quote).build(), TextRange(0, 1),
            QStringLiteral("11111"
                           "0"
                           "0011") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixerRig rig(c.text);
        // The marks are compared by position, so the fixer must not add or remove characters here.
        rig.fixer().setPreventInsertingOrRemovingCharacters(true);
        const TextRange changed = rig.fix(c.edited);
        EXPECT_EQ(rig.marks(QMTextAttributes::lineStyle()).toStdString(), c.expectedMarks.toStdString());
        // The returned range may be wider than the edit, since repairs reach to the ends of the
        // line, but it must not leave out any part of the edit.
        EXPECT_TRUE(changed.contains(c.edited));
    }
    // The header joined with the list line: one style object over all of it.
    FixerRig joined(cases[2].text);
    // The marks above only show that each character has some style. This looks at the run itself:
    // nine characters, "Headitem\n", under one value. It takes its text from the table by index,
    // so the header case has to stay third.
    joined.fixer().setPreventInsertingOrRemovingCharacters(true);
    joined.fix(TextRange(4, 0));
    TextRange run;
    joined.storage.attribute(QMTextAttributes::lineStyle(), 0, &run, TextRange(0, joined.storage.length()));
    EXPECT_EQ(run, TextRange(0, 9));
    // Offset 5 lies in what used to be the list item, so the header has replaced the list style
    // there.
    EXPECT_EQ(joined.styleAt(5)->headerLevel(), 2);
}

TEST(QMEditorContentFixerLineStyles, code_blocks_carry_one_button_on_their_last_line)
{
    const auto code = editortest::codeStyle();
    // The text reads "a", a blank line, three code lines, a blank line and "b". The code lines
    // start at offsets 3, 7 and 11, and the blank line below them is at 17, which is lastLine + 6.
    const auto text = [&] {
        // A button of another kind left on the first line of the block.
        auto first = code->mutableCopy();
        first->setButtonStyle(std::make_shared<QMTextButtonStyle>(
            true, nullptr, nullptr, QStringLiteral("old"), QMTextButtonStyle::Handler()));
        const auto second = editortest::codeStyle();
        const auto third = editortest::codeStyle();
        return TextBuilder()
            .text("a\n\n")
            .styled("one\n", first)
            .styled("two\n", second)
            .styled("three\n", third)
            .text("\nb")
            .build();
    }();
    FixerRig rig(text);
    rig.fixAll();
    const qsizetype firstLine = 3;
    const qsizetype lastLine = rig.text().indexOf(QStringLiteral("three"));
    EXPECT_FALSE(rig.styleAt(firstLine)->buttonStyle()) << "an earlier line's button goes";
    EXPECT_FALSE(rig.styleAt(firstLine + 4)->buttonStyle());
    const auto button = rig.styleAt(lastLine)->buttonStyle();
    ASSERT_TRUE(button);
    // The selected state tells the two kinds of button apart besides their type: selected on a
    // block shown as code, not selected on a rendered one.
    EXPECT_TRUE(button->isSelected());
    EXPECT_EQ(button->type(), QMEditorContentFixerSteps::codeBlockButtonType());
    ASSERT_TRUE(button->selectedImage());
    EXPECT_FALSE(button->selectedImage()->isNull());
    // This button is shown selected, so it carries an image for that state and none for the other.
    EXPECT_FALSE(button->unselectedImage());
    // The blank line below the block makes room for the button.
    const auto below = rig.styleAt(lastLine + 6);
    ASSERT_TRUE(below);
    EXPECT_EQ(below->lineHeightStyle(), QMTextLineHeightStyleExtraTall);

    // A button away from any code block goes.
    {
        auto plain = QMTextLineStyle::create()->mutableCopy();
        // Reuses the button the fixer itself made, so its type is the right one. It has to go
        // solely because the line is no code block.
        plain->setButtonStyle(button);
        FixerRig stray(TextBuilder().text("a\n").styled("b\n", plain).text("c").build());
        stray.fixAll();
        ASSERT_TRUE(stray.styleAt(2));
        EXPECT_FALSE(stray.styleAt(2)->buttonStyle());
    }
    // Clicking the button renders the block.
    {
        // The handler receives nothing but the control, so the line style and the storage must be
        // set before the call.
        LineStylesTestClickedButton clicked;
        clicked.style = rig.styleAt(lastLine);
        clicked.storage = &rig.storage;
        button->handler()(clicked);
        // The three code lines become one embedded object, not one for each line.
        EXPECT_EQ(rig.storage.analyzer().countOfEmbeddedContents(), 1);
        const auto rendered = rig.storage.analyzer().firstEmbeddedContentInRange(TextRange(0, rig.storage.length()));
        ASSERT_TRUE(rendered);
        EXPECT_EQ(rendered->embeddedURL()->urlType(), QMEmbeddedURLTypeRenderableCodeBlock);
        // The object keeps the source of all the lines with their newlines, the last one included.
        // Turning the block back into code needs exactly this text.
        EXPECT_EQ(
            rendered->embeddedURL()->originalEntryString().value_or(QString()), QStringLiteral("one\ntwo\nthree\n"));
    }
    // While a PDF page is drawn no button is added.
    {
        // The query belongs to the class and not to one rig, so it applies to every fixer until it
        // is cleared. It is reset right after the run, before anything is checked; left in place,
        // it would keep later tests from getting their buttons.
        QMEditorContentFixer::setPDFDrawingQuery(&lineStylesTestDrawingAPage);
        FixerRig printed(TextBuilder().text("a\n\n").styled("code\n", editortest::codeStyle()).text("\nb").build());
        printed.fixAll();
        QMEditorContentFixer::setPDFDrawingQuery(nullptr);
        EXPECT_FALSE(printed.styleAt(3)->buttonStyle());
    }
}

TEST(QMEditorContentFixerLineStyles, a_rendered_code_block_gets_its_own_button_once)
{
    const auto content = lineStylesTestRenderedCodeBlock();
    FixerRig rig(TextBuilder().text("a").placeholder(content, true, true, true).text("\nb").build());
    rig.fixAll();
    // Inserting characters is allowed in this test, so the object may have moved from offset 1,
    // where it was put. Its position is looked up for that reason.
    const qsizetype object = rig.text().indexOf(QChar(0xFFFC));
    const auto style = rig.styleAt(object);
    ASSERT_TRUE(style);
    ASSERT_TRUE(style->buttonStyle());
    EXPECT_FALSE(style->buttonStyle()->isSelected());
    EXPECT_EQ(style->buttonStyle()->type(), QMEditorContentFixerSteps::renderedCodeBlockButtonType());
    EXPECT_NE(
        QMEditorContentFixerSteps::renderedCodeBlockButtonType(), QMEditorContentFixerSteps::codeBlockButtonType());
    // The button comes with the embedded object and not with a block style on its line.
    EXPECT_FALSE(style->hasBlockStyle());
    // The blank line below it is tall.
    ASSERT_TRUE(rig.styleAt(object + 2));
    EXPECT_EQ(rig.styleAt(object + 2)->lineHeightStyle(), QMTextLineHeightStyleTall);

    // Again: nothing to do.
    const AttributedString before = rig.storage.attributedSubstring(TextRange(0, rig.storage.length()));
    // Read only for the failure message. The undo actions are then cleared, so that whatever can
    // be undone afterwards comes from the second run alone.
    const bool couldUndo = rig.editor.undoManager.canUndo();
    rig.editor.undoManager.removeAllActions();
    rig.fixAll();
    EXPECT_TRUE(rig.storage.attributedSubstring(TextRange(0, rig.storage.length())).isEqualToAttributedString(before));
    // Equal text is not enough: a second run that recorded any change for undo would fail here
    // even if the result looked the same.
    EXPECT_FALSE(rig.editor.undoManager.canUndo()) << "could undo before: " << couldUndo;

    // Its button turns it back into code lines.
    LineStylesTestClickedButton clicked;
    // The line style stays null here, unlike for the code block's button, so the way back must
    // work from the storage alone.
    clicked.storage = &rig.storage;
    style->buttonStyle()->handler()(clicked);
    EXPECT_EQ(rig.storage.analyzer().countOfEmbeddedContents(), 0);
    EXPECT_TRUE(rig.text().contains(QStringLiteral("x\n")));
}

TEST(QMEditorContentFixerLineStyles, line_heights_follow_the_button_above)
{
    const auto code = editortest::codeStyle();
    auto tall = QMTextLineStyle::create()->mutableCopy();
    tall->setLineHeightStyle(QMTextLineHeightStyleExtraTall);
    auto small = QMTextLineStyle::create()->mutableCopy();
    small->setLineHeightStyle(QMTextLineHeightStyleSmall);
    // The line is given as the offset of its first character. In the first case "a\n\n" and
    // "code\n" take up 3 + 5 characters, so "typed" starts at 8.
    struct Case {
        const char* name;
        AttributedString text;
        qsizetype line;
        QMTextLineHeightStyle expected;
    };
    const Case cases[] = {
        { "text typed into the tall line below a code block keeps its height",
            TextBuilder().text("a\n\n").styled("code\n", code).styled("typed\n", tall).text("b").build(), 8,
            QMTextLineHeightStyleExtraTall },
        { "a tall line that follows no button line is normal",
            TextBuilder().text("a\n").styled("\n", tall).text("b").build(), 2, QMTextLineHeightStyleNormal },
        { "a small line never stays small", TextBuilder().text("a\n").styled("b\n", small).text("c").build(), 2,
            QMTextLineHeightStyleNormal },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixerRig rig(c.text);
        // Keeps "typed" directly below the code line. A blank line put between them would shift
        // the offset and change which line follows the button.
        rig.fixer().setPreventInsertingOrRemovingCharacters(true);
        rig.fixAll();
        ASSERT_TRUE(rig.styleAt(c.line)) << shown(rig.text()).toStdString();
        EXPECT_EQ(rig.styleAt(c.line)->lineHeightStyle(), c.expected);
    }
}

TEST(QMEditorContentFixerLineStyles, numbered_lists_count_on_from_their_first_item)
{
    // The expected text has one entry per line, so the closing plain "end" adds the "- " at its
    // end.
    struct Case {
        const char* name;
        AttributedString text;
        std::string expected;
    };
    const auto bullet = [] { return editortest::listStyle(QMTextLineListStyleBullet); };
    // The first item of a list keeps its number and the others count on from it, whatever they
    // held: 3, 7 becomes 3, 4. In the nested case the inner items run 4, 5 from their own first
    // number, while the outer "b" goes on from "a" and gets 2. In the bullet case "b" stays 1; had
    // the numbering run on past the bullet, it would be 2.
    const Case cases[] = {
        { "1, 2, 5",
            TextBuilder()
                .styled("a\n", lineStylesTestNumbered(1))
                .styled("b\n", lineStylesTestNumbered(2))
                .styled("c\n", lineStylesTestNumbered(5))
                .text("end")
                .build(),
            "1 2 3 - " },
        { "3, 7: the first keeps its number",
            TextBuilder()
                .styled("a\n", lineStylesTestNumbered(3))
                .styled("b\n", lineStylesTestNumbered(7))
                .text("end")
                .build(),
            "3 4 - " },
        { "nested items are passed over and counted on their own",
            TextBuilder()
                .styled("a\n", lineStylesTestNumbered(1))
                .styled("a1\n", lineStylesTestNumbered(4, 2))
                .styled("a2\n", lineStylesTestNumbered(9, 2))
                .styled("b\n", lineStylesTestNumbered(1))
                .text("end")
                .build(),
            "1 4 5 2 - " },
        { "a plain line starts a new list",
            TextBuilder()
                .styled("a\n", lineStylesTestNumbered(2))
                .text("gap\n")
                .styled("b\n", lineStylesTestNumbered(6))
                .styled("c\n", lineStylesTestNumbered(6))
                .text("end")
                .build(),
            "2 - 6 7 - " },
        { "a bullet item at the same level ends the numbering",
            TextBuilder()
                .styled("a\n", lineStylesTestNumbered(1))
                .styled("x\n", bullet())
                .styled("b\n", lineStylesTestNumbered(1))
                .text("end")
                .build(),
            "1 - 1 - " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixerRig rig(c.text);
        rig.fixer().setPreventInsertingOrRemovingCharacters(true);
        // An edit anywhere renumbers every list.
        rig.fix(TextRange(rig.storage.length() - 1, 1));
        EXPECT_EQ(lineStylesTestNumbers(rig), c.expected);
    }
}

TEST(QMEditorContentFixerLineStyles, numbered_lists_align_on_their_widest_number)
{
    EXPECT_WITH_FONTS({
        const QFont font = texttest::dejaVuSans(18);
        const double digit = QMEditorContentFixer::widestDigitWidth(font);
        EXPECT_GT(digit, 0);
        EXPECT_EQ(QMEditorContentFixer::widestDigitWidth(font), digit);
        for (const int items : { 9, 10 }) {
            // All items go in with the number 1, so the wider "10" exists only after renumbering.
            // The alignment therefore has to be worked out from the corrected numbers.
            TextBuilder builder;
            for (int n = 1; n <= items; ++n)
                builder.styled(QStringLiteral("item\n"), lineStylesTestNumbered(1));
            FixerRig rig(builder.text("end").build());
            // Must be set before the run, since the expected offset is the digit width measured in
            // this same font.
            rig.storage.setDefaultFont(font);
            rig.fixer().setPreventInsertingOrRemovingCharacters(true);
            rig.fixAll();
            // The offset belongs to the whole list: with ten items, each line moves by one digit
            // width, the tenth included; with nine items none does. "item\n" is five characters,
            // so a line starts at its index times 5.
            const double expected = items == 10 ? digit : 0;
            for (qsizetype line = 0; line < items; ++line)
                EXPECT_EQ(rig.styleAt(line * 5)->scalableOffset(), expected) << items << " items, line " << line;
            EXPECT_EQ(rig.styleAt((items - 1) * 5)->listNumber(), items);
        }
    });
}

TEST(QMEditorContentFixerLineStyles, headers_lose_bold_and_automatic_headers_only_stay_first)
{
    // Bold in a header goes; bold elsewhere stays.
    {
        auto text = TextBuilder().styled("Head\n", editortest::headerStyle(1)).text("body").build();
        text.addAttribute(QMTextAttributes::bold(), true, TextRange(0, text.length()));
        FixerRig rig(text);
        rig.fixer().setPreventInsertingOrRemovingCharacters(true);
        rig.fixAll();
        // The newline that ends the header loses its bold too: five characters are cleared, and
        // the four of "body" keep theirs.
        EXPECT_EQ(rig.marks(QMTextAttributes::bold()).toStdString(),
            "0000"
            "0"
            "1111");
    }

    const auto automatic = [] { return QMTextLineStyle::automaticHeaderLineStyle(); };
    // On the first line without a validator: a plain line.
    {
        FixerRig rig(TextBuilder().styled("Title\n", automatic()).text("body").build());
        // A default configuration has no validator, and without one an automatic header is not
        // accepted even on the first line.
        rig.storage.setEditorConfig(QMEditorConfiguration());
        rig.fixer().setPreventInsertingOrRemovingCharacters(true);
        rig.fixAll();
        ASSERT_TRUE(rig.styleAt(0));
        EXPECT_EQ(rig.styleAt(0)->headerLevel(), 0);
    }
    // With a validator that accepts it: it stays; the validator sees the line.
    {
        FixerRig rig(TextBuilder().styled("Title\n", automatic()).text("body").build());
        // Starts as not found, so the comparison below fails if the validator is never called.
        TextRange asked = TextRange::notFound();
        QMEditorConfiguration config;
        config.setAutomaticHeaderValidator([&](const AttributedString&, TextRange line) {
            asked = line;
            return true;
        });
        rig.storage.setEditorConfig(config);
        rig.fixer().setPreventInsertingOrRemovingCharacters(true);
        rig.fix(TextRange(0, 2));
        EXPECT_EQ(rig.styleAt(0)->headerLevel(), QMTextHeaderStyleAutomatic);
        // The edit covers two characters, but the validator is given the whole line with its
        // newline, "Title\n".
        EXPECT_EQ(asked, TextRange(0, 6));

        // Two lines inserted above it: a level-1 header on the third line.
        rig.mutator.replaceContentInRange(TextRange(0, 0), AttributedString(QStringLiteral("x\n\n")), QString());
        ASSERT_TRUE(rig.styleAt(3));
        EXPECT_EQ(rig.styleAt(3)->headerLevel(), 1);
    }
    // Moved onto an empty line: no header.
    {
        FixerRig rig(TextBuilder().text("a\n").styled("\n", automatic()).text("b").build());
        rig.storage.setEditorConfig(QMEditorConfiguration());
        rig.fixer().setPreventInsertingOrRemovingCharacters(true);
        rig.fixAll();
        ASSERT_TRUE(rig.styleAt(2));
        // An automatic header that is no longer on the first line became level 1 above. With no
        // text on its line it drops to 0 instead.
        EXPECT_EQ(rig.styleAt(2)->headerLevel(), 0);
    }
}
