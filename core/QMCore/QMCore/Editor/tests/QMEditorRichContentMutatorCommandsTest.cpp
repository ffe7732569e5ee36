/*
 * Runs the styling, list, indentation and checkbox commands of a rich content mutator on short
 * texts and checks the string, line styles, selection, typing attributes and undo stack they
 * leave. RichMutatorSetup joins a storage, a mutator and a fake editor, settles the text and
 * empties the undo stack before a test issues its first command. Many tests are tables whose rows
 * each get a fresh setup. Line styles are reduced to LineShape before comparison, because
 * identifiers are generated anew for each style and could not be written into a table.
 */
#include "QMCore/Editor/QMEditorRichContentMutator.h"

#include "QMCore/Editor/QMRichTextStorage.h"
#include "QMCore/ModelExtensions/QMUndoRegistration.h"
#include "QMEditorTextFixture.h"

#include <gtest/gtest.h>

using editortest::TextBuilder;
using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextRange;
using LineStyleRef = QMEditorRichContentMutator::LineStyleRef;
using MutableLineStyleRef = QMEditorRichContentMutator::MutableLineStyleRef;

namespace {

// The editor view as the mutator sees it: an undo manager, a selection,
// counted change reports and redraws.
class RichMutatorFakeEditor : public QMEditorContentMutatorDelegate {
public:
    platform::ManagedObjectContext* context() const override { return nullptr; }
    QMUndoManager* undoManagerForEditorContent() const override { return &undoManager; }
    TextRange selectedRange() const override { return selection; }
    // The mutator's selection changes land in the field that selectedRange() reads back, so tests
    // can check where a command left the caret.
    void updateSelectionToRange(TextRange range) override { selection = range; }
    void editorContentDidChange() override { ++contentChanges; }
    void redrawTextView() override { ++redraws; }

    // Mutable because the const accessor above has to hand out a non-const pointer to it.
    mutable QMUndoManager undoManager;
    TextRange selection {0, 0};
    int contentChanges = 0;
    int redraws = 0;
};

// A rich storage with a mutator attached to a fake editor; the text is
// fixed and styled once, so undo can be compared with it exactly.
struct RichMutatorSetup {
    explicit RichMutatorSetup(const AttributedString& text)
        : storage(text)
        , mutator(storage, &editor)
    {
        // The mutator is attached before the revalidation, so the repair and styling of the
        // starting text run with it in place.
        storage.setMutator(&mutator);
        storage.setNeedsRevalidation();
        storage.revalidateIfNeeded();
        // Drops whatever the revalidation may have registered, so that the first undo step a test
        // sees comes from its own command.
        editor.undoManager.removeAllActions();
    }
    // The storage is declared before the mutator and therefore destroyed after it; detaching here
    // keeps the storage from holding a pointer to a dead mutator.
    ~RichMutatorSetup() { storage.setMutator(nullptr); }

    LineStyleRef styleAt(qsizetype location) const { return storage.analyzer().lineStyleAtLocation(location); }

    // Declaration order matters: the mutator is built last from the storage and the editor's
    // address, and is destroyed first.
    RichMutatorFakeEditor editor;
    QMRichTextStorage storage;
    QMEditorRichContentMutator mutator;
};

// Numbered styles start at number 1 and others carry 0. Each call generates a new identifier, so
// two lines styled by two calls are separate items even when they look alike.
LineStyleRef styleWith(qint64 header, QMTextLineListStyle list = QMTextLineListStyleNone, qint64 indent = 0,
                       bool checked = false, bool quoted = false, bool code = false)
{
    return QMTextLineStyle::createWithHeaderLevel(header, list, list == QMTextLineListStyleNumbered ? 1 : 0, checked,
                                                  quoted, code, indent, QMTextLineStyle::generateIdentifier());
}

// What a line's style says, for tables: header level, list style, indent.
struct LineShape {
    // The tables fill these fields by position: {2} is a level-2 header, and {0,
    // QMTextLineListStyleBullet, 1} a bullet at indent 1. Reordering the three bools would still
    // compile but change what the rows mean. The list number and the identifier are left out, so
    // tests that depend on them read the style itself.
    qint64 header = 0;
    QMTextLineListStyle list = QMTextLineListStyleNone;
    qint64 indent = 0;
    bool quoted = false;
    bool code = false;
    bool checked = false;

