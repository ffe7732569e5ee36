// The pending-media trigger: another process's commit to the store starts a
// pass on the event loop, a burst of commits starts one pass, a later commit
// another, and a trigger that is gone starts none; a trigger made on another
// thread (the store is prepared off the main thread) still runs its passes
// on the main thread's loop.

#include "Quillmark/Launch/QMXPendingMediaTrigger.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/history/HistoryConstants.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

void postRemoteChange()
{
    platform::NotificationCenter::defaultCenter().post(platform::NSPersistentStoreRemoteChangeNotification);
}

TEST(QMXPendingMediaTrigger, a_commit_of_another_process_starts_one_pass_per_burst)
{
    int passes = 0;
    auto trigger = std::make_unique<QMXPendingMediaTrigger>([&passes] { ++passes; });
    QCoreApplication::processEvents();
    EXPECT_EQ(passes, 0) << "nothing happens before a commit";

    // Three commits reported before the loop runs, one from another thread.
    postRemoteChange();
    postRemoteChange();
    std::thread other(postRemoteChange);
    other.join();
    EXPECT_EQ(passes, 0) << "the pass waits for the event loop";
    EXPECT_TRUE(QTest::qWaitFor([&] { return passes > 0; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(passes, 1) << "one pass for the burst";

    postRemoteChange();
    EXPECT_TRUE(QTest::qWaitFor([&] { return passes == 2; }, 5000)) << "a later commit starts another";

    postRemoteChange();
    trigger.reset();
    QCoreApplication::processEvents();
    postRemoteChange();
    QCoreApplication::processEvents();
    EXPECT_EQ(passes, 2) << "a trigger that is gone starts nothing";
}

TEST(QMXPendingMediaTrigger, a_trigger_made_on_another_thread_runs_its_passes_on_the_main_loop)
{
    std::atomic<int> passes = 0;
    std::atomic<bool> onMainThread = true;
    std::unique_ptr<QMXPendingMediaTrigger> trigger;
    std::thread maker([&] {
        trigger = std::make_unique<QMXPendingMediaTrigger>([&] {
            ++passes;
            onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        });
    });
    maker.join();
    ASSERT_TRUE(trigger);
    EXPECT_EQ(trigger->thread(), QCoreApplication::instance()->thread());

    std::thread other(postRemoteChange);
    other.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return passes > 0; }, 5000)) << "the pass never ran";
    EXPECT_TRUE(onMainThread);
    trigger.reset();
}

} // namespace
