// The editing delegate: key and backspace rules with undo, pass-through, the owner hook first,
// typed markdown and storage set-up.
#include "core/entities/RichEditing/QMRichEditorEditingDelegate.h"

#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/entities/Editor/tests/QMEditorEditingTestView.h"
#include "core/entities/Editor/tests/QMEditorTextFixture.h"

#include <gtest/gtest.h>

using editortest::EditingTestView;
using editortest::TextBuilder;
using platform::TextRange;

namespace {

// Drives an editing delegate as a text view would and turns the result into a short string that
// tables can compare. A test loads styled text with a caret, then sends a key; the delegate either
// answers true, and the harness types the string into the view, or answers false, having dealt
// with the key itself. The view owns the storage, selection and undo state that the checks read,
// and the delegate edits through that view's mutator, so the view must be declared before the
// delegate. Tables build a new harness for each case, so nothing carries over between them.
struct RichDelegateHarness {
    EditingTestView view;
    QMRichEditorEditingDelegate delegate { view.mutator() };

    // The rules are checked on the shapes given: the content fixer's own
    // insertions (blank lines around code blocks, a last line after a list)
    // are tested with the fixer; its attribute repairs stay on.
    void load(const platform::AttributedString& text, qsizetype caret)
    {
        // This comes before the load so that the given characters and the caret offset counted in
        // them still match once the text is in the storage.
        view.preventCharacterRepairs();
        view.load(text);
        // The selection is set after the load because the caret is an offset into the new text.
        view.setSelectedRange(TextRange(caret, 0));
    }

    // What the text view does for a key: ask, then change the text itself
    // when allowed.
    bool key(TextRange range, const QString& string)
    {
        // The delegate may already have changed the text when this returns, so a false answer
        // means "do not type", not "nothing happened".
        const bool allowed = delegate.textViewShouldChangeTextInRange(view, range, string);
        // Typing after a false answer would apply the key twice wherever a rule has already made
        // the edit.
        if (allowed)
            view.typeText(range, string);
        return allowed;
    }
    // Asks to delete the one character before the caret, as an empty replacement. The caret must
    // be at least 1, or the range would start at -1; tests for the start of the text call key with
    // the empty range (0, 0) instead.
    bool backspace()
    {
        const qsizetype caret = view.selectedRange().location;
        return key(TextRange(caret - 1, 1), QString());
    }

    // Characters with the line style of each line: "text|H1" per line, "-"
    // for none, list items as "L<style>.<indent>", quotes "Q", code "C".
    QString describe() const
    {
        // Splits on line feeds alone, so a line separator stays inside its line. The style shown
        // is that of the line's first character, which for an empty line is its own line feed. For
        // example, a bullet "item\n" followed by "z" gives "item|L1.1/z|-".
        const QMTextStorage& storage = view.storage();
        QStringList lines;
        qsizetype start = 0;
        const QString& text = storage.string();
        // The bound includes text.size() so that an empty last line is listed too: "item\n" gives
        // two entries, and an empty text gives "|-".
        while (start <= text.size()) {
            qsizetype end = text.indexOf(QLatin1Char('\n'), start);
            const bool last = end < 0;
            if (last)
                end = text.size();
            QString style = QStringLiteral("-");
            // An empty last line has no character to read a style from, so it shows "-" whatever
            // the line above carries.
            if (start < text.size()) {
                if (const auto s = lineStyleIn(storage.attribute(QMTextAttributes::lineStyle(), start))) {
                    // The first matching kind wins, so a style that is both a header and something
                    // else would show as a header.
                    if (s->isHeader())
                        style = QStringLiteral("H%1").arg(s->headerLevel());
                    else if (s->isListItem())
                        style = QStringLiteral("L%1.%2").arg(s->listStyle()).arg(s->indentLevel());
                    else if (s->isQuoted())
                        style = QStringLiteral("Q");
                    else if (s->isCodeBlock())
                        style = QStringLiteral("C");
                }
            }
            lines << text.mid(start, end - start) + QLatin1Char('|') + style;
            if (last)
                break;
            start = end + 1;
        }
        return lines.join(QLatin1Char('/'));
    }
};

// One row of the rule tables. The text is a function, so it is built when the case runs. The
// answer is what the delegate returns: false when it took the key, true when the view has to type
// it. The expected text is in the notation of describe, and the caret is an offset after the key.
struct RuleCase {
    const char* name;
    std::function<platform::AttributedString()> text;
    qsizetype caret;
    std::function<bool(RichDelegateHarness&)> action;
    bool expectedAnswer;
    QString expectedAfter;
    qsizetype expectedCaret;
};

// Joins the parts in order into one text. A null style adds the part without a line style. A part
// that stands for a whole line carries its own line feed, so the style covers the line end as
// well.
platform::AttributedString richText(
    std::initializer_list<std::pair<QString, std::shared_ptr<const QMTextLineStyle>>> parts)
{
    TextBuilder builder;
    for (const auto& [text, style] : parts) {
        if (style)
            builder.styled(text, style);
        else
            builder.text(text);
    }
    return builder.build();
}

bool pressBackspace(RichDelegateHarness& h)
{
    return h.backspace();
}

// Replaces the current selection, which load leaves empty at the caret, so the line feed goes in
// at that place.
bool pressReturn(RichDelegateHarness& h)
{
    return h.key(h.view.selectedRange(), QStringLiteral("\n"));
}

} // namespace

