// The journal passes' crypto adapter: journal records of encrypted
// journals go up sealed and come back open, and nothing goes up in the
// clear when sealing is impossible.

#include "core/sync/Sync/Journals/QMSyncJournalCrypting.h"

#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/sync/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "core/model/SyncRecords/QMSyncError.h"

#include <gtest/gtest.h>

namespace journal_crypting_test {

// The user is signed in and the key is filed under this one ID, so both steps must keep using the
// same constant.
const QString kCryptingUserID = QStringLiteral("42");

// encryptionInfo is left unset, so a value found in it after sealing was put there by the adapter.
QMWebJournal gardenRecord()
{
    QMWebJournal journal;
    journal.journalID = QStringLiteral("J1");
    journal.name = QStringLiteral("Garden notes");
    journal.snakeyJournalDescription = QStringLiteral("Seeds and soil");
    return journal;
}

class QMSyncJournalCryptingTest : public ::testing::Test {
protected:
    // Makes the signed-in user, files a new key pair under the user's ID, then writes the pair's
    // fingerprint on the user. Key store and user record then name the same key. The save comes
    // last so that other contexts on the store can see the fingerprint.
    void signInWithUserKey()
    {
        QMUser* user = crypto_test::signIn(store, kCryptingUserID);
        const std::shared_ptr<CryptoKeyPair> userKey = crypto_test::newPair();
        keys->add(CryptoKeyUsage::forUserID(kCryptingUserID), userKey);
        user->setUserKeyFingerprint(*userKey->keyFingerprint());
        QMTestStore::save(store.mainContext());
    }

    // Declaration order matters: the service is built from the store's coordinator and the key
    // store, so both must be constructed before it and destroyed after it.
    QMTestStore store;
    std::shared_ptr<crypto_test::MemoryKeyStore> keys = std::make_shared<crypto_test::MemoryKeyStore>();
    std::shared_ptr<QMSyncCryptoService> service = std::make_shared<QMSyncCryptoService>(store.coordinator(), keys);
};

} // namespace journal_crypting_test

using namespace journal_crypting_test;

TEST_F(QMSyncJournalCryptingTest, an_encrypted_journal_goes_up_sealed_and_opens_again)
{
    signInWithUserKey();
    QMSyncJournalCryptoService crypting(service);
    const QMResult<QMWebJournal> sealed = crypting.encryptedJournal(gardenRecord());
    ASSERT_TRUE(sealed.ok()) << sealed.error().description().toStdString();
    ASSERT_TRUE(sealed->name.has_value());
    EXPECT_NE(*sealed->name, QStringLiteral("Garden notes"));
    // Being different is not enough, since a name with something added would also differ. This
    // checks that no readable part of it is left.
    EXPECT_FALSE(sealed->name->contains(QStringLiteral("Garden")));
    // A missing description would also count as different. The round trip below rules that out,
    // because the opened record must hold the original text.
    EXPECT_NE(sealed->snakeyJournalDescription, std::optional<QString>(QStringLiteral("Seeds and soil")));
    ASSERT_TRUE(sealed->encryptionInfo.has_value());

    const QMResult<QMWebJournal> opened = crypting.decryptedJournal(*sealed);
    ASSERT_TRUE(opened.ok()) << opened.error().description().toStdString();
    EXPECT_EQ(opened->name, std::optional<QString>(QStringLiteral("Garden notes")));
    EXPECT_EQ(opened->snakeyJournalDescription, std::optional<QString>(QStringLiteral("Seeds and soil")));
}

TEST_F(QMSyncJournalCryptingTest, without_a_user_key_or_a_crypto_service_sealing_fails_instead_of_sending_plain_text)
{
    // Signs in without signInWithUserKey, so the account exists but the key store is empty.
    crypto_test::signIn(store, kCryptingUserID);
    QMTestStore::save(store.mainContext());
    struct Case {
        const char* name;
        std::shared_ptr<QMSyncCryptoService> service;
    };
    // Both obstacles must end in the same error, so a caller has one code to handle whether the
    // key or the whole service is absent.
    for (const Case& c : { Case { "no user key", service }, Case { "no crypto service", nullptr } }) {
        QMSyncJournalCryptoService crypting(c.service);
        const QMResult<QMWebJournal> sealed = crypting.encryptedJournal(gardenRecord());
        ASSERT_FALSE(sealed.ok()) << c.name;
        EXPECT_EQ(sealed.error().domain(), QMSyncErrorDomain) << c.name;
        EXPECT_EQ(sealed.error().code(), static_cast<int>(QMSyncError::encryptionKeyNotFound)) << c.name;
    }
}
