// Sending widget timeline reload requests as a distributed notification on the session bus.
#include "widgets/QMWidgetCenter.h"

#include "core/foundation/Logging/QMLog.h"

#include "platform/foundation/Notifications/DistributedNotificationCenter.h"

namespace {

// Turns reload requests into a distributed notification: one kind travels in the user information,
// while a request for all kinds sends an empty map. It keeps no state, so a single instance can
// serve the whole process.
class SessionBusWidgetCenter final : public QMWidgetCenter {
public:
    void reloadTimelines(const QString& kind) override { post({ { QMWidgetReloadKindKey, kind } }); }
    void reloadAllTimelines() override { post({}); }

private:
    static void post(const QVariantMap& userInfo)
    {
        const QMStatus posted = platform::DistributedNotificationCenter::defaultCenter().postNotification(
            QMWidgetReloadTimelinesNotification, userInfo);
        // A failed post is logged and dropped; callers get no result and nothing is retried here.
        if (!posted)
            QMLogError("Could not ask the widgets to reload: %@", posted.error().description());
    }
};

} // namespace

std::shared_ptr<QMWidgetCenter> QMWidgetCenter::sessionBus()
{
    static const std::shared_ptr<QMWidgetCenter> center = std::make_shared<SessionBusWidgetCenter>();
    return center;
}
