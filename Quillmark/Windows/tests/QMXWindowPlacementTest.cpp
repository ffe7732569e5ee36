// Where new windows go: beside or cascaded from a reference window, at the
// size single-entry windows share, kept on the reference window's screen.

#include "Quillmark/Windows/QMXMainWindow.h"
#include "Quillmark/Windows/QMXWindowPlacement.h"

#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"
#include "platform/ui/WindowFrames.h"

#include <QApplication>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace QMXWindowPlacement;

// The smallest content a journal window can have: a bare widget whose height the tests can read.
class PlainViewController : public platform::ViewController {
protected:
    QWidget* loadView() override { return new QWidget; }
};

// Entry windows share one stored frame that outlives a test. It is removed before and after each
// test, since a size left behind would replace the default size the others expect.
class PlacementTest : public testing::Test {
protected:
    void SetUp() override { platform::WindowFrames::removeFrame(singleEntryWindowFrameName()); }
    void TearDown() override { platform::WindowFrames::removeFrame(singleEntryWindowFrameName()); }

    // A controller whose window has a toolbar, as entry windows have.
    std::unique_ptr<platform::WindowController> makeEntryController()
    {
        auto controller = std::make_unique<platform::WindowController>();
        // The button gives the toolbar a height, which the cascade uses as its vertical step.
        controller->window()->toolbar()->addWidget(new QToolButton);
        controller->window()->resize(500, 500);
        return controller;
    }
    // The area without task bars or docks. It need not start at zero, so the tests place windows
    // relative to its corner.
    QRect screen() const { return QApplication::primaryScreen()->availableGeometry(); }
};

