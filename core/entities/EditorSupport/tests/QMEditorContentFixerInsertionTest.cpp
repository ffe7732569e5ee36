// The characters the content fixer's deferred phase inserts: what each
// collector finds, and the text and caret after the repairs have run.

#include "QMEditorFixerRig.h"

#include "core/entities/Editor/tests/QMEditorTextFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using editortest::TextBuilder;
using fixerrig::FixerRig;
using fixerrig::shown;
using platform::AttributedString;
using platform::TextRange;
using InsertLoc = QMEditorContentFixer::InsertLoc;

namespace {

const platform::TextAttributes insertionTestCode { { QMTextAttributes::inlineCode(), true } };

// "12n<" for a newline at 12 that goes before the caret, "3s>!" for a
// space at 3 after it that leaves the selection alone.
std::string insertionTestDescribe(const std::vector<InsertLoc>& inserts)
{
    // Entries keep the collector's own order and each is followed by a space, so an expected
    // string ends in a space and an empty result gives an empty string.
    std::ostringstream out;
    for (const InsertLoc& insert : inserts) {
        out << insert.location << (insert.kind == InsertLoc::Kind::space ? 's' : 'n')
            << (insert.order == InsertLoc::Order::before ? '<' : '>')
            << (insert.shouldIgnoreSelectionAdjustment ? "!" : "") << ' ';
    }
    return out.str();
}

std::shared_ptr<QMTextEmbeddedContent> insertionTestPhoto(const char* name)
{
    return editortest::makeContent(QString::fromLatin1(name));
}

// Placeholder characters without their newlines, as a paste may leave them.
AttributedString insertionTestBareObject(const std::shared_ptr<QMTextEmbeddedContent>& content)
{
    // The first flag stands for the newline before the placeholder, the second for the one after
    // it. Rows below that pass a single false keep the trailing newline, so `placeholder(a,
    // false).text("y")` reads "@\ny".
    return TextBuilder().placeholder(content, false, false, true).build();
}

// One row of the collector table: a single collector run on its own, so no character is inserted
// and the expected locations count in the text exactly as `text` builds it.
struct InsertionCollectorCase {
    const char* name;
    std::function<AttributedString()> text;
    qsizetype caret;
    std::function<std::vector<InsertLoc>(QMEditorContentFixer&)> collector;
    std::string expected;
};

} // namespace

