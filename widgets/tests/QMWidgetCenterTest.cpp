// The session-bus centre: a reload request is a signal on the session bus
// that names the kind, or no kind for all of them.

#include "widgets/QMWidgetCenter.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/foundation/Notifications/DistributedNotificationCenter.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

TEST(QMWidgetCenterTest, reload_requests_travel_as_session_bus_signals)
{
    auto& bus = platform::DistributedNotificationCenter::defaultCenter();
    ASSERT_TRUE(bus.isConnected()) << "the test runs on a private session bus";
    QList<QVariantMap> received;
    platform::ObserverToken token = bus.addObserver(QMWidgetReloadTimelinesNotification, {},
        [&](const platform::DistributedNotification& notification) { received.append(notification.userInfo); });

    QMWidgetCenter::sessionBus()->reloadTimelines(QStringLiteral("com.fernwright.quillmark.widget.streak"));
    QMWidgetCenter::sessionBus()->reloadAllTimelines();
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return received.size() == 2; }, 10s));
    EXPECT_EQ(
        received[0].value(QMWidgetReloadKindKey).toString(), QStringLiteral("com.fernwright.quillmark.widget.streak"));
    EXPECT_FALSE(received[1].contains(QMWidgetReloadKindKey));
}

} // namespace
