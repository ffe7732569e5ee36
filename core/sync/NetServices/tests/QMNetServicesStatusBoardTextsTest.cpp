// The status board's texts for the sync pane, on a board with its own clock
// and a stand-in network monitor.

#include "core/sync/NetServices/Status/QMNetServicesStatus.h"
#include "core/sync/NetServices/Network/QMNetworkMonitor.h"
#include "core/sync/NetServices/Sessions/QMURLSession.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/foundation/Scheduling/tests/QMFakeClock.h"
#include "core/sync/WebClient/QMHTTPErrors.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace net_services_status_board_texts_test {

using Status = QMNetServicesStatusValue;
using Kind = Status::Kind;

// Stands in for the shared network monitor with two plain switches. Both getters read their field
// at the moment of the call, so a test can flip wifi or lowData after the board is built and see
// the next text change. The two control methods are empty because there is no path monitoring to
// restart or stop.
class PathMonitor final : public QMNetworkMonitor {
public:
    bool wifi = true;
    bool lowData = false;
    bool isReachableViaWiFi() const override { return wifi; }
    bool isLowDataModeEnabled() const override { return lowData; }
    void reset() override { }
    void cancelPathMonitor() override { }
};

class QMNetServicesStatusBoardTextsTest : public ::testing::Test {
protected:
    // The monitor is installed process-wide, so TearDown has to clear it again. Otherwise the next
    // test in the same binary would start with this fixture's switches.
    void SetUp() override { QMNetworkMonitor::setShared(monitor); }
    void TearDown() override { QMNetworkMonitor::setShared(nullptr); }

    // The first two functions capture the fixture and read its members on each call, so changing
    // signedIn or pausedUntil affects a board that already exists. The board must therefore not
    // outlive the fixture. The other two answer an invalid date and an empty optional, which
    // leaves the return time and the activity of the application unknown.
    QMNetServicesStatus::Environment environment()
    {
        return { [this] { return signedIn; }, [this] { return pausedUntil; }, [] { return QDateTime(); },
            [] { return std::optional<bool>(); }, clock };
    }

    // Noon, local time, so "today" and "tomorrow" do not hang on the zone.
    std::shared_ptr<timing_test::FakeClock> clock
        = std::make_shared<timing_test::FakeClock>(QDateTime(QDate(2026, 3, 10), QTime(12, 0)).toUTC());
    std::shared_ptr<PathMonitor> monitor = std::make_shared<PathMonitor>();
    bool signedIn = true;
    // Empty means that sync is not paused.
    std::optional<QDateTime> pausedUntil;
};

