// The status board: fatal errors, fresh boards, when notifications are requested, time-outs and the
// board's clock.
#include "core/sync/NetServices/Status/QMNetServicesStatus.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/services/DataModel/tests/QMTestStoreStack.h"
#include "core/sync/NetServices/Sessions/QMURLSession.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/Stored/QMSyncSettings.h"
#include "core/foundation/Scheduling/tests/QMFakeClock.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace net_services_status_test {

using Status = QMNetServicesStatusValue;
using Kind = Status::Kind;

// Holds the answers a board asks its surroundings for. By default the user is signed in, nothing
// is paused, the return time is invalid and the application's activity is unknown, so a test sets
// only what it is about.
struct Env {
    bool signedIn = true;
    std::optional<QDateTime> pausedUntil;
    QDateTime resumed;
    // Three states: in front, in the background, or empty for not known.
    std::optional<bool> appActive;
    std::shared_ptr<QMClock> clock; // none: the wall clock
    // The functions capture this object and read its fields on each call. A test may change a
    // field after the board exists, but the Env must stay in place and outlive the board, which is
    // why the tests declare it first.
    QMNetServicesStatus::Environment make()
    {
        return { [this] { return signedIn; }, [this] { return pausedUntil; }, [this] { return resumed; },
            [this] { return appActive; }, clock };
    }
};

// Counts the board's change notifications and the threads they came on.
class NotificationCounter {
public:
    // Observes posts from this one board only, so boards of other tests do not add to the count.
    // The handler captures this object, which must stay at its address while it is registered.
    explicit NotificationCounter(const QMNetServicesStatus& board)
        : m_token(platform::NotificationCenter::defaultCenter().addObserver(
            QMNetServicesStatusChangedNotification, &board, {}, [this](const platform::Notification&) {
                ++m_count;
                if (!platform::DispatchQueue::isMainThread())
                    ++m_offMain;
            }))
    {
    }
    // Runs the main queue for `milliseconds`, so throttled posts arrive.
    void runMainQueue(int milliseconds)
    {
        // Drains again and again until the time is up, because a delayed post may not be queued
        // yet on the first pass. The wait is in real time and does not follow a fake clock.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < milliseconds)
            platform::DispatchQueue::drainMainQueue();
    }
    int count() const { return m_count; }
    int offMain() const { return m_offMain; }

private:
    // Atomic because the handler is also meant to notice posts that arrive on other threads.
    std::atomic<int> m_count = 0;
    std::atomic<int> m_offMain = 0;
    // Declared last so that both counters are initialised before the observer is registered and
    // can run.
    platform::ObserverToken m_token;
};

QMError httpError(int code)
{
    return QMError(QMHTTPErrorDomain, QMHTTPStatusCode(code));
}

TEST(QMNetServicesStatus, fatal_errors)
{
    // The domain and the code decide together. Lost connection is fatal but a time-out is not, 401
    // and 403 are fatal but 500 is not, and in the web error domain -101 is fatal while 409 is
    // not.
    const std::vector<std::pair<QMError, bool>> cases = {
        { QMError(QMSyncErrorDomain, QMSyncError::notSignedIn), true },
        { QMError(QMSyncErrorDomain, QMSyncError::credentialsProblem), true },
        { QMError(QMSyncErrorDomain, QMSyncError::masterKeyRequired), true },
        { QMError(QMSyncErrorDomain, QMSyncError::paused), false },
        { QMError(QMURLErrorDomain, QMURLErrorNotConnectedToInternet), true },
        { QMError(QMURLErrorDomain, QMURLErrorTimedOut), false },
        { httpError(401), true },
        { httpError(403), true },
        { httpError(500), false },
        { QMError(QMWebErrorDomain, QMWebErrorCode(-101)), true },
        { QMError(QMWebErrorDomain, QMWebErrorCode(409)), false },
    };
    for (const auto& [error, fatal] : cases)
        EXPECT_EQ(Status::error(error).isFatalError(), fatal) << error.description().toStdString();
    // A status that carries no error is not fatal, even when sync is off.
    EXPECT_FALSE(Status::of(Kind::disabled).isFatalError());
}

