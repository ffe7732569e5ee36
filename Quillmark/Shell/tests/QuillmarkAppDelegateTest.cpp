// The launch's gates: readiness, the unlock and the one waiting URL, with
// fake windows and a lock the test turns.

#include "Quillmark/Windows/tests/FakeManagedWindows.h"

#include "Quillmark/Shell/QMXAppCommands.h"
#include "Quillmark/Shell/QuillmarkAppDelegate.h"

#include "QMXKit/Locking/QMXAppLockingManager.h"
#include "QMXKit/Locking/tests/TurnableLockingManager.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/Analytics/tests/QMUsageEventListener.h"
#include "core/entities/Entries/Concealment/QMAutomaticReconcealer.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/foundation/Preferences/QMTempPrefs.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/sync/Sync/CleanUp/QMHistoryPurgeDeferral.h"

#include "QMIntents/QMUserActivityLink.h"

#include "platform/testsupport/LetTimePass.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

// Takes a QuillmarkAppDelegate through launch, activation, locking and quit, and reads the order
// of what happened from two records: the events list, filled by the launch steps and queued
// blocks, and the log of the fake windows. The window manager asks the delegate for readiness, and
// the lock is shared by both through the manager. Tests that need other launch steps must set them
// before launching, with prepareStore among them if the launch is run, since its completion lets
// the launch go on or ends it.
class QuillmarkAppDelegateTest : public ::testing::Test {
protected:
    QuillmarkAppDelegateTest()
        : manager(&lock)
        , delegate(manager)
    {
        useFakeWindows(manager, store.mainContext(), log, ready);
        // The delegate's own readiness decides, as in the application.
        manager.setReadiness({ [this] { return delegate.isReady(); },
            [this](std::function<void()> block) { delegate.executeBlockWhenReady(std::move(block)); } });
        QuillmarkAppDelegate::LaunchSteps steps;
        // The text carries the number of windows made so far, so one string comparison also proves
        // the order: "after 1 windows" means that the window came before the URL.
        steps.handleURL = [this](const QString& url) {
            events.append(QStringLiteral("url %1 after %2 windows").arg(url).arg(log->journalWindowsMade));
            return true;
        };
        // Completes within the call and without an error, so the store adds no wait of its own to
        // the launch.
        steps.prepareStore = [this](QuillmarkAppDelegate::StoreCompletion completion) {
            events.append(QStringLiteral("store"));
            completion(std::nullopt);
        };
        delegate.setLaunchSteps(steps);
    }

    // The launch to the end of the start of the application.
    void launch()
    {
        // The main window may load only after this call returns, so the next line runs the event
        // loop for up to five seconds. The loaded state must also come while locked, because a
        // locked launch goes through here too. A failed ASSERT leaves only this helper; the
        // calling test carries on.
        delegate.applicationDidFinishLaunching();
        ASSERT_TRUE(QTest::qWaitFor([this] { return delegate.isMainWindowLoaded(); }, 5000));
        // Tests with a usage listener read its events straight after launch(), so the wait for the
        // recording belongs here.
        delegate.waitUntilUsageRecorded();
    }

    QMTestStore store;
    // The manager takes the address of the lock and the delegate takes the manager, so these three
    // must keep this order: each is built before, and destroyed after, the one that uses it.
    TurnableLockingManager lock;
    QMXWindowManager manager;
    QuillmarkAppDelegate delegate;
    // Shared with the fake windows: journalWindowsMade counts the windows, calls lists what was
    // asked of them by name.
    std::shared_ptr<FakeWindowLog> log = std::make_shared<FakeWindowLog>();
    std::shared_ptr<bool> ready = std::make_shared<bool>(true);
    QStringList events;
};

TEST_F(QuillmarkAppDelegateTest, of_two_early_urls_only_the_later_runs_once_the_first_window_exists)
{
    // False says that the URL was not run now. It is kept in the single waiting place, where the
    // next early URL replaces it.
    EXPECT_FALSE(delegate.handleQuillmarkURL(QStringLiteral("quillmark://entries")));
    delegate.openURLs({ QStringLiteral("quillmark2://post?entry=Later") });
    EXPECT_EQ(delegate.urlToOpenWhenReady(), QStringLiteral("quillmark2://post?entry=Later"));
    EXPECT_TRUE(events.isEmpty());
    launch();
    // The first URL leaves no entry at all, and the later one runs after the store and the first
    // window. The waiting place is then empty, so the URL cannot run a second time.
    EXPECT_EQ(events,
        (QStringList { QStringLiteral("store"), QStringLiteral("url quillmark2://post?entry=Later after 1 windows") }));
    EXPECT_TRUE(delegate.urlToOpenWhenReady().isEmpty());

    // Afterwards URLs run at once.
    EXPECT_TRUE(delegate.handleQuillmarkURL(QStringLiteral("quillmark://entries")));
    EXPECT_EQ(events.last(), QStringLiteral("url quillmark://entries after 1 windows"));
}

