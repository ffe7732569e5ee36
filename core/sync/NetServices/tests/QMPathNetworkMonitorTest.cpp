// The path-following network monitor against a stand-in path source.

#include "core/sync/NetServices/Network/QMPathNetworkMonitor.h"
#include "core/sync/NetServices/tests/QMNetworkPathTestDoubles.h"

#include <gtest/gtest.h>

namespace network_path_test {

namespace {

using Interface = QMNetworkPath::InterfaceType;
using Status = QMNetworkPath::Status;

// Builds a path from its parts. The interface list keeps the caller's order, which matters to the
// row that puts cellular ahead of Wi-Fi. The constrained flag is what the monitor shows as low
// data mode, so it defaults to false for tests about reachability alone.
QMNetworkPath path(Status status, QList<Interface> interfaces, bool constrained = false)
{
    return { status, std::move(interfaces), constrained };
}

} // namespace

// Gives a test a real monitor fed by fake path sources. When the monitor asks its factory for a
// source, the fixture notes both the source, for delivering paths, and its record, for seeing
// starts, cancellation and the queue label.
class QMPathNetworkMonitorTest : public ::testing::Test {
protected:
    std::shared_ptr<QMPathNetworkMonitor> makeMonitor(QMPathNetworkMonitor::ReachabilityFactory reachability = {})
    {
        // The factory captures this fixture, so the monitor must not ask for a source once the
        // fixture is gone. The tests meet this by holding the monitor in a local variable of the
        // test body.
        return QMPathNetworkMonitor::create(
            [this] {
                // emplace_back returns a reference to the new element, so the fake and the vector
                // share one record and what the fake writes there is visible to the test.
                auto source = std::make_unique<FakePathSource>(
                    records.emplace_back(std::make_shared<FakePathSource::Record>()));
                // The raw pointer has to be taken before the return hands ownership to the
                // monitor.
                sources.push_back(source.get());
                return source;
            },
            std::move(reachability));
    }

    // One record for each source made, in order. Shared ownership keeps a record readable after
    // its source has been replaced, so cancellation is checked here and not through the source
    // pointer.
    std::vector<std::shared_ptr<FakePathSource::Record>> records;
    std::vector<FakePathSource*> sources; // owned by the monitor
    // Both counters exist before a test makes its monitor, so posts made during reset or start are
    // counted as well.
    PostCounter lowDataPosts { QMLowDataModeStatusDidChangeNotification };
    PostCounter reachabilityPosts { QMReachabilityStatusDidChangeNotification };
};

TEST_F(QMPathNetworkMonitorTest, reports_nothing_reachable_before_the_first_path)
{
    std::shared_ptr<QMPathNetworkMonitor> monitor = makeMonitor();
    monitor->reset();
    EXPECT_FALSE(monitor->isReachable());
    EXPECT_FALSE(monitor->isReachableViaWiFi());
    EXPECT_FALSE(monitor->isLowDataModeEnabled());
    // Low data mode being off at the start is not a change, so reset alone must post nothing.
    EXPECT_EQ(lowDataPosts.count(), 0);
}

TEST_F(QMPathNetworkMonitorTest, a_path_sets_reachability_and_the_wifi_or_wired_link)
{
    // The two answers are separate: reachable follows the status, viaWiFi follows the interfaces.
    // An unsatisfied path over Wi-Fi therefore gives false and true, and a satisfied path over
    // loopback gives true and false.
    struct Case {
        const char* name;
        QMNetworkPath path;
        bool reachable;
        bool viaWiFi;
    };
    const QList<Case> cases {
        { "Wi-Fi", path(Status::satisfied, { Interface::wifi }), true, true },
        { "wired Ethernet only", path(Status::satisfied, { Interface::wiredEthernet }), true, true },
        { "cellular only", path(Status::satisfied, { Interface::cellular }), true, false },
        { "cellular before Wi-Fi", path(Status::satisfied, { Interface::cellular, Interface::wifi }), true, true },
        { "loopback and other", path(Status::satisfied, { Interface::loopback, Interface::other }), true, false },
        { "unsatisfied over Wi-Fi", path(Status::unsatisfied, { Interface::wifi }), false, true },
        { "needs a connection", path(Status::requiresConnection, {}), false, false },
    };
    std::shared_ptr<QMPathNetworkMonitor> monitor = makeMonitor();
    monitor->reset();
    // Stops the test here if no source was made, since back() on an empty vector is undefined.
    ASSERT_EQ(sources.size(), 1u);
    // One monitor takes all the rows in turn, so each path must fully replace the one before it.
    // For example, viaWiFi turns true for cellular with Wi-Fi and must fall back to false on the
    // loopback row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sources.back()->deliver(c.path);
        EXPECT_EQ(monitor->isReachable(), c.reachable);
        EXPECT_EQ(monitor->isReachableViaWiFi(), c.viaWiFi);
    }
    // Path updates never post reachability changes themselves.
    EXPECT_EQ(reachabilityPosts.count(), 0);
}

