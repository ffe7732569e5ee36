// Engine uploads: dirty entries in multipart bodies, waiting for journal keys, sealed uploads,
// refusals and reply advances.
#include "core/model/HTTP/QMNetworkHTTPClient.h"
#include "core/sync/NetServices/Transfers/QMNSWebEntryUpload.h"
#include "core/sync/Sync/Requests/QMSyncRequest.h"
#include "core/sync/Sync/tests/QMSyncEngineEntryWorkFixture.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/sync/WebClient/tests/QMFakeHTTPSServer.h"

#include "platform/testsupport/WaitUntil.h"

#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>

using testsupport::QMFakeHTTPSServer;
using testsupport::QMFakeReply;

namespace engine_test {
namespace {

// Forwards the upload client's reports to the entry work and counts them.
class CountingDelegate : public QMNSEntryUploadClientDelegate {
public:
    // The delegate holds the parts it was built with. After a reset() a new delegate is needed,
    // which is why attach() builds one from the current `parts`.
    explicit CountingDelegate(std::shared_ptr<QMSyncEngineParts> parts)
        : m_parts(std::move(parts))
    {
    }
    std::shared_ptr<QMNSEntryUploadEncryptor> encryptionServiceForEntryUploadClient(QMNSEntryUploadClient& c) override
    {
        return m_parts->encryptionServiceForEntryUploadClient(c);
    }
    void entryUploadClientDidStartRequest(
        QMNSEntryUploadClient& c, const std::shared_ptr<QMNSEntryUploadRequest>& r) override
    {
        m_parts->entryUploadClientDidStartRequest(c, r);
    }
    void entryUploadClientRequestDidSucceed(QMNSEntryUploadClient& c, const std::shared_ptr<QMNSEntryUploadRequest>& r,
        const QMNSEntryUploadResponse& reply) override
    {
        // Forwarded before it is counted, so once a waiter wakes, the entry work has already
        // handled this report. Counting first would let a test read state that the handler had not
        // yet touched.
        m_parts->entryUploadClientRequestDidSucceed(c, r, reply);
        ended();
    }
    void entryUploadClientRequestDidFail(
        QMNSEntryUploadClient& c, const std::shared_ptr<QMNSEntryUploadRequest>& r, const QMError& e) override
    {
        m_parts->entryUploadClientRequestDidFail(c, r, e);
        ended();
    }
    // Hang guard only.
    bool waitForEnds(int count)
    {
        // Waits for the running total since this delegate was made, not for `count` further ends.
        // Ends that came before the call count too, so a fast upload isn't missed. Returns false
        // if the total is still short after 30 seconds.
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_ends >= count; });
    }

private:
    // Called for a success and a failure alike, but not for a start. The counter changes under the
    // mutex that the wait's predicate reads it with, so no wake-up is lost.
    void ended()
    {
        std::lock_guard lock(m_mutex);
        ++m_ends;
        m_changed.notify_all();
    }
    std::shared_ptr<QMSyncEngineParts> m_parts;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_ends = 0;
};

