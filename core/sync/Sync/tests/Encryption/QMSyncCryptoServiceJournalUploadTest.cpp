// A journal record made ready for upload: the vault key kept or rotated,
// the active key first, grants only for participant keys this device
// trusts, and no new key when a read fails.

#include "core/sync/Encryption/Service/QMSyncCryptoService.h"

#include "core/sync/Encryption/KeyStore/CryptoKeyManager.h"
#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/sync/Encryption/tests/JournalKeyCheckTestSupport.h"
#include "core/sync/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Sharing/QMParticipant.h"
#include "core/entities/Sharing/QMSharedJournalInfo.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"
#include "core/sync/WebRecords/Journals/QMWebKeyVault.h"

#include <gtest/gtest.h>

using crypto_test::MemoryKeyStore;

namespace crypto_upload_test {

// Runs encryptedJournal on a plain journal record and opens the result again to see which keys,
// grants and texts it holds. Three sources meet in each upload: the record passed in, the journal
// saved in the local store with its vault key, active fingerprint, rotation flag and participants,
// and the key store with the user key and the journal keys. A test therefore sets up the store and
// the keys first and calls the service last. The helpers read the uploaded vault directly, so they
// may be used only after the result was found to be ok.
const QString kUserID = QStringLiteral("42");
const QString kJournalID = QStringLiteral("J1");
// Thirty-two equal bytes, easy to tell from a generated key, so the tests can see whether the
// vault key was kept or replaced.
const QByteArray kStoredVaultKey(32, 's');

// Keeps the vault's order, because the first key is the active one, and lowers the case so that
// the result compares with the fingerprints the key store returned. The vault and its key list
// must be present.
QStringList fingerprints(const QMWebJournal& journal)
{
    QStringList result;
    for (const QMWebJournalKey& key : *journal.encryptionInfo->vault->keys)
        result.append(key.fingerprint->string().toLower());
    return result;
}

// A grant without a user ID appears as an empty string instead of being skipped, so a stray grant
// still makes the comparison fail.
QStringList grantees(const QMWebJournal& journal)
{
    QStringList result;
    for (const QMWebJournalGrant& grant : *journal.encryptionInfo->vault->grants)
        result.append(grant.userId.value_or(QString()));
    // Participants are a set: their order is the store's.
    result.sort();
    return result;
}

// Whether every journal key of the record opens with `vaultKey`.
bool keysOpenWith(const QMWebJournal& journal, const QByteArray& vaultKey)
{
    // The result is dereferenced at once, so the vault key has to be one the cryptor accepts.
    const QMSyncSymmetricCryptor cryptor = *QMSyncSymmetricCryptor::initWithKeyData(vaultKey);
    for (const QMWebJournalKey& key : *journal.encryptionInfo->vault->keys) {
        const QMResult<QByteArray> pem = cryptor.openRequiringBlob(key.encryptedPrivateKey->data);
        // Decrypting is not enough: the content must also parse as a private key. The first
        // failure ends the loop, and an empty key list returns true, so the tests check the list
        // of fingerprints as well.
        if (!pem || !CryptoKeyPair::fromPrivateKeyPEM(*pem))
            return false;
    }
    return true;
}

// The text fields hold the encrypted bytes as base64. Text that does not open gives nullopt, which
// stays distinct from text that opens to an empty string.
std::optional<QString> openedText(const QString& base64, const QByteArray& vaultKey)
{
    const std::optional<QByteArray> plain
        = QMSyncSymmetricCryptor::initWithKeyData(vaultKey)->decryptData(QByteArray::fromBase64(base64.toLatin1()));
    return plain ? std::optional<QString>(QString::fromUtf8(*plain)) : std::nullopt;
}

// Each test gets its own store with a signed-in user, and a key store that holds only that user's
// key. Journals, journal keys and participants are added by the test that needs them.
class QMSyncCryptoJournalUploadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QMUser* user = crypto_test::signIn(store, kUserID);
        // The pair is the support code's user, so invitations and public keys made there for that
        // user match the key this device holds.
        userKey = keycheck_test::pair(keycheck_test::user);
        keys->add(CryptoKeyUsage::forUserID(kUserID), userKey);
        // The user record must name the key by its fingerprint, and the save below puts that into
        // the store.
        user->setUserKeyFingerprint(*userKey->keyFingerprint());
        QMTestStore::save(store.mainContext());
    }
    void TearDown() override
    {
        // Both hooks are static and outlive the fixture, so one left set would decide the grants
        // or key checks of later tests.
        QMSyncCryptoService::setParticipantKeyConfirmation({});
        QMSyncCryptoService::setJournalKeyCheck({});
    }

    // Saves the journal under the ID that record() uses, which is how the service finds the stored
    // vault key. The active fingerprint may name a key that is not in the key store; nothing here
    // checks it.
    QMJournal* localJournal(const QByteArray& vaultKey, const QString& activeFingerprint, bool rotate = false)
    {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&store.mainContext());
        journal->setSyncJournalID(kJournalID);
        journal->setName(QStringLiteral("Garden notes"));
        journal->setWantsEncryptionValue(true);
        journal->setVaultKey(vaultKey);
        journal->setActiveKeyFingerprint(activeFingerprint);
        journal->setShouldRotateKeysValue(rotate);
        QMTestStore::save(store.mainContext());
        return journal;
    }
    // Stores `count` journal keys of J1; returns their fingerprints in order.
    QStringList storeJournalKeys(int count)
    {
        // The list follows the order of creation, and the tests rely on the vault listing the keys
        // in that same order.
        QStringList stored;
        for (int i = 0; i < count; ++i)
            stored.append(keys->addNew(CryptoKeyUsage::forJournalID(kJournalID)).keyFingerprint);
        return stored;
    }
    QMParticipant* addParticipant(QMJournal* journal, const QString& userID, const QString& publicKey,
        const QString& role = QStringLiteral("participant"))
    {
        // The sharing info is made with the first participant and shared by those that follow;
        // replacing it would lose the participants already added.
        if (!journal->sharedJournalInfo())
            journal->setSharedJournalInfo(QMSharedJournalInfo::insertInManagedObjectContext(&store.mainContext()));
        QMParticipant* participant = QMParticipant::insertInManagedObjectContext(&store.mainContext());
        participant->setUserID(userID);
        participant->setPublicKey(publicKey);
        participant->setRole(role);
        journal->sharedJournalInfo()->addParticipantSetObject(participant);
        QMTestStore::save(store.mainContext());
        return participant;
    }
    // The record is still plain: it has no encryption info, and the description is set only in the
    // snakey field, so whatever appears in the legacy field was put there by the upload.
    static QMWebJournal record(const std::optional<QString>& journalID = kJournalID)
    {
        QMWebJournal journal;
        journal.journalID = journalID;
        journal.name = QStringLiteral("Garden notes");
        journal.snakeyJournalDescription = QStringLiteral("Seeds and soil");
        return journal;
    }
    // Goes through the service and so through its own keys; a value here also shows that this
    // device can open the vault it has just made.
    QByteArray vaultKeyOf(const QMWebJournal& uploaded) { return service.extractVaultKeyFromJournal(uploaded).value(); }

    QMTestStore store;
    std::shared_ptr<MemoryKeyStore> keys = std::make_shared<MemoryKeyStore>();
    // Must stay below the store and the keys, because members are initialised in the order of
    // their declaration and this one is built from both.
    QMSyncCryptoService service { store.coordinator(), keys };
    std::shared_ptr<CryptoKeyPair> userKey;
};

