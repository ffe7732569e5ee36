// Deletions the engine's entry work pushes to a scripted server: a plain
// deletion at once, the identity a journal move left behind only after the
// server's copy of it was fetched and, when newer, taken over by the moved
// entry.
#include "core/sync/Sync/tests/QMSyncEngineEntryWorkFixture.h"

#include "core/entities/Journals/QMEntryTombstone.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/sync/WebClient/tests/QMFakeHTTPSServer.h"

namespace engine_test {

using testsupport::QMFakeHTTPSServer;
using testsupport::QMFakeReply;

// Takes the entry E1 of journal J1 through the engine's dirty check and compares the requests
// sent, the stored entries and the tombstone left behind. deletedHere() stores the state after a
// deletion or a move, checkAndDrain() hands E1 to the engine and waits for the work to finish, and
// a fake HTTPS server gives the answers. SetUp() has to point the host's session at that server
// and make its certificate known before any request goes out.
class QMSyncEngineDeletion : public EntryWorkFixture {
protected:
    void SetUp() override
    {
        EntryWorkFixture::SetUp();
        host->webSession.baseURL = server.baseURL();
        host->webSession.authToken = QMWebAuthToken { QStringLiteral("U1"), QStringLiteral("token"), std::nullopt };
        QMWebClient::clientForWebSession(host->webSession)
            ->addCertificateAuthorities({ QMFakeHTTPSServer::certificate() });
    }

    // "E1" of J1 as the server took it (revision 5), deleted here; moved to
    // J2 as "M1" when `moved`, otherwise deleted for good.
    void deletedHere(bool moved)
    {
        QMJournal* source = addJournal();
        QMJournal* target = QMJournal::insertInManagedObjectContext(&main());
        target->setName(QStringLiteral("J2"));
        target->setSyncJournalID(QStringLiteral("J2"));
        QMRemoteJournal* remoteSource = QMRemoteJournal::journalWithID(QStringLiteral("J1"), main(), false);
        QMRemoteEntry* remote = QMRemoteEntry::insertInManagedObjectContext(&main());
        remote->setUuid(QStringLiteral("E1"));
        remote->setJournal(remoteSource);
        remote->setChangeID(QStringLiteral("c1"));
        // The mark that the fetched copies are measured against: revision 6 is newer than what was
        // moved, revision 5 is the same.
        remote->setRevisionID(5);
        remote->setHeadRevisionID(5);
        QMEntryTombstone* tombstone = QMEntryTombstone::insertInManagedObjectContext(&main());
        tombstone->setJournal(source);
        tombstone->setUuid(QStringLiteral("E1"));
        // For a move the change ID holds the UUID of the moved entry, "M1", which leads from the
        // old identity to the new one. For a plain deletion it names no stored entry.
        tombstone->setChangeID(moved ? QStringLiteral("M1") : QStringLiteral("3F2A9C4E-0000-4000-8000-000000000001"));
        QMTestStore::save(main());
        if (moved)
            addEntry(target, QStringLiteral("M1"), QStringLiteral("m1"), QStringLiteral("Moved here"));
    }

    void checkAndDrain()
    {
        parts->enqueueDirtyCheck({ QStringLiteral("J1"), QStringLiteral("E1") });
        host->drain();
    }
    QStringList requestLines()
    {
        QStringList lines;
        for (const testsupport::QMFakeRequest& request : server.requests())
            lines.append(QString::fromLatin1(request.method + ' ' + request.target()));
        return lines;
    }
    bool tombstoned()
    {
        return readStore([](platform::ManagedObjectContext& context) {
            return !QMEntryTombstone::tombstonesForUUID(QStringLiteral("E1"), QStringLiteral("J1"), context).isEmpty();
        });
    }

