// The fake sync server's entries against the real clients: the upload
// request and its reply, the streamed feed through the feed pull and its
// parser, the fetch, and the feed and payload faults (a feed that never ends
// among them).
#include "core/model/HTTP/tests/ScopedReplyCap.h"
#include "core/sync/Encryption/QMDataDigests.h"
#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/sync/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/sync/NetServices/Transfers/QMNSEntryUploadFile.h"
#include "core/sync/NetServices/Transfers/QMNSSyncCryptoUploadEncryptor.h"
#include "core/sync/NetServices/Transfers/QMNSWebEntryUpload.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/sync/Sync/Feed/QMSyncFeedEntryDecrypting.h"
#include "core/sync/Sync/Feed/QMSyncFeedPullOperation.h"
#include "core/sync/Sync/tests/QMFakeSyncServerTestSupport.h"
#include "core/sync/WebClient/QMNetwork.h"
#include "core/sync/WebClient/QMWebJournalMatchRecord.h"
#include "platform/testsupport/WaitUntil.h"

#include <QThread>

#include <mutex>

namespace fake_sync_server_test {

using testsupport::QMFakeSyncServer;

namespace {

// The three IDs differ in their first 16 hex digits, so a match by leading digits can tell them
// apart. entryTwo (0F...) sorts before entryOne (A1...), so an expected list of entryOne, then
// entryTwo checks upload order and not ID order.
const QString entryOne = QStringLiteral("A1B2C3D4E5F60718293A4B5C6D7E8F90");
const QString entryTwo = QStringLiteral("0F1E2D3C4B5A69788796A5B4C3D2E1F0");
const QString entryThree = QStringLiteral("77777777777777777777777777777777");

// Joins the strings without JSON escaping, so neither the ID nor the body may hold a quote, a
// backslash or a control character.
QByteArray entryJSON(const QString& entryID, const QString& body)
{
    return R"({"id":")" + entryID.toUtf8() + R"(","body":")" + body.toUtf8() + R"("})";
}

// A device with its store, the plain or crypto decryptor of its feed
// pulls, and the upload encryptor.
class EntryDevice : public Device {
public:
    using Device::Device;

    // Takes the client's own path: JSON to entry, entry to revision, revision to multipart body,
    // body to request. A failure at any step comes back as the result's error, so a body that
    // could not be built and a refusal by the server reach the test the same way. The revision is
    // marked as an update even when the server has yet to see the entry.
    QMResult<QMWebEntryResponseV2> upload(const QString& journalID, const QString& entryID, const QString& body,
        std::optional<qint64> parent = std::nullopt)
    {
        QMResult<QMWebEntry> entry = QMWebEntry::fromJSONData(entryJSON(entryID, body));
        if (!entry)
            return entry.error();
        QMWebRevision revision;
        revision.entryID = entryID;
        revision.type = RevisionType::update;
        revision.entry = std::make_shared<QMWebEntry>(*entry);
        // With no encryptor set the body is built plain; after holdJournalKey the same call seals
        // it.
        QMResult<QMNSEntryUploadBody> file
            = QMNSMakeEntryUploadBody(QMNSWebUploadRevision(revision), entryID, journalID, encryptor.get());
        if (!file)
            return file.error();
        // The request must name the very boundary the body was built with, or the server cannot
        // find the parts. A parent of 5001 travels as the text "5001"; without one, no parent is
        // passed.
        QMURLRequest request = client->requestForEntryUpload(
            entryID, journalID, parent ? std::optional(QString::number(*parent)) : std::nullopt, file->boundary);
        request.httpBody = file->data;
        return client->executeForEntryResponse(request);
    }

    // Keeps the records next to the result, because a pull can fail and the tests then check that
    // nothing was delivered.
    struct Pull {
        QMSyncFeedPullOperationResult result;
        QList<std::shared_ptr<QMWebFeedRecordV2>> records;
        // Entry IDs with an entry, "-<id>" for records without one.
        QStringList entries() const
        {
            QStringList ids;
            for (const auto& record : records) {
                // A record without a revision or without an entry ID gives an empty ID and shows
                // up as a bare "-", so it still breaks a comparison instead of vanishing from the
                // list.
                const QString id
                    = record->revision && record->revision->entryID ? *record->revision->entryID : QString();
                ids.append(record->revision && record->revision->entry ? id : QStringLiteral("-") + id);
            }
            return ids;
        }
        // An empty pull has no cursor to give; a test that wants to continue from there has to
        // keep the one from an earlier pull.
        std::optional<QString> lastCursor() const
        {
            return records.isEmpty() ? std::nullopt : records.last()->cursorString();
        }
    };

