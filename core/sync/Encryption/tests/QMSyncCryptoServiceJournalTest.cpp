// A journal record's vault: the vault key unlocked from a grant, journal
// keys imported only after their check, name and description read back.

#include "core/sync/Encryption/Service/QMSyncCryptoService.h"

#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/sync/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/sync/WebRecords/Journals/QMWebKeyVault.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <gtest/gtest.h>

using crypto_test::MemoryKeyStore;

namespace crypto_journal_test {

// Builds encrypted journals whose vault key is granted to the signed-in user, then checks how the
// service unlocks the vault key, reads names and imports journal keys. The fixture signs in,
// stores a user key and uses it both to sign journal keys and to grant the vault key. Importing
// passes through the grant, the key check, the key store and finally a notification counted in
// posts. The key check is process-wide, so tests that replace it rely on TearDown to put the
// default back.
const QString kJournalUserID = QStringLiteral("42");
// Fixed and 32 bytes long, as the symmetric cryptor expects, so a test can compare the extracted
// key or seal more text under it.
const QByteArray kVaultKey(32, 'v');

// Gives nullopt for an error that is no QMSyncError, so comparing with an expected code then fails
// instead of matching by accident.
std::optional<QMSyncError> journalCode(const QMError& error)
{
    return QMSyncErrorFromError(error);
}

// Sealed bytes are not text, so the record's string fields carry them as Base64.
QString sealedText(const QString& text)
{
    return QString::fromLatin1(
        QMSyncSymmetricCryptor::initWithKeyData(kVaultKey)->encryptData(text.toUtf8())->toBase64());
}

class QMSyncCryptoJournalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        crypto_test::signIn(store, kJournalUserID);
        const CryptoKeyID userKeyID = keys->addNew(CryptoKeyUsage::forUserID(kJournalUserID));
        // Read back from the store, so the grant and the signatures made with it belong to a pair
        // the service can find.
        userKey = keys->existingKeyPairForKeyID(userKeyID);
        observer = platform::NotificationCenter::defaultCenter().addObserver(
            QMImportedCryptoKeysNotification, nullptr, {}, [this](const platform::Notification&) { ++posts; });
    }
    void TearDown() override
    {
        // The handler captures this fixture and the center outlives it, so a later post would
        // reach a destroyed object if the observer stayed.
        platform::NotificationCenter::defaultCenter().removeObserver(observer);
        // An empty function restores the default check, which the test of the installed checker
        // depends on whatever the test order.
        QMSyncCryptoService::setJournalKeyCheck({});
    }

    // An encrypted journal record whose vault grants the vault key to the
    // current user and carries `journalKeys` new pairs.
    QMWebJournal encryptedJournal(int journalKeys, const QString& journalID = QStringLiteral("J1"))
    {
        QList<QMWebJournalKey> sealedKeys;
        for (int i = 0; i < journalKeys; ++i) {
            const std::shared_ptr<CryptoKeyPair> pair = crypto_test::newPair();
            // The arguments are the pair to seal, the vault key that seals it, and the signer with
            // the signer's user ID.
            sealedKeys.append(*QMWebJournalKey::create(*pair, kVaultKey, *userKey, kJournalUserID));
        }
        QMWebJournal journal;
        journal.journalID = journalID;
        journal.name = sealedText(QStringLiteral("Garden notes"));
        journal.snakeyJournalDescription = sealedText(QStringLiteral("Seeds and soil"));
        journal.encryptionInfo
            = QMWebJournalEncryptionInfo(*QMWebKeyVault::create(sealedKeys, kVaultKey, *userKey, kJournalUserID));
        return journal;
    }

    QMTestStore store;
    std::shared_ptr<MemoryKeyStore> keys = std::make_shared<MemoryKeyStore>();
    // Shares the same keys object as the tests, which is how they see what an import stored.
    QMSyncCryptoService service { store.coordinator(), keys };
    std::shared_ptr<CryptoKeyPair> userKey;
    platform::ObserverToken observer;
    int posts = 0;
};

TEST(QMSyncCryptoServerIDTest, only_short_plain_identifiers_may_name_keys)
{
    const struct {
        const char* id;
        bool safe;
    } cases[] = {
        { "123", true },
        { "a-b_c.9", true },
        { "", false },
        { ".hidden", false },
        { "../x", false },
        { "a/b", false },
        { "a b", false },
        { "ä", false },
        { "x\n", false },
    };
    // The line feed case matters because a pattern ending in a plain dollar anchor would accept a
    // trailing newline.
    for (const auto& c : cases)
        EXPECT_EQ(QMIsSafeServerID(QString::fromUtf8(c.id)), c.safe) << c.id;
    // The length limit is inclusive: 128 characters pass and 129 do not.
    EXPECT_TRUE(QMIsSafeServerID(QString(128, QLatin1Char('7'))));
    EXPECT_FALSE(QMIsSafeServerID(QString(129, QLatin1Char('7'))));
}

