// The crypto service: opening blobs by named key, vault imports, user and content key checks, and
// failing imports.
#include "core/sync/Encryption/Service/QMSyncCryptoService.h"

#include "core/sync/Encryption/QMDataDigests.h"
#include "core/sync/Encryption/Blobs/QMSyncBlobSealing.h"
#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/sync/Encryption/Blobs/RSACryptor.h"
#include "core/sync/Encryption/tests/KeychainTestSupport.h"
#include "core/sync/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/SyncRecords/QMSyncError.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <gtest/gtest.h>

#include <openssl/ec.h>
#include <openssl/evp.h>

#include <atomic>
#include <future>

using crypto_test::MemoryKeyStore;

namespace crypto_service_test {

// Exercises the crypto service against a test store, an in-memory key store and a shared test
// keychain. Vault tests let a second device build and sign a key record, which this service then
// imports with the master key from the keychain. Other tests seal with stored pairs and open
// through the key each blob names, or generate keys and read back what the store recorded. User
// and journal fingerprints decide which key is active, so tests save the store after setting them
// and before asking the service.
const QString kUserID = QStringLiteral("42");
// Bound to the same user ID as the signed-in account. It reaches the service through the keychain,
// so a test must save it before importing a vault.
const UserMasterKey kMasterKey(kUserID, QByteArrayLiteral("ABCDEFGHJKLMNPQRTUVWXYZ23467898"));

// Gives nullopt for errors of another kind, which then differ from any expected code.
std::optional<QMSyncError> syncError(const QMError& error)
{
    return QMSyncErrorFromError(error);
}

class QMSyncCryptoServiceTest : public keychain_test::SharedKeychainTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up before anything here and torn down last, so the keychain is
        // ready for the whole test.
        SharedKeychainTest::SetUp();
        user = crypto_test::signIn(store, kUserID);
        importObserver = platform::NotificationCenter::defaultCenter().addObserver(
            QMImportedCryptoKeysNotification, nullptr, {}, [this](const platform::Notification&) { ++importPosts; });
    }
    void TearDown() override
    {
        // The observer captures this fixture, so it must be gone before the fixture is destroyed.
        platform::NotificationCenter::defaultCenter().removeObserver(importObserver);
        SharedKeychainTest::TearDown();
    }

    // The account's key record as another device published it: user key
    // sealed by the master key, content keys sealed to and signed by it.
    QMWebContentKeyVault publishedVault(MemoryKeyStore& device, int contentKeys = 2)
    {
        const CryptoKeyID userKeyID = device.addNew(CryptoKeyUsage::forUserID(kUserID));
        QList<CryptoKeyID> contentKeyIDs;
        for (int i = 0; i < contentKeys; ++i)
            contentKeyIDs.append(device.addNew(CryptoKeyUsage::forContentUserID(kUserID)));
        // The publishing side gets its own store with the same user, so the fingerprint set there
        // does not leak into the user under test.
        QMTestStore otherStore;
        QMUser* other = crypto_test::signIn(otherStore, kUserID);
        // Key IDs carry the fingerprint in another letter case than the user record here, and
        // signedContentKeys must still find the pair.
        other->setUserKeyFingerprint(userKeyID.keyFingerprint.toUpper());
        QMTestStore::save(otherStore.mainContext());
        // The deleter does nothing because the caller owns device. The publisher lives within this
        // function, so the pointer cannot outlast the object.
        auto deviceStore = std::shared_ptr<MemoryKeyStore>(&device, [](MemoryKeyStore*) {});
        QMSyncCryptoService publisher(otherStore.coordinator(), deviceStore);
        QMResult<QMJuniperUserKey> userKey
            = QMSyncCryptoService::juniperUserKey(*device.existingKeyPairForKeyID(userKeyID), kMasterKey);
        // EXPECT is used because ASSERT returns without a value and so does not compile in a
        // function that returns a vault.
        EXPECT_TRUE(userKey.ok());
        QMResult<QList<QMJuniperContentKey>> keys = publisher.signedContentKeys(contentKeyIDs);
        EXPECT_TRUE(keys.ok());
        EXPECT_EQ(keys->size(), contentKeys);
        // The first content key is named as the active one, so contentKeys must be at least 1:
        // first() needs a non-empty list.
        return QMWebContentKeyVault { *userKey, contentKeyIDs.first().keyFingerprint, *keys };
    }

    QMTestStore store;
    QMUser* user = nullptr;
    std::shared_ptr<MemoryKeyStore> keys = std::make_shared<MemoryKeyStore>();
    // Built after store and keys, which it takes, so the order of these members matters.
    QMSyncCryptoService service { store.coordinator(), keys };
    platform::ObserverToken importObserver;
    int importPosts = 0;
};