TEST_F(QMSyncCryptoJournalUploadTest, a_journal_not_stored_yet_gets_a_new_vault_key_and_one_new_key_for_the_user_alone)
{
    // Once with a journal ID that the store does not know and once with no ID at all; both must be
    // treated as a new journal.
    for (const std::optional<QString>& journalID : { std::optional<QString>(kJournalID), std::optional<QString>() }) {
        const QMResult<QMWebJournal> uploaded = service.encryptedJournal(record(journalID));
        ASSERT_TRUE(uploaded.ok()) << uploaded.error().description().toStdString();
        EXPECT_EQ(fingerprints(*uploaded).size(), 1);
        EXPECT_EQ(grantees(*uploaded), QStringList { kUserID });
        const QByteArray vaultKey = vaultKeyOf(*uploaded);
        EXPECT_EQ(vaultKey.size(), QMSyncSymmetricCryptor::expectedKeyLength);
        EXPECT_TRUE(keysOpenWith(*uploaded, vaultKey));
        EXPECT_EQ(openedText(*uploaded->name, vaultKey), std::optional<QString>(QStringLiteral("Garden notes")));
        // Both description fields must carry the same encrypted text, so it is enough to open one
        // of them.
        EXPECT_EQ(uploaded->snakeyJournalDescription, uploaded->legacyJournalDescription);
        EXPECT_EQ(openedText(*uploaded->legacyJournalDescription, vaultKey),
            std::optional<QString>(QStringLiteral("Seeds and soil")));
    }
    // The one key is the user's, added in SetUp. Two uploads have each made a journal key by now,
    // and neither was stored.
    EXPECT_EQ(keys->listAvailableKeys().size(), 1) << "the new pair comes back with the vault, it is not stored";

    // A description that is set but has no text is sent as it is instead of being encrypted, and
    // the legacy field stays unset.
    QMWebJournal undescribed = record();
    undescribed.snakeyJournalDescription = QString();
    const QMResult<QMWebJournal> uploaded = service.encryptedJournal(undescribed);
    ASSERT_TRUE(uploaded.ok());
    EXPECT_EQ(uploaded->snakeyJournalDescription, std::optional<QString>(QString()));
    EXPECT_FALSE(uploaded->legacyJournalDescription);
}

