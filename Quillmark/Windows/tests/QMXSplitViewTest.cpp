// The split view's stored divider position (whole points, applied once on
// screen, nothing stored leaves it) and the drag handle's limits and
// pointers, driven with real mouse events on the offscreen platform.

#include "Quillmark/Windows/QMXHorizontalDragView.h"
#include "Quillmark/Windows/QMXSplitView.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

// The preference key under which the root split view stores its divider position. The tests write
// to it directly to set up a stored value.
const QString position = QStringLiteral("rootWindowSplitViewPosition");

class QMXSplitViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The preferences are shared by the whole process, so an invalid QVariant clears the
        // stored position before each test and again in TearDown. Otherwise a position saved by
        // one test would move the divider in the next.
        QMXPrefs::sharedPrefs().setObjectForPropertySelector(QVariant(), position);
        split = std::make_unique<QMXRootWindowSplitView>();
        // Both panes become children of the split view through addWidget and are deleted with it,
        // so these pointers must not be used after split.reset().
        left = new QWidget;
        left->setMinimumWidth(100);
        left->setMaximumWidth(300);
        right = new QWidget;
        right->setMinimumWidth(50);
        split->addWidget(left);
        split->addWidget(right);
        // With collapsing off, a drag below the left pane's least width stops at 100 instead of
        // closing the pane.
        split->setChildrenCollapsible(false);
        split->resize(800, 400);
    }
    void TearDown() override
    {
        split.reset();
        QMXPrefs::sharedPrefs().setObjectForPropertySelector(QVariant(), position);
    }
    void show()
    {
        split->show();
        // 200 and 599 leave 1 of the 800 points for the divider, so the left pane gets exactly the
        // 200 the tests start from.
        split->setSizes({ 200, 599 });
        QCoreApplication::processEvents();
    }
    // Index 1 is the handle between the two panes; QSplitter keeps the one at index 0 hidden. The
    // cast relies on the split view making its handles as QMXHorizontalDragView.
    QMXHorizontalDragView* handle() const { return static_cast<QMXHorizontalDragView*>(split->handle(1)); }
    // A press, moves to `xs` (in the split view) and, when asked, a release.
    void drag(std::initializer_list<int> xs, bool release = true)
    {
        QMXHorizontalDragView* h = handle();
        const QPoint start(h->width() / 2, h->height() / 2);
        QMouseEvent press(
            QEvent::MouseButtonPress, start, h->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(h, &press);
        for (int x : xs) {
            // The handle moves along with the drag, so each target is converted to its coordinates
            // again just before the event is sent. The y of 200 is half the split view's height.
            const QPoint at = h->mapFrom(split.get(), QPoint(x, 200));
            QMouseEvent move(QEvent::MouseMove, at, h->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(h, &move);
        }
        // Without a release the drag stays in progress, which lets a test check the pointer in the
        // middle of it.
        if (release) {
            const QPoint at = h->mapFromGlobal(QCursor::pos());
            QMouseEvent up(
                QEvent::MouseButtonRelease, at, h->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(h, &up);
        }
    }

    std::unique_ptr<QMXRootWindowSplitView> split;
    QWidget* left = nullptr;
    QWidget* right = nullptr;
};

TEST_F(QMXSplitViewTest, the_root_split_view_keeps_its_position_in_its_preference_with_thin_dividers)
{
    EXPECT_EQ(split->prefSelectorForDefaults(), position);
    EXPECT_EQ(split->dividerThickness(), 1);
    show();
    EXPECT_EQ(split->splitPosition(), 200);
    split->setSplitPosition(240);
    EXPECT_EQ(split->splitPosition(), 240);
    split->saveAsDefaultPosition();
    EXPECT_EQ(QMXPrefs::sharedPrefs().rootWindowSplitViewPosition(), 240);
}

TEST_F(QMXSplitViewTest, a_stored_position_is_applied_in_whole_points_and_only_when_it_differs)
{
    show();
    struct Case {
        const char* name;
        QVariant stored;
        double expected;
        int moves;
    };
    // The cases build on one another and their order matters. The divider goes from 200 to 212,
    // stays there for the equal and the missing value, and then 450 is held to the left pane's
    // greatest width of 300.
    const Case cases[] = {
        { "fraction cut toward zero", 212.9, 212, 1 },
        { "the same whole position", 212.0, 212, 0 },
        { "nothing stored", QVariant(), 212, 0 },
        { "beyond the pane's greatest width", 450.0, 300, 1 },
    };
    for (const Case& c : cases) {
        QMXPrefs::sharedPrefs().setObjectForPropertySelector(c.stored, position);
        // A new spy for each case starts counting at zero, so the count covers this one call.
        QSignalSpy moved(split.get(), &QSplitter::splitterMoved);
        split->applyDefaultPosition();
        EXPECT_EQ(split->splitPosition(), c.expected) << c.name;
        EXPECT_EQ(moved.count(), c.moves) << c.name;
        EXPECT_FALSE(split->restoreDefaultsWhenAddedToWindow()) << c.name;
    }
}

TEST_F(QMXSplitViewTest, a_position_asked_for_before_showing_is_applied_once_shown)
{
    QMXPrefs::sharedPrefs().setObjectForPropertySelector(260.0, position);
    split->applyDefaultPosition();
    // The split view is not on screen yet, so the position is only marked as pending; showing it
    // applies the 260 and clears the mark.
    EXPECT_TRUE(split->restoreDefaultsWhenAddedToWindow());
    split->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(split->splitPosition(), 260);
    EXPECT_FALSE(split->restoreDefaultsWhenAddedToWindow());
    // Once only: a later showing leaves the user's position alone.
    split->setSplitPosition(180);
    // The preference still holds 260 here, so a second restore would show up as 260 in place of
    // 180.
    split->hide();
    split->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(split->splitPosition(), 180);
}

TEST_F(QMXSplitViewTest, a_collapsed_first_pane_reports_position_zero)
{
    show();
    left->hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(split->splitPosition(), 0);
    // A split view without any panes reports 0 as well.
    QMXSplitView empty;
    EXPECT_EQ(empty.splitPosition(), 0);
}

TEST_F(QMXSplitViewTest, dragging_past_the_limits_stops_there_and_the_pointer_shows_the_way_back)
{
    show();
    // 250 lies within the limits and 700 beyond them, so the pane stops at 300 and the pointer
    // offers only the way left. The button stays down, as the pointer is checked during the drag.
    drag({ 250, 700 }, false);
    EXPECT_EQ(left->width(), 300);
    EXPECT_EQ(handle()->maxLeftValue(), 300);
    EXPECT_EQ(handle()->currentCursor(), QMXHorizontalDragView::DragCursor::resizeLeft);
    drag({ 20 }, false);
    EXPECT_EQ(left->width(), 100);
    EXPECT_EQ(handle()->minLeftValue(), 100);
    EXPECT_EQ(handle()->currentCursor(), QMXHorizontalDragView::DragCursor::resizeRight);
    // 180 is between 100 and 300, so both directions are open again and the two-way pointer
    // returns.
    drag({ 180 }, false);
    EXPECT_EQ(left->width(), 180);
    EXPECT_EQ(handle()->currentCursor(), QMXHorizontalDragView::DragCursor::resizeLeftRight);
    EXPECT_EQ(handle()->cursor().shape(), Qt::SplitHCursor);
}

TEST_F(QMXSplitViewTest, after_a_drag_the_arrow_shows_until_the_pointer_moves)
{
    show();
    drag({ 230 });
    EXPECT_EQ(left->width(), 230);
    EXPECT_TRUE(handle()->showArrowCursorUntilMouseMove());
    EXPECT_EQ(handle()->currentCursor(), QMXHorizontalDragView::DragCursor::arrow);
    EXPECT_EQ(handle()->cursor().shape(), Qt::ArrowCursor);
    // A move with no button held, which is plain hovering and ends the arrow shown after the
    // release.
    QMouseEvent hover(QEvent::MouseMove, QPointF(0, 10), handle()->mapToGlobal(QPointF(0, 10)), Qt::NoButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(handle(), &hover);
    EXPECT_FALSE(handle()->showArrowCursorUntilMouseMove());
    EXPECT_EQ(handle()->currentCursor(), QMXHorizontalDragView::DragCursor::resizeLeftRight);

    // At rest at the least width the pointer says right only; there is no
    // left-only pointer at rest.
    drag({ 10 });
    QApplication::sendEvent(handle(), &hover);
    EXPECT_EQ(handle()->currentCursor(), QMXHorizontalDragView::DragCursor::resizeRight);
    // 900 is past the split view itself, so the pane ends at 300. Hovering there still gives the
    // two-way pointer, although a drag held at the same limit shows left only.
    drag({ 900 });
    QApplication::sendEvent(handle(), &hover);
    EXPECT_EQ(handle()->currentCursor(), QMXHorizontalDragView::DragCursor::resizeLeftRight);
}

TEST_F(QMXSplitViewTest, without_an_upper_bound_only_the_least_width_limits_the_drag)
{
    // QWIDGETSIZE_MAX is Qt's value for a widget without a greatest width; the handle reports it
    // as the largest double and not as that number.
    left->setMaximumWidth(QWIDGETSIZE_MAX);
    show();
    drag({ 790 }, false);
    EXPECT_EQ(handle()->maxLeftValue(), std::numeric_limits<double>::max());
    // The right pane's least width is the split view's own limit.
    EXPECT_EQ(left->width(), 800 - 50 - split->handleWidth());
    drag({ 5 });
    EXPECT_EQ(left->width(), 100);
}

} // namespace
