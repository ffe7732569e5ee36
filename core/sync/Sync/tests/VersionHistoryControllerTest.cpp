// The version history against a revision server on 127.0.0.1: the list, a
// revision opened once and shown on a copy, the restore written onto the
// live entry and sent up again, and every failure handed back.

#include "core/sync/Sync/VersionHistoryController.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/sync/Sync/tests/QMSyncFeedTestSupport.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/sync/WebClient/tests/QMFakeHTTPSServer.h"

#include <gtest/gtest.h>

#include <QMap>

#include <QCoreApplication>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace version_history_test {

using testsupport::QMFakeReply;
using testsupport::QMFakeRequest;

// The body is pasted in as it stands, without JSON escaping, so it must not hold quotes or
// backslashes. Without a date the closing part ends the object right after the body:
// revisionEntry("x", false) gives {"id":"E1","body":"x"}.
QByteArray revisionEntry(const QByteArray& body, bool withDate = true)
{
    return R"({"id":"E1","body":")" + body + (withDate ? R"(","date":1700000000000})" : R"("})");
}

// A reply has two parts: one line of JSON about the revision, then a newline, then the entry
// payload. The payload is added unchanged, so a test picks how it opens through its text:
// "sealed:" plus JSON opens in the fake decryptor, "fail:16" does not, and bare JSON is a plain
// revision.
QByteArray entryReply(const QByteArray& payload)
{
    return R"({"revision":{"type":"update","entryId":"E1"},"outcome":"clean"})"
           "\n"
        + payload;
}

// Runs `work` on a thread of its own while this (the main) thread serves
// the main queue, as the application does while a restore waits for it.
QMStatus offMainThread(const std::function<QMStatus()>& work)
{
    // The flag is atomic because the worker sets it while this thread polls it. The result needs
    // no lock: it is written before the flag is set and read here after the join.
    std::atomic<bool> done { false };
    QMStatus result;
    std::thread worker([&] {
        result = work();
        done = true;
    });
    // Joining at once would block the main queue, and a restore that waits for that queue would
    // then never end. Each pass handles events for up to 20 ms and looks at the flag again.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The join has to come before the return, since destroying a std::thread that is still
    // joinable ends the process.
    worker.join();
    return result;
}

class RecordingDelegate : public VersionHistoryControllerDelegate {
public:
    void didRestoreEntry() override { ++restores; }
    int restores = 0;
};

class VersionHistoryControllerTest : public ::testing::Test {
protected:
    // Leaves a saved journal J1 with entry E1 and a client that talks to the local server. The
    // controllers made later use the same two identifiers, so the revision paths begin with
    // /api/revisions/J1/E1.
    void SetUp() override
    {
        journal = QMJournal::insertInManagedObjectContext(&store.mainContext());
        journal->setSyncJournalID(QStringLiteral("J1"));
        entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
        entry->setUuid(QStringLiteral("E1"));
        entry->setJournal(journal);
        entry->setRichTextJSON(QString(), QStringLiteral("live text"));
        // Saved here so that a later hasChanges() on the main context tells of changes made by the
        // code under test and not of this setup.
        QMTestStore::save(store.mainContext());

        // The handler takes the same mutex as serve() and serveRestore(), because tests change the
        // tables while the server is already set up to read them.
        server.setHandler([this](const QMFakeRequest& request) {
            std::lock_guard lock(mutex);
            // POST requests are answered from the restore table and other methods from the reply
            // table. One path can so have a reply for fetching a revision and another for
            // restoring it; a path without an entry gets an empty 404.
            const QMap<QByteArray, QMFakeReply>& table = request.method == "POST" ? restores : replies;
            return table.value(request.path, QMFakeReply::empty(404));
        });
        client = std::make_shared<QMWebClient>(
            QMWebSession { server.baseURL(), QMWebAuthToken { QStringLiteral("u"), QStringLiteral("T0K"), {} } });
        // The server presents its own test certificate, so the client has to accept that
        // certificate as an authority before a connection can succeed.
        client->addCertificateAuthorities({ testsupport::QMFakeHTTPSServer::certificate() });
    }

