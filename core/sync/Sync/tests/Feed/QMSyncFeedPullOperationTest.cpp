// The feed pull: streaming after the cursor, batches, trash-only pulls, target cursors, rejected
// replies and dropped connections.
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/sync/Sync/Feed/QMSyncFeedPullOperation.h"
#include "core/sync/Sync/tests/QMSyncFeedTestSupport.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/sync/WebClient/tests/QMFakeHTTPSServer.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

#include <mutex>

using namespace feed_test;
using testsupport::QMFakeHTTPSServer;
using testsupport::QMFakeReply;
using PullKind = QMSyncFeedPullOperationResult::Kind;

namespace {

// Runs real pulls against a local HTTPS server. A test queues replies, builds an operation with
// makePull() and blocks in run(); the delivered batches collect in `batches`, which is read
// through the locking accessors.
class QMSyncFeedPullOperationTest : public ::testing::Test {
protected:
    QMSyncFeedPullOperationTest()
    {
        session.baseURL = server.baseURL();
        session.authToken = QMWebAuthToken { QStringLiteral("U1"), QStringLiteral("secret-token"), std::nullopt };
        // The client takes the fake server's certificate as an authority, without which the HTTPS
        // handshake would be refused. It is looked up with the same session that the pulls are
        // given.
        QMWebClient::clientForWebSession(session)->addCertificateAuthorities({ QMFakeHTTPSServer::certificate() });
        context = std::shared_ptr<QMManagedObjectContext>(store.newPrivateContext());
    }

    // A local journal "J1"; a remote record with `cursor` when given.
    void addJournal(bool wantsEncryption, const std::optional<QString>& cursor)
    {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&store.mainContext());
        journal->setSyncJournalID(QStringLiteral("J1"));
        journal->setWantsEncryptionValue(wantsEncryption);
        // Without a cursor no remote record is created, so the pull meets a journal that has no
        // stored sync state.
        if (cursor) {
            QMRemoteJournal* remote = QMRemoteJournal::journalWithID(QStringLiteral("J1"), store.mainContext(), true);
            remote->setCursor(*cursor);
        }
        // The pull works in a private context of its own, so the journal has to be saved and not
        // just pending in the main context.
        QMTestStore::save(store.mainContext());
    }

    // `cursor` is where the request starts and is independent of the cursor addJournal() stored; a
    // test that needs both to agree passes the same value twice.
    std::shared_ptr<QMSyncFeedPullOperation> makePull(std::optional<QString> cursor = std::nullopt,
        std::optional<QString> target = std::nullopt, bool onlyTrashed = false)
    {
        auto pull = QMSyncFeedPullOperation::create(
            context, QStringLiteral("J1"), session, std::move(cursor), std::move(target), decryptor, onlyTrashed);
        // The lock is needed because batches are counted while a pull still runs, as the held
        // chunks of the long feed do. The block captures the fixture, so a started pull must
        // finish before the test ends.
        pull->setResultsBlock([this](const QMSyncFeedParser::Records& records) {
            std::lock_guard lock(mutex);
            batches.append(records);
        });
        return pull;
    }

    // Reads the result after the operation has finished, so callers get the final outcome and all
    // batches are in.
    QMSyncFeedPullOperationResult run(const std::shared_ptr<QMSyncFeedPullOperation>& pull)
    {
        pull->start();
        pull->waitUntilFinished();
        return pull->result();
    }

    // Flattens the batches in delivery order. A record with an entry gives its entry ID, another
    // one gives "c" and its cursor, so a deletion at cursor 7 reads "c7".
    QStringList deliveredEntries()
    {
        std::lock_guard lock(mutex);
        QStringList entries;
        for (const auto& batch : batches) {
            for (const auto& record : batch)
                entries.append(record->revision && record->revision->entry
                        ? record->revision->entry->entryID().value_or(QString())
                        : QStringLiteral("c") + record->cursorString().value_or(QString()));
        }
        return entries;
    }
    qsizetype batchCount()
    {
        std::lock_guard lock(mutex);
        return batches.size();
    }

    QMFakeHTTPSServer server;
    QMTestStore store;
    QMWebSession session;
    // Declared after the store, so it is released before the store is destroyed.
    std::shared_ptr<platform::ManagedObjectContext> context;
    std::shared_ptr<FakeDecryptor> decryptor = std::make_shared<FakeDecryptor>();
    std::mutex mutex;
    QList<QMSyncFeedParser::Records> batches;
};

} // namespace