class QMSyncEngineUpload : public EntryWorkFixture {
protected:
    // The base goes first, because attach() reads the host and the parts.
    void SetUp() override
    {
        EntryWorkFixture::SetUp();
        attach();
    }
    // The engine's session on the test server and its upload client.
    void attach()
    {
        // The address and token must be set before the client for this session is looked up below,
        // as the lookup takes the session as its key.
        host->webSession.baseURL = server.baseURL();
        host->webSession.authToken = QMWebAuthToken { QStringLiteral("U1"), QStringLiteral("token"), std::nullopt };
        QMWebClient::clientForWebSession(host->webSession)
            ->addCertificateAuthorities({ QMFakeHTTPSServer::certificate() });
        // A fresh delegate starts its count of ends at zero, so a test that attaches again waits
        // for the ends of its new client alone.
        delegate = std::make_shared<CountingDelegate>(parts);
        // A second client, for uploads, next to the one looked up for the session above. The test
        // certificate is therefore given twice: to the session's client and, through the
        // configuration, to the upload client.
        web = std::make_shared<QMWebClient>(http, server.baseURL());
        QMURLSessionConfiguration configuration;
        configuration.additionalCACertificates = { QMFakeHTTPSServer::certificate() };
        QMNSEntryUploadClient::Options options;
        // An empty optional means that nothing blocks syncing, so uploads may start at once.
        options.syncBlocker = [] { return std::optional<QMError>(); };
        // The cache folder belongs to the fixture, so upload clients made one after another in the
        // same test use the same path. The tests that attach again invalidate the old client
        // first.
        host->uploadClient = *QMNSEntryUploadClient::create(configuration, directory.filePath("UploadCache"),
            std::make_shared<QMNSWebEntryUploadWebClient>(web), delegate, nullptr, options);
    }
    void TearDown() override
    {
        // Both checks matter: one test sets the upload client to null itself. The client is
        // stopped before the base takes down the rest, so that it doesn't go on working for a
        // fixture that is going away.
        if (host && host->uploadClient)
            host->uploadClient->invalidateAndCancel();
        EntryWorkFixture::TearDown();
    }

    // Runs the dirty check of J1/`entryID` and waits for `uploads` upload ends.
    void checkAndUpload(const QString& entryID, int uploads = 1)
    {
        // The first drain runs the check, which hands the upload to the client. The upload ends
        // outside the queue, so its end is waited for, and the second drain runs what the report
        // queued. `uploads` is the total since attach(), so a second call in the same test passes
        // 2. A failed ASSERT here leaves this helper but not the calling test.
        parts->enqueueDirtyCheck({ QStringLiteral("J1"), entryID });
        host->drain();
        if (uploads > 0) {
            ASSERT_TRUE(delegate->waitForEnds(uploads));
        }
        host->drain();
    }
    // Counts the stored requests for journal keys, so it shows what was asked for even though no
    // test here answers such a request.
    int fetchKeyRequests()
    {
        return readStore([](platform::ManagedObjectContext& context) {
            return int(QMSyncRequest::fetchRequests(QMSyncRequestKind::fetchJournalKeys, std::nullopt, context).size());
        });
    }

    // Members go in reverse order: the delegate and the web client are released before the HTTP
    // client, the server and the folder they were set up with.
    QTemporaryDir directory;
    QMFakeHTTPSServer server;
    QMNetworkHTTPClient http;
    std::shared_ptr<QMWebClient> web;
    std::shared_ptr<CountingDelegate> delegate;
};

QByteArray reply(qint64 revisionID, const char* outcome, const QByteArray& entryJSON)
{
    // Two parts split by a newline: a JSON head with the revision and the outcome, then the
    // entry's bytes as given, which may be sealed rather than JSON. The head names E1, so the
    // helper fits replies for that entry.
    return "{\"revision\":{\"revisionId\":" + QByteArray::number(revisionID)
        + ",\"type\":\"create\",\"entryId\":\"E1\"},\"outcome\":\"" + outcome + "\"}\n" + entryJSON;
}

