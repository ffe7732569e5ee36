// The shared-journal endpoints of the web client against the fake sync
// server: paths, bodies, encoded path segments, refusals and injected
// failures.

#include "core/sync/Sync/tests/QMFakeSyncServerTestSupport.h"

#include "core/sync/WebClient/QMHTTPErrors.h"

#include <nlohmann/json.hpp>

namespace web_client_shared_journals_test {

using fake_sync_server_test::Device;
using testsupport::QMFakeReply;
using testsupport::QMFakeSyncServer;

// Parses the server's share state afresh on each call, so the result is a snapshot: a test that
// sends another request has to call this again to see its effect. When the server has no state to
// give, the text falls back to {} and the result is an empty object.
nlohmann::json sharesOf(const QMFakeSyncServer& server)
{
    return nlohmann::json::parse(server.sharesAsReceived().value_or("{}").toStdString());
}

// Needs at least one recorded request, since last() must not be called on an empty list. An empty
// body comes back as a null JSON value instead of going to the parser, which would throw on empty
// text. That null is what lets a table row state "no body" by giving nullptr as its expected body.
nlohmann::json lastBody(const QMFakeSyncServer& server)
{
    const QByteArray body = server.requests().last().body;
    return body.isEmpty() ? nlohmann::json() : nlohmann::json::parse(body.toStdString());
}

// GoogleTest builds a new fixture for each test, so request counts, share state and invitation
// numbering start again every time; tests may therefore expect the first token to be INV1. The
// member order matters: device is constructed from server, and reverse destruction keeps the
// server alive until the device is gone.
class QMWebClientSharedJournalsTest : public ::testing::Test {
protected:
    QMFakeSyncServer server;
    Device device { server };
    // Shorthand for the object that device.client points to. It is bound once, so a test that
    // replaced device.client would leave this reference dangling.
    QMWebClient& client = *device.client;