    QMFakeHTTPSServer server;
};

// Builds the body of a fetch answer: one line of JSON with the revision, a line break, then the
// entry's own JSON.
QByteArray fetched(qint64 revisionID, const QByteArray& entryJSON)
{
    return "{\"revision\":{\"revisionId\":" + QByteArray::number(revisionID)
        + ",\"type\":\"update\",\"entryId\":\"E1\"}}\n" + entryJSON;
}

// Request lines are compared whole, so the bare "?" at the end of the fetch's target belongs here.
const QString kFetch = QStringLiteral("GET /api/v3/sync/entries/J1/E1?");
const QString kDelete = QStringLiteral("DELETE /api/v2/sync/entries");

TEST_F(QMSyncEngineDeletion, a_plain_deletion_goes_to_the_server_at_once_and_settles_the_bookkeeping)
{
    deletedHere(false);
    server.enqueue(QMFakeReply::empty(200));
    checkAndDrain();
    EXPECT_EQ(requestLines(), QStringList { kDelete });
    // The deletion names its entries in a JSON array, each as journal and entry ID joined by a
    // colon.
    EXPECT_EQ(server.requests().value(0).body, R"(["J1:E1"])");
    EXPECT_FALSE(tombstoned());
    // No revision ID means that the remote record is gone along with the tombstone.
    EXPECT_EQ(storedRevisionID(QStringLiteral("E1")), std::nullopt) << "the remote entry stayed";
}

TEST_F(QMSyncEngineDeletion, the_identity_a_move_left_is_fetched_first_and_deleted_after_the_fetch_settled)
{
    struct Case {
        const char* name;
        QMFakeReply fetchReply;
        QStringList requests;
        QString movedText;
        bool movedGoesUp;
        bool tombstoneKept;
    };
    const auto entryReply = [](qint64 revisionID, const QByteArray& json) {
        return QMFakeReply::bytes(200, fetched(revisionID, json), "application/octet-stream");
    };
    // Revision 6 is newer than 5, so its text passes to M1, which then has to go up. With revision
    // 5 or a 404 there is nothing to take over, and E1 is deleted at once after the fetch. A 503
    // or a dropped connection settles nothing: no deletion is sent and the tombstone stays. A
    // newer copy with media is not deleted either, but its tombstone goes and M1 keeps its text.
    const std::vector<Case> cases = {
        { "edited elsewhere", entryReply(6, R"({"id":"E1","body":"Edited elsewhere"})"), { kFetch, kDelete },
            QStringLiteral("Edited elsewhere"), true, false },
        { "as the move took it", entryReply(5, R"({"id":"E1","body":"Moved here"})"), { kFetch, kDelete },
            QStringLiteral("Moved here"), false, false },
        { "unknown to the server", QMFakeReply::errorDocument(404, 404, "Entry not found"), { kFetch, kDelete },
            QStringLiteral("Moved here"), false, false },
        { "server failing", QMFakeReply::html(503, "<h1>busy</h1>"), { kFetch }, QStringLiteral("Moved here"), false,
            true },
        { "connection dropped", QMFakeReply::dropped(), { kFetch }, QStringLiteral("Moved here"), false, true },
        { "edited with media elsewhere",
            entryReply(6, R"({"id":"E1","body":"With a photo","moments":[{"type":"image","id":"IMG-1","md5":"abc"}]})"),
            { kFetch }, QStringLiteral("Moved here"), false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        // Runs again after reset() so that the host's session points at the fake server in each
        // case.
        SetUp();
        // The server belongs to the fixture and lives through all cases, so the requests it
        // recorded for the last one must go.
        server.clearRequests();
        deletedHere(true);
        // Copied because the handler stays on the server and should not depend on the loop's row.
        const QMFakeReply fetchReply = c.fetchReply;
        server.setHandler([fetchReply](const testsupport::QMFakeRequest& request) {
            return request.method == "GET" ? fetchReply : QMFakeReply::empty(200);
        });
        checkAndDrain();
        EXPECT_EQ(requestLines(), c.requests);
        EXPECT_EQ(storedEntryText(QStringLiteral("M1")), c.movedText);
        // A recorded dirty check for J2/M1 is the sign that the moved entry was changed here and
        // has to be sent.
        EXPECT_EQ(host->callsStartingWith(QStringLiteral("dirtyChecks")).contains(QStringLiteral("dirtyChecks J2/M1")),
            c.movedGoesUp);
        EXPECT_EQ(tombstoned(), c.tombstoneKept);
    }
    // The identity that came back with its media is the server's again.
    EXPECT_TRUE(storedEntryText(QStringLiteral("E1")).startsWith(QStringLiteral("With a photo")));
}

} // namespace engine_test
