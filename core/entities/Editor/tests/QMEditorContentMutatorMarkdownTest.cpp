// Markdown commands: bold outside header markers, italic stepping, tab indentation, links with and
// without titles, exact removals.
#include "core/entities/Editor/Content/QMEditorContentMutator.h"

#include "QMEditorContentMutatorFixture.h"

#include <gtest/gtest.h>

using editortest::TextBuilder;
using mutatortest::MutatorRig;
using platform::AttributedString;
using platform::TextRange;

namespace {

// The markdown editor's commands are the content mutator's own; the rich
// mutator has rich-text commands of its own under some of these names, so
// they are reached through the base class here.
QMEditorContentMutator& markdownMutator(MutatorRig& rig)
{
    // The reference names the rig's own mutator, so edits, selection and undo steps still show up
    // in that rig. It is the static type that selects the base commands, which holds for functions
    // that are not virtual.
    return rig.mutator;
}

// The "## " marker stays in front of the bold markers, because text such as "**## Title**" would
// no longer be a header. The selected text stays selected between the new markers.
TEST(QMEditorContentMutatorMarkdownTest, boldMarkersGoAroundTheSelectionOutsideHeaderMarkers)
{
    struct Case {
        QString text;
        // May start or lie inside the header marker. `(1, 2)` on "## Title" covers just "# ", so
        // no title text is left to wrap, and the result is the same as for a caret: an empty pair
        // after the marker.
        TextRange range;
        QString expected;
        // For "## Title" the selection starts at 5, three characters of header marker plus two
        // asterisks, and covers the five letters of the title.
        TextRange selection;
    };
    const Case cases[] = {
        { "abc", TextRange(0, 3), "**abc**", TextRange(2, 3) },
        { "", TextRange(0, 0), "****", TextRange(2, 0) },
        { "## Title", TextRange(0, 8), "## **Title**", TextRange(5, 5) },
        { "## Title", TextRange(1, 0), "## ****Title", TextRange(5, 0) },
        { "## Title", TextRange(1, 2), "## ****Title", TextRange(5, 0) },
        { "x\n# Head", TextRange(2, 6), "x\n# **Head**", TextRange(6, 4) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        MutatorRig rig { AttributedString(c.text) };
        markdownMutator(rig).toggleBoldForRange(c.range);
        EXPECT_EQ(rig.string(), c.expected);
        EXPECT_EQ(rig.editor.selection, c.selection);
        EXPECT_EQ(rig.editor.undoManager.undoActionName(), QStringLiteral("Bold"));
        // The opening and closing markers are two insertions, yet one undo must remove both.
        rig.editor.undoManager.undo();
        EXPECT_EQ(rig.string(), c.text);
        EXPECT_FALSE(rig.editor.undoManager.canUndo());
    }
}

TEST(QMEditorContentMutatorMarkdownTest, italicStepsOverItalicTextInsteadOfAddingMarkers)
{
    const platform::TextAttributes italic { { QMTextAttributes::italic(), true } };
    // The italic run covers indexes 2 and 3, "cd", so 2 is its start and 4 is the position just
    // after it.
    const AttributedString text = TextBuilder().text("ab").text("cd", italic).text("ef").build();
    struct Case {
        TextRange caret;
        TextRange expectedSelection;
        QString expected;
    };
    const Case cases[] = {
        { TextRange(3, 0), TextRange(4, 0), "abcdef" }, // inside the run: to its end
        { TextRange(2, 0), TextRange(2, 0), "abcdef" }, // at the run's start: stays
        { TextRange(4, 0), TextRange(3, 0), "abcdef" }, // just after it: one back
        { TextRange(1, 0), TextRange(2, 0), "a**bcdef" }, // plain text: markers
        { TextRange(2, 2), TextRange(3, 2), "ab*cd*ef" }, // a selection always gets markers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.caret.location << "," << c.caret.length);
        MutatorRig rig(text);
        // The caret is passed as an argument while the view's selection starts at 0. A result of
        // `(2, 0)` for the caret at 2 thus shows that the command set the selection itself.
        rig.editor.selection = TextRange(0, 0);
        markdownMutator(rig).toggleItalicForRange(c.caret);
        EXPECT_EQ(rig.string(), c.expected);
        EXPECT_EQ(rig.mutator.selectedRange(), c.expectedSelection);
    }
}

// Increasing puts one tab before each line the range touches. Decreasing takes a tab away first,
// and a list marker only where there is no tab: "\t- a" becomes "- a", and "- a" becomes "a".
TEST(QMEditorContentMutatorMarkdownTest, indentationByTabsAndListMarkers)
{
    struct Case {
        QString text;
        bool increase;
        TextRange range;
        QString expected;
        // The selection follows its text. In the first case it moves from 0 to 1 past the new tab
        // and grows from 3 to 4, because the second line's tab falls inside it.
        TextRange selection;
    };
    const Case cases[] = {
        { "a\nb", true, TextRange(0, 3), "\ta\n\tb", TextRange(1, 4) },
        { "a\nb", true, TextRange(2, 0), "a\n\tb", TextRange(3, 0) },
        { "\t- a", false, TextRange(4, 0), "- a", TextRange(3, 0) },
        { "- a", false, TextRange(3, 0), "a", TextRange(1, 0) },
        { "a", false, TextRange(1, 0), "a", TextRange(1, 0) },
        { "\ta\n\tb", false, TextRange(0, 5), "a\nb", TextRange(0, 3) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        MutatorRig rig { AttributedString(c.text) };
        // The expected selections are shifts of this range, so the view must hold it before the
        // command runs.
        rig.editor.selection = c.range;
        if (c.increase)
            markdownMutator(rig).increaseIndentForRange(c.range);
        else
            markdownMutator(rig).decreaseIndentForRange(c.range);
        EXPECT_EQ(rig.string(), c.expected);
        EXPECT_EQ(rig.editor.selection, c.selection);
        // An undo step may exist only if the text changed; "a" has nothing to take away and must
        // register none.
        EXPECT_EQ(rig.editor.undoManager.canUndo(), c.text != c.expected);
    }
}

// An empty title makes the address itself the text and marks it as an automatic link, while a
// given title is shown and carries the address in `linkURL`. In both cases a space follows the
// link.
TEST(QMEditorContentMutatorMarkdownTest, linksWithAndWithoutTitle)
{
    MutatorRig automatic { AttributedString("see x") };
    // (An address the fixer's link detection finds, so the mark stays.)
    markdownMutator(automatic).applyLink(QStringLiteral("www.example.com"), QString(), TextRange(4, 1));
    EXPECT_EQ(automatic.string(), QStringLiteral("see www.example.com "));
    EXPECT_TRUE(automatic.storage.attribute(QMTextAttributes::autoLinkURL(), 4).toBool());
    // The address has 15 characters and fills indexes 4 to 18. The space at 19 stays outside the
    // link, so text typed after it is not next to the mark.
    EXPECT_TRUE(automatic.storage.attribute(QMTextAttributes::autoLinkURL(), 18).toBool());
    EXPECT_FALSE(automatic.storage.attribute(QMTextAttributes::autoLinkURL(), 19).isValid());
    EXPECT_EQ(automatic.editor.undoManager.undoActionName(), QStringLiteral("Link"));

    MutatorRig titled { AttributedString("see x") };
    markdownMutator(titled).applyLink(QStringLiteral("  example.com\n"), QStringLiteral("Ex"), TextRange(4, 1));
    EXPECT_EQ(titled.string(), QStringLiteral("see Ex "));
    const QUrl url = titled.storage.attribute(QMTextAttributes::linkURL(), 4).toUrl();
    // The address was given without a scheme, so "http" is added; an address that already has
    // "https" keeps it, as checked below. The spaces and the newline around it are trimmed.
    EXPECT_EQ(url.scheme(), QStringLiteral("http"));
    EXPECT_TRUE(url.toString().contains(QStringLiteral("example.com")));

    MutatorRig secure { AttributedString("x") };
    markdownMutator(secure).applyLink(QStringLiteral("https://a.org/p"), QStringLiteral("A"), TextRange(0, 1));
    EXPECT_EQ(
        secure.storage.attribute(QMTextAttributes::linkURL(), 0).toUrl(), QUrl(QStringLiteral("https://a.org/p")));
    // Length 2 takes in the title "A" and the space after it.
    markdownMutator(secure).removeLinkFromRange(TextRange(0, 2));
    EXPECT_FALSE(secure.storage.containsAttribute(QMTextAttributes::linkURL()));
    EXPECT_EQ(secure.editor.undoManager.undoActionName(), QStringLiteral("Remove Link"));
    // Undoes the removal alone. The link comes back because applying and removing it are separate
    // steps.
    secure.editor.undoManager.undo();
    EXPECT_TRUE(secure.storage.attribute(QMTextAttributes::linkURL(), 0).isValid());

    // No URL, no change.
    MutatorRig none { AttributedString("x") };
    // Whitespace alone trims to an empty address, and then not even the title may replace the
    // selected text.
    markdownMutator(none).applyLink(QStringLiteral("  \n"), QStringLiteral("A"), TextRange(0, 1));
    EXPECT_EQ(none.string(), QStringLiteral("x"));
    EXPECT_FALSE(QMEditorContentMutator::isLinkValidURL(QStringLiteral(" ")));
    EXPECT_TRUE(QMEditorContentMutator::isLinkValidURL(QStringLiteral(" https://a.org ")));
}

// The string must match at the given index; nothing is searched nearby. The asterisks are at 2 and
// 3, so location 1 finds "b*", 3 finds "*c", and 6 is the end of the text, where the call must
// simply return false.
TEST(QMEditorContentMutatorMarkdownTest, removeStringIfPresentOnlyAtTheExactLocation)
{
    struct Case {
        qsizetype location;
        // Covers the ways a selection can lie around the removed pair: after it, where the start
        // drops by two; across it, where the length shrinks from 4 to 2; between the asterisks,
        // where the caret falls back to 2; and before it, where nothing moves.
        TextRange selection;
        bool removed;
        QString text;
        TextRange selectionAfter;
    };
    // "ab**cd" removing "**".
    const Case cases[] = {
        { 2, TextRange(5, 1), true, "abcd", TextRange(3, 1) },
        { 2, TextRange(1, 4), true, "abcd", TextRange(1, 2) },
        { 2, TextRange(3, 0), true, "abcd", TextRange(2, 0) },
        { 2, TextRange(0, 1), true, "abcd", TextRange(0, 1) },
        { 1, TextRange(0, 0), false, "ab**cd", TextRange(0, 0) },
        { 3, TextRange(0, 0), false, "ab**cd", TextRange(0, 0) },
        { 6, TextRange(0, 0), false, "ab**cd", TextRange(0, 0) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        MutatorRig rig { AttributedString("ab**cd") };
        rig.editor.selection = c.selection;
        EXPECT_EQ(markdownMutator(rig).removeStringIfPresent(QStringLiteral("**"), c.location), c.removed);
        EXPECT_EQ(rig.string(), c.text);
        EXPECT_EQ(rig.editor.selection, c.selectionAfter);
    }
}

} // namespace
