// The keys that open a context menu (Menu, Shift+F10) on a sidebar row that
// has none (the Trash) in the real program: nothing opens and the program
// goes on. The row once handed the keys' event on to the sidebar,
// which handed it back to the row, until the stack ran out.

#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"
#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "platform/ui/testing/XvfbSupport.h"

#include <gtest/gtest.h>

using namespace platform::uitest;
using runningcopies::RunningCopies;

namespace sidebar_keys_test {

TEST_F(RunningCopies, the_menu_keys_on_the_trash_row_of_the_sidebar_leave_the_program_running)
{
    QM_REQUIRE_XVFB();
    ASSERT_TRUE(makeStore());
    QProcess* running = startRunningCopy();
    const QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty()) << "no journal window";
    const QRect frame = windowGeometry(window);
    // Down the sidebar from the top until the Trash row names the window.
    bool reached = false;
    for (int y = frame.y() + 50; y < frame.bottom() - 10 && !reached; y += 12) {
        ASSERT_TRUE(journalwindowtest::clickAt(QPoint(frame.x() + 70, y)));
        reached = waitUntil([&] { return windowName(window) == QLatin1String("Trash"); }, 400);
    }
    ASSERT_TRUE(reached) << "no sidebar row chose the Trash";
    ASSERT_TRUE(keysTo(window, { QStringLiteral("Menu"), QStringLiteral("shift+F10") }));
    // The row has no menu; the program still runs and takes its keys.
    EXPECT_EQ(running->state(), QProcess::Running) << "the program ended at the keys";
    ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+q") }));
    ASSERT_TRUE(processEnds(*running, 60000)) << "the program did not end";
    EXPECT_EQ(running->exitStatus(), QProcess::NormalExit) << "the program crashed";
    EXPECT_EQ(running->exitCode(), 0);
}

} // namespace sidebar_keys_test