    // Runs one feed pull and blocks until it has finished, so the caller gets the outcome and the
    // records together. Without a cursor the feed is read from its start.
    Pull pull(const QString& journalID, const std::optional<QString>& cursor = std::nullopt)
    {
        Pull pulled;
        // Guards the records while results blocks append to them; once the operation has finished
        // they are read without it.
        std::mutex mutex;
        auto operation = QMSyncFeedPullOperation::create(
            std::shared_ptr<platform::ManagedObjectContext>(store.newPrivateContext()), journalID, session, cursor,
            std::nullopt, decryptor, false);
        // Records are appended, not assigned, because one feed may arrive in several batches. The
        // block refers to locals of this function, which is why the wait below has to come before
        // the return.
        operation->setResultsBlock([&](const QMSyncFeedParser::Records& records) {
            std::lock_guard lock(mutex);
            pulled.records += records;
        });
        operation->start();
        operation->waitUntilFinished();
        pulled.result = operation->result();
        return pulled;
    }

    // Makes this device hold the journal's key and want encryption.
    void holdJournalKey(const QString& journalID, crypto_test::MemoryKeyStore& keys, const QString& fingerprint)
    {
        // The journal row ties the sync ID to the key's fingerprint.
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&store.mainContext());
        journal->setSyncJournalID(journalID);
        journal->setWantsEncryptionValue(true);
        journal->setActiveKeyFingerprint(fingerprint);
        // The crypto service works from the store's coordinator, not from this context, so the
        // journal must be saved before the service can find it.
        QMTestStore::save(store.mainContext());
        // The key store stays the caller's: the empty deleter keeps the shared pointer from
        // freeing it and lets several devices use the same keys. It has to stay alive for as long
        // as the service uses it.
        service = std::make_shared<QMSyncCryptoService>(
            store.coordinator(), std::shared_ptr<crypto_test::MemoryKeyStore>(&keys, [](auto*) {}));
        // Both directions are replaced together, so later pulls open and later uploads seal with
        // the same service. A pull started earlier would keep the decryptor it was given.
        decryptor = std::make_shared<QMSyncCryptoFeedEntryDecryptor>(service);
        encryptor = std::make_shared<QMNSSyncCryptoUploadEncryptor>(service);
    }

    // Declared ahead of the decryptor, whose initializer asks the store for its coordinator;
    // members are initialized in the order of their declaration.
    QMTestStore store;
    std::shared_ptr<QMSyncCryptoService> service;
    // The starting decryptor has an empty key store, which is enough for journals whose entries
    // are plain.
    std::shared_ptr<QMSyncFeedEntryDecrypting> decryptor = std::make_shared<QMSyncCryptoFeedEntryDecryptor>(
        std::make_shared<QMSyncCryptoService>(store.coordinator(), std::make_shared<crypto_test::MemoryKeyStore>()));
    // Null until holdJournalKey sets it, and uploads are plain until then.
    std::shared_ptr<QMNSEntryUploadEncryptor> encryptor;
};

// Creates the journal through the real client and turns its two callbacks into one future. An
// error, or no answer from the wait, becomes an empty ID, which the check against the server's
// journals then reports. That check does not stop the test, so the caller goes on with whatever ID
// it gets.
QString makeJournal(QMFakeSyncServer& server, Device& device)
{
    QMWebJournal journal;
    journal.name = QStringLiteral("Notes");
    std::promise<QString> made;
    auto future = made.get_future();
    device.client->createJournal(
        journal, [&](const QMWebJournal& created) { made.set_value(created.journalID.value_or(QString())); },
        [&](const QMError&) { made.set_value(QString()); });
    const QString journalID = await(future).value_or(QString());
    EXPECT_TRUE(server.journalIDs().contains(journalID));
    return journalID;
}

// The path the fault helpers match on; it must equal the one the feed pull requests, or the fault
// would not reach the pull.
QString feedPath(const QString& journalID)
{
    return QStringLiteral("/api/v2p5/sync/entries/%1/feed").arg(journalID);
}

} // namespace