TEST_F(QMPathNetworkMonitorTest, low_data_mode_posts_only_when_it_changes)
{
    std::shared_ptr<QMPathNetworkMonitor> monitor = makeMonitor();
    monitor->reset();
    FakePathSource& source = *sources.back();
    source.deliver(path(Status::satisfied, { Interface::wifi }, true));
    EXPECT_TRUE(monitor->isLowDataModeEnabled());
    EXPECT_EQ(lowDataPosts.count(), 1);
    // The interface changes but the path is still constrained, so there is no second post.
    source.deliver(path(Status::satisfied, { Interface::cellular }, true));
    EXPECT_EQ(lowDataPosts.count(), 1);
    // The setter and the delivered paths work on the same state. Setting the value a path has
    // already set counts as no change, and the count stays at 1.
    monitor->setLowDataModeEnabled(true);
    EXPECT_EQ(lowDataPosts.count(), 1);
    source.deliver(path(Status::satisfied, { Interface::wifi }, false));
    EXPECT_FALSE(monitor->isLowDataModeEnabled());
    EXPECT_EQ(lowDataPosts.count(), 2);
    // The last path turned the mode off, so here the setter does change it and posts, taking the
    // count from 2 to 3.
    monitor->setLowDataModeEnabled(true);
    EXPECT_EQ(lowDataPosts.count(), 3);
}

TEST_F(QMPathNetworkMonitorTest, reset_replaces_the_source_and_stop_cancels_it)
{
    std::shared_ptr<QMPathNetworkMonitor> monitor = makeMonitor();
    monitor->reset();
    monitor->reset();
    // Two resets make two sources: the first must be cancelled and the second left running,
    // started once.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(records[0]->cancelled);
    EXPECT_FALSE(records[1]->cancelled);
    EXPECT_EQ(records[1]->starts, 1);
    // An unset label becomes an empty string, so it fails the comparison instead of being read
    // from an empty optional.
    EXPECT_EQ(records[1]->queueLabel.value_or(QString()), QStringLiteral("com.quillmark.network-monitor"));

    // Starting again keeps the running source.
    monitor->startMonitoring();
    EXPECT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1]->starts, 1);
    monitor->stopMonitoring();
    EXPECT_TRUE(records[1]->cancelled);
    // A cancelled source reports nothing more.
    sources.back()->deliver(path(Status::satisfied, { Interface::wifi }));
    // No path had arrived before the stop, so reachability was still false. A satisfied path that
    // got through would turn it true.
    EXPECT_FALSE(monitor->isReachable());
}

TEST_F(QMPathNetworkMonitorTest, the_kept_reachability_starts_with_the_first_path_after_a_reset)
{
    auto target = std::make_shared<FakeReachabilityTarget::Record>();
    int made = 0;
    // The factory captures the counter and the record by reference. Both are declared before the
    // monitor, so they are destroyed after it.
    std::shared_ptr<QMPathNetworkMonitor> monitor = makeMonitor([&] {
        ++made;
        return QMReachability::withTarget(std::make_unique<FakeReachabilityTarget>(target));
    });
    EXPECT_EQ(monitor->reachability(), nullptr);
    monitor->reset();
    ASSERT_NE(monitor->reachability(), nullptr);
    EXPECT_EQ(made, 1);
    // Reset makes the reachability object but leaves it idle; the first delivered path starts it.
    EXPECT_FALSE(monitor->reachability()->isMonitoring());

    sources.back()->deliver(path(Status::satisfied, { Interface::wifi }));
    // Holding this pointer keeps the first object alive past the next reset, so the new one cannot
    // get the same address and the final comparison is reliable.
    std::shared_ptr<QMReachability> first = monitor->reachability();
    EXPECT_TRUE(first->isMonitoring());
    // Its first flags post once they are delivered on its queue.
    first->queue().sync([] {});
    EXPECT_EQ(reachabilityPosts.count(), 1);
    sources.back()->deliver(path(Status::satisfied, { Interface::wifi }));
    first->queue().sync([] {});
    // A second path must not start the kept object again, which would post its state once more.
    EXPECT_EQ(reachabilityPosts.count(), 1);

    monitor->reset();
    EXPECT_EQ(made, 2);
    EXPECT_NE(monitor->reachability(), first);
}

} // namespace network_path_test