// Follows one upload all the way: the dirty check finds E1, the client sends it, and the reply's
// revision 42 is stored together with the change c1 that was sent.
TEST_F(QMSyncEngineUpload, a_dirty_entry_goes_up_in_a_multipart_body_and_the_reply_advances_it)
{
    addEntry(addJournal(), "E1", "c1", "Walk by the river");
    // Queued before the check runs, since the request may arrive as soon as the queue is drained.
    server.enqueue(QMFakeReply::bytes(
        200, reply(42, "clean", R"({"id":"E1","body":"Walk by the river"})"), "application/octet-stream"));

    checkAndUpload("E1");

    ASSERT_EQ(server.requestCount(), 1);
    const testsupport::QMFakeRequest sent = server.requests()[0];
    EXPECT_EQ(sent.method, "PUT");
    EXPECT_EQ(sent.path, "/api/v3/sync/entries/J1/E1");
    EXPECT_TRUE(sent.header("Content-Type").startsWith("multipart/form-data; boundary="));
    EXPECT_TRUE(sent.body.contains("name=\"envelope\""));
    EXPECT_TRUE(sent.body.contains("name=\"content\""));
    EXPECT_TRUE(sent.body.contains("Walk by the river"));
    // The reply's revision is what the server now holds for the entry, and
    // the uploaded change is accepted: nothing is dirty any more.
    EXPECT_EQ(storedRevisionID("E1"), 42);
    // The stored change identifier must equal the local one; a missing record reads as an empty
    // string and fails the comparison.
    EXPECT_EQ(readStore([](platform::ManagedObjectContext& context) {
        QMRemoteEntry* remote = QMRemoteEntry::entryWithUUID(QStringLiteral("E1"), QStringLiteral("J1"), context);
        return remote ? remote->changeID() : QString();
    }),
        QStringLiteral("c1"));
    // The entry has no server revision yet, and the log shows that parent as 0.
    EXPECT_TRUE(log.logged(QStringLiteral("ENTRY UPLOAD request - J1/E1 - parent: 0")));
    EXPECT_TRUE(log.logged(QStringLiteral("ADVANCE (upload) Enqueued - J1/E1")));
    EXPECT_TRUE(host->calls().contains(QStringLiteral("trackSuccess")));
    EXPECT_TRUE(host->entryUploadState().startsWith(QStringLiteral("Idle(")));
    EXPECT_EQ(host->callsStartingWith(QStringLiteral("mediaUploadScan")), QStringList { "mediaUploadScan J1/E1" });
    // The idle state is dated by the engine's clock, so it ages with it.
    EXPECT_EQ(host->entryUploadState(), QStringLiteral("Idle(0m)"));
    // The clock is moved by hand in seconds: 7 * 60 turns "0m" into "7m" without any real waiting.
    host->advanceClock(7 * 60);
    EXPECT_EQ(host->entryUploadState(), QStringLiteral("Idle(7m)"));
}

// Both uploads end as failures before anything is sent. The missing key is treated as a wait: the
// shown state stays "Unknown" instead of becoming an error, and the entries keep having no
// revision.
TEST_F(QMSyncEngineUpload, an_entry_of_an_encrypted_journal_without_its_key_waits_for_the_key)
{
    QMJournal* journal = addJournal({}, true);
    addEntry(journal, "E1", "c1", "Not for the server's eyes");
    addEntry(journal, "E2", "c2", "Nor this");

    checkAndUpload("E1");
    // 2 and not 1, because the end of E1's upload is still in the count.
    checkAndUpload("E2", 2);

    EXPECT_EQ(server.requestCount(), 0);
    // One request for the journal's keys, however many entries wait.
    EXPECT_EQ(fetchKeyRequests(), 1);
    EXPECT_TRUE(log.logged(QStringLiteral("Unable to upload entry because we do not have the current journal key. "
                                          "Triggering journal sync to get the current key.")));
    EXPECT_EQ(host->entryUploadState(), QStringLiteral("Unknown"));
    EXPECT_EQ(storedRevisionID("E1"), std::nullopt);
}