TEST(QMFakeSyncServerEntries, an_upload_comes_back_the_same_from_the_reply_the_feed_and_the_fetch)
{
    QMFakeSyncServer server;
    server.addToken("second-device");
    EntryDevice first(server);
    EntryDevice second(server, "second-device");
    const QString journalID = makeJournal(server, first);

    QMResult<QMWebEntryResponseV2> created = first.upload(journalID, entryOne, QStringLiteral("first words"));
    ASSERT_TRUE(created.ok()) << text(created.error()).toStdString();
    EXPECT_EQ(created->outcome, QStringLiteral("clean"));
    // Revision IDs start at 5001 and run on across entries, so the later tests can name a parent
    // by counting the uploads before it.
    EXPECT_EQ(created->revision.revisionID, 5001);
    EXPECT_EQ(created->revision.entryID, entryOne);
    const QList<QMFakeSyncServer::StoredRevision> stored = server.revisions(journalID, entryOne);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_FALSE(stored.first().encrypted);
    EXPECT_EQ(created->entryBlob, stored.first().payload) << "the reply hands back what was stored";
    EXPECT_TRUE(stored.first().payload.contains("first words"));

    // Built on the server's newest revision: clean; on an older one: the
    // newest revision all the same, but not clean.
    QMResult<QMWebEntryResponseV2> edited = first.upload(journalID, entryOne, QStringLiteral("second words"), 5001);
    ASSERT_TRUE(edited.ok());
    EXPECT_EQ(edited->outcome, QStringLiteral("clean"));
    EXPECT_EQ(edited->revision.revisionID, 5002);
    // The newest revision is 5002 by now, so a parent of 5001 is one behind. The upload is still
    // stored as 5003; only the outcome tells the client that it missed a revision.
    QMResult<QMWebEntryResponseV2> stale = second.upload(journalID, entryOne, QStringLiteral("third words"), 5001);
    ASSERT_TRUE(stale.ok());
    EXPECT_NE(stale->outcome, QStringLiteral("clean"));
    EXPECT_EQ(stale->revision.revisionID, 5003);
    ASSERT_TRUE(second.upload(journalID, entryTwo, QStringLiteral("other entry")).ok());

    EntryDevice::Pull all = second.pull(journalID);
    ASSERT_EQ(all.result.kind, QMSyncFeedPullOperationResult::Kind::success);
    EXPECT_EQ(all.entries(), QStringList({ entryOne, entryTwo })) << "each entry once, at its newest revision";
    // entryOne has three revisions but a single record. It comes first because its newest, 5003,
    // was stored before entryTwo's upload.
    EXPECT_EQ(all.records.first()->revision->revisionID, 5003);
    EXPECT_EQ(all.records.first()->revision->entry->bodyText(), QStringLiteral("third words"));
    // Stops here if there is no cursor, since the comparisons further down dereference it.
    ASSERT_TRUE(all.lastCursor());

    QMResult<QMWebEntryResponseV2> fetched = second.client->fetchEntry(entryOne, journalID);
    ASSERT_TRUE(fetched.ok()) << text(fetched.error()).toStdString();
    EXPECT_EQ(fetched->revision.revisionID, 5003);
    EXPECT_EQ(fetched->entryBlob, server.revisions(journalID, entryOne).last().payload);
    // entryThree has not been uploaded yet, so this check has to stay ahead of the upload below.
    EXPECT_EQ(second.client->fetchEntry(entryThree, journalID).error().code(), 404);

    // The cursor moves on: after it only what changed later.
    EXPECT_TRUE(second.pull(journalID, all.lastCursor()).records.isEmpty());
    ASSERT_TRUE(first.upload(journalID, entryThree, QStringLiteral("late")).ok());
    EntryDevice::Pull later = second.pull(journalID, all.lastCursor());
    EXPECT_EQ(later.entries(), QStringList { entryThree });
    // Compared as numbers, since as text "10" would sort before "9".
    EXPECT_GT(later.lastCursor()->toLongLong(), all.lastCursor()->toLongLong());
    // With cursors kept below the first revision ID, a client that sent one in place of the other
    // would get a visibly wrong feed instead of passing by chance.
    EXPECT_LT(later.lastCursor()->toLongLong(), 5001) << "cursors and revision numbers never meet";

    // The match finds the journal by the leading digits of an entry ID.
    QMResult<QList<QMWebJournalMatch>> matches = second.client->execute<QList<QMWebJournalMatch>>(
        second.client->matchJournals({ entryOne, QStringLiteral("FFFFFFFFFFFFFFFF0000000000000000") }),
        QMJSONDecoder::basaltRecordDecoder());
    ASSERT_TRUE(matches.ok()) << text(matches.error()).toStdString();
    // Two IDs are asked for, but no entry starts with sixteen F digits, so one match is left. The
    // total counts the journal's live entries, asked for or not: entryOne, entryTwo and
    // entryThree.
    ASSERT_EQ(matches->size(), 1);
    EXPECT_EQ(matches->first().journal.journalID, journalID);
    EXPECT_EQ(matches->first().matches, 1);
    EXPECT_EQ(matches->first().total, 3);
}