TEST_F(QuillmarkAppDelegateTest, ready_blocks_run_at_readiness_even_while_locked_and_unlocked_ones_wait)
{
    // Locked before the launch, so that readiness and the unlock come at different moments and
    // each kind of block shows which one it waits for.
    lock.setLocked(true);
    delegate.executeBlockWhenReady(
        [this] { events.append(QStringLiteral("ready after %1 windows").arg(log->journalWindowsMade)); });
    delegate.executeBlockWhenUnlocked([this] { events.append(QStringLiteral("unlocked")); });
    delegate.handleQuillmarkURL(QStringLiteral("quillmark://calendar"));
    launch();
    EXPECT_EQ(events, (QStringList { QStringLiteral("store"), QStringLiteral("ready after 0 windows") }))
        << "the URL and the unlocked block wait for the unlock";
    // The delegate is ready by now, so the lock alone holds URL actions back.
    EXPECT_FALSE(delegate.canProcessURLActions());

    lock.setLocked(false);
    // Skips the two entries checked above. The unlocked block was queued before the URL and still
    // runs after it: the order at the unlock goes by kind, not by arrival.
    EXPECT_EQ(events.mid(2),
        (QStringList { QStringLiteral("url quillmark://calendar after 1 windows"), QStringLiteral("unlocked") }))
        << "at the unlock the URL comes first, then the blocks";

    // With the delegate ready and unlocked nothing is queued; the block has run by the time the
    // call returns.
    delegate.executeBlockWhenUnlocked([this] { events.append(QStringLiteral("at once")); });
    EXPECT_EQ(events.last(), QStringLiteral("at once"));
}

TEST_F(QuillmarkAppDelegateTest, an_unlocked_block_runs_at_the_unlock_even_before_readiness)
{
    lock.setLocked(true);
    delegate.executeBlockWhenUnlocked([this] { events.append(QStringLiteral("unlocked")); });
    // No launch has taken place, so the unlock alone releases the block, and does so inside
    // setLocked. A block that needs the store or a window must therefore not rely on the unlock.
    lock.setLocked(false);
    EXPECT_FALSE(delegate.isReady());
    EXPECT_EQ(events, QStringList { QStringLiteral("unlocked") });
}

TEST_F(QuillmarkAppDelegateTest, the_launch_opens_one_journal_window_and_quit_closes_it)
{
    launch();
    EXPECT_EQ(manager.journalWindowControllers().size(), 1);
    EXPECT_TRUE(log->calls.contains(QStringLiteral("show")));
    delegate.loadInitialWindowIfNeeded();
    EXPECT_EQ(log->journalWindowsMade, 1) << "a second load keeps the window there is";
    // Closing is finished when this returns: the controllers are gone and the fake window has
    // logged its saving close, with no event loop run in between.
    delegate.applicationWillTerminate();
    EXPECT_EQ(manager.windowControllerCount(), 0);
    EXPECT_TRUE(log->calls.contains(QStringLiteral("close saving")));
}

TEST_F(QuillmarkAppDelegateTest, a_deferred_history_purge_begins_once_the_first_window_is_shown)
{
    // Has to come before the purge is registered below, as the deferral is what keeps the block
    // waiting. The test never lifts it before the launch, so the launch must do so.
    QMSetHistoryPurgeDeferred(true);
    // What the purge would find when it begins: how many windows were made
    // and whether one was shown.
    std::optional<QString> atPurge;
    // The block writes to a local variable, and it records the state at the moment the purge
    // begins rather than at the end of the launch. With one window made and shown, the bool is
    // formatted as a number and the text reads "1 windows, shown: 1".
    QMBeginHistoryPurgeWhenReleased([this, &atPurge] {
        atPurge = QStringLiteral("%1 windows, shown: %2")
                      .arg(log->journalWindowsMade)
                      .arg(log->calls.contains(QStringLiteral("show")));
    });
    EXPECT_FALSE(atPurge) << "the purge waits while the store is prepared";
    launch();
    // The purge may begin after launch() has returned, hence a wait of its own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return atPurge.has_value(); }, 5000)) << "the purge never began";
    EXPECT_EQ(atPurge.value_or(QString()), QStringLiteral("1 windows, shown: 1"));
    // The deferral is process-wide and would reach into later tests. The checks above are EXPECTs,
    // so this line is reached even when one of them fails.
    QMSetHistoryPurgeDeferred(false);
}