// Each handled rule changes the text through the mutator and one Undo
// restores exactly what was there before.
TEST(QMRichEditorEditingDelegate, key_and_backspace_rules_table_with_undo)
{
    using editortest::codeStyle;
    using editortest::headerStyle;
    using editortest::listStyle;
    // Each case expects the answer false and at least one undoable change, since the loop below
    // undoes it. Default list items have indent level 1, and the last argument of listStyle sets
    // another level.
    const RuleCase cases[] = {
        { "backspace at a header start after a code line joins the lines through the mutator",
            [] {
                // Caret 2 is the start of "Head". The line feed at offset 1 goes, the caret lands
                // at 1 between "x" and "Head", and the joined line shows the code style of its
                // first character.
                return richText(
                    { { QStringLiteral("x\n"), codeStyle() }, { QStringLiteral("Head\n"), headerStyle(2) } });
            },
            2, pressBackspace, false, QStringLiteral("xHead|C/|-"), 1 },
        { "backspace at a list item start outdents it",
            [] {
                // The requested range covers the line feed after "a", but the text must stay as it
                // is: just the indent drops from 2 to 1, and the caret remains at 2.
                return richText({ { QStringLiteral("a\n"), nullptr },
                    { QStringLiteral("item\n"), listStyle(QMTextLineListStyleBullet, 0, false, 2) } });
            },
            2, pressBackspace, false, QStringLiteral("a|-/item|L1.1/|-"), 2 },
        { "backspace at a header start after plain text removes the header style",
            [] {
                // Again the line feed before the caret is kept. The line above has no style that
                // would make the lines join, so the first backspace costs the header its style and
                // no characters.
                return richText({ { QStringLiteral("abc\n"), nullptr }, { QStringLiteral("Head\n"), headerStyle(1) },
                    { QStringLiteral("z"), nullptr } });
            },
            4, pressBackspace, false, QStringLiteral("abc|-/Head|-/z|-"), 4 },
        { "backspace after a horizontal rule replaces its atomic unit with one line feed",
            [] {
                // The rule's characters lie between "a" and "b", so with the caret at 4 they fill
                // offsets 1 to 3. Backspace asks for just the last of them, yet the whole rule has
                // to go, leaving "a\nb" with the caret at 2, before "b".
                platform::MutableAttributedString text(platform::AttributedString(QStringLiteral("a")));
                text.append(QMTextAttributes::attrStringForHorizontalRule());
                text.append(platform::AttributedString(QStringLiteral("b")));
                return platform::AttributedString(text);
            },
            4, pressBackspace, false, QStringLiteral("a|-/b|-"), 2 },
        { "return on an empty list item ends the list",
            [] {
                // Caret 2 is on the empty item's own line feed. No line feed is added: the line
                // loses its list style, and the text and caret stay put.
                return richText({ { QStringLiteral("a\n"), nullptr },
                    { QStringLiteral("\n"), listStyle(QMTextLineListStyleBullet) }, { QStringLiteral("b"), nullptr } });
            },
            2, pressReturn, false, QStringLiteral("a|-/|-/b|-"), 2 },
        { "return in a list item continues the list",
            [] {
                // The new line feed goes in at 4 and the caret moves to 5, on an empty second item
                // that has the same list style and indent.
                return richText({ { QStringLiteral("item\n"), listStyle(QMTextLineListStyleBullet) },
                    { QStringLiteral("z"), nullptr } });
            },
            4, pressReturn, false, QStringLiteral("item|L1.1/|L1.1/z|-"), 5 },
        { "return at a header start puts a plain line above it",
            [] {
                // The caret stays at 0, on the new empty line, and the header moves down with its
                // style. A line feed simply typed here would leave the caret at 1, in front of
                // "Head".
                return richText({ { QStringLiteral("Head\n"), headerStyle(1) }, { QStringLiteral("x"), nullptr } });
            },
            0, pressReturn, false, QStringLiteral("|-/Head|H1/x|-"), 0 },
        { "shift-return inserts a line separator",
            [] {
                // The separator does not end the line, so the result is one entry with "a" and "b"
                // on either side of it.
                return richText({ { QStringLiteral("ab"), nullptr } });
            },
            1,
            [](RichDelegateHarness& h) {
                // The flag has to be set before the key is sent, because the string is the same
                // "\n" with or without shift.
                h.view.modifierFlags = QMRichEditorEditingDelegate::shiftKeyModifierFlag;
                return pressReturn(h);
            },
            false, QString::fromUtf16(u"a\u2028b|-"), 1 },
        { "tab in a list item under another indents it",
            [] {
                // Offset 6 is inside "two", which starts at 4, so the caret need not be at the
                // item's start. No tab character is inserted; the indent goes from 1 to 2 and the
                // caret does not move.
                return richText({ { QStringLiteral("one\n"), listStyle(QMTextLineListStyleBullet) },
                    { QStringLiteral("two\n"), listStyle(QMTextLineListStyleBullet) },
                    { QStringLiteral("z"), nullptr } });
            },
            6, [](RichDelegateHarness& h) { return h.key(TextRange(6, 0), QStringLiteral("\t")); }, false,
            QStringLiteral("one|L1.1/two|L1.2/z|-"), 6 },
        { "shift-tab in a list item outdents it",
            [] {
                // Starts at indent 2 so that there is a level to go back to. As with tab, the
                // characters and the caret are unchanged.
                return richText({ { QStringLiteral("item\n"), listStyle(QMTextLineListStyleBullet, 0, false, 2) },
                    { QStringLiteral("z"), nullptr } });
            },
            2,
            [](RichDelegateHarness& h) {
                h.view.modifierFlags = QMRichEditorEditingDelegate::shiftKeyModifierFlag;
                return h.key(TextRange(2, 0), QStringLiteral("\t"));
            },
            false, QStringLiteral("item|L1.1/z|-"), 2 },
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        RichDelegateHarness harness;
        harness.load(c.text(), c.caret);
        // Taken after the load, so attribute repairs made while loading belong to the state that
        // undo has to bring back.
        const QString before = harness.describe();
        const platform::AttributedString snapshot
            = harness.view.storage().attributedSubstring(TextRange(0, harness.view.storage().length()));
        EXPECT_EQ(c.action(harness), c.expectedAnswer) << before.toStdString();
        EXPECT_EQ(harness.describe(), c.expectedAfter) << harness.describe().toStdString();
        EXPECT_EQ(harness.view.selectedRange(), TextRange(c.expectedCaret, 0)) << harness.view.selectedRange().location;
        // Shows that the new text came from the delegate's mutator and not from an edit by the
        // text view.
        EXPECT_EQ(harness.view.textViewEdits, 0);
        // A fatal check, because the undo below needs something to undo. A failure here ends the
        // whole test, so later cases do not run.
        ASSERT_TRUE(harness.view.undo().canUndo());
        // One call has to take back everything the rule did, so a rule that makes several edits
        // must keep them in one undo step.
        harness.view.undo().undo();
        EXPECT_EQ(harness.describe(), before);
        EXPECT_EQ(harness.view.text(), snapshot.string());
    }
}