TEST_F(QMSyncCryptoServiceTest, opening_blobs_follows_the_key_the_blob_names_and_refuses_bad_signatures)
{
    const CryptoKeyID held = keys->addNew(CryptoKeyUsage::forJournalID(QStringLiteral("J")));
    const std::shared_ptr<CryptoKeyPair> pair = keys->existingKeyPairForKeyID(held);
    const std::shared_ptr<CryptoKeyPair> stranger = crypto_test::newPair();
    const QByteArray payload("secret entry text");

    const QByteArray sealed = *QMSyncCryptoService::encrypt(payload, *pair, true);
    // Sealed to a pair that is not in the key store, so the blob is well formed but names an
    // unknown fingerprint.
    const QByteArray forStranger = *QMSyncCryptoService::encrypt(payload, *stranger, false);
    // Unsigned, as the server writes blobs: sealed with the public key only.
    const QByteArray unsigned_ = *QMSealDataToKeyPair(
        payload, *RSACryptor::initWithPublicKeyString(QString::fromLatin1(*pair->publicKeyPEMData())), false);
    // The locked key's signature replaced by one of another key.
    QByteArray badSignature = sealed;
    {
        const std::optional<QMSyncLockedKeyInfo> info = QMSyncSymmetricCryptor::extractLockedKeyInfoFromData(sealed);
        ASSERT_TRUE(info && info->signature);
        const QByteArray other = RSACryptor::initWithKey(stranger->key())->signData(info->lockedKey);
        // The replacement must be as long as the original, otherwise the locked key would shift
        // and the header, not the signature, would be at fault.
        ASSERT_EQ(other.size(), info->signature->size());
        // The signature starts at 38: 4 bytes of magic and format, 32 of fingerprint and 2 of
        // signature length.
        badSignature.replace(38, other.size(), other);
        // Overwrites the digest trailer, which no longer fits the edited bytes anyway. The
        // expected result is still the signature error.
        badSignature.replace(badSignature.size() - 16, 16, QByteArray(16, 0));
    }
    QByteArray tampered = sealed;
    // Twenty bytes from the end lies just ahead of the 16-byte digest trailer, in the
    // authentication tag.
    tampered[tampered.size() - 20] = char(tampered[tampered.size() - 20] ^ 1);
    tampered.replace(tampered.size() - 16, 16, QByteArray(16, 0));
    const QByteArray formatZero = *QMSyncSymmetricCryptor::initWithKeyData(QByteArray(32, 'k'))->encryptData(payload);

    // Exactly one of plain and error is set in each case, and plain decides which branch of the
    // loop runs.
    struct Case {
        const char* name;
        QByteArray data;
        bool requiresEncryption;
        std::optional<QByteArray> plain;
        std::optional<QMSyncError> error;
    };
    const Case cases[] = {
        { "plain bytes pass", payload, false, payload, std::nullopt },
        { "plain bytes refused where encryption is required", payload, true, std::nullopt,
            QMSyncError::contentNotEncrypted },
        { "sealed to a held pair", sealed, true, payload, std::nullopt },
        { "unsigned blob", unsigned_, false, payload, std::nullopt },
        { "pair not held", forStranger, false, std::nullopt, QMSyncError::journalKeyNotDownloaded },
        { "signature of another key", badSignature, false, std::nullopt, QMSyncError::invalidSignature },
        { "damaged cipher text", tampered, false, std::nullopt, QMSyncError::decryptionFailed },
        { "no embedded key", formatZero, false, std::nullopt, QMSyncError::decryptionFailed },
    };
    for (const Case& c : cases) {
        // The flag matters just for data that is not sealed: the same plain payload passes with
        // false and is refused with true.
        const QMResult<QByteArray> opened = service.decryptDataWithEmbeddedKeyInfo(c.data, c.requiresEncryption);
        if (c.plain) {
            ASSERT_TRUE(opened.ok()) << c.name << ": " << opened.error().description().toStdString();
            EXPECT_EQ(*opened, *c.plain) << c.name;
        } else {
            ASSERT_FALSE(opened.ok()) << c.name;
            EXPECT_EQ(syncError(opened.error()), c.error) << c.name;
        }
    }
}

TEST_F(QMSyncCryptoServiceTest, every_opening_unlocks_the_key_its_own_blob_carries)
{
    const CryptoKeyID held = keys->addNew(CryptoKeyUsage::forJournalID(QStringLiteral("J")));
    const std::shared_ptr<CryptoKeyPair> pair = keys->existingKeyPairForKeyID(held);
    const std::optional<RSACryptor> publicOnly
        = RSACryptor::initWithPublicKeyString(QString::fromLatin1(*pair->publicKeyPEMData()));
    ASSERT_TRUE(publicOnly);
    // Unsigned, as the server writes them, so nothing but the locked key
    // tells the blobs' keys apart.
    const QByteArray first = *QMSealDataToKeyPair("first entry", *publicOnly, false);
    const QByteArray second = *QMSealDataToKeyPair("second entry", *publicOnly, false);
    // The locked keys must be copied before the blobs are edited, since they serve as search
    // pattern and replacement.
    const QByteArray firstKey = QMSyncSymmetricCryptor::extractLockedKeyInfoFromData(first)->lockedKey;
    const QByteArray secondKey = QMSyncSymmetricCryptor::extractLockedKeyInfoFromData(second)->lockedKey;
    ASSERT_NE(firstKey, secondKey);
    // The first blob carrying the second one's locked key: a key that opens,
    // but not this content.
    QByteArray swapped = first;
    // Found by search instead of a fixed offset; an unsigned blob has its locked key earlier than
    // a signed one.
    const qsizetype at = swapped.indexOf(firstKey);
    ASSERT_GE(at, 0);
    swapped.replace(at, secondKey.size(), secondKey);
    ASSERT_EQ(QMSyncSymmetricCryptor::extractLockedKeyInfoFromData(swapped)->lockedKey, secondKey);
    // A locked key changed in one bit does not unlock at all.
    QByteArray damaged = first;
    // The offset counts from the start of the locked key, so the bit lies well inside its 256
    // bytes.
    damaged[at + 100] = char(damaged[at + 100] ^ 0x10);

    const struct {
        const char* name;
        // A reference, so the blobs above must outlive the table; they are locals of the same test
        // and do.
        const QByteArray& blob;
        std::optional<QByteArray> plain;
    } rounds[] = {
        { "first", first, QByteArray("first entry") },
        { "swapped after the first", swapped, std::nullopt },
        { "second after the swapped", second, QByteArray("second entry") },
        { "swapped after the second", swapped, std::nullopt },
        { "damaged", damaged, std::nullopt },
        { "first again", first, QByteArray("first entry") },
        { "second again", second, QByteArray("second entry") },
        { "swapped again", swapped, std::nullopt },
    };
    // One service handles all rounds in this order. A key unlocked in one round must not be
    // applied to the next blob: the swapped blob follows both originals, and both originals must
    // open again after failures.
    for (const auto& round : rounds) {
        const QMResult<QByteArray> opened = service.decryptDataWithEmbeddedKeyInfo(round.blob, true);
        if (round.plain) {
            ASSERT_TRUE(opened.ok()) << round.name << ": " << opened.error().description().toStdString();
            EXPECT_EQ(*opened, *round.plain) << round.name;
        } else {
            ASSERT_FALSE(opened.ok()) << round.name;
            EXPECT_EQ(syncError(opened.error()), QMSyncError::decryptionFailed) << round.name;
        }
    }
}

