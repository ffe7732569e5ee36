// Rich commands: named undo steps per block command, no-op commands, checkbox clicks, rendered
// markdown, bold toggling and typing attributes.
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"

#include "QMEditorRichMutatorFixture.h"
#include "QMEditorTextFixture.h"

#include <gtest/gtest.h>

using editortest::TextBuilder;
using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextRange;
using richmutatortest::firstDifference;
using richmutatortest::kBullet;
using richmutatortest::kHeader1;
using richmutatortest::kPlain;
using richmutatortest::LineShape;
using richmutatortest::lineShapes;
using richmutatortest::RichMutatorSetup;
using richmutatortest::shapeOf;
using richmutatortest::styleWith;
using LineStyleRef = QMEditorRichContentMutator::LineStyleRef;
using MutableLineStyleRef = QMEditorRichContentMutator::MutableLineStyleRef;

namespace {

// One row of the block command table. The text and the command are stored as functions rather than
// as built objects, so a row holds no storage or mutator of its own and can be run against a setup
// made just for it.
struct BlockCommandCase {
    const char* name;
    std::function<MutableAttributedString()> text;
    std::function<void(QMEditorRichContentMutator&)> command;
    QString expectedString;
    // One shape per line of the text after the command. A command that splits or joins lines
    // changes the number of entries: the code block row inside a line goes from three lines to
    // four, the forward delete row from three to two.
    std::vector<LineShape> expectedLines;
    QString actionName;
};

// Runs each row forward, back and forward again. The way back compares attributes as well as the
// string, because many of these commands leave the string alone and change only line styles, so a
// string comparison would pass even if the undo restored nothing.
TEST(QMEditorRichContentMutatorCommandsTest, eachBlockCommandIsOneNamedUndoStepBackToTheExactText)
{
    const auto plain = [] { return TextBuilder().text("One\nTwo\nThree").build(); };
    // Only the first two lines carry the header, here and in the bulleted text below. The plain
    // third line shows that a command stops at the lines its range touches.
    const auto headed = [] {
        return TextBuilder().styled("One\n", styleWith(1)).styled("Two\n", styleWith(1)).text("Three").build();
    };
    const auto bulleted = [] {
        return TextBuilder()
            .styled("One\n", styleWith(0, QMTextLineListStyleBullet, 1))
            .styled("Two\n", styleWith(0, QMTextLineListStyleBullet, 1))
            .text("Three")
            .build();
    };
    const QString three = QStringLiteral("One\nTwo\nThree");
    // Stands for a step registered without a name. Qt treats a null and an empty QString as equal,
    // so the comparison holds whichever of the two the undo manager reports.
    const QString noName;
    // Ranges are a location and a length, and the lines of the plain text start at 0, 4 and 8. A
    // block command takes in each line its range touches: (0, 5) ends after the "T" of "Two" and
    // still styles both lines, (4, 0) is a caret that styles the second line, and (0, 1) leaves
    // the second line as it was. Bold is inline and has no place in a LineShape, so its row
    // expects three plain lines.
    const BlockCommandCase cases[] = {
        { "toggleHeader1 on plain lines", plain, [](auto& m) { m.toggleHeader1(TextRange(0, 7)); }, three,
            { kHeader1, kHeader1, kPlain }, QStringLiteral("Toggle Header") },
        { "toggleHeader1 on header lines", headed, [](auto& m) { m.toggleHeader1(TextRange(0, 7)); }, three,
            { kPlain, kPlain, kPlain }, QStringLiteral("Toggle Header") },
        { "setHeaderLevel 2", plain, [](auto& m) { m.setHeaderLevel(2, TextRange(4, 0)); }, three,
            { kPlain, { 2 }, kPlain }, QStringLiteral("H++ Styling") },
        { "increaseHeaderLevel", headed, [](auto& m) { m.increaseHeaderLevel(TextRange(0, 1), 6); }, three,
            { { 2 }, kHeader1, kPlain }, QStringLiteral("H++ Styling") },
        { "toggleQuotes", plain, [](auto& m) { m.toggleQuotes(TextRange(0, 5)); }, three,
            { { 0, QMTextLineListStyleNone, 1, true }, { 0, QMTextLineListStyleNone, 1, true }, kPlain }, noName },
        { "toggleCodeBlock at a line start", plain, [](auto& m) { m.toggleCodeBlock(TextRange(4, 2)); }, three,
            { kPlain, { 0, QMTextLineListStyleNone, 0, false, true }, kPlain }, noName },
        { "toggleCodeBlock inside a line breaks it", plain, [](auto& m) { m.toggleCodeBlock(TextRange(5, 0)); },
            QStringLiteral("One\nT\nwo\nThree"),
            { kPlain, kPlain, { 0, QMTextLineListStyleNone, 0, false, true }, kPlain }, noName },
        { "applyList on plain lines", plain, [](auto& m) { m.applyList(TextRange(0, 5)); }, three,
            { kBullet, kBullet, kPlain }, noName },
        { "applyList on bullets removes them", bulleted, [](auto& m) { m.applyList(TextRange(0, 5)); }, three,
            { kPlain, kPlain, kPlain }, noName },
        { "applyTask", plain, [](auto& m) { m.applyTask(TextRange(8, 5)); }, three,
            { kPlain, kPlain, { 0, QMTextLineListStyleChecked, 1 } }, noName },
        { "applyListStyle numbered over a bullet", bulleted,
            [](auto& m) { m.applyListStyle(QMTextLineListStyleNumbered, TextRange(0, 1)); }, three,
            { { 0, QMTextLineListStyleNumbered, 1 }, kBullet, kPlain }, noName },
        { "removeBlockStyle with headers", headed,
            [](auto& m) { EXPECT_TRUE(m.removeBlockStyle(TextRange(0, 7), true)); }, three, { kPlain, kPlain, kPlain },
            noName },
        { "removeAllStyling", headed, [](auto& m) { m.removeAllStyling(TextRange(0, 4)); }, three,
            { kPlain, kHeader1, kPlain }, QStringLiteral("Remove Formatting") },
        { "increaseIndent on plain lines", plain, [](auto& m) { m.increaseIndent(TextRange(0, 5)); },
            QStringLiteral("\tOne\n\tTwo\nThree"), { kPlain, kPlain, kPlain }, noName },
        { "toggleBold", plain, [](auto& m) { m.toggleBold(TextRange(0, 3)); }, three, { kPlain, kPlain, kPlain },
            QStringLiteral("Bold") },
        { "handleForwardDeleteAtBeginningOfTextIfNeeded", plain,
            [](auto& m) { m.handleForwardDeleteAtBeginningOfTextIfNeeded(TextRange(3, 0)); },
            QStringLiteral("OneTwo\nThree"), { kPlain, kPlain }, noName },
        { "decreaseIndent removes a tab", [] { return TextBuilder().text("\tOne\nTwo").build(); },
            [](auto& m) { m.decreaseIndent(TextRange(1, 0)); }, QStringLiteral("One\nTwo"), { kPlain, kPlain },
            noName },
        { "decreaseIndent makes a level-1 bullet plain", bulleted, [](auto& m) { m.decreaseIndent(TextRange(0, 0)); },
            three, { kPlain, kBullet, kPlain }, noName },
    };
    for (const BlockCommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new setup for each row keeps one row's text and undo stack from reaching the next.
        RichMutatorSetup setup(c.text());
        // The entry's own attributes; fonts and paragraph styles are the
        // stylist's, derived from them.
        const MutableAttributedString before = textWithOnlyQuillmarkAttributes(setup.storage);
        // The single-step check further down depends on this: if loading the text had left an
        // action on the stack, canUndo() would still be true after the command itself was undone.
        ASSERT_FALSE(setup.editor.undoManager.canUndo());

        c.command(setup.mutator);
        EXPECT_EQ(setup.storage.string(), c.expectedString);
        EXPECT_EQ(lineShapes(setup.mutator), c.expectedLines);
        // Stops the test here if the command registered nothing, since the undo below would then
        // have no step to take back.
        ASSERT_TRUE(setup.editor.undoManager.canUndo());
        EXPECT_EQ(setup.editor.undoManager.undoActionName(), c.actionName);

        setup.editor.undoManager.undo();
        EXPECT_EQ(setup.storage.string(), before.string());
        const MutableAttributedString after = textWithOnlyQuillmarkAttributes(setup.storage);
        EXPECT_TRUE(after.isEqualToAttributedString(before)) << firstDifference(after, before);
        // A command made of several edits has to group them. If breaking the line and styling the
        // new one were registered apart, one undo would take back just the later edit and
        // canUndo() would stay true.
        EXPECT_FALSE(setup.editor.undoManager.canUndo()) << "more than one undo step";

        // Redo has to arrive at the same string and line shapes as the first run, which shows that
        // the undo registered its own inverse.
        setup.editor.undoManager.redo();
        EXPECT_EQ(setup.storage.string(), c.expectedString);
        EXPECT_EQ(lineShapes(setup.mutator), c.expectedLines);
    }
}

// Covers calls that reach a command but find nothing to do. The text is seven characters long,
// with its only newline at 3, and the forward delete calls each miss one condition for joining
// lines.
TEST(QMEditorRichContentMutatorCommandsTest, commandsThatChangeNothingLeaveNoUndoStep)
{
    RichMutatorSetup setup(TextBuilder().styled("One\n", styleWith(1)).text("Two").build());
    // The second argument decides whether headers count as block style. With false the header on
    // the first line is left alone and the result is false; the table above passes true for header
    // lines and gets true back.
    EXPECT_FALSE(setup.mutator.removeBlockStyle(TextRange(0, 7), false));
    setup.mutator.handleForwardDeleteAtBeginningOfTextIfNeeded(TextRange(3, 1)); // not a caret
    setup.mutator.handleForwardDeleteAtBeginningOfTextIfNeeded(TextRange(1, 0)); // not a newline
    setup.mutator.handleForwardDeleteAtBeginningOfTextIfNeeded(TextRange(7, 0)); // the text end
    EXPECT_EQ(setup.storage.string(), QStringLiteral("One\nTwo"));
    EXPECT_EQ(lineShapes(setup.mutator), (std::vector<LineShape> { kHeader1, kPlain }));
    EXPECT_EQ(setup.editor.undoManager.undoActionName(), QString());

    // A newline inside a placeholder is not deleted.
    const auto photo = editortest::makeContent(QStringLiteral("p.jpg"));
    // The placeholder takes three characters, a newline, the object and another newline, so the
    // text is 1 + 3 + 1 = 5 long. The caret at 1 is right in front of the placeholder's first
    // newline; joining the lines there would leave 4 characters and pull the object onto the line
    // of "A".
    RichMutatorSetup placed(TextBuilder().text("A").placeholder(photo).text("B").build());
    placed.mutator.handleForwardDeleteAtBeginningOfTextIfNeeded(TextRange(1, 0));
    EXPECT_EQ(placed.storage.length(), 5);
}

// The style passed in serves to find the line: the command looks for the line carrying its
// identifier and changes the state there. "Plain\n" fills 0 to 5, so the task line starts at 6.
TEST(QMEditorRichContentMutatorCommandsTest, checkboxClickIsOneCheckmarkStep)
{
    const auto task = styleWith(0, QMTextLineListStyleChecked, 1);
    RichMutatorSetup setup(TextBuilder().text("Plain\n").styled("Task\n", task).text("After").build());
    const MutableAttributedString before = textWithOnlyQuillmarkAttributes(setup.storage);

    // Already in the requested state: nothing happens.
    setup.mutator.changeCheckboxState(false, task);
    EXPECT_TRUE(textWithOnlyQuillmarkAttributes(setup.storage).isEqualToAttributedString(before));
    EXPECT_EQ(setup.editor.undoManager.undoActionName(), QString());
    // Starts the next part from an empty stack, so that the canUndo() check after the undo speaks
    // for the checkmark step alone.
    setup.editor.undoManager.removeAllActions();

    setup.mutator.changeCheckboxState(true, task);
    const LineStyleRef checked = setup.styleAt(6);
    ASSERT_TRUE(checked);
    EXPECT_TRUE(checked->isChecked());
    // The identifier has to outlive the change of state. A caller still holding the old style
    // could not reach the line again if checking it gave the line a new identity.
    EXPECT_EQ(checked->identifier(), task->identifier());
    EXPECT_EQ(setup.editor.undoManager.undoActionName(), QStringLiteral("Checkmark"));
    setup.editor.undoManager.undo();
    EXPECT_TRUE(textWithOnlyQuillmarkAttributes(setup.storage).isEqualToAttributedString(before));
    EXPECT_FALSE(setup.editor.undoManager.canUndo());

    // A style whose identifier is in no line changes nothing.
    setup.mutator.changeCheckboxState(true, styleWith(0, QMTextLineListStyleChecked, 1));
    EXPECT_TRUE(textWithOnlyQuillmarkAttributes(setup.storage).isEqualToAttributedString(before));
    EXPECT_EQ(setup.editor.undoManager.undoActionName(), QString());
}

// One row of the markdown table. The expected words are given as text, not as ranges, and the test
// looks them up in the result, so a row needs no offsets.
struct MarkdownInsertionCase {
    const char* name;
    QString markdown;
    QString expectedString; // after the "Notes\n" line
    QString boldWords; // empty: no bold run
    QString linkWord; // empty: no link
    QString linkTarget;
    std::vector<LineShape> expectedLines; // of the inserted lines
};

// Inserts at the end of a text that already has a line, so each row also shows that the line above
// keeps its text and gains no bold.
TEST(QMEditorRichContentMutatorCommandsTest, markdownGoesInRenderedWithTheCaretAfterIt)
{
    const QList<MarkdownInsertionCase> cases = {
        { "bold and a link", QStringLiteral("**bold words** and a [link](https://example.com) here"),
            QStringLiteral("bold words and a link here"), QStringLiteral("bold words"), QStringLiteral("link"),
            QStringLiteral("https://example.com"), { kPlain } },
        { "a bulleted list", QStringLiteral("- eggs\n- flour"), QStringLiteral("eggs\nflour"), {}, {}, {},
            { kBullet, kBullet } },
        { "a header", QStringLiteral("# Market day"), QStringLiteral("Market day"), {}, {}, {}, { kHeader1 } },
        { "a short plain line is no title", QStringLiteral("Short"), QStringLiteral("Short"), {}, {}, {}, { kPlain } },
    };
    for (const MarkdownInsertionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString above = QStringLiteral("Notes\n");
        RichMutatorSetup setup(TextBuilder().text("Notes\n").build());
        // The caret is at 6, the start of the empty line after "Notes\n". For the list row the ten
        // characters "eggs\nflour" go in there and the caret ends at 16.
        setup.mutator.replaceContentInWithMarkdownString(TextRange(above.size(), 0), c.markdown);
        const QString text = setup.storage.string();
        EXPECT_EQ(text, above + c.expectedString);
        EXPECT_EQ(setup.editor.selection, TextRange(text.size(), 0)) << "the caret follows the insertion";
        // -1 marks a row without bold, which makes inBold false at each position below.
        const qsizetype bold = c.boldWords.isEmpty() ? -1 : text.indexOf(c.boldWords);
        for (qsizetype i = above.size(); i < text.size(); ++i) {
            // Checking each character catches bold that is missing as well as bold that spreads.
            // In the first row "bold words" is ten characters long and starts at 6, so 6 to 15
            // must be bold and 16 onwards must not.
            const bool inBold = bold >= 0 && i >= bold && i < bold + c.boldWords.size();
            EXPECT_EQ(setup.storage.attribute(QMTextAttributes::bold(), i).toBool(), inBold) << "at " << i;
        }
        if (!c.linkWord.isEmpty()) {
            const qsizetype link = text.indexOf(c.linkWord, above.size());
            EXPECT_EQ(setup.storage.attribute(QMTextAttributes::linkURL(), link).toUrl(), QUrl(c.linkTarget));
            // The character in front of the link word has no link, so the link starts exactly at
            // the word.
            EXPECT_FALSE(setup.storage.attribute(QMTextAttributes::linkURL(), link - 1).isValid());
        } else {
            EXPECT_FALSE(setup.storage.containsAttribute(QMTextAttributes::linkURL()));
        }
        std::vector<LineShape> lines = lineShapes(setup.mutator);
        ASSERT_FALSE(lines.empty());
        // Drops the shape of the "Notes" line, leaving the inserted lines. Erasing from an empty
        // vector is undefined, hence the assertion before it.
        lines.erase(lines.begin());
        EXPECT_EQ(lines, c.expectedLines);
    }

    // Empty markdown leaves the text as it was.
    RichMutatorSetup setup(TextBuilder().text("ab").build());
    // The range covers the "b", so this is a selection and not a caret: empty markdown does not
    // delete what is selected.
    setup.mutator.replaceContentInWithMarkdownString(TextRange(1, 1), QString());
    EXPECT_EQ(setup.storage.string(), QStringLiteral("ab"));
}

// The newline at 2 never holds bold itself, so a toggle that asked for bold on each character
// would find the range incomplete and could not switch it off again.
TEST(QMEditorRichContentMutatorCommandsTest, boldAcrossANewlineTogglesOnThenOff)
{
    RichMutatorSetup setup(TextBuilder().text("ab\ncd").build());
    const QString& bold = QMTextAttributes::bold();
    setup.mutator.toggleBold(TextRange(0, 5));
    for (qsizetype i : { 0, 1, 3, 4 })
        EXPECT_TRUE(setup.storage.attribute(bold, i).toBool()) << i;
    // The text repair keeps inline styling off line breaks; the runs on
    // either side still count as one bold run.
    EXPECT_FALSE(setup.storage.attribute(bold, 2).toBool());
    // Read character by character, bold covers 0 to 1 and 3 to 4. attributeRanges() bridges the
    // line break between them and reports one run of five.
    const auto runs = setup.mutator.attributeRanges<bool>(bold, TextRange(0, 5));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs.front().range, TextRange(0, 5));

