// The auto-styler: inline and block syntax with one undo, trimmed link targets, declines, undoing,
// rules and toggles.
#include "core/entities/RichEditing/QMEditorRichAutoStyler.h"

#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Editor/tests/QMEditorEditingTestView.h"
#include "core/entities/Editor/tests/QMEditorTextFixture.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>
#include <QUrl>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

using editortest::EditingTestView;
using platform::TextRange;

namespace {

// Feeds typed syntax and a trigger character to the auto-styler over a test editing view, then
// checks text, attributes, caret and undo. The syntax goes straight into the view, and only the
// trigger passes through the styler. The styler either handles the change and answers true, or
// answers false and leaves the trigger for the text view to type. Table tests build a new harness
// for each row, so text, styles and undo history do not carry over from one row to the next.
struct AutoStylerHarness {
    EditingTestView view;
    // Must stay declared after the view: members are initialised in declaration order, and the
    // styler is built from the view's mutator.
    QMEditorRichAutoStyler styler { view.mutator() };

    // The styled shapes as the styler leaves them: the content fixer's own
    // insertions (a last line after a list, blank lines around a code
    // block) are tested with the fixer.
    AutoStylerHarness()
    {
        view.storage().setAutoStyleMarkdownSyntax(true);
        view.preventCharacterRepairs();
    }

    // Types `typed` as the text view would (no auto-styling), then the
    // trigger through the auto-styler; answers whether it styled.
    bool typeThenTrigger(const QString& typed, const QString& trigger)
    {
        view.typeText(TextRange(view.selectedRange().location, 0), typed);
        // The caret is read again here because typing has moved it. The zero length marks an
        // insertion and not a replacement.
        return styler.applyAutoStylingIfNeededForChange(TextRange(view.selectedRange().location, 0), trigger);
    }

    // The attribute keys of ours present at `index`, sorted.
    QStringList flagsAt(qsizetype index) const
    {
        QStringList keys;
        const platform::TextAttributes& attributes = view.storage().attributesAt(index);
        // Keys come out in the order of this list, not in alphabetical order by value. An expected
        // list with several flags has to follow it, for example bold before italic.
        for (const QString& key :
            { QMTextAttributes::bold(), QMTextAttributes::italic(), QMTextAttributes::strikethrough(),
                QMTextAttributes::highlighted(), QMTextAttributes::inlineCode(), QMTextAttributes::linkURL() }) {
            if (attributes.contains(key))
                keys << key;
        }
        return keys;
    }
};

struct InlineCase {
    const char* name;
    QString typed;
    QString trigger;
    QString expectedText;
    // Counted in the resulting text, after the markers are gone: "a **bold**" and "." give "a
    // bold.", where the inner text is at 2 with length 4 and the caret ends at 7.
    TextRange styled;
    QStringList expectedFlags;
    qsizetype expectedCaret;
};

} // namespace

