// The event tracking logger: name and sorted properties, events logged once after a second start,
// and cancelled subscriptions.
#include "core/model/UsageEvents/QMEventTrackingLogger.h"
#include "core/model/UsageEvents/QMAnalyticsEventPublisher.h"
#include "core/foundation/Logging/QMLog.h"

#include "platform/logging/Log.h"
#include "platform/logging/tests/RecordingLogger.h"

#include <gtest/gtest.h>

#include <thread>

using platform::Log;
using testsupport::RecordingLogger;

namespace {

// Checks the logger's text line, the way an event takes from the shared publisher to the log, and
// how long subscriptions deliver. The event helper builds the records for all three tests. The
// fixture attaches a recorder to the process-wide log, and trackedLines filters what it caught
// down to the tracking lines.
QMPathlogEvent event(const char* name, std::optional<QMap<QString, QString>> properties = std::nullopt)
{
    return QMPathlogEvent { QString::fromUtf8(name), std::move(properties) };
}

// Records the debug lines of the core context while a test runs.
class QMEventTrackingLoggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The formatter is shared by the whole process, so its level is saved before it is opened
        // up and put back in TearDown; otherwise later tests would run with this one's level.
        m_savedLevel = QMLogFormatter::defaultFormatter()->logLevel();
        QMLogFormatter::defaultFormatter()->setLogLevel(QMLogLevelAll);
        m_logger = std::make_shared<RecordingLogger>();
        Log::addLogger(m_logger);
    }
    void TearDown() override
    {
        Log::removeLogger(m_logger);
        QMLogFormatter::defaultFormatter()->setLogLevel(m_savedLevel);
    }
    QStringList trackedLines()
    {
        // Flushing first lets lines still on their way reach the recorder before it is read.
        Log::flush();
        QStringList lines;
        for (const platform::LogMessage& message : m_logger->messages()) {
            // Context, flag and text must all match, so unrelated messages logged during the test
            // do not disturb the exact comparison.
            if (message.context == QMLogContext && message.flag == QMLogFlagDebug
                && message.message.contains(QStringLiteral("Tracked: ")))
                lines.append(message.message);
        }
        return lines;
    }

    std::shared_ptr<RecordingLogger> m_logger;
    unsigned long m_savedLevel = 0;
};

} // namespace

TEST(QMEventTrackingLoggerLine, formats_name_and_sorted_properties)
{
    // Absent and empty properties both print <None>, while a null value still prints its key. The
    // last case pins the order as case-sensitive by character code: "B" (66) comes before "a_1"
    // (97), which comes before "b" (98).
    const struct {
        QMPathlogEvent event;
        const char* line;
    } cases[] = {
        { event("mac_session_start"), "\xF0\x9F\x94\xB5 Tracked: mac_session_start <None>" },
        { event("empty", QMap<QString, QString> {}), "\xF0\x9F\x94\xB5 Tracked: empty <None>" },
        { event("pair",
              QMap<QString, QString> {
                  { QStringLiteral("b"), QStringLiteral("2") }, { QStringLiteral("a"), QStringLiteral("1") } }),
            "\xF0\x9F\x94\xB5 Tracked: pair <a: 1, b: 2>" },
        { event("blank", QMap<QString, QString> { { QStringLiteral("k"), QString() } }),
            "\xF0\x9F\x94\xB5 Tracked: blank <k: >" },
        { event("case",
              QMap<QString, QString> { { QStringLiteral("b"), QStringLiteral("x") },
                  { QStringLiteral("B"), QStringLiteral("y") }, { QStringLiteral("a_1"), QStringLiteral("z") } }),
            "\xF0\x9F\x94\xB5 Tracked: case <B: y, a_1: z, b: x>" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMEventTrackingLogger::lineForEvent(c.event), QString::fromUtf8(c.line));
}

TEST_F(QMEventTrackingLoggerTest, published_events_are_logged_once_even_after_a_second_start)
{
    QMEventTrackingLogger& logger = QMEventTrackingLogger::sharedLogger();
    EXPECT_EQ(&logger, &QMEventTrackingLogger::sharedLogger());
    // Fatal on mismatch, because the rest of the test publishes through the shared publisher and
    // would prove nothing if the logger listened to another.
    ASSERT_EQ(logger.subject(), QMAnalyticsEventPublisher::shared());

    logger.start();
    // The second start must not add a second subscription, or each event below would be logged
    // twice.
    logger.start();
    QMAnalyticsEventPublisher::shared()->publish(
        event("entry_created", QMap<QString, QString> { { QStringLiteral("journal"), QStringLiteral("personal") } }));
    std::thread other([] { QMAnalyticsEventPublisher::shared()->publish(event("from_another_thread")); });
    // Joining before the lines are read ensures that the second event has been published, and
    // fixes the order of the two.
    other.join();

    // Comparing the whole list catches duplicates as well as missing lines.
    EXPECT_EQ(trackedLines(),
        (QStringList { QString::fromUtf8("\xF0\x9F\x94\xB5 Tracked: entry_created <journal: personal>"),
            QString::fromUtf8("\xF0\x9F\x94\xB5 Tracked: from_another_thread <None>") }));
}

TEST(QMAnalyticsEventPublisher, cancelled_subscriptions_receive_nothing)
{
    const auto publisher = std::make_shared<QMAnalyticsEventPublisher>();
    QStringList first, second;
    QMAnalyticsSubscription a = publisher->subscribe([&first](const QMPathlogEvent& e) { first.append(e.name); });
    {
        // This subscription is never cancelled by hand: leaving the block destroys it, which must
        // end delivery, so second holds "one" but not "two".
        QMAnalyticsSubscription b = publisher->subscribe([&second](const QMPathlogEvent& e) { second.append(e.name); });
        publisher->publish(event("one"));
    }
    publisher->publish(event("two"));
    a.cancel();
    EXPECT_FALSE(a.isActive());
    // Both subscriptions have ended by now, so "three" must reach neither list.
    publisher->publish(event("three"));
    EXPECT_EQ(first, (QStringList { QStringLiteral("one"), QStringLiteral("two") }));
    EXPECT_EQ(second, QStringList { QStringLiteral("one") });

    // A subscription may outlive its publisher.
    QMAnalyticsSubscription orphan;
    {
        const auto shortLived = std::make_shared<QMAnalyticsEventPublisher>();
        orphan = shortLived->subscribe([](const QMPathlogEvent&) {});
    }
    orphan.cancel();
    EXPECT_FALSE(orphan.isActive());
}