TEST_F(QMSyncCryptoJournalTest, the_vault_key_comes_from_a_grant_whose_user_key_is_held)
{
    QMWebJournal journal = encryptedJournal(1);
    EXPECT_EQ(service.extractVaultKeyFromJournal(journal).value(), kVaultKey);

    // No encryption info at all, which is reported apart from a vault that cannot be opened.
    QMWebJournal plain;
    EXPECT_EQ(journalCode(service.extractVaultKeyFromJournal(plain).error()), QMSyncError::contentNotEncrypted);

    QMWebJournal strangers = journal;
    const std::shared_ptr<CryptoKeyPair> other = crypto_test::newPair();
    // This grant exists but is made for a pair that the key store lacks, so the result is a
    // missing key. Without any grants, further down, the result is missing access.
    strangers.encryptionInfo->vault->grants
        = QList<QMWebJournalGrant> { *QMWebJournalGrant::create(QStringLiteral("7"), *other, kVaultKey) };
    EXPECT_EQ(journalCode(service.extractVaultKeyFromJournal(strangers).error()), QMSyncError::encryptionKeyNotFound);
    strangers.encryptionInfo->vault->grants.reset();
    EXPECT_EQ(journalCode(service.extractVaultKeyFromJournal(strangers).error()), QMSyncError::journalAccessNotGranted);
}

TEST_F(QMSyncCryptoJournalTest, names_and_descriptions_read_back_and_plain_or_broken_names_never_show)
{
    const QMWebJournal journal = encryptedJournal(1);
    const QMResult<QMWebJournal> opened = service.decryptedJournal(journal);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(opened->name, std::optional<QString>(QStringLiteral("Garden notes")));
    EXPECT_EQ(opened->snakeyJournalDescription, std::optional<QString>(QStringLiteral("Seeds and soil")));
    // The sealed text was set in one description field, yet the decrypted record carries it in
    // both.
    EXPECT_EQ(opened->legacyJournalDescription, std::optional<QString>(QStringLiteral("Seeds and soil")));

    const QString unreadable = QStringLiteral("(Error reading name)");
    // Both names must give the placeholder: one is plain text inside an encrypted journal, the
    // other is properly sealed but under 32 bytes of 'w' instead of the vault key.
    for (const QString& name :
        { QStringLiteral("Planted by someone in the clear"),
            QString::fromLatin1(
                QMSyncSymmetricCryptor::initWithKeyData(QByteArray(32, 'w'))->encryptData("other key")->toBase64()) }) {
        QMWebJournal odd = journal;
        odd.name = name;
        odd.snakeyJournalDescription = QStringLiteral("not sealed");
        const QMResult<QMWebJournal> read = service.decryptedJournal(odd);
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(read->name, std::optional<QString>(unreadable)) << name.toStdString();
        // An unreadable description is left as it came, unlike the name, and neither makes the
        // whole call fail.
        EXPECT_EQ(read->snakeyJournalDescription, std::optional<QString>(QStringLiteral("not sealed")));
    }

    QMWebJournal plain;
    plain.journalID = QStringLiteral("P");
    plain.name = QStringLiteral("Open book");
    // Without encryption info a plain name is legitimate and stays, so the placeholder is tied to
    // encrypted journals.
    EXPECT_EQ(service.decryptedJournal(plain)->name, plain.name);
}