    // Creates an invitation for journal J1 and returns its token, the text after the last slash of
    // the link: a link ending in /INV1 gives INV1. A failed call or a missing link gives a null
    // string. The failure check is an EXPECT because an ASSERT cannot be used in a function that
    // returns a value, so callers carry on after a failure.
    QString invite(const std::optional<QByteArray>& description = std::nullopt)
    {
        QMResult<QMWebJournalInvitation> made = client.generateSharedJournalInviteLink(
            QStringLiteral("J1"), "name", description, "hmac", "key", "signature");
        EXPECT_TRUE(made) << (made ? "" : made.error().description().toStdString());
        return made && made->link ? made->link->section(QLatin1Char('/'), -1) : QString();
    }
};

// Runs one table of calls against one server, in table order. The order carries meaning: the
// transfer row runs before the cancel row, so that the closing check finds a transfer to be marked
// as cancelled.
TEST_F(QMWebClientSharedJournalsTest, every_call_goes_to_its_path_with_its_body)
{
    // The invitation has to exist before the table is built, because the first two rows use its
    // token and their expected path and body spell it out as INV1.
    const QString token = invite();
    ASSERT_EQ(token, QStringLiteral("INV1"));
    QMWebJournalGrant grant;
    grant.userId = QStringLiteral("U2");
    QMWebParticipant participant;
    participant.name = QStringLiteral("Ada");
    participant.initials = QStringLiteral("AL");

    struct Case {
        const char* name;
        std::function<QMStatus()> call;
        QByteArray method;
        QByteArray target;
        nlohmann::json body; // null: no body
    };
    // Byte arguments are expected in base64 and string arguments unchanged: the name "new" becomes
    // bmV3, "hm" becomes aG0= and "ps" becomes cHM=, while the text sig== stays as it is. Two
    // kinds of absence are kept apart as well: a transfer without a signature sends the key with
    // an explicit null, but a grant without a record leaves the grant key out. JSON equality tells
    // the two apart.
    const std::vector<Case> cases = {
        { "update invite", [&] { return client.updateSharedJournalInvitation(token, "new", std::nullopt); }, "PUT",
            "/api/shares/invite/INV1", { { "name", "bmV3" } } },
        { "request access",
            [&] { return client.requestAccessToSharedJournal(token, "hm", QStringLiteral("sig=="), "J1"); }, "POST",
            "/api/shares/request-access",
            { { "token", "INV1" }, { "participant_public_key_hmac", "aG0=" },
                { "owner_public_key_signature_by_participant", "sig==" } } },
        { "nudge", [&] { return client.nudgeRequestAccessToSharedJournal(QStringLiteral("J1")); }, "POST",
            "/api/shares/request-access/nudge", { { "journal_id", "J1" } } },
        { "transfer without signature", [&] { return client.transferOwnershipOfJournal("J1", "U2", std::nullopt); },
            "POST", "/api/shares/J1/transfer",
            { { "user_id", "U2" }, { "new_owner_public_key_signature_by_previous_owner", nullptr } } },
        { "confirm", [&] { return client.confirmTransferOwnershipOfJournal("J1", QStringLiteral("s")); }, "POST",
            "/api/shares/J1/transfer/confirm", { { "previous_owner_public_key_signature_by_new_owner", "s" } } },
        { "cancel", [&] { return client.cancelTransferOwnershipOfJournal("J1"); }, "DELETE", "/api/shares/J1/transfer",
            nullptr },
        { "grant", [&] { return client.grantJournalAccess("J1", "U2", "ps", grant); }, "PUT", "/api/shares/J1/grant",
            { { "user_id", "U2" }, { "participant_public_key_signature_by_owner", "cHM=" },
                { "grant", { { "user_id", "U2" } } } } },
        { "grant without record", [&] { return client.grantJournalAccess("J1", "U3", "ps", std::nullopt); }, "PUT",
            "/api/shares/J1/grant", { { "user_id", "U3" }, { "participant_public_key_signature_by_owner", "cHM=" } } },
        { "revoke", [&] { return client.revokeSharedJournalAccess("J1", "U2"); }, "DELETE",
            "/api/shares/J1/participants/U2", nullptr },
        { "decline", [&] { return client.deleteSharedJournalPendingParticipant("U2", "J1"); }, "DELETE",
            "/api/shares/decline-access?journal_id=J1&user_id=U2", nullptr },
        { "profile", [&] { return client.updateSharedJournalProfile(participant); }, "POST", "/api/users",
            { { "realName", "Ada" }, { "initials", "AL" } } },
        { "beta code", [&] { return client.acceptSharedJournalBetaInviteWithCode("B-1"); }, "POST",
            "/api/invite/redeem/B-1", nullptr },
    };
    for (const Case& c : cases) {
        // Taken before each call so that the check below proves exactly one new request, without
        // clearing the list between rows.
        const int before = server.requestCount();
        QMStatus status = c.call();
        // A failed call ends the test here, because the request checks below would otherwise look
        // at the request of an earlier row.
        ASSERT_TRUE(status) << c.name << ": " << status.error().description().toStdString();
        ASSERT_EQ(server.requestCount(), before + 1) << c.name;
        const testsupport::QMFakeRequest request = server.requests().last();
        EXPECT_EQ(request.method, c.method) << c.name;
        // The target includes the query string, which the decline row relies on: it carries both
        // ids as query parameters instead of path segments.
        EXPECT_EQ(request.target(), c.target) << c.name;
        EXPECT_EQ(lastBody(server), c.body) << c.name;
        EXPECT_EQ(request.header("Authorization"), QByteArray(QMFakeSyncServer::defaultToken)) << c.name;
    }
    // Read after the loop, so it shows the combined effect of all rows.
    const nlohmann::json shares = sharesOf(server);
    // Cancelling leaves the transfer entry in the server's state and marks it, so the entry can
    // still be looked up here.
    EXPECT_EQ(shares["transfers"]["J1"]["cancelled"], true);
    // The whole array is compared, so this also shows that the decline row, which names the same
    // user and journal, added no entry of its own.
    EXPECT_EQ(shares["removed"], nlohmann::json::array({ "J1/U2" }));
    EXPECT_EQ(shares["redeemed"], nlohmann::json::array({ "B-1" }));
}

TEST_F(QMWebClientSharedJournalsTest, invitations_round_trip_and_optional_description)
{
    const QString plain = invite();
    const QString described = invite(QByteArray("about"));
    // One snapshot taken after both invitations were made, so the two can be compared side by
    // side.
    const nlohmann::json invites = sharesOf(server)["invites"];
    // Without a description the key must be missing altogether; a null value under that key would
    // fail this check.
    EXPECT_FALSE(invites[plain.toStdString()].contains("description"));
    // The bytes "about" in base64.
    EXPECT_EQ(invites[described.toStdString()]["description"], "YWJvdXQ=");
    QMResult<QMWebJournalInviteDetails> details = client.fetchSharedJournalInviteDetails(plain);
    ASSERT_TRUE(details) << details.error().description().toStdString();
    EXPECT_EQ(server.requests().last().target(), QByteArray("/api/shares/invite/INV1"));

    // An update replaces the description instead of merging: passing nullopt for an invitation
    // that had one removes it, as the next check shows. A caller that wants to keep the text has
    // to send it again.
    ASSERT_TRUE(client.updateSharedJournalInvitation(described, "n", std::nullopt));
    EXPECT_FALSE(sharesOf(server)["invites"][described.toStdString()].contains("description"));

    // No invitation has this token, so the refusal comes from the server and its HTTP status
    // becomes the error code.
    QMResult<QMWebJournalInviteDetails> unknown = client.fetchSharedJournalInviteDetails(QStringLiteral("NOPE"));
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().domain(), QMWebErrorDomain);
    EXPECT_EQ(unknown.error().code(), 404);
}