TEST_F(QMSyncCryptoServiceTest, a_key_that_cannot_lock_cannot_encrypt)
{
    // An elliptic-curve key can sign but has no RSA encryption to lock a blob key with, so encrypt
    // must return an error instead of an unlocked blob.
    CryptoKeyPair ec(EVP_EC_gen("P-256"));
    const QMResult<QByteArray> sealed = QMSyncCryptoService::encrypt("x", ec, false);
    ASSERT_FALSE(sealed.ok());
    EXPECT_EQ(syncError(sealed.error()), QMSyncError::noActiveJournalKey);
}

TEST_F(QMSyncCryptoServiceTest, a_published_vault_is_imported_on_a_new_device)
{
    MemoryKeyStore otherDevice;
    const QMWebContentKeyVault vault = publishedVault(otherDevice);
    // The user key in the vault is sealed by the master key, so this device must hold it before
    // the import.
    ASSERT_TRUE(kMasterKey.saveToKeychain().ok());

    const QMResult<bool> imported = service.importContentKeyVault(vault);
    ASSERT_TRUE(imported.ok()) << imported.error().description().toStdString();
    // True means that at least one key was new; success alone does not say so, as the second
    // import below shows.
    EXPECT_TRUE(*imported);
    // One post covers the user key and both content keys together, not one post per key.
    EXPECT_EQ(importPosts, 1);
    EXPECT_TRUE(keys->existingKeyPairWithFingerprint(vault.userKey.fingerprint));
    for (const QMJuniperContentKey& key : vault.contentKeys) {
        const std::shared_ptr<CryptoKeyPair> pair = keys->existingKeyPairWithFingerprint(key.fingerprint);
        ASSERT_TRUE(pair);
        EXPECT_EQ(keys->existingKeyIDsForKeyUsage(CryptoKeyUsage::forContentUserID(kUserID)).size(), 2);
    }

    // Everything is held now: nothing is imported and nothing posted.
    const QMResult<bool> again = service.importContentKeyVault(vault);
    ASSERT_TRUE(again.ok());
    // Success with false tells the caller that the vault was fine but brought nothing new.
    EXPECT_FALSE(*again);
    EXPECT_EQ(importPosts, 1);
}

TEST_F(QMSyncCryptoServiceTest, the_user_key_needs_the_right_master_key_before_any_content_key)
{
    MemoryKeyStore otherDevice;
    const QMWebContentKeyVault vault = publishedVault(otherDevice);
    struct Case {
        const char* name;
        std::optional<UserMasterKey> masterKey;
        QMSyncError error;
    };
    const Case cases[] = {
        { "no master key", std::nullopt, QMSyncError::masterKeyRequired },
        { "another master key", UserMasterKey(kUserID, QByteArrayLiteral("BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB")),
            QMSyncError::decryptionFailed },
    };
    for (const Case& c : cases) {
        // Run before each case, since the first one depends on finding no master key saved.
        reset();
        if (c.masterKey) {
            ASSERT_TRUE(c.masterKey->saveToKeychain().ok());
        }
        const QMResult<bool> imported = service.importContentKeyVault(vault);
        ASSERT_FALSE(imported.ok()) << c.name;
        EXPECT_EQ(syncError(imported.error()), c.error) << c.name;
        // The user key is opened before the content keys, and without it their signatures cannot
        // be checked, so the store must stay empty.
        EXPECT_TRUE(keys->listAvailableKeys().isEmpty()) << c.name << ": no key may be imported";
    }
    EXPECT_EQ(importPosts, 0);
}

