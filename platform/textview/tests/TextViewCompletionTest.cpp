// Completion: the list moves without changing the text, Return accepts, Escape cancels, nothing to
// offer shows nothing.
#include "TextViewTestSupport.h"

#include <gtest/gtest.h>

using platform::TextMovement;
using platform::TextRange;
using platform::TextView;
using namespace textviewtest;

namespace {

// Completes words after "#" from a fixed list and records the calls.
class TagView : public TextView {
public:
    // One insertCompletion call as it arrived. The range is left out, so the tests check its
    // effect through the text instead.
    struct Call {
        QString word;
        TextMovement movement;
        bool isFinal;
    };
    std::vector<Call> calls;

    // Covers the "#" as well as the letters after it, so an accepted tag, which brings its own
    // "#", replaces the typed one instead of doubling it. In "go #tr" with the caret at 6 the hash
    // is at 3 and the range is (3, 3).
    TextRange rangeForUserCompletion() const override
    {
        const qsizetype caret = selectedRange().location;
        // Starting at the character before the caret finds the nearest hash to its left.
        const qsizetype hash = string().lastIndexOf(u'#', caret - 1);
        return hash < 0 ? TextRange::notFound() : TextRange(hash, caret - hash);
    }
    QStringList completionsForPartialWordRange(TextRange range, int& index) override
    {
        // No row is highlighted when the list opens, so the first Down lands on row 0.
        index = -1;
        // Drops the "#" from the range: (3, 3) in "go #tr" gives "tr". A lone "#" gives an empty
        // string, which every tag starts with.
        const QString typed = string().mid(range.location + 1, range.length - 1);
        QStringList result;
        for (const QString& tag : { QStringLiteral("#travel"), QStringLiteral("#train"), QStringLiteral("#work") }) {
            if (tag.mid(1).startsWith(typed))
                result << tag;
        }
        return result;
    }
    void insertCompletion(const QString& word, TextRange range, TextMovement movement, bool isFinal) override
    {
        // Recorded before the base class acts, so previews, the accepting call and the cancelling
        // call all end up here in order.
        calls.push_back({ word, movement, isFinal });
        TextView::insertCompletion(word, range, movement, isFinal);
    }
};

} // namespace

TEST(TextViewCompletion, the_list_moves_without_changing_the_text_and_return_accepts)
{
    TagView view;
    view.resize(400, 200);
    view.show();
    view.setFocus();
    QTest::keyClicks(&view, QStringLiteral("go #tr"));
    view.complete();
    ASSERT_TRUE(view.isShowingCompletions());
    EXPECT_EQ(view.shownCompletions(), (QStringList { "#travel", "#train" }));
    EXPECT_EQ(view.highlightedCompletion(), -1);
    // The highlight goes from -1 to 0 to 1. Each step calls insertCompletion with isFinal false,
    // which must leave "#tr" as typed.
    QTest::keyClick(&view, Qt::Key_Down);
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.highlightedCompletion(), 1);
    EXPECT_EQ(view.string(), QStringLiteral("go #tr"));
    // Stops the test here if a call is absent, since the next line indexes the second one.
    ASSERT_EQ(view.calls.size(), 2u);
    EXPECT_FALSE(view.calls[1].isFinal);
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_FALSE(view.isShowingCompletions());
    // "#train" takes the place of the range (3, 3), so "go " stays and there is one hash.
    EXPECT_EQ(view.string(), QStringLiteral("go #train"));
    EXPECT_TRUE(view.calls.back().isFinal);
    EXPECT_EQ(view.calls.back().movement, TextMovement::Return);
}

TEST(TextViewCompletion, escape_cancels_and_nothing_to_offer_shows_nothing)
{
    TagView view;
    view.resize(400, 200);
    view.show();
    view.setFocus();
    QTest::keyClicks(&view, QStringLiteral("#w"));
    view.complete();
    ASSERT_TRUE(view.isShowingCompletions());
    // No row was highlighted, yet cancelling still goes through insertCompletion, which is why
    // calls has a last entry to look at.
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.isShowingCompletions());
    EXPECT_EQ(view.string(), QStringLiteral("#w"));
    EXPECT_EQ(view.calls.back().movement, TextMovement::Cancel);
    // The text is now "#wq". No tag starts with "wq", so the list comes back empty and must not
    // open.
    QTest::keyClicks(&view, QStringLiteral("q"));
    view.complete();
    EXPECT_FALSE(view.isShowingCompletions());
}