    // Every call builds a new controller, so revisions kept by an earlier one are not seen by the
    // next. The client, the store and the sync counter are shared between them, and a null
    // decryptor selects the shared fake.
    std::unique_ptr<VersionHistoryController> makeController(std::shared_ptr<QMSyncFeedEntryDecrypting> decryptor = {})
    {
        auto controller = std::make_unique<VersionHistoryController>(QStringLiteral("E1"), QStringLiteral("J1"),
            std::make_shared<QMWebClientRevisionFetcher>(client),
            VersionHistoryController::Store { &store.coordinator(), &store.mainContext(), {} },
            decryptor ? decryptor : fakeDecryptor);
        controller->setSyncNow([this] { ++syncs; });
        return controller;
    }

    // An insert replaces the earlier reply for the same path, which lets a test turn a working
    // path into a failing one halfway through.
    void serve(const QByteArray& path, QMFakeReply reply)
    {
        std::lock_guard lock(mutex);
        replies.insert(path, std::move(reply));
    }
    void serveRestore(const QByteArray& path, QMFakeReply reply)
    {
        std::lock_guard lock(mutex);
        restores.insert(path, std::move(reply));
    }

    QString liveText() { return entry->markdownText(); }

    QMTestStore store;
    // Both pointers refer to objects inserted into the store's main context. The fixture does not
    // delete them, and after a test deletes the entry it must not use liveText() any more.
    QMJournal* journal = nullptr;
    QMEntry* entry = nullptr;
    testsupport::QMFakeHTTPSServer server;
    std::shared_ptr<QMWebClient> client;
    // Held by the fixture as well as by the controllers, so a test can still read
    // lastRequiresEncryption after a temporary controller is gone.
    std::shared_ptr<feed_test::FakeDecryptor> fakeDecryptor = std::make_shared<feed_test::FakeDecryptor>();
    std::mutex mutex;
    QMap<QByteArray, QMFakeReply> replies;
    QMap<QByteArray, QMFakeReply> restores;
    int syncs = 0;
};

TEST_F(VersionHistoryControllerTest, the_list_is_the_servers_in_its_order)
{
    serve("/api/revisions/J1/E1",
        QMFakeReply::json(200,
            R"([{"id":"r2","date":"2024-01-02T10:00:00.000+0000"},{"id":"r1","date":"2024-01-01T10:00:00.000+0000"}])"));
    const QMResult<QList<QMWebEntryRevision>> list = makeController()->fetchRevisionList();
    ASSERT_TRUE(list.ok()) << list.error().description().toStdString();
    // The reply lists r2 before the older r1, and the checks by index fail if the controller sorts
    // or reverses the list.
    ASSERT_EQ(list->size(), 2);
    EXPECT_EQ(list->at(0).id, QStringLiteral("r2"));
    EXPECT_EQ(list->at(1).dateString, QStringLiteral("2024-01-01T10:00:00.000+0000"));
    const QMFakeRequest sent = server.requests().value(0);
    EXPECT_EQ(sent.method, "GET");
    // The header holds the bare token, with no scheme word in front of it.
    EXPECT_EQ(sent.header("Authorization"), "T0K");

    serve("/api/revisions/J1/E1", QMFakeReply::errorDocument(500, 500, "down"));
    EXPECT_FALSE(makeController()->fetchRevisionList().ok());
}

TEST_F(VersionHistoryControllerTest, identifiers_stay_inside_their_path_segments)
{
    // A revision identifier from the server is text, never a path.
    const auto controller = makeController();
    (void)controller->fetchRevision(QStringLiteral("../../users/key?x=1"));
    // No reply is registered for this path, so the fetch itself gets a 404 and its result is
    // dropped. What counts is the one request that went out.
    ASSERT_EQ(server.requestCount(), 1);
    const QMFakeRequest sent = server.requests().value(0);
    EXPECT_TRUE(sent.path.startsWith("/api/revisions/J1/E1/")) << sent.path.constData();
    EXPECT_FALSE(sent.hasQuery);
    // The slashes before api, revisions, J1, E1 and the identifier make five. The identifier has
    // three of its own, so sending it unescaped would give eight, and its question mark would
    // start a query.
    EXPECT_EQ(sent.path.count('/'), 5) << sent.path.constData();
}

