// The feed entry decryptor: opening sealed entries, refusing plain ones where encryption is
// required, and feed order.
#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/sync/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/sync/Sync/Feed/QMSyncFeedEntryDecrypting.h"
#include "core/sync/Sync/Feed/QMSyncFeedParser.h"

#include <gtest/gtest.h>

// Seals JSON with QMSyncCryptoService::encrypt and opens it again through a decryptor whose
// service takes its keys from an in-memory store. The first test calls decryptedEntry directly
// with sealed, plain and damaged bytes; the second lets a QMSyncFeedParser make the calls. Both
// must file the key pair in the store for "J1" before anything is opened, because a blob sealed
// for a pair the store lacks ends in journalKeyNotDownloaded.
TEST(QMSyncCryptoFeedEntryDecryptor, opens_sealed_entries_and_refuses_plain_ones_where_encryption_is_required)
{
    QMTestStore store;
    auto keys = std::make_shared<crypto_test::MemoryKeyStore>();
    const std::shared_ptr<CryptoKeyPair> pair = crypto_test::newPair();
    keys->add(CryptoKeyUsage::forJournalID(QStringLiteral("J1")), pair);
    auto service = std::make_shared<QMSyncCryptoService>(store.coordinator(), keys);
    QMSyncCryptoFeedEntryDecryptor decryptor(service);

    const QByteArray plain(R"({"id":"E1","body":"secret"})");
    QMResult<QByteArray> sealed = QMSyncCryptoService::encrypt(plain, *pair, true);
    ASSERT_TRUE(sealed.ok());

    // The requirement concerns plain content alone: a sealed blob opens whether or not encryption
    // is required.
    for (const bool required : { false, true }) {
        QMResult<QMWebEntry> opened = decryptor.decryptedEntry(*sealed, required);
        ASSERT_TRUE(opened.ok()) << opened.error().description().toStdString();
        EXPECT_EQ(opened->bodyText(), QStringLiteral("secret"));
    }
    QMResult<QMWebEntry> refused = decryptor.decryptedEntry(plain, true);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(QMSyncErrorIs(refused.error(), QMSyncError::contentNotEncrypted));
    QMResult<QMWebEntry> passed = decryptor.decryptedEntry(plain, false);
    ASSERT_TRUE(passed.ok());
    EXPECT_EQ(passed->entryID(), QStringLiteral("E1"));

    // Writing to the copy detaches it, so the sealed bytes stay as they were. XOR with a non-zero
    // value is sure to change the byte, and the size stays the same.
    QByteArray tampered = *sealed;
    tampered[tampered.size() / 2] = static_cast<char>(tampered[tampered.size() / 2] ^ 0x5a);
    EXPECT_FALSE(decryptor.decryptedEntry(tampered, true).ok()) << "a damaged blob never opens";
}

// A feed of sealed entries read through the crypto service, which opens a
// parse's payloads on several threads: every entry opens into its own
// record, in feed order, and one sealed for a key this device lacks ends the
// parse as it would one by one.
TEST(QMSyncCryptoFeedEntryDecryptor, a_feed_of_sealed_entries_opens_side_by_side_in_feed_order)
{
    QMTestStore store;
    auto keys = std::make_shared<crypto_test::MemoryKeyStore>();
    const std::shared_ptr<CryptoKeyPair> pair = crypto_test::newPair();
    keys->add(CryptoKeyUsage::forJournalID(QStringLiteral("J1")), pair);
    auto decryptor = std::make_shared<QMSyncCryptoFeedEntryDecryptor>(
        std::make_shared<QMSyncCryptoService>(store.coordinator(), keys));
    // If this were false, the rest of the test would still pass but would say nothing about
    // payloads opened on several threads.
    EXPECT_TRUE(decryptor->opensConcurrently());

    // The announced length is that of the sealed blob, not of the JSON in it, and the blob follows
    // the line directly with no line feed after it. The lambda returns a value, so it can use
    // EXPECT but not ASSERT.
    const auto sealedRecord = [](int cursor, const CryptoKeyPair& key) {
        const QByteArray id = "E" + QByteArray::number(cursor);
        const QMResult<QByteArray> sealed
            = QMSyncCryptoService::encrypt(R"({"id":")" + id + R"(","body":"text )" + id + R"("})", key, true);
        EXPECT_TRUE(sealed.ok());
        return R"({"cursor":)" + QByteArray::number(cursor) + R"(,"revision":{"type":"update","entryId":")" + id
            + R"("},"contentLength":)" + QByteArray::number(sealed->size()) + "}\n" + *sealed;
    };
    QByteArray body;
    QStringList expected;
    for (int cursor = 1; cursor <= 12; ++cursor) {
        body += sealedRecord(cursor, *pair);
        expected.append(QStringLiteral("E%1:text E%1").arg(cursor));
    }
    QMSyncFeedParser parser(decryptor, true);
    // All twelve records wait in the buffer, so finish() opens them in a single parse; that gives
    // the threads a chance to finish out of order.
    const QMResult<QMSyncFeedParser::Records> records = parser.addData(body);
    ASSERT_TRUE(records.ok());
    EXPECT_TRUE(records->isEmpty()) << "below the batch size nothing is parsed before the end";
    const QMResult<QMSyncFeedParser::Records> rest = parser.finish();
    ASSERT_TRUE(rest.ok()) << rest.error().description().toStdString();
    QStringList opened;
    // The body and the identifier both carry the cursor, so a payload that landed in another
    // record would show, as in "E3:text E4".
    for (const auto& record : *rest)
        opened.append(record->revision->entry->entryID().value_or(QString()) + QLatin1Char(':')
            + record->revision->entry->bodyText().value_or(QString()));
    EXPECT_EQ(opened, expected);

    // A key this device does not hold: the parse ends with the missing key.
    QMSyncFeedParser another(decryptor, true);
    // The second record is sealed with a fresh pair that was not added to the store. Good records
    // stand on both sides of it, yet finish() returns the error and not the first record.
    const QMResult<QMSyncFeedParser::Records> ended
        = another.addData(sealedRecord(1, *pair) + sealedRecord(2, *crypto_test::newPair()) + sealedRecord(3, *pair));
    ASSERT_TRUE(ended.ok());
    const QMResult<QMSyncFeedParser::Records> failed = another.finish();
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(QMSyncErrorIs(failed.error(), QMSyncError::journalKeyNotDownloaded))
        << failed.error().description().toStdString();
}