TEST(QMNetServicesStatus, a_fresh_board_is_unknown_everywhere)
{
    Env env;
    QMNetServicesStatus board(env.make());
    EXPECT_EQ(board.summaryStatus().kind(), Kind::unknown);
    // The log text is matched in full, spacing and punctuation included, so any change to its
    // layout has to be made here and in the opt-out test as well.
    EXPECT_EQ(board.description(),
        "<QMNetServicesStatus> (Account: Unknown, Journals: Unknown Media: (u:0, d:0), Entry: (u: 0-Unknown, d: "
        "Unknown)");
}

TEST(QMNetServicesStatus, equal_statuses_request_no_notification_but_errors_always_do)
{
    Env env;
    QMNetServicesStatus board(env.make());
    const QDateTime date = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
    board.setJournalState(Status::idle(date));
    // Taken after the first write, so requests made by construction or by that write do not
    // matter. Only differences are compared from here on.
    const int afterFirst = board.notificationRequestCount();
    board.setJournalState(Status::idle(date));
    EXPECT_EQ(board.notificationRequestCount(), afterFirst);
    // The first error is a change in any case. The second equals the stored status and still has
    // to be requested, which gives the two extra requests.
    board.setJournalState(Status::error(httpError(500)));
    board.setJournalState(Status::error(httpError(500)));
    EXPECT_EQ(board.notificationRequestCount(), afterFirst + 2);
}

TEST(QMNetServicesStatus, early_time_outs_count_as_updates)
{
    struct Case {
        int activeSeconds;
        Kind stored;
    };
    for (const Case& c : std::vector<Case> { { 10, Kind::idle }, { 59, Kind::idle }, { 120, Kind::error } }) {
        Env env;
        // This Env has no clock of its own, so the return time is set back from the wall clock.
        // The fake clock in the next test pins down the exact limit.
        env.resumed = QDateTime::currentDateTimeUtc().addSecs(-c.activeSeconds);
        QMNetServicesStatus board(env.make());
        // A time-out soon after the return to the application is stored as a dated idle status
        // instead of an error. With 120 seconds of activity the error is kept.
        board.setMediaState(Status::error(QMError(QMURLErrorDomain, QMURLErrorTimedOut)));
        EXPECT_EQ(board.summaryStatus().kind(), c.stored) << c.activeSeconds;
    }
}

TEST(QMNetServicesStatus, how_long_the_application_has_been_active_is_read_from_the_boards_clock)
{
    auto clock = std::make_shared<timing_test::FakeClock>();
    Env env;
    env.clock = clock;
    env.resumed = clock->now();
    QMNetServicesStatus board(env.make());
    const Status timeout = Status::error(QMError(QMURLErrorDomain, QMURLErrorTimedOut));

    // 59 seconds after the return is just inside the limit, so the time-out becomes idle and is
    // dated with the clock's current time.
    clock->advance(std::chrono::seconds(59));
    board.setMediaState(timeout);
    ASSERT_EQ(board.summaryStatus().kind(), Kind::idle);
    EXPECT_EQ(board.summaryStatus().date(), std::optional<QDateTime>(clock->now())) << "dated by the board's clock";

    // This makes exactly 60 seconds, and the limit itself already belongs to the error side.
    clock->advance(std::chrono::seconds(1));
    board.setMediaState(timeout);
    EXPECT_EQ(board.summaryStatus().kind(), Kind::error) << "a full request time-out after the return counts";
}

TEST(QMNetServicesStatus, the_log_text_ages_idle_states_by_the_boards_clock)
{
    auto clock = std::make_shared<timing_test::FakeClock>();
    Env env;
    env.clock = clock;
    QMNetServicesStatus board(env.make());
    // The two idle dates are fixed here, ten minutes apart, and not written again. Any change in
    // the text below comes from the clock alone.
    board.setEntryUploadState(Status::idle(clock->now()));
    board.setEntryDownloadState(Status::idle(clock->now().addSecs(-10 * 60)));
    const struct {
        int advancedMinutes;
        const char* upload;
        const char* download;
    } cases[] = {
        { 0, "-Idle(0m)", "d: Idle(10m)" },
        { 5, "-Idle(5m)", "d: Idle(15m)" },
        { 60, "-Idle(1h 5m)", "d: Idle(1h 15m)" },
    };
    for (const auto& c : cases) {
        // The advances add up: 0, then 5, then 65 minutes in total. The upload therefore ends at
        // 1h 5m, and the download, ten minutes older, at 75 minutes or 1h 15m.
        clock->advance(std::chrono::minutes(c.advancedMinutes));
        const QString text = board.description();
        EXPECT_TRUE(text.contains(QLatin1String(c.upload))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.download))) << text.toStdString();
    }
}