// Covers both orders of two independent events. If the key is already there when the failure
// arrives, no later import would wake the entry, so the report itself must lead to the check.
// Otherwise the entry must be remembered until the import.
TEST_F(QMSyncEngineUpload, an_entry_that_waited_for_its_key_is_checked_again_whether_the_key_came_before_or_after)
{
    // The upload was sealed without the key; its failure is reported
    // before or after another pass brought the key.
    struct Case {
        const char* label;
        bool keyHeldAtReport;
    };
    for (const Case& c :
        { Case { "key imported after the report", false }, Case { "key imported before the report", true } }) {
        SCOPED_TRACE(c.label);
        // The order matters: stop the old client, rebuild the fixture, then attach, so that the
        // new client and delegate report to the new parts.
        host->uploadClient->invalidateAndCancel();
        reset();
        attach();
        // The pair is made outside the host's keys. The journal can name its fingerprint while the
        // host still lacks the key, which is the state the report has to meet.
        const std::shared_ptr<CryptoKeyPair> pair = crypto_test::newPair();
        const CryptoKeyUsage usage = CryptoKeyUsage::forJournalID(QStringLiteral("J1"));
        addEntry(addJournal(*pair->keyFingerprint()), "E1", "c1", "Sealed later");
        if (c.keyHeldAtReport)
            host->keys->add(usage, pair);
        const auto request = QMNSEntryUploadRequest::uploadRequest("E1", "J1",
            std::make_shared<QMNSWebUploadRevision>(QMWebRevision {}), std::nullopt, { { "changeID", "c1" } });

        // The failure is handed straight to the parts, past the counting delegate, so there is no
        // end to wait for and draining the queue is enough.
        parts->entryUploadClientRequestDidFail(
            *host->uploadClient, request, QMSyncErrorMake(QMSyncError::journalKeyNotDownloaded));
        host->drain();

        if (c.keyHeldAtReport) {
            EXPECT_EQ(fetchKeyRequests(), 0) << "no request for a key already here";
            EXPECT_EQ(host->callsStartingWith(QStringLiteral("dirtyChecks")), QStringList { "dirtyChecks J1/E1" });
        } else {
            EXPECT_EQ(fetchKeyRequests(), 1);
            EXPECT_TRUE(host->callsStartingWith(QStringLiteral("dirtyChecks")).isEmpty()) << "nothing to seal with yet";
            // Adding the key doesn't start the check by itself in this test; the call after it
            // stands for the step that follows an import.
            host->keys->add(usage, pair);
            parts->recheckEntriesAwaitingKeys();
            EXPECT_EQ(host->callsStartingWith(QStringLiteral("dirtyChecks")), QStringList { "dirtyChecks J1/E1" });
        }
        // Taken up once: a later import checks nothing again.
        parts->recheckEntriesAwaitingKeys();
        EXPECT_EQ(host->callsStartingWith(QStringLiteral("dirtyChecks")).size(), 1);
    }
}

// Checks both directions: the body that goes up holds no readable text, and a sealed reply still
// advances the entry to revision 5.
TEST_F(QMSyncEngineUpload, an_encrypted_journal_seals_what_goes_up)
{
    const QString fingerprint = host->keys->addNew(CryptoKeyUsage::forJournalID(QStringLiteral("J1"))).keyFingerprint;
    addEntry(addJournal(fingerprint), "E1", "c1", "Sealed words");
    // Sealed with the key of J1 made above, as the server would return it. A plain entry in the
    // reply would not match what an encrypted journal expects.
    const QMResult<QByteArray> sealedReply
        = host->cryptoService()->encryptedEntryData(R"({"id":"E1","body":"Sealed words"})", QStringLiteral("J1"));
    ASSERT_TRUE(sealedReply.ok());
    server.enqueue(QMFakeReply::bytes(200, reply(5, "created", *sealedReply), "application/octet-stream"));

    checkAndUpload("E1");

    ASSERT_EQ(server.requestCount(), 1);
    const QByteArray body = server.requests()[0].body;
    EXPECT_TRUE(body.contains("name=\"encrypted-content\""));
    // The quotes are part of the search: they keep the name "encrypted-content" from matching as
    // "content".
    EXPECT_FALSE(body.contains("name=\"content\""));
    EXPECT_FALSE(body.contains("Sealed words"));
    EXPECT_EQ(storedRevisionID("E1"), 5);
}