TEST_F(PlacementTest, origins_keep_a_left_or_right_edge_on_the_screen)
{
    const QRect area(0, 0, 800, 600);
    struct Case {
        const char* name;
        // Only the origin is worked out; the size of the proposed frame stays as it is.
        QRect proposed;
        QPoint expected;
    };
    // On an area 800 wide, a frame of 340 reaching past the right edge moves to 800 - 340 = 460. A
    // frame of 1000 would give -200, so the left edge wins with 0. Vertically, a frame is moved
    // only when it is wholly outside: y 500 stays although the bottom is cut off, while y 700
    // becomes 600 - 400 = 200.
    const QList<Case> cases = {
        { "inside stays", QRect(100, 50, 340, 400), QPoint(100, 50) },
        { "over the right edge ends at it", QRect(600, 50, 340, 400), QPoint(460, 50) },
        { "ending exactly at the right edge", QRect(460, 80, 340, 400), QPoint(460, 80) },
        { "over the left edge starts at it", QRect(-100, 70, 340, 400), QPoint(0, 70) },
        { "starting at the left edge", QRect(0, 90, 340, 400), QPoint(0, 90) },
        { "below the bottom keeps its height", QRect(100, 500, 340, 400), QPoint(100, 500) },
        { "wholly right of the screen is brought in", QRect(900, 100, 340, 400), QPoint(460, 100) },
        { "wholly left of the screen is brought in", QRect(-600, 100, 340, 400), QPoint(0, 100) },
        { "wholly below the screen is brought in", QRect(100, 700, 340, 400), QPoint(100, 200) },
        { "wider than the screen starts at its left", QRect(900, 0, 1000, 400), QPoint(0, 0) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(originKeepingFrameOnScreen(area, c.proposed), c.expected) << c.name;

    // A screen that does not start at zero (a second monitor on the right).
    const QRect right(1920, 0, 1280, 1024);
    EXPECT_EQ(originKeepingFrameOnScreen(right, QRect(100, 100, 340, 600)), QPoint(1920, 100))
        << "a frame left on another screen opens on the reference screen";
    // The area ends at 1920 + 1280 = 3200, and 3100 + 340 is past it, so x becomes 3200 - 340 =
    // 2860.
    EXPECT_EQ(originKeepingFrameOnScreen(right, QRect(3100, 100, 340, 600)), QPoint(2860, 100));
    EXPECT_EQ(originKeepingFrameOnScreen(nullptr, QRect(-5000, 7, 340, 600)), QPoint(-5000, 7))
        << "without a reference window nothing is known of a screen";
}

TEST_F(PlacementTest, an_entry_window_beside_a_journal_window_takes_its_content_height)
{
    PlainViewController content;
    QMXMainWindow journal;
    journal.setContentViewController(&content);
    journal.setGeometry(QRect(screen().topLeft() + QPoint(10, 30), QSize(300, 420)));
    // The content gets its real height only when the window is shown and its events have run, so
    // it is measured after both.
    journal.show();
    QApplication::processEvents();
    const int contentHeight = content.view()->height();
    ASSERT_GT(contentHeight, 0);

    std::unique_ptr<platform::WindowController> entry = makeEntryController();
    // The cascading call puts the entry window beside a journal window with content, not over it.
    adjustWindowFrameToCascadeWithNextToWindow(*entry, &journal);
    const QRect placed = entry->window()->geometry();
    EXPECT_EQ(placed.width(), defaultEntryWindowWidth);
    EXPECT_EQ(placed.height(), contentHeight);
    // The right edge is computed as x plus width because QRect::right() is one less than that.
    EXPECT_EQ(placed.x(), journal.geometry().x() + journal.geometry().width() + adjacentGap);
    EXPECT_EQ(placed.y(), journal.geometry().y()) << "top edges aligned";
}

TEST_F(PlacementTest, a_cascaded_window_sits_right_of_and_one_toolbar_lower_than_the_last)
{
    std::unique_ptr<platform::WindowController> first = makeEntryController();
    // The bottom edge lies 20 + 300 = 320 below the top of the screen area. With a toolbar 30
    // high, the new window would have to end at 350.
    first->window()->setGeometry(QRect(screen().topLeft() + QPoint(40, 20), QSize(340, 300)));
    std::unique_ptr<platform::WindowController> second = makeEntryController();
    const int toolbarHeight = second->window()->toolbarHeight();
    // With a height of zero the check of the vertical step would prove nothing.
    ASSERT_GT(toolbarHeight, 0);

    adjustWindowFrameToCascadeWithNextToWindow(*second, first->window());
    const QRect reference = first->window()->geometry();
    const QRect placed = second->window()->geometry();
    EXPECT_EQ(placed.size(), QSize(defaultEntryWindowWidth, defaultEntryWindowHeight))
        << "no stored frame, a reference without content: the default size";
    EXPECT_EQ(placed.x(), reference.x() + cascadeOffset);
    // The bottom edges are compared, not the tops, because the two windows differ in height: y
    // grows downwards, so adding the toolbar height means lower.
    EXPECT_EQ(placed.y() + placed.height(), reference.y() + reference.height() + toolbarHeight)
        << "bottom-left corner one toolbar height below the reference's";
}

TEST_F(PlacementTest, a_stored_frame_sets_the_size_of_every_later_window)
{
    std::unique_ptr<platform::WindowController> stored = makeEntryController();
    // Differs from the 500 by 500 that every controller starts with, so a match below can only
    // come from the stored frame.
    stored->window()->setGeometry(QRect(screen().topLeft() + QPoint(30, 30), QSize(420, 380)));
    platform::WindowFrames::saveFrame(stored->window(), singleEntryWindowFrameName());

    // Two rounds show that placing one window does not disturb the stored size for the next.
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<platform::WindowController> later = makeEntryController();
        EXPECT_EQ(preferredEntryWindowSize(*later, stored->window()), QSize(420, 380));
        adjustWindowFrameToCascadeWithNextToWindow(*later, stored->window());
        EXPECT_EQ(later->window()->size(), QSize(420, 380));
    }
}

TEST_F(PlacementTest, without_a_reference_the_window_takes_the_default_size_centred)
{
    std::unique_ptr<platform::WindowController> entry = makeEntryController();
    adjustWindowFrameToCascadeWithNextToWindow(*entry, nullptr);
    const QRect placed = entry->window()->geometry();
    EXPECT_EQ(placed.size(), QSize(defaultEntryWindowWidth, std::min(defaultEntryWindowHeight, screen().height())));
    // Halving an odd difference in width rounds, so the centres may lie one pixel apart.
    EXPECT_LE(std::abs(placed.center().x() - screen().center().x()), 1);

    std::unique_ptr<platform::WindowController> beside = makeEntryController();
    // The adjacent placement falls back to the centre in the same way when it has no window to
    // stand beside.
    adjustWindowFrameToBeAdjacentToWindow(*beside, nullptr);
    EXPECT_LE(std::abs(beside->window()->geometry().center().x() - screen().center().x()), 1);
}

TEST_F(PlacementTest, a_window_placed_past_the_right_edge_ends_at_it)
{
    PlainViewController content;
    QMXMainWindow journal;
    journal.setContentViewController(&content);
    const QRect area = screen();
    // The right edge is 400 - 380 = 20 pixels short of the screen's, too little for an entry
    // window, which is therefore pulled back over the journal window.
    journal.setGeometry(QRect(area.x() + area.width() - 400, area.y() + 40, 380, 300));
    std::unique_ptr<platform::WindowController> entry = makeEntryController();
    adjustWindowFrameToBeAdjacentToWindow(*entry, &journal);
    const QRect placed = entry->window()->geometry();
    EXPECT_EQ(placed.x() + placed.width(), area.x() + area.width());
    EXPECT_EQ(placed.y(), journal.geometry().y()) << "the vertical position is kept";
}

} // namespace
