// The media matchmaker: empty batches, recovered media repairing attachments, cached rows, failures
// for good or for now, sealed media.
#include "core/entities/Attachments/Records/QMPossibleDeletedMediaFulfillmentMatch.h"
#include "core/entities/Attachments/tests/QMImageFixtures.h"
#include "core/foundation/Support/QMMD5.h"
#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/sync/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "core/sync/Sync/Media/QMServerMediaMatchmaker.h"
#include "core/sync/Sync/tests/QMSyncMediaFixture.h"
#include "core/model/SyncRecords/RecordSync/QMRecordFetching.h"
#include "core/sync/WebClient/QMHTTPErrors.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/sync/WebClient/tests/QMFakeHTTPSServer.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>

namespace server_matchmaker_test {

using Kind = QMServerMediaMatchmaker::Modification::Kind;

// Tests how rows naming recovered media are turned into data for attachments that lack it, matched
// by the MD5 of the plain bytes. A test inserts rows with row() and waiting photos with missing(),
// then calls matchmaker(), which saves them and installs a recovery function that writes prepared
// bytes or returns a prepared failure. Processing works in matchmakerContext, so a test saves that
// context and refreshes the main one before it looks at a photo's data. The last test leaves the
// recovery function unset and goes through the web client to the fake server.
class QMServerMediaMatchmakerTest : public QMSyncMediaFixture {
protected:
    // The initialisers build on one another: digest is taken from jpeg, crypto uses keys, and
    // client needs the server's address. They run in the order in which the members are declared,
    // so that order has to be kept.
    QMServerMediaMatchmakerTest()
        : jpeg(attachmenttest::jpegOfSize(16, 12))
        , digest(qm_MD5(jpeg))
        , cache(QDir(directory).filePath(QStringLiteral("Recovered")))
        , keys(std::make_shared<crypto_test::MemoryKeyStore>())
        , crypto(std::make_shared<QMSyncCryptoService>(store.coordinator(), keys))
        , client(std::make_shared<QMWebClient>(
              QMWebSession { server.baseURL(), QMWebAuthToken { QStringLiteral("u"), QStringLiteral("T0K"), {} } }))
    {
        client->addCertificateAuthorities({ testsupport::QMFakeHTTPSServer::certificate() });
        owner = entry(QStringLiteral("J1"), QStringLiteral("E1"));
        // A known starting value, so that a test can tell whether a repair gave the entry a new
        // change identifier.
        owner->setChangeID(QStringLiteral("before"));
    }
    // The row is only inserted in the main context here. It reaches the store with the save in
    // matchmaker(), or with a save of the test's own.
    void row(const QString& identifier)
    {
        QMPossibleDeletedMediaFulfillmentMatch::insertInManagedObjectContext(&context())->setIdentifier(identifier);
    }
    // Makes a photo that has no data but knows the MD5 of the picture it waits for, which is what
    // a recovered file is matched against.
    QMPhoto* missing(const char* id, const QString& md5)
    {
        QMPhoto* made = photo(owner, QString::fromLatin1(id), std::nullopt);
        made->setMd5(md5);
        return made;
    }
    std::unique_ptr<QMServerMediaMatchmaker> matchmaker()
    {
        // Rows and photos made in the main context have to be in the store before the matchmaker
        // looks for them through its own context.
        save();
        auto made = std::make_unique<QMServerMediaMatchmaker>(client, cache, matchmakerContext, crypto);
        made->setRecovery([this](const QString& identifier, const QString& destination) -> QMStatus {
            // Counted before the failure lookup, so failed attempts count too, and zero means that
            // recovery was never called.
            ++recoveries;
            if (const auto failure = failures.find(identifier); failure != failures.end())
                return failure->second;
            QFile file(destination);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return QMError::fromRecord(QStringLiteral("test"), 1);
            // An identifier without an entry in served gets the standard jpeg, so a test only has
            // to register bytes that differ from it.
            file.write(served.value(identifier, jpeg));
            return {};
        });
        return made;
    }
    QStringList remainingRows()
    {
        QStringList ids;
        auto reader = privateContext();
        reader->performAndWait([&] {
            for (auto* r : *QMFetchRecords<QMPossibleDeletedMediaFulfillmentMatch>(
                     *reader, QMPossibleDeletedMediaFulfillmentMatch::fetchRequest()))
                ids.append(r->identifier());
        });
        ids.sort();
        return ids;
    }
    static QList<Kind> kinds(const QList<QMServerMediaMatchmaker::Modification>& modifications)
    {
        QList<Kind> list;
        for (const auto& m : modifications)
            list.append(m.kind);
        return list;
    }