TEST_F(QMSyncCryptoServiceTest, content_keys_with_bad_signatures_or_plain_private_keys_are_skipped)
{
    MemoryKeyStore otherDevice;
    QMWebContentKeyVault vault = publishedVault(otherDevice, 3);
    ASSERT_TRUE(kMasterKey.saveToKeychain().ok());
    // Key 0: signed by a key that is not the user key.
    const std::shared_ptr<CryptoKeyPair> stranger = crypto_test::newPair();
    // The message itself is intact and just the signer is wrong, so this key can be refused for
    // nothing but its signature.
    vault.contentKeys[0].signature
        = RSACryptor::initWithKey(stranger->key())->signData(*vault.contentKeys[0].signedMessage());
    // Key 1: the private key in the clear, correctly signed by the user key.
    const std::shared_ptr<CryptoKeyPair> userPair
        = otherDevice.existingKeyPairWithFingerprint(vault.userKey.fingerprint);
    // Set before signing, because the signed message includes the private key bytes. In the other
    // order the key would be refused for a bad signature and the plain private key would go
    // untested.
    vault.contentKeys[1].encryptedPrivateKey
        = *otherDevice.existingKeyPairWithFingerprint(vault.contentKeys[1].fingerprint)->privateKeyPEMData();
    vault.contentKeys[1].signature
        = RSACryptor::initWithKey(userPair->key())->signData(*vault.contentKeys[1].signedMessage());

    const QMResult<bool> imported = service.importContentKeyVault(vault);
    ASSERT_TRUE(imported.ok());
    // Key 2 was imported, so the call succeeds and reports new keys although two others were
    // skipped.
    EXPECT_TRUE(*imported);
    EXPECT_FALSE(keys->existingKeyPairWithFingerprint(vault.contentKeys[0].fingerprint));
    EXPECT_FALSE(keys->existingKeyPairWithFingerprint(vault.contentKeys[1].fingerprint));
    EXPECT_TRUE(keys->existingKeyPairWithFingerprint(vault.contentKeys[2].fingerprint));
}

TEST_F(QMSyncCryptoServiceTest, content_keys_without_their_signer_and_imports_without_a_user_fail)
{
    MemoryKeyStore otherDevice;
    QMWebContentKeyVault vault = publishedVault(otherDevice, 1);
    ASSERT_TRUE(kMasterKey.saveToKeychain().ok());
    // The record names a user key fingerprint its sealed key does not have:
    // the key imports under its real fingerprint and no signer is found.
    vault.userKey.fingerprint = QString(64, QLatin1Char('e'));
    // The changed fingerprint is 64 characters of 'e', the length of a real one, so the lookup
    // fails for want of a matching key, not for its form.
    const QMResult<bool> imported = service.importContentKeyVault(vault);
    ASSERT_FALSE(imported.ok());
    EXPECT_EQ(syncError(imported.error()), QMSyncError::encryptionKeyNotFound);
    EXPECT_FALSE(keys->existingKeyPairWithFingerprint(vault.contentKeys[0].fingerprint));

    QMTestStore empty;
    // Uses the same key store but a store without a user, so the missing sign-in is what stops it.
    QMSyncCryptoService signedOut(empty.coordinator(), keys);
    const QMResult<bool> nobody = signedOut.importContentKeyVault(vault);
    ASSERT_FALSE(nobody.ok());
    EXPECT_EQ(syncError(nobody.error()), QMSyncError::notSignedIn);
}

TEST_F(QMSyncCryptoServiceTest, a_content_key_is_generated_only_when_the_current_user_has_none)
{
    // A content key of another user must not count as the current user's, so one generation is
    // still expected.
    keys->addNew(CryptoKeyUsage::forContentUserID(QStringLiteral("someone else")));
    ASSERT_TRUE(service.generateContentKeyIfNeeded().ok());
    EXPECT_EQ(keys->generations(), 1);
    EXPECT_EQ(keys->existingKeyIDsForKeyUsage(CryptoKeyUsage::forContentUserID(kUserID)).size(), 1);

    ASSERT_TRUE(service.generateContentKeyIfNeeded().ok());
    EXPECT_EQ(keys->generations(), 1) << "the stored key is enough";

    // A separate key store, because the first one already holds a content key and would not need
    // to generate.
    auto failing = std::make_shared<MemoryKeyStore>();
    failing->failGenerations();
    QMSyncCryptoService failingService(store.coordinator(), failing);
    // The failure of the key store must reach the caller instead of passing as success.
    EXPECT_FALSE(failingService.generateContentKeyIfNeeded().ok());

    QMTestStore empty;
    QMSyncCryptoService signedOut(empty.coordinator(), keys);
    const QMStatus nobody = signedOut.generateContentKeyIfNeeded();
    ASSERT_FALSE(nobody.ok());
    EXPECT_EQ(syncError(nobody.error()), QMSyncError::notSignedIn);
}

