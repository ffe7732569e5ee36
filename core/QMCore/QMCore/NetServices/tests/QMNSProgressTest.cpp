#include "QMCore/NetServices/QMNSProgress.h"

#include <gtest/gtest.h>

TEST(QMNSProgressTest, cancelling_reaches_children_and_runs_each_handler_once)
{
    auto parent = std::make_shared<QMNSProgress>(100);
    auto early = std::make_shared<QMNSProgress>(10);
    parent->addChild(early, 50);
    int handled = 0;
    early->setCancellationHandler([&handled] { ++handled; });

    parent->cancel();
    parent->cancel();
    EXPECT_TRUE(parent->isCancelled());
    EXPECT_TRUE(early->isCancelled());
    EXPECT_EQ(handled, 1);

    // Children added later, and handlers set later, see the cancellation.
    auto late = std::make_shared<QMNSProgress>(10);
    parent->addChild(late, 50);
    EXPECT_TRUE(late->isCancelled());
    int lateHandled = 0;
    late->setCancellationHandler([&lateHandled] { ++lateHandled; });
    EXPECT_EQ(lateHandled, 1);

    auto other = std::make_shared<QMNSProgress>(1);
    EXPECT_FALSE(other->isCancelled());
}