// A failure counts as an end too, so the helper returns normally here. The entry must be left
// without a revision.
TEST_F(QMSyncEngineUpload, a_refused_upload_is_logged_and_shown)
{
    addEntry(addJournal(), "E1", "c1", "text");
    server.enqueue(QMFakeReply::errorDocument(500, 500, "broken"));

    checkAndUpload("E1");

    EXPECT_EQ(host->entryUploadState(), QStringLiteral("Error(QMWebErrorDomain, 500)"));
    bool logged = false;
    // Just the start of the line is compared, because the text after it depends on the error.
    for (const QString& line : log.messages())
        logged = logged || line.startsWith(QStringLiteral("ENTRY UPLOAD error - E1 - "));
    EXPECT_TRUE(logged);
    EXPECT_EQ(storedRevisionID("E1"), std::nullopt);
}

// Two separate conditions are tested. When stopped, a reply neither advances the entry nor counts
// as a success. When running without a usable change identifier, the success is still tracked, but
// the entry can't advance, as nothing tells which local change the server accepted.
TEST_F(QMSyncEngineUpload, replies_advance_only_while_running_and_only_with_a_change_id)
{
    struct Case {
        const char* label;
        bool running;
        QVariantMap userInfo;
        std::optional<qint64> revisionAfter;
        bool tracked;
    };
    const QVariantMap withChange { { "changeID", "c1" }, { "proposedRevisionType", "create" } };
    // In the last case the identifier is the number 7. A QVariant would readily convert it to the
    // text "7", so the expected refusal shows that the type itself is looked at.
    const QList<Case> cases = {
        { "running", true, withChange, 9, true },
        { "stopped", false, withChange, std::nullopt, false },
        { "no change identifier", true, { { "proposedRevisionType", "create" } }, std::nullopt, true },
        { "change identifier not text", true, { { "changeID", 7 } }, std::nullopt, true },
    };
    for (const Case& c : cases) {
        host->uploadClient->invalidateAndCancel();
        reset();
        attach();
        addEntry(addJournal(), "E1", "c1", "text");
        host->running = c.running;
        QMWebRevision revision;
        revision.type = RevisionType::create;
        revision.entryID = QStringLiteral("E1");
        // The first case expects this 9 as the stored revision; the other three expect none.
        revision.revisionID = 9;
        revision.entry = std::make_shared<QMWebEntry>(*QMWebEntry::fromJSONData(R"({"id":"E1","body":"text"})"));
        auto request = QMNSEntryUploadRequest::uploadRequest(
            "E1", "J1", std::make_shared<QMNSWebUploadRevision>(revision), std::nullopt, c.userInfo);
        QMNSEntryUploadResponse response { std::make_shared<QMNSWebUploadRevision>(revision), "updated" };

        // Reported directly to the parts, so nothing goes over the network and the running flag is
        // certain to be set before the reply arrives.
        parts->entryUploadClientRequestDidSucceed(*host->uploadClient, request, response);
        host->drain();

        EXPECT_EQ(storedRevisionID("E1"), c.revisionAfter) << c.label;
        EXPECT_EQ(host->calls().contains(QStringLiteral("trackSuccess")), c.tracked) << c.label;
        // Expected in all four cases, including the stopped one.
        EXPECT_TRUE(host->calls().contains(QStringLiteral("statusCounts"))) << c.label;
        const bool complained
            = log.logged(QStringLiteral("Could not enqueueAdvanceFromUpload because no changeID was found for J1/E1"));
        // True for the third and fourth case. The first has a revision, so there is nothing to
        // complain about, and the second stops before the identifier matters, so a missing advance
        // there must stay silent.
        EXPECT_EQ(complained, c.running && !c.revisionAfter) << c.label;
    }
}

// Adds nothing to the fixture; it gives the fetch tests a suite name of their own.
class QMSyncEngineEntryFetch : public QMSyncEngineUpload { };

