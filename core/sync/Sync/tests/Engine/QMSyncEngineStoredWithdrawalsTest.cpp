// Stored promise withdrawals sent again to a scripted server: each row
// naming journal, entry and moment goes out once and is forgotten when the
// server answered; a row lacking its moment stays untouched.
#include "core/sync/Sync/tests/QMSyncEngineEntryWorkFixture.h"

#include "core/entities/Attachments/Records/QMPersistentUnfulfillMediaRequest.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/sync/WebClient/tests/QMFakeHTTPSServer.h"

#include <algorithm>

namespace engine_test {

using testsupport::QMFakeHTTPSServer;
using testsupport::QMFakeReply;

// Each test stores withdrawal rows through the main context, lets the engine's parts resume them
// on the host's context, and then compares the requests the scripted server received with the rows
// still in the store. The server must be running and known to the web session before anything is
// resumed, which SetUp sees to.
class QMSyncEngineStoredWithdrawals : public EntryWorkFixture {
protected:
    void SetUp() override
    {
        EntryWorkFixture::SetUp();
        host->webSession.baseURL = server.baseURL();
        host->webSession.authToken = QMWebAuthToken { QStringLiteral("U1"), QStringLiteral("token"), std::nullopt };
        // The client is looked up with the finished session, after its address and token are set,
        // and takes the server's certificate as an authority so that the HTTPS handshake can be
        // verified.
        QMWebClient::clientForWebSession(host->webSession)
            ->addCertificateAuthorities({ QMFakeHTTPSServer::certificate() });
    }

    platform::ManagedObjectID storedWithdrawal(const QString& entryID, const QString& momentID)
    {
        auto* stored = QMPersistentUnfulfillMediaRequest::insertInManagedObjectContext(&main());
        stored->setJournalID(QStringLiteral("J1"));
        stored->setEntryID(entryID);
        // An empty momentID leaves the attribute unset instead of storing an empty string; that is
        // how the incomplete row is made.
        if (!momentID.isEmpty())
            stored->setMomentID(momentID);
        QMTestStore::save(main());
        return stored->objectID();
    }
    bool exists(const platform::ManagedObjectID& id)
    {
        return readStore(
            [&](platform::ManagedObjectContext& context) { return context.existingObjectWithID(id).ok(); });
    }

    QMFakeHTTPSServer server;
};

TEST_F(QMSyncEngineStoredWithdrawals, complete_rows_are_sent_once_and_forgotten_when_answered_and_incomplete_ones_stay)
{
    const platform::ManagedObjectID accepted = storedWithdrawal(QStringLiteral("E1"), QStringLiteral("M1"));
    const platform::ManagedObjectID noMoment = storedWithdrawal(QStringLiteral("E2"), QString());
    const platform::ManagedObjectID failing = storedWithdrawal(QStringLiteral("E3"), QStringLiteral("M3"));
    // The server takes E1's and fails E3's for now, whichever comes first.
    server.setHandler([](const testsupport::QMFakeRequest& request) {
        return request.target().endsWith("/E1/M1") ? QMFakeReply::empty(204)
                                                   : QMFakeReply::errorDocument(500, 500, "try later");
    });

    // The call runs on the context's own queue, where its managed objects may be touched, and
    // drain comes before any request is read.
    host->context().performAndWait([&] { parts->resumeStoredUnfulfillRequests(host->context()); });
    host->drain();

    QList<QByteArray> targets;
    for (const testsupport::QMFakeRequest& request : server.requests()) {
        EXPECT_EQ(request.method, "PUT");
        targets.append(request.target());
    }
    // The two requests may arrive in either order. Comparing the whole sorted list also shows that
    // E2 was not sent and E3 was not repeated after its 500.
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets,
        (QList<QByteArray> {
            "/api/v2/sync/media/unfulfill-promise/J1/E1/M1", "/api/v2/sync/media/unfulfill-promise/J1/E3/M3" }));
    EXPECT_FALSE(exists(accepted));
    // A 500 keeps the row, so the withdrawal of E3 is not lost.
    EXPECT_TRUE(exists(failing));
    EXPECT_TRUE(exists(noMoment));
    EXPECT_TRUE(log.logged(QStringLiteral("Triggering unfulfill for persistent request: J1/E1/M1")));
    // Two rows of J1 went out, yet exactly one entry pass is recorded.
    EXPECT_EQ(host->callsStartingWith(QStringLiteral("syncEntries")), QStringList { "syncEntries J1 -" });
}

TEST_F(QMSyncEngineStoredWithdrawals, without_stored_rows_nothing_is_sent)
{
    host->context().performAndWait([&] { parts->resumeStoredUnfulfillRequests(host->context()); });
    host->drain();
    EXPECT_EQ(server.requestCount(), 0);
}

} // namespace engine_test