    // The declaration order matters: digest needs jpeg, crypto needs keys, and client needs the
    // running server.
    QByteArray jpeg;
    QString digest;
    QString cache;
    testsupport::QMFakeHTTPSServer server;
    std::shared_ptr<crypto_test::MemoryKeyStore> keys;
    std::shared_ptr<QMSyncCryptoService> crypto;
    std::shared_ptr<QMWebClient> client;
    std::shared_ptr<platform::ManagedObjectContext> matchmakerContext = privateContext();
    QMEntry* owner = nullptr;
    std::atomic<int> recoveries = 0;
    std::map<QString, QMError> failures;
    QHash<QString, QByteArray> served;
};

TEST_F(QMServerMediaMatchmakerTest, an_empty_batch_reports_nothing)
{
    const auto done = matchmaker()->processPossibleFulfillments(5);
    ASSERT_TRUE(done.ok());
    EXPECT_TRUE(done->isEmpty());
    EXPECT_EQ(QMServerMediaMatchmaker::summary(*done),
        QStringLiteral("0 possible deleted media fulfillments from the server were processed. 0 local media were "
                       "repaired from 0 media from the server. 0 errors occurred. 0 temporary errors occurred."));
}

// Two rows are processed and both succeed, although nobody waits for the bytes of key-unmatched.
// Only key-1 repairs anything, namely A and B, so the summary speaks of 2 processed, 2 repaired
// and 1 medium as the source.
TEST_F(QMServerMediaMatchmakerTest, recovered_media_repair_every_matching_attachment_and_the_row_goes)
{
    QMPhoto* first = missing("A", digest);
    QMPhoto* second = missing("B", digest);
    missing("OTHER", QStringLiteral("ffffffffffffffffffffffffffffffff"));
    row(QStringLiteral("key-1"));
    row(QStringLiteral("key-unmatched"));
    served.insert(QStringLiteral("key-unmatched"), QByteArray("bytes nobody waits for"));
    const auto done = matchmaker()->processPossibleFulfillments(5);
    ASSERT_TRUE(done.ok());
    ASSERT_EQ(done->size(), 2);
    QStringList repaired;
    for (const auto& m : *done) {
        EXPECT_EQ(m.kind, Kind::success);
        repaired += m.attachmentIDs;
    }
    // The identifiers are collected over all modifications and sorted, so the check does not
    // depend on the order in which rows or attachments were handled.
    repaired.sort();
    EXPECT_EQ(repaired, (QStringList { "A", "B" }));
    EXPECT_TRUE(QMServerMediaMatchmaker::summary(*done).startsWith(
        QStringLiteral("2 possible deleted media fulfillments from the server were processed. 2 local media were "
                       "repaired from 1 media")));
    // This comes before the test saves matchmakerContext, so the removal of the rows must already
    // be visible to another context when processing returns.
    EXPECT_TRUE(remainingRows().isEmpty());
    matchmakerContext->performAndWait([&] { QMTestStore::save(*matchmakerContext); });
    // The photos were loaded in the main context before the repair. Refreshing makes them read
    // their values again instead of showing the old ones.
    context().refreshAllObjects();
    EXPECT_TRUE(first->hasDataValue());
    EXPECT_TRUE(second->hasDataValue());
    EXPECT_NE(owner->changeID(), QStringLiteral("before"));
    EXPECT_TRUE(QDir(cache).entryList(QDir::Files).isEmpty()) << "cache files go with their rows";
}

TEST_F(QMServerMediaMatchmakerTest, a_cached_row_is_not_fetched_again_and_identifiers_never_name_files)
{
    missing("A", digest);
    row(QStringLiteral("../a/b"));
    auto made = matchmaker();
    // The identifier holds a parent reference and separators. Used directly as a file name it
    // would lead out of the cache folder.
    const QString path = made->cacheFilePath(QStringLiteral("../a/b"));
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(cache).absoluteFilePath());
    // Replacing each slash with a dash would turn both identifiers into "..-a-b" and let one row
    // pick up the other's file. The paths have to differ.
    EXPECT_NE(path, made->cacheFilePath(QStringLiteral("..-a-b")));
    EXPECT_EQ(QFileInfo(path).fileName().size(), 64);
    // The test writes into the cache before the matchmaker has run, so it has to create the folder
    // itself.
    QDir().mkpath(cache);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpeg);
    // Closing writes out what QFile has buffered, so the matchmaker finds the complete picture.
    file.close();
    const auto done = made->processPossibleFulfillments(5);
    ASSERT_TRUE(done.ok());
    EXPECT_EQ(kinds(*done), QList<Kind> { Kind::success });
    EXPECT_EQ(recoveries, 0);
}

