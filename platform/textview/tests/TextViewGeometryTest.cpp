// Text view geometry: character rects, scrolling into view, partial layout, resizing, child widgets
// and content insets.
#include "TextViewTestSupport.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using platform::TextRange;
using platform::TextView;
using namespace textviewtest;

namespace {

// Builds long wrapping texts and asks the view and its layout manager where characters, carets and
// the document's edges lie. A long text is placed in steps from the event loop, so tests that need
// exact heights or stable layout counts first run that loop until the manager reports everything
// placed. Rects come back in document coordinates, and the scroll offset is taken off to get
// viewport points, which the checks on child widgets rely on. The generated text ends in a line
// break, so its last caret position stands on an empty line.
QString manyParagraphs(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("Paragraph %1 with some words that wrap along the narrow view\n").arg(i);
    return text;
}

// Runs the event loop until `manager` has placed every paragraph; false
// after `seconds`.
bool waitUntilPlaced(platform::LayoutManager& manager, int seconds = 60)
{
    QElapsedTimer clock;
    clock.start();
    // Placement advances only while events are processed. Each round is limited to about 50 ms, so
    // the time limit is looked at again soon even when events keep coming.
    while (!manager.isFullyPlaced() && clock.elapsed() < seconds * 1000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    // Asks the manager once more instead of reporting how the loop ended, so a placement finished
    // in the very last round still counts as success.
    return manager.isFullyPlaced();
}

} // namespace

TEST(TextViewGeometry, every_character_is_found_again_at_its_own_rect_also_after_scrolling)
{
    auto view = makeView(
        QStringLiteral("Short line\nA longer line that wraps at this width for sure\n\nend"), QSize(260, 200));
    view->setTextContainerInset(QSizeF(12, 9));
    view->ensureLayout();
    const qsizetype length = view->string().size();
    // The second pass repeats the same queries after a scroll was asked for. Rects and points are
    // both in document coordinates, so the answers must not change.
    for (int pass = 0; pass < 2; ++pass) {
        for (qsizetype i = 0; i < length; ++i) {
            // A line break is skipped, as the round trip from a character to its rect and back is
            // meant for characters that are drawn.
            if (view->string().at(i) == u'\n')
                continue;
            SCOPED_TRACE(i);
            const QRectF rect = view->boundingRectForCharacterRange(TextRange(i, 1));
            ASSERT_FALSE(rect.isNull());
            EXPECT_EQ(view->characterIndexForPoint(rect.center()), i);
            // Half a pixel inside the left edge is still in the character's leading half, so the
            // insertion index is the one before it, i and not i + 1.
            EXPECT_EQ(view->characterIndexForInsertionAtPoint(QPointF(rect.left() + 0.5, rect.center().y())), i);
            const QRectF caret = view->insertionRectForCharacterIndex(i);
            EXPECT_NEAR(caret.left(), rect.left(), 0.01);
        }
        // The same in viewport terms after scrolling.
        view->scrollToPoint(QPointF(0, 30));
    }
    // Insets move the text.
    EXPECT_NEAR(
        view->insertionRectForCharacterIndex(0).left(), 12 + view->textContainer()->lineFragmentPadding(), 0.01);
    EXPECT_NEAR(view->insertionRectForCharacterIndex(0).top(), 9, 0.01);
    // A point far below the text gives the end of the text, even though x = 5 lies left of the 12
    // wide inset and would otherwise suggest the start of a line.
    EXPECT_EQ(view->characterIndexForInsertionAtPoint(QPointF(5, 5000)), length);
}

TEST(TextViewGeometry, scrolling_a_range_into_view_moves_as_little_as_needed)
{
    auto view = makeView(manyParagraphs(200), QSize(300, 200));
    const qsizetype length = view->string().size();
    // The empty range at the text's length stands on the empty line after the final break, the
    // lowest place the caret can reach, so the scroll bar must end at its maximum.
    view->scrollRangeToVisible(TextRange(length, 0));
    const QRectF caret = view->insertionRectForCharacterIndex(length);
    EXPECT_TRUE(view->visibleRect().contains(caret))
        << caret.y() << " " << caret.bottom() << " visible " << view->visibleRect().y() << " "
        << view->visibleRect().bottom() << " doc " << view->documentSize().height() << " max "
        << view->verticalScrollBar()->maximum();
    EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
    const int bottom = view->verticalScrollBar()->value();
    // Already visible: no scrolling.
    EXPECT_FALSE(view->scrollRectToVisible(caret));
    view->setSelectedRange(TextRange(0, 0));
    QTest::keyClick(view.get(), Qt::Key_X); // typing at the top brings it back into view
    EXPECT_LT(view->verticalScrollBar()->value(), bottom);
    // The typed character pushed the caret from 0 to 1, so index 1 is the place that must be in
    // view.
    EXPECT_TRUE(view->visibleRect().contains(view->insertionRectForCharacterIndex(1)));
}

TEST(TextViewGeometry, painting_after_a_keystroke_lays_out_only_the_edited_paragraph)
{
    auto view = makeView(manyParagraphs(2000), QSize(400, 300));
    // Painting once up front does the layout that the first display needs, so that it is not
    // counted against the keystroke below.
    view->viewport()->repaint();
    platform::LayoutManager* manager = view->layoutManager();
    // Steps still placing the rest of the text would also raise the layout count, so the
    // measurement starts after they are done.
    ASSERT_TRUE(waitUntilPlaced(*manager));
    // The counter keeps running over the manager's life, so only the difference from this value
    // tells what the keystroke cost.
    const qint64 before = manager->paragraphLayoutCount();
    view->setSelectedRange(TextRange(view->string().size() / 2, 0));
    QTest::keyClick(view.get(), Qt::Key_Q);
    view->viewport()->repaint();
    // Two layouts are allowed out of 2000 paragraphs. The repaint comes first so that layout put
    // off until painting is counted too.
    EXPECT_LE(manager->paragraphLayoutCount() - before, 2);
    EXPECT_TRUE(view->visibleRect().contains(view->insertionRectForCharacterIndex(view->selectedRange().location)));
}

TEST(TextViewGeometry, a_long_text_shows_its_top_before_the_rest_is_laid_out_and_then_spans_all_of_it)
{
    auto view = makeView(manyParagraphs(12000), QSize(400, 300));
    platform::LayoutManager* manager = view->layoutManager();
    // A precondition of the test: a text not much longer than the amount placed at once could be
    // finished already, and the checks for a partial layout would then fail.
    ASSERT_GT(view->string().size(), 6 * TextView::PlacedAtOnceCharacters);
    // Shown: the top and a page below it, and what the first steps after it
    // placed, not the whole text.
    EXPECT_FALSE(manager->isFullyPlaced());
    // Fewer than a third of the 12000 paragraphs, so under 4000, may have been laid out by now.
    EXPECT_LT(manager->paragraphLayoutCount(), manager->paragraphCount() / 3);
    // The text starts with "Paragraph 0", so indexOf gives 0 and the point falls on character 1,
    // the first "a". The top is therefore really laid out and not merely estimated.
    EXPECT_EQ(view->characterIndexForPoint(QPointF(20, 10)), view->string().indexOf(QStringLiteral("Paragraph 0")) + 1);
    // While paragraphs are still unplaced the document height is an estimate. It is kept here to
    // be compared with the exact height later.
    const double estimated = view->documentSize().height();
    EXPECT_GT(view->verticalScrollBar()->maximum(), 100 * view->viewport()->height());

    ASSERT_TRUE(waitUntilPlaced(*manager));
    // The inset stands both above and below the text, hence twice its height.
    const double inset = 2 * view->textContainerInset().height();
    const double exact = manager->usedRectForTextContainer(*view->textContainer()).bottom() + inset;
    EXPECT_DOUBLE_EQ(view->documentSize().height(), exact);
    EXPECT_NEAR(estimated, exact, exact / 4); // the scroll bar did not promise a text of another length
    // The scroll bar counts whole pixels, so the height is rounded up to keep the last fraction
    // reachable. A document 1000.2 high in a viewport of 300 would give 1001 - 300 = 701.
    EXPECT_EQ(view->verticalScrollBar()->maximum(), int(std::ceil(exact)) - view->viewport()->height());
    // Replacing estimated heights by exact ones must not shift a view that rests at the top.
    EXPECT_EQ(view->contentOffset().y(), 0);
    // Then it rests: no paragraph is laid out again.
    const qint64 laidOut = manager->paragraphLayoutCount();
    // qWait runs the event loop, so any placement step still queued would get its turn and show up
    // in the count.
    QTest::qWait(100);
    EXPECT_EQ(manager->paragraphLayoutCount(), laidOut);
}

TEST(TextViewGeometry, what_asks_for_the_whole_of_a_long_text_gets_it_while_the_rest_is_being_placed)
{
    const struct {
        const char* name;
        int paragraphs;
        // Does the one thing that needs the end of the text. It is empty for the short text, which
        // has to be complete without being asked.
        std::function<void(TextView&)> ask;
    } cases[] = {
        { "a short text is placed at once", 1000, [](TextView&) {} },
        { "scrolling to the end", 8000,
            [](TextView& view) { view.scrollRangeToVisible(TextRange(view.string().size(), 0)); } },
        { "the caret moved to the end", 8000,
            [](TextView& view) {
                view.setSelectedRange(TextRange(view.string().size(), 0));
                view.scrollRangeToVisible(view.selectedRange());
            } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto view = makeView(manyParagraphs(testCase.paragraphs), QSize(400, 300));
        testCase.ask(*view);
        platform::LayoutManager* manager = view->layoutManager();
        // There is no waiting loop before this check, so the request itself must have finished the
        // placement by the time it returned.
        EXPECT_TRUE(manager->isFullyPlaced());
        const qsizetype length = view->string().size();
        // The short text was not scrolled, so its end need not be in view and the scroll checks
        // apply to the long cases alone.
        if (testCase.paragraphs > 1000) {
            EXPECT_TRUE(view->visibleRect().contains(view->insertionRectForCharacterIndex(length)));
            EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
        }
        const double inset = 2 * view->textContainerInset().height();
        EXPECT_DOUBLE_EQ(
            view->documentSize().height(), manager->usedRectForTextContainer(*view->textContainer()).bottom() + inset);
    }
}

TEST(TextViewGeometry, a_resize_keeps_the_scroll_position_and_rewraps_to_the_new_width)
{
    auto view = makeView(manyParagraphs(60), QSize(300, 200));
    // The offset of 400 can survive the resize only if the rewrapped, shorter document still
    // reaches about 600, the offset plus the viewport's height. With fewer paragraphs it would be
    // pulled back.
    view->scrollToPoint(QPointF(0, 400));
    const double heightBefore = view->documentSize().height();
    view->resize(600, 200);
    QApplication::processEvents();
    EXPECT_EQ(view->contentOffset().y(), 400);
    EXPECT_LT(view->documentSize().height(), heightBefore);
    // The container follows the viewport's width and not the width of the whole widget, which may
    // also hold a scroll bar.
    EXPECT_NEAR(view->textContainer()->size().width(), view->viewport()->width(), 0.5);
}

namespace {

std::unique_ptr<TextView> viewWithAttachment(qsizetype& attachmentIndex)
{
    QString text = manyParagraphs(30);
    // Taken before the attachment character is appended, so the size is exactly that character's
    // index: 30 paragraphs of 59 characters plus their digits, 1770 + 50 = 1820.
    attachmentIndex = text.size();
    text += QString(platform::AttachmentCharacter) + QStringLiteral("\n") + manyParagraphs(10);
    auto view = makeView(text, QSize(400, 240));
    platform::TextAttachment box;
    box.bounds = QRectF(0, 0, 120, 80);
    // A plain string carries no attributes, so the box is set on the storage afterwards, on that
    // single character. Its bounds reserve 120 by 80 in the line.
    view->textStorage()->addAttribute(
        platform::AttributeName::attachment, QVariant::fromValue(box), TextRange(attachmentIndex, 1));
    // Laid out again before returning, so callers get rects that already include the box.
    view->ensureLayout();
    return view;
}

} // namespace

TEST(TextViewGeometry, a_child_widget_stays_over_its_character_through_scrolling_edits_and_deletion)
{
    qsizetype index = 0;
    auto view = viewWithAttachment(index);
    QWidget media;
    view->attachSubviewToCharacter(&media, index);
    QSignalSpy lost(view.get(), &TextView::subviewLostCharacter);

    // Looks up the character's index anew on each call, because edits before it shift it. A pixel
    // of tolerance covers the rounding of document positions to the whole pixels of a widget's
    // geometry.
    const auto expectOverBox = [&] {
        const qsizetype at = view->characterIndexOfSubview(&media);
        const QRectF box = view->boundingRectForCharacterRange(TextRange(at, 1));
        const QRectF onScreen = QRectF(view->viewportPointFromDocument(box.topLeft()), QSizeF(120, 80));
        EXPECT_EQ(media.parentWidget(), view->viewport());
        EXPECT_NEAR(media.geometry().x(), onScreen.x(), 1);
        EXPECT_NEAR(media.geometry().y(), onScreen.y(), 1);
        EXPECT_EQ(media.geometry().size(), QSize(120, 80));
    };
    // The position has to be right before the box is scrolled to. Visibility is checked only
    // afterwards.
    expectOverBox();
    view->scrollRangeToVisible(TextRange(index, 1));
    QApplication::processEvents();
    expectOverBox();
    EXPECT_TRUE(media.isVisible());

    // Text typed before it moves it along.
    view->setSelectedRange(TextRange(0, 0));
    QTest::keyClicks(view.get(), QStringLiteral("more text"));
    QTest::keyClick(view.get(), Qt::Key_Return);
    QApplication::processEvents();
    // "more text" is nine characters and Return adds a line break, so the index grows by 10.
    EXPECT_EQ(view->characterIndexOfSubview(&media), index + 10);
    view->scrollRangeToVisible(TextRange(index + 10, 1));
    QApplication::processEvents();
    expectOverBox();

    // A wider view lays the text out again: still over the box.
    view->resize(700, 240);
    QApplication::processEvents();
    view->scrollRangeToVisible(TextRange(index + 10, 1));
    QApplication::processEvents();
    expectOverBox();

    // Its character deleted: hidden and reported.
    view->setSelectedRange(TextRange(index + 10, 1));
    QTest::keyClick(view.get(), Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_EQ(view->characterIndexOfSubview(&media), TextRange::NotFound);
    EXPECT_FALSE(media.isVisible());
    // Deleting the character emits the signal exactly once.
    EXPECT_EQ(lost.count(), 1);
    view->removeDocumentSubview(&media);
    EXPECT_TRUE(view->documentSubviews().isEmpty());
    // Removal also clears the parent. The viewport then no longer owns the widget, which lives on
    // this test's stack.
    EXPECT_EQ(media.parentWidget(), nullptr);
}

TEST(TextViewGeometry, a_child_widget_at_a_document_frame_moves_with_the_scroll_position)
{
    auto view = makeView(manyParagraphs(60), QSize(300, 200));
    QWidget child;
    view->addDocumentSubview(&child, QRectF(10, 500, 50, 20));
    EXPECT_EQ(child.geometry(), QRect(10, 500, 50, 20));
    view->scrollToPoint(QPointF(0, 450));
    // The viewport position is the document position less the scroll offset: 500 - 450 = 50.
    // Moving the frame to 460 below then gives 10.
    EXPECT_EQ(child.geometry(), QRect(10, 50, 50, 20));
    view->setDocumentFrameOfSubview(&child, QRectF(10, 460, 50, 20));
    EXPECT_EQ(child.geometry(), QRect(10, 10, 50, 20));
    view->removeDocumentSubview(&child);
}

TEST(TextViewGeometry, content_insets_leave_room_above_and_below_the_document)
{
    QString text;
    for (int i = 0; i < 60; ++i)
        text += QStringLiteral("Line %1\n").arg(i);
    auto view = makeView(text, QSize(300, 200));
    // Starting from rest at the top matters, because the change of insets treats a view at the top
    // differently from one scrolled away.
    view->scrollToPoint(QPointF(0, 0));
    const double documentHeight = view->documentSize().height();

    // QMarginsF takes left, top, right, bottom, so this leaves 72 above and 15 below. The lowest
    // scroll offset becomes -72, not 0.
    view->setContentInsets(QMarginsF(0, 72, 0, 15));
    // At rest at the top, the first line stands below the inset.
    EXPECT_EQ(view->contentOffset().y(), -72);
    EXPECT_EQ(view->visibleRect().top(), -72);
    const QRectF first = view->boundingRectForCharacterRange(platform::TextRange(0, 1));
    EXPECT_GE(view->viewportPointFromDocument(first.topLeft()).y(), 72);

    view->scrollToPoint(QPointF(0, 1e6));
    // Scrolling far past the end is held where the visible bottom equals the rounded document
    // height plus the lower inset.
    EXPECT_EQ(view->visibleRect().bottom(), std::ceil(documentHeight) + 15);
    view->scrollToPoint(QPointF(0, -1e6));
    EXPECT_EQ(view->contentOffset().y(), -72);

    // A change of the insets away from the top keeps the scroll position.
    view->scrollToPoint(QPointF(0, 300));
    view->setContentInsets(QMarginsF(0, 0, 0, 15));
    EXPECT_EQ(view->contentOffset().y(), 300);
}