TEST(QMEditorContentFixerInsertion, collectors_find_the_missing_characters)
{
    // Every space entry in the rows below carries "!" and no newline entry does: a space next to
    // inline code leaves the caret's number as it is, while a newline may push it.
    const auto spaces = [](QMEditorContentFixer& f) { return f.inlineCodeSpaceInsertLocs(); };
    // Block rows report in ascending order, while inline code reports the space after the run
    // first. "a\ncode\nb" has its block at 2 to 6, hence 2 and then 7; "acodeb" gives 5 and then
    // 1.
    const auto blanks = [](QMEditorContentFixer& f) { return f.blankLineInsertLocs(); };
    const auto objects = [](QMEditorContentFixer& f) { return f.embeddedContentInsertLocs(); };
    // A reported location here equals the text's length. "a\n" plus the list item "item" is 6
    // long, hence "6n>"; a single plain character after a code line still needs the newline, two
    // characters do not.
    const auto ends = [](QMEditorContentFixer& f) { return f.endOfTextInsertLocs(); };
    const auto code = [] { return editortest::codeStyle(); };
    const auto bullet = [] { return editortest::listStyle(QMTextLineListStyleBullet); };
    const InsertionCollectorCase cases[] = {
        { "inline code at the start, a letter after it: a space after only",
            [] { return TextBuilder().text("code", insertionTestCode).text("x").build(); }, 5, spaces, "4s<! " },
        { "inline code ending the text, the caret at its end: a space at the end",
            [] { return TextBuilder().text("a ").text("code", insertionTestCode).build(); }, 6, spaces, "6s<! " },
        { "inline code between letters: after first, then before",
            [] { return TextBuilder().text("a").text("code", insertionTestCode).text("b").build(); }, 3, spaces,
            "5s>! 1s<! " },
        { "inline code after a newline and before a space needs nothing",
            [] { return TextBuilder().text("a\n").text("code", insertionTestCode).text(" b").build(); }, 0, spaces,
            "" },
        { "a code block between plain lines: a blank line on each side",
            [code] { return TextBuilder().text("a\n").styled("code\n", code()).text("b").build(); }, 0, blanks,
            "2n> 7n> " },
        { "a code block with blank lines around it already",
            [code] { return TextBuilder().text("a\n\n").styled("code\n", code()).text("\nb").build(); }, 0, blanks,
            "" },
        { "a code block at the very start gets one before it",
            [code] { return TextBuilder().styled("code\n", code()).text("\nb").build(); }, 0, blanks, "0n< " },
        { "a plain line at the start gets nothing before it", [] { return TextBuilder().text("a\nb").build(); }, 0,
            blanks, "" },
        { "two code lines form one block: nothing between them",
            [code] {
                // The first code line fills 3 to 6 and the second starts at 7. Nothing may be
                // reported at 7, although the two lines are styled by separate calls.
                return TextBuilder().text("a\n\n").styled("one\n", code()).styled("two\n", code()).text("\nb").build();
            },
            0, blanks, "" },
        { "a header right after a code block",
            [code] {
                // The code line's newline is at 7 and the header starts at 8, so the blank line is
                // due at 8. The header's own border with the plain "b" at 13 asks for nothing.
                return TextBuilder()
                    .text("a\n\n")
                    .styled("code\n", code())
                    .styled("Head\n", editortest::headerStyle(1))
                    .text("b")
                    .build();
            },
            0, blanks, "8n> " },
        { "a pasted placeholder between two words: a newline on each side",
            [] {
                // The text is "a@b" with the placeholder at 1, so the newlines go at 1 and 2. The
                // caret also stands at 2, and the "<" there means it moves right with that
                // newline.
                auto text = TextBuilder().text("a").build();
                text.append(insertionTestBareObject(insertionTestPhoto("p")));
                text.append(AttributedString(QStringLiteral("b")));
                return AttributedString(text);
            },
            2, objects, "1n> 2n< " },
        { "two placeholders sharing one newline get a second one",
            [] {
                // The text is "x\n@\n@\ny". The newline at 3 already closes the first placeholder,
                // so the second one at 4 needs its own in front, which leaves an empty line
                // between the two.
                return TextBuilder()
                    .text("x")
                    .placeholder(insertionTestPhoto("a"))
                    .placeholder(insertionTestPhoto("b"), false)
                    .text("y")
                    .build();
            },
            0, objects, "4n> " },
        { "a placeholder at the very start gets its leading newline",
            [] { return TextBuilder().placeholder(insertionTestPhoto("a"), false).text("y").build(); }, 0, objects,
            "0n> " },
        { "a placeholder right after a code line",
            [code] {
                // Two entries at the same location are intended: the code line has no newline of
                // its own, so one newline ends that line and the other makes the line between it
                // and the placeholder. Merging equal entries would lose one.
                auto text = TextBuilder().styled("c", code()).build();
                text.append(TextBuilder().placeholder(insertionTestPhoto("a"), false).text("y").build());
                return AttributedString(text);
            },
            0, objects, "1n> 1n> " },
        { "a list item ending the text",
            [bullet] { return TextBuilder().text("a\n").styled("item", bullet()).build(); }, 0, ends, "6n> " },
        { "a code block whose newline ends the text",
            [code] { return TextBuilder().text("a\n").styled("code\n", code()).build(); }, 0, ends, "7n> " },
        { "a code line before a plain last character",
            [code] { return TextBuilder().styled("code\n", code()).text("x").build(); }, 0, ends, "6n> " },
        { "plain text at the end", [code] { return TextBuilder().styled("code\n", code()).text("xy").build(); }, 0,
            ends, "" },
    };
    for (const InsertionCollectorCase& c : cases) {
        SCOPED_TRACE(c.name);
        FixerRig rig(c.text());
        // The caret has to be in place before the collector runs, because an entry's order is
        // meant against a caret at the entry's own location.
        rig.editor.selection = TextRange(c.caret, 0);
        EXPECT_EQ(insertionTestDescribe(c.collector(rig.fixer())), c.expected) << shown(rig.text()).toStdString();
    }
}

namespace {

// One row for the whole phase. `expectedCaret` is compared only when `printMode` is false, so the
// 0 in the print rows is a filler value.
struct InsertionRunCase {
    const char* name;
    std::function<AttributedString()> text;
    qsizetype caret;
    bool printMode;
    QString expected;
    qsizetype expectedCaret;
};

} // namespace