// The local text may be replaced by the server's only if the answer opens with the journal's key.
// Plain or altered answers leave "local" in place with a warning, and a 404 drops the server
// record but not the local entry.
TEST_F(QMSyncEngineEntryFetch, a_fetched_entry_of_an_encrypted_journal_is_applied_only_when_it_opens)
{
    struct Case {
        const char* label;
        // Turns the sealed entry into what the server answers.
        std::function<QMFakeReply(const QByteArray& sealed)> answer;
        QString textAfter;
        QString warning; // the start of the fetch's warning, empty when none
        bool remoteRecordKept;
    };
    const QByteArray head = R"({"revision":{"revisionId":8,"type":"update","entryId":"E1"},"outcome":"found"})";
    const QList<Case> cases = {
        { "sealed",
            [&](const QByteArray& sealed) {
                return QMFakeReply::bytes(200, head + "\n" + sealed, "application/octet-stream");
            },
            "from the server", {}, true },
        { "plain for an encrypted journal",
            [&](const QByteArray&) {
                // Well-formed JSON that would apply cleanly if it were accepted. It must be
                // refused because it isn't sealed: otherwise a server could put its own text into
                // an encrypted journal.
                return QMFakeReply::bytes(
                    200, head + "\n" + R"({"id":"E1","body":"slipped in"})", "application/octet-stream");
            },
            "local", "ENTRY FETCH Result - J1/E1 - error", true },
        { "flipped tag",
            [&](const QByteArray& sealed) {
                QByteArray tampered = sealed;
                // Flips a single bit of the last byte. The length and all the other bytes stay as
                // they were, so what is left to catch the change is the check made when opening.
                tampered[tampered.size() - 1] = char(tampered.at(tampered.size() - 1) ^ 0x01);
                return QMFakeReply::bytes(200, head + "\n" + tampered, "application/octet-stream");
            },
            "local", "ENTRY FETCH Result - J1/E1 - error", true },
        { "gone from the server", [&](const QByteArray&) { return QMFakeReply::errorDocument(404, 404, "gone"); },
            "local", {}, false },
    };
    for (const Case& c : cases) {
        host->uploadClient->invalidateAndCancel();
        reset();
        attach();
        const QString fingerprint
            = host->keys->addNew(CryptoKeyUsage::forJournalID(QStringLiteral("J1"))).keyFingerprint;
        QMJournal* journal = addJournal(fingerprint);
        QMEntry* entry = addEntry(journal, "E1", "c1", "local");
        // The record carries the same change c1 as the local entry, so there is no unsent local
        // edit to protect. Its revision 3 is older than the 8 in the answer.
        QMRemoteEntry* remote = QMRemoteEntry::insertInManagedObjectContext(&main());
        remote->setUuid(QStringLiteral("E1"));
        remote->setJournal(QMRemoteJournal::journalWithID(QStringLiteral("J1"), main(), false));
        remote->setChangeID(QStringLiteral("c1"));
        remote->setRevisionID(3);
        entry->setRemoteEntry(remote);
        QMTestStore::save(main());
        // Sealed inside the loop, since each case makes a new key; data sealed for an earlier case
        // would not open here.
        const QMResult<QByteArray> sealed
            = host->cryptoService()->encryptedEntryData(R"({"id":"E1","body":"from the server"})", "J1");
        ASSERT_TRUE(sealed.ok()) << c.label;
        server.enqueue(c.answer(*sealed));
        // Remembers where this case's log lines begin, so that a warning from an earlier case
        // can't be counted again.
        const qsizetype linesBefore = log.messages().size();

        parts->enqueueEntryFetch("J1", "E1", std::nullopt, QMSyncEngine::QueuePriority::normal, true);
        host->drain();

        ASSERT_EQ(server.requestCount(), 1) << c.label;
        EXPECT_EQ(server.requests()[0].method, "GET") << c.label;
        EXPECT_EQ(server.requests()[0].path, "/api/v3/sync/entries/J1/E1") << c.label;
        EXPECT_EQ(storedEntryText("E1"), c.textAfter) << c.label;
        QStringList warnings;
        for (const QString& line : log.messages().mid(linesBefore)) {
            if (line.startsWith(QStringLiteral("ENTRY FETCH Result - J1/E1 - error")))
                warnings.append(line);
        }
        // An empty warning in the case means that none may appear; any other text means exactly
        // one.
        EXPECT_EQ(warnings.size(), c.warning.isEmpty() ? 0 : 1) << c.label;
        const bool remoteKept = readStore([](platform::ManagedObjectContext& context) {
            return QMRemoteEntry::entryWithUUID(QStringLiteral("E1"), QStringLiteral("J1"), context) != nullptr;
        });
        EXPECT_EQ(remoteKept, c.remoteRecordKept) << c.label;
        // The server lives through all the cases, and each expects a request count of 1, so the
        // count has to start again.
        server.clearRequests();
    }
}

