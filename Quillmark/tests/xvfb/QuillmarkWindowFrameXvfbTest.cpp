// The program's first real window after a launch that made the store on
// the offscreen platform, as the README's run command does: that launch
// keeps no window frame, so the first real window opens at its own size in
// the middle of the screen, not at the frame of a screen that never was;
// the frame the user leaves it in is the one the next launch opens at.

#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "platform/ui/testing/XvfbSupport.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

using runningcopies::RunningCopies;

namespace window_frame_test {

class FirstWindowFrame : public RunningCopies {
protected:
    void quit(QProcess* running, const QString& window)
    {
        ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+q") }));
        ASSERT_TRUE(platform::uitest::processEnds(*running, 60000)) << "the program did not quit";
        EXPECT_EQ(running->exitCode(), 0);
    }
};

TEST_F(FirstWindowFrame, a_store_made_offscreen_leaves_the_first_real_window_its_own_frame)
{
    QM_REQUIRE_XVFB();
    QProcess* made = start({},
        { { QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen") },
            { QStringLiteral("QUILLMARK_QUIT_AFTER_LAUNCH"), QStringLiteral("1") } });
    ASSERT_TRUE(platform::uitest::processEnds(*made, 60000));
    ASSERT_EQ(made->exitCode(), 0);
    ASSERT_FALSE(storePath().isEmpty());

    QProcess* running = start({});
    const QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty()) << "no journal window";
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect first = windowGeometry(window);
    // In the middle of the screen (the frame of the window manager aside),
    // not at the left edge 800 px wide as on the offscreen screen.
    EXPECT_NEAR(first.center().x(), screen.center().x(), 16) << first.x() << " " << first.width();
    EXPECT_NE(first.width(), 800);

    // Where the user leaves it is where the next launch opens it.
    ASSERT_TRUE(platform::uitest::runTool(QStringLiteral("xdotool"),
        { QStringLiteral("windowmove"), QStringLiteral("--sync"), window, QString::number(screen.x() + 40),
            QString::number(screen.y() + 60) })
                    .ok());
    QRect moved;
    ASSERT_TRUE(
        platform::uitest::waitUntil([&] { return (moved = windowGeometry(window)).x() < first.x() - 20; }, 10000));
    quit(running, window);
    QProcess* next = start({});
    const QString again = waitForJournalWindow(next);
    ASSERT_FALSE(again.isEmpty()) << "no journal window the second time";
    EXPECT_NEAR(windowGeometry(again).x(), moved.x(), 16);
    EXPECT_NEAR(windowGeometry(again).y(), moved.y(), 16);
    EXPECT_EQ(windowGeometry(again).size(), moved.size());
    quit(next, again);
}

} // namespace window_frame_test