TEST_F(QuillmarkAppDelegateTest, activation_work_waits_for_readiness)
{
    QuillmarkAppDelegate::LaunchSteps steps;
    steps.onActivation = [this] { events.append(QStringLiteral("activation work")); };
    steps.prepareStore = [this](QuillmarkAppDelegate::StoreCompletion completion) {
        events.append(QStringLiteral("store"));
        completion(std::nullopt);
    };
    steps.afterStorePrepared = [this] { events.append(QStringLiteral("pending media")); };
    delegate.setLaunchSteps(steps);
    // This activation comes before readiness and is held back. It accounts for the single
    // "activation work" entry after the launch, behind the store and the step that follows it; the
    // activation after that makes the count 2.
    delegate.applicationDidBecomeActive();
    EXPECT_TRUE(events.isEmpty());
    launch();
    EXPECT_EQ(events,
        (QStringList { QStringLiteral("store"), QStringLiteral("pending media"), QStringLiteral("activation work") }));
    delegate.applicationDidBecomeActive();
    EXPECT_EQ(events.count(QStringLiteral("activation work")), 2) << "later activations run at once";
}

TEST_F(QuillmarkAppDelegateTest, the_launch_and_each_return_to_the_application_set_the_resume_date)
{
    QMTempPrefs& temp = QMTempPrefs::shared();
    // Clears a date left in the shared preferences by another test, so that a valid date after the
    // launch can only come from the launch.
    temp.setAppResumeDate(QDateTime());
    const QDateTime beforeLaunch = QMClock::currentDateUtc();
    launch();
    const QDateTime launched = temp.appResumeDate();
    ASSERT_TRUE(launched.isValid()) << "the start sets it";
    EXPECT_GE(launched, beforeLaunch);

    // An hour before the launch, so the two outcomes cannot be confused: with a launch at 12:00
    // the date stays 11:00 on leaving and must be 12:00 or later on returning.
    const QDateTime longAgo = beforeLaunch.addSecs(-3600);
    temp.setAppResumeDate(longAgo);
    delegate.applicationWillResignActive();
    EXPECT_EQ(temp.appResumeDate(), longAgo) << "leaving the application keeps it";
    delegate.applicationDidBecomeActive();
    EXPECT_GE(temp.appResumeDate(), beforeLaunch) << "coming back moves it to now";
    temp.setAppResumeDate(QDateTime());
}

TEST_F(QuillmarkAppDelegateTest, the_launch_and_each_return_to_the_application_start_one_usage_session)
{
    QuillmarkAppDelegate::LaunchSteps steps;
    steps.prepareStore = [](QuillmarkAppDelegate::StoreCompletion completion) { completion(std::nullopt); };
    delegate.setLaunchSteps(steps);
    // Listening starts before the first activation, otherwise a session started too early would go
    // unnoticed.
    QMUsageEventListener listener;
    const QString start = QStringLiteral("mac_session_start");
    const QString end = QStringLiteral("mac_session_end");

    delegate.applicationDidBecomeActive();
    EXPECT_TRUE(listener.events.isEmpty()) << "nothing before readiness";
    launch();
    // Read after the launch: the start event must carry the count as it stands with this launch
    // included, written as text.
    const qint64 launches = QMXPrefs::sharedPrefs().sessionCount();
    const auto starts = listener.named(start);
    ASSERT_EQ(starts.size(), 1) << "the early activation and the launch are one session";
    EXPECT_EQ(starts[0].value(QStringLiteral("session_type")), QStringLiteral("app"));
    EXPECT_EQ(starts[0].value(QStringLiteral("session_count")), QString::number(launches));
    EXPECT_FALSE(listener.names().contains(QStringLiteral("mac_first_launch"))) << "no install check, no first launch";

    // Traced from the session the launch began: activating again adds nothing, the first resign
    // ends it, the second adds nothing, the next activation starts another and quitting ends that
    // one. This gives start, end, start, end.
    delegate.applicationDidBecomeActive();
    delegate.applicationWillResignActive();
    delegate.applicationWillResignActive();
    delegate.applicationDidBecomeActive();
    delegate.applicationWillTerminate();
    QStringList sessions = listener.names();
    // Other usage events may be recorded in between; only the order of the session events matters
    // here.
    sessions.removeIf([&](const QString& name) { return name != start && name != end; });
    EXPECT_EQ(sessions, (QStringList { start, end, start, end }));
}