TEST_F(QMSyncCryptoJournalUploadTest, without_rotation_the_vault_key_stays_and_the_active_key_comes_first)
{
    const QStringList stored = storeJournalKeys(3);
    // The fingerprint is stored in upper case while the key store returns lower case, so the
    // active key is found only if the comparison ignores case.
    localJournal(kStoredVaultKey, stored[1].toUpper());
    const QMResult<QMWebJournal> uploaded = service.encryptedJournal(record());
    ASSERT_TRUE(uploaded.ok()) << uploaded.error().description().toStdString();
    // The active key moves to the front and the others keep their order: keys 0, 1 and 2 with key
    // 1 active are sent as 1, 0, 2.
    EXPECT_EQ(fingerprints(*uploaded), (QStringList { stored[1], stored[0], stored[2] }));
    EXPECT_EQ(vaultKeyOf(*uploaded), kStoredVaultKey);
    EXPECT_TRUE(keysOpenWith(*uploaded, kStoredVaultKey));
    EXPECT_EQ(uploaded->activeKeyFingerprint()->string().toLower(), stored[1]);

    // Another device of the same user, holding only the user key, takes the
    // keys with the journal-key checker installed by default.
    auto otherKeys = std::make_shared<MemoryKeyStore>();
    otherKeys->add(CryptoKeyUsage::forUserID(kUserID), userKey);
    QMSyncCryptoService otherDevice(store.coordinator(), otherKeys);
    ASSERT_TRUE(otherDevice.importKeysFromJournal(*uploaded).ok());
    // All three keys arrive, so each was signed in a way that the default checker accepts with
    // nothing but the user's key to start from.
    EXPECT_EQ(otherKeys->existingKeyIDsForKeyUsage(CryptoKeyUsage::forJournalID(kJournalID)).size(), 3);
}

TEST_F(QMSyncCryptoJournalUploadTest, rotation_makes_a_new_vault_key_and_a_new_front_key_and_reseals_the_rest)
{
    const QStringList stored = storeJournalKeys(2);
    QMJournal* journal = localJournal(kStoredVaultKey, stored[0], true);
    const QMResult<QMWebJournal> uploaded = service.encryptedJournal(record());
    ASSERT_TRUE(uploaded.ok()) << uploaded.error().description().toStdString();

    // Two stored keys give three sent ones: the new key, then the old ones in their order, kept so
    // that older content can still be read.
    const QStringList sent = fingerprints(*uploaded);
    ASSERT_EQ(sent.size(), 3);
    EXPECT_FALSE(stored.contains(sent[0])) << "a new key leads";
    EXPECT_EQ(sent.mid(1), stored);
    const QByteArray rotated = vaultKeyOf(*uploaded);
    EXPECT_NE(rotated, kStoredVaultKey);
    EXPECT_TRUE(keysOpenWith(*uploaded, rotated));
    // The old vault key must no longer open the whole list, or whoever holds it could go on
    // reading the keys after the rotation.
    EXPECT_FALSE(keysOpenWith(*uploaded, kStoredVaultKey));
    EXPECT_EQ(openedText(*uploaded->name, rotated), std::optional<QString>(QStringLiteral("Garden notes")));

    // Nothing is written here: the pull stores the new vault key later.
    EXPECT_EQ(journal->vaultKey(), kStoredVaultKey);
    // The flag stays set and the new key is not in the key store, so an upload that never reaches
    // the server leaves the device as it was.
    EXPECT_TRUE(journal->shouldRotateKeysValue());
    EXPECT_EQ(keys->existingKeyIDsForKeyUsage(CryptoKeyUsage::forJournalID(kJournalID)).size(), 2);
}