TEST_F(QMNetServicesStatusBoardTextsTest, the_detailed_line_of_each_status)
{
    QMNetServicesStatus board(environment());
    const QDateTime now = clock->now();
    // The error gets its own description because a fatal HTTP error is expected to show exactly
    // that text in the detailed line.
    const QMError http401
        = QMError::withDescription(QMHTTPErrorDomain, QMHTTPStatusCode(401), QStringLiteral("Token is invalid"));
    struct Case {
        const char* name;
        Status status;
        QString line;
    };
    // The fake clock stands still, so the ages are exact. 59 seconds is still "Just now" and 60 is
    // a minute. 1210 seconds gives 20 minutes and 7500 seconds gives 2 hours, with the remainder
    // dropped. Hours are not turned into days, so two days read as 48 hours.
    const QList<Case> cases {
        { "idle 30 seconds ago", Status::idle(now.addSecs(-30)), QStringLiteral("Just now") },
        { "idle 59 seconds ago", Status::idle(now.addSecs(-59)), QStringLiteral("Just now") },
        { "idle a minute ago", Status::idle(now.addSecs(-60)), QStringLiteral("1 minute ago") },
        { "idle 20 minutes ago", Status::idle(now.addSecs(-20 * 60 - 10)), QStringLiteral("20 minutes ago") },
        { "idle two hours ago", Status::idle(now.addSecs(-2 * 3600 - 300)), QStringLiteral("2 hours ago") },
        { "idle two days ago", Status::idle(now.addDays(-2)), QStringLiteral("48 hours ago") },
        { "idle without a date", Status::idle(), QString() },
        { "disabled", Status::of(Kind::disabled), QString() },
        { "unknown", Status::of(Kind::unknown), QString() },
        { "no connection", Status::error(QMError(QMURLErrorDomain, QMURLErrorNotConnectedToInternet)),
            QStringLiteral("Reconnect to resume") },
        { "not signed in", Status::error(QMSyncErrorMake(QMSyncError::notSignedIn)), QStringLiteral("Sign in") },
        { "key not found", Status::error(QMSyncErrorMake(QMSyncError::encryptionKeyNotFound)),
            QStringLiteral("Missing Encryption Key") },
        { "master key required", Status::error(QMSyncErrorMake(QMSyncError::masterKeyRequired)),
            QStringLiteral("Missing Encryption Key") },
        { "fatal HTTP 401", Status::error(http401), http401.localizedDescription() },
        { "HTTP 500", Status::error(QMError(QMHTTPErrorDomain, QMHTTPStatusCode(500))), QString() },
        { "checking", Status::of(Kind::checking), QStringLiteral("Checking for updates") },
        { "pending", Status::of(Kind::pending), QString() },
        { "uploading, nothing in flight", Status::uploading(0), QStringLiteral("Sync in progress") },
        { "active, nothing in flight", Status::of(Kind::active), QStringLiteral("Sync in progress") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compared as std::string so that a mismatch prints as readable text.
        EXPECT_EQ(board.localizedDetailedSummary(c.status).toStdString(), c.line.toStdString());
    }
    // With an empty description the HTTP 401 row would pass by comparing two empty strings, so
    // this makes sure the row proved something.
    ASSERT_FALSE(http401.localizedDescription().isEmpty());

    // Entry and media uploads are added up: 2 + 1 = 3. The active status carries no count of its
    // own yet gives the same line, so the figures come from the board's counters.
    board.setEntryUploadCount(2);
    board.setMediaUploadCount(1);
    for (const Status& status : { Status::uploading(3), Status::of(Kind::active) }) {
        EXPECT_EQ(board.localizedDetailedSummary(status), QStringLiteral("3 uploading, 0 downloading"));
    }
    // The uploads go back to zero so that the download alone keeps the counted form of the line in
    // use. 1234 is large enough for a group separator, which depends on the locale, so the
    // expected text is built with QLocale too.
    board.setEntryUploadCount(0);
    board.setMediaUploadCount(0);
    board.setMediaDownloadCount(1234);
    EXPECT_EQ(board.localizedDetailedSummary(Status::of(Kind::active)),
        QStringLiteral("0 uploading, ") + QLocale().toString(1234) + QStringLiteral(" downloading"));
}

// One board is used throughout, which shows that the monitor is asked again for each text. When
// WiFi is missing and Low Data Mode is on, Low Data Mode is the reason named. With neither
// obstacle the pending line is empty.
TEST_F(QMNetServicesStatusBoardTextsTest, pending_media_name_what_holds_them)
{
    QMNetServicesStatus board(environment());
    const Status pending = Status::of(Kind::pending);
    monitor->wifi = false;
    EXPECT_EQ(board.localizedDetailedSummary(pending), QStringLiteral("Media Waiting for WiFi"));
    monitor->lowData = true;
    EXPECT_EQ(board.localizedDetailedSummary(pending), QStringLiteral("Low Data Mode is Enabled"));
    monitor->lowData = false;
    monitor->wifi = true;
    EXPECT_EQ(board.localizedDetailedSummary(pending), QString());
}

TEST_F(QMNetServicesStatusBoardTextsTest, paused_until_today_tomorrow_or_a_later_date)
{
    QMNetServicesStatus board(environment());
    // Converted to local time because the wording depends on the calendar day the user sees, not
    // on the UTC date.
    const QDateTime now = clock->now().toLocalTime();
    const QDateTime later = QDateTime(now.date(), QTime(15, 30));
    // Only 21 hours after the clock's noon, yet it must read as tomorrow: the change of date
    // counts, not a full 24 hours.
    const QDateTime tomorrow = QDateTime(now.date().addDays(1), QTime(9, 0));
    const QDateTime nextWeek = QDateTime(now.date().addDays(7), QTime(9, 0));

    // A date alone is not enough. While the environment reports no pause the text stays empty.
    EXPECT_EQ(board.pausedUntilString(later), QString()) << "not paused";
    pausedUntil = later;
    EXPECT_EQ(board.pausedUntilString(later),
        QStringLiteral("Sync paused until ") + QLocale().toString(QTime(15, 30), QLocale::ShortFormat));
    // The environment still answers with the 15:30 date here. The text follows the date passed in,
    // and the environment only has to report some pause.
    EXPECT_EQ(board.pausedUntilString(tomorrow), QStringLiteral("Sync paused until tomorrow"));
    EXPECT_EQ(board.pausedUntilString(nextWeek),
        QStringLiteral("Sync paused until ") + QLocale().toString(nextWeek.date(), QLocale::ShortFormat));
    // The detailed line takes its date from the status value and ends in the same wording as
    // pausedUntilString.
    EXPECT_EQ(board.localizedDetailedSummary(Status::paused(tomorrow)), QStringLiteral("Sync paused until tomorrow"));
}

TEST_F(QMNetServicesStatusBoardTextsTest, summary_texts_of_the_board)
{
    QMNetServicesStatus board(environment());
    // Nothing reported yet.
    EXPECT_EQ(board.localizedSummaryStatusString(), QString());
    EXPECT_EQ(board.localizedSummaryDescriptionString(), QString());
    EXPECT_EQ(board.localizedDetailedSummaryStatusString(), QString());

    // A 500 is not fatal. It gets the summary label and the long explanation, but the detailed
    // line stays empty.
    board.setAccountState(Status::error(QMError(QMHTTPErrorDomain, QMHTTPStatusCode(500))));
    EXPECT_EQ(board.localizedSummaryStatusString(), QStringLiteral("Error"));
    EXPECT_EQ(board.localizedSummaryDescriptionString(),
        QStringLiteral("Temporary server issue. We are working to resolve this issue. Your data will begin syncing "
                       "again soon."));
    EXPECT_EQ(board.localizedDetailedSummaryStatusString(), QString());

    // The stored 500 is left in place. Being signed out replaces it in all the texts as soon as
    // the environment says so, without a write to the board.
    signedIn = false;
    EXPECT_EQ(board.localizedSummaryStatusString(), QStringLiteral("Error"));
    EXPECT_EQ(board.localizedSummaryDescriptionString(),
        QStringLiteral("Not signed in. Your data will begin syncing once you sign in."));
    EXPECT_EQ(board.localizedDetailedSummaryStatusString(), QStringLiteral("Sign in"));
}

TEST_F(QMNetServicesStatusBoardTextsTest, the_label_of_a_record_kind)
{
    QMNetServicesStatus board(environment());
    // A record kind that was never written has no label.
    EXPECT_EQ(board.localizedSummaryStatus(QStringLiteral("template")), QString());
    board.setJuniperStatus(Status::of(Kind::checking), QStringLiteral("template"));
    EXPECT_EQ(board.localizedSummaryStatus(QStringLiteral("template")), QStringLiteral("In Progress..."));
    EXPECT_EQ(board.localizedSummaryStatus(QStringLiteral("namedRegion")), QString());
    // The pause relabels only kinds that have a status. "template" changes from in progress to
    // paused, while "namedRegion", never written, stays empty.
    pausedUntil = clock->now().addSecs(3600);
    EXPECT_EQ(board.localizedSummaryStatus(QStringLiteral("template")), QStringLiteral("Paused"));
    EXPECT_EQ(board.localizedSummaryStatus(QStringLiteral("namedRegion")), QString());
}

} // namespace net_services_status_board_texts_test