TEST(QMFakeSyncServerEntries, a_stored_upload_body_is_served_like_one_that_came_over_the_network)
{
    QMFakeSyncServer server;
    EntryDevice device(server);
    const QString journalID = makeJournal(server, device);
    // Builds the body with no encryptor and an empty journal ID; the journal is named only when
    // the body is stored. The revision type is create here, where EntryDevice sends update, so
    // both types are covered.
    const auto body = [](const QString& entryID, const QString& text) {
        QMWebRevision revision;
        revision.entryID = entryID;
        revision.type = RevisionType::create;
        revision.entry = std::make_shared<QMWebEntry>(*QMWebEntry::fromJSONData(entryJSON(entryID, text)));
        return *QMNSMakeEntryUploadBody(QMNSWebUploadRevision(revision), entryID, QString(), nullptr);
    };

    const QMNSEntryUploadBody first = body(entryOne, QStringLiteral("seeded words"));
    // Returns the HTTP status the upload would have been answered with, so seeding is checked by
    // the same numbers as a request.
    EXPECT_EQ(server.storeEntryUpload(journalID, entryOne, first.data, first.boundary), 200);
    const QMNSEntryUploadBody second = body(entryTwo, QStringLiteral("more seeded words"));
    EXPECT_EQ(server.storeEntryUpload(journalID, entryTwo, second.data, second.boundary), 200);
    // The upload's own checks hold: an unknown journal, a body cut short.
    EXPECT_EQ(server.storeEntryUpload(QStringLiteral("9999"), entryThree, first.data, first.boundary), 404);
    EXPECT_EQ(server.storeEntryUpload(journalID, entryThree, first.data.left(40), first.boundary), 400);

    EntryDevice::Pull pulled = device.pull(journalID);
    ASSERT_EQ(pulled.result.kind, QMSyncFeedPullOperationResult::Kind::success);
    EXPECT_EQ(pulled.entries(), QStringList({ entryOne, entryTwo }));
    EXPECT_EQ(pulled.records.first()->revision->entry->bodyText(), QStringLiteral("seeded words"));
    // The first seeded body gets the same first revision ID as a first upload over the network.
    EXPECT_EQ(pulled.records.first()->revision->revisionID, 5001);
    EXPECT_TRUE(server.entryIDs(journalID).contains(entryTwo));
    // Both refused bodies were meant for entryThree, so its absence shows that a refusal stores
    // nothing.
    EXPECT_FALSE(server.entryIDs(journalID).contains(entryThree));
}

TEST(QMFakeSyncServerEntries, uploads_the_server_cannot_take_are_refused)
{
    QMFakeSyncServer server;
    EntryDevice device(server);
    const QString journalID = makeJournal(server, device);
    EXPECT_EQ(device.upload(QStringLiteral("4242"), entryOne, QStringLiteral("x")).error().code(), 404)
        << "an unknown journal";

    // The boundary "B" belongs to the "--B" delimiters typed out below. The bodies are written by
    // hand because EntryDevice::upload builds only well-formed ones; the request is reused with
    // just its body exchanged.
    QMURLRequest request = device.client->requestForEntryUpload(entryOne, journalID, std::nullopt, QStringLiteral("B"));
    // Each case gets one step further than the one before: no parts at all, a part that is not the
    // envelope, an envelope without a type, then a typed envelope whose entryId differs from the
    // entry in the path.
    const struct {
        const char* name;
        QByteArray body;
    } cases[] = {
        { "no multipart body", "{}" },
        { "no envelope",
            "--B\r\nContent-Disposition: form-data; name=\"content\"; filename=\"content\"\r\n\r\n{}\r\n--B--" },
        { "envelope without type",
            "--B\r\nContent-Disposition: form-data; name=\"envelope\"; filename=\"envelope\"\r\n\r\n{}\r\n--B--" },
        { "envelope of another entry",
            "--B\r\nContent-Disposition: form-data; name=\"envelope\"; filename=\"envelope\"\r\n\r\n"
            "{\"type\":\"update\",\"entryId\":\"OTHER\"}\r\n--B--" },
    };
    for (const auto& c : cases) {
        request.httpBody = c.body;
        QMResult<QMWebEntryResponseV2> refused = device.client->executeForEntryResponse(request);
        // Stops at the first body that is accepted, since the next line reads the error of a
        // refusal.
        ASSERT_FALSE(refused.ok()) << c.name;
        EXPECT_EQ(refused.error().code(), 400) << c.name;
    }
    EXPECT_TRUE(server.entryIDs(journalID).isEmpty());
}