// The whole deferred phase, its own nested repairs included: the text, and
// where the caret ends up.
TEST(QMEditorContentFixerInsertion, missing_characters_are_inserted_and_the_caret_follows)
{
    const auto code = [] { return editortest::codeStyle(); };
    // Shared by two rows that differ only in the caret. Newlines go in at 1 and 2: a caret at 2
    // passes both and ends at 4, while a caret at 1 stays in front of the first.
    const auto objectBetween = [] {
        auto text = TextBuilder().text("a").build();
        text.append(insertionTestBareObject(insertionTestPhoto("p")));
        text.append(AttributedString(QStringLiteral("b")));
        return AttributedString(text);
    };
    // Locations from all collectors refer to the text before any insertion. For the code block
    // between plain lines these are 2, 7 and, since a single character follows the code, the end
    // at 8, which together give "a\n\ncode\n\nb\n".
    const InsertionRunCase cases[] = {
        { "an empty text", [] { return AttributedString(); }, 0, false, QString(), 0 },
        { "a letter after inline code", [] { return TextBuilder().text("code", insertionTestCode).text("x").build(); },
            5, false, QStringLiteral("code x"), 5 },
        { "inline code ending the text keeps the caret before the new space",
            [] { return TextBuilder().text("a ").text("code", insertionTestCode).build(); }, 6, false,
            QStringLiteral("a code "), 6 },
        { "inline code between letters leaves the caret's number alone",
            [] { return TextBuilder().text("a").text("code", insertionTestCode).text("b").build(); }, 3, false,
            QStringLiteral("a code b"), 3 },
        { "a placeholder between words, caret after it: the caret moves past both newlines", objectBetween, 2, false,
            QStringLiteral("a\n@\nb"), 4 },
        { "a placeholder between words, caret before it: the caret stays", objectBetween, 1, false,
            QStringLiteral("a\n@\nb"), 1 },
        { "a space and a newline at one place: the space first",
            [] {
                // Both characters belong at 4. The space has to come first so that it stays beside
                // the code; after the newline it would open the placeholder's line instead. The
                // placeholder ends the text and gets no newline after it.
                auto text = TextBuilder().text("code", insertionTestCode).build();
                text.append(TextBuilder().placeholder(insertionTestPhoto("a"), false, false).build());
                return AttributedString(text);
            },
            0, false, QStringLiteral("code \n@"), 0 },
        { "a code block between plain lines",
            [code] { return TextBuilder().text("a\n").styled("code\n", code()).text("b").build(); }, 0, false,
            QStringLiteral("a\n\ncode\n\nb\n"), 0 },
        { "print mode: no newline at the start, white space off both ends",
            [] {
                // Only the outer white space goes: the three characters in front of the
                // placeholder and those after "end". The newline between the placeholder and "end"
                // lies inside the text and stays.
                return TextBuilder().text(" \t\n").placeholder(insertionTestPhoto("a"), false).text("end \n\t").build();
            },
            0, true, QStringLiteral("@\nend"), 0 },
        { "print mode: no newline before a code block at the start, none after a list at the end",
            [code] {
                // The blank line between code and list is already there, so the only candidates
                // are a newline at 0 before the code and one at 10 after the list item, and print
                // mode leaves out both.
                return TextBuilder()
                    .styled("code\n", code())
                    .text("\n")
                    .styled("item", editortest::listStyle(QMTextLineListStyleBullet))
                    .build();
            },
            0, true, QStringLiteral("code\n\nitem"), 0 },
        { "print mode adds no newlines around a placeholder",
            [] {
                // The text is "a\n@b ". Outside print mode a newline would be due between the
                // placeholder and "b"; here the trimmed trailing space is the only change.
                auto text = TextBuilder().text("a\n").build();
                text.append(TextBuilder().placeholder(insertionTestPhoto("a"), false, false).build());
                text.append(AttributedString(QStringLiteral("b ")));
                return AttributedString(text);
            },
            0, true, QStringLiteral("a\n@b"), 0 },
    };
    for (const InsertionRunCase& c : cases) {
        SCOPED_TRACE(c.name);
        FixerRig rig(c.text());
        rig.editor.selection = TextRange(c.caret, 0);
        // Print mode revalidates the whole text, which runs the repairs.
        if (c.printMode)
            rig.fixer().setTrimBlankLinesFromEnds(true);
        // For the print rows this is a second run over text that is already repaired, so their
        // result must also stay the same when the phase is repeated.
        rig.fixer().insertMissingCharacters();
        EXPECT_EQ(shown(rig.text()).toStdString(), c.expected.toStdString());
        if (!c.printMode) {
            EXPECT_EQ(rig.editor.selection, TextRange(c.expectedCaret, 0)) << rig.editor.selection.location;
        }
        // The inserts set off nested repairs, and the count has to be back at 0 once the outermost
        // call has returned.
        EXPECT_EQ(rig.fixer().numberOfTimesRecursivelyCalled(), 0);
    }
}