TEST_F(QMSyncCryptoServiceTest, journals_that_want_encryption_get_a_first_key)
{
    struct JournalCase {
        const char* syncID;
        bool wantsEncryption;
        const char* activeKey;
        bool getsKey;
    };
    // J1 to J3 want encryption and have no active key, so they get one. J4 does not want it, J5
    // already names a key, and the last has no sync ID to file a key under.
    const JournalCase journals[] = {
        { "J1", true, "", true },
        { "J2", true, "", true },
        { "J3", true, "", true },
        { "J4", false, "", false },
        { "J5", true, "abc", false },
        { "", true, "", false },
    };
    // The result is false both when the user key is missing and when no journal needs a key; the
    // generation count below confirms that neither case created one.
    EXPECT_FALSE(service.generateJournalKeysIfNeeded()) << "no user key yet";
    // No pair with this fingerprint is stored. Having a fingerprint on the user is enough for
    // journal keys to be generated.
    user->setUserKeyFingerprint(QStringLiteral("ABC"));
    QMTestStore::save(store.mainContext());
    EXPECT_FALSE(service.generateJournalKeysIfNeeded()) << "no journal wants a key";
    EXPECT_EQ(keys->generations(), 0);

    for (const JournalCase& c : journals) {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&store.mainContext());
        journal->setSyncJournalID(QString::fromUtf8(c.syncID));
        journal->setWantsEncryption(c.wantsEncryption);
        journal->setActiveKeyFingerprint(QString::fromUtf8(c.activeKey));
    }
    QMTestStore::save(store.mainContext());
    EXPECT_TRUE(service.generateJournalKeysIfNeeded());
    // One generation each for J1, J2 and J3.
    EXPECT_EQ(keys->generations(), 3);

    // A fresh private context reads the saved journals, so the fingerprints must have been stored
    // and not merely set on objects in the main context.
    std::unique_ptr<QMManagedObjectContext> reader = store.newPrivateContext();
    reader->performAndWait([&] {
        for (const JournalCase& c : journals) {
            // The journal without a sync ID cannot be looked up by it; the generation count of 3
            // already shows that it got no key.
            if (!*c.syncID)
                continue;
            QMJournal* journal = QMJournal::journalWithSyncJournalID(QString::fromUtf8(c.syncID), reader.get());
            // Inside the lambda a failed ASSERT leaves just the lambda, and the test goes on with
            // the checks after it.
            ASSERT_TRUE(journal) << c.syncID;
            if (!c.getsKey) {
                // Unchanged means still empty for J4 and still abc for J5, so an existing active
                // key is not replaced.
                EXPECT_EQ(journal->activeKeyFingerprint(), QString::fromUtf8(c.activeKey)) << c.syncID;
                continue;
            }
            const QList<CryptoKeyID> ids = keys->existingKeyIDsForKeyUsage(CryptoKeyUsage::forJournalID(c.syncID));
            ASSERT_EQ(ids.size(), 1) << c.syncID;
            // The journal must name the very key stored under its ID; a mismatch would leave its
            // entries without a usable key.
            EXPECT_EQ(journal->activeKeyFingerprint(), ids.first().keyFingerprint) << c.syncID;
        }
    });
    EXPECT_TRUE(service.isEncryptionConfigured(QStringLiteral("J1")));
    EXPECT_FALSE(service.isEncryptionConfigured(QStringLiteral("J4")));
    // An unknown journal ID answers false like a journal without a key.
    EXPECT_FALSE(service.isEncryptionConfigured(QStringLiteral("nope")));
}

TEST_F(QMSyncCryptoServiceTest, generating_for_a_usage_with_a_stored_pair_hands_that_pair_back)
{
    const CryptoKeyID stored = keys->addNew(CryptoKeyUsage::forUserID(kUserID));
    std::promise<QString> answered;
    // The lambda holds the promise by reference, which works because get() below blocks until the
    // answer has arrived.
    service.generateKeyForUsage(CryptoKeyUsage::forUserID(kUserID), [&](QMResult<std::shared_ptr<CryptoKeyPair>> r) {
        // The answer joins the label of the queue it runs on with the fingerprint, so one
        // comparison checks both.
        answered.set_value(r ? platform::DispatchQueue::currentLabel() + QLatin1Char('|') + *(*r)->keyFingerprint()
                             : QStringLiteral("error"));
    });
    EXPECT_EQ(answered.get_future().get(), QStringLiteral("key-generation|") + stored.keyFingerprint);
    // The stored pair is handed back on the same queue as a new one would be, but nothing is
    // generated.
    EXPECT_EQ(keys->generations(), 0);
}

TEST_F(QMSyncCryptoServiceTest, requests_for_a_usage_whose_generation_is_under_way_wait_for_that_key)
{
    // Two callers at once (the key syncer and the user key creation) must
    // not give the account two user keys.
    keys->holdGenerations();
    std::atomic<int> answers = 0;
    const auto answered = [&](QMResult<std::shared_ptr<CryptoKeyPair>>) { ++answers; };
    service.generateKeyForUsage(CryptoKeyUsage::forUserID(kUserID), answered);
    service.generateKeyForUsage(CryptoKeyUsage::forUserID(kUserID), answered);
    // The second request joins the first. A count of 2 would mean a second user key was being
    // made.
    EXPECT_EQ(keys->generations(), 1);
    // Another usage is not held up by it.
    service.generateKeyForUsage(CryptoKeyUsage::forJournalID(QStringLiteral("J1")), answered);
    // Waiting is per usage, so the journal request starts its own generation at once.
    EXPECT_EQ(keys->generations(), 2);
    // Nobody may be answered before the key exists, neither the first caller nor the one waiting.
    EXPECT_EQ(answers.load(), 0);
}

