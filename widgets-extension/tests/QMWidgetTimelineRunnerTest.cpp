// The host's timeline of one widget: the placeholder first, the entry whose
// date has come, the next wake, and reloads by policy and on request.

#include "widgets-extension/QMWidgetTimelineRunner.h"

#include "widgets-extension/tests/QMWidgetHostTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

using namespace hosttest;

namespace {

// Drives a timeline runner with a scripted timeline and a clock that stands still until a test
// moves it. A test fills the script, calls start() or reload() to request a timeline, then
// deliver() to let the queued answer in. After that it sets the clock and calls advance(), which
// picks the entry due and may request again. Setting the clock alone changes nothing the runner
// shows.
class QMWidgetTimelineRunnerTest : public ::testing::Test {
protected:
    std::shared_ptr<ScriptedTimeline> script = std::make_shared<ScriptedTimeline>();
    QDateTime now = at(10);
    // Declared after the script it is built from, since members are initialised in order. The
    // lambda reads the clock member at each call, so assigning it is enough to move time.
    QMWidgetTimelineRunner runner { scriptedConfiguration(QStringLiteral("test"), script), QMWidgetFamily::systemSmall,
        [this] { return now; } };

    QString shownName()
    {
        // Owns the view built for the check and deletes it on return, after the name has been
        // taken.
        QWidget parent;
        return runner.currentItem() ? runner.currentItem()->makeView(QMWidgetFamily::systemSmall, &parent)->objectName()
                                    : QString();
    }
    void deliver() { QCoreApplication::processEvents(); }
};

TEST_F(QMWidgetTimelineRunnerTest, the_placeholder_shows_until_the_timeline_comes)
{
    script->entries = { { at(10, 30), QStringLiteral("half past") }, { at(11), QStringLiteral("eleven") } };
    QSignalSpy changed(&runner, &QMWidgetTimelineRunner::currentItemChanged);
    runner.start();
    EXPECT_EQ(shownName(), QStringLiteral("placeholder"));
    deliver();
    EXPECT_EQ(runner.timelinesReceived(), 1);
    EXPECT_EQ(shownName(), QStringLiteral("half past")) << "before any entry's date, the first one";
    EXPECT_EQ(runner.nextWake(), at(10, 30));
    // One change for the placeholder, one for the first entry.
    EXPECT_EQ(changed.count(), 2);

    now = at(10, 45);
    runner.advance();
    EXPECT_EQ(shownName(), QStringLiteral("half past"));
    EXPECT_EQ(changed.count(), 2) << "the same entry is not drawn again";
    EXPECT_EQ(runner.nextWake(), at(11));
    now = at(11, 5);
    runner.advance();
    EXPECT_EQ(shownName(), QStringLiteral("eleven"));
    EXPECT_FALSE(runner.nextWake()) << "a timeline that never reloads has nothing more to do";
}

TEST_F(QMWidgetTimelineRunnerTest, the_reload_policy_asks_for_the_next_timeline)
{
    struct Case {
        const char* name;
        QMTimelineReloadPolicy policy;
        QDateTime wake;
    };
    const QList<Case> cases {
        { "at the end", QMTimelineReloadPolicy::atEnd(), at(11) },
        { "after a date", QMTimelineReloadPolicy::after(at(10, 40)), at(10, 40) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share one runner and script, and the previous case ends with a second request
        // counted.
        script->requests = 0;
        script->policy = c.policy;
        script->entries = { { at(10), QStringLiteral("ten") }, { at(11), QStringLiteral("eleven") } };
        now = at(10, 5);
        runner.reload();
        deliver();
        EXPECT_EQ(script->requests, 1);
        // At 10:05 the next entry is due at 11:00. A reload after 10:40 comes sooner and sets the
        // wake; with atEnd the last entry's 11:00 does.
        EXPECT_EQ(runner.nextWake(), c.policy.kind == QMTimelineReloadPolicy::Kind::after ? c.wake : at(11));
        now = c.wake.addSecs(1);
        runner.advance();
        EXPECT_EQ(script->requests, 2) << "the reload moment has passed";
    }
}

TEST_F(QMWidgetTimelineRunnerTest, an_answer_overtaken_by_a_newer_request_is_dropped)
{
    script->holding = true;
    script->entries = { { at(9), QStringLiteral("old") } };
    runner.reload();
    script->entries = { { at(9), QStringLiteral("new") } };
    // Only the first request is held, so the second is answered before it.
    script->holding = false;
    runner.reload();
    deliver();
    EXPECT_EQ(shownName(), QStringLiteral("new"));
    script->release();
    deliver();
    EXPECT_EQ(shownName(), QStringLiteral("new")) << "the older answer came late and counts for nothing";
    EXPECT_EQ(runner.timelinesReceived(), 1);
}

TEST_F(QMWidgetTimelineRunnerTest, an_answer_from_another_thread_reaches_the_runner)
{
    script->entries = { { at(9), QStringLiteral("threaded") } };
    QMWidgetConfiguration configuration = scriptedConfiguration(QStringLiteral("test"), script);
    // Copied before the member is replaced below; the wrapper would otherwise call itself.
    const auto timeline = configuration.timeline;
    std::unique_ptr<QThread> worker;
    configuration.timeline
        = [timeline, &worker](const QMWidgetContext& context, std::function<void(QMWidgetTimelineItems)> completion) {
              // Captured by value, because the thread may run after this call has returned.
              worker.reset(QThread::create([timeline, context, completion] { timeline(context, completion); }));
              worker->start();
          };
    QMWidgetTimelineRunner threaded(configuration, QMWidgetFamily::systemSmall, [this] { return now; });
    threaded.start();
    ASSERT_TRUE(worker && worker->wait(10'000));
    deliver();
    ASSERT_TRUE(threaded.currentItem());
    // The placeholder also counts as a current item, so only this proves that the answer arrived.
    EXPECT_EQ(threaded.timelinesReceived(), 1);
}

} // namespace