TEST_F(QMSyncFeedPullOperationTest, streams_the_feed_after_the_cursor_and_hands_out_its_records)
{
    addJournal(false, QStringLiteral("5"));
    const QByteArray body = entryRecord(6, "E6") + deletionRecord(7, "E7") + entryRecord(8, "E8");
    // The cuts at bytes 30 and 71 take no account of where a record ends, so the parser has to
    // carry partial input from one read to the next.
    server.enqueue(QMFakeReply::streamed(200, { body.left(30), body.mid(30, 41), body.mid(71) }, "text/plain"));
    const QMSyncFeedPullOperationResult result = run(makePull(QStringLiteral("5")));
    EXPECT_EQ(result.kind, PullKind::success) << (result.error ? result.error->description().toStdString() : "");
    EXPECT_EQ(deliveredEntries(), QStringList({ "E6", "c7", "E8" }));
    EXPECT_EQ(batchCount(), 1) << "a body under 100,001 bytes comes in one batch at the end";

    ASSERT_EQ(server.requestCount(), 1);
    const auto request = server.requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/api/v2p5/sync/entries/J1/feed");
    const QUrlQuery query(QString::fromLatin1(request.query));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("cursor")), QStringLiteral("5"));
    // A plain pull sends neither exclusion, so the feed brings changed and deleted entries
    // together.
    EXPECT_FALSE(query.hasQueryItem(QStringLiteral("excludeActive")));
    EXPECT_FALSE(query.hasQueryItem(QStringLiteral("excludeDeleted")));
    EXPECT_EQ(request.header("accept"), "text/plain");
    EXPECT_TRUE(request.header("authorization").contains("secret-token"));
}

TEST_F(QMSyncFeedPullOperationTest, a_long_feed_arrives_in_batches_while_it_streams)
{
    addJournal(false, std::nullopt);
    QList<QByteArray> chunks;
    QStringList expected;
    for (int index = 0; index < 6; ++index) {
        const QByteArray entryID = "E" + QByteArray::number(index);
        QByteArray payload = entryJSON(entryID);
        // Cuts the closing brace off the entry's JSON so that a long text field can be appended,
        // followed by a new brace. Each payload thus exceeds 60,000 bytes, and two records
        // together pass the 100,000 byte batch limit.
        payload.chop(1);
        payload += R"(,"text":")" + QByteArray(60000, 'x') + "\"}";
        chunks.append(entryRecord(index + 1, entryID, payload));
        expected.append(QString::fromLatin1(entryID));
    }
    QMFakeReply reply = QMFakeReply::streamed(200, chunks, "text/plain");
    // The rest waits until the client parsed the first 120,000 bytes, so a
    // busy machine cannot hand the client the whole body in one read.
    reply.holdChunk = [this](qsizetype next) { return next >= 2 && batchCount() == 0; };
    server.enqueue(reply);
    EXPECT_EQ(run(makePull()).kind, PullKind::success);
    EXPECT_EQ(deliveredEntries(), expected);
    // One batch must arrive before the hold lifts and the remaining records come after it. The
    // exact number depends on how the reads fall, so only the lower bound is checked.
    EXPECT_GE(batchCount(), 2);
    EXPECT_FALSE(QUrlQuery(QString::fromLatin1(server.requests().first().query)).hasQueryItem(QStringLiteral("cursor")))
        << "no cursor: the feed from its beginning";
}

TEST_F(QMSyncFeedPullOperationTest, a_trash_only_pull_asks_for_trashed_entries)
{
    addJournal(false, std::nullopt);
    // An empty body with status 200 is a valid feed without records, hence a success and not an
    // error.
    server.enqueue(QMFakeReply::bytes(200, {}, "text/plain"));
    EXPECT_EQ(run(makePull(std::nullopt, std::nullopt, true)).kind, PullKind::success);
    const QUrlQuery query(QString::fromLatin1(server.requests().first().query));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("excludeActive")), QStringLiteral("true"));
    EXPECT_FALSE(query.hasQueryItem(QStringLiteral("excludeDeleted")));
    EXPECT_EQ(batchCount(), 0) << "an empty body never calls the results block";
}

TEST_F(QMSyncFeedPullOperationTest, the_target_cursor_decides_whether_to_pull)
{
    struct Case {
        const char* name;
        std::optional<QString> stored;
        bool remoteRecord;
        PullKind expected;
    };
    // The target is "9" throughout. Only a stored cursor equal to it saves the request; a
    // different one, a missing one and a missing remote record all lead to a pull.
    const QList<Case> cases = {
        { "stored equals target", QStringLiteral("9"), true, PullKind::alreadyUpToDate },
        { "stored differs", QStringLiteral("4"), true, PullKind::success },
        { "no stored cursor", std::nullopt, true, PullKind::success },
        { "no remote journal", std::nullopt, false, PullKind::success },
    };
    for (const Case& c : cases) {
        // Each case has a store of its own, so the remote journal of one case cannot decide the
        // next. This is also why the pull is created here and not by makePull(), which uses the
        // fixture's context.
        QMTestStore caseStore;
        auto caseContext = std::shared_ptr<QMManagedObjectContext>(caseStore.newPrivateContext());
        if (c.remoteRecord) {
            QMRemoteJournal* remote
                = QMRemoteJournal::journalWithID(QStringLiteral("J1"), caseStore.mainContext(), true);
            if (c.stored)
                remote->setCursor(*c.stored);
            QMTestStore::save(caseStore.mainContext());
        }
        server.clearRequests();
        // The up-to-date case sends no request and leaves its reply unused. The replies are
        // identical, so a leftover one cannot change a later case.
        server.enqueue(QMFakeReply::bytes(200, {}, "text/plain"));
        auto pull = QMSyncFeedPullOperation::create(
            caseContext, QStringLiteral("J1"), session, c.stored, QStringLiteral("9"), decryptor, false);
        pull->start();
        pull->waitUntilFinished();
        EXPECT_EQ(pull->result().kind, c.expected) << c.name;
        EXPECT_EQ(server.requestCount(), c.expected == PullKind::alreadyUpToDate ? 0 : 1) << c.name;
    }
}

