// Progress objects: cancelling reaches children, observers see changes while their handle lives,
// and keyed progresses.
#include "core/sync/NetServices/Sessions/QMNSProgress.h"

#include <gtest/gtest.h>

#include <QList>

// Checks how progress objects work together as a tree. Cancellation runs from a parent down to its
// children, including those attached afterwards, while changes of a child's count reach the
// observers of its parent. An observer lasts as long as the handle it was given, and progresses
// can also be stored and found by key.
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

TEST(QMNSProgress, observers_see_their_own_and_their_childrens_changes_until_the_handle_goes)
{
    auto parent = std::make_shared<QMNSProgress>(4);
    auto child = std::make_shared<QMNSProgress>(2);
    parent->addChild(child, 2);
    QList<double> seen;
    auto handle = parent->observeFractionCompleted([&](double fraction) { seen.append(fraction); });
    parent->setCompletedUnitCount(1);
    child->setCompletedUnitCount(1);
    // The parent's own 1 of 4 units gives 0.25. The child is half done and stands for 2 units, so
    // it adds 1 more: 2 of 4, or 0.5.
    EXPECT_EQ(seen, (QList<double> { 0.25, 0.5 }));
    handle.reset();
    child->setCompletedUnitCount(2);
    // With the handle gone, the child's last step, which would have made 0.75, is not recorded.
    EXPECT_EQ(seen.size(), 2);
}

TEST(QMNSProgress, keeps_progresses_by_key)
{
    QMNSProgress download(3);
    auto item = std::make_shared<QMNSProgress>(1);
    download.setUserInfoProgress(QStringLiteral("A1"), item);
    EXPECT_EQ(download.userInfoProgress(QStringLiteral("A1")), item);
    // An unknown key gives null; no progress is created for it.
    EXPECT_EQ(download.userInfoProgress(QStringLiteral("B2")), nullptr);
}
