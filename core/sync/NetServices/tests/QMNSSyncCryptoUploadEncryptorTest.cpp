// The crypto service as the entry upload client opens a reply: for an entry
// of a journal that requires encryption, an entry in the clear is refused.

#include "core/sync/NetServices/Transfers/QMNSSyncCryptoUploadEncryptor.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/sync/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/SyncRecords/QMSyncError.h"

#include <gtest/gtest.h>

namespace upload_encryptor_test {

// Checks that the upload encryptor judges a reply by the journal it belongs to. Three journals are
// stored: one with a key, one that wants encryption but has no key, and one in the clear. Sealed
// and plain blobs are then opened under them, and each result is either an entry or the expected
// refusal.
TEST(QMNSSyncCryptoUploadEncryptor, a_reply_is_opened_under_its_journals_policy)
{
    QMTestStore store;
    auto keys = std::make_shared<crypto_test::MemoryKeyStore>();
    auto service = std::make_shared<QMSyncCryptoService>(store.coordinator(), keys);
    const struct {
        const char* syncID;
        bool wantsEncryption;
        bool hasKey;
    } journals[] = { { "KEYED", true, true }, { "WAITING", true, false }, { "OPEN", false, false } };
    for (const auto& j : journals) {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&store.mainContext());
        journal->setSyncJournalID(QString::fromLatin1(j.syncID));
        journal->setWantsEncryptionValue(j.wantsEncryption);
        if (j.hasKey)
            journal->setActiveKeyFingerprint(
                keys->addNew(CryptoKeyUsage::forJournalID(QString::fromLatin1(j.syncID))).keyFingerprint);
    }
    // The service is built on the store's coordinator, not on this context, so the journals have
    // to be saved before it can find them.
    QMTestStore::save(store.mainContext());
    QMNSSyncCryptoUploadEncryptor encryptor(service);

    const QByteArray plain = R"({"id":"E1","body":"in the clear"})";
    // Sealing needs the key given to KEYED above. The result is dereferenced directly, so this
    // must come after the journals are saved.
    const QByteArray sealed = *service->encryptedEntryData(R"({"id":"E1","body":"sealed"})", QStringLiteral("KEYED"));
    const struct {
        const char* journal;
        QByteArray blob;
        // Nullopt means the blob must open. WAITING shows that a missing key doesn't relax the
        // rule: plain text is still refused.
        std::optional<QMSyncError> refusal;
    } cases[] = {
        { "KEYED", sealed, std::nullopt },
        { "KEYED", plain, QMSyncError::contentNotEncrypted },
        { "WAITING", plain, QMSyncError::contentNotEncrypted },
        { "OPEN", plain, std::nullopt },
    };
    for (const auto& c : cases) {
        // The first bytes of the blob tell the two KEYED cases apart in a failure message.
        SCOPED_TRACE(std::string(c.journal) + " " + c.blob.left(8).toStdString());
        const QMResult<std::shared_ptr<QMNSUploadEntry>> entry
            = encryptor.decryptedEntry(c.blob, QString::fromLatin1(c.journal));
        if (c.refusal) {
            ASSERT_FALSE(entry.ok());
            EXPECT_EQ(QMSyncErrorFromError(entry.error()), c.refusal);
        } else {
            ASSERT_TRUE(entry.ok()) << entry.error().description().toStdString();
            EXPECT_NE(*entry, nullptr);
        }
    }
}

} // namespace upload_encryptor_test
