// Session events: each goes by name alone, and only while usage metrics are allowed.
#include "QMXKit/Foundation/QMXSessionEvents.h"

#include "QMXKit/DataModel/tests/CompositionTestSupport.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/Analytics/QMEventTrackingManager.h"

#include <gtest/gtest.h>

#include <functional>

TEST(QMXSessionEvents, each_event_goes_by_name_alone_and_only_with_usage_metrics_allowed)
{
    QMXPrefs& prefs = compositiontest::installedKitPrefs();
    // The preferences are shared by the process, so the setting is remembered here and put back at
    // the end.
    const bool savedConsent = prefs.reportUsageMetrics();
    QList<QMPathlogEvent> published;
    // The callback appends to the list by reference. The list is declared first and therefore
    // outlives the subscription.
    const QMAnalyticsSubscription subscription = QMEventTrackingManager::eventsSubject()->subscribe(
        [&](const QMPathlogEvent& event) { published.append(event); });

    // The first four functions take no arguments and convert directly; trackEntryCreated needs a
    // lambda to supply its own. It appears once with texts and once with nulls, and both rows
    // expect the same event, so the arguments must not show up in what is published.
    const struct {
        std::function<void()> track;
        const char* name;
    } events[] = {
        { QMXSessionEvents::trackAppSessionStarted, "mac_session_start" },
        { QMXSessionEvents::trackMenuBarSessionStarted, "mac_menubar_session_start" },
        { QMXSessionEvents::trackShareExtensionSessionStarted, "mac_share_extension_session_start" },
        { QMXSessionEvents::trackSafariExtensionSessionStarted, "mac_safari_extension_session_start" },
        { [] { QMXSessionEvents::trackEntryCreated(nullptr, "device", "quickEntry"); }, "mac_entry_created" },
        { [] { QMXSessionEvents::trackEntryCreated(nullptr, nullptr, nullptr); }, "mac_entry_created" },
    };
    // The same subscription serves both rounds, so withdrawing consent has to work at once for
    // events that were published a moment before.
    for (const bool consent : { true, false }) {
        prefs.setReportUsageMetrics(consent);
        for (const auto& event : events) {
            // Emptied before each event, so the count below belongs to this one alone.
            published.clear();
            event.track();
            if (!consent) {
                EXPECT_TRUE(published.isEmpty()) << event.name;
                continue;
            }
            ASSERT_EQ(published.size(), 1) << event.name;
            // The empty second field is the "name alone" rule: "device" and "quickEntry" must not
            // travel with the event.
            EXPECT_EQ(published[0], (QMPathlogEvent { QString::fromLatin1(event.name), std::nullopt }));
        }
    }
    prefs.setReportUsageMetrics(savedConsent);
}