TEST(QMFakeSyncServerEntries, a_feed_cut_into_pieces_anywhere_yields_the_same_records)
{
    QMFakeSyncServer server;
    EntryDevice device(server);
    const QString journalID = makeJournal(server, device);
    for (const QString& entryID : { entryOne, entryTwo, entryThree })
        ASSERT_TRUE(device.upload(journalID, entryID, QStringLiteral("words of ") + entryID).ok());
    const QStringList expected { entryOne, entryTwo, entryThree };

    // Cuts at 7, 14 and so on up to 1995. Pieces of seven bytes are shorter than a 32-digit entry
    // ID, so an ID in that stretch is spread over several pieces and the parser has to join them.
    QList<qsizetype> everySeven;
    for (qsizetype offset = 7; offset < 2000; offset += 7)
        everySeven.append(offset);
    const struct {
        const char* name;
        QList<qsizetype> offsets;
    } cases[] = {
        { "one piece", {} },
        { "inside the first record line", { 5 } },
        { "right after a line feed", { 1, 2, 3, 250 } },
        { "every seven bytes", everySeven },
    };
    for (const auto& c : cases) {
        server.splitFeedsAt(journalID, c.offsets);
        // Forgets the requests of the setup and of the case before, so that the count below covers
        // this pull alone.
        server.clearRequests();
        EntryDevice::Pull pulled = device.pull(journalID);
        EXPECT_EQ(pulled.result.kind, QMSyncFeedPullOperationResult::Kind::success) << c.name;
        EXPECT_EQ(pulled.entries(), expected) << c.name;
        // A pull that stumbled over a cut and asked again could still end with the right entries;
        // the single request rules that out.
        EXPECT_EQ(server.requestCount(), 1) << c.name;
    }
}

TEST(QMFakeSyncServerEntries, a_dropped_feed_or_a_failing_server_fails_the_pull_until_it_recovers)
{
    QMFakeSyncServer server;
    EntryDevice device(server);
    const QString journalID = makeJournal(server, device);
    ASSERT_TRUE(device.upload(journalID, entryOne, QStringLiteral("one")).ok());
    ASSERT_TRUE(device.upload(journalID, entryTwo, QStringLiteral("two")).ok());

    // Zero bytes drops the feed before any content, forty in the middle of its first record.
    // Neither leaves a complete record, so both pulls must fail without delivering one.
    for (const qsizetype kept : { qsizetype(0), qsizetype(40) }) {
        // The fault holds for one feed only and is set again in each round.
        server.dropNextFeedAfter(journalID, kept);
        EntryDevice::Pull dropped = device.pull(journalID);
        EXPECT_EQ(dropped.result.kind, QMSyncFeedPullOperationResult::Kind::error) << kept;
        EXPECT_TRUE(dropped.records.isEmpty()) << kept;
    }

    // Two failures for two pulls: each pull must spend exactly one. If a pull retried by itself,
    // the first would use up both and the second would succeed, which the assertion in the loop
    // would catch.
    server.failNextRequests(feedPath(journalID).toUtf8(), 2, 500);
    for (int attempt = 0; attempt < 2; ++attempt) {
        EntryDevice::Pull failed = device.pull(journalID);
        ASSERT_EQ(failed.result.kind, QMSyncFeedPullOperationResult::Kind::error) << attempt;
        EXPECT_EQ(failed.result.error->code(), 500) << attempt;
    }
    // Nothing is cleared before this pull; the faults have run out by themselves.
    EntryDevice::Pull recovered = device.pull(journalID);
    EXPECT_EQ(recovered.result.kind, QMSyncFeedPullOperationResult::Kind::success);
    EXPECT_EQ(recovered.entries(), QStringList({ entryOne, entryTwo }));
}