// Tokens and ids can hold characters with a meaning in URLs. Each argument must arrive as one path
// segment, so that it can neither reach another endpoint nor start a query.
TEST_F(QMWebClientSharedJournalsTest, outside_text_stays_one_path_segment)
{
    // A slash becomes %2F, a space %20 and a percent sign %25. The token ".." is special: dots are
    // normally left alone, but a segment of dots alone would be resolved as "parent directory". It
    // is expected as %252E%252E, where each dot was first written as %2E and its percent sign then
    // encoded again. In "../users/key" the dots may stay, because the encoded slashes make them
    // part of a longer segment.
    const std::vector<std::pair<QString, QByteArray>> cases = {
        { "a/b", "/api/shares/invite/a%2Fb" },
        { "../users/key", "/api/shares/invite/..%2Fusers%2Fkey" },
        { "..", "/api/shares/invite/%252E%252E" },
        { "x?y#z", "/api/shares/invite/x%3Fy%23z" },
        { "a b%", "/api/shares/invite/a%20b%25" },
    };
    for (const auto& [token, path] : cases) {
        // Cleared per token so that the count must be one and first() is the request of this
        // token.
        server.clearRequests();
        QMResult<QMWebJournalInviteDetails> details = client.fetchSharedJournalInviteDetails(token);
        // None of these tokens was ever issued, so the lookup itself has to fail; what matters is
        // the path that was sent.
        EXPECT_FALSE(details) << token.toStdString();
        ASSERT_EQ(server.requestCount(), 1) << token.toStdString();
        EXPECT_EQ(server.requests().first().path, path) << token.toStdString();
        // Shows that the question mark in "x?y#z" did not split the URL.
        EXPECT_FALSE(server.requests().first().hasQuery) << token.toStdString();
    }
    // Without this, first() below would still return the last lookup of the loop.
    server.clearRequests();
    ASSERT_TRUE(client.revokeSharedJournalAccess("J/1", "../U2"));
    EXPECT_EQ(server.requests().first().path, QByteArray("/api/shares/J%2F1/participants/..%2FU2"));
    // The server decodes the segments again and joins them with a slash: journal "J/1" and user
    // "../U2" are recorded as "J/1/../U2", which shows that both values arrived intact.
    EXPECT_EQ(sharesOf(server)["removed"], nlohmann::json::array({ "J/1/../U2" }));
}