// The newlines put around a pasted placeholder join its atomic unit, and the
// whole repair undoes with the paste.
TEST(QMEditorContentFixerInsertion, newlines_around_a_pasted_placeholder_undo_with_the_paste)
{
    FixerRig rig(AttributedString(QStringLiteral("ab")));
    // The edit goes through the mutator and not straight to the storage, so the repairs run as
    // part of it and share its undo step.
    rig.mutator.replaceContentInRange(
        TextRange(1, 0), insertionTestBareObject(insertionTestPhoto("p")), QStringLiteral("Paste"));
    EXPECT_EQ(shown(rig.text()).toStdString(), "a\n@\nb");
    // One digit stands for each character of "a\n@\nb": both new newlines carry the mark together
    // with the placeholder, the letters do not.
    EXPECT_EQ(rig.marks(QMTextAttributes::atomicUnit()).toStdString(), "01110");
    rig.editor.undoManager.undo();
    EXPECT_EQ(rig.text(), QStringLiteral("ab"));
    // Nothing may be left to undo: newlines registered as a step of their own would still be
    // waiting here.
    EXPECT_FALSE(rig.editor.undoManager.canUndo());
}

// A placeholder never belongs to a code block: its code-block line style
// goes, the code line before it keeps its own.
TEST(QMEditorContentFixerInsertion, a_placeholder_loses_a_code_block_style)
{
    const auto code = editortest::codeStyle();
    auto text = TextBuilder().styled("let x\n", code).build();
    const qsizetype start = text.length();
    text.append(TextBuilder().placeholder(insertionTestPhoto("a"), false).text("after").build());
    // Length 2 covers the placeholder and its trailing newline, the whole line. The same style
    // object already lies on the code line before it, so the two differ only by position.
    text.addAttribute(QMTextAttributes::lineStyle(), platform::attributeValue(code), TextRange(start, 2));
    FixerRig rig(text);
    // Only the collector's own change: the repairs it would start stay out.
    rig.fixer().setPreventInsertingOrRemovingCharacters(true);
    // The returned locations are not needed; the call is made for its side effect of dropping the
    // style.
    rig.fixer().embeddedContentInsertLocs();
    EXPECT_FALSE(rig.styleAt(start));
    ASSERT_TRUE(rig.styleAt(0));
    // Guards against clearing too much: the removal has to stop at the placeholder's line even
    // though the line above holds the same style.
    EXPECT_TRUE(rig.styleAt(0)->isCodeBlock());
}

namespace {

// The default repairs, each deferred pass's range written down first.
class PassRangeRecordingSteps : public QMEditorContentFixerSteps {
public:
    std::vector<TextRange> passes;
    void insertMissingCharacters(QMEditorContentFixer& fixer) override
    {
        // The range is read before the default phase runs, because that phase may insert
        // characters and so shift locations.
        passes.push_back(fixer.deferredPassRange());
        QMEditorContentFixerSteps::insertMissingCharacters(fixer);
    }
};

} // namespace