    bool operator==(const LineShape& other) const
    {
        return header == other.header && list == other.list && indent == other.indent && quoted == other.quoted
            && code == other.code && checked == other.checked;
    }
};

// Lets a failed EXPECT_EQ on shapes print readable values; flags appear only when set, so a plain
// line prints as "{h0 list0 indent0}".
std::ostream& operator<<(std::ostream& out, const LineShape& shape)
{
    return out << "{h" << shape.header << " list" << shape.list << " indent" << shape.indent
               << (shape.quoted ? " quoted" : "") << (shape.code ? " code" : "") << (shape.checked ? " checked" : "")
               << "}";
}

LineShape shapeOf(const LineStyleRef& style)
{
    // A line without a style gets the same shape as one with an all-default style. Where that
    // difference matters, a test must check the pointer first.
    if (!style)
        return {};
    return {style->headerLevel(), style->listStyle(), style->indentLevel(), style->isQuoted(), style->isCodeBlock(),
            style->isChecked()};
}

// The shapes of the lines of the storage, in order.
std::vector<LineShape> lineShapes(const QMEditorRichContentMutator& mutator)
{
    std::vector<LineShape> shapes;
    // One shape is collected per line. An empty last line adds none: "a\nz" gives two shapes, and
    // "P\na\nb\n" gives three rather than four.
    mutator.enumerateLineStyles(TextRange(0, mutator.textStorage().length()),
                                [&](const LineStyleRef& style, const LineStyleRef&, const LineStyleRef&, TextRange) {
        shapes.push_back(shapeOf(style));
        return LineStyleResult::proceed;
    });
    return shapes;
}

// Where two texts first differ, for failure messages.
std::string firstDifference(const platform::AttributedString& actual, const platform::AttributedString& expected)
{
    // This must come first: equal strings have equal lengths, which lets the loop below index both
    // texts with the same position.
    if (actual.string() != expected.string())
        return "strings differ";
    for (qsizetype i = 0; i < actual.length(); ++i) {
        const platform::TextAttributes& a = actual.attributesAt(i);
        const platform::TextAttributes& b = expected.attributesAt(i);
        if (platform::textAttributesEqual(a, b))
            continue;
        QStringList keys;
        // The keys of both sides are joined so that an attribute present on only one side is
        // reported too. A key found on both sides comes up twice, and the contains() test keeps it
        // from being listed twice.
        for (const QString& key : a.keys() + b.keys()) {
            if (!platform::attributeValuesEqual(a.value(key), b.value(key)) && !keys.contains(key))
                keys.append(key);
        }
        return "attributes differ at " + std::to_string(i) + ": " + keys.join(QStringLiteral(", ")).toStdString();
    }
    // An empty result means that no difference was found.
    return {};
}

const LineShape kPlain {};
const LineShape kHeader1 {1};
// Indent 1 and not 0, because that is the level applyList gives a line that was plain.
const LineShape kBullet {0, QMTextLineListStyleBullet, 1};

struct BlockCommandCase {
    const char* name;
    // A function rather than a finished text, so that each setup builds its own copy with newly
    // generated identifiers.
    std::function<MutableAttributedString()> text;
    std::function<void(QMEditorRichContentMutator&)> command;
    QString expectedString;
    std::vector<LineShape> expectedLines;
    // The name the undo manager shows for the step; empty for commands that set none.
    QString actionName;
};

// Each row runs one command, undoes it once and redoes it. An empty undo stack after the single
// undo shows that the command was grouped as one step, even where it changed several lines or both
// the string and the styles.
TEST(QMEditorRichContentMutatorCommandsTest, eachBlockCommandIsOneNamedUndoStepBackToTheExactText)
{
    // The offsets used by the rows: "One" starts at 0, "Two" at 4 and "Three" at 8, with newlines
    // at 3 and 7. Range (0, 7) thus touches the first two lines, and (4, 0) is a caret at the
    // start of the second.
    const auto plain = [] { return TextBuilder().text("One\nTwo\nThree").build(); };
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
    const QString noName;
    // A command acts on whole lines even when its range covers part of one: (0, 5) ends after the
    // "T" of "Two", yet both lines become quotes or bullets. toggleCodeBlock also looks at where
    // the range starts: at 4, a line start, the string stays as it is, while at 5 "Two" is broken
    // into "T" and "wo" and only "wo" becomes code.
    const BlockCommandCase cases[] = {
        {"toggleHeader1 on plain lines", plain, [](auto& m) { m.toggleHeader1(TextRange(0, 7)); }, three,
         {kHeader1, kHeader1, kPlain}, QStringLiteral("Toggle Header")},
        {"toggleHeader1 on header lines", headed, [](auto& m) { m.toggleHeader1(TextRange(0, 7)); }, three,
         {kPlain, kPlain, kPlain}, QStringLiteral("Toggle Header")},
        {"setHeaderLevel 2", plain, [](auto& m) { m.setHeaderLevel(2, TextRange(4, 0)); }, three,
         {kPlain, {2}, kPlain}, QStringLiteral("H++ Styling")},
        {"increaseHeaderLevel", headed, [](auto& m) { m.increaseHeaderLevel(TextRange(0, 1), 6); }, three,
         {{2}, kHeader1, kPlain}, QStringLiteral("H++ Styling")},
        {"toggleQuotes", plain, [](auto& m) { m.toggleQuotes(TextRange(0, 5)); }, three,
         {{0, QMTextLineListStyleNone, 1, true}, {0, QMTextLineListStyleNone, 1, true}, kPlain}, noName},
        {"toggleCodeBlock at a line start", plain, [](auto& m) { m.toggleCodeBlock(TextRange(4, 2)); }, three,
         {kPlain, {0, QMTextLineListStyleNone, 0, false, true}, kPlain}, noName},
        {"toggleCodeBlock inside a line breaks it", plain, [](auto& m) { m.toggleCodeBlock(TextRange(5, 0)); },
         QStringLiteral("One\nT\nwo\nThree"), {kPlain, kPlain, {0, QMTextLineListStyleNone, 0, false, true}, kPlain},
         noName},
        {"applyList on plain lines", plain, [](auto& m) { m.applyList(TextRange(0, 5)); }, three,
         {kBullet, kBullet, kPlain}, noName},
        {"applyList on bullets removes them", bulleted, [](auto& m) { m.applyList(TextRange(0, 5)); }, three,
         {kPlain, kPlain, kPlain}, noName},
        {"applyTask", plain, [](auto& m) { m.applyTask(TextRange(8, 5)); }, three,
         {kPlain, kPlain, {0, QMTextLineListStyleChecked, 1}}, noName},
        {"applyListStyle numbered over a bullet", bulleted,
         [](auto& m) { m.applyListStyle(QMTextLineListStyleNumbered, TextRange(0, 1)); }, three,
         {{0, QMTextLineListStyleNumbered, 1}, kBullet, kPlain}, noName},
        {"removeBlockStyle with headers", headed,
         [](auto& m) { EXPECT_TRUE(m.removeBlockStyle(TextRange(0, 7), true)); }, three, {kPlain, kPlain, kPlain},
         noName},
        {"removeAllStyling", headed, [](auto& m) { m.removeAllStyling(TextRange(0, 4)); }, three,
         {kPlain, kHeader1, kPlain}, QStringLiteral("Remove Formatting")},
        {"increaseIndent on plain lines", plain, [](auto& m) { m.increaseIndent(TextRange(0, 5)); },
         QStringLiteral("\tOne\n\tTwo\nThree"), {kPlain, kPlain, kPlain}, noName},
        {"toggleBold", plain, [](auto& m) { m.toggleBold(TextRange(0, 3)); }, three, {kPlain, kPlain, kPlain},
         QStringLiteral("Bold")},
        {"handleForwardDeleteAtBeginningOfTextIfNeeded", plain,
         [](auto& m) { m.handleForwardDeleteAtBeginningOfTextIfNeeded(TextRange(3, 0)); },
         QStringLiteral("OneTwo\nThree"), {kPlain, kPlain}, noName},
        {"decreaseIndent removes a tab", [] { return TextBuilder().text("\tOne\nTwo").build(); },
         [](auto& m) { m.decreaseIndent(TextRange(1, 0)); }, QStringLiteral("One\nTwo"), {kPlain, kPlain}, noName},
        {"decreaseIndent makes a level-1 bullet plain", bulleted,
         [](auto& m) { m.decreaseIndent(TextRange(0, 0)); }, three, {kPlain, kBullet, kPlain}, noName},
    };
    for (const BlockCommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        RichMutatorSetup setup(c.text());
        // The entry's own attributes; fonts and paragraph styles are the
        // stylist's, derived from them.
        const MutableAttributedString before = textWithOnlyQuillmarkAttributes(setup.storage);
        // The undo checks below mean something only if the stack is empty before the command.
        ASSERT_FALSE(setup.editor.undoManager.canUndo());

        c.command(setup.mutator);
        EXPECT_EQ(setup.storage.string(), c.expectedString);
        EXPECT_EQ(lineShapes(setup.mutator), c.expectedLines);
        // Fatal on failure, since the undo and redo steps below need an action to work on.
        ASSERT_TRUE(setup.editor.undoManager.canUndo());
        EXPECT_EQ(setup.editor.undoManager.undoActionName(), c.actionName);

        setup.editor.undoManager.undo();
        EXPECT_EQ(setup.storage.string(), before.string());
        const MutableAttributedString after = textWithOnlyQuillmarkAttributes(setup.storage);
        // Compares the full attributes and not the shapes, so a style that came back with another
        // identifier or list number fails here as well.
        EXPECT_TRUE(after.isEqualToAttributedString(before)) << firstDifference(after, before);
        EXPECT_FALSE(setup.editor.undoManager.canUndo()) << "more than one undo step";

        // Redo is checked by string and shapes, which must match the state right after the
        // command.
        setup.editor.undoManager.redo();
        EXPECT_EQ(setup.storage.string(), c.expectedString);
        EXPECT_EQ(lineShapes(setup.mutator), c.expectedLines);
    }
}

TEST(QMEditorRichContentMutatorCommandsTest, commandsThatChangeNothingLeaveNoUndoStep)
{
    RichMutatorSetup setup(TextBuilder().styled("One\n", styleWith(1)).text("Two").build());
    // The false flag leaves headers alone, and the only styled line is a header, so there is
    // nothing to remove and the call returns false. The table above passes true for header lines
    // and gets true back.
    EXPECT_FALSE(setup.mutator.removeBlockStyle(TextRange(0, 7), false));
    setup.mutator.handleForwardDeleteAtBeginningOfTextIfNeeded(TextRange(3, 1)); // not a caret
    setup.mutator.handleForwardDeleteAtBeginningOfTextIfNeeded(TextRange(1, 0)); // not a newline
    setup.mutator.handleForwardDeleteAtBeginningOfTextIfNeeded(TextRange(7, 0)); // the text end
    EXPECT_EQ(setup.storage.string(), QStringLiteral("One\nTwo"));
    EXPECT_EQ(lineShapes(setup.mutator), (std::vector<LineShape> {kHeader1, kPlain}));
    EXPECT_EQ(setup.editor.undoManager.undoActionName(), QString());

    // A newline inside a placeholder is not deleted.
    const auto photo = editortest::makeContent(QStringLiteral("p.jpg"));
    // The placeholder takes three characters, so the text is "A", offsets 1 to 3, then "B". The
    // caret at 1 stands before the placeholder's first character.
    RichMutatorSetup placed(TextBuilder().text("A").placeholder(photo).text("B").build());
    placed.mutator.handleForwardDeleteAtBeginningOfTextIfNeeded(TextRange(1, 0));
    // 1 + 3 + 1 characters: the placeholder is still whole.
    EXPECT_EQ(placed.storage.length(), 5);
}

TEST(QMEditorRichContentMutatorCommandsTest, checkboxClickIsOneCheckmarkStep)
{
    // The style is kept in a variable because changeCheckboxState finds its line by the style's
    // identifier; a second styleWith call would describe another item.
    const auto task = styleWith(0, QMTextLineListStyleChecked, 1);
    RichMutatorSetup setup(TextBuilder().text("Plain\n").styled("Task\n", task).text("After").build());
    const MutableAttributedString before = textWithOnlyQuillmarkAttributes(setup.storage);

    // Already in the requested state: nothing happens.
    setup.mutator.changeCheckboxState(false, task);
    EXPECT_TRUE(textWithOnlyQuillmarkAttributes(setup.storage).isEqualToAttributedString(before));
    EXPECT_EQ(setup.editor.undoManager.undoActionName(), QString());
    // Clears the stack so that the canUndo() check after the undo below counts only the step of
    // the real change.
    setup.editor.undoManager.removeAllActions();

    setup.mutator.changeCheckboxState(true, task);
    // "Plain\n" is six characters long, so the task line starts at 6.
    const LineStyleRef checked = setup.styleAt(6);
    ASSERT_TRUE(checked);
    EXPECT_TRUE(checked->isChecked());
    // The identifier survives the change, so the line can still be found by the style the caller
    // holds.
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

TEST(QMEditorRichContentMutatorCommandsTest, markdownGoesInAsPlainTextWithTheCaretAfterIt)
{
    RichMutatorSetup setup(TextBuilder().text("ab").build());
    // Three characters go in at 1, so the caret ends at 1 + 3 = 4. The "#" stays a character and
    // makes no header.
    setup.mutator.replaceContentInWithMarkdownString(TextRange(1, 0), QStringLiteral("# x"));
    EXPECT_EQ(setup.storage.string(), QStringLiteral("a# xb"));
    EXPECT_EQ(setup.editor.selection, TextRange(4, 0));
}

TEST(QMEditorRichContentMutatorCommandsTest, boldAcrossANewlineTogglesOnThenOff)
{
    // The newline is at offset 2, which is why the loops below visit 0, 1, 3 and 4.
    RichMutatorSetup setup(TextBuilder().text("ab\ncd").build());
    const QString& bold = QMTextAttributes::bold();
    setup.mutator.toggleBold(TextRange(0, 5));
    for (qsizetype i : {0, 1, 3, 4})
        EXPECT_TRUE(setup.storage.attribute(bold, i).toBool()) << i;
    // The text repair keeps inline styling off line breaks; the runs on
    // either side still count as one bold run.
    EXPECT_FALSE(setup.storage.attribute(bold, 2).toBool());
    // The two runs (0, 2) and (3, 2) are reported as one range of five. The next toggle relies on
    // this: if the unstyled newline counted as a gap, the text would look half bold and be made
    // bold again instead of plain.
    const auto runs = setup.mutator.attributeRanges<bool>(bold, TextRange(0, 5));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs.front().range, TextRange(0, 5));

    setup.mutator.toggleBold(TextRange(0, 5));
    EXPECT_FALSE(setup.storage.containsAttribute(bold));

    // Half bold: the second toggle makes the whole range bold.
    setup.mutator.toggleBold(TextRange(0, 2));
    setup.mutator.toggleBold(TextRange(0, 5));
    for (qsizetype i : {0, 1, 3, 4})
        EXPECT_TRUE(setup.storage.attribute(bold, i).toBool()) << i;
}

TEST(QMEditorRichContentMutatorCommandsTest, caretTogglesTheTypingAttributes)
{
    // Offsets 0 and 1 are italic, 2 and 3 are not.
    RichMutatorSetup setup(TextBuilder().text("ab", {{QMTextAttributes::italic(), true}}).text("cd").build());
    const QString& italic = QMTextAttributes::italic();
    QMRichTextStorage& storage = setup.storage;
    struct Case {
        qsizetype caret;
        bool on;
    };
    // The character before the caret decides, not the typing attributes.
    const Case cases[] = {{0, true}, {2, false}, {1, false}, {4, true}, {3, true}};
    for (const Case& c : cases) {
        setup.mutator.toggleItalic(TextRange(c.caret, 0));
        // The two sets are exclusive: italic is either added for the next typed text or recorded
        // as explicitly removed, never both or neither.
        EXPECT_EQ(storage.additionalTypingAttributes().contains(italic), c.on) << c.caret;
        EXPECT_EQ(storage.explicitlyRemovedTypingAttributes().contains(italic), !c.on) << c.caret;
    }
    EXPECT_EQ(storage.string(), QStringLiteral("abcd"));
}

TEST(QMEditorRichContentMutatorCommandsTest, removeAllStylingKeepsASelectedPhoto)
{
    const auto photo = editortest::makeContent(QStringLiteral("photo.jpg"));
    RichMutatorSetup setup(TextBuilder()
                               .styled("Title\n", styleWith(1))
                               .text("bold", {{QMTextAttributes::bold(), true}})
                               .placeholder(photo, true, true, true)
                               .text("after")
                               .build());
    const qsizetype length = setup.storage.length();
    // "Title\n" is 6 characters and "bold" 4, so the photo's three characters start at 10.
    ASSERT_EQ(setup.storage.analyzer().rangeOfEmbeddedContent(photo), TextRange(10, 3));

    setup.mutator.removeAllStyling(TextRange(0, length));
    EXPECT_EQ(setup.storage.analyzer().rangeOfEmbeddedContent(photo), TextRange(10, 3));
    // Offset 11 is the placeholder's middle character. Its atomic and protected marks belong to
    // the photo and are not styling, so they must outlast the command.
    EXPECT_TRUE(setup.storage.attribute(QMTextAttributes::atomicUnit(), 11).isValid());
    EXPECT_TRUE(setup.storage.attribute(QMTextAttributes::protectedContent(), 11).isValid());
    EXPECT_FALSE(setup.storage.containsAttribute(QMTextAttributes::bold()));
    EXPECT_EQ(lineShapes(setup.mutator)[0], kPlain);
    EXPECT_TRUE(setup.storage.usePlainTextForTypingAttributes());
}

struct EmptyLastLineCase {
    const char* name;
    std::function<void(QMEditorRichContentMutator&, TextRange)> command;
    std::optional<LineShape> typingStyle; // none: the typing attributes keep no line style
};

// In "abc\n" the caret at 4 stands on a line with no characters, so there is nothing to store a
// line style on. The commands put the style in the typing attributes instead, and the string must
// not change.
TEST(QMEditorRichContentMutatorCommandsTest, caretOnTheEmptyLastLineStylesTheTypingAttributes)
{
    const EmptyLastLineCase cases[] = {
        {"applyList", [](auto& m, TextRange r) { m.applyList(r); }, kBullet},
        {"applyTask", [](auto& m, TextRange r) { m.applyTask(r); }, LineShape {0, QMTextLineListStyleChecked, 1}},
        {"header level", [](auto& m, TextRange r) { m.setHeaderLevelInRange(r, 3); }, LineShape {3}},
        {"toggleHeader1", [](auto& m, TextRange r) { m.toggleHeader1(r); }, kHeader1},
        {"removeBlockStyle", [](auto& m, TextRange r) { m.removeBlockStyle(r, true); }, std::nullopt},
        {"numbered", [](auto& m, TextRange r) { m.applyNumberedListInRange(r, 4); },
         LineShape {0, QMTextLineListStyleNumbered, 1}},
    };
    for (const EmptyLastLineCase& c : cases) {
        SCOPED_TRACE(c.name);
        RichMutatorSetup setup(TextBuilder().text("abc\n").build());
        c.command(setup.mutator, TextRange(4, 0));
        EXPECT_EQ(setup.storage.string(), QStringLiteral("abc\n"));
        // The style is read from the typing attributes, as the storage has no character at 4 to
        // ask.
        const LineStyleRef typing =
            lineStyleIn(setup.storage.additionalTypingAttributes().value(QMTextAttributes::lineStyle()));
        if (c.typingStyle) {
            // Checked before the shape, because shapeOf would turn a missing style into a plain
            // line. The shape has no list number, so the numbered row checks only list style and
            // indent.
            ASSERT_TRUE(typing);
            EXPECT_EQ(shapeOf(typing), *c.typingStyle);
        } else {
            EXPECT_FALSE(typing);
        }
    }

    // A rule starts from a fresh style: a header replaces the list that the
    // typing attributes held.
    RichMutatorSetup setup(TextBuilder().text("abc\n").build());
    setup.mutator.applyList(TextRange(4, 0));
    setup.mutator.setHeaderLevelInRange(TextRange(4, 0), 2);
    // If the header had been added to the earlier bullet style, the shape would still show the
    // bullet and indent 1.
    EXPECT_EQ(shapeOf(lineStyleIn(setup.storage.additionalTypingAttributes().value(QMTextAttributes::lineStyle()))),
              LineShape {2});

    // The caret at the end of a non-empty last line styles that line.
    RichMutatorSetup last(TextBuilder().text("abc\ndef").build());
    // Offset 7 is the text length, but the last line has characters, so the bullet is stored on
    // "def" itself and not in the typing attributes.
    last.mutator.applyList(TextRange(7, 0));
    EXPECT_EQ(lineShapes(last.mutator), (std::vector<LineShape> {kPlain, kBullet}));
}

TEST(QMEditorRichContentMutatorCommandsTest, togglesAtTheEndOfTheTextStyleTheCaretsLine)
{
    // The caret after the last character: the last line gets the format.
    RichMutatorSetup quote(TextBuilder().text("abc\ndef").build());
    // Unlike the header below, a quote also ends the last line with a newline. The caret stays at
    // 7, in front of that newline and so still on the quoted line.
    quote.mutator.toggleQuotes(TextRange(7, 0));
    EXPECT_EQ(quote.storage.string(), QStringLiteral("abc\ndef\n"));
    EXPECT_TRUE(shapeOf(quote.styleAt(4)).quoted);
    EXPECT_EQ(quote.editor.selection, TextRange(7, 0));

    RichMutatorSetup header(TextBuilder().text("abc\ndef").build());
    header.mutator.toggleHeader1(TextRange(7, 0));
    EXPECT_EQ(header.storage.string(), QStringLiteral("abc\ndef"));
    EXPECT_EQ(lineShapes(header.mutator), (std::vector<LineShape> {kPlain, kHeader1}));
    // The second toggle has to find the header from the same caret position at the text end to
    // take it off again.
    header.mutator.toggleHeader1(TextRange(7, 0));
    EXPECT_EQ(lineShapes(header.mutator), (std::vector<LineShape> {kPlain, kPlain}));
}

struct IndentCase {
    const char* name;
    std::function<MutableAttributedString()> text;
    TextRange range;
    // Chooses the command: true runs increaseIndent, false decreaseIndent.
    bool increase;
    QString expectedString;
    std::vector<LineShape> expectedLines;
};

TEST(QMEditorRichContentMutatorCommandsTest, indentationMovesListItemsAndTabsPlainLines)
{
    // Makes the styles for the input texts, while b1 to b3 are the shapes expected afterwards.
    const auto bullet = [](qint64 level) { return styleWith(0, QMTextLineListStyleBullet, level); };
    const LineShape b1 = kBullet;
    const LineShape b2 {0, QMTextLineListStyleBullet, 2};
    const LineShape b3 {0, QMTextLineListStyleBullet, 3};
    // An item may be at most one level below the line above, as that line stands after its own
    // change. In the first row "a" follows plain text and stays at 1, which allows "b" to go to 2.
    // In the second, "b" goes from 1 to 2, and "c" also moves by a single level to 2 although 3
    // would be allowed. Outdenting "a" from 2 to 1 takes the deeper "b" and "c" from 3 to 2 and
    // stops at "d", which was at the same level as "a".
    const IndentCase cases[] = {
        {"first item below plain text stays, the next ones go one deeper",
         [&] { return TextBuilder().text("P\n").styled("a\n", bullet(1)).styled("b\n", bullet(1)).build(); },
         TextRange(2, 4), true, QStringLiteral("P\na\nb\n"), {kPlain, b1, b2}},
        {"items below an item of their level all go deeper",
         [&] {
             return TextBuilder().styled("a\n", bullet(1)).styled("b\n", bullet(1)).styled("c\n", bullet(1)).build();
         },
         TextRange(2, 4), true, QStringLiteral("a\nb\nc\n"), {b1, b2, b2}},
        {"never more than one level below the line above",
         [&] { return TextBuilder().styled("a\n", bullet(1)).styled("b\n", bullet(2)).build(); }, TextRange(2, 1),
         true, QStringLiteral("a\nb\n"), {b1, b2}},
        {"plain lines get tabs, last first", [] { return TextBuilder().text("one\ntwo\nthree").build(); },
         TextRange(0, 9), true, QStringLiteral("\tone\n\ttwo\n\tthree"), {kPlain, kPlain, kPlain}},
        {"outdent takes the nested followers along",
         [&] {
             return TextBuilder()
                 .styled("a\n", bullet(2))
                 .styled("b\n", bullet(3))
                 .styled("c\n", bullet(3))
                 .styled("d\n", bullet(2))
                 .build();
         },
         TextRange(0, 0), false, QStringLiteral("a\nb\nc\nd\n"), {b1, b2, b2, b2}},
        {"outdent of a level-0 plain line removes one tab", [] { return TextBuilder().text("\t\tx\ny").build(); },
         TextRange(2, 0), false, QStringLiteral("\tx\ny"), {kPlain, kPlain}},
        {"outdent of a plain line without tab changes nothing", [] { return TextBuilder().text("x\ny").build(); },
         TextRange(0, 0), false, QStringLiteral("x\ny"), {kPlain, kPlain}},
        {"outdent of a level-1 item makes it plain",
         [&] { return TextBuilder().styled("a\n", bullet(1)).text("z").build(); }, TextRange(0, 0), false,
         QStringLiteral("a\nz"), {kPlain, kPlain}},
    };
    // Tabs go in from the last line to the first because each one shifts the text behind it: the
    // line starts 0, 4 and 8 stay valid when 8 is served first.
    for (const IndentCase& c : cases) {
        SCOPED_TRACE(c.name);
        RichMutatorSetup setup(c.text());
        if (c.increase)
            setup.mutator.increaseIndent(c.range);
        else
            setup.mutator.decreaseIndent(c.range);
        EXPECT_EQ(setup.storage.string(), c.expectedString);
        EXPECT_EQ(lineShapes(setup.mutator), c.expectedLines);
    }
    // The caret on the empty last line gets a tab and keeps its typing style.
    RichMutatorSetup caret(TextBuilder().text("abc\n").build());
    // With no list style in the typing attributes, the empty line is treated like a plain line.
    caret.mutator.increaseIndent(TextRange(4, 0));
    EXPECT_EQ(caret.storage.string(), QStringLiteral("abc\n\t"));
    EXPECT_FALSE(caret.storage.additionalTypingAttributes().contains(QMTextAttributes::lineStyle()));
}

TEST(QMEditorRichContentMutatorCommandsTest, siblingWalkRenumbersOneListLevel)
{
    // styleWith would number each item 1; the walk needs wrong numbers such as 5 and 9 to show
    // which lines were rewritten.
    const auto numbered = [](qint64 level, qint64 number) {
        return QMTextLineStyle::createWithHeaderLevel(0, QMTextLineListStyleNumbered, number, false, false, false,
                                                      level, QMTextLineStyle::generateIdentifier());
    };
    const auto text = [&] {
        return TextBuilder()
            .styled("one\n", numbered(1, 1))     // 0
            .styled("nested\n", numbered(2, 7))  // 4
            .styled("two\n", numbered(1, 5))     // 11
            .styled("three\n", numbered(1, 9))   // 15
            .styled("bullet\n", styleWith(0, QMTextLineListStyleBullet, 1)) // 21
            .styled("four\n", numbered(1, 3))    // 28
            .build();
    };
    struct Case {
        // Any offset within a line will do: 5 and 22 lie inside their lines, and the walk reports
        // the line starts 4 and 21.
        qsizetype start;
        std::vector<qsizetype> visited;
        std::vector<qint64> numbers; // of the six lines afterwards
    };
    // From 11 the walk takes "one" as the previous item and writes 2 and 3 to "two" and "three".
    // The nested item is passed over and keeps its 7. The bullet ends the walk, so "four" keeps
    // its 3.
    const Case cases[] = {
        {11, {11, 15}, {1, 7, 2, 3, 0, 3}},   // previous sibling "one"; nested item skipped
        {5, {4}, {1, 1, 5, 9, 0, 3}},         // a nested item: no earlier sibling, stops at "two"
        {0, {0, 11, 15}, {1, 7, 2, 3, 0, 3}}, // stops at the bullet item
        {22, {21}, {1, 7, 5, 9, 0, 3}},       // a bullet: no numbered item is its sibling
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        RichMutatorSetup setup(text());
        std::vector<qsizetype> visited;
        setup.mutator.mutateSiblingListItems(c.start, [&](const MutableLineStyleRef& style,
                                                          const LineStyleRef& previous, const LineStyleRef& next,
                                                          TextRange line) {
            EXPECT_EQ(next, nullptr);
            visited.push_back(line.location);
            // Needed for the row that starts on the bullet: the walk does visit that line, and
            // only this test leaves its number at 0.
            if (!style->isListItem() || style->listStyle() != QMTextLineListStyleNumbered)
                return MutateLineStyleResult::unchanged;
            // Relies on previous being the style as just written. "two" becomes 1 + 1 = 2 and
            // "three" 2 + 1 = 3; with the stored number 5 of "two", "three" would become 6.
            style->setListNumber(previous ? previous->listNumber() + 1 : 1);
            return MutateLineStyleResult::changed;
        });
        EXPECT_EQ(visited, c.visited);
        std::vector<qint64> numbers;
        for (qsizetype location : {0, 4, 11, 15, 21, 28})
            numbers.push_back(setup.styleAt(location)->listNumber());
        EXPECT_EQ(numbers, c.numbers);
    }
}

TEST(QMEditorRichContentMutatorCommandsTest, safeInsertionLocationAvoidsSplittingAtomicUnits)
{
    const auto photo = editortest::makeContent(QStringLiteral("p.jpg"));
    // Units of three (10...12) and four (20...23) characters.
    MutableAttributedString text = TextBuilder().text("0123456789").placeholder(photo).text("3456789").build();
    // Ten digits, three placeholder characters and seven more digits put this unit at 20.
    text.append(AttributedString(QStringLiteral("abcd"),
                                 {{QMTextAttributes::atomicUnit(), platform::attributeValue(QMTextAtomicUnit::create())}}));
    text.append(AttributedString(QStringLiteral("xyz")));
    // No fixer here: it would take the atomic unit off text that is no placeholder.
    QMRichTextStorage storage(text);
    const QMEditorRichContentMutator mutator(storage, nullptr);
    // Locations outside a unit come back unchanged, and so does 100, which lies beyond the 27
    // characters of the text. Within the units, 11 and 21 go back to the first character, and 22
    // goes on to 23.
    const std::pair<qsizetype, qsizetype> cases[] = {
        {5, 5}, {10, 10}, {11, 10}, {12, 12}, {20, 20}, {21, 20}, {22, 23}, {23, 23}, {24, 24}, {100, 100},
    };
    for (const auto& [location, expected] : cases)
        EXPECT_EQ(mutator.safeInsertionLocation(location), expected) << location;
}

TEST(QMEditorRichContentMutatorCommandsTest, linePassesHandPreviousStylesAsTheyWereLeft)
{
    RichMutatorSetup setup(TextBuilder()
                               .styled("a\n", styleWith(1))
                               .styled("b\n", styleWith(2))
                               .styled("c\n", styleWith(3))
                               .styled("d\n", styleWith(4))
                               .text("e")
                               .build());
    std::vector<qint64> previousLevels;
    int line = 0;
    // The lines start at 0, 2, 4, 6 and 8, so the range 2 to 9 covers "b" to "e" and leaves "a" as
    // the line before it.
    setup.mutator.mutateLineStyles(TextRange(2, 7), [&](const MutableLineStyleRef& style,
                                                        const LineStyleRef& previous, const LineStyleRef&, TextRange) {
        // -100 stands for "no previous style" and cannot be mistaken for a level used here.
        previousLevels.push_back(previous ? previous->headerLevel() : -100);
        // The counter selects one result per call, so each of the four outcomes is returned once,
        // in line order.
        switch (line++) {
        case 0:
            style->setHeaderLevel(5);
            return MutateLineStyleResult::changed;
        case 1:
            return MutateLineStyleResult::removeLineStyle;
        case 2:
            return MutateLineStyleResult::unchanged;
        default:
            return MutateLineStyleResult::stop;
        }
    });
    // The first line sees the line before the range; then the written copy,
    // nothing after a removal, the stored style after an unchanged line.
    EXPECT_EQ(previousLevels, (std::vector<qint64> {1, 5, -100, 4}));
    // "b" has the new level 5, "c" lost its style, and "d" kept level 4. "a" lies outside the
    // range and is untouched.
    EXPECT_EQ(lineShapes(setup.mutator), (std::vector<LineShape> {kHeader1, {5}, kPlain, {4}, kPlain}));
}

} // namespace