// An empty argument would leave a hole in the path and could address a different endpoint, so the
// client has to refuse before sending. The rows cover journal ids, a token, a code, and a user id
// given next to a valid journal id.
TEST_F(QMWebClientSharedJournalsTest, empty_path_arguments_send_nothing)
{
    const std::vector<std::pair<const char*, std::function<QMStatus()>>> cases = {
        { "details",
            [&] {
                // This call returns a result with a value, unlike the others, so it is reduced to
                // a status that keeps the error; a default QMStatus stands for success.
                auto r = client.fetchSharedJournalInviteDetails(QString());
                return r ? QMStatus() : QMStatus(r.error());
            } },
        { "update", [&] { return client.updateSharedJournalInvitation(QString(), "n", std::nullopt); } },
        { "transfer", [&] { return client.transferOwnershipOfJournal(QString(), "U2", std::nullopt); } },
        { "cancel", [&] { return client.cancelTransferOwnershipOfJournal(QString()); } },
        { "confirm", [&] { return client.confirmTransferOwnershipOfJournal(QString(), std::nullopt); } },
        { "grant", [&] { return client.grantJournalAccess(QString(), "U2", "s", std::nullopt); } },
        { "revoke user", [&] { return client.revokeSharedJournalAccess("J1", QString()); } },
        { "beta", [&] { return client.acceptSharedJournalBetaInviteWithCode(QString()); } },
    };
    for (const auto& [name, call] : cases) {
        QMStatus status = call();
        ASSERT_FALSE(status) << name;
        // The client's own error domain, not the domain used for server answers, lets a caller
        // tell a local refusal from an HTTP failure.
        EXPECT_EQ(status.error().domain(), QMWebClientErrorDomain) << name;
        EXPECT_EQ(status.error().code(), QMWebClientErrorMissingPathArgument) << name;
    }
    // A nudge without a journal succeeds without a request.
    EXPECT_TRUE(client.nudgeRequestAccessToSharedJournal(std::nullopt));
    // The server is new for this test and nothing was cleared, so zero covers every row above as
    // well as the nudge.
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(QMWebClientSharedJournalsTest, only_the_exact_ineligible_text_means_approval_pending)
{
    const QString token = invite();
    // The first request is accepted and leaves the user waiting. Repeating it makes the fake
    // server refuse by itself, without an injected reply, and the client turns that refusal into
    // its own approval-pending error.
    ASSERT_TRUE(client.requestAccessToSharedJournal(token, "hm", "sig", "J1"));
    QMStatus again = client.requestAccessToSharedJournal(token, "hm", "sig", "J1");
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().domain(), QMSharedJournalRequestAccessErrorDomain);
    EXPECT_EQ(again.error().code(), QMSharedJournalRequestAccessErrorApprovalPending);

    // Two near misses of the refusal text: the first starts with a small i, the second ends with
    // an extra space. Both must stay plain HTTP errors, which shows that the comparison neither
    // ignores case nor trims.
    for (const QByteArray& text :
        { QByteArray("ineligible user due to pending approval or is already participating in the shared journal."),
            QByteArray(
                "Ineligible user due to pending approval or is already participating in the shared journal. ") }) {
        // The queued reply is used in place of the server's own answer to the next request, so one
        // has to be queued per call.
        server.http().enqueue(QMFakeReply::bytes(400, text, "text/plain"));
        QMStatus refused = client.requestAccessToSharedJournal(token, "hm", "sig", "J1");
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().domain(), QMWebErrorDomain);
        EXPECT_EQ(refused.error().code(), 400);
        // The response text stays available from the error unchanged, including the trailing space
        // of the second text.
        EXPECT_EQ(QMHTTPErrorResponseString(refused.error()), QString::fromUtf8(text));
    }
}

TEST_F(QMWebClientSharedJournalsTest, injected_failures_reach_the_caller)
{
    struct Case {
        const char* name;
        QMFakeReply reply;
        QString domain;
        int code;
    };
    // The status usually becomes the code, but the deleted-user header takes precedence: that
    // reply has status 403, yet the expected code is QMWebErrorDeletedUser.
    const std::vector<Case> cases = {
        { "invalid token", QMFakeReply::bytes(401, "Token is invalid", "text/plain"), QMWebErrorDomain, 401 },
        { "deleted user",
            QMFakeReply::errorDocument(403, 403, "Forbidden").withHeader("x-quillmark-deleted-user", "true"),
            QMWebErrorDomain, QMWebErrorDeletedUser },
        { "server error", QMFakeReply::errorDocument(500, 500, "Injected"), QMWebErrorDomain, 500 },
    };
    for (const Case& c : cases) {
        server.http().enqueue(c.reply);
        QMStatus status = client.cancelTransferOwnershipOfJournal(QStringLiteral("J1"));
        ASSERT_FALSE(status) << c.name;
        EXPECT_EQ(status.error().domain(), c.domain) << c.name;
        EXPECT_EQ(status.error().code(), c.code) << c.name;
        // Holds for the 401 row and must be false for the other two, so a deleted user or a server
        // error is not mistaken for a bad token.
        EXPECT_EQ(QMWebErrorIsInvalidToken(status.error()), c.code == 401) << c.name;
    }
    // A dropped connection has no HTTP status, so the error must come from outside the web error
    // domain.
    server.http().enqueue(QMFakeReply::dropped());
    QMResult<QMWebJournalInviteDetails> dropped = client.fetchSharedJournalInviteDetails(QStringLiteral("INV1"));
    ASSERT_FALSE(dropped);
    EXPECT_NE(dropped.error().domain(), QMWebErrorDomain);
    // Unlike the queued replies above, this failure is tied to a path, the one that creating an
    // invitation for J1 uses.
    server.failNextRequests("/api/shares/J1/invite", 1, 500);
    QMResult<QMWebJournalInvitation> failed
        = client.generateSharedJournalInviteLink("J1", "n", std::nullopt, "h", "k", "s");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code(), 500);
}

} // namespace web_client_shared_journals_test