TEST(QMFakeSyncServerEntries, a_feed_that_never_ends_fails_the_pull_at_the_in_memory_cap)
{
    constexpr qint64 cap = 1024 * 1024;
    // Lowers the client's limit to 1 MiB for the rest of the test, so the endless feed hits it
    // quickly.
    testsupport::ScopedReplyCap scopedCap(cap);
    QMFakeSyncServer server;
    EntryDevice device(server);
    const QString journalID = makeJournal(server, device);
    ASSERT_TRUE(device.upload(journalID, entryOne, QStringLiteral("one")).ok());

    // Shared with the server, which goes on updating it while the pull runs.
    const std::shared_ptr<testsupport::FakePacedBody::Progress> progress
        = server.serveEndlessReplies(feedPath(journalID).toUtf8());
    EntryDevice::Pull endless = device.pull(journalID);
    ASSERT_EQ(endless.result.kind, QMSyncFeedPullOperationResult::Kind::error);
    EXPECT_EQ(endless.result.error->domain(), NSURLErrorDomain);
    // The cap has its own error code, so the test can tell it from a dropped connection or a
    // server status.
    EXPECT_EQ(endless.result.error->code(), QMURLErrorDataLengthExceedsMaximum);
    EXPECT_TRUE(endless.records.isEmpty());
    // The server notices the closed connection some time after the pull has returned, hence the
    // wait. The byte count is read only after that, when writing has ended.
    EXPECT_TRUE(testsupport::waitUntil([&] { return progress->hungUp.load(); })) << "the pull stopped reading";
    // The server can write more than the client takes in, because bytes also sit in the
    // connection's buffers. The 32 MiB on top of the cap leave room for that and still show that
    // the stream was cut off.
    EXPECT_LT(progress->bytesWritten, cap + 32 * 1024 * 1024);

    // The lowered cap still applies here, and a normal feed passes under it.
    EntryDevice::Pull recovered = device.pull(journalID);
    EXPECT_EQ(recovered.result.kind, QMSyncFeedPullOperationResult::Kind::success);
    EXPECT_EQ(recovered.entries(), QStringList { entryOne });
}

TEST(QMFakeSyncServerEntries, deletions_travel_in_the_feed_without_content_and_honour_the_filters)
{
    QMFakeSyncServer server;
    EntryDevice device(server);
    const QString journalID = makeJournal(server, device);
    ASSERT_TRUE(device.upload(journalID, entryOne, QStringLiteral("kept")).ok());
    ASSERT_TRUE(device.upload(journalID, entryTwo, QStringLiteral("going")).ok());
    server.addUnreadMarker(QStringLiteral("m7"), journalID, entryOne);
    ASSERT_TRUE(server.deleteEntry(journalID, entryTwo, true));
    // The entry exists, but not in this journal, so there is nothing to delete and the answer is
    // false.
    EXPECT_FALSE(server.deleteEntry(QStringLiteral("4242"), entryTwo, true));

    EntryDevice::Pull pulled = device.pull(journalID);
    ASSERT_EQ(pulled.result.kind, QMSyncFeedPullOperationResult::Kind::success);
    // A deleted entry stays in the feed as a record without an entry, here "-" and its ID, because
    // other devices learn of the deletion from it.
    EXPECT_EQ(pulled.entries(), QStringList({ entryOne, QStringLiteral("-") + entryTwo }));
    // Refers into the pulled records, so it is valid only while that pull is kept.
    const QMWebRevision& deletion = *pulled.records.last()->revision;
    EXPECT_EQ(deletion.type, RevisionType::delete_);
    EXPECT_TRUE(deletion.purgeCompleted);
    EXPECT_EQ(pulled.records.first()->revision->unreadMarkerID, QStringLiteral("m7"));

    // Reads the raw feed through the client, since EntryDevice::pull has no way to pass the two
    // filters.
    const auto feedOf = [&](bool onlyTrashed, bool ignoreDeletes) {
        return device.client->executeForData(
            device.client->requestForJournalFeed(journalID, std::nullopt, onlyTrashed, ignoreDeletes));
    };
    // Without trashed entries, entryTwo's deletion record must be gone entirely, not just empty; a
    // search for its ID in the raw bytes shows that. The trashed feed below is the exact reverse.
    const QByteArray active = *feedOf(false, true);
    EXPECT_TRUE(active.contains(entryOne.toUtf8()));
    EXPECT_FALSE(active.contains(entryTwo.toUtf8()));
    const QByteArray trashed = *feedOf(true, false);
    EXPECT_FALSE(trashed.contains(entryOne.toUtf8()));
    EXPECT_TRUE(trashed.contains(entryTwo.toUtf8()));
}