TEST_F(QMSyncCryptoJournalUploadTest, only_participants_whose_key_is_trusted_or_confirmed_receive_the_vault_key)
{
    using namespace keycheck_test;
    // Five participants cover the outcomes: the user, two with keys nobody has vouched for yet,
    // one without a key and one whose role is previous.
    const QStringList stored = storeJournalKeys(1);
    QMJournal* journal = localJournal(kStoredVaultKey, stored[0]);
    addParticipant(journal, kUserID, publicPEM(user));
    addParticipant(journal, QStringLiteral("owner-1"), publicPEM(owner), QStringLiteral("owner"));
    addParticipant(journal, QStringLiteral("stranger-7"), publicPEM(stranger));
    addParticipant(journal, QStringLiteral("keyless-8"), QString());
    addParticipant(journal, QStringLiteral("gone-9"), publicPEM(thirdOwner), QStringLiteral("previous"));

    // The record carries no invitation: only the user's own key counts.
    QMSyncLogCapture log;
    QMResult<QMWebJournal> uploaded = service.encryptedJournal(record());
    ASSERT_TRUE(uploaded.ok()) << uploaded.error().description().toStdString();
    EXPECT_EQ(grantees(*uploaded), QStringList { kUserID });
    int waiting = 0;
    for (const QString& line : log.messages())
        waiting += line.startsWith(QStringLiteral("Not granting the vault key of journal J1 to participant ")) ? 1 : 0;
    EXPECT_EQ(waiting, 2) << "the owner and the stranger wait; the keyless and the previous member are not asked";

    // The user joined by the owner's invitation: the walk from the user's key
    // reaches the owner's, never the stranger's.
    QMWebJournal invited = record();
    // The record lists only the user as a participant, yet the owner is granted below. Those who
    // may receive a grant come from the stored journal, while the invitation that makes a key
    // trusted comes from the record.
    invited.sharingInfo = QMWebSharedJournalInfo {};
    QMWebParticipant self;
    self.userID = kUserID;
    self.invitation = invitation(user, owner, QStringLiteral("owner-1"));
    invited.sharingInfo->participants.append(self);
    uploaded = service.encryptedJournal(invited);
    ASSERT_TRUE(uploaded.ok());
    EXPECT_EQ(grantees(*uploaded), (QStringList { kUserID, QStringLiteral("owner-1") }));

    // An invitation whose vouching signature does not hold counts nothing.
    invited.sharingInfo->participants[0].invitation->ownerPublicKeySignatureByParticipant = vouch(stranger, owner);
    EXPECT_EQ(grantees(*service.encryptedJournal(invited)), QStringList { kUserID });

    // A key the user confirmed is granted; the confirmation names the journal,
    // the participant and the key.
    QMSyncCryptoService::setParticipantKeyConfirmation([&](const QString& journalID, const QString& userID,
                                                           const QString& publicKey) {
        // All three values have to match. The record used next has no invitation, so the owner is
        // again without trust, and the two grants are the user's and the stranger's.
        return journalID == kJournalID && userID == QStringLiteral("stranger-7") && publicKey == publicPEM(stranger);
    });
    uploaded = service.encryptedJournal(record());
    ASSERT_TRUE(uploaded.ok());
    EXPECT_EQ(grantees(*uploaded).size(), 2);
    EXPECT_TRUE(grantees(*uploaded).contains(QStringLiteral("stranger-7")));
    const QMWebJournalGrant& strangerGrant
        = (*uploaded->encryptionInfo->vault->grants)[grantees(*uploaded).indexOf(QStringLiteral("stranger-7"))];
    EXPECT_EQ(strangerGrant.userFingerprint->string().toLower(), fingerprint(stranger));
    // Opening the grant with the stranger's own private key shows that it was sealed to that key
    // and holds the vault key itself.
    EXPECT_EQ(cryptor(stranger).decryptData(strangerGrant.encryptedVaultKey->data), kStoredVaultKey);
}

TEST_F(QMSyncCryptoJournalUploadTest, a_user_who_is_no_participant_still_gets_the_only_grant)
{
    const QStringList stored = storeJournalKeys(1);
    QMJournal* journal = localJournal(kStoredVaultKey, stored[0]);
    addParticipant(
        journal, QStringLiteral("owner-1"), keycheck_test::publicPEM(keycheck_test::owner), QStringLiteral("owner"));
    // Accepts every key, so trust cannot be what keeps the owner out. With the user missing from
    // the participants, the stored list is not used for grants, and the user alone receives one.
    QMSyncCryptoService::setParticipantKeyConfirmation(
        [](const QString&, const QString&, const QString&) { return true; });
    const QMResult<QMWebJournal> uploaded = service.encryptedJournal(record());
    ASSERT_TRUE(uploaded.ok());
    EXPECT_EQ(grantees(*uploaded), QStringList { kUserID });
}