// Typed syntax + trigger → text, attributes over the inner text, caret after
// the trigger; one Undo gives back exactly what was typed.
TEST(QMEditorRichAutoStyler, inline_syntax_table_with_one_undo)
{
    const QString bold = QMTextAttributes::bold();
    const QString italic = QMTextAttributes::italic();
    const InlineCase cases[] = {
        { "bold", QStringLiteral("**word**"), QStringLiteral(" "), QStringLiteral("word "), TextRange(0, 4), { bold },
            5 },
        { "bold italic", QStringLiteral("***word***"), QStringLiteral(" "), QStringLiteral("word "), TextRange(0, 4),
            { bold, italic }, 5 },
        { "italic", QStringLiteral("*word*"), QStringLiteral(" "), QStringLiteral("word "), TextRange(0, 4), { italic },
            5 },
        { "underscores bold", QStringLiteral("__word__"), QStringLiteral(" "), QStringLiteral("word "), TextRange(0, 4),
            { bold }, 5 },
        { "strikethrough", QStringLiteral("~~gone~~"), QStringLiteral(" "), QStringLiteral("gone "), TextRange(0, 4),
            { QMTextAttributes::strikethrough() }, 5 },
        { "highlight", QStringLiteral("==mark=="), QStringLiteral(" "), QStringLiteral("mark "), TextRange(0, 4),
            { QMTextAttributes::highlighted() }, 5 },
        { "inline code", QStringLiteral("`x+1`"), QStringLiteral(" "), QStringLiteral("x+1 "), TextRange(0, 3),
            { QMTextAttributes::inlineCode() }, 4 },
        { "bold before a full stop, mid line", QStringLiteral("a **bold**"), QStringLiteral("."),
            QStringLiteral("a bold."), TextRange(2, 4), { bold }, 7 },
        { "bold at a newline", QStringLiteral("**b**"), QStringLiteral("\n"), QStringLiteral("b\n"), TextRange(0, 1),
            { bold }, 2 },
        { "link", QStringLiteral("see [title](https://example.com/a)"), QStringLiteral(" "),
            QStringLiteral("see title "), TextRange(4, 5), { QMTextAttributes::linkURL() }, 10 },
    };
    for (const InlineCase& c : cases) {
        SCOPED_TRACE(c.name);
        AutoStylerHarness harness;
        ASSERT_TRUE(harness.typeThenTrigger(c.typed, c.trigger));
        EXPECT_EQ(harness.view.text(), c.expectedText);
        // Each character of the inner text is checked, so a style that covers only part of it
        // fails with the index shown.
        for (qsizetype i = c.styled.location; i < c.styled.end(); ++i)
            EXPECT_EQ(harness.flagsAt(i), c.expectedFlags) << "at " << i;
        // The character at the end of the range is the trigger. It must not inherit the style, or
        // text typed after it could carry on in bold.
        EXPECT_TRUE(harness.flagsAt(c.styled.end()).isEmpty());
        // Rows that start at 0 have no character before the styled range. In "see title " this
        // looks at index 3, the space before the link.
        if (c.styled.location > 0) {
            EXPECT_TRUE(harness.flagsAt(c.styled.location - 1).isEmpty());
        }
        EXPECT_EQ(harness.view.selectedRange(), TextRange(c.expectedCaret, 0));
        EXPECT_EQ(harness.view.undo().undoActionName(), QStringLiteral("Auto Styling"));

        harness.view.undo().undo();
        // Undo takes back the styling but not the keystroke: "word " returns to "**word** ", with
        // the trigger still there.
        EXPECT_EQ(harness.view.text(), c.typed + c.trigger);
        EXPECT_TRUE(harness.flagsAt(c.styled.location).isEmpty());
    }
}

// The spaces inside the parentheses are dropped before the URL is made, and an address without a
// scheme is stored as it was typed, with none added.
TEST(QMEditorRichAutoStyler, link_target_is_the_trimmed_address)
{
    AutoStylerHarness harness;
    ASSERT_TRUE(harness.typeThenTrigger(QStringLiteral("[here](  www.example.com/x )"), QStringLiteral(" ")));
    EXPECT_EQ(harness.view.text(), QStringLiteral("here "));
    EXPECT_EQ(harness.view.storage().attributesAt(0).value(QMTextAttributes::linkURL()).toUrl(),
        QUrl(QStringLiteral("www.example.com/x")));

    // An address that forms no URL: the text stays as typed, trigger
    // included, and the change still counts as handled.
    AutoStylerHarness invalid;
    // Since the styler answers true, the text view will not type the space. The styler has to
    // insert it even though no link was made, which is why the expected text ends in one.
    ASSERT_TRUE(invalid.typeThenTrigger(QStringLiteral("[t](http://exa%zz)"), QStringLiteral(" ")));
    EXPECT_EQ(invalid.view.text(), QStringLiteral("[t](http://exa%zz) "));
    EXPECT_FALSE(invalid.view.storage().attributesAt(0).contains(QMTextAttributes::linkURL()));
}