TEST_F(VersionHistoryControllerTest, a_revision_is_fetched_once_and_shown_on_one_copy)
{
    serve("/api/revisions/J1/E1/A",
        QMFakeReply::bytes(200, entryReply("sealed:" + revisionEntry("text A")), "text/plain"));
    serve("/api/revisions/J1/E1/B",
        QMFakeReply::bytes(200, entryReply("sealed:" + revisionEntry("text B")), "text/plain"));
    const auto controller = makeController();

    const QMResult<QMWebEntry> a = controller->fetchRevision(QStringLiteral("A"));
    ASSERT_TRUE(a.ok()) << a.error().description().toStdString();
    ASSERT_TRUE(controller->fetchRevision(QStringLiteral("A")).ok());
    // Two successful fetches of A with one request show that the second was answered from what the
    // controller kept.
    EXPECT_EQ(server.requestCount(), 1);

    const QMResult<QMEntry*> shownA = controller->entryRevision(*a);
    ASSERT_TRUE(shownA.ok());
    EXPECT_EQ((*shownA)->markdownText(), QStringLiteral("text A"));
    EXPECT_TRUE((*shownA)->isEntryRevision);
    EXPECT_NE(*shownA, entry);

    const QMResult<QMWebEntry> b = controller->fetchRevision(QStringLiteral("B"));
    ASSERT_TRUE(b.ok());
    const QMResult<QMEntry*> shownB = controller->entryRevision(*b);
    ASSERT_TRUE(shownB.ok());
    // The second revision is written onto the object that showed the first. A pointer from an
    // earlier entryRevision() call therefore shows the newest revision, and two revisions cannot
    // be compared through two such pointers.
    EXPECT_EQ(*shownB, *shownA);
    EXPECT_EQ((*shownB)->markdownText(), QStringLiteral("text B"));

    // The live entry and the store are untouched.
    EXPECT_EQ(liveText(), QStringLiteral("live text"));
    // Showing revisions must leave nothing pending in the main context, or the next save there
    // could store revision text.
    EXPECT_FALSE(store.mainContext().hasChanges());
}

TEST_F(VersionHistoryControllerTest, a_revision_that_cannot_be_opened_or_shown_fails)
{
    serve("/api/revisions/J1/E1/bad", QMFakeReply::bytes(200, entryReply("fail:16"), "text/plain"));
    serve("/api/revisions/J1/E1/nodate",
        QMFakeReply::bytes(200, entryReply("sealed:" + revisionEntry("x", false)), "text/plain"));
    const auto controller = makeController();

    // A signature that does not verify (or a broken tag) fails the load,
    // and nothing is cached: the next try asks the server again.
    const QMResult<QMWebEntry> bad = controller->fetchRevision(QStringLiteral("bad"));
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().code(), int(QMSyncError::invalidSignature));
    (void)controller->fetchRevision(QStringLiteral("bad"));
    EXPECT_EQ(server.requestCount(), 2);

    const QMResult<QMWebEntry> undated = controller->fetchRevision(QStringLiteral("nodate"));
    // A missing date does not stop the fetch; the revision is turned down later, when
    // entryRevision() has to show it.
    ASSERT_TRUE(undated.ok());
    const QMResult<QMEntry*> shown = controller->entryRevision(*undated);
    ASSERT_FALSE(shown.ok());
    EXPECT_EQ(shown.error().domain(), QMErrorDomain);
    // Zero is a real error code here, so a caller has to look at ok() and cannot take a zero code
    // for success.
    EXPECT_EQ(shown.error().code(), 0);

    // The entry is gone locally.
    const QMResult<QMWebEntry> fine = QMWebEntry::fromJSONData(revisionEntry("y"));
    ASSERT_TRUE(fine.ok());
    entry->managedObjectContext()->deleteObject(entry);
    QMTestStore::save(store.mainContext());
    // The revision is decoded directly, without the server, and the controller is new, so no copy
    // made by the earlier one can stand in for the deleted entry.
    const QMResult<QMEntry*> missing = makeController()->entryRevision(*fine);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code(), 18);
}