// A key press repairs around its own lines; an edit whose deferred phase did
// not run (replayed by an undo, made while characters were prevented) makes
// the next phase that runs look at the whole text, once.
TEST(QMEditorContentFixerInsertion, the_deferred_pass_looks_at_its_edit_or_at_everything_after_a_skipped_one)
{
    QString lines;
    for (int n = 0; n < 6; ++n)
        lines += QStringLiteral("line %1 of the text\n").arg(n);
    FixerRig rig { AttributedString(lines) };
    const auto steps = std::make_shared<PassRangeRecordingSteps>();
    rig.fixer().setSteps(steps);
    const TextRange whole(0, rig.storage.length());
    // Each line is 19 characters long, so 45 falls inside the third one, which covers 38 to 56.
    // That leaves lines on both sides that a local pass has no need to reach.
    const TextRange typed(45, 1);

    // `passesOverWholeText` holds one entry for each expected pass, true for a pass over
    // everything; an empty list means that no pass may run at all.
    struct Step {
        const char* name;
        std::function<void()> action;
        std::vector<bool> passesOverWholeText;
    };
    // The order of the rows matters: each one starts from the state the row before it left in the
    // fixer, such as a skipped phase still to be made up for or characters still prevented.
    const Step sequence[] = {
        { "an ordinary edit", [&] { rig.fix(typed); }, { false } },
        { "an edit an undo replays runs no pass",
            [&] {
                // The replay is imitated by running the repairs inside an undo action. No text
                // changes, yet the skipped phase must be remembered for the next row.
                rig.editor.undoManager.registerUndo([&] { rig.fix(TextRange(3, 1)); });
                rig.editor.undoManager.undo();
            },
            {} },
        { "the next edit looks at everything", [&] { rig.fix(typed); }, { true } },
        { "and the one after at its own lines again", [&] { rig.fix(typed); }, { false } },
        { "characters prevented: no pass",
            [&] {
                rig.fixer().setPreventInsertingOrRemovingCharacters(true);
                rig.fix(typed);
            },
            {} },
        { "allowed again: the text is revalidated whole",
            [&] { rig.fixer().setPreventInsertingOrRemovingCharacters(false); }, { true } },
        { "then edits look at their lines", [&] { rig.fix(typed); }, { false } },
    };
    for (const Step& step : sequence) {
        SCOPED_TRACE(step.name);
        steps->passes.clear();
        step.action();
        // Fatal on a mismatch, since the loop below indexes both lists with the same counter.
        ASSERT_EQ(steps->passes.size(), step.passesOverWholeText.size());
        for (size_t i = 0; i < steps->passes.size(); ++i) {
            EXPECT_EQ(steps->passes[i] == whole, step.passesOverWholeText[i]);
            if (!step.passesOverWholeText[i]) {
                // A local pass may be wider than the edit, so only containment is required, not
                // equality.
                EXPECT_TRUE(steps->passes[i].contains(typed));
            }
        }
    }
    // The text holds nothing to repair, so it has to come out unchanged; this also keeps `whole`
    // valid through the sequence.
    EXPECT_EQ(rig.text(), lines);
}

// The road the whole-text pass exists for: an undo replays an edit that
// takes a placeholder's newline away, no repair runs meanwhile, and a later
// key press far from the placeholder still puts the newline back.
TEST(QMEditorContentFixerInsertion, a_placeholder_left_unrepaired_by_a_replay_is_repaired_by_a_later_edit_elsewhere)
{
    QString filler;
    for (int n = 0; n < 8; ++n)
        filler += QStringLiteral("filler line %1\n").arg(n);
    FixerRig rig(TextBuilder().text("a").placeholder(insertionTestPhoto("p")).text("b\n").text(filler).build());
    ASSERT_TRUE(shown(rig.text()).startsWith(QStringLiteral("a\n@\nb\n")));

    // Deletes straight from the storage, within an undo, so that no repair follows. The character
    // at 1 is the newline in front of the placeholder.
    rig.editor.undoManager.registerUndo([&] { rig.storage.deleteCharacters(TextRange(1, 1)); });
    rig.editor.undoManager.undo();
    ASSERT_TRUE(shown(rig.text()).startsWith(QStringLiteral("a@\nb\n"))) << shown(rig.text()).toStdString();

    // Looked up after the deletion, so the location fits the text as it now stands.
    const qsizetype far = rig.text().lastIndexOf(QStringLiteral("filler line 7"));
    rig.editor.selection = TextRange(far, 0);
    rig.mutator.insertString(QStringLiteral("z"), far);
    EXPECT_TRUE(shown(rig.text()).startsWith(QStringLiteral("a\n@\nb\n"))) << shown(rig.text()).toStdString();
    EXPECT_TRUE(rig.text().contains(QStringLiteral("zfiller line 7")));
    // Repaired once, the text needs no second look: the next key press
    // stays on its own lines.
    const auto steps = std::make_shared<PassRangeRecordingSteps>();
    // Put in only after the "z" has been repaired, so the list records the passes of the "y"
    // alone.
    rig.fixer().setSteps(steps);
    rig.mutator.insertString(QStringLiteral("y"), far);
    ASSERT_EQ(steps->passes.size(), 1u);
    EXPECT_GT(steps->passes.front().location, rig.text().indexOf(QStringLiteral("filler line 3")));
}