TEST_F(QuillmarkAppDelegateTest,
    after_the_launch_leaving_the_application_schedules_the_reconcealing_and_returning_cancels_it)
{
    QMAutomaticReconcealer& reconcealer = QMAutomaticReconcealer::shared();
    launch();
    // The reconcealer is shared by the process, so a timer already pending would make the check
    // after leaving meaningless.
    ASSERT_FALSE(reconcealer.timer());

    delegate.applicationWillResignActive();
    // A QPointer, because cancelling may delete the timer. The last check accepts either a deleted
    // timer or one that is no longer valid.
    const QPointer<QMBlockTimer> pending = reconcealer.timer();
    ASSERT_TRUE(pending) << "leaving the application starts the wait before revealed entries are covered again";
    EXPECT_TRUE(pending->isValid());

    delegate.applicationDidBecomeActive();
    EXPECT_FALSE(reconcealer.timer()) << "coming back in time keeps what was revealed";
    EXPECT_TRUE(!pending || !pending->isValid());
}

TEST_F(QuillmarkAppDelegateTest, a_new_installation_reports_its_first_launch_before_the_session)
{
    QuillmarkAppDelegate::LaunchSteps steps;
    steps.prepareStore = [](QuillmarkAppDelegate::StoreCompletion completion) { completion(std::nullopt); };
    steps.isNewInstall = [] { return true; };
    delegate.setLaunchSteps(steps);
    QMUsageEventListener listener;
    // One second of slack: if the launch falls at 12:00:00.7 and the date is kept as 12:00:00, it
    // still passes.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    launch();
    const QStringList names = listener.names();
    ASSERT_TRUE(names.contains(QStringLiteral("mac_first_launch")));
    // A missing session start fails here as well, since indexOf then gives -1 and no index is
    // smaller.
    EXPECT_LT(names.indexOf(QStringLiteral("mac_first_launch")), names.indexOf(QStringLiteral("mac_session_start")));
    EXPECT_GE(QMPrefs::shared().firstLaunchDate(), before);
}

TEST_F(QuillmarkAppDelegateTest, without_a_signed_in_user_the_credential_check_follows_once_unlocked)
{
    QuillmarkAppDelegate::LaunchSteps steps;
    steps.checkForExistingLoginCredentials = [this] { events.append(QStringLiteral("credential check")); };
    delegate.setLaunchSteps(steps);

    // Neither this error nor the success after it may schedule a check. If one did, the list at
    // the end would hold more than one entry.
    delegate.netServicesDidSetUp(QMError(QMSyncErrorDomain, QMSyncError::failedToStart));
    delegate.netServicesDidSetUp(std::nullopt);
    // Locked before the error that counts, so that the half second runs out while the check still
    // has to wait.
    lock.setLocked(true);
    delegate.netServicesDidSetUp(QMError(QMSyncErrorDomain, QMSyncError::notSignedIn));
    EXPECT_TRUE(events.isEmpty()) << "the check waits half a second";
    // Past that half second: a check that did not wait for the unlock
    // would have come by now.
    testsupport::letTimePass(std::chrono::milliseconds(800));
    EXPECT_TRUE(events.isEmpty()) << "and for the unlock";
    // The check runs within the unlock. The delegate was never launched in this test, so the check
    // does not depend on readiness.
    lock.setLocked(false);
    EXPECT_EQ(events, QStringList { QStringLiteral("credential check") }) << "only the not-signed-in error leads to it";
}