TEST(QMNetServicesStatus, time_outs_in_the_background_count_as_updates)
{
    // The return time stays invalid in both rounds, so only the activity flag differs. In the
    // background the time-out turns into idle, in front it remains an error.
    for (bool active : { false, true }) {
        Env env;
        env.appActive = active;
        QMNetServicesStatus board(env.make());
        board.setEntryDownloadState(Status::error(QMError(QMURLErrorDomain, QMURLErrorTimedOut)));
        EXPECT_EQ(board.summaryStatus().kind(), active ? Kind::error : Kind::idle) << active;
        // A lost connection is stored as an error in both rounds, background included.
        board.setEntryDownloadState(Status::error(QMError(QMURLErrorDomain, QMURLErrorNotConnectedToInternet)));
        EXPECT_EQ(board.summaryStatus().kind(), Kind::error) << "only time-outs are filtered";
    }
}

TEST(QMNetServicesStatus, log_texts_of_statuses)
{
    // The reference time is passed to description(), so the ages need no clock. 65 minutes give
    // "1h 5m", an even 120 minutes give "2h" without a minutes part, and 30 seconds round down to
    // "0m".
    const QDateTime now = QDateTime::fromSecsSinceEpoch(100'000, Qt::UTC);
    const std::vector<std::pair<Status, QString>> cases = {
        { Status::idle(), "Idle" },
        { Status::idle(now.addSecs(-30)), "Idle(0m)" },
        { Status::idle(now.addSecs(-5 * 60)), "Idle(5m)" },
        { Status::idle(now.addSecs(-65 * 60)), "Idle(1h 5m)" },
        { Status::idle(now.addSecs(-120 * 60)), "Idle(2h)" },
        { Status::uploading(3), "Uploading 3" },
        { Status::error(httpError(500)), "Error(QMHTTPErrorDomain, 500)" },
        { Status::of(Kind::checking), "Checking" },
        { Status::of(Kind::pending), "Pending" },
    };
    for (const auto& [status, text] : cases)
        EXPECT_EQ(status.description(now), text);
}

TEST(QMNetServicesStatus, a_burst_of_writes_is_announced_once_or_twice_on_the_main_queue)
{
    Env env;
    QMNetServicesStatus board(env.make());
    NotificationCounter counter(board);
    // From 1 on, every write changes the count, so nothing is dropped for being equal. What keeps
    // the number of posts down is the throttling.
    for (int i = 0; i < 100; ++i)
        board.setMediaUploadCount(i);
    counter.runMainQueue(1500);
    // The upper bound leaves room for one trailing post after the first, but not for one post per
    // write.
    EXPECT_GE(counter.count(), 1);
    EXPECT_LE(counter.count(), 2);
    EXPECT_EQ(counter.offMain(), 0);
}

TEST(QMNetServicesStatus, a_paused_sync_resumes_once_the_board_s_clock_passes_the_pause)
{
    // The shared preferences are process-wide and may already have been set by another test, so
    // they are created only when absent. The result is checked before it is dereferenced.
    if (!QMPrefs::sharedPrefs()) {
        auto prefs = QMPrefs::createWithSuiteName<QMPrefs>(
            QStringLiteral("com.quillmark.tests.netservicesstatus"), QStringLiteral("QM"));
        ASSERT_TRUE(prefs.ok());
        QMPrefs::setSharedPrefs(*prefs);
    }
    auto clock = std::make_shared<timing_test::FakeClock>();
    Env env;
    env.clock = clock;
    QMNetServicesStatus::Environment environment = env.make();
    // Without this function the board reads the pause preference itself and compares it with its
    // own clock. It has to be cleared before the environment is moved into the board.
    environment.pausedUntil = nullptr; // the preference, read by the board
    QMBaseNetServices::pauseSync(1, *clock);
    // Worked out before the clock moves, so it equals the end of the one-day pause just set.
    const QDateTime until = clock->now().addDays(1);
    QMNetServicesStatus board(std::move(environment));
    // Gives the board something to show once the pause is over, so that its end appears as a
    // change from paused to active.
    board.setMediaState(Status::of(Kind::active));

    ASSERT_EQ(board.summaryStatus().kind(), Kind::paused);
    EXPECT_EQ(board.summaryStatus().date(), std::optional<QDateTime>(until));
    // One millisecond before the end sync is still paused. The next millisecond reaches the date
    // itself, and there the pause no longer holds.
    clock->advance(std::chrono::hours(24) - std::chrono::milliseconds(1));
    EXPECT_EQ(board.summaryStatus().kind(), Kind::paused);
    clock->advance(std::chrono::milliseconds(1));
    EXPECT_EQ(board.summaryStatus().kind(), Kind::active) << "the pause ends at its date";
    // The pause lives in the shared preferences, so it is removed for the tests that follow.
    QMBaseNetServices::unpauseSync();
}

TEST(QMNetServicesStatus, the_pause_preference_and_the_sync_opt_out_announce_changes)
{
    if (!QMPrefs::sharedPrefs()) {
        auto prefs = QMPrefs::createWithSuiteName<QMPrefs>(
            QStringLiteral("com.quillmark.tests.netservicesstatus"), QStringLiteral("QM"));
        ASSERT_TRUE(prefs.ok());
        QMPrefs::setSharedPrefs(*prefs);
    }
    QMSharedTestStoreStack shared;
    // Opted out before the board is made, so the board has to find this at creation and not
    // through a change notice.
    QMSyncSettings::access([](QMSyncSettings& settings) { settings.setUserHasOptedOutOfSyncValue(true); });

    Env env;
    QMNetServicesStatus board(env.make());
    // A status written for one record kind does not lift the opt-out: the summary stays disabled.
    board.setJuniperStatus(Status::idle(), "templates");
    EXPECT_EQ(board.summaryStatus().kind(), Kind::disabled) << "opted out at creation";
    EXPECT_EQ(board.description(),
        "<QMNetServicesStatus> (Account: Disabled, Journals: Disabled Media: (u:0, d:0), Entry: (u: 0-Disabled, d: "
        "Disabled)");
    // The baseline includes creation and the write above. Opting back in adds one request, then
    // setting and clearing the pause date add one each, which makes three.
    const int atCreation = board.notificationRequestCount();
    EXPECT_GE(atCreation, 1);

    QMSyncSettings::access([](QMSyncSettings& settings) { settings.setUserHasOptedOutOfSyncValue(false); });
    EXPECT_EQ(board.notificationRequestCount(), atCreation + 1);
    QMPrefs::sharedPrefs()->setPauseSyncUntilDate(QDateTime::currentDateTimeUtc().addDays(1));
    // An invalid date clears the pause, and clearing is announced just like setting.
    QMPrefs::sharedPrefs()->setPauseSyncUntilDate(QDateTime());
    EXPECT_EQ(board.notificationRequestCount(), atCreation + 3);
    // Drops the shared settings context so that later tests do not go on using this test's store.
    QMSyncSettings::resetSharedSettingsContext();
}

TEST(QMNetServicesStatus, summary_table)
{
    const QDateTime early = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
    const QDateTime late = QDateTime::fromSecsSinceEpoch(2000, Qt::UTC);
    // setUp receives the Env as well as the board, because being signed out or paused comes from
    // the environment and not from a stored status.
    struct Case {
        const char* name;
        std::function<void(QMNetServicesStatus&, Env&)> setUp;
        Kind kind;
        std::function<bool(const Status&)> check;
    };
    const std::vector<Case> cases = {
        { "uploads add up",
            [](auto& b, auto&) {
                // Upload counts of different slots are added, 2 + 3 = 5, and the idle account does
                // not hide them.
                b.setMediaState(Status::uploading(2));
                b.setEntryUploadState(Status::uploading(3));
                b.setAccountState(Status::idle());
            },
            Kind::uploading, [](const Status& s) { return s.count() == 5; } },
        { "checking reads as idle", [](auto& b, auto&) { b.setJournalState(Status::of(Kind::checking)); }, Kind::idle,
            [](const Status& s) { return !s.date(); } },
        { "fatal beats non-fatal",
            [](auto& b, auto&) {
                // The 500 is not fatal and the lost connection is, so the second error is the one
                // reported.
                b.setAccountState(Status::error(httpError(500)));
                b.setEntryDownloadState(Status::error(QMError(QMURLErrorDomain, QMURLErrorNotConnectedToInternet)));
            },
            Kind::error, [](const Status& s) { return s.errorValue()->code() == QMURLErrorNotConnectedToInternet; } },
        { "later slot wins a tie",
            [](auto& b, auto&) {
                // Both errors are fatal, so rank cannot decide. The media slot comes after the
                // account slot and wins with 403.
                b.setAccountState(Status::error(httpError(401)));
                b.setMediaState(Status::error(httpError(403)));
            },
            Kind::error, [](const Status& s) { return s.errorValue()->code() == 403; } },
        { "most recent idle",
            [late, early](auto& b, auto&) {
                // The later date sits in the earlier slot on purpose. If slot order decided here,
                // the media slot's early date would come out instead.
                b.setAccountState(Status::idle(late));
                b.setMediaState(Status::idle(early));
            },
            Kind::idle, [late](const Status& s) { return s.date() == late; } },
        { "signed out", [](auto&, auto& e) { e.signedIn = false; }, Kind::error,
            [](const Status& s) { return s.errorValue()->code() == 5; } },
        { "signed out with code 9",
            [](auto& b, auto& e) {
                // Signed out alone gives code 5, as in the row above. A stored credentials problem
                // is more specific and is kept, so the summary shows code 9.
                e.signedIn = false;
                b.setErrorForAccount(QMError(QMSyncErrorDomain, QMSyncError::credentialsProblem));
            },
            Kind::error, [](const Status& s) { return s.errorValue()->code() == 9; } },
        { "paused",
            [late](auto& b, auto& e) {
                // This date lies far before the wall clock and the board is still paused. A date
                // returned by the environment's function counts as a pause in force, without a
                // comparison with the clock.
                e.pausedUntil = late;
                b.setMediaState(Status::of(Kind::active));
            },
            Kind::paused, [late](const Status& s) { return s.date() == late; } },
        { "disabled first",
            [](auto& b, auto&) {
                // A disabled account outranks even a fatal error in another slot.
                b.setAccountState(Status::of(Kind::disabled));
                b.setMediaState(Status::error(httpError(401)));
            },
            Kind::disabled, [](const Status&) { return true; } },
    };
    for (const Case& c : cases) {
        Env env;
        QMNetServicesStatus board(env.make());
        c.setUp(board, env);
        const Status summary = board.summaryStatus();
        EXPECT_EQ(summary.kind(), c.kind) << c.name;
        // The checks dereference errorValue(), which is only there for an error, so they run only
        // when the kind is as expected.
        if (summary.kind() == c.kind) {
            EXPECT_TRUE(c.check(summary)) << c.name;
        }
    }
}

TEST(QMNetServicesStatus, marking_all_and_clearing_errors)
{
    Env env;
    QMNetServicesStatus board(env.make());
    board.setEntryUploadCount(3);
    board.setMediaUploadCount(2);
    board.setMediaDownloadCount(1);
    board.setJuniperStatus(Status::idle(), "templates");
    // All three counters drop to zero and each record kind already written becomes disabled. A
    // kind that was never written gets no entry and still reads as unknown.
    board.markAllServicesDisabled();
    EXPECT_EQ(board.entryUploadCount() + board.mediaUploadCount() + board.mediaDownloadCount(), 0);
    EXPECT_EQ(board.juniperStatus("templates").kind(), Kind::disabled);
    EXPECT_EQ(board.juniperStatus("never-written").kind(), Kind::unknown);

    // Clearing turns both an error and a disabled state into unknown, but leaves a working state
    // such as idle alone.
    const std::vector<std::pair<Status, Kind>> cases = { { Status::idle(), Kind::idle },
        { Status::of(Kind::disabled), Kind::unknown }, { Status::error(httpError(500)), Kind::unknown } };
    for (const auto& [start, after] : cases) {
        board.setAccountState(start);
        board.clearErrorForAccount();
        EXPECT_EQ(board.statusForCurrentAccount().kind(), after);
    }
}

} // namespace net_services_status_test
