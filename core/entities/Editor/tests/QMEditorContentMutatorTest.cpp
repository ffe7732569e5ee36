// The content mutator: one-step undo and redo, unchanged replacements, action names, change reports
// and queued selections.
#include "core/entities/Editor/Content/QMEditorContentMutator.h"

#include "QMEditorContentMutatorFixture.h"

#include <gtest/gtest.h>

#include <functional>

using editortest::TextBuilder;
using mutatortest::kObject;
using mutatortest::MutatorRig;
using platform::AttributedString;
using platform::TextRange;

namespace {

// One row of the undo table: a starting text, an edit run as a callable on the mutator, the
// characters it must leave and the name of the undo step it must register. The undo test builds a
// new rig for each row, so rows share neither storage nor undo history. An empty actionName means
// that the step must stay unnamed.
struct MutatorUndoableEdit {
    const char* name;
    AttributedString initial;
    std::function<void(QMEditorContentMutator&)> edit;
    QString expected;
    QString actionName;
};

// The edits run after this function has returned, so the lambdas that need an embedded content
// capture it by value. A capture by reference would dangle.
std::vector<MutatorUndoableEdit> mutatorUndoableEdits()
{
    // The same photo object goes into the starting text and into the edit that removes it, so the
    // mutator is asked for the content the text holds.
    const auto photo = editortest::makeContent(QStringLiteral("p1"));
    const auto second = editortest::makeContent(QStringLiteral("p2"));
    const AttributedString withPhoto = TextBuilder().text("One").placeholder(photo).text("Two").build();
    // Ranges are a location and a length: (6, 5) in "Hello world" is "world", and deleting (1, 3)
    // from "abcdef" takes "bcd". The italic row has an empty range at 1, so its opening and
    // closing markers land side by side as "a**bc". The link row passes no link text, so the
    // address itself replaces "x", followed by a space. The indent row's range (0, 3) reaches into
    // both lines, so both get a tab.
    return {
        { "named replacement", AttributedString("Hello world"),
            [](QMEditorContentMutator& m) {
                m.replaceContentInRange(TextRange(0, 5), AttributedString("Howdy"), "Typing");
            },
            "Howdy world", "Typing" },
        { "plain replacement", AttributedString("Hello world"),
            [](QMEditorContentMutator& m) { m.replaceContentInRange(TextRange(6, 5), QStringLiteral("there")); },
            "Hello there", "" },
        { "insert string", AttributedString("abcd"),
            [](QMEditorContentMutator& m) { m.insertString(QStringLiteral("XY"), 2); }, "abXYcd", "" },
        { "append", AttributedString("abc"),
            [](QMEditorContentMutator& m) { m.appendString(QStringLiteral("def"), {}); }, "abcdef", "" },
        { "delete", AttributedString("abcdef"),
            [](QMEditorContentMutator& m) { m.deleteCharactersInRange(TextRange(1, 3)); }, "aef", "" },
        { "text into a break", AttributedString("One\n\nTwo"),
            [](QMEditorContentMutator& m) { m.insertText(QStringLiteral("New"), 0); }, "New\n\nOne\n\nTwo",
            "Insert Text" },
        { "image into a break", AttributedString("One\n\nTwo"),
            [photo](QMEditorContentMutator& m) { m.insertEmbeddedContent(photo, 1); }, "One\n" + kObject + "\nTwo",
            "Insert Image" },
        { "remove image", withPhoto, [photo](QMEditorContentMutator& m) { m.removeEmbeddedContent(photo); },
            "One\n\nTwo", "Remove Image" },
        { "bold markers", AttributedString("abc"),
            [](QMEditorContentMutator& m) { m.toggleBoldForRange(TextRange(0, 3)); }, "**abc**", "Bold" },
        { "italic markers", AttributedString("abc"),
            [](QMEditorContentMutator& m) { m.toggleItalicForRange(TextRange(1, 0)); }, "a**bc", "Italic" },
        { "link", AttributedString("see x"),
            [](QMEditorContentMutator& m) { m.applyLink(QStringLiteral("example.com"), {}, TextRange(4, 1)); },
            "see example.com ", "Link" },
        { "indent", AttributedString("a\nb"),
            [](QMEditorContentMutator& m) { m.increaseIndentForRange(TextRange(0, 3)); }, "\ta\n\tb", "" },
        { "outdent", AttributedString("\ta\n\tb"),
            [](QMEditorContentMutator& m) { m.decreaseIndentForRange(TextRange(0, 5)); }, "a\nb", "" },
        { "remove one URL of a gallery",
            TextBuilder()
                .text("A")
                .placeholder(QMTextEmbeddedContent::create({ photo->embeddedURL(), second->embeddedURL() }))
                .text("B")
                .build(),
            [second](QMEditorContentMutator& m) { m.removeEmbeddedURLs({ second->embeddedURL() }); },
            "A\n" + kObject + "\nB", "" },
    };
}

// Each row goes through undo, redo and undo again. The second undo matters because the redo has to
// register its own inverse; a redo that restored the text but recorded a wrong inverse would pass
// the first two steps and fail here.
TEST(QMEditorContentMutatorTest, everyEditUndoesToTheExactTextInOneStepAndRedoes)
{
    for (const MutatorUndoableEdit& edit : mutatorUndoableEdits()) {
        SCOPED_TRACE(edit.name);
        MutatorRig rig(edit.initial);
        // Taken from the rig and not from edit.initial, so that undo is measured against what the
        // storage holds after loading.
        const AttributedString before = rig.snapshot();

        edit.edit(rig.mutator);
        // This compares characters only. The snapshots used further down are attributed strings.
        EXPECT_EQ(rig.string(), edit.expected);
        const AttributedString after = rig.snapshot();
        // An assertion and not an expectation, since the steps below need something to undo. A
        // failure here ends the whole test, so later rows do not run.
        ASSERT_TRUE(rig.editor.undoManager.canUndo());
        EXPECT_EQ(rig.editor.undoManager.undoActionName(), edit.actionName);

        rig.editor.undoManager.undo();
        // The rig's string and the storage's own string must still agree after an undo has gone
        // through the mutator.
        EXPECT_EQ(rig.string(), rig.storage.string());
        EXPECT_EQ(rig.snapshot(), before) << rig.string().toStdString();
        // Edits such as an image insertion or an indent of two lines may touch the text in several
        // places. If these registered separately, a step would be left over here.
        EXPECT_FALSE(rig.editor.undoManager.canUndo()) << "one user action is one undo step";
        // The name moves with the step to the redo side, and an unnamed step stays unnamed there.
        EXPECT_EQ(rig.editor.undoManager.redoActionName(), edit.actionName);

        rig.editor.undoManager.redo();
        EXPECT_EQ(rig.snapshot(), after) << rig.string().toStdString();
        rig.editor.undoManager.undo();
        EXPECT_EQ(rig.snapshot(), before);
    }
}

TEST(QMEditorContentMutatorTest, replacingWithTheSameTextRegistersAndReportsNothing)
{
    MutatorRig rig(AttributedString("same"));
    // The replacement is the rig's own snapshot, so it is the same attributed text and not merely
    // the same characters. The zero count below also shows that loading the rig reports no content
    // change.
    rig.mutator.replaceContentInRange(TextRange(0, 4), rig.snapshot(), QStringLiteral("Typing"));
    EXPECT_FALSE(rig.editor.undoManager.canUndo());
    EXPECT_EQ(rig.editor.contentChanges, 0);

    // The counterpart with the same range and action name but other text. It shows that the
    // silence above came from the equal content and not from a rig that never records.
    rig.mutator.replaceContentInRange(TextRange(0, 4), AttributedString("diff"), QStringLiteral("Typing"));
    EXPECT_TRUE(rig.editor.undoManager.canUndo());
    EXPECT_EQ(rig.editor.contentChanges, 1);
}

TEST(QMEditorContentMutatorTest, actionNamesAreNotSetWhileUndoing)
{
    MutatorRig rig(AttributedString("abc"));
    // The text goes from "abc" to "Xbc" here, back to "abc" on undo and to "Xbc" again on redo.
    rig.mutator.replaceContentInRange(TextRange(0, 1), AttributedString("X"), QStringLiteral("First"));
    rig.editor.undoManager.undo();
    // The redo keeps the undone step's name; the inverse replacement, which
    // passes "First" again, must not rename it while undoing.
    EXPECT_EQ(rig.editor.undoManager.redoActionName(), QStringLiteral("First"));
    // After the redo the step is back on the undo side and must have kept its name through both
    // directions.
    rig.editor.undoManager.redo();
    EXPECT_EQ(rig.editor.undoManager.undoActionName(), QStringLiteral("First"));
    EXPECT_EQ(rig.string(), QStringLiteral("Xbc"));
}

// Brackets nest, and a report waits for the last one to close. The text runs "abc", "1abc",
// "21abc", and then the deletion at 3 takes the "b", which leaves "21ac".
TEST(QMEditorContentMutatorTest, oneContentChangeReportPerOutermostBracket)
{
    MutatorRig rig(AttributedString("abc"));
    rig.mutator.beginEditing();
    rig.mutator.beginEditing();
    rig.mutator.insertString(QStringLiteral("1"), 0);
    // Closes only the inner bracket. The report owed for "1" stays pending, and the two edits that
    // follow join it.
    rig.mutator.endEditing();
    rig.mutator.insertString(QStringLiteral("2"), 0);
    rig.mutator.deleteCharactersInRange(TextRange(3, 1));
    EXPECT_EQ(rig.editor.contentChanges, 0) << "reported before the outermost bracket closed";
    // The outer bracket closes here, so three edits come out as one report.
    rig.mutator.endEditing();
    EXPECT_EQ(rig.editor.contentChanges, 1);
    // The pending mark has to be cleared with the report; if it stayed set, a later bracket
    // without edits could report again.
    EXPECT_FALSE(rig.mutator.needToSignalEditorContentDidChange());
    EXPECT_EQ(rig.string(), QStringLiteral("21ac"));

    // The next edit reports again, and an edit with reports switched off does not.
    rig.mutator.insertString(QStringLiteral("3"), 0);
    // An edit outside any bracket opened by the caller reports on its own.
    EXPECT_EQ(rig.editor.contentChanges, 2);
    // Switching reports off affects the count only, as the insertion is still carried out by the
    // same call.
    rig.mutator.setSendsContentDidChange(false);
    rig.mutator.insertString(QStringLiteral("4"), 0);
    EXPECT_EQ(rig.editor.contentChanges, 2);
}

TEST(QMEditorContentMutatorTest, queuedSelectionsCollapseIntoTheLastAppliedOnce)
{
    MutatorRig rig(AttributedString("0123456789"));
    rig.mutator.beginEditing();
    for (qsizetype i = 1; i <= 5; ++i) {
        // Inside a bracket a selection is only queued, and each new one replaces the one before
        // it.
        rig.mutator.safelySelectRange(TextRange(i, 1));
        EXPECT_TRUE(rig.mutator.selectionChangeIsQueued());
        // The mutator answers with the queued range although the text view has not been told yet,
        // so code within the bracket sees the selection it asked for.
        EXPECT_EQ(rig.mutator.selectedRange(), TextRange(i, 1));
    }
    EXPECT_TRUE(rig.editor.selectionUpdates.empty());
    rig.mutator.endEditing();
    // Asserted because front() on an empty vector is undefined. Of the five ranges only the last,
    // (5, 1), reaches the view.
    ASSERT_EQ(rig.editor.selectionUpdates.size(), 1u);
    EXPECT_EQ(rig.editor.selectionUpdates.front(), TextRange(5, 1));
    EXPECT_FALSE(rig.mutator.selectionChangeIsQueued());
    EXPECT_EQ(rig.mutator.selectedRange(), TextRange(5, 1));
}

TEST(QMEditorContentMutatorTest, queuedSelectionPastTheEndBecomesTheEndAndEqualOnesAreNotReapplied)
{
    MutatorRig rig(AttributedString("abc"));
    // The range would end at 7 in a text of three characters. It becomes a caret at the end, (3,
    // 0), and is not cut to (2, 1) as clampedRange would do. No bracket is open, so it is applied
    // at once.
    rig.mutator.safelySelectRange(TextRange(2, 5));
    ASSERT_EQ(rig.editor.selectionUpdates.size(), 1u);
    EXPECT_EQ(rig.editor.selectionUpdates.back(), TextRange(3, 0));

    // The view already has (3, 0), so the request is dropped and the number of updates stays at
    // one.
    rig.mutator.safelySelectRange(TextRange(3, 0));
    EXPECT_EQ(rig.editor.selectionUpdates.size(), 1u) << "the text view already shows that selection";

    // Undo of a selection change gives the selection back.
    rig.mutator.safelySelectRange(TextRange(1, 1));
    EXPECT_EQ(rig.editor.selection, TextRange(1, 1));
    // The latest step is the move from (3, 0) to (1, 1), so its undo returns to the caret at the
    // end and not to an earlier selection.
    rig.editor.undoManager.undo();
    EXPECT_EQ(rig.editor.selection, TextRange(3, 0));
}

TEST(QMEditorContentMutatorTest, insertionsMoveTheSelectionByTheirRule)
{
    // The two insertion calls differ only when the selection starts exactly at the insertion
    // point: the plain one pushes it behind the new text, the attributed one leaves it where it
    // was. A selection that ends before 2 stays, one that starts after 2 moves by two, and one
    // with 2 inside it grows, so (1, 3) becomes (1, 5).
    struct Case {
        TextRange selection;
        TextRange afterPlain;
        TextRange afterAttributed;
    };
    // "abcdef" with two characters inserted at 2.
    const Case cases[] = {
        { TextRange(0, 1), TextRange(0, 1), TextRange(0, 1) },
        { TextRange(2, 0), TextRange(4, 0), TextRange(2, 0) },
        { TextRange(2, 2), TextRange(4, 2), TextRange(2, 2) },
        { TextRange(1, 3), TextRange(1, 5), TextRange(1, 5) },
        { TextRange(3, 1), TextRange(5, 1), TextRange(5, 1) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selection.location << "," << c.selection.length);
        MutatorRig plain(AttributedString("abcdef"));
        // Set directly on the fake editor, so the starting selection does not pass through the
        // mutator's queue.
        plain.editor.selection = c.selection;
        plain.mutator.insertString(QStringLiteral("XY"), 2);
        EXPECT_EQ(plain.editor.selection, c.afterPlain);

        // A second rig, because the first one's text and selection have already been changed by
        // the plain insertion.
        MutatorRig attributed(AttributedString("abcdef"));
        attributed.editor.selection = c.selection;
        attributed.mutator.insertAttributedString(AttributedString("XY"), 2);
        EXPECT_EQ(attributed.editor.selection, c.afterAttributed);
        EXPECT_EQ(attributed.string(), QStringLiteral("abXYcdef"));
    }
}

TEST(QMEditorContentMutatorTest, attributeChangesAreUndoableAndNullOrFalseRemoves)
{
    MutatorRig rig(AttributedString("Hello world"));
    const QString& bold = QMTextAttributes::bold();
    const AttributedString before = rig.snapshot();

    // The range (0, 5) covers the indexes 0 to 4, so the space at 5 is the first character that
    // must not be bold.
    rig.mutator.addAttribute(bold, true, TextRange(0, 5), QStringLiteral("Bold"));
    EXPECT_TRUE(rig.storage.attribute(bold, 0).toBool());
    EXPECT_FALSE(rig.storage.attribute(bold, 5).isValid());
    EXPECT_EQ(rig.editor.undoManager.undoActionName(), QStringLiteral("Bold"));
    rig.editor.undoManager.undo();
    EXPECT_EQ(rig.snapshot(), before);
    // Puts bold back, so the redo path runs too before the removals start.
    rig.editor.undoManager.redo();

    // Removal by a false number, by null and by removeAttribute.
    const QVariant removals[] = { QVariant(false), QVariant(0), QVariant(), QVariant::fromValue(nullptr) };
    // Each round first makes all five characters bold again, which wipes out the previous round's
    // removal. It then clears only 1 and 2, so index 0 proves that the removal keeps to its range.
    for (const QVariant& removal : removals) {
        rig.mutator.addAttribute(bold, true, TextRange(0, 5));
        rig.mutator.addAttributes({ { bold, removal } }, TextRange(1, 2));
        EXPECT_TRUE(rig.storage.attribute(bold, 0).isValid()) << removal.typeName();
        EXPECT_FALSE(rig.storage.attribute(bold, 1).isValid()) << removal.typeName();
        EXPECT_FALSE(rig.storage.attribute(bold, 2).isValid()) << removal.typeName();
    }
    // Bold is still set at 0, 3 and 4 after the last round, so this call has something to remove
    // and registers a step.
    rig.mutator.removeAttribute(bold, TextRange(0, 5), QStringLiteral("Plain"));
    EXPECT_FALSE(rig.storage.containsAttribute(bold));
    EXPECT_EQ(rig.editor.undoManager.undoActionName(), QStringLiteral("Plain"));

    // Nothing to remove: no undo step.
    rig.editor.undoManager.removeAllActions();
    rig.mutator.removeAttribute(bold, TextRange(0, 5), QStringLiteral("Plain"));
    rig.mutator.removeAttribute(bold, TextRange(0, 0), QStringLiteral("Plain"));
    EXPECT_FALSE(rig.editor.undoManager.canUndo());
}

TEST(QMEditorContentMutatorTest, rangesPastTheEndAreClamped)
{
    MutatorRig rig(AttributedString("abc"));
    EXPECT_EQ(rig.mutator.clampedRange(TextRange(1, 1)), TextRange(1, 1));
    // The length is cut to what is left after the location: 3 - 1 = 2. A location at the end
    // itself gives an empty range there.
    EXPECT_EQ(rig.mutator.clampedRange(TextRange(1, 9)), TextRange(1, 2));
    EXPECT_EQ(rig.mutator.clampedRange(TextRange(3, 4)), TextRange(3, 0));
    // The replacement clamps by itself, so (1, 50) covers "bc" and callers need not clamp first.
    rig.mutator.replaceContentInRange(TextRange(1, 50), AttributedString("Z"));
    EXPECT_EQ(rig.string(), QStringLiteral("aZ"));
}

TEST(QMEditorContentMutatorTest, selectedRangeAndModifiersComeFromTheDelegate)
{
    MutatorRig rig(AttributedString("abc"));
    rig.editor.selection = TextRange(1, 2);
    EXPECT_EQ(rig.mutator.selectedRange(), TextRange(1, 2));
    // A view without a selection answers with the not-found range. The mutator turns it into (0,
    // 0), so callers never have to handle the not-found location.
    rig.editor.selection = TextRange::notFound();
    EXPECT_EQ(rig.mutator.selectedRange(), TextRange(0, 0));

    struct Case {
        std::optional<quint64> flags;
        quint64 mask;
        bool expected;
    };
    // Every bit of the mask has to be present: 0b110 and 0b011 share only 0b010, so that row is
    // false. An empty mask matches flags of zero, whereas absent flags give false for mask 1.
    const Case cases[] = {
        { std::nullopt, 1, false },
        { 0b110, 0b010, true },
        { 0b110, 0b110, true },
        { 0b110, 0b011, false },
        { 0, 0, true },
    };
    for (const Case& c : cases) {
        rig.editor.modifierFlags = c.flags;
        EXPECT_EQ(rig.mutator.currentEventHasModifiers(c.mask), c.expected) << c.mask;
    }
    rig.mutator.redrawTextView();
    EXPECT_EQ(rig.editor.redraws, 1);
}

TEST(QMEditorContentMutatorTest, withoutADelegateEditsHappenButNothingIsRecorded)
{
    QMRichTextStorage storage(QStringLiteral("abc"));
    // The mutator needs the storage when it is built, so the link back from the storage can only
    // be set afterwards.
    QMEditorRichContentMutator mutator(storage, nullptr);
    storage.setMutator(&mutator);
    mutator.replaceContentInRange(TextRange(0, 1), AttributedString("X"), QStringLiteral("Typing"));
    mutator.safelySelectRange(TextRange(1, 0));
    EXPECT_EQ(storage.string(), QStringLiteral("Xbc"));
    EXPECT_EQ(mutator.undoManager(), nullptr);
    EXPECT_FALSE(mutator.selectionChangeIsQueued()) << "dropped when applied";
    // With no delegate to ask, the answer falls back to (0, 0), although (1, 0) was requested just
    // before.
    EXPECT_EQ(mutator.selectedRange(), TextRange(0, 0));
    // The mutator is declared after the storage and so is destroyed first. Detaching it keeps the
    // storage from being left with a pointer to it.
    storage.setMutator(nullptr);
}

TEST(QMEditorContentMutatorTest, deferredWorkOfADestroyedMutatorIsSkipped)
{
    // The editor and the storage are declared outside the inner block, so they outlive the mutator
    // and can be checked after it is gone.
    mutatortest::FakeEditorView editor;
    QMRichTextStorage storage(QStringLiteral("abc"));
    {
        QMEditorRichContentMutator mutator(storage, &editor);
        storage.setMutator(&mutator);
        // The bracket is opened on the storage and not on the mutator, so it is still open when
        // the mutator is destroyed, with a selection and a report waiting.
        storage.beginEditing();
        mutator.safelySelectRange(TextRange(1, 0));
        mutator.insertString(QStringLiteral("x"), 0);
        storage.setMutator(nullptr);
    }
    // Closing the bracket is the moment at which the waiting work would run. It must find the
    // mutator gone and leave the editor untouched.
    storage.endEditing();
    EXPECT_TRUE(editor.selectionUpdates.empty());
    EXPECT_EQ(editor.contentChanges, 0);
    // Undo actions of the gone mutator do nothing.
    editor.undoManager.undo();
    EXPECT_EQ(storage.string(), QStringLiteral("xabc"));
}

TEST(QMEditorContentMutatorTest, archivedTextIsInsertedWithTheCaretAfterIt)
{
    MutatorRig rig(AttributedString("ab"));
    const QMResult<QByteArray> archive = rig.storage.archivedAttributedStringInRange(TextRange(0, 2));
    // The value may be read only if archiving succeeded, hence an assertion.
    ASSERT_TRUE(archive);
    // The archived "ab" goes in at 1 and gives "a" + "ab" + "b". The caret ends up at 1 + 2 = 3.
    rig.mutator.replaceCharactersInRange(TextRange(1, 0), archive.value());
    EXPECT_EQ(rig.string(), QStringLiteral("aabb"));
    EXPECT_EQ(rig.editor.selection, TextRange(3, 0));

    // The bytes cannot be decoded, so not even the character in the range to be replaced is
    // deleted.
    rig.mutator.replaceCharactersInRange(TextRange(0, 1), QByteArray("not an archive"));
    EXPECT_EQ(rig.string(), QStringLiteral("aabb")) << "a failed unarchive leaves the text";
}

} // namespace