TEST_F(QuillmarkAppDelegateTest, a_store_error_ends_the_launch_before_the_application_starts)
{
    QuillmarkAppDelegate::LaunchSteps steps;
    steps.prepareStore = [](QuillmarkAppDelegate::StoreCompletion completion) {
        completion(QMError::fromRecord(QStringLiteral("QMTestDomain"), 1));
    };
    // Takes the place of the step that would end the process, so the test can go on and look at
    // the state left behind.
    steps.presentStoreErrorAndExit = [this](const QMError&) { events.append(QStringLiteral("store error")); };
    delegate.setLaunchSteps(steps);
    // Called directly instead of through launch(), which would wait for a main window that does
    // not load after a store error.
    delegate.applicationDidFinishLaunching();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !events.isEmpty(); }, 5000));
    EXPECT_EQ(events, QStringList { QStringLiteral("store error") });
    EXPECT_FALSE(delegate.isReady());
    EXPECT_EQ(log->journalWindowsMade, 0);
}

TEST_F(QuillmarkAppDelegateTest, a_continue_activity_link_runs_in_the_first_window_and_is_no_url_action)
{
    platform::UserActivity streak(QStringLiteral("com.fernwright.quillmark.widget.streak"));
    // Fully encoded, so that the activity's data in the link keeps its percent escapes when the
    // text is parsed as a URL again.
    delegate.openURLs({ QMContinueActivityURL(streak).toString(QUrl::FullyEncoded) });
    launch();
    // The activity may reach the window only after the launch, so the log is polled; on a failure
    // the calls that did arrive are printed.
    ASSERT_TRUE(QTest::qWaitFor([this] { return log->calls.contains(QStringLiteral("calendar")); }, 5000))
        << log->calls.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(events, QStringList { QStringLiteral("store") }) << "not handed to the URL actions";
}

} // namespace

namespace {

TEST_F(QuillmarkAppDelegateTest, the_start_refreshes_the_helper_and_preferences_open_once_ready_and_unlocked)
{
    const struct {
        bool newVersion;
    } cases[] = { { false }, { true } };
    for (const auto& c : cases) {
        // Each case needs its own delegate, since a launch happens once per delegate. The
        // fixture's delegate stays unlaunched here, while its manager and lock are shared by both
        // cases.
        QuillmarkAppDelegate fresh(manager);
        QList<bool> refreshedWith;
        int preferencesShown = 0;
        QuillmarkAppDelegate::LaunchSteps steps;
        steps.prepareStore = [](QuillmarkAppDelegate::StoreCompletion completion) { completion(std::nullopt); };
        steps.isNewVersion = [&c] { return c.newVersion; };
        steps.refreshHelperLoginItem = [&refreshedWith](bool newVersion) { refreshedWith.append(newVersion); };
        fresh.setLaunchSteps(steps);
        QMXAppCommands* commands = QMXAppCommands::of(&fresh);
        ASSERT_TRUE(commands);
        commands->hooks().showPreferencesPane = [&preferencesShown](const QString&) { ++preferencesShown; };
        // Points the manager at this case's delegate. The fixture's own is never ready in this
        // test, so windows waiting for it would not open.
        manager.setReadiness({ [&fresh] { return fresh.isReady(); },
            [&fresh](std::function<void()> block) { fresh.executeBlockWhenReady(std::move(block)); } });

        EXPECT_FALSE(fresh.validateAction(QStringLiteral("showPreferences:"), nullptr)) << "nothing before readiness";
        fresh.applicationDidFinishLaunching();
        ASSERT_TRUE(QTest::qWaitFor([&fresh] { return fresh.isMainWindowLoaded(); }, 5000));
        // Comparing the whole list checks the number of calls along with the value: { true } for a
        // new version, and a second call would fail.
        EXPECT_EQ(refreshedWith, QList<bool>({ c.newVersion })) << "once per start, told whether the version is new";

        EXPECT_TRUE(fresh.validateAction(QStringLiteral("showPreferences:"), nullptr));
        EXPECT_TRUE(fresh.performAction(QStringLiteral("showPreferences:"), {}));
        EXPECT_EQ(preferencesShown, 1);
        lock.setLocked(true);
        EXPECT_FALSE(fresh.validateAction(QStringLiteral("showPreferences:"), nullptr)) << "off while locked";
        // Performs the action without asking validateAction first: the lock must stop the command
        // itself, not merely disable its menu item.
        fresh.performAction(QStringLiteral("showPreferences:"), {});
        EXPECT_EQ(preferencesShown, 1);
        // Both lines prepare the next case: the shared lock is open again, and quitting closes the
        // window so that the next launch starts without one.
        lock.setLocked(false);
        fresh.applicationWillTerminate();
    }
}

} // namespace
