// The session's journal-name services open what a shared journal's deleted
// name is sealed with: the vault key under the user's RSA key, the name under
// the vault key. Without a user or a loadable user key they give nothing.

#include "core/sync/Encryption/Service/QMSyncCryptoJournalNameServices.h"

#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/sync/Encryption/Blobs/RSACryptor.h"
#include "core/sync/Encryption/KeyStore/CryptoKeyManager.h"
#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/sync/Encryption/tests/QMSyncCryptoTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Runs the journal-name services over a test store and an in-memory key store, going from a user's
// key pair to the vault key and from there to the sealed name. Nobody is signed in until a test
// calls signIn, and keys exist once a test adds them. The members are built in declaration order,
// so the store and the keys must stay above the services that take them. The last test also
// installs services process-wide and removes them again.
class QMSyncCryptoJournalNameServicesTest : public ::testing::Test {
protected:
    QMTestStore store;
    std::shared_ptr<crypto_test::MemoryKeyStore> keys = std::make_shared<crypto_test::MemoryKeyStore>();
    QMSyncCryptoJournalNameServices services { std::make_shared<QMSyncCryptoService>(store.coordinator(), keys) };
};

TEST_F(QMSyncCryptoJournalNameServicesTest, the_users_stored_key_and_the_vault_key_open_a_sealed_name)
{
    crypto_test::signIn(store, QStringLiteral("U1"));
    keys->addNew(CryptoKeyUsage::forUserID(QStringLiteral("U1")));
    // A key stored under the content usage of U2 must not be found by keyPair, which looks up user
    // keys.
    keys->addNew(CryptoKeyUsage::forContentUserID(QStringLiteral("U2")));

    EXPECT_EQ(services.currentUserID(), QStringLiteral("U1"));
    const std::optional<QMKeyPairData> pair = services.keyPair(QStringLiteral("U1"));
    ASSERT_TRUE(pair.has_value());
    EXPECT_FALSE(services.keyPair(QStringLiteral("U2"))) << "another user's content key is no user key";

    const QByteArray vaultKey(QMSyncSymmetricCryptor::expectedKeyLength, 'v');
    // Sealing uses just the public half, as another party granting access would. The private half
    // is first needed by rsaCryptor below, so the round trip shows that the returned pair belongs
    // together.
    const std::optional<RSACryptor> sealer = RSACryptor::initWithPublicKeyString(QString::fromUtf8(pair->publicKey));
    ASSERT_TRUE(sealer.has_value());
    const std::optional<QByteArray> sealedVaultKey = sealer->encryptData(vaultKey);
    ASSERT_TRUE(sealedVaultKey.has_value());
    const std::unique_ptr<QMDataDecryptor> rsa = services.rsaCryptor(*pair);
    ASSERT_TRUE(rsa);
    EXPECT_EQ(rsa->decryptData(*sealedVaultKey), vaultKey);

    const std::optional<QByteArray> sealedName
        = QMSyncSymmetricCryptor::initWithKeyData(vaultKey)->encryptData("Travel");
    ASSERT_TRUE(sealedName.has_value());
    // The vault key opens the name directly, with no locked key embedded in the sealed bytes.
    const std::unique_ptr<QMDataDecryptor> blob = services.symmetricCryptor(vaultKey);
    ASSERT_TRUE(blob);
    EXPECT_EQ(blob->decryptData(*sealedName), QByteArray("Travel"));
}

TEST_F(QMSyncCryptoJournalNameServicesTest, no_user_an_unloadable_key_or_bad_key_bytes_give_nothing)
{
    EXPECT_FALSE(services.currentUserID()) << "signed out";
    // An unloadable key is listed in the store but gives no pair, so keyPair must answer with
    // nothing, just as for the empty user ID.
    keys->addUnloadable(CryptoKeyUsage::forUserID(QStringLiteral("U1")));
    EXPECT_FALSE(services.keyPair(QStringLiteral("U1")));
    EXPECT_FALSE(services.keyPair(QString()));
    // Text that does not parse as a key must give a null decryptor at creation, so callers can
    // test the pointer before decrypting.
    EXPECT_FALSE(services.rsaCryptor(QMKeyPairData { "not a key", "not a key" }));
    EXPECT_FALSE(services.symmetricCryptor(QByteArray(5, 'k'))) << "a vault key is 32 bytes";
}

// The key manager's owner lookup, which signs a shared journal's key for its
// owner, reads through the installed services.
TEST_F(QMSyncCryptoJournalNameServicesTest, the_key_managers_owner_lookup_reads_through_the_installed_services)
{
    // No user is signed in here: the owner lookup needs a stored user key, not a current user.
    keys->addNew(CryptoKeyUsage::forUserID(QStringLiteral("OWNER")));
    EXPECT_FALSE(CryptoKeyManager::keyPair(QStringLiteral("OWNER"))) << "nothing installed";
    QMJournalNameDecryptionServices::setShared(std::make_shared<QMSyncCryptoJournalNameServices>(
        std::make_shared<QMSyncCryptoService>(store.coordinator(), keys)));
    EXPECT_TRUE(CryptoKeyManager::keyPair(QStringLiteral("OWNER")));
    // The installed services are shared by the whole process, so they are removed to keep this key
    // store from answering in later tests.
    QMJournalNameDecryptionServices::setShared(nullptr);
}

} // namespace
