// The sync log: nothing written or formatted while off, and the level mask while on.
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"

#include "platform/logging/Log.h"
#include "platform/logging/tests/RecordingLogger.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives the sync log calls with the logging switch off and on, and compares what the capture
// recorded. The counter rises when a Counted is described, so a test can tell whether an argument
// was turned into text at all. It outlives a single test and is therefore set to zero before use,
// while the fixture makes a new capture for each test.
int g_formatted = 0;
struct Counted { };
// Sits in the namespace of Counted so that argument-dependent lookup can find it.
QString qmDescription(const Counted&)
{
    ++g_formatted;
    return QStringLiteral("counted");
}

class QMSyncLogTest : public ::testing::Test {
protected:
    std::vector<platform::LogMessage> logged() const { return m_capture.records(); }

    QMSyncLogCapture m_capture;
};

} // namespace

TEST_F(QMSyncLogTest, switch_off_writes_nothing_and_formats_nothing)
{
    QMPrefs::sharedPrefs()->setDev_shouldShowSyncLogging(false);
    // With the level mask fully open, the switch alone has to hold the messages back.
    QMLogFormatter::defaultFormatter()->setLogLevel(QMLogLevelAll);
    g_formatted = 0;
    EXPECT_FALSE(QMSyncLogShouldLog(QMLogFlagError));
    QMSyncEngineLogError("%@", Counted());
    QMSync2LogInfo("%@", Counted());
    QMSyncEngineLogWarnWithArguments("%@", { QStringLiteral("x") });
    EXPECT_TRUE(logged().empty());
    EXPECT_EQ(g_formatted, 0);

    // The unguarded family of context 101 does not ask the switch.
    QMSyncLogWarn("plain %@", Counted());
    ASSERT_EQ(logged().size(), 1u);
    EXPECT_EQ(logged().front().context, 101);
}

TEST_F(QMSyncLogTest, switch_on_follows_the_level_mask)
{
    QMPrefs::sharedPrefs()->setDev_shouldShowSyncLogging(true);
    QMLogFormatter::defaultFormatter()->setLogLevel(QMLogLevelDefault);
    // The engine calls carry context 101 and the Sync2 calls 102. The flags are single bits from 1
    // for error to 16 for verbose; the default level lets 1, 2 and 4 through and holds back 8 and
    // 16.
    const struct {
        std::function<void()> call;
        bool written;
        long context;
        unsigned long flag;
    } cases[] = {
        { [] { QMSyncEngineLogError("e"); }, true, 101, 1 },
        { [] { QMSyncEngineLogWarn("w"); }, true, 101, 2 },
        { [] { QMSyncEngineLogInfoWithArguments("i %@", { 1 }); }, true, 101, 4 },
        { [] { QMSyncEngineLogDebug("d"); }, false, 101, 8 },
        { [] { QMSyncEngineLogVerboseWithArguments("v", {}); }, false, 101, 16 },
        { [] { QMSync2LogError("e"); }, true, 102, 1 },
        { [] { QMSync2LogWarnWithArguments("w %@", { QStringLiteral("x") }); }, true, 102, 2 },
        { [] { QMSync2LogInfo("i %d", 4); }, true, 102, 4 },
        { [] { QMSync2LogDebugWithArguments("d", {}); }, false, 102, 8 },
        { [] { QMSync2LogVerbose("v"); }, false, 102, 16 },
    };
    std::size_t expected = 0;
    for (const auto& c : cases) {
        c.call();
        const auto messages = logged();
        if (!c.written) {
            EXPECT_EQ(messages.size(), expected);
            continue;
        }
        // The expected count grows just for written rows, so a held-back row is compared with the
        // unchanged count.
        ASSERT_EQ(messages.size(), ++expected);
        EXPECT_EQ(messages.back().context, c.context);
        EXPECT_EQ(messages.back().flag, c.flag);
    }
    const auto messages = logged();
    // Six of the ten rows are written, three engine rows and then three Sync2 rows, so position 2
    // is the engine info and position 4 the Sync2 warning.
    ASSERT_EQ(messages.size(), 6u);
    EXPECT_EQ(messages[2].message, QStringLiteral("i 1"));
    EXPECT_EQ(messages[4].message, QStringLiteral("w x"));

    QMLogFormatter::defaultFormatter()->setLogLevel(QMLogLevelAll);
    EXPECT_TRUE(QMSyncLogShouldLog(QMLogFlagVerbose));
    // The same call was held back in the table above; the wider mask now lets it through.
    QMSync2LogVerbose("now");
    EXPECT_EQ(logged().back().message, QStringLiteral("now"));
}
