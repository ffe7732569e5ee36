/*
 * Checks how feed entries are opened: sealed JSON is decrypted whether or not encryption is
 * required, plain JSON passes only where it is not, and a damaged blob fails. The pair that seals
 * the sample sits in the key store behind the decryptor's service.
 */
#include "QMCore/Encryption/QMSyncCryptoService.h"
#include "QMCore/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "QMCore/SyncRecords/QMSyncError.h"
#include "QMCore/Sync/QMSyncFeedEntryDecrypting.h"

#include <gtest/gtest.h>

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

    for (const bool required : { false, true }) {
        QMResult<QMWebEntry> opened = decryptor.decryptedEntry(*sealed, required);
        ASSERT_TRUE(opened.ok()) << opened.error().description().toStdString();
        EXPECT_EQ(opened->bodyText(), QStringLiteral("secret"));
    }
    QMResult<QMWebEntry> refused = decryptor.decryptedEntry(plain, true);
    ASSERT_FALSE(refused.ok());
    // The exact error matters: the entry is refused for being plain, not for failing to parse.
    EXPECT_TRUE(QMSyncErrorIs(refused.error(), QMSyncError::contentNotEncrypted));
    QMResult<QMWebEntry> passed = decryptor.decryptedEntry(plain, false);
    ASSERT_TRUE(passed.ok());
    EXPECT_EQ(passed->entryID(), QStringLiteral("E1"));

    QByteArray tampered = *sealed;
    // XOR with a non-zero value always changes the byte, so the copy surely differs while keeping
    // its length.
    tampered[tampered.size() / 2] = static_cast<char>(tampered[tampered.size() / 2] ^ 0x5a);
    EXPECT_FALSE(decryptor.decryptedEntry(tampered, true).ok()) << "a damaged blob never opens";
}