TEST_F(QMSyncCryptoServiceTest, content_keys_are_packaged_only_with_a_user_key_and_verify_byte_for_byte)
{
    const CryptoKeyID content = keys->addNew(CryptoKeyUsage::forContentUserID(kUserID));
    // The current user has no user key yet to sign with. That gives an empty list and not an
    // error, so callers must check the size.
    QMResult<QList<QMJuniperContentKey>> none = service.signedContentKeys({ content });
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->isEmpty()) << "no user key pair";

    const CryptoKeyID userKey = keys->addNew(CryptoKeyUsage::forUserID(kUserID));
    // Upper case on purpose: finding the pair must not depend on the letter case of the stored
    // fingerprint.
    user->setUserKeyFingerprint(userKey.keyFingerprint.toUpper());
    QMTestStore::save(store.mainContext());
    QMResult<QList<QMJuniperContentKey>> packaged = service.signedContentKeys({ content });
    ASSERT_TRUE(packaged.ok());
    ASSERT_EQ(packaged->size(), 1);
    const QMJuniperContentKey key = packaged->first();
    EXPECT_EQ(key.fingerprint, content.keyFingerprint);
    const std::optional<RSACryptor> verifier = RSACryptor::initWithKey(keys->existingKeyPairForKeyID(userKey)->key());
    // The signed message is the public key's PEM bytes followed directly by the sealed private
    // key. Both sides must build it in this way, or valid keys are refused.
    EXPECT_TRUE(verifier->verifySignature(key.signature, key.publicKey.toUtf8() + key.encryptedPrivateKey));
    QByteArray changedKey = key.encryptedPrivateKey;
    // Changing one bit in either part must break the signature, so each part is altered on its own
    // while the other stays intact.
    changedKey[100] = char(changedKey[100] ^ 1);
    EXPECT_FALSE(verifier->verifySignature(key.signature, key.publicKey.toUtf8() + changedKey));
    QByteArray changedPEM = key.publicKey.toUtf8();
    changedPEM[40] = char(changedPEM[40] ^ 1);
    EXPECT_FALSE(verifier->verifySignature(key.signature, changedPEM + key.encryptedPrivateKey));
    // The sealed private key names the user key and opens with it.
    EXPECT_EQ(QMSyncSymmetricCryptor::extractLockedKeyInfoFromData(key.encryptedPrivateKey)->fingerprint,
        userKey.keyFingerprint);
    // The service finds the user key by the fingerprint in the blob, and what comes out must match
    // the stored private key's PEM exactly.
    EXPECT_EQ(*service.decryptDataWithEmbeddedKeyInfo(key.encryptedPrivateKey, true),
        *keys->existingKeyPairForKeyID(content)->privateKeyPEMData());
}

