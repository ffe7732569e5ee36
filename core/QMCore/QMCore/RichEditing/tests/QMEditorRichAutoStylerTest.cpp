/*
 * Types markdown into an editor test view, sends the trigger through the auto-styler and compares
 * text, attributes, caret and undo state with the expected values. The syntax goes in through the
 * view and the trigger alone through the styler, so the syntax is already in the storage when the
 * styler looks for it. Table rows each build a fresh harness, so no text, setting or undo step
 * carries over between rows. The tests cover styling with its undo, link addresses, refusals that
 * must leave everything untouched, and a trigger that arrives while an undo is running.
 */
#include "QMCore/RichEditing/QMEditorRichAutoStyler.h"

#include "QMCore/Editor/QMTextAttributes.h"
#include "QMCore/Editor/QMTextLineStyle.h"
#include "QMCore/Editor/tests/QMEditorEditingTestView.h"
#include "QMCore/Editor/tests/QMEditorTextFixture.h"

#include <gtest/gtest.h>

#include <QUrl>

using editortest::EditingTestView;
using platform::TextRange;

namespace {

// The styler is built from the view's mutator, so `view` must stay declared before `styler`:
// members are initialised in declaration order.
struct AutoStylerHarness {
    EditingTestView view;
    QMEditorRichAutoStyler styler {view.mutator()};

    // Switched on here so that a refusal in a test comes from the case itself; the "auto-styling
    // off" row switches it off again.
    AutoStylerHarness() { view.storage().setAutoStyleMarkdownSyntax(true); }

    // Types `typed` as the text view would (no auto-styling), then the
    // trigger through the auto-styler; answers whether it styled.
    bool typeThenTrigger(const QString& typed, const QString& trigger)
    {
        view.typeText(TextRange(view.selectedRange().location, 0), typed);
        // The caret is read again because typing moved it: after "**word**" in an empty view the
        // trigger's range is (8, 0), a plain insertion right behind the syntax.
        return styler.applyAutoStylingIfNeededForChange(TextRange(view.selectedRange().location, 0), trigger);
    }

