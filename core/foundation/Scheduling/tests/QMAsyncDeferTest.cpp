// The async defer: its block runs once after the last capturing closure goes, and can be replaced
// before.
#include "core/foundation/Scheduling/QMAsyncDefer.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>

namespace {

TEST(QMAsyncDefer, runs_its_block_once_after_the_last_capturing_closure_is_released)
{
    int runs = 0;
    auto defer = QMAsyncDefer::create([&] { ++runs; });
    std::function<void()> first = [defer] { defer->extendLifetime(); };
    std::function<void()> second = [defer] { defer->extendLifetime(); };
    defer.reset();
    first();
    first = nullptr;
    EXPECT_EQ(runs, 0);
    second();
    second = nullptr;
    EXPECT_EQ(runs, 1);
}

TEST(QMAsyncDefer, the_block_can_be_replaced_before_release)
{
    QStringList ran;
    {
        QMAsyncDefer defer([&] { ran << "original"; });
        defer.setBlock([&] { ran << "replacement"; });
    }
    EXPECT_EQ(ran, QStringList { "replacement" });
}

} // namespace