// Rules that only move the caret, or leave the change to the text view.
TEST(QMRichEditorEditingDelegate, caret_only_and_pass_through_table)
{
    using editortest::headerStyle;
    using editortest::listStyle;
    // Marks the characters "code" in the inline code case. There the caret goes from 5 to 4, from
    // behind the space to the border between code and space, and the space stays.
    const platform::TextAttributes code { { QMTextAttributes::inlineCode(), true } };
    const RuleCase cases[] = {
        { "backspace after a list's final newline only moves the caret",
            [] {
                // Caret 5 is on the empty line after the final line feed. The answer is false
                // although no text changes: the caret steps back to 4, the end of the item, and
                // the line feed survives.
                return richText({ { QStringLiteral("item\n"), listStyle(QMTextLineListStyleBullet) } });
            },
            5, pressBackspace, false, QStringLiteral("item|L1.1/|-"), 4 },
        { "backspace after a space bordering inline code keeps the space",
            [code] { return TextBuilder().text(QStringLiteral("code"), code).text(QStringLiteral(" x")).build(); }, 5,
            pressBackspace, false, QStringLiteral("code x|-"), 4 },
        { "return in the middle of a header goes to the text view; the second half is no header",
            [] {
                // The answer is true, so the view types the line feed at 2. The first half keeps
                // the header style, and "ad" must end up without it although it came from the same
                // header line.
                return richText({ { QStringLiteral("Head\n"), headerStyle(1) }, { QStringLiteral("x"), nullptr } });
            },
            2, pressReturn, true, QStringLiteral("He|H1/ad|-/x|-"), 3 },
        { "return at the very end goes to the text view",
            [] {
                // The item has no line feed after it, so caret 4 equals the text length. This
                // differs from Return at the end of an item with more text below, which the
                // delegate handles itself.
                return richText({ { QStringLiteral("item"), listStyle(QMTextLineListStyleBullet) } });
            },
            4, pressReturn, true, QStringLiteral("item|L1.1/|-"), 5 },
        { "return on an empty code-block line goes to the text view",
            [] {
                // Unlike an empty list item, an empty code line does not end its block: the typed
                // line feed gives a second code line.
                return richText(
                    { { QStringLiteral("\n"), editortest::codeStyle() }, { QStringLiteral("z"), nullptr } });
            },
            0, pressReturn, true, QStringLiteral("|C/|C/z|-"), 1 },
        { "tab on a plain line goes to the text view",
            [] {
                // Without a list item there is no indent to change, so a real tab character goes
                // into the text.
                return richText({ { QStringLiteral("ab"), nullptr } });
            },
            1, [](RichDelegateHarness& h) { return h.key(TextRange(1, 0), QStringLiteral("\t")); }, true,
            QStringLiteral("a\tb|-"), 2 },
        { "a plain backspace goes to the text view",
            [] {
                // Nothing special borders the caret, so the view deletes the "b" at offset 1
                // itself.
                return richText({ { QStringLiteral("abc"), nullptr } });
            },
            2, pressBackspace, true, QStringLiteral("ac|-"), 1 },
    };
    // There is no undo check here: a case either moves just the caret or leaves the edit to the
    // view.
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        RichDelegateHarness harness;
        harness.load(c.text(), c.caret);
        // Read before the key is sent, because the action may change the attributes. Offset 0
        // exists since every text in this table has at least one character. The names are shown
        // when the answer is wrong.
        const platform::TextAttributes loaded = harness.view.storage().attributesAt(0);
        EXPECT_EQ(c.action(harness), c.expectedAnswer)
            << QStringList(loaded.keys()).join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(harness.describe(), c.expectedAfter);
        EXPECT_EQ(harness.view.selectedRange(), TextRange(c.expectedCaret, 0));
    }
}