TEST_F(VersionHistoryControllerTest, plain_revisions_are_refused_for_a_journal_that_requires_encryption)
{
    serve("/api/revisions/J1/E1/A", QMFakeReply::bytes(200, entryReply(revisionEntry("plain")), "text/plain"));
    // The real decryptor takes part here because the refusal of plain content is its own decision.
    // The payload has no "sealed:" in front, so it is plain JSON.
    const auto real = std::make_shared<QMSyncCryptoFeedEntryDecryptor>(nullptr);
    journal->setWantsEncryptionValue(true);
    QMTestStore::save(store.mainContext());
    const QMResult<QMWebEntry> refused = makeController(real)->fetchRevision(QStringLiteral("A"));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code(), int(QMSyncError::contentNotEncrypted));

    // The fake tells the journal's requirement to the decryptor.
    journal->setWantsEncryptionValue(false);
    QMTestStore::save(store.mainContext());
    // The same plain reply opens once the requirement is off. A new controller for each fetch
    // matters: a revision kept from this one would answer the next call without asking the
    // decryptor.
    ASSERT_TRUE(makeController()->fetchRevision(QStringLiteral("A")).ok());
    EXPECT_FALSE(fakeDecryptor->lastRequiresEncryption);
    journal->setWantsEncryptionValue(true);
    QMTestStore::save(store.mainContext());
    EXPECT_FALSE(makeController()->fetchRevision(QStringLiteral("A")).ok());
    // The fake notes the requirement even when it fails the call, so the flag can be read after
    // the refusal.
    EXPECT_TRUE(fakeDecryptor->lastRequiresEncryption);
}

TEST_F(VersionHistoryControllerTest, a_restore_saves_the_live_entry_as_a_new_change_and_syncs)
{
    serveRestore("/api/revisions/J1/E1/A",
        QMFakeReply::bytes(200, entryReply("sealed:" + revisionEntry("restored")), "text/plain"));
    const QString changeBefore = entry->changeID();
    auto controller = makeController();
    auto delegate = std::make_shared<RecordingDelegate>();
    controller->setDelegate(delegate);

    // The restore runs on a worker while this thread keeps serving the main queue; called directly
    // from here, it could wait for a queue that nobody serves.
    QMStatus restored = offMainThread([&] { return controller->restoreEntry(QStringLiteral("A")); });
    ASSERT_TRUE(restored.ok()) << restored.error().description().toStdString();
    EXPECT_EQ(server.requests().value(0).method, "POST");
    EXPECT_EQ(liveText(), QStringLiteral("restored"));
    EXPECT_FALSE(store.mainContext().hasChanges());
    // A new change ID marks the restored text as a fresh local change, which the sync asked for by
    // the controller can then send up.
    EXPECT_NE(entry->changeID(), changeBefore);
    EXPECT_EQ(syncs, 1);
    EXPECT_EQ(delegate->restores, 1);

    // No delegate: the restore completes all the same.
    controller->setDelegate({});
    // The table still holds the reply for A, so a second restore of the same revision gets the
    // same answer.
    restored = offMainThread([&] { return controller->restoreEntry(QStringLiteral("A")); });
    EXPECT_TRUE(restored.ok());
}

TEST_F(VersionHistoryControllerTest, a_restore_of_an_entry_gone_locally_fails_after_the_server_call)
{
    serveRestore("/api/revisions/J1/E1/A",
        QMFakeReply::bytes(200, entryReply("sealed:" + revisionEntry("restored")), "text/plain"));
    serveRestore("/api/revisions/J1/E1/err", QMFakeReply::errorDocument(500, 500, "down"));
    entry->managedObjectContext()->deleteObject(entry);
    QMTestStore::save(store.mainContext());
    auto controller = makeController();

    // An empty domain means that just the failure is checked, not its domain and code.
    struct Case {
        const char* revision;
        QString domain;
        int code;
    };
    // For A the server agrees and the missing entry is found afterwards, giving code 20. For err
    // the server call itself fails with a 500, so the local entry does not come into play.
    for (const Case& c : { Case { "A", QMErrorDomain, 20 }, Case { "err", QString(), 0 } }) {
        const std::optional<QMStatus> result
            = offMainThread([&] { return controller->restoreEntry(QString::fromLatin1(c.revision)); });
        ASSERT_FALSE(result->ok()) << c.revision;
        if (!c.domain.isEmpty()) {
            EXPECT_EQ(result->error().domain(), c.domain);
            EXPECT_EQ(result->error().code(), c.code);
        }
    }
    // One request per case shows that the missing entry does not stop the call to the server.
    EXPECT_EQ(server.requestCount(), 2);
    // Neither failure may start a sync, since nothing was changed locally.
    EXPECT_EQ(syncs, 0);
}

} // namespace version_history_test
