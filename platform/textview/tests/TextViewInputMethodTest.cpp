// Input methods: preedit as marked text committed as one undo step, cancelling, composing over a
// selection, and outside edits.
#include "TextViewTestSupport.h"

#include <QInputMethodEvent>

#include <gtest/gtest.h>

using platform::TextRange;
using namespace textviewtest;

namespace {

// Plays the part of an input method by sending events straight to the view and then reads marked
// range, string, selection and undo state. A preedit event replaces the marked text of the one
// before, and a commit event, whose own preedit is empty, ends the composition and types its
// string. Delegate and undo manager are expected to notice the composition only once it is
// committed or unmarked.
void sendPreedit(QWidget* widget, const QString& preedit, int cursor)
{
    QList<QInputMethodEvent::Attribute> attributes { { QInputMethodEvent::Cursor, cursor, 1, QVariant() } };
    QInputMethodEvent event(preedit, attributes);
    QApplication::sendEvent(widget, &event);
}

// The replacement start counts from the caret, so a negative value reaches back over text already
// typed. sendEvent delivers at once and does not take the event, which may therefore live on the
// stack.
void sendCommit(QWidget* widget, const QString& commit, int replaceFrom = 0, int replaceLength = 0)
{
    QInputMethodEvent event;
    event.setCommitString(commit, replaceFrom, replaceLength);
    QApplication::sendEvent(widget, &event);
}

} // namespace

TEST(TextViewInputMethod, preedit_is_marked_text_that_the_commit_types_as_one_undo_step)
{
    auto view = makeView(QStringLiteral("ab"));
    RecordingDelegate delegate;
    view->setDelegate(&delegate);
    view->setSelectedRange(TextRange(1, 0));
    sendPreedit(view.get(), QStringLiteral("n"), 1);
    sendPreedit(view.get(), QStringLiteral("ni"), 2);
    EXPECT_TRUE(view->hasMarkedText());
    // The second preedit took the place of the first: two marked characters at 1, not three, and
    // the caret at 1 + 2 = 3.
    EXPECT_EQ(view->markedRange(), TextRange(1, 2));
    EXPECT_EQ(view->string(), QStringLiteral("anib"));
    EXPECT_EQ(view->selectedRange(), TextRange(3, 0));
    EXPECT_EQ(delegate.changes, 0); // not typed yet
    EXPECT_TRUE(delegate.asked.empty());
    // The input method is shown the text without its own unfinished input.
    EXPECT_EQ(view->inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("ab"));

    sendCommit(view.get(), QString::fromUtf16(u"\u4F60"));
    EXPECT_FALSE(view->hasMarkedText());
    EXPECT_EQ(view->string(), QString::fromUtf16(u"a\u4F60b"));
    EXPECT_EQ(view->selectedRange(), TextRange(2, 0));
    ASSERT_EQ(delegate.asked.size(), 1u);
    // The delegate is asked about an insertion at 1, as though the marked characters had never
    // been there.
    EXPECT_EQ(delegate.asked[0].range, TextRange(1, 0));
    EXPECT_EQ(delegate.changes, 1);

    view->doCommandBySelector(QStringLiteral("undo:"));
    EXPECT_EQ(view->string(), QStringLiteral("ab"));
    // A single undo used up the whole stack, so neither preedit left a step behind.
    EXPECT_FALSE(view->undoManager()->canUndo());
    view->setDelegate(nullptr);
}

TEST(TextViewInputMethod, a_cancelled_preedit_leaves_the_text_as_it_was)
{
    auto view = makeView(QStringLiteral("keep"));
    view->setSelectedRange(TextRange(4, 0));
    sendPreedit(view.get(), QStringLiteral("xyz"), 3);
    EXPECT_EQ(view->string(), QStringLiteral("keepxyz"));
    // An empty preedit without a commit string is how an input method cancels.
    sendPreedit(view.get(), QString(), 0);
    EXPECT_FALSE(view->hasMarkedText());
    EXPECT_EQ(view->string(), QStringLiteral("keep"));
    EXPECT_FALSE(view->undoManager()->canUndo());
}

TEST(TextViewInputMethod, composing_over_a_selection_deletes_it_and_a_commit_may_take_back_typed_text)
{
    auto view = makeView(QStringLiteral("hello world"));
    view->setSelectedRange(TextRange(6, 5));
    sendPreedit(view.get(), QStringLiteral("w"), 1);
    EXPECT_EQ(view->string(), QStringLiteral("hello w"));
    sendCommit(view.get(), QStringLiteral("W"));
    EXPECT_EQ(view->string(), QStringLiteral("hello W"));
    // A commit replacing the two characters before the caret.
    sendCommit(view.get(), QStringLiteral("!"), -2, 2);
    EXPECT_EQ(view->string(), QStringLiteral("hello!"));
}

TEST(TextViewInputMethod, an_external_edit_before_the_marked_text_moves_it_and_unmarking_types_it)
{
    auto view = makeView(QStringLiteral("xy"));
    view->setSelectedRange(TextRange(2, 0));
    sendPreedit(view.get(), QStringLiteral("ab"), 2);
    view->textStorage()->replaceCharacters(TextRange(0, 0), QStringLiteral("__"));
    // Two characters put in at 0 push the marked range from 2 to 4 and leave its length alone.
    EXPECT_EQ(view->markedRange(), TextRange(4, 2));
    view->unmarkText();
    EXPECT_FALSE(view->hasMarkedText());
    EXPECT_EQ(view->string(), QStringLiteral("__xyab"));
    // Unmarking keeps the text and makes it ordinary typing, which is why it can be undone, unlike
    // a cancelled preedit.
    EXPECT_TRUE(view->undoManager()->canUndo());
}