TEST(QMRichEditorEditingDelegate, backspace_at_the_start_of_the_text)
{
    // In an empty text there is nothing to delete, so the key flips the storage's automatic header
    // setting and calls the handler once.
    RichDelegateHarness empty;
    empty.load(platform::AttributedString(), 0);
    int rejected = 0;
    empty.delegate.setDeletedAtBeginningOfLineHandler([&] { ++rejected; });
    // The old value is kept because the check is for a flip, whichever way the setting stood at
    // first.
    const bool autoheader = empty.view.storage().autoheader();
    EXPECT_FALSE(empty.key(TextRange(0, 0), QString()));
    EXPECT_NE(empty.view.storage().autoheader(), autoheader);
    EXPECT_EQ(rejected, 1);

    RichDelegateHarness header;
    // A header on the first line loses its style and keeps its text, as it does further down under
    // a plain line.
    header.load(
        richText({ { QStringLiteral("Title\n"), editortest::headerStyle(1) }, { QStringLiteral("x"), nullptr } }), 0);
    EXPECT_FALSE(header.key(TextRange(0, 0), QString()));
    EXPECT_EQ(header.describe(), QStringLiteral("Title|-/x|-"));

    // No style to remove: the leading line feed goes.
    RichDelegateHarness plain;
    plain.load(richText({ { QStringLiteral("\nx"), nullptr } }), 0);
    EXPECT_FALSE(plain.key(TextRange(0, 0), QString()));
    EXPECT_EQ(plain.view.text(), QStringLiteral("x"));
}

