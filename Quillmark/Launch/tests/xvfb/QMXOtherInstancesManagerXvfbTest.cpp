// The application as programs on a real X server: a running copy, then a
// second copy started bare (the running copy's window comes forward and
// the second ends silently; the alert, answered with the Return key, only
// when the running copy does not answer) or with a URL of the scheme
// (handed over, the entry made, a silent exit). A clean quit takes the
// socket file away.

#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>

using namespace platform::uitest;
using runningcopies::RunningCopies;

namespace {

QString activeWindow()
{
    return QString::fromUtf8(runTool(QStringLiteral("xdotool"), { QStringLiteral("getactivewindow") }).output)
        .trimmed();
}

// The socket files of the running copies of the home.
QStringList instanceSockets(const QString& home)
{
    QStringList sockets;
    QDir folder(QDir(home).filePath(QStringLiteral("Instances")));
    for (const QString& identifier : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QMResult<QString> socket
            = platform::RuntimeSocket::path(QStringLiteral("instance"), folder.filePath(identifier));
        if (socket)
            sockets.append(*socket);
    }
    return sockets;
}

TEST_F(RunningCopies, a_bare_second_copy_brings_the_running_window_forward_and_ends_silently)
{
    QM_REQUIRE_XVFB();
    QProcess* first = startRunningCopy();
    const QString window = waitForJournalWindow(first);
    ASSERT_FALSE(window.isEmpty()) << "no journal window";
    // Out of sight, as behind other work. A window just shown may miss the
    // request (the window manager still taking it on) or be shown again by
    // the rest of the start: asked again until it stays gone.
    int goneLooks = 0;
    QStringList seen;
    ASSERT_TRUE(waitUntil(
        [&] {
            seen = windowsOf(first);
            if (!seen.isEmpty()) {
                goneLooks = 0;
                runTool(QStringLiteral("xdotool"), { QStringLiteral("windowminimize"), window });
                return false;
            }
            return ++goneLooks >= 10;
        },
        30000))
        << "the window did not go; shown: " << seen.join(QLatin1Char(' ')).toStdString();

    QProcess* second = start({});
    QStringList shown;
    ASSERT_TRUE(waitUntil(
        [&] {
            shown.append(windowsOf(second));
            return second->state() == QProcess::NotRunning;
        },
        30000))
        << "the second copy did not end";
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(shown.isEmpty()) << "the second copy showed " << windowName(shown.value(0)).toStdString();
    EXPECT_TRUE(waitUntil([&] { return windowsOf(first).contains(window) && activeWindow() == window; }, 20000))
        << "the journal window did not come forward";
    EXPECT_EQ(first->state(), QProcess::Running) << "the first copy must run on";
}

TEST_F(RunningCopies, a_second_copy_shows_the_alert_when_the_running_copy_does_not_answer)
{
    QM_REQUIRE_XVFB();
    QProcess* first = startRunningCopy();
    ASSERT_FALSE(waitForJournalWindow(first).isEmpty()) << "no journal window";
    // Stopped, it holds the lock and its socket but answers nobody; it goes
    // on once the alert was answered (resumed earlier, it would take the
    // focus back from the alert with the activations it missed).
    ASSERT_EQ(::kill(pid_t(first->processId()), SIGSTOP), 0);
    const std::unique_ptr<QProcess, void (*)(QProcess*)> resumeFirst(
        first, [](QProcess* stopped) { ::kill(pid_t(stopped->processId()), SIGCONT); });
    QProcess* second = start({});
    QStringList alerts;
    ASSERT_TRUE(waitUntil([&] { return !(alerts = windowsOf(second)).isEmpty(); }, 30000))
        << "the second copy showed no window";
    EXPECT_EQ(windowName(alerts.front()), QStringLiteral("Quillmark is already running"));

    const Screenshot shot = saveScreenshot(grabScreenImage(windowGeometry(alerts.front())),
        QStringLiteral("main-window"), QStringLiteral("shell-already-running-alert"));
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

TEST_F(RunningCopies, a_clean_quit_leaves_no_socket_file_behind)
{
    QM_REQUIRE_XVFB();
    QProcess* first = startRunningCopy();
    const QString window = waitForJournalWindow(first);
    ASSERT_FALSE(window.isEmpty()) << "no journal window";
    const QStringList sockets = instanceSockets(home);
    ASSERT_FALSE(sockets.isEmpty());
    ASSERT_TRUE(
        std::any_of(sockets.cbegin(), sockets.cend(), [](const QString& socket) { return QFileInfo::exists(socket); }));
    ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+q") }));
    ASSERT_TRUE(platform::uitest::processEnds(*first, 60000)) << "the program did not quit";
    EXPECT_EQ(first->exitCode(), 0);
    for (const QString& socket : sockets)
        EXPECT_FALSE(QFileInfo::exists(socket)) << "left behind: " << socket.toStdString();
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