    // Because the range counts as bold throughout, this toggle removes the attribute instead of
    // adding it again.
    setup.mutator.toggleBold(TextRange(0, 5));
    EXPECT_FALSE(setup.storage.containsAttribute(bold));

    // Half bold: the second toggle makes the whole range bold.
    setup.mutator.toggleBold(TextRange(0, 2));
    setup.mutator.toggleBold(TextRange(0, 5));
    for (qsizetype i : { 0, 1, 3, 4 })
        EXPECT_TRUE(setup.storage.attribute(bold, i).toBool()) << i;
}

// With no selection there is no text to restyle, so the toggle is kept in the storage's typing
// attributes and the string stays the same.
TEST(QMEditorRichContentMutatorCommandsTest, caretTogglesTheTypingAttributes)
{
    RichMutatorSetup setup(TextBuilder().text("ab", { { QMTextAttributes::italic(), true } }).text("cd").build());
    const QString& italic = QMTextAttributes::italic();
    QMRichTextStorage& storage = setup.storage;
    struct Case {
        qsizetype caret;
        bool on;
    };
    // The character before the caret decides, not the typing attributes.
    const Case cases[] = { { 0, true }, { 2, false }, { 1, false }, { 4, true }, { 3, true } };
    for (const Case& c : cases) {
        setup.mutator.toggleItalic(TextRange(c.caret, 0));
        EXPECT_EQ(storage.additionalTypingAttributes().contains(italic), c.on) << c.caret;
        // Turning italic off is recorded as a removal of its own, and the attribute is in exactly
        // one of the two sets after each toggle.
        EXPECT_EQ(storage.explicitlyRemovedTypingAttributes().contains(italic), !c.on) << c.caret;
    }
    EXPECT_EQ(storage.string(), QStringLiteral("abcd"));
}