class QMSyncEngineDirtyChecks : public QMSyncEngineUpload { };

// The findings arrive as a single call naming both entries, not as one call per entry.
TEST_F(QMSyncEngineDirtyChecks, one_dirty_scan_at_a_time_and_its_findings_go_to_the_dirty_checks)
{
    QMJournal* journal = addJournal();
    addEntry(journal, "E1", "c1", "one");
    addEntry(journal, "E2", "c2", "two");
    // With the queue held, the first scan can't finish before the second is asked for, so the
    // second is sure to meet a pending one.
    host->syncQueue().setSuspended(true);
    parts->enqueueDirtyScan();
    parts->enqueueDirtyScan();
    EXPECT_TRUE(parts->hasPendingDirtyScan());
    host->syncQueue().setSuspended(false);
    host->drain();

    EXPECT_TRUE(log.logged(QStringLiteral("Skipping enqueue dirty scan because one is already pending")));
    EXPECT_EQ(host->callsStartingWith(QStringLiteral("dirtyChecks")), QStringList { "dirtyChecks J1/E1,J1/E2" });
    EXPECT_FALSE(parts->hasPendingDirtyScan());

    // Without an upload client no scan starts.
    host->uploadClient->invalidateAndCancel();
    host->uploadClient = nullptr;
    parts->enqueueDirtyScan();
    EXPECT_FALSE(parts->hasPendingDirtyScan());
    EXPECT_TRUE(log.logged(QStringLiteral("Skipping enqueue dirty scan because there are pending uploads")));
}

// A pending scan stands for a later request only until it has read the store. Here E2 is saved
// after that read but before the findings are handled, so dropping the second request would leave
// E2 unchecked.
TEST_F(QMSyncEngineDirtyChecks, a_scan_asked_for_after_the_pending_one_read_the_store_still_runs)
{
    QMJournal* journal = addJournal();
    addEntry(journal, "E1", "c1", "before");
    // The queue is held right after the first scan: it has read the store,
    // and its findings wait behind the gate.
    std::promise<void> open;
    std::shared_future<void> gate = open.get_future().share();
    std::atomic<bool> held = false;
    // Queued together, so the gate comes before the findings.
    host->syncQueue().setSuspended(true);
    parts->enqueueDirtyScan();
    // Blocks the queue until the promise is set. The future is copied into the operation, while
    // `held` is taken by reference, which works because the queue is drained before the test
    // returns.
    host->syncQueue().addOperation([&held, gate] {
        held = true;
        gate.wait();
    });
    host->syncQueue().setSuspended(false);
    // Checked without leaving: the gate opens below whatever they say.
    EXPECT_TRUE(testsupport::waitUntil([&] { return held.load(); })) << "the queue never reached the gate";
    // Still pending although the store has been read, so this flag alone can't decide whether a
    // new request may be skipped.
    EXPECT_TRUE(parts->hasPendingDirtyScan());
    addEntry(journal, "E2", "c2", "after the first scan");
    parts->enqueueDirtyScan();
    open.set_value();
    host->drain();

    const QStringList checks = host->callsStartingWith(QStringLiteral("dirtyChecks"));
    ASSERT_FALSE(checks.isEmpty());
    // Proves that the first scan did read the store before E2 was saved; otherwise the test would
    // not reach the case it is about.
    EXPECT_EQ(checks.first(), QStringLiteral("dirtyChecks J1/E1"));
    EXPECT_TRUE(std::any_of(checks.begin(), checks.end(),
        [](const QString& call) {
            // A call looks like "dirtyChecks J1/E1,J1/E2". The part after the space is cut at the
            // commas and compared whole, so J1/E20 would not pass for J1/E2.
            return call.split(QLatin1Char(' ')).value(1).split(QLatin1Char(',')).contains("J1/E2");
        }))
        << "the entry saved while the first scan's findings waited was never checked: "
        << checks.join(" | ").toStdString();
    EXPECT_FALSE(parts->hasPendingDirtyScan());
}

