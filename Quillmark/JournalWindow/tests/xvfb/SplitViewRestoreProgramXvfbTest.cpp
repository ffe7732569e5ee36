// The program on a real X server: the divider between the sidebar and the
// timeline is dragged with the real pointer, the program quits from its
// keyboard shortcut, and the next start puts the divider back where it was
// left. The divider is found on screen, where the sidebar's shade meets
// the timeline's.

#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"
#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "platform/testsupport/LetTimePass.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform::uitest;
using runningcopies::RunningCopies;

namespace split_view_restore_program_test {

// Where, counted from the window's left edge, the sidebar's shade ends
// along a line near the bottom of the window (below its rows); -1 when no
// such edge shows.
int sidebarEdge(const QRect& frame)
{
    const QImage line = grabScreenImage(QRect(frame.x(), frame.bottom() - 40, frame.width(), 1));
    if (line.isNull())
        return -1;
    const QColor sidebar = line.pixelColor(20, 0);
    for (int x = 40; x < line.width() - 40; ++x) {
        const QColor seen = line.pixelColor(x, 0);
        if (std::abs(seen.red() - sidebar.red()) + std::abs(seen.green() - sidebar.green())
                + std::abs(seen.blue() - sidebar.blue())
            > 12)
            return x;
    }
    return -1;
}

bool dragPointer(const QPoint& from, const QPoint& to)
{
    using journalwindowtest::xdotool;
    if (!xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(from.x()),
            QString::number(from.y()) })
        || !xdotool({ QStringLiteral("mousedown"), QStringLiteral("1") }))
        return false;
    // In steps, as a hand moves it.
    for (int step = 1; step <= 8; ++step) {
        const QPoint at = from + (to - from) * step / 8;
        if (!xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                QString::number(at.y()) }))
            return false;
        // At a hand's pace: the other program sees each step.
        testsupport::letTimePass(std::chrono::milliseconds(40));
    }
    return xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") });
}

TEST_F(RunningCopies, the_dragged_sidebar_divider_comes_back_after_a_restart)
{
    QM_REQUIRE_XVFB();
    QProcess* running = startRunningCopy();
    QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty()) << "no journal window";
    EXPECT_TRUE(journalwindowtest::screenSettles(windowGeometry(window))) << "the window keeps changing";
    QRect frame = windowGeometry(window);
    const int before = sidebarEdge(frame);
    ASSERT_GT(before, 100) << "no sidebar edge on screen";

    // The handle is the divider's pixel; grab it a little below the rows.
    const QPoint handle(frame.x() + before, frame.bottom() - 60);
    ASSERT_TRUE(dragPointer(handle, handle + QPoint(85, 0)));
    ASSERT_TRUE(waitUntil([&] { return std::abs(sidebarEdge(frame) - (before + 85)) <= 2; }, 10000))
        << "the drag moved the divider to " << sidebarEdge(frame) << ", not " << before + 85;
    const int dragged = sidebarEdge(frame);
    const Screenshot shot = saveScreenshot(
        grabScreenImage(frame), QStringLiteral("journal-window"), QStringLiteral("sidebar-divider-dragged"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+q") }));
    ASSERT_TRUE(platform::uitest::processEnds(*running, 60000)) << "Quit did not end the program";
    EXPECT_EQ(running->exitCode(), 0);

    QProcess* again = startRunningCopy();
    window = waitForJournalWindow(again);
    ASSERT_FALSE(window.isEmpty()) << "no journal window after the restart";
    EXPECT_TRUE(journalwindowtest::screenSettles(windowGeometry(window))) << "the window keeps changing";
    frame = windowGeometry(window);
    // A sidebar that has the keys draws its focus ring inside its edge, so
    // its shade may end up to a ring's width (2 px) early.
    EXPECT_TRUE(waitUntil([&] { return std::abs(sidebarEdge(frame) - dragged) <= 3; }, 10000))
        << "after the restart the divider is at " << sidebarEdge(frame) << ", it was left at " << dragged;
    ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+q") }));
    EXPECT_TRUE(platform::uitest::processEnds(*again, 60000));
}

} // namespace split_view_restore_program_test