    // The attribute keys of ours present at `index`, sorted.
    QStringList flagsAt(qsizetype index) const
    {
        QStringList keys;
        const platform::TextAttributes& attributes = view.storage().attributesAt(index);
        // Keys are collected in the order of this list, and the comparison is order-sensitive, so
        // an expected list must name bold before italic.
        for (const QString& key : {QMTextAttributes::bold(), QMTextAttributes::italic(),
                                   QMTextAttributes::strikethrough(), QMTextAttributes::highlighted(),
                                   QMTextAttributes::inlineCode(), QMTextAttributes::linkURL()}) {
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
    // Counted in `expectedText`, after the markers are gone: "a **bold**" becomes "a bold.", so
    // the styled range is (2, 4).
    TextRange styled;
    QStringList expectedFlags;
    // Equals the length of `expectedText` in these rows, since the trigger ends the text: "see
    // title " puts the caret at 10.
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
        {"bold", QStringLiteral("**word**"), QStringLiteral(" "), QStringLiteral("word "), TextRange(0, 4), {bold}, 5},
        {"bold italic", QStringLiteral("***word***"), QStringLiteral(" "), QStringLiteral("word "), TextRange(0, 4),
         {bold, italic}, 5},
        {"italic", QStringLiteral("*word*"), QStringLiteral(" "), QStringLiteral("word "), TextRange(0, 4), {italic}, 5},
        {"underscores bold", QStringLiteral("__word__"), QStringLiteral(" "), QStringLiteral("word "), TextRange(0, 4),
         {bold}, 5},
        {"strikethrough", QStringLiteral("~~gone~~"), QStringLiteral(" "), QStringLiteral("gone "), TextRange(0, 4),
         {QMTextAttributes::strikethrough()}, 5},
        {"highlight", QStringLiteral("==mark=="), QStringLiteral(" "), QStringLiteral("mark "), TextRange(0, 4),
         {QMTextAttributes::highlighted()}, 5},
        {"inline code", QStringLiteral("`x+1`"), QStringLiteral(" "), QStringLiteral("x+1 "), TextRange(0, 3),
         {QMTextAttributes::inlineCode()}, 4},
        {"bold before a full stop, mid line", QStringLiteral("a **bold**"), QStringLiteral("."),
         QStringLiteral("a bold."), TextRange(2, 4), {bold}, 7},
        {"bold at a newline", QStringLiteral("**b**"), QStringLiteral("\n"), QStringLiteral("b\n"), TextRange(0, 1),
         {bold}, 2},
        {"link", QStringLiteral("see [title](https://example.com/a)"), QStringLiteral(" "),
         QStringLiteral("see title "), TextRange(4, 5), {QMTextAttributes::linkURL()}, 10},
    };
    for (const InlineCase& c : cases) {
        SCOPED_TRACE(c.name);
        AutoStylerHarness harness;
        // A failed assertion here leaves the whole test, so the rows after it do not run; the
        // expectations below let the loop go on.
        ASSERT_TRUE(harness.typeThenTrigger(c.typed, c.trigger));
        EXPECT_EQ(harness.view.text(), c.expectedText);
        for (qsizetype i = c.styled.location; i < c.styled.end(); ++i)
            EXPECT_EQ(harness.flagsAt(i), c.expectedFlags) << "at " << i;
        // The index just past the styled range holds the trigger, for example the space at 4 in
        // "word ". It must stay plain, or text typed next could pick up the formatting.
        EXPECT_TRUE(harness.flagsAt(c.styled.end()).isEmpty());
        // Text before the syntax must stay plain too. The guard keeps rows that start at 0 from
        // asking for index -1.
        if (c.styled.location > 0)
            EXPECT_TRUE(harness.flagsAt(c.styled.location - 1).isEmpty());
        EXPECT_EQ(harness.view.selectedRange(), TextRange(c.expectedCaret, 0));
        EXPECT_EQ(harness.view.undo().undoActionName(), QStringLiteral("Auto Styling"));

        harness.view.undo().undo();
        // The undo takes back the styling but not the trigger, so "**word**" followed by a space
        // returns with its space.
        EXPECT_EQ(harness.view.text(), c.typed + c.trigger);
        EXPECT_TRUE(harness.flagsAt(c.styled.location).isEmpty());
    }
}

// Blanks around the address inside the parentheses are dropped, and an address without a scheme is
// stored as written, with none added.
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
    // The answer is true although no link is made, so true means that the trigger was dealt with,
    // not that formatting was applied.
    ASSERT_TRUE(invalid.typeThenTrigger(QStringLiteral("[t](http://exa%zz)"), QStringLiteral(" ")));
    EXPECT_EQ(invalid.view.text(), QStringLiteral("[t](http://exa%zz) "));
    EXPECT_FALSE(invalid.view.storage().attributesAt(0).contains(QMTextAttributes::linkURL()));
}

// Nothing is styled and nothing changes: the text view types the trigger.
TEST(QMEditorRichAutoStyler, declines_table)
{
    struct Case {
        const char* name;
        // Runs before the typing, so a row can change the setting or load a styled line and put
        // the caret in it.
        std::function<void(AutoStylerHarness&)> prepare;
        QString typed;
        // The caret's place is known only after the typing, so a row cannot give it as a number.
        TextRange range; // not found: the caret
        QString trigger;
    };
    const auto none = [](AutoStylerHarness&) {};
    // Most rows break one condition of a styling that would otherwise happen. In the selection row
    // the range (5, 1) covers the "x" after "**w**", so the trigger would replace text. The code
    // and quote rows put the caret at 1, before the line break, so the syntax lands in the styled
    // line.
    const Case cases[] = {
        {"space inside the opening", none, QStringLiteral("** word**"), TextRange::notFound(), QStringLiteral(" ")},
        {"space inside the closing", none, QStringLiteral("**word **"), TextRange::notFound(), QStringLiteral(" ")},
        {"opening right after a letter", none, QStringLiteral("a**word**"), TextRange::notFound(), QStringLiteral(" ")},
        {"second space", none, QStringLiteral("**w** "), TextRange::notFound(), QStringLiteral(" ")},
        {"trigger after a newline", none, QStringLiteral("**w**\n"), TextRange::notFound(), QStringLiteral(" ")},
        {"not a trigger", none, QStringLiteral("**w**"), TextRange::notFound(), QStringLiteral("x")},
        {"several characters", none, QStringLiteral("**w**"), TextRange::notFound(), QStringLiteral(" a")},
        {"replacing a selection", none, QStringLiteral("**w**x"), TextRange(5, 1), QStringLiteral(" ")},
        {"auto-styling off", [](AutoStylerHarness& h) { h.view.storage().setAutoStyleMarkdownSyntax(false); },
         QStringLiteral("**w**"), TextRange::notFound(), QStringLiteral(" ")},
        {"inside a code block",
         [](AutoStylerHarness& h) { h.view.load(editortest::TextBuilder().styled(QStringLiteral("c\n"), editortest::codeStyle()).build()); h.view.setSelectedRange(TextRange(1, 0)); },
         QStringLiteral("**w**"), TextRange::notFound(), QStringLiteral(" ")},
        {"inside a quote",
         [](AutoStylerHarness& h) { h.view.load(editortest::TextBuilder().styled(QStringLiteral("q\n"), editortest::quoteStyle()).build()); h.view.setSelectedRange(TextRange(1, 0)); },
         QStringLiteral("**w**"), TextRange::notFound(), QStringLiteral(" ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutoStylerHarness harness;
        c.prepare(harness);
        harness.view.typeText(TextRange(harness.view.selectedRange().location, 0), c.typed);
        const QString before = harness.view.text();
        const TextRange range =
            c.range.isNotFound() ? TextRange(harness.view.selectedRange().location, 0) : c.range;
        EXPECT_FALSE(harness.styler.applyAutoStylingIfNeededForChange(range, c.trigger));
        EXPECT_EQ(harness.view.text(), before);
        // This also relies on typeText and load leaving no undo step of their own; if they did,
        // rows would fail without the styler being at fault.
        EXPECT_FALSE(harness.view.undo().canUndo());
    }
}

// A trigger typed while Undo runs is the text view's replay, never styled.
TEST(QMEditorRichAutoStyler, declines_while_undoing)
{
    AutoStylerHarness harness;
    harness.view.typeText(TextRange(0, 0), QStringLiteral("**w**"));
    // Starts as true so that the test also fails when the registered block never runs.
    bool answer = true;
    // Position 5 is the caret behind "**w**", where a space would normally trigger bold, so the
    // running undo is the one reason left to decline.
    harness.view.undo().registerUndo(
        [&] { answer = harness.styler.applyAutoStylingIfNeededForChange(TextRange(5, 0), QStringLiteral(" ")); });
    harness.view.undo().undo();
    EXPECT_FALSE(answer);
    EXPECT_EQ(harness.view.text(), QStringLiteral("**w**"));
}