TEST(QMRichEditorEditingDelegate, owner_hook_comes_first)
{
    // The caret is at the end of a list item, where Return would otherwise continue the list, so
    // an unchanged text shows that the list rule did not run.
    RichDelegateHarness harness;
    harness.load(richText({ { QStringLiteral("item\n"), editortest::listStyle(QMTextLineListStyleBullet) },
                     { QStringLiteral("z"), nullptr } }),
        4);
    QStringList asked;
    // True from this hook means the owner has taken the key, and the delegate then answers false.
    // False passes the key on to the delegate's own rules, which let the letter through.
    harness.delegate.setShouldChangeTextHandler([&](TextRange, const QString& string) {
        asked << string;
        return string == QStringLiteral("\n");
    });
    EXPECT_FALSE(pressReturn(harness));
    EXPECT_EQ(harness.view.text(), QStringLiteral("item\nz"));
    EXPECT_TRUE(harness.key(TextRange(4, 0), QStringLiteral("s")));
    // The hook is asked once for each key, in order, including the key it does not take.
    EXPECT_EQ(asked, (QStringList { QStringLiteral("\n"), QStringLiteral("s") }));
}

// The auto-styler runs after the key rules: typed syntax becomes styling.
TEST(QMRichEditorEditingDelegate, typed_markdown_goes_through_the_auto_styler)
{
    // The caret stands behind the closing stars, and the typed space completes the syntax. The
    // answer is false because the delegate puts in the space itself: "**b**" becomes "b ", with
    // "b" in bold.
    RichDelegateHarness harness;
    harness.view.storage().setAutoStyleMarkdownSyntax(true);
    harness.load(platform::AttributedString(QStringLiteral("**b**")), 5);
    EXPECT_FALSE(harness.key(TextRange(5, 0), QStringLiteral(" ")));
    EXPECT_EQ(harness.view.text(), QStringLiteral("b "));
    EXPECT_TRUE(harness.view.storage().attributesAt(0).contains(QMTextAttributes::bold()));
}