// Nothing is styled and nothing changes: the text view types the trigger.
TEST(QMEditorRichAutoStyler, declines_table)
{
    struct Case {
        const char* name;
        // Runs before the typing, so a row can load styled text, move the caret or switch
        // auto-styling off first.
        std::function<void(AutoStylerHarness&)> prepare;
        QString typed;
        // Only the row that replaces a selection sets this. Its text is "**w**x" and the range (5,
        // 1) covers the "x", so the change has a length and is declined despite the valid syntax
        // before it.
        TextRange range; // not found: the caret
        QString trigger;
    };
    const auto none = [](AutoStylerHarness&) {};
    const Case cases[] = {
        { "space inside the opening", none, QStringLiteral("** word**"), TextRange::notFound(), QStringLiteral(" ") },
        { "space inside the closing", none, QStringLiteral("**word **"), TextRange::notFound(), QStringLiteral(" ") },
        { "opening right after a letter", none, QStringLiteral("a**word**"), TextRange::notFound(),
            QStringLiteral(" ") },
        { "second space", none, QStringLiteral("**w** "), TextRange::notFound(), QStringLiteral(" ") },
        { "trigger after a newline", none, QStringLiteral("**w**\n"), TextRange::notFound(), QStringLiteral(" ") },
        { "not a trigger", none, QStringLiteral("**w**"), TextRange::notFound(), QStringLiteral("x") },
        { "several characters", none, QStringLiteral("**w**"), TextRange::notFound(), QStringLiteral(" a") },
        { "replacing a selection", none, QStringLiteral("**w**x"), TextRange(5, 1), QStringLiteral(" ") },
        { "auto-styling off", [](AutoStylerHarness& h) { h.view.storage().setAutoStyleMarkdownSyntax(false); },
            QStringLiteral("**w**"), TextRange::notFound(), QStringLiteral(" ") },
        { "inside a code block",
            [](AutoStylerHarness& h) {
                h.view.load(editortest::TextBuilder().styled(QStringLiteral("c\n"), editortest::codeStyle()).build());
                // Position 1 lies between "c" and its line break, so the typed syntax becomes part
                // of the code line.
                h.view.setSelectedRange(TextRange(1, 0));
            },
            QStringLiteral("**w**"), TextRange::notFound(), QStringLiteral(" ") },
        { "inside a quote",
            [](AutoStylerHarness& h) {
                h.view.load(editortest::TextBuilder().styled(QStringLiteral("q\n"), editortest::quoteStyle()).build());
                // As in the code row, the syntax lands between "q" and the line break, inside the
                // quoted line.
                h.view.setSelectedRange(TextRange(1, 0));
            },
            QStringLiteral("**w**"), TextRange::notFound(), QStringLiteral(" ") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutoStylerHarness harness;
        c.prepare(harness);
        harness.view.typeText(TextRange(harness.view.selectedRange().location, 0), c.typed);
        // What the typing itself left to undo (the fixer gives typed text the
        // line's style) is not the styler's.
        harness.view.undo().removeAllActions();
        const QString before = harness.view.text();
        const TextRange range = c.range.isNotFound() ? TextRange(harness.view.selectedRange().location, 0) : c.range;
        EXPECT_FALSE(harness.styler.applyAutoStylingIfNeededForChange(range, c.trigger));
        EXPECT_EQ(harness.view.text(), before);
        // The history was emptied after the typing, so anything that can be undone now would have
        // been registered by the declined call.
        EXPECT_FALSE(harness.view.undo().canUndo());
    }
}

// A trigger typed while Undo runs is the text view's replay, never styled.
TEST(QMEditorRichAutoStyler, declines_while_undoing)
{
    AutoStylerHarness harness;
    harness.view.typeText(TextRange(0, 0), QStringLiteral("**w**"));
    // Starts as true so that the test also fails when the undo closure never runs.
    bool answer = true;
    // The styler is called from inside a registered undo action, so the undo manager is undoing at
    // that moment. Position 5 is the end of "**w**", where the same space would otherwise style
    // the word.
    harness.view.undo().registerUndo(
        [&] { answer = harness.styler.applyAutoStylingIfNeededForChange(TextRange(5, 0), QStringLiteral(" ")); });
    harness.view.undo().undo();
    EXPECT_FALSE(answer);
    EXPECT_EQ(harness.view.text(), QStringLiteral("**w**"));
}

namespace {

struct BlockCase {
    const char* name;
    // Has to end in a line break when it isn't empty, because block syntax counts only at the
    // start of a paragraph.
    QString before; // text on earlier lines
    QString typed;
    QString trigger;
    // Left empty, the caret is at the end of the document, and the space turns into a line break.
    // The other rows use "x" to keep out of that case.
    QString after; // text after the caret
    QString expectedText;
    // Line style of the line holding `styledAt`.
    qsizetype styledAt;
    QMTextLineListStyle expectedList;
    // Compared only in rows that expect a numbered list. In the others the 0 has no effect.
    qint64 expectedListNumber;
    qint64 expectedHeader;
    bool expectedQuoted;
    bool expectedCode;
    bool expectedChecked;
};

// The result can be null for a line without a style, so callers assert it or test it before
// reading from it.
std::shared_ptr<const QMTextLineStyle> blockStyleAt(const AutoStylerHarness& harness, qsizetype location)
{
    return lineStyleIn(harness.view.storage().attribute(QMTextAttributes::lineStyle(), location));
}

} // namespace

// Block syntax at a paragraph start + trigger: the syntax goes, the line
// takes the block style; at the end of the document the space becomes a
// newline. One Undo gives back exactly what was typed.
TEST(QMEditorRichAutoStyler, block_syntax_table_with_one_undo)
{
    const BlockCase cases[] = {
        { "bullet at the end", {}, QStringLiteral("-"), QStringLiteral(" "), {}, QStringLiteral("\n"), 0,
            QMTextLineListStyleBullet, 0, 0, false, false, false },
        { "asterisk bullet before text", {}, QStringLiteral("*"), QStringLiteral(" "), QStringLiteral("x"),
            QStringLiteral("x"), 0, QMTextLineListStyleBullet, 0, 0, false, false, false },
        { "numbered 12", QStringLiteral("a\n"), QStringLiteral("12."), QStringLiteral(" "), QStringLiteral("x"),
            QStringLiteral("a\nx"), 2, QMTextLineListStyleNumbered, 12, 0, false, false, false },
        { "leading zeros", {}, QStringLiteral("0001."), QStringLiteral(" "), QStringLiteral("x"), QStringLiteral("x"),
            0, QMTextLineListStyleNumbered, 1, 0, false, false, false },
        { "number beyond 64 bits gives 1", {}, QStringLiteral("123456789012345678901234567890."), QStringLiteral(" "),
            QStringLiteral("x"), QStringLiteral("x"), 0, QMTextLineListStyleNumbered, 1, 0, false, false, false },
        { "checked box", {}, QStringLiteral("- [X]"), QStringLiteral(" "), QStringLiteral("x"), QStringLiteral("x"), 0,
            QMTextLineListStyleChecked, 0, 0, false, false, true },
        { "unchecked box", {}, QStringLiteral("[ ]"), QStringLiteral(" "), QStringLiteral("x"), QStringLiteral("x"), 0,
            QMTextLineListStyleChecked, 0, 0, false, false, false },
        { "header 3", {}, QStringLiteral("###"), QStringLiteral(" "), QStringLiteral("x"), QStringLiteral("x"), 0,
            QMTextLineListStyleNone, 0, 3, false, false, false },
        { "quote", {}, QStringLiteral(">"), QStringLiteral(" "), QStringLiteral("x"), QStringLiteral("x"), 0,
            QMTextLineListStyleNone, 0, 0, true, false, false },
        { "code block", {}, QStringLiteral("```"), QStringLiteral(" "), QStringLiteral("x"), QStringLiteral("x"), 0,
            QMTextLineListStyleNone, 0, 0, false, true, false },
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        AutoStylerHarness harness;
        harness.view.load(c.before + c.after);
        // Puts the caret between the two loaded parts, so the syntax is typed at the start of the
        // last line and directly before the text that follows.
        harness.view.setSelectedRange(TextRange(c.before.size(), 0));
        ASSERT_TRUE(harness.typeThenTrigger(c.typed, c.trigger));
        EXPECT_EQ(harness.view.text(), c.expectedText);
        const auto style = blockStyleAt(harness, c.styledAt);
        ASSERT_TRUE(style);
        EXPECT_EQ(style->listStyle(), c.expectedList);
        if (c.expectedList == QMTextLineListStyleNumbered) {
            EXPECT_EQ(style->listNumber(), c.expectedListNumber);
        }
        EXPECT_EQ(style->headerLevel(), c.expectedHeader);
        EXPECT_EQ(style->isQuoted(), c.expectedQuoted);
        EXPECT_EQ(style->isCodeBlock(), c.expectedCode);
        EXPECT_EQ(style->isChecked(), c.expectedChecked);
        // Bullets, numbers, quotes and code blocks find their line for the
        // caret through the rich layout manager, which this fixture lacks.
        if (c.expectedHeader > 0 || c.expectedList == QMTextLineListStyleChecked) {
            // With the syntax gone, the caret belongs at the start of the line it was typed on.
            EXPECT_EQ(harness.view.selectedRange(), TextRange(c.styledAt, 0));
        }

        harness.view.undo().undo();
        // This holds for the row at the document end too: the text there is a lone line break
        // after styling, and Undo gives back "- " with the typed space.
        EXPECT_EQ(harness.view.text(), c.before + c.typed + c.trigger + c.after);
        const auto restored = blockStyleAt(harness, c.before.size());
        // A line style may remain after Undo, but it must not be a block style. A missing style
        // passes as well.
        EXPECT_FALSE(restored && restored->hasBlockStyle());
    }
}

// A box typed at the start of a line that already is a task line, as Return
// leaves the next one: a checked box checks the line and keeps its box; the
// unchecked box typed again toggles the task off, as a bullet does.
TEST(QMEditorRichAutoStyler, a_box_typed_on_a_task_line)
{
    // The typed box and the line's own state decide together: "[x]" on an unchecked line checks
    // it, "[X]" on a checked line leaves it checked, and "[ ]" on an unchecked line ends the task.
    struct Case {
        const char* name;
        bool lineChecked;
        QString typed;
        bool expectTask;
        bool expectChecked;
    };
    const Case cases[] = {
        { "checked on an unchecked line", false, QStringLiteral("[x]"), true, true },
        { "checked on a checked line", true, QStringLiteral("[X]"), true, true },
        { "unchecked on an unchecked line", false, QStringLiteral("[ ]"), false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutoStylerHarness harness;
        harness.view.load(
            editortest::TextBuilder()
                .styled(QStringLiteral("a\n"), editortest::listStyle(QMTextLineListStyleChecked))
                .styled(QStringLiteral("x"), editortest::listStyle(QMTextLineListStyleChecked, 0, c.lineChecked))
                .build());
        // Position 2 is the start of the second line, after "a\n". The first line is there to show
        // that the step changes one line only.
        harness.view.setSelectedRange(TextRange(2, 0));
        ASSERT_TRUE(harness.typeThenTrigger(c.typed, QStringLiteral(" ")));
        EXPECT_EQ(harness.view.text(), QStringLiteral("a\nx"));
        const auto style = blockStyleAt(harness, 2);
        // A missing style counts as no task here, so the toggled-off row passes with or without a
        // style on the line.
        EXPECT_EQ(style && style->listStyle() == QMTextLineListStyleChecked, c.expectTask);
        if (c.expectTask) {
            ASSERT_TRUE(style);
            EXPECT_EQ(style->isChecked(), c.expectChecked);
        }
        const auto first = blockStyleAt(harness, 0);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->listStyle(), QMTextLineListStyleChecked) << "the line above keeps its box";
        EXPECT_FALSE(first->isChecked());
    }
}

TEST(QMEditorRichAutoStyler, horizontal_rule_and_toggles)
{
    AutoStylerHarness rule;
    rule.view.load(QStringLiteral("a\n"));
    rule.view.setSelectedRange(TextRange(2, 0));
    ASSERT_TRUE(rule.typeThenTrigger(QStringLiteral("---"), QStringLiteral(" ")));
    // The rule takes the syntax and the line break before it; the space is gone.
    EXPECT_EQ(rule.view.text(), QStringLiteral("a") + QString::fromUtf16(u"\n\uFFFC\n"));
    // In the resulting text "a" is at 0, the line break at 1 and the object character at 2. The
    // rule must be one unit there, not a loose character.
    EXPECT_TRUE(rule.view.storage().analyzer().atomicUnitAtLocation(2));
    rule.view.undo().undo();
    // One Undo brings back the three hyphens together with the space, although the space was not
    // in the styled text.
    EXPECT_EQ(rule.view.text(), QStringLiteral("a\n--- "));

    AutoStylerHarness twoHyphens;
    twoHyphens.view.typeText(TextRange(0, 0), QStringLiteral("--"));
    // Two hyphens are neither a bullet nor a rule, so the styler declines.
    EXPECT_FALSE(twoHyphens.styler.applyAutoStylingIfNeededForChange(TextRange(2, 0), QStringLiteral(" ")));

    // The same bullet typed again on the still-empty item turns it off.
    AutoStylerHarness bullet;
    bullet.view.load(QStringLiteral("x"));
    bullet.view.setSelectedRange(TextRange(0, 0));
    ASSERT_TRUE(bullet.typeThenTrigger(QStringLiteral("-"), QStringLiteral(" ")));
    ASSERT_TRUE(blockStyleAt(bullet, 0) && blockStyleAt(bullet, 0)->isListItem());
    // The caret is set by hand because, without a rich layout manager, its place after a bullet
    // step can't be relied on here.
    bullet.view.setSelectedRange(TextRange(0, 0));
    ASSERT_TRUE(bullet.typeThenTrigger(QStringLiteral("-"), QStringLiteral(" ")));
    // The second hyphen and its space are consumed like the first, so only the list style differs
    // between the two steps.
    EXPECT_EQ(bullet.view.text(), QStringLiteral("x"));
    const auto after = blockStyleAt(bullet, 0);
    EXPECT_FALSE(after && after->isListItem());
}

// A command picked from the completion menu at the very end: no trigger was
// typed, auto-styling of typed syntax is off, and the appended space becomes
// the newline after the header line.
TEST(QMEditorRichAutoStyler, picked_slash_command_at_the_document_end)
{
    StylingDefinitionMap::TextSlashCommand command;
    command.command = QStringLiteral("h2");
    command.stylingDef.removeSpace = true;
    command.stylingDef.insertNewLineIfAtEndOfDocument = true;
    // The look-behind is a double negative: the slash may stand at the very start or after a
    // space, line break or form feed, but after nothing else. The look-ahead refuses a second
    // slash or a blank right after it, and the closing anchor requires the command to end the
    // searched text.
    command.stylingDef.regex = std::make_shared<const platform::RegularExpression>(
        QStringLiteral("(?<![^ \\n\\f])[\\/](?![\\/\\n\\f ])(h2)$"));
    command.stylingDef.stylingHandler = [](QMEditorRichAutoStyler& styler, platform::MutableAttributedString&,
                                            const platform::TextCheckingResult& match) {
        // The command text goes first. Nothing before the match changes, so its location stays
        // valid for the empty range that takes the header and for the caret after it.
        styler.mutator().replaceContentInRange(match.range(), platform::AttributedString(), QString());
        styler.mutator().setHeaderLevelInRange(TextRange(match.range().location, 0), 2);
        styler.mutator().safelySelectLocation(match.range().location);
        return StylingDefinitionMap::StylingHandlerResult::wasChanged;
    };

    AutoStylerHarness harness;
    harness.view.storage().setAutoStyleMarkdownSyntax(false);
    harness.view.typeText(TextRange(0, 0), QStringLiteral("/h2"));
    // 3 is the caret position at the end of "/h2". The call works with auto-styling switched off,
    // since that setting governs typed syntax and not a picked command.
    ASSERT_TRUE(harness.styler.applyAutoStylingTextSlashCommand(3, command));
    EXPECT_EQ(harness.view.text(), QStringLiteral("\n"));
    const auto style = blockStyleAt(harness, 0);
    ASSERT_TRUE(style);
    EXPECT_EQ(style->headerLevel(), 2);
    EXPECT_EQ(harness.view.selectedRange(), TextRange(0, 0));
    harness.view.undo().undo();
    // No trailing space comes back, unlike with typed commands: the space was appended during the
    // styling, so Undo removes it too.
    EXPECT_EQ(harness.view.text(), QStringLiteral("/h2"));

    // After a letter the command is not recognised.
    AutoStylerHarness afterLetter;
    afterLetter.view.typeText(TextRange(0, 0), QStringLiteral("a/h2"));
    // The same definition is used again, so only the "a" before the slash makes the difference:
    // the look-behind rejects it.
    EXPECT_FALSE(afterLetter.styler.applyAutoStylingTextSlashCommand(4, command));
    EXPECT_EQ(afterLetter.view.text(), QStringLiteral("a/h2"));
}

TEST(QMEditorRichAutoStyler, slash_command_completions_table)
{
    struct Case {
        QString partial;
        QStringList expected;
    };
    const Case cases[] = {
        { QStringLiteral("to"), { QStringLiteral("tomorrow"), QStringLiteral("today-full"), QStringLiteral("todo") } },
        { QStringLiteral("h"),
            { QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"), QStringLiteral("h4"),
                QStringLiteral("h5"), QStringLiteral("h6") } },
        { QStringLiteral("today"), { QStringLiteral("today-full") } },
        { QStringLiteral("x"), {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.partial.toStdString());
        QStringList words;
        for (const StylingDefinitionMap::TextSlashCommand& command :
            StylingDefinitionMap::slashCommandsForPartialStr(c.partial))
            words << command.command;
        EXPECT_EQ(words, c.expected);
    }
    // An empty partial gives 14 commands while the full set has 18, so the two lists must not be
    // used in place of each other. Adding or removing a command means updating these counts.
    EXPECT_EQ(StylingDefinitionMap::slashCommandsForPartialStr(QString()).size(), 14);
    EXPECT_EQ(StylingDefinitionMap::allSlashCommands().size(), 18);
}

TEST(QMEditorRichAutoStyler, typed_slash_commands_table)
{
    struct Case {
        const char* name;
        QString typed;
        bool expectedStyled;
        QString expectedText;
        qint64 expectedHeader;
        QMTextLineListStyle expectedList;
    };
    const Case cases[] = {
        { "header 3", QStringLiteral("/h3"), true, QString(), 3, QMTextLineListStyleNone },
        { "todo in the middle of a line", QStringLiteral("buy /todo"), true, QStringLiteral("buy "), 0,
            QMTextLineListStyleChecked },
        { "after a letter", QStringLiteral("a/time"), false, QStringLiteral("a/time"), 0, QMTextLineListStyleNone },
        { "after a second slash", QStringLiteral("//time"), false, QStringLiteral("//time"), 0,
            QMTextLineListStyleNone },
        { "a longer word", QStringLiteral("/timer"), false, QStringLiteral("/timer"), 0, QMTextLineListStyleNone },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutoStylerHarness harness;
        // The caret starts on an empty first line with "z" below it. The document therefore never
        // ends at the command, and the space is not turned into a line break.
        harness.view.load(QStringLiteral("\nz"));
        harness.view.setSelectedRange(TextRange(0, 0));
        EXPECT_EQ(harness.typeThenTrigger(c.typed, QStringLiteral(" ")), c.expectedStyled);
        if (!c.expectedStyled) {
            // The space is absent because a declined trigger is left to the text view, which plays
            // no part in this call.
            EXPECT_EQ(harness.view.text(), c.typed + QStringLiteral("\nz"));
            continue;
        }
        EXPECT_EQ(harness.view.text(), c.expectedText + QStringLiteral("\nz"));
        const auto style = blockStyleAt(harness, 0);
        ASSERT_TRUE(style);
        EXPECT_EQ(style->headerLevel(), c.expectedHeader);
        EXPECT_EQ(style->listStyle(), c.expectedList);
        EXPECT_FALSE(style->isChecked());
        harness.view.undo().undo();
        // Undo restores the trigger as well, so "/h3" comes back as "/h3 " in front of the line
        // break.
        EXPECT_EQ(harness.view.text(), c.typed + QStringLiteral(" \nz"));
    }
}

// "/tomorrow" writes the short date of the moment 24 hours on; the trigger
// stays after it.
TEST(QMEditorRichAutoStyler, date_slash_command_writes_the_shifted_moment)
{
    // Formats with ICU in the system locale, so the expected text follows the machine the test
    // runs on and no date layout is written into the test.
    const auto shortDate = [](const QDateTime& moment) {
        // createDateInstance hands ownership of the format to the caller, so the pointer has to
        // delete it.
        std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(
            icu::DateFormat::kShort, icu::Locale(QLocale::system().name().toUtf8().constData())));
        icu::UnicodeString text;
        // UDate counts milliseconds since the epoch, the same unit that toMSecsSinceEpoch returns,
        // so no scaling is needed.
        format->format(static_cast<UDate>(moment.toMSecsSinceEpoch()), text);
        // Both string types hold UTF-16 units, which makes the cast possible. The length is passed
        // because the ICU buffer need not end in a null.
        return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
    };
    AutoStylerHarness harness;
    // The expected date is taken both before and after the styling. If midnight passes in between,
    // the two differ and either one is accepted, so the test does not fail at that moment.
    const QString before = shortDate(QDateTime::currentDateTime().addSecs(86400));
    ASSERT_TRUE(harness.typeThenTrigger(QStringLiteral("/tomorrow"), QStringLiteral(" ")));
    const QString after = shortDate(QDateTime::currentDateTime().addSecs(86400));
    const QString text = harness.view.text();
    EXPECT_TRUE(text == before + QStringLiteral(" ") || text == after + QStringLiteral(" ")) << text.toStdString();
    // The caret ends behind the kept trigger, so its position depends on how long the locale's
    // date is.
    EXPECT_EQ(harness.view.selectedRange(), TextRange(text.size(), 0));
}