TEST(QMFakeSyncServerEntries, a_permanent_deletion_purges_the_named_entries_and_keeps_none_of_their_content)
{
    QMFakeSyncServer server;
    EntryDevice device(server);
    const QString journalID = makeJournal(server, device);
    ASSERT_TRUE(device.upload(journalID, entryOne, QStringLiteral("kept words")).ok());
    ASSERT_TRUE(device.upload(journalID, entryTwo, QStringLiteral("first words")).ok());
    // entryTwo now has two revisions, 5002 and 5003, so the purge has an older text to remove as
    // well as the newest.
    ASSERT_TRUE(device.upload(journalID, entryTwo, QStringLiteral("secret words"), 5002).ok());

    // Waits for the client's callback and returns its verdict; no answer counts as a failed
    // deletion.
    const auto deleteNamed = [&](const QString& journal, const QString& entry) {
        std::promise<bool> done;
        auto future = done.get_future();
        device.client->permanentlyDeleteEntry(journal, entry, [&](bool deleted) { done.set_value(deleted); });
        return await(future).value_or(false);
    };
    ASSERT_TRUE(deleteNamed(journalID, entryTwo));
    // Names the server does not hold are no failure, and a second deletion
    // adds nothing.
    EXPECT_TRUE(deleteNamed(journalID, entryThree));
    EXPECT_TRUE(deleteNamed(QStringLiteral("4242"), entryOne));
    EXPECT_TRUE(deleteNamed(journalID, entryTwo));

    const QList<QMFakeSyncServer::StoredRevision> history = server.revisions(journalID, entryTwo);
    // Two uploads and one deletion. The repeated deletion above left no fourth revision.
    ASSERT_EQ(history.size(), 3);
    EXPECT_TRUE(history.last().isDeletion);
    // The whole history is checked, because clearing just the newest revision would leave the
    // earlier words on the server.
    for (const QMFakeSyncServer::StoredRevision& revision : history) {
        EXPECT_TRUE(revision.payload.isEmpty()) << revision.revisionID;
        EXPECT_TRUE(revision.envelope.isEmpty()) << revision.revisionID;
    }
    // entryOne was named above, but under a journal the server does not hold, so it must be
    // untouched.
    EXPECT_EQ(server.revisions(journalID, entryOne).size(), 1);
    // Naming an entry the server does not hold must not create a history for it.
    EXPECT_TRUE(server.revisions(journalID, entryThree).isEmpty());

    EntryDevice::Pull pulled = device.pull(journalID);
    ASSERT_EQ(pulled.result.kind, QMSyncFeedPullOperationResult::Kind::success);
    EXPECT_EQ(pulled.entries(), QStringList({ entryOne, QStringLiteral("-") + entryTwo }));
    EXPECT_TRUE(pulled.records.last()->revision->purgeCompleted);
    EXPECT_EQ(pulled.records.last()->revision->type, RevisionType::delete_);
    // A purged entry is still known, so fetching it succeeds with an empty blob, unlike an entry
    // that was never stored, which gives 404.
    const QMResult<QMWebEntryResponseV2> fetched = device.client->fetchEntry(entryTwo, journalID);
    ASSERT_TRUE(fetched.ok()) << text(fetched.error()).toStdString();
    EXPECT_TRUE(fetched->entryBlob.isEmpty());

    struct Malformed {
        const char* name;
        QByteArray body;
    };
    // A valid body is a JSON array of "journal:entry" strings. The object case holds a well-formed
    // name in the wrong container; the mixed case shows that one bad item refuses the request even
    // when the name before it is good.
    const Malformed malformed[] = {
        { "not JSON", "J:E" },
        { "an object", R"({"ids":["1001:E"]})" },
        { "a number among the names", R"(["1001:E", 7])" },
        { "a name without a journal", R"([":E"])" },
        { "a name without an entry", R"(["1001:"])" },
    };
    for (const Malformed& m : malformed) {
        SCOPED_TRACE(m.name);
        // Built by hand, because permanentlyDeleteEntry takes a journal and an entry and cannot
        // send such bodies.
        const QMResult<QByteArray> reply = device.client->executeForData(device.client->buildRequest(
            HTTPMethod::Delete, QStringLiteral("/api/v2/sync/entries"), std::nullopt, std::nullopt, m.body));
        ASSERT_FALSE(reply.ok());
        EXPECT_EQ(reply.error().code(), 400);
    }
    EXPECT_EQ(server.revisions(journalID, entryOne).size(), 1);
}

