// The status texts: labels and the red dot per status, error strings and unknown fatal errors.
#include "core/sync/NetServices/Status/QMNetServicesStatusValue.h"
#include "core/sync/NetServices/Sessions/QMURLSession.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/sync/WebClient/QMHTTPErrors.h"
#include "core/sync/WebClient/QMNetwork.h"

#include <gtest/gtest.h>

namespace net_services_status_texts_test {

using Status = QMNetServicesStatusValue;
using Kind = Status::Kind;
using Action = Status::SyncAction;

// Takes a bare number so that the tables can also use a code without special handling, such as 27.
Status syncError(int code)
{
    return Status::error(QMError(QMSyncErrorDomain, QMSyncError(code)));
}
Status urlError(int code)
{
    return Status::error(QMError(QMURLErrorDomain, QMURLErrorCode(code)));
}
// Each error carries its own server text. The error string tests rely on it: the text must show up
// for a 401 and must not for a 500.
Status httpError(int code)
{
    return Status::error(QMError::withDescription(
        QMHTTPErrorDomain, QMHTTPStatusCode(code), QStringLiteral("Server said %1").arg(code)));
}

// One status with the texts expected from its three label methods, and whether the red dot shows.
struct Row {
    const char* name;
    Status status;
    QString summary;
    QString simple;
    QString withProgress;
    bool redDot;
};

std::vector<Row> rows()
{
    const QDateTime date = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    // The three labels do not move together. A non-fatal error such as HTTP 500 has the summary
    // "Error" but otherwise reads as sync that is on and in progress, with no dot. Not signed in
    // reads as paused, also without a dot, although it is a fatal error. Pending counts as up to
    // date once progress is included.
    return {
        { "idle", Status::idle(), "Updated", "On", "Up to date", false },
        { "idle dated", Status::idle(date), "Updated", "On", "Up to date", false },
        { "uploading", Status::uploading(3), "In Progress...", "On", "In progress", false },
        { "checking", Status::of(Kind::checking), "In Progress...", "On", "In progress", false },
        { "active", Status::of(Kind::active), "In Progress...", "On", "In progress", false },
        { "pending", Status::of(Kind::pending), "Pending...", "On", "Up to date", false },
        { "unknown", Status::of(Kind::unknown), "", "On", "Up to date", false },
        { "paused", Status::paused(date), "Paused", "Paused", "Paused", false },
        { "disabled", Status::of(Kind::disabled), "Disabled", "Off", "Off", false },
        { "no connection", urlError(QMURLErrorNotConnectedToInternet), "No Internet Connection", "Error", "Error",
            true },
        { "timed out", urlError(QMURLErrorTimedOut), "Error", "On", "In progress", false },
        { "not signed in", syncError(5), "Error", "Paused", "Paused", false },
        { "failed to start", syncError(6), "Error", "Error", "Error", true },
        { "credentials", syncError(9), "Error", "Error", "Error", true },
        { "key not found", syncError(11), "Enter Encryption Key", "Error", "Error", true },
        { "master key required", syncError(12), "Enter Encryption Key", "Error", "Error", true },
        { "other sync error", syncError(27), "Error", "On", "In progress", false },
        { "http 401", httpError(401), "Error", "Error", "Error", true },
        { "http 500", httpError(500), "Error", "On", "In progress", false },
    };
}

TEST(QMNetServicesStatusTexts, labels_and_red_dot_per_status)
{
    for (const Row& row : rows()) {
        // Names the row in each failure, since the checks below are the same for all rows.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.status.localizedSummary(), row.summary);
        EXPECT_EQ(row.status.simpleDescription(), row.simple);
        EXPECT_EQ(row.status.simpleDescriptionWithInProgressStatus(), row.withProgress);
        EXPECT_EQ(row.status.showRedDot(), row.redDot);
    }
}

// States that need nothing from the user give no strings at all. This differs from paused and
// disabled below, which return strings with an action but no description.
TEST(QMNetServicesStatusTexts, statuses_without_error_strings)
{
    for (const Status& status : { Status::idle(), Status::uploading(1), Status::of(Kind::checking),
             Status::of(Kind::active), Status::of(Kind::pending), Status::of(Kind::unknown) })
        EXPECT_FALSE(status.errorStrings().has_value()) << status.description().toStdString();
}

TEST(QMNetServicesStatusTexts, error_strings_first_matching_row)
{
    using Strings = Status::ErrorStrings;
    // Shared by two rows: a 500 and a sync error without a text of its own both count as
    // temporary.
    const QString temporary
        = "Temporary server issue. We are working to resolve this issue. Your data will begin syncing again soon.";
    // Description and action are independent of each other. Paused and disabled offer only an
    // action, while connection problems have only a text because there is nothing to press. Of the
    // HTTP errors, only the fatal 401 passes on the server's own words, after a blank line.
    const std::vector<std::tuple<const char*, Status, Strings>> cases = {
        { "paused", Status::paused(QDateTime::currentDateTimeUtc()), Strings { std::nullopt, Action::unpauseSync } },
        { "disabled", Status::of(Kind::disabled), Strings { std::nullopt, Action::turnOnSync } },
        { "not signed in", syncError(5),
            Strings { "Not signed in. Your data will begin syncing once you sign in.", Action::signIn } },
        { "credentials", syncError(9),
            Strings { "There was a problem with your login credentials. Please sign in again.", Action::signIn } },
        { "key not found", syncError(11),
            Strings { "There was an error retrieving your encryption key.", Action::enterEncryptionKey } },
        { "master key", syncError(12),
            Strings { "There was an error retrieving your encryption key.", Action::enterEncryptionKey } },
        { "no connection", urlError(QMURLErrorNotConnectedToInternet),
            Strings { "No internet connection. Your data will begin syncing when you are connected to the internet.",
                std::nullopt } },
        { "timed out", urlError(QMURLErrorTimedOut),
            Strings { "Connection timed out. Please check your internet connection and try again.", std::nullopt } },
        { "failed to start", syncError(6),
            Strings { "Ensure your device has storage space remaining and then restart your device. Contact support if "
                      "this error "
                      "persists.",
                Action::contactSupport } },
        { "http 500", httpError(500), Strings { temporary, Action::checkStatus } },
        { "other sync error", syncError(27), Strings { temporary, Action::checkStatus } },
        { "http 401", httpError(401),
            Strings { "An error has occurred. Please contact support if this error persists.\n\nServer said 401",
                Action::contactSupport } },
    };
    for (const auto& [name, status, expected] : cases) {
        SCOPED_TRACE(name);
        const std::optional<Strings> strings = status.errorStrings();
        // Has to stop the test, because the lines below dereference the optional.
        ASSERT_TRUE(strings.has_value());
        // Both sides are optionals, so a missing text matches only a missing text and not an empty
        // one.
        EXPECT_EQ(strings->description, expected.description);
        EXPECT_EQ(strings->action, expected.action);
    }
}

TEST(QMNetServicesStatusTexts, fatal_unknown_error_carries_its_own_description)
{
    // A fatal error outside the known sync codes: its own words must reach
    // the user, after the fixed sentence and one blank line.
    const Status status = Status::error(
        QMError::withDescription(QMWebErrorDomain, QMWebErrorCode(-7), QStringLiteral("The journal store is locked")));
    // The last-resort text is for fatal errors. If this code were not fatal, the checks below
    // would be testing another branch.
    ASSERT_TRUE(status.isFatalError());
    const auto strings = status.errorStrings();
    // Two levels are checked, the strings and the description inside them, since either may be
    // absent.
    ASSERT_TRUE(strings && strings->description);
    // Only the start and the end are fixed here. The full sentence between them is covered by the
    // HTTP 401 row above.
    EXPECT_TRUE(strings->description->endsWith("\n\nThe journal store is locked"));
    EXPECT_TRUE(strings->description->startsWith("An error has occurred."));
    EXPECT_TRUE(status.showRedDot());
}

} // namespace net_services_status_texts_test