TEST_F(QMSyncFeedPullOperationTest, a_rejected_response_fails_without_records)
{
    addJournal(false, std::nullopt);
    // The 500 reply carries a well-formed record on purpose: the status alone must keep its body
    // from being delivered as feed records.
    const QList<QMFakeReply> replies = {
        QMFakeReply::errorDocument(401, 401, "Unauthorized"),
        QMFakeReply::streamed(500, { entryRecord(1, "E1") }, "text/plain"),
        QMFakeReply::empty(404),
    };
    for (const QMFakeReply& reply : replies) {
        server.enqueue(reply);
        const QMSyncFeedPullOperationResult result = run(makePull());
        EXPECT_EQ(result.kind, PullKind::error) << reply.status;
        EXPECT_TRUE(result.error.has_value());
    }
    // Batches add up over the whole test, so one check after the loop covers the three replies.
    EXPECT_EQ(batchCount(), 0);
}

TEST_F(QMSyncFeedPullOperationTest, a_connection_dropped_mid_feed_is_an_error)
{
    addJournal(false, std::nullopt);
    QByteArray first = entryRecord(1, "E1", "sealed:" + entryJSON("E1"));
    // Newlines as padding push the first chunk past the batch threshold, so E1 is handed out
    // before the connection drops. Without them the record could still be waiting for the end of
    // the body.
    first += QByteArray(QMSyncFeedParser::batchThreshold, '\n');
    // The second record stops after 20 bytes, so it can never be delivered, and the connection is
    // dropped instead of ending the body properly.
    server.enqueue(QMFakeReply::streamed(200, { first, entryRecord(2, "E2").left(20) }, "text/plain", true));
    const QMSyncFeedPullOperationResult result = run(makePull());
    ASSERT_EQ(result.kind, PullKind::error);
    EXPECT_EQ(result.error->domain(), QMURLErrorDomain);
    EXPECT_EQ(deliveredEntries(), QStringList { "E1" }) << "records delivered before the failure stand";
}

TEST_F(QMSyncFeedPullOperationTest, a_feed_error_outside_the_skip_rule_fails_the_pull)
{
    addJournal(false, std::nullopt);
    // The payload of the first record makes the fake decryptor fail. The result must carry that
    // very error, so the caller can tell a missing journal key from a network failure.
    server.enqueue(QMFakeReply::bytes(200, entryRecord(1, "E1", "fail:22") + deletionRecord(2, "E2"), "text/plain"));
    const QMSyncFeedPullOperationResult result = run(makePull());
    ASSERT_EQ(result.kind, PullKind::error);
    EXPECT_TRUE(QMSyncErrorIs(*result.error, QMSyncError::journalKeyNotDownloaded));
}

TEST_F(QMSyncFeedPullOperationTest, plain_entries_of_an_encrypted_journal_are_skipped)
{
    // The pull is not told that the journal is encrypted; it has to learn that from the stored
    // journal, so the flag must be saved first.
    addJournal(true, std::nullopt);
    const QByteArray body
        = entryRecord(1, "PLAIN") + entryRecord(2, "E2", "sealed:" + entryJSON("E2")) + deletionRecord(3, "E3");
    server.enqueue(QMFakeReply::bytes(200, body, "text/plain"));
    EXPECT_EQ(run(makePull()).kind, PullKind::success);
    // PLAIN at cursor 1 is dropped without failing the pull. The deletion at cursor 3 has no entry
    // content that could be sealed and still comes through.
    EXPECT_EQ(deliveredEntries(), QStringList({ "E2", "c3" }));
}

TEST_F(QMSyncFeedPullOperationTest, cancelling_while_streaming_finishes_with_the_cancellation)
{
    addJournal(false, std::nullopt);
    server.enqueue(QMFakeReply::noAnswer());
    auto pull = makePull();
    pull->start();
    // Makes sure the request is under way before the cancel. Cancelled earlier, the operation
    // would end as didNotComplete, as the next test shows, and not with a cancellation error.
    ASSERT_TRUE(server.waitForRequests(1));
    pull->cancel();
    pull->waitUntilFinished();
    const QMSyncFeedPullOperationResult result = pull->result();
    ASSERT_EQ(result.kind, PullKind::error);
    EXPECT_EQ(result.error->code(), QMURLErrorCancelled);
    EXPECT_TRUE(pull->isCancelled());
}

TEST_F(QMSyncFeedPullOperationTest, cancelled_before_start_it_does_not_complete)
{
    auto pull = makePull();
    pull->cancel();
    // Still started after the cancel: the operation has to notice the cancellation itself and
    // finish without sending a request, or the wait below would not return.
    pull->start();
    pull->waitUntilFinished();
    EXPECT_EQ(pull->result().kind, PullKind::didNotComplete);
    EXPECT_EQ(server.requestCount(), 0);
}
