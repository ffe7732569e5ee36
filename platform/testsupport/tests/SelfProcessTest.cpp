// A child started by startSelf runs apart from its parent: the parent's
// threads and locks go on as before once the child has started.

#include "platform/testsupport/SelfProcess.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Run only as the child of the test below.
TEST(SelfProcessHelper, DISABLED_passes)
{
    SUCCEED();
}

// With `alreadyRunning` other threads running while the child starts, a
// thread made afterwards and this one count under one lock.
int countAfterAChildStarted(int alreadyRunning, int rounds)
{
    std::mutex mutex;
    int counter = 0;
    const auto count = [&] {
        for (int i = 0; i < rounds; ++i) {
            std::lock_guard lock(mutex);
            ++counter;
        }
    };
    std::promise<void> childStarted;
    std::shared_future<void> started = childStarted.get_future().share();
    std::vector<std::thread> running;
    for (int i = 0; i < alreadyRunning; ++i)
        running.emplace_back([started] { started.wait(); });

    std::unique_ptr<QProcess> child = testsupport::startSelf(QStringLiteral("SelfProcessHelper.DISABLED_passes"));
    const bool childIsRunning = child->waitForStarted(60000);
    childStarted.set_value();
    for (std::thread& thread : running)
        thread.join();
    std::thread later(count);
    count();
    later.join();
    const testsupport::SelfRun run = testsupport::finishSelf(*child);
    EXPECT_TRUE(childIsRunning) << child->errorString().toStdString();
    EXPECT_TRUE(run.helperPassed()) << run.output.toStdString();
    return counter;
}

TEST(SelfProcess, threads_made_after_a_child_has_started_share_data_with_this_one_under_a_lock)
{
    for (int alreadyRunning : { 0, 2 })
        EXPECT_EQ(countAfterAChildStarted(alreadyRunning, 1000), 2000) << alreadyRunning << " threads ran beside";
}

} // namespace