TEST_F(QMSyncCryptoJournalUploadTest, a_key_that_cannot_be_read_fails_the_upload_instead_of_making_new_keys)
{
    const struct {
        const char* name;
        // The number of journal keys that load normally; an unloadable one comes on top of these.
        int held;
        bool unloadable;
        // May be true only when at least one key is held, since the active fingerprint is then
        // taken from the first of them.
        bool activeHeld;
        bool rotate;
        // Holds a code from one of two error types, and syncError tells which, because the number
        // alone does not name its domain.
        int domainCode;
        bool syncError;
    } cases[] = {
        { "stored key does not load", 1, true, true, false, int(CryptoKeyManagerError::keyFileUnreadable), false },
        { "stored key does not load, rotating", 1, true, true, true, int(CryptoKeyManagerError::keyFileUnreadable),
            false },
        { "active key not held", 1, false, false, false, int(QMSyncError::journalKeyNotDownloaded), true },
        { "active key not held, no keys at all", 0, false, false, false, int(QMSyncError::journalKeyNotDownloaded),
            true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own store and keys, so a journal or a broken key from one case cannot
        // affect the next. The fixture lends only its user key.
        QMTestStore caseStore;
        crypto_test::signIn(caseStore, kUserID)->setUserKeyFingerprint(*userKey->keyFingerprint());
        auto caseKeys = std::make_shared<MemoryKeyStore>();
        caseKeys->add(CryptoKeyUsage::forUserID(kUserID), userKey);
        QStringList held;
        for (int i = 0; i < c.held; ++i)
            held.append(caseKeys->addNew(CryptoKeyUsage::forJournalID(kJournalID)).keyFingerprint);
        if (c.unloadable)
            caseKeys->addUnloadable(CryptoKeyUsage::forJournalID(kJournalID));
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&caseStore.mainContext());
        journal->setSyncJournalID(kJournalID);
        journal->setVaultKey(kStoredVaultKey);
        journal->setActiveKeyFingerprint(c.activeHeld ? held.first() : QStringLiteral("ffee"));
        // Rotation must not hide an unreadable key: the old keys have to be sealed again under the
        // new vault key, so one that cannot be read would be lost to the other devices.
        journal->setShouldRotateKeysValue(c.rotate);
        QMTestStore::save(caseStore.mainContext());

        QMSyncCryptoService caseService(caseStore.coordinator(), caseKeys);
        const QMResult<QMWebJournal> uploaded = caseService.encryptedJournal(record());
        ASSERT_FALSE(uploaded.ok());
        if (c.syncError) {
            EXPECT_EQ(QMSyncErrorFromError(uploaded.error()), QMSyncError(c.domainCode));
        } else {
            // The error made here serves only to obtain the domain, which is compared along with
            // the code because equal numbers may occur in different domains.
            EXPECT_EQ(
                uploaded.error().domain(), cryptoKeyManagerError(CryptoKeyManagerError::keyFileUnreadable).domain());
            EXPECT_EQ(uploaded.error().code(), c.domainCode);
            EXPECT_FALSE(QMSyncErrorFromError(uploaded.error()));
        }
        // The upload must have made no key and imported none. The keys placed by the setup above
        // do not show in these counts.
        EXPECT_EQ(caseKeys->generations(), 0);
        EXPECT_EQ(caseKeys->imports(), 0);
    }
}

TEST_F(QMSyncCryptoJournalUploadTest, without_the_user_key_nothing_is_encrypted)
{
    auto noUserKey = std::make_shared<MemoryKeyStore>();
    // The store still names the signed-in user and the key's fingerprint, but the key itself is
    // missing. The upload must fail with that error and not make a vault that the user could not
    // open.
    QMSyncCryptoService keyless(store.coordinator(), noUserKey);
    const QMResult<QMWebJournal> uploaded = keyless.encryptedJournal(record());
    ASSERT_FALSE(uploaded.ok());
    EXPECT_EQ(QMSyncErrorFromError(uploaded.error()), QMSyncError::encryptionKeyNotFound);
}

} // namespace crypto_upload_test
