// The application as programs on a real X server: a running copy, then a
// second copy started bare (the alert, answered with the Return key) or
// with a URL of the scheme (handed over, the entry made, a silent exit).

#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "QMCore/Entries/QMEntry.h"
#include "QMCore/Tags/QMTag.h"

#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <gtest/gtest.h>

using namespace platform::uitest;
using runningcopies::RunningCopies;

namespace {

TEST_F(RunningCopies, a_bare_second_copy_shows_the_alert_and_ends_while_the_first_runs_on)
{
    QM_REQUIRE_XVFB();
    QProcess* first = startRunningCopy();
    QProcess* second = start({});
    QStringList alerts;
    ASSERT_TRUE(waitUntil([&] { return !(alerts = windowsOf(second)).isEmpty(); }, 30000))
        << "the second copy showed no window";
    EXPECT_EQ(windowName(alerts.front()), QStringLiteral("Quillmark is already running"));

    const Screenshot shot
        = saveScreenshot(grabScreenImage(windowGeometry(alerts.front())), QStringLiteral("main-window"),
            QStringLiteral("shell-already-running-alert"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    // Return chooses "Quit", the alert's one button. The key goes to the
    // focused alert as a real key: aimed at the window, xdotool fakes the
    // press but sends the release as an event once the alert has closed on
    // the press, so the server would hold Return down and repeat it into
    // every window that comes after.
    runTool(QStringLiteral("xdotool"), { QStringLiteral("windowactivate"), QStringLiteral("--sync"), alerts.front() });
    runTool(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("Return") });
    ASSERT_TRUE(platform::uitest::processEnds(*second, 30000)) << "the alert did not end the second copy";
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running) << "the first copy must run on";
}

TEST_F(RunningCopies, a_second_copy_with_a_post_url_hands_it_over_and_exits_silently)
{
    QM_REQUIRE_XVFB();
    QProcess* first = startRunningCopy();
    QProcess* second = start({ QStringLiteral("quillmark2://post?entry=Hello&tags=a,b") });
    ASSERT_TRUE(platform::uitest::processEnds(*second, 30000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(windowsOf(second).isEmpty());

    // The running copy made the entry: read the store as another program would.
    QStringList tags;
    ASSERT_TRUE(waitUntil(
        [&] {
            readStore([&](QMManagedObjectContext& context) {
                for (QMEntry* entry : entriesIn(context)) {
                    if (entry->markdownText() != QStringLiteral("Hello"))
                        continue;
                    tags.clear();
                    for (QMTag* tag : entry->tags())
                        tags.append(tag->name());
                    tags.sort();
                }
            });
            return !tags.isEmpty();
        },
        30000))
        << "no entry with the text Hello in the store";
    EXPECT_EQ(tags, (QStringList { QStringLiteral("a"), QStringLiteral("b") }));
    EXPECT_EQ(first->state(), QProcess::Running);

    // SIGTERM quits the running copy the normal way.
    first->terminate();
    ASSERT_TRUE(platform::uitest::processEnds(*first, 30000));
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0);
}

} // namespace
