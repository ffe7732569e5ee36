// The helper follows startAgentAtLogin: its login item and its running
// copy, the reminders switched off without it, a restart at a new
// version, the announcement of a changed preference, and a helper that
// cannot be started told to the user and not recorded as on.

#include "Quillmark/Launch/AgentManager.h"

#include "QMXKit/LoginItem/QMXHelperApplication.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace agent_manager_test {

class AgentManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        QMXPrefs& prefs = QMXPrefs::sharedPrefs();
        savedAgent = prefs.startAgentAtLogin();
        savedReminders = prefs.remindersEnabled();
    }
    void TearDown() override
    {
        manager.reset();
        QMXPrefs& prefs = QMXPrefs::sharedPrefs();
        prefs.setStartAgentAtLogin(savedAgent);
        prefs.setRemindersEnabled(savedReminders);
    }

    std::unique_ptr<AgentManager> makeManager()
    {
        AgentManager::Environment environment;
        environment.makeLoginItem = [this] {
            LoginItem::Environment item;
            item.autostartDirectory = scratch.path();
            item.executablePath = QStringLiteral("/usr/bin/QuillmarkAgent");
            item.isRunning = [this] { return running; };
            item.start = [this] {
                calls.append(QStringLiteral("start"));
                running = startWorks;
                return startWorks;
            };
            item.quit = [this] {
                calls.append(QStringLiteral("quit"));
                running = false;
                return true;
            };
            item.waitUntilStopped = [] {};
            return LoginItem(kHelperApplicationId, item);
        };
        environment.disableReminders = [this] { calls.append(QStringLiteral("reminders off")); };
        environment.postValuesDidChange = [this] { calls.append(QStringLiteral("announce")); };
        environment.reportHelperNotStarted = [this] { calls.append(QStringLiteral("told")); };
        return std::make_unique<AgentManager>(QMXPrefs::sharedPrefs(), environment);
    }
    bool entryExists() const { return QFile::exists(scratch.path() + QStringLiteral("/quillmark-agent.desktop")); }
    // The manager's work goes through the main queue, which may still hold
    // what earlier tests left there: run it out, not a fixed few turns.
    static void runMainQueue()
    {
        for (int i = 0; i < 5; ++i) {
            platform::DispatchQueue::drainMainQueue();
            QCoreApplication::processEvents();
        }
    }

    QTemporaryDir scratch;
    bool running = false;
    bool startWorks = true;
    QStringList calls;
    std::unique_ptr<AgentManager> manager;
    bool savedAgent = false;
    bool savedReminders = false;
};

} // namespace agent_manager_test

using namespace agent_manager_test;

TEST_F(AgentManagerTest, off_at_launch_removes_the_item_stops_the_helper_and_the_reminders)
{
    QMXPrefs::sharedPrefs().setStartAgentAtLogin(false);
    running = true;
    QFile stale(scratch.path() + QStringLiteral("/quillmark-agent.desktop"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("[Desktop Entry]\nExec=/old/QuillmarkAgent\n");
    stale.close();
    manager = makeManager();
    EXPECT_TRUE(calls.isEmpty()) << "the first refresh is queued";
    runMainQueue();
    EXPECT_EQ(calls, QStringList({ "quit", "reminders off" }));
    EXPECT_FALSE(entryExists());
}

TEST_F(AgentManagerTest, on_at_launch_starts_a_helper_that_does_not_run)
{
    const struct {
        bool running;
        QStringList calls;
    } cases[] = { { false, { "start" } }, { true, {} } };
    QMXPrefs::sharedPrefs().setStartAgentAtLogin(true);
    for (const auto& c : cases) {
        running = c.running;
        calls.clear();
        manager = makeManager();
        runMainQueue();
        EXPECT_EQ(calls, c.calls) << c.running;
        EXPECT_TRUE(entryExists());
    }
}

TEST_F(AgentManagerTest, a_new_version_restarts_only_a_running_helper)
{
    QMXPrefs::sharedPrefs().setStartAgentAtLogin(true);
    running = true;
    manager = makeManager();
    runMainQueue();
    calls.clear();
    manager->restartAgentIfRunning();
    EXPECT_EQ(calls, QStringList({ "quit", "start" }));
    running = false;
    calls.clear();
    manager->restartAgentIfRunning();
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(AgentManagerTest, switching_the_preference_announces_it_and_follows_at_once)
{
    QMXPrefs::sharedPrefs().setStartAgentAtLogin(false);
    manager = makeManager();
    runMainQueue();
    calls.clear();
    QMXPrefs::sharedPrefs().setStartAgentAtLogin(true);
    runMainQueue();
    EXPECT_EQ(calls, QStringList({ "announce", "start" }));
    EXPECT_TRUE(entryExists());

    calls.clear();
    QMXPrefs::sharedPrefs().setStartAgentAtLogin(false);
    runMainQueue();
    EXPECT_EQ(calls, QStringList({ "announce", "quit", "reminders off" }));
    EXPECT_FALSE(entryExists());

    // The session's announcement (from this or another process) refreshes too.
    calls.clear();
    manager->agentSettingsDidChange();
    EXPECT_EQ(calls, QStringList({ "reminders off" }));
}

TEST_F(AgentManagerTest, a_helper_that_cannot_start_is_told_and_its_preference_goes_off)
{
    const struct {
        const char* road;
        bool onAtLaunch;
    } roads[] = { { "on at launch", true }, { "switched on (the first start's Yes)", false } };
    startWorks = false;
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        calls.clear();
        QMXPrefs::sharedPrefs().setStartAgentAtLogin(road.onAtLaunch);
        manager = makeManager();
        runMainQueue();
        if (!road.onAtLaunch) {
            EXPECT_FALSE(calls.contains(QStringLiteral("told")));
            calls.clear();
            QMXPrefs::sharedPrefs().setStartAgentAtLogin(true);
            runMainQueue();
        }
        EXPECT_TRUE(calls.contains(QStringLiteral("start")));
        EXPECT_EQ(calls.count(QStringLiteral("told")), 1) << calls.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(calls.contains(QStringLiteral("reminders off"))) << "reminders stay on without their helper";
        EXPECT_FALSE(QMXPrefs::sharedPrefs().startAgentAtLogin()) << "recorded as on";
        EXPECT_FALSE(entryExists()) << "an autostart entry for a helper that does not start";
        manager.reset();
    }
}