// An encrypted journal: the server only ever holds sealed bytes, the feed
// opens them on the other device, and each damaged or plain payload is
// dropped by the feed while the rest still arrives.
TEST(QMFakeSyncServerEntries, an_encrypted_journal_stays_sealed_and_damaged_payloads_are_skipped)
{
    QMFakeSyncServer server;
    server.addToken("second-device");
    EntryDevice first(server);
    EntryDevice second(server, "second-device");
    const QString journalID = makeJournal(server, first);
    crypto_test::MemoryKeyStore keys;
    // One key, filed under the journal's usage. Both devices get the same key store and
    // fingerprint, so the second can open what the first has sealed.
    const QString fingerprint = keys.addNew(CryptoKeyUsage::forJournalID(journalID)).keyFingerprint;
    first.holdJournalKey(journalID, keys, fingerprint);
    second.holdJournalKey(journalID, keys, fingerprint);

    const QString secret = QStringLiteral("the secret garden");
    ASSERT_TRUE(first.upload(journalID, entryOne, secret).ok());
    ASSERT_TRUE(first.upload(journalID, entryTwo, QStringLiteral("another secret")).ok());
    for (const QString& entryID : { entryOne, entryTwo }) {
        const QMFakeSyncServer::StoredRevision stored = server.revisions(journalID, entryID).last();
        EXPECT_TRUE(stored.encrypted);
        EXPECT_TRUE(stored.payload.startsWith("Q7"));
        // Both entry texts contain the word "secret", so one search serves for either of them.
        EXPECT_FALSE(stored.payload.contains("secret"));
    }
    // Looks at everything that was sent, not just at what was stored, so a plain copy elsewhere in
    // an upload would show as well.
    for (const testsupport::QMFakeRequest& request : server.requests())
        EXPECT_FALSE(request.body.contains("secret")) << request.target().toStdString();

    EntryDevice::Pull opened = second.pull(journalID);
    ASSERT_EQ(opened.result.kind, QMSyncFeedPullOperationResult::Kind::success);
    ASSERT_EQ(opened.entries(), QStringList({ entryOne, entryTwo }));
    EXPECT_EQ(opened.records.first()->revision->entry->bodyText(), secret);

    // Pairs each fault with the error it must cause, so a payload refused for the wrong reason
    // fails the test too.
    const struct {
        const char* name;
        QMFakeSyncServer::PayloadFault fault;
        QMSyncError expected;
    } cases[] = {
        { "flipped GCM tag", QMFakeSyncServer::PayloadFault::flippedTag, QMSyncError::decryptionFailed },
        { "bad signature", QMFakeSyncServer::PayloadFault::badSignature, QMSyncError::invalidSignature },
        { "plain payload", QMFakeSyncServer::PayloadFault::plaintext, QMSyncError::contentNotEncrypted },
    };
    for (const auto& c : cases) {
        // The fault changes what the server hands out, not what it has stored. The forged entry
        // matters to the plain case alone; the other two serve the stored bytes with one of them
        // changed, as checked below.
        server.setPayloadFault(journalID, entryOne, c.fault, entryJSON(entryOne, QStringLiteral("forged")));
        QMResult<QMWebEntryResponseV2> fetched = second.client->fetchEntry(entryOne, journalID);
        ASSERT_TRUE(fetched.ok()) << c.name;
        if (c.fault != QMFakeSyncServer::PayloadFault::plaintext) {
            // One byte changed and the digest made to match again, so only
            // the tag or signature check can tell.
            const QByteArray original = server.revisions(journalID, entryOne).last().payload;
            const QByteArray served = fetched->entryBlob;
            ASSERT_EQ(served.size(), original.size()) << c.name;
            int changed = 0;
            // The last 16 bytes are the MD5 digest of everything before them. They are left out of
            // the count because they change along with the damaged byte.
            for (qsizetype i = 0; i < served.size() - 16; ++i)
                changed += served[i] != original[i] ? 1 : 0;
            EXPECT_EQ(changed, 1) << c.name;
            EXPECT_EQ(served.right(16), md5Hash(served.left(served.size() - 16))) << c.name;
        }
        // Asks the decryptor directly, because the pull further down shows only that the entry is
        // missing, not why.
        QMResult<QMWebEntry> refused = second.decryptor->decryptedEntry(fetched->entryBlob, true);
        ASSERT_FALSE(refused.ok()) << c.name;
        EXPECT_TRUE(QMSyncErrorIs(refused.error(), c.expected))
            << c.name << ": " << text(refused.error()).toStdString();

        // One bad payload must not fail the pull: it succeeds and brings entryTwo, with no record
        // for the refused entry.
        EntryDevice::Pull skipped = second.pull(journalID);
        EXPECT_EQ(skipped.result.kind, QMSyncFeedPullOperationResult::Kind::success) << c.name;
        EXPECT_EQ(skipped.entries(), QStringList { entryTwo }) << c.name;
    }
    // The stored revision was left intact, so the entry comes back once the fault is lifted.
    server.clearPayloadFault(journalID, entryOne);
    EXPECT_EQ(second.pull(journalID).entries(), QStringList({ entryOne, entryTwo }));
    // These are the bodies of journal requests, which must not carry any entry text either.
    for (const QByteArray& body : server.journalBodiesReceived())
        EXPECT_FALSE(body.contains("secret"));
}

} // namespace fake_sync_server_test