TEST(QMRichEditorEditingDelegate, setup_storage_table)
{
    const auto photo = editortest::makeContent(QStringLiteral("p1"));
    const platform::TextAttributes mark { { QMTextAttributes::cursorPlacement(), true } };
    // One storage set-up. An empty optional stands for no initial text, and a first header level
    // of 0 means that the first line is no header or that the text is empty.
    struct Case {
        const char* name;
        std::optional<platform::AttributedString> initial;
        bool automaticHeader;
        QString expectedText;
        qsizetype expectedCaret;
        qint64 expectedFirstHeaderLevel;
    };
    const QString zwsp = QString(QChar(0x200B));
    // The caret goes to a placement mark if there is one, to the start if embedded content
    // remains, and otherwise to the end. In the case with dropped content the two line feeds
    // around it stay, so "a\n\nb" puts the caret at 4. The automatic header needs both the flag
    // and a text of nothing but a photo and white space.
    const Case cases[] = {
        { "zero width spaces dropped, caret at the end",
            platform::AttributedString(QStringLiteral("a") + zwsp + QStringLiteral("b") + zwsp), true,
            QStringLiteral("ab"), 2, 0 },
        { "nothing gives an empty text", std::nullopt, true, QString(), 0, 0 },
        { "cursor placement mark",
            TextBuilder().text(QStringLiteral("ab")).text(QStringLiteral("c"), mark).text(QStringLiteral("d")).build(),
            false, QStringLiteral("abcd"), 2, 0 },
        { "embedded content puts the caret at the start",
            TextBuilder().text(QStringLiteral("text")).placeholder(photo).build(), false,
            QStringLiteral("text") + QString::fromUtf16(u"\n\uFFFC\n"), 0, 0 },
        { "only a photo and white space gets the automatic header",
            TextBuilder().text(QStringLiteral(" ")).placeholder(photo).build(), true,
            QStringLiteral(" ") + QString::fromUtf16(u"\n\uFFFC\n"), 0, QMTextHeaderStyleAutomatic },
        { "content left without embedded URLs is dropped",
            TextBuilder()
                .text(QStringLiteral("a"))
                .placeholder(QMTextEmbeddedContent::create({}))
                .text(QStringLiteral("b"))
                .build(),
            false, QStringLiteral("a\n\nb"), 4, 0 },
        { "no automatic header unless asked", TextBuilder().text(QStringLiteral(" ")).placeholder(photo).build(), false,
            QStringLiteral(" ") + QString::fromUtf16(u"\n\uFFFC\n"), 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RichDelegateHarness harness;
        harness.load(platform::AttributedString(QStringLiteral("old text")), 3);
        // Leaves an edit that could be undone, so the later check shows that set-up clears the
        // undo history and not just that it adds nothing to it.
        harness.view.mutator().replaceContentInRange(TextRange(0, 0), QStringLiteral("undoable "));
        // Turned off first, so that finding it on afterwards has to be the work of set-up.
        harness.view.storage().setAutoheader(false);
        harness.delegate.setupStorage(c.initial, c.automaticHeader);
        EXPECT_EQ(harness.view.text(), c.expectedText);
        EXPECT_EQ(harness.view.selectedRange(), TextRange(c.expectedCaret, 0));
        EXPECT_FALSE(harness.view.undo().canUndo());
        EXPECT_TRUE(harness.view.storage().autoheader());
        // An empty text has no offset 0 to read, and a missing style counts as level 0 below.
        const auto first = harness.view.storage().length() > 0
            ? lineStyleIn(harness.view.storage().attribute(QMTextAttributes::lineStyle(), 0))
            : nullptr;
        EXPECT_EQ(first ? first->headerLevel() : 0, c.expectedFirstHeaderLevel);
    }
}

// The line under an empty list item moves up into it and takes its style.
TEST(QMRichEditorEditingDelegate, backspace_under_an_empty_item_moves_the_line_into_it)
{
    // Caret 1 is the start of "abc", so backspace removes the line feed at 0, the one character
    // that carries the list style. The style has to pass to "abc", or the item would vanish with
    // its line feed.
    RichDelegateHarness harness;
    harness.load(richText({ { QStringLiteral("\n"), editortest::listStyle(QMTextLineListStyleBullet) },
                     { QStringLiteral("abc\n"), nullptr }, { QStringLiteral("z"), nullptr } }),
        1);
    const QString before = harness.describe();
    EXPECT_FALSE(harness.backspace());
    EXPECT_EQ(harness.describe(), QStringLiteral("abc|L1.1/z|-"));
    harness.view.undo().undo();
    EXPECT_EQ(harness.describe(), before);
}