TEST_F(QMSyncCryptoServiceTest, record_contents_use_the_active_content_key)
{
    const QByteArray json = R"({"kind":"syncSettings","optOut":false})";
    // The user has no active content key, so the data must be refused rather than returned in the
    // clear.
    const QMResult<QByteArray> missing = service.encryptedWebContentData(json, QStringLiteral("QMWebSyncSettings"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(syncError(missing.error()), QMSyncError::noActiveContentKey);

    const CryptoKeyID content = keys->addNew(CryptoKeyUsage::forContentUserID(kUserID));
    // Storing the pair is not enough; the user record has to name it as the active key.
    user->setActiveContentKeyFingerprint(content.keyFingerprint);
    QMTestStore::save(store.mainContext());
    const QMResult<QByteArray> sealed = service.encryptedWebContentData(json, QStringLiteral("QMWebSyncSettings"));
    ASSERT_TRUE(sealed.ok());
    EXPECT_TRUE(QMSyncSymmetricCryptor::isDataEncrypted(*sealed));
    // The blob names the active content key, which is what lets the opening below find the pair
    // without being told.
    EXPECT_EQ(QMSyncSymmetricCryptor::extractLockedKeyInfoFromData(*sealed)->fingerprint, content.keyFingerprint);
    EXPECT_EQ(*service.decryptedWebContentData(*sealed, true), json);
    EXPECT_EQ(*service.decryptedWebContentData(json, false), json) << "plain content of a plain kind";
    EXPECT_FALSE(service.decryptedWebContentData(json, true).ok()) << "plain content of an encrypted kind";

    // The record envelopes reach the same sealing through their interface.
    std::shared_ptr<QMSyncCryptoService> shared = std::make_shared<QMSyncCryptoService>(store.coordinator(), keys);
    QMSyncCryptoService::setShared(shared);
    // Installing the service as its own shared object does not install it as the crypting for
    // records, so a program needs both calls.
    EXPECT_FALSE(QMWebRecordCrypting::shared()) << "each shared object has its own install";
    QMWebRecordCrypting::setShared(shared);
    ASSERT_EQ(QMWebRecordCrypting::shared(), shared);
    const QMResult<QByteArray> viaRecords = QMWebRecordCrypting::shared()->encryptedWebContent(json);
    ASSERT_TRUE(viaRecords.ok());
    EXPECT_EQ(*QMWebRecordCrypting::shared()->decryptedWebContent(*viaRecords), json);
    // Both installs are process-wide and are taken back, since later tests expect to find nothing
    // there.
    QMWebRecordCrypting::setShared(nullptr);
    QMSyncCryptoService::setShared(nullptr);
    EXPECT_FALSE(QMWebRecordCrypting::shared());
}

// A compressed payload inflates no further than its kind allows: a long
// entry opens where a record content of that length would be refused, and
// media open past an entry's bound.
TEST_F(QMSyncCryptoServiceTest, each_kind_of_content_inflates_no_further_than_its_kind_allows)
{
    // The cases sit around three limits: 1 MiB for comments, 16 MiB for record contents and 64 MiB
    // for entries.
    constexpr qsizetype MiB = 1024 * 1024;
    const CryptoKeyID key = keys->addNew(CryptoKeyUsage::forJournalID(QStringLiteral("J")));
    const std::shared_ptr<CryptoKeyPair> pair = keys->existingKeyPairForKeyID(key);
    // An entry's JSON of exactly `length` bytes.
    const auto json = [](qsizetype length) {
        const QByteArray head = R"({"id":"E1","t":")";
        // The head has 16 bytes and the tail 2, so the padding brings the sum to length. For 16
        // MiB + 1, or 16777217, there are 16777199 spaces. A length below 18 would make the count
        // negative.
        return head + QByteArray(length - head.size() - 2, ' ') + QByteArray(R"("})");
    };
    // Gives comment text the same result type as the other openers and passes the error on
    // unchanged.
    const auto asBytes = [](QMResult<QString> text) -> QMResult<QByteArray> {
        if (!text)
            return text.error();
        return text->toUtf8();
    };
    const struct {
        const char* name;
        QByteArray payload;
        // Each case brings its own opener, because the limit depends on the method called and not
        // on anything in the blob.
        std::function<QMResult<QByteArray>(const QByteArray&)> open;
        bool opens;
    } cases[] = {
        { "an entry longer than a record content may be", json(16 * MiB + 1),
            [&](const QByteArray& b) { return service.decryptedEntryData(b); }, true },
        { "an entry past an entry's bound", json(64 * MiB + 1),
            [&](const QByteArray& b) { return service.decryptedEntryData(b); }, false },
        { "an entry record past an entry's bound", json(64 * MiB + 1),
            [&](const QByteArray& b) -> QMResult<QByteArray> {
                const QMResult<QMWebEntry> entry = service.decryptedEntry(b);
                // The opened record is replaced by a fixed word, since this case expects a refusal
                // and looks at the error alone.
                return entry ? QMResult<QByteArray>(QByteArray("entry")) : QMResult<QByteArray>(entry.error());
            },
            false },
        { "a comment at a comment's bound", QByteArray(MiB, 'c'),
            [&](const QByteArray& b) { return asBytes(service.decryptedEntryCommentText(b)); }, true },
        { "a comment past a comment's bound", QByteArray(MiB + 1, 'c'),
            [&](const QByteArray& b) { return asBytes(service.decryptedEntryCommentText(b)); }, false },
        { "a record content past its bound", json(16 * MiB + 1),
            [&](const QByteArray& b) { return service.decryptedWebContentData(b, true); }, false },
        { "a record content through the envelopes' view", json(16 * MiB + 1),
            [&](const QByteArray& b) { return service.decryptedWebContent(b); }, false },
        { "media past an entry's bound", QByteArray(64 * MiB + 1, 'm'),
            [&](const QByteArray& b) { return service.decryptedMediaObject(b); }, true },
    };
    for (const auto& c : cases) {
        // Sealed directly with compression, so the payload's length is exact and not altered by
        // the JSON rewriting that encryptedEntryData does.
        const QByteArray sealed = *QMSyncCryptoService::encrypt(c.payload, *pair, true);
        // The repeated bytes shrink to less than 1 MiB, below even the smallest limit. A refusal
        // therefore comes from the inflated length, not from the size of the blob.
        ASSERT_LT(sealed.size(), 1 * MiB) << c.name;
        const QMResult<QByteArray> opened = c.open(sealed);
        if (c.opens) {
            ASSERT_TRUE(opened.ok()) << c.name << ": " << opened.error().description().toStdString();
            EXPECT_EQ(*opened, c.payload) << c.name;
        } else {
            ASSERT_FALSE(opened.ok()) << c.name;
            // Going past a limit is reported like any other failed decryption, with no code of its
            // own.
            EXPECT_EQ(syncError(opened.error()), QMSyncError::decryptionFailed) << c.name;
        }
    }
}