TEST_F(QMServerMediaMatchmakerTest, failures_for_good_drop_their_rows_and_failures_for_now_keep_them)
{
    missing("A", digest);
    // The domain decides together with the code. 503 is temporary as an HTTP error but final in an
    // unrelated domain, and a negative code is temporary as a web error but final as an HTTP one.
    // Of the nine cases, the five temporary ones keep their rows.
    const struct {
        const char* key;
        QMError error;
        bool temporary;
    } cases[] = {
        { "http-404", QMError(QMHTTPErrorDomain, QMHTTPStatusCode(404)), false },
        { "http-401", QMError(QMHTTPErrorDomain, QMHTTPStatusCode(401)), true },
        { "http-403", QMError(QMHTTPErrorDomain, QMHTTPStatusCode(403)), true },
        { "http-480", QMError(QMHTTPErrorDomain, QMHTTPStatusCode(480)), true },
        { "http-503", QMError(QMHTTPErrorDomain, QMHTTPStatusCode(503)), true },
        { "http-negative", QMError(QMHTTPErrorDomain, QMHTTPStatusCode(-1)), false },
        { "web-negative", QMError(QMWebErrorDomain, QMWebErrorCode(-1001)), true },
        { "web-404", QMError(QMWebErrorDomain, QMWebErrorCode(404)), false },
        { "other", QMError::fromRecord(QStringLiteral("Elsewhere"), 503), false },
    };
    QStringList kept;
    for (const auto& c : cases) {
        row(QString::fromLatin1(c.key));
        failures.emplace(QString::fromLatin1(c.key), c.error);
        // The classification is checked directly here, and again below through the rows that
        // remain after processing.
        EXPECT_EQ(QMServerMediaMatchmaker::isTemporaryError(c.error), c.temporary) << c.key;
        if (c.temporary)
            kept.append(QString::fromLatin1(c.key));
    }
    kept.sort();
    // The limit of 20 is above the number of cases, so a single call takes them all and no row
    // remains merely because it was not reached.
    const auto done = matchmaker()->processPossibleFulfillments(20);
    ASSERT_TRUE(done.ok());
    EXPECT_EQ(done->size(), int(std::size(cases)));
    EXPECT_EQ(remainingRows(), kept);
}

TEST_F(QMServerMediaMatchmakerTest, sealed_media_are_opened_with_the_key_they_name_and_a_forged_blob_fails)
{
    const std::shared_ptr<CryptoKeyPair> pair = crypto_test::newPair();
    keys->add(CryptoKeyUsage::forJournalID(QStringLiteral("J1")), pair);
    QMResult<QByteArray> sealed = QMSyncCryptoService::encrypt(jpeg, *pair, false);
    ASSERT_TRUE(sealed.ok());
    QByteArray flipped = *sealed;
    // Changes one bit and leaves the length alone, so the blob differs from the good one only in
    // its content.
    flipped[flipped.size() - 17] = char(flipped[flipped.size() - 17] ^ 0x01);
    missing("A", digest);
    row(QStringLiteral("sealed"));
    row(QStringLiteral("flipped"));
    served.insert(QStringLiteral("sealed"), *sealed);
    served.insert(QStringLiteral("flipped"), flipped);
    const auto done = matchmaker()->processPossibleFulfillments(5);
    ASSERT_TRUE(done.ok());
    QList<Kind> outcome = kinds(*done);
    // The two rows may be handled in either order. Sorting goes by the enumerator values, and the
    // expected list relies on success coming before failure.
    std::sort(outcome.begin(), outcome.end());
    EXPECT_EQ(outcome, (QList<Kind> { Kind::success, Kind::failure }));
    // The blob that could not be opened loses its row as well, so this failure counts as final and
    // is not tried again.
    EXPECT_TRUE(remainingRows().isEmpty());
}