// "Title\n" takes 0 to 5 and "bold" 6 to 9, so the photo's three characters start at 10 and its
// object is at 11.
TEST(QMEditorRichContentMutatorCommandsTest, removeAllStylingKeepsASelectedPhoto)
{
    const auto photo = editortest::makeContent(QStringLiteral("photo.jpg"));
    RichMutatorSetup setup(TextBuilder()
                               .styled("Title\n", styleWith(1))
                               .text("bold", { { QMTextAttributes::bold(), true } })
                               .placeholder(photo, true, true, true)
                               .text("after")
                               .build());
    const qsizetype length = setup.storage.length();
    ASSERT_EQ(setup.storage.analyzer().rangeOfEmbeddedContent(photo), TextRange(10, 3));

    setup.mutator.removeAllStyling(TextRange(0, length));
    EXPECT_EQ(setup.storage.analyzer().rangeOfEmbeddedContent(photo), TextRange(10, 3));
    // The attributes that hold the placeholder together have to survive as well as its characters,
    // though the header and the bold in the same range are removed.
    EXPECT_TRUE(setup.storage.attribute(QMTextAttributes::atomicUnit(), 11).isValid());
    EXPECT_TRUE(setup.storage.attribute(QMTextAttributes::protectedContent(), 11).isValid());
    EXPECT_FALSE(setup.storage.containsAttribute(QMTextAttributes::bold()));
    EXPECT_EQ(lineShapes(setup.mutator)[0], kPlain);
    // The text typed next must not take up the styling that was just removed, so the storage is
    // also switched to plain typing attributes.
    EXPECT_TRUE(setup.storage.usePlainTextForTypingAttributes());
}

} // namespace