TEST_F(QMSyncCryptoServiceTest, entries_media_and_comments_use_their_journals_active_key)
{
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&store.mainContext());
    journal->setSyncJournalID(QStringLiteral("J"));
    QMJournal* lost = QMJournal::insertInManagedObjectContext(&store.mainContext());
    lost->setSyncJournalID(QStringLiteral("L"));
    // This journal names an active key that the key store does not hold, unlike the ID used in the
    // loop below for which no journal exists at all.
    lost->setActiveKeyFingerprint(QStringLiteral("00ff"));
    const CryptoKeyID key = keys->addNew(CryptoKeyUsage::forJournalID(QStringLiteral("J")));
    journal->setActiveKeyFingerprint(key.keyFingerprint);
    QMTestStore::save(store.mainContext());

    // Uneven spacing and unsorted keys are deliberate: the entry is parsed and written anew, so it
    // comes back compact and with text before uuid.
    const QByteArray entry = R"({ "uuid" : "E1", "text": "hello" })";
    const QMResult<QByteArray> first = service.encryptedEntryData(entry, QStringLiteral("J"));
    const QMResult<QByteArray> second = service.encryptedEntryData(entry, QStringLiteral("J"));
    ASSERT_TRUE(first.ok() && second.ok());
    // Equal blobs would reveal that two entries are the same.
    EXPECT_NE(*first, *second) << "a fresh blob key each time";
    EXPECT_EQ(*service.decryptedEntryData(*first), QByteArray(R"({"text":"hello","uuid":"E1"})"));
    EXPECT_EQ(*service.decryptedEntryData(*second), *service.decryptedEntryData(*first));
    EXPECT_EQ(Q7BinaryVersion(*first), 2u) << "entries are compressed";

    struct Case {
        const char* name;
        std::function<QMResult<QByteArray>(const QString&)> seal;
    };
    const Case cases[] = {
        { "entry", [&](const QString& id) { return service.encryptedEntryData(entry, id); } },
        { "media", [&](const QString& id) { return service.encryptedMediaObject("media bytes", id); } },
        { "comment", [&](const QString& id) { return service.encryptedEntryComment(QStringLiteral("nice"), id); } },
    };
    for (const Case& c : cases) {
        // A journal whose key is missing and a journal that is unknown give the same error for
        // entries, media and comments.
        for (const char* journalID : { "L", "none" }) {
            const QMResult<QByteArray> sealed = c.seal(QString::fromUtf8(journalID));
            ASSERT_FALSE(sealed.ok()) << c.name << " " << journalID;
            EXPECT_EQ(syncError(sealed.error()), QMSyncError::journalKeyNotDownloaded) << c.name << " " << journalID;
        }
    }
    const QMResult<QByteArray> media = service.encryptedMediaObject("media bytes", QStringLiteral("J"));
    // Format 1 marks uncompressed blobs and format 2 compressed ones, so the version tells which
    // path was taken.
    EXPECT_EQ(Q7BinaryVersion(*media), 1u) << "media are not compressed";
    EXPECT_EQ(*service.decryptedMediaObject(*media), QByteArray("media bytes"));
    EXPECT_EQ(
        *service.decryptedEntryCommentText(*service.encryptedEntryComment(QStringLiteral("nice"), QStringLiteral("J"))),
        QStringLiteral("nice"));
    // A comment without content is an error and not an empty text, so callers can tell the two
    // apart.
    const QMResult<QString> noContent = service.decryptedEntryCommentText(std::nullopt);
    EXPECT_EQ(syncError(noContent.error()), QMSyncError::undefinedClientError);
    // Sealing an entry parses it first, so bytes that are not JSON fail before anything is
    // encrypted.
    EXPECT_EQ(syncError(service.encryptedEntryData("not json", QStringLiteral("J")).error()),
        QMSyncError::undefinedClientError);

    // Entry records travel as their basalt JSON; what does not decode as an
    // entry fails with the decoder's own error.
    const QMResult<QMWebEntry> record = QMWebEntry::fromJSONData(R"({"id":"E1","starred":true})");
    ASSERT_TRUE(record.ok());
    const QMResult<QByteArray> sealedRecord = service.encryptedEntry(*record, QStringLiteral("J"));
    ASSERT_TRUE(sealedRecord.ok());
    const QMResult<QMWebEntry> opened = service.decryptedEntry(*sealedRecord);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(opened->entryID(), QStringLiteral("E1"));
    EXPECT_EQ(opened->jsonDictionary(), record->jsonDictionary());
    // A number as id is valid JSON, so sealing accepts it. The failure comes after decryption,
    // when the entry is decoded.
    const QMResult<QMWebEntry> notAnEntry
        = service.decryptedEntry(*service.encryptedEntryData(R"({"id":5})", QStringLiteral("J")));
    ASSERT_FALSE(notAnEntry.ok());
    EXPECT_TRUE(QMJSONCodingError::fromError(notAnEntry.error())) << "the decoding error, unchanged";
    const QByteArray strangers = *QMSyncCryptoService::encrypt(R"({"id":"E2"})", *crypto_test::newPair(), true);
    // The missing key is reported before any decoding, with the same code that the sealing side
    // uses.
    EXPECT_EQ(syncError(service.decryptedEntry(strangers).error()), QMSyncError::journalKeyNotDownloaded);
}

TEST_F(QMSyncCryptoServiceTest, a_local_file_is_matched_against_the_servers_copy_by_its_prefix_and_digest)
{
    const CryptoKeyID key = keys->addNew(CryptoKeyUsage::forJournalID(QStringLiteral("J")));
    const QByteArray file(5000, 'p');
    const QByteArray copy = *QMSyncCryptoService::encrypt(file, *keys->existingKeyPairForKeyID(key), false);
    // The digest covers the whole sealed blob, its trailer included, and not the plain file.
    const QString digest = qm_hexString(md5Hash(copy));
    // The prefix carries the locked key and the IV. With these the service can seal the local file
    // again exactly as the server's copy was sealed, and compare digests without downloading the
    // rest.
    const QByteArray prefix = copy.left(QMSyncSymmetricCryptor::maximumBytesRequiredForExtractingEncryptionParameters);

    EXPECT_TRUE(*service.validateInputData(file, digest, prefix));
    EXPECT_FALSE(*service.validateInputData(file, digest.toUpper(), prefix)) << "compared exactly";
    // Same length but other content, so the check cannot be satisfied by size alone.
    EXPECT_FALSE(*service.validateInputData(QByteArray(5000, 'q'), digest, prefix));
    // Bytes without an embedded key are an error and not a mismatch: false is kept for files that
    // were really compared.
    EXPECT_EQ(syncError(service.validateInputData(file, digest, "plain bytes").error()), QMSyncError::noEmbeddedKey);
    const QByteArray strangers = *QMSyncCryptoService::encrypt(file, *crypto_test::newPair(), false);
    // The signature ends at 294 and the locked key at 550, so 562 bytes hold the complete key
    // section and 12 bytes beyond it. The error is thus due to the unknown pair, not to a short
    // prefix.
    EXPECT_EQ(syncError(service.validateInputData(file, digest, strangers.left(562)).error()),
        QMSyncError::journalKeyNotDownloaded);
}

} // namespace crypto_service_test