TEST_F(QMSyncCryptoJournalTest, one_bad_key_in_a_vault_does_not_stop_the_good_ones)
{
    const QMWebJournal journal = encryptedJournal(3);
    // The middle key is chosen so that good keys lie on both sides of it, which shows that the
    // import goes on after a refusal.
    const QString badFingerprint = (*journal.encryptionInfo->vault->keys)[1].fingerprint->string();
    QMSyncCryptoService::setJournalKeyCheck([&](const QMWebJournalKey& key, const QMWebJournal&, const QString& userID,
                                                const std::shared_ptr<CryptoKeyPair>& signer) {
        // The user and signer are checked as well, so passing the wrong ones would refuse every
        // key and break the count of two below.
        return userID == kJournalUserID && signer->keyFingerprint() == userKey->keyFingerprint()
            && key.fingerprint->string() != badFingerprint;
    });
    const QMStatus imported = service.importKeysFromJournal(journal);
    ASSERT_FALSE(imported.ok());
    EXPECT_EQ(journalCode(imported.error()), QMSyncError::invalidSignature);
    // The two accepted keys stay stored although the call reports an error, so a failed import is
    // partial and can be repeated.
    EXPECT_EQ(keys->existingKeyIDsForKeyUsage(CryptoKeyUsage::forJournalID(QStringLiteral("J1"))).size(), 2);
    EXPECT_FALSE(keys->existingKeyPairWithFingerprint(badFingerprint));
    EXPECT_EQ(posts, 0) << "no notification after a failure";

    // Held keys are skipped without a check; with the bad one accepted now
    // the import completes and is announced.
    QMSyncCryptoService::setJournalKeyCheck([](const QMWebJournalKey&, const QMWebJournal&, const QString&,
                                                const std::shared_ptr<CryptoKeyPair>&) { return true; });
    EXPECT_TRUE(service.importKeysFromJournal(journal).ok());
    EXPECT_EQ(keys->existingKeyIDsForKeyUsage(CryptoKeyUsage::forJournalID(QStringLiteral("J1"))).size(), 3);
    EXPECT_EQ(posts, 1);
    // Two keys from the first run and one from the second. A count of 5 would mean the held keys
    // had been stored again.
    EXPECT_EQ(keys->imports(), 3);
}

TEST_F(QMSyncCryptoJournalTest, the_installed_checker_takes_keys_the_user_signed_and_refuses_others)
{
    // Keys signed by the user's own key pass the default check.
    const QMWebJournal journal = encryptedJournal(2);
    ASSERT_TRUE(service.importKeysFromJournal(journal).ok());
    EXPECT_EQ(keys->existingKeyIDsForKeyUsage(CryptoKeyUsage::forJournalID(QStringLiteral("J1"))).size(), 2);
    EXPECT_EQ(posts, 1);

    // A key signed by someone else, on a journal the user did not join by
    // invitation, is refused.
    const std::shared_ptr<CryptoKeyPair> other = crypto_test::newPair();
    // Zero keys still gives a vault with an empty key list and a valid grant, so the foreign key
    // appended next is the sole reason for refusal.
    QMWebJournal foreign = encryptedJournal(0, QStringLiteral("J2"));
    // The key names the current user as signer, but the signature is made with another pair. The
    // claimed ID alone must not be enough.
    foreign.encryptionInfo->vault->keys->append(
        *QMWebJournalKey::create(*crypto_test::newPair(), kVaultKey, *other, kJournalUserID));
    EXPECT_EQ(journalCode(service.importKeysFromJournal(foreign).error()), QMSyncError::invalidSignature);
    EXPECT_TRUE(keys->existingKeyIDsForKeyUsage(CryptoKeyUsage::forJournalID(QStringLiteral("J2"))).isEmpty());
    EXPECT_EQ(posts, 1);
}

TEST_F(QMSyncCryptoJournalTest, keys_are_refused_without_a_grant_or_a_safe_journal_id)
{
    const QMWebJournal journal = encryptedJournal(1);

    // The check accepts everything, so the refusals below come from the journal ID and the grant.
    QMSyncCryptoService::setJournalKeyCheck([](const QMWebJournalKey&, const QMWebJournal&, const QString&,
                                                const std::shared_ptr<CryptoKeyPair>&) { return true; });
    QMWebJournal unsafe = encryptedJournal(1, QStringLiteral("../../keys"));
    EXPECT_EQ(journalCode(service.importKeysFromJournal(unsafe).error()), QMSyncError::missingRequiredInformation);

    QMWebJournal notForUs = journal;
    // The grant is locked to the user's own held key but names user 7. Importing goes by the user
    // ID, so holding the key does not help.
    notForUs.encryptionInfo->vault->grants
        = QList<QMWebJournalGrant> { *QMWebJournalGrant::create(QStringLiteral("7"), *userKey, kVaultKey) };
    EXPECT_EQ(journalCode(service.importKeysFromJournal(notForUs).error()), QMSyncError::journalAccessNotGranted);

    QMWebJournal plain;
    plain.journalID = QStringLiteral("P");
    // A journal without encryption has nothing to import, which counts as success but is not
    // announced.
    EXPECT_TRUE(service.importKeysFromJournal(plain).ok());
    // Covers all three attempts: neither the refused journals nor the plain one may have stored a
    // key.
    EXPECT_EQ(keys->imports(), 0);
    EXPECT_EQ(posts, 0);
}

} // namespace crypto_journal_test
