/*
 * Checks how the status board stores the states of its slots (account, journals, media, entries
 * and named extras) and folds them into one summary. The tests write slots through the setters and
 * read back the summary, the counters or the description. Sign-in, pause and resume time reach the
 * board through callbacks backed by Env, so no server or store is needed. Errors get the closest
 * look: which ones are fatal, which one wins, and when a time-out is not kept as an error.
 */
#include "QMCore/NetServices/QMNetServicesStatus.h"
#include "QMCore/NetServices/QMNSEntryUploadClient.h"

#include <gtest/gtest.h>

namespace net_services_status_test {

using Status = QMNetServicesStatusValue;
using Kind = Status::Kind;

// Holds the values behind the board's environment callbacks. The lambdas capture this object, so
// it must outlive the board and stay in place; a field changed after the board was made is seen at
// the next call.
struct Env {
    bool signedIn = true;
    std::optional<QDateTime> pausedUntil;
    QDateTime resumed;
    QMNetServicesStatus::Environment make()
    {
        return { [this] { return signedIn; }, [this] { return pausedUntil; }, [this] { return resumed; } };
    }
};

QMError httpError(int code) { return QMError(QStringLiteral("QMHTTPErrorDomain"), code); }

// Fatal here are a missing connection and HTTP 401 and 403, while a time-out and HTTP 500 are not.
// In the sync and web domains the code decides too: sync error 9 is fatal, 27 is not.
TEST(QMNetServicesStatus, fatal_errors)
{
    const std::vector<std::pair<QMError, bool>> cases = {
        { QMError(QMNSSyncErrorDomain, 5), true },
        { QMError(QMNSSyncErrorDomain, 9), true },
        { QMError(QMNSSyncErrorDomain, 12), true },
        { QMError(QMNSSyncErrorDomain, 27), false },
        { QMError(QMURLErrorDomain, QMURLErrorNotConnectedToInternet), true },
        { QMError(QMURLErrorDomain, QMURLErrorTimedOut), false },
        { httpError(401), true },
        { httpError(403), true },
        { httpError(500), false },
        { QMError(QStringLiteral("QMWebErrorDomain"), -101), true },
        { QMError(QStringLiteral("QMWebErrorDomain"), 409), false },
    };
    for (const auto& [error, fatal] : cases)
        EXPECT_EQ(Status::error(error).isFatalError(), fatal) << error.description().toStdString();
    EXPECT_FALSE(Status::of(Kind::disabled).isFatalError());
}

TEST(QMNetServicesStatus, a_fresh_board_is_unknown_everywhere)
{
    Env env;
    QMNetServicesStatus board(env.make());
    EXPECT_EQ(board.summaryStatus().kind(), Kind::unknown);
    // Compares the exact text, with the two literals joined into one string, so a change of
    // wording or spacing in the description shows up here.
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
    // Read after the first write, so the test does not depend on how many requests the change from
    // unknown makes.
    const int afterFirst = board.notificationRequestCount();
    board.setJournalState(Status::idle(date));
    EXPECT_EQ(board.notificationRequestCount(), afterFirst);
    board.setJournalState(Status::error(httpError(500)));
    board.setJournalState(Status::error(httpError(500)));
    // Both writes count, although the second error equals the first; the repeated idle status
    // above added nothing.
    EXPECT_EQ(board.notificationRequestCount(), afterFirst + 2);
}

TEST(QMNetServicesStatus, early_time_outs_count_as_updates)
{
    struct Case {
        int activeSeconds;
        Kind stored;
    };
    // The limit lies somewhere between 59 and 120 seconds after the resume: a time-out at 10 or 59
    // seconds is stored as idle, one at 120 stays an error.
    for (const Case& c : std::vector<Case> { { 10, Kind::idle }, { 59, Kind::idle }, { 120, Kind::error } }) {
        Env env;
        env.resumed = QDateTime::currentDateTimeUtc().addSecs(-c.activeSeconds);
        QMNetServicesStatus board(env.make());
        board.setMediaState(Status::error(QMError(QMURLErrorDomain, QMURLErrorTimedOut)));
        // Media is the one slot written, so the summary shows what the setter made of the error.
        EXPECT_EQ(board.summaryStatus().kind(), c.stored) << c.activeSeconds;
    }
}

TEST(QMNetServicesStatus, summary_table)
{
    const QDateTime early = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
    const QDateTime late = QDateTime::fromSecsSinceEpoch(2000, Qt::UTC);
    // One row of the table: setUp fills the board and may change the environment, kind is the
    // expected summary, and check looks at its count, date or error.
    struct Case {
        const char* name;
        std::function<void(QMNetServicesStatus&, Env&)> setUp;
        Kind kind;
        std::function<bool(const Status&)> check;
    };
    const std::vector<Case> cases = {
        { "uploads add up",
            [](auto& b, auto&) {
                // The counts of both upload slots are summed, 2 + 3 = 5, and the idle account does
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
                // The HTTP 500 is not fatal and the missing connection is, so the latter is
                // reported.
                b.setAccountState(Status::error(httpError(500)));
                b.setEntryDownloadState(Status::error(QMError(QMURLErrorDomain, QMURLErrorNotConnectedToInternet)));
            },
            Kind::error, [](const Status& s) { return s.errorValue()->code() == QMURLErrorNotConnectedToInternet; } },
        { "later slot wins a tie",
            [](auto& b, auto&) {
                // Both errors are fatal, so the slot decides: media comes after account, and 403
                // is reported.
                b.setAccountState(Status::error(httpError(401)));
                b.setMediaState(Status::error(httpError(403)));
            },
            Kind::error, [](const Status& s) { return s.errorValue()->code() == 403; } },
        { "most recent idle",
            [late, early](auto& b, auto&) {
                // The later date sits in the earlier slot, so slot order alone would give 1000
                // seconds; the expected 2000 shows that the date decides.
                b.setAccountState(Status::idle(late));
                b.setMediaState(Status::idle(early));
            },
            Kind::idle, [late](const Status& s) { return s.date() == late; } },
        { "signed out", [](auto&, auto& e) { e.signedIn = false; }, Kind::error,
            [](const Status& s) { return s.errorValue()->code() == 5; } },
        { "signed out with code 9",
            [](auto& b, auto& e) {
                // A signed-out board reports code 5, as in the case before, unless the account
                // already holds code 9.
                e.signedIn = false;
                b.setErrorForAccount(QMError(QMNSSyncErrorDomain, 9));
            },
            Kind::error, [](const Status& s) { return s.errorValue()->code() == 9; } },
        { "paused",
            [late](auto& b, auto& e) {
                // The date lies in 1970, yet the summary is paused: the board takes a date from
                // the environment as a pause without comparing it to the clock. The pause also
                // outranks the active media slot.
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
        // Changes env after the board was made, which works because the callbacks read it when the
        // summary is computed.
        c.setUp(board, env);
        const Status summary = board.summaryStatus();
        EXPECT_EQ(summary.kind(), c.kind) << c.name;
        // The checks dereference the error or read a value that belongs to the expected kind, so
        // they run once the kind is known to match.
        if (summary.kind() == c.kind) {
            EXPECT_TRUE(c.check(summary)) << c.name;
        }
    }
}

TEST(QMNetServicesStatus, marking_all_and_clearing_errors)
{
    Env env;
    QMNetServicesStatus board(env.make());
    // The counters start above zero, so the zero sum below shows that marking the services
    // disabled resets them.
    board.setEntryUploadCount(3);
    board.setMediaUploadCount(2);
    board.setMediaDownloadCount(1);
    board.setJuniperStatus(Status::idle(), "templates");
    board.markAllServicesDisabled();
    EXPECT_EQ(board.entryUploadCount() + board.mediaUploadCount() + board.mediaDownloadCount(), 0);
    EXPECT_EQ(board.juniperStatus("templates").kind(), Kind::disabled);
    // Marking reaches the names written before it; a name without an entry still reads as unknown.
    EXPECT_EQ(board.juniperStatus("never-written").kind(), Kind::unknown);

    // Clearing resets an error or a disabled state to unknown and leaves idle alone.
    const std::vector<std::pair<Status, Kind>> cases = { { Status::idle(), Kind::idle },
        { Status::of(Kind::disabled), Kind::unknown }, { Status::error(httpError(500)), Kind::unknown } };
    for (const auto& [start, after] : cases) {
        board.setAccountState(start);
        board.clearErrorForAccount();
        EXPECT_EQ(board.statusForCurrentAccount().kind(), after);
    }
}

} // namespace net_services_status_test
