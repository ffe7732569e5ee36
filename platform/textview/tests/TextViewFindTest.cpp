// Finding in a text view: forward and back with wrapping and counts, replace and replace all, and
// keys without the bar.
#include "TextViewTestSupport.h"

#include "platform/foundation/UndoManager.h"
#include "platform/textview/FindBar.h"

#include <QLineEdit>

#include <gtest/gtest.h>

using platform::FindPanelAction;
using platform::TextRange;
using namespace textviewtest;

// Drives the view's find commands through the bar, by direct actions and by keys, and reads the
// results back as selection, match list, status text and string. Find bar use has to be switched
// on before an action can open the bar. The find string and case setting decide the match list,
// Next and Previous move the selection through it, and the replace actions edit the text and so
// change the list.
TEST(TextViewFind, the_find_bar_finds_forward_and_back_with_wrapping_and_counts_matches)
{
    auto view = makeView(QStringLiteral("Cat cat CAT dog cat"));
    view->setUsesFindBar(true);
    QTest::keyClick(view.get(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(view->isFindBarVisible());
    platform::FindBar* bar = view->findBar();
    // The three keystrokes each change the search string, yet the selection ends on the first
    // match at 0, so typing more of a word does not step on to a later match.
    QTest::keyClicks(bar->findField(), QStringLiteral("cat"));
    EXPECT_EQ(view->findMatches().size(), 4u); // case ignored
    EXPECT_EQ(view->selectedRange(), TextRange(0, 3));
    EXPECT_EQ(bar->statusText(), QStringLiteral("1 of 4"));
    QTest::keyClick(bar->findField(), Qt::Key_Return);
    EXPECT_EQ(view->selectedRange(), TextRange(4, 3));
    view->performFindPanelAction(FindPanelAction::Previous);
    view->performFindPanelAction(FindPanelAction::Previous); // wraps to the last
    EXPECT_EQ(view->selectedRange(), TextRange(16, 3));
    view->performFindPanelAction(FindPanelAction::Next); // and round to the first
    EXPECT_EQ(view->selectedRange(), TextRange(0, 3));

    view->setFindIgnoresCase(false);
    // With case respected, "Cat" at 0 and "CAT" at 8 drop out, which leaves the matches at 4 and
    // 16.
    EXPECT_EQ(view->findMatches().size(), 2u);
    view->setFindString(QStringLiteral("bird"));
    view->performFindPanelAction(FindPanelAction::Next);
    EXPECT_EQ(view->selectedRange(), TextRange(0, 3)); // nothing found: unchanged
    EXPECT_EQ(bar->statusText(), QStringLiteral("Not found"));
    QTest::keyClick(bar->findField(), Qt::Key_Escape);
    EXPECT_FALSE(view->isFindBarVisible());
}

TEST(TextViewFind, replace_changes_the_current_match_and_replace_all_is_one_undo_step)
{
    auto view = makeView(QStringLiteral("one fish two fish red fish"));
    view->setUsesFindBar(true);
    view->performFindPanelAction(FindPanelAction::ShowFindInterface);
    view->setFindString(QStringLiteral("fish"));
    view->setReplaceString(QStringLiteral("cat"));
    view->performFindPanelAction(FindPanelAction::Next);
    EXPECT_EQ(view->selectedRange(), TextRange(4, 4));
    view->performFindPanelAction(FindPanelAction::ReplaceAndFind);
    EXPECT_EQ(view->string(), QStringLiteral("one cat two fish red fish"));
    // The replacement is one character shorter, so the second "fish" moves from 13 to 12 before it
    // is selected.
    EXPECT_EQ(view->selectedRange(), TextRange(12, 4));
    view->performFindPanelAction(FindPanelAction::ReplaceAll);
    EXPECT_EQ(view->string(), QStringLiteral("one cat two cat red cat"));
    EXPECT_TRUE(view->findMatches().empty());
    view->doCommandBySelector(QStringLiteral("undo:"));
    // One undo brings back both words changed by Replace All, while the earlier single replacement
    // stays, as it is a step of its own.
    EXPECT_EQ(view->string(), QStringLiteral("one cat two fish red fish"));
    view->doCommandBySelector(QStringLiteral("redo:"));
    EXPECT_EQ(view->string(), QStringLiteral("one cat two cat red cat"));
}

TEST(TextViewFind, without_the_find_bar_the_find_keys_go_to_the_responders)
{
    auto view = makeView(QStringLiteral("text"));
    EXPECT_FALSE(view->validateUserInterfaceItem(QStringLiteral("performFindPanelAction:")));
    view->performFindPanelAction(FindPanelAction::ShowFindInterface);
    EXPECT_FALSE(view->isFindBarVisible());
    // No bar is built unless the view was told to use one, so callers of findBar() must expect
    // null.
    EXPECT_EQ(view->findBar(), nullptr);
}