// Each block starts from a rebuilt fixture, so its calls, log and store hold nothing from the
// block before.
TEST_F(QMSyncEngineDirtyChecks, each_result_does_what_it_asks_for)
{
    // A remote journal "J1" whose server key differs from the local one.
    {
        QMJournal* journal = addJournal(QStringLiteral("aa"));
        addEntry(journal, "E1", "c1");
        QMRemoteJournal::journalWithID(QStringLiteral("J1"), main(), false)->setActiveKeyFingerprint("bb");
        QMTestStore::save(main());
        parts->enqueueDirtyCheck({ QStringLiteral("J1"), QStringLiteral("E1") });
        host->drain();
        // The whole list is compared: a key mismatch asks for a journal sync and for nothing else,
        // so no upload was reported either.
        EXPECT_EQ(host->calls(), QStringList { "syncJournals normal" });
        EXPECT_TRUE(log.logged(QStringLiteral("DIRTY CHECK Result - J1/E1 - JournalKeyMismatch")));
    }
    // A server copy of an entry whose local journal is gone: its sync state
    // goes.
    {
        host->uploadClient->invalidateAndCancel();
        reset();
        attach();
        QMRemoteJournal* remoteJournal = QMRemoteJournal::insertInManagedObjectContext(&main());
        remoteJournal->setJournalID(QStringLiteral("J9"));
        QMRemoteEntry* remote = QMRemoteEntry::insertInManagedObjectContext(&main());
        remote->setUuid(QStringLiteral("E9"));
        remote->setJournal(remoteJournal);
        remote->setChangeID(QStringLiteral("c9"));
        remote->setRevisionID(4);
        QMTestStore::save(main());
        parts->enqueueDirtyCheck({ QStringLiteral("J9"), QStringLiteral("E9") });
        host->drain();
        EXPECT_TRUE(log.logged(QStringLiteral("DIRTY CHECK Result - J9/E9 - LocalJournalNotFound")));
        EXPECT_TRUE(log.logged(QStringLiteral("Removing sync state for entry: J9/E9")));
        // Tells two outcomes apart: a deleted record would read as -1, while a kept record whose
        // revision was cleared reads as empty. The second is expected.
        EXPECT_EQ(readStore([](platform::ManagedObjectContext& context) {
            QMRemoteEntry* stored = QMRemoteEntry::entryWithUUID(QStringLiteral("E9"), QStringLiteral("J9"), context);
            return stored ? stored->revisionID() : std::optional<qint64>(-1);
        }),
            std::nullopt);
    }
    // No remote journal: only a log line.
    {
        host->uploadClient->invalidateAndCancel();
        reset();
        attach();
        // Inserted by hand because addJournal() also leaves a remote journal, which the first
        // block relies on and this one must not have.
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&main());
        journal->setSyncJournalID(QStringLiteral("J1"));
        addEntry(journal, "E1", "c1");
        parts->enqueueDirtyCheck({ QStringLiteral("J1"), QStringLiteral("E1") });
        host->drain();
        EXPECT_TRUE(log.logged(QStringLiteral("DIRTY CHECK Result - J1/E1 - RemoteJournalNotFound")));
        EXPECT_TRUE(host->calls().isEmpty());
        EXPECT_EQ(server.requestCount(), 0);
    }
}

} // namespace
} // namespace engine_test