TEST_F(QMServerMediaMatchmakerTest, plain_media_never_become_the_data_of_an_encrypted_journal)
{
    // E1 of J1 (plain) and E2 of J2 (wants encryption) wait for the same
    // picture; the server sends it once in the clear and once as a blob.
    QMPhoto* plainJournal = missing("PLAIN", digest);
    QMEntry* secret = entry(QStringLiteral("J2"), QStringLiteral("E2"));
    secret->journal()->setWantsEncryptionValue(true);
    QMPhoto* encrypted = photo(secret, QStringLiteral("SECRET"), std::nullopt);
    encrypted->setMd5(digest);
    row(QStringLiteral("clear"));
    auto made = matchmaker();
    const auto clear = made->processPossibleFulfillments(5);
    ASSERT_TRUE(clear.ok());
    ASSERT_EQ(clear->size(), 1);
    EXPECT_EQ(clear->first().kind, Kind::success);
    // The row succeeds because one of the two waiting photos could take the plain bytes. The photo
    // in J2 has the same digest but is left out.
    EXPECT_EQ(clear->first().attachmentIDs, QStringList { QStringLiteral("PLAIN") });
    matchmakerContext->performAndWait([&] { QMTestStore::save(*matchmakerContext); });
    context().refreshAllObjects();
    EXPECT_TRUE(plainJournal->hasDataValue());
    EXPECT_FALSE(encrypted->hasDataValue());
    EXPECT_TRUE(QDir(cache).entryList(QDir::Files).isEmpty());

    const std::shared_ptr<CryptoKeyPair> pair = crypto_test::newPair();
    // The key for J2 is added only now, so the first pass ran without one. The second pass needs
    // it to open the blob.
    keys->add(CryptoKeyUsage::forJournalID(QStringLiteral("J2")), pair);
    QMResult<QByteArray> sealed = QMSyncCryptoService::encrypt(jpeg, *pair, false);
    ASSERT_TRUE(sealed.ok());
    row(QStringLiteral("sealed"));
    served.insert(QStringLiteral("sealed"), *sealed);
    const auto blob = matchmaker()->processPossibleFulfillments(5);
    ASSERT_TRUE(blob.ok());
    ASSERT_EQ(blob->size(), 1);
    // PLAIN got its data in the first pass and no longer waits, so the same picture now repairs
    // only SECRET.
    EXPECT_EQ(blob->first().attachmentIDs, QStringList { QStringLiteral("SECRET") });
    matchmakerContext->performAndWait([&] { QMTestStore::save(*matchmakerContext); });
    context().refreshAllObjects();
    EXPECT_TRUE(encrypted->hasDataValue());
}

TEST_F(QMServerMediaMatchmakerTest, a_cached_plain_file_keeps_its_origin)
{
    QMEntry* secret = entry(QStringLiteral("J2"), QStringLiteral("E2"));
    secret->journal()->setWantsEncryptionValue(true);
    QMPhoto* encrypted = photo(secret, QStringLiteral("SECRET"), std::nullopt);
    encrypted->setMd5(digest);
    row(QStringLiteral("cached"));
    auto made = matchmaker();
    QDir().mkpath(cache);
    // A file that arrived in the clear has a cache path of its own. When it is found again without
    // a new download, that path tells the matchmaker that the bytes were not encrypted.
    QFile file(made->unencryptedCacheFilePath(QStringLiteral("cached")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpeg);
    file.close();
    const auto done = made->processPossibleFulfillments(5);
    ASSERT_TRUE(done.ok());
    ASSERT_EQ(done->size(), 1);
    // The digest matches and the bytes are a valid picture, so only their origin keeps them out of
    // the encrypted journal.
    EXPECT_TRUE(done->first().attachmentIDs.isEmpty());
    EXPECT_EQ(recoveries, 0);
    EXPECT_FALSE(QFileInfo::exists(made->unencryptedCacheFilePath(QStringLiteral("cached"))));
    matchmakerContext->performAndWait([&] { QMTestStore::save(*matchmakerContext); });
    context().refreshAllObjects();
    EXPECT_FALSE(encrypted->hasDataValue());
}

TEST_F(QMServerMediaMatchmakerTest, recovery_downloads_the_key_from_the_server_into_a_file)
{
    missing("A", digest);
    row(QStringLiteral("k 1"));
    row(QStringLiteral("gone"));
    // This test does not go through matchmaker(), so it has to save the rows and the photo itself.
    save();
    server.setHandler([&](const testsupport::QMFakeRequest& request) {
        // The space in "k 1" has to arrive percent-encoded. Only that exact query gets the
        // picture; the key "gone" gets the 404.
        if (request.query == "key=k%201")
            return testsupport::QMFakeReply::bytes(200, jpeg, "application/octet-stream");
        return testsupport::QMFakeReply::errorDocument(404, 404, "No such media");
    });
    QMServerMediaMatchmaker real(client, cache, matchmakerContext, crypto);
    const auto done = real.processPossibleFulfillments(5);
    ASSERT_TRUE(done.ok());
    ASSERT_EQ(done->size(), 2);
    // The two results may come in either order, so each is checked by its kind.
    for (const auto& m : *done) {
        if (m.kind == Kind::success) {
            EXPECT_EQ(m.attachmentIDs, QStringList { "A" });
        } else {
            EXPECT_EQ(m.kind, Kind::failure);
            ASSERT_TRUE(m.error);
            EXPECT_EQ(m.error->code(), 404);
        }
    }
    for (const auto& request : server.requests()) {
        EXPECT_EQ(request.path, "/api/media/recover");
        EXPECT_EQ(request.header("Authorization"), "T0K");
    }
}

} // namespace server_matchmaker_test
