// What the crypto service refuses: plain content where a journal requires
// encryption, new keys where a stored one is only out of reach, a master
// key read from a keychain that cannot be read, and content keys or record
// sealing vouched for by any key but the user's own.

#include "core/sync/Encryption/Service/QMSyncCryptoService.h"

#include "core/sync/Encryption/KeyStore/CryptoKeyManager.h"
#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/sync/Encryption/Blobs/RSACryptor.h"
#include "core/sync/Encryption/tests/KeychainTestSupport.h"
#include "core/sync/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"
#include "platform/testsupport/WaitUntil.h"

#include <gtest/gtest.h>

#include <thread>

#include <future>

using crypto_test::MemoryKeyStore;

namespace crypto_policy_test {

// SetUp signs this account in, so key usages built from this ID are the signed-in user's own.
const QString kPolicyUserID = QStringLiteral("42");

// The result is optional so that it compares directly with the error columns of the case tables
// below, where an empty value stands for success.
std::optional<QMSyncError> codeOf(const QMError& error)
{
    return QMSyncErrorFromError(error);
}

// A comment record as the server sends it, reduced to what decryption needs.
struct CommentRecord {
    QString uuid;
    QString journalID;
    // Holds the sealed bytes on the way in. The opened copy comes back with this empty and the
    // text in richTextJSON.
    std::optional<QByteArray> encryptedContent;
    std::optional<QString> richTextJSON;
};

// GoogleTest builds a new fixture for each test, so journals, stored keys and the generation and
// import counts start afresh every time. The tests plant keys and journals first, call the
// service, then read the counters of the key store to see what it did not do.
class QMSyncCryptoPolicyTest : public keychain_test::SharedKeychainTest {
protected:
    void SetUp() override
    {
        SharedKeychainTest::SetUp();
        user = crypto_test::signIn(store, kPolicyUserID);
    }

    // Inserts a journal and saves it. The service is built on the store's coordinator and not on
    // this context, so the journal has to be saved before the service is asked about it. An empty
    // activeKey gives a journal that has no key yet.
    QMJournal* addJournal(const QString& syncID, bool wantsEncryption, const QString& activeKey)
    {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&store.mainContext());
        journal->setSyncJournalID(syncID);
        journal->setWantsEncryption(wantsEncryption);
        journal->setActiveKeyFingerprint(activeKey);
        QMTestStore::save(store.mainContext());
        return journal;
    }

    QMTestStore store;
    // Null until SetUp has signed the user in. Tests that change the user through it save the main
    // context afterwards.
    QMUser* user = nullptr;
    // Shared with the service, so a test can plant keys in the store the service uses and read its
    // counters after the call.
    std::shared_ptr<MemoryKeyStore> keys = std::make_shared<MemoryKeyStore>();
    // Members are initialized in the order they are declared, so this has to stay below store and
    // keys, which it takes as arguments.
    QMSyncCryptoService service { store.coordinator(), keys };
};

// Runs four kinds of journal through one table: one with a key, one that wants encryption but has
// no key, one that does not want it, and one that was never added. The rule is that a journal
// wanting encryption refuses plain content even while its own key is absent.
TEST_F(QMSyncCryptoPolicyTest, a_journal_that_wants_encryption_never_sends_or_takes_plain_content)
{
    // The key is made before its journal, because the journal record refers to it by fingerprint.
    const CryptoKeyID key = keys->addNew(CryptoKeyUsage::forJournalID(QStringLiteral("KEYED")));
    addJournal(QStringLiteral("KEYED"), true, key.keyFingerprint);
    addJournal(QStringLiteral("WAITING"), true, QString());
    addJournal(QStringLiteral("PLAIN"), false, QString());

    const QByteArray plainEntry = R"({"id":"E1"})";
    const struct {
        const char* journalID;
        // Follows the journal's wish and not whether a key is at hand: WAITING counts as
        // configured although sealing for it fails.
        bool configured;
        std::optional<QMSyncError> sealing; // none: sealed
        std::optional<QMSyncError> plainArriving; // none: accepted
    } cases[] = {
        { "KEYED", true, std::nullopt, QMSyncError::contentNotEncrypted },
        { "WAITING", true, QMSyncError::journalKeyNotDownloaded, QMSyncError::contentNotEncrypted },
        { "PLAIN", false, QMSyncError::journalKeyNotDownloaded, std::nullopt },
        { "UNKNOWN", false, QMSyncError::journalKeyNotDownloaded, std::nullopt },
    };
    for (const auto& c : cases) {
        const QString journalID = QString::fromUtf8(c.journalID);
        EXPECT_EQ(service.isEncryptionConfigured(journalID), c.configured) << c.journalID;

        const QMResult<QByteArray> sealed = service.encryptedEntryData(plainEntry, journalID);
        // Success is folded into an empty optional, so one comparison covers both results. The
        // error is read only when the call failed.
        EXPECT_EQ(sealed.ok() ? std::nullopt : codeOf(sealed.error()), c.sealing) << c.journalID;
        // Only KEYED gets here. Its sealed bytes must be recognizable as encrypted and must open
        // to exactly the bytes that went in.
        if (sealed) {
            EXPECT_TRUE(QMSyncSymmetricCryptor::isDataEncrypted(*sealed));
            EXPECT_EQ(service.decryptedEntryData(*sealed, journalID).value(), plainEntry);
        }

        // The raw data, entry and comment forms each take plain content here and must agree. If
        // one of them let it through, a journal that wants encryption could be fed plain content
        // by that route.
        const QMResult<QByteArray> entry = service.decryptedEntryData(plainEntry, journalID);
        const QMResult<QMWebEntry> record = service.decryptedEntry(plainEntry, journalID);
        const QMResult<QString> comment = service.decryptedEntryCommentText(QByteArray(R"({"text":"hi"})"), journalID);
        EXPECT_EQ(entry.ok() ? std::nullopt : codeOf(entry.error()), c.plainArriving) << c.journalID;
        EXPECT_EQ(record.ok() ? std::nullopt : codeOf(record.error()), c.plainArriving) << c.journalID;
        EXPECT_EQ(comment.ok() ? std::nullopt : codeOf(comment.error()), c.plainArriving) << c.journalID;
    }
}

// Covers the three states of a record's content: sealed, absent and plain. Absent and plain
// content give different errors, so a caller can tell an empty record from one that arrived
// unencrypted.
TEST_F(QMSyncCryptoPolicyTest, a_comment_record_is_opened_into_its_rich_text)
{
    const CryptoKeyID key = keys->addNew(CryptoKeyUsage::forJournalID(QStringLiteral("J")));
    addJournal(QStringLiteral("J"), true, key.keyFingerprint);
    // The letters outside ASCII make the round trip fail if the text is encoded one way when
    // sealed and read another way when opened.
    const QString text = QStringLiteral(R"({"ops":["grüße"]})");
    const CommentRecord sealed { QStringLiteral("C1"), QStringLiteral("J"),
        service.encryptedEntryComment(text, QStringLiteral("J")).value(), std::nullopt };

    const QMResult<CommentRecord> opened = service.decryptedEntryComment(sealed);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(opened->uuid, QStringLiteral("C1"));
    EXPECT_EQ(opened->richTextJSON, std::optional<QString>(text));
    EXPECT_FALSE(opened->encryptedContent);
    EXPECT_TRUE(sealed.encryptedContent) << "the record given is not changed";

    // With no encrypted content there is nothing to open, and that is reported as a client error,
    // not as an empty comment.
    const QMResult<CommentRecord> empty = service.decryptedEntryComment(
        CommentRecord { QStringLiteral("C2"), QStringLiteral("J"), std::nullopt, std::nullopt });
    EXPECT_EQ(codeOf(empty.error()), QMSyncError::undefinedClientError);
    // Here the content field is filled, but with the readable UTF-8 text. Journal J wants
    // encryption, so the record is refused.
    const QMResult<CommentRecord> plain = service.decryptedEntryComment(
        CommentRecord { QStringLiteral("C3"), QStringLiteral("J"), text.toUtf8(), std::nullopt });
    EXPECT_EQ(codeOf(plain.error()), QMSyncError::contentNotEncrypted);
}

// These overloads return an optional and report failure through the last argument. The same error
// variable is passed from call to call, so each check depends on the call just before it.
TEST_F(QMSyncCryptoPolicyTest, the_out_parameter_forms_carry_the_sync_error)
{
    const CryptoKeyID key = keys->addNew(CryptoKeyUsage::forJournalID(QStringLiteral("J")));
    addJournal(QStringLiteral("J"), true, key.keyFingerprint);
    const QMWebEntry entry = QMWebEntry::fromJSONData(R"({"id":"E1"})").value();

    // Starts out holding an error, so the check after the call shows that success clears it and
    // does not merely leave it alone.
    std::optional<QMError> error = QMSyncErrorMake(QMSyncError::unavailable);
    const std::optional<QByteArray> sealed = service.encryptedEntry(entry, QStringLiteral("J"), error);
    ASSERT_TRUE(sealed);
    EXPECT_FALSE(error) << "cleared on success";
    // No journal ID is passed to this form, so the key has to be found from the sealed bytes
    // alone.
    EXPECT_EQ(service.decryptedEntry(*sealed, error)->entryID(), QStringLiteral("E1"));

    // No journal has this ID, so there is no key to seal the entry with.
    EXPECT_FALSE(service.encryptedEntry(entry, QStringLiteral("nope"), error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), QMSyncErrorDomain);
    EXPECT_EQ(error->code(), 22);

    const std::optional<QByteArray> media = service.encryptedMediaObject("bytes", QStringLiteral("J"), error);
    ASSERT_TRUE(media);
    EXPECT_EQ(service.decryptedMediaObject(*media, error), std::optional<QByteArray>("bytes"));
    // Sealed to a fresh pair that is never put in the key store, so the service has no private key
    // to open it with.
    const QByteArray strangers = *QMSyncCryptoService::encrypt("x", *crypto_test::newPair(), false);
    EXPECT_FALSE(service.decryptedMediaObject(strangers, error));
    EXPECT_EQ(error->code(), 22);
}

// A key that is stored but fails to load must not be taken for an absent one. A new key in its
// place would leave whatever was sealed to the old key out of reach. Both the blocking and the
// callback way of asking for a key are tried.
TEST_F(QMSyncCryptoPolicyTest, a_stored_key_that_does_not_load_is_never_replaced_by_a_new_one)
{
    // Leaves a content key in the store that is known to exist but cannot be loaded, which is a
    // different state from having no content key.
    keys->addUnloadable(CryptoKeyUsage::forContentUserID(kPolicyUserID));
    const QMStatus content = service.generateContentKeyIfNeeded();
    ASSERT_FALSE(content.ok());
    EXPECT_TRUE(content.error().is(CryptoKeyManagerErrorDomain, CryptoKeyManagerError::keyFileUnreadable));

    keys->addUnloadable(CryptoKeyUsage::forUserID(kPolicyUserID));
    // The answer comes through a callback, so the test blocks on the future until it arrives. The
    // callback must run exactly once: a second set_value would throw, and with no call at all the
    // wait would not end.
    std::promise<std::optional<QMError>> answered;
    service.generateKeyForUsage(
        CryptoKeyUsage::forUserID(kPolicyUserID), [&](QMResult<std::shared_ptr<CryptoKeyPair>> pair) {
            answered.set_value(pair ? std::nullopt : std::optional<QMError>(pair.error()));
        });
    const std::optional<QMError> error = answered.get_future().get();
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->is(CryptoKeyManagerErrorDomain, CryptoKeyManagerError::keyFileUnreadable));
    // Checked last so that it covers both requests above: neither may have started a generation.
    EXPECT_EQ(keys->generations(), 0);
}

TEST_F(QMSyncCryptoPolicyTest, generations_that_do_not_answer_end_the_wait_at_the_set_time_outs)
{
    QMSyncLogCapture log;
    // From here on the key store leaves generation requests unanswered, so the service can stop
    // waiting only by timing out.
    keys->holdGenerations();
    // Shortened so that the test does not sit out the full waits. The log texts checked below
    // still name 10 and 20 seconds, as they do not follow these values.
    service.contentKeyTimeout = std::chrono::milliseconds(1);
    service.journalKeysTimeout = std::chrono::milliseconds(1);
    // The two time-outs are reported differently: this call still returns success, while
    // generateJournalKeysIfNeeded returns false.
    EXPECT_TRUE(service.generateContentKeyIfNeeded().ok()) << "a time-out is not an error";
    EXPECT_TRUE(log.logged(QStringLiteral("Unable to generate content key after 10 seconds")));

    user->setUserKeyFingerprint(QStringLiteral("abc"));
    QMTestStore::save(store.mainContext());
    // This journal wants encryption and has no key, which gives generateJournalKeysIfNeeded
    // something to generate.
    addJournal(QStringLiteral("J1"), true, QString());
    EXPECT_FALSE(service.generateJournalKeysIfNeeded());
    EXPECT_TRUE(log.logged(QStringLiteral("Timeout occurred after 20 seconds while waiting for key generation")));
    // The wait may end before the held request reaches the key store.
    EXPECT_TRUE(testsupport::waitUntil([&] { return keys->generations() >= 2; }));
    // The wait above is satisfied by two or more, so the exact count is checked separately: one
    // request for the content key and one for the journal, with no repeat after a time-out.
    EXPECT_EQ(keys->generations(), 2);
}

// A failed keychain read must come back as unavailable and not as a missing key, since a caller
// could answer a missing key by making or storing another one.
TEST_F(QMSyncCryptoPolicyTest, an_unreadable_keychain_is_not_a_missing_master_key)
{
    const auto unavailable = makeKeychainUnavailable();
    QMWebContentKeyVault vault;
    vault.userKey = QMJuniperUserKey { QStringLiteral("ab12"), QStringLiteral("-----"), QByteArray("sealed") };
    const QMResult<bool> imported = service.importContentKeyVault(vault);
    ASSERT_FALSE(imported.ok());
    EXPECT_EQ(codeOf(imported.error()), QMSyncError::unavailable);
    EXPECT_EQ(keys->imports(), 0);
    // The import may not have tried to write to the keychain either, because a write after a
    // failed read could replace a master key that is still there.
    EXPECT_EQ(unavailable->changeAttempts(), 0);
}

// A content key as someone holding `signer` makes one: its private key
// sealed to `sealedTo` (compressed, with `padding` newlines after the PEM),
// the public key and sealed bytes signed by `signer`.
QMJuniperContentKey forgedContentKey(
    const CryptoKeyPair& key, const CryptoKeyPair& signer, const CryptoKeyPair& sealedTo, qsizetype padding = 0)
{
    // Newlines after the PEM leave the key itself unchanged and add only size. They also compress
    // very well, so a large padding still gives a small sealed blob.
    const QByteArray pem = *key.privateKeyPEMData() + QByteArray(padding, '\n');
    QMJuniperContentKey forged { *key.keyFingerprint(), QString::fromLatin1(*key.publicKeyPEMData()),
        *QMSyncCryptoService::encrypt(pem, sealedTo, padding > 0), QByteArray() };
    // Signed last, because the signed message is built from the public key and sealed bytes
    // already placed in the record.
    forged.signature = RSACryptor::initWithKey(signer.key())->signData(*forged.signedMessage());
    return forged;
}

// A participant of a shared journal holds the journal's key too. Neither a
// record naming that key as the user key nor a content key it signed may
// give this account a key the participant holds; the record's user key
// must be the user's own key.
TEST_F(QMSyncCryptoPolicyTest, a_content_key_vouched_for_by_a_shared_journals_key_is_never_imported)
{
    const UserMasterKey masterKey(kPolicyUserID, QByteArrayLiteral("ABCDEFGHJKLMNPQRTUVWXYZ23467898"));
    // The import reads the master key from the keychain, so it has to be saved there before the
    // first vault is offered.
    ASSERT_TRUE(masterKey.saveToKeychain().ok());
    const CryptoKeyID userKeyID = keys->addNew(CryptoKeyUsage::forUserID(kPolicyUserID));
    const CryptoKeyID journalKeyID = keys->addNew(CryptoKeyUsage::forJournalID(QStringLiteral("SHARED")));
    // The key store holds both private keys, so content sealed to either pair could be opened
    // here. A refusal below therefore comes from a check and not from a lack of keys.
    const std::shared_ptr<CryptoKeyPair> userPair = keys->existingKeyPairForKeyID(userKeyID);
    const std::shared_ptr<CryptoKeyPair> journalPair = keys->existingKeyPairForKeyID(journalKeyID);
    const std::shared_ptr<CryptoKeyPair> attackers = crypto_test::newPair();
    // The account's real user key entry, as the server has it.
    const QMJuniperUserKey userKey = *QMSyncCryptoService::juniperUserKey(*userPair, masterKey);
    // A copy of the real entry in which only the fingerprint and public key are exchanged. The
    // sealed private key remains the user's.
    QMJuniperUserKey journalAsUserKey = userKey;
    journalAsUserKey.fingerprint = journalKeyID.keyFingerprint;
    journalAsUserKey.publicKey = QString::fromLatin1(*journalPair->publicKeyPEMData());

    const QMJuniperContentKey byJournal = forgedContentKey(*attackers, *journalPair, *journalPair);
    // Each row breaks one link of the chain from user key to content key. A wrong user key fails
    // the whole import, even with no content keys listed, while a bad content key is only skipped.
    // The padded row is signed and sealed by the right key, so its 70000 extra bytes are the only
    // thing left to refuse.
    const struct {
        const char* name;
        QMWebContentKeyVault vault;
        std::optional<QMSyncError> error; // none: the import succeeds, importing nothing
    } cases[] = {
        { "the journal key named as the user key", { journalAsUserKey, byJournal.fingerprint, { byJournal } },
            QMSyncError::encryptionKeyNotFound },
        { "the journal key named as the user key, no content keys", { journalAsUserKey, byJournal.fingerprint, {} },
            QMSyncError::encryptionKeyNotFound },
        { "the user key named, the journal key signing", { userKey, byJournal.fingerprint, { byJournal } },
            std::nullopt },
        { "signed by the user key, sealed to the journal key",
            { userKey, byJournal.fingerprint, { forgedContentKey(*attackers, *userPair, *journalPair) } },
            std::nullopt },
        { "a sealed private key that inflates past a key's size",
            { userKey, byJournal.fingerprint, { forgedContentKey(*attackers, *userPair, *userPair, 70000) } },
            std::nullopt },
    };
    for (const auto& c : cases) {
        const QMResult<bool> imported = service.importContentKeyVault(c.vault);
        if (c.error) {
            ASSERT_FALSE(imported.ok()) << c.name;
            EXPECT_EQ(codeOf(imported.error()), c.error) << c.name;
        } else {
            ASSERT_TRUE(imported.ok()) << c.name << ": " << imported.error().description().toStdString();
            EXPECT_FALSE(*imported) << c.name;
        }
        // The rows share one key store, so this is checked after each of them: a key taken by
        // mistake is then reported under the row that let it in.
        EXPECT_TRUE(keys->existingKeyIDsForKeyUsage(CryptoKeyUsage::forContentUserID(kPolicyUserID)).isEmpty())
            << c.name;
        // Looks the key up by fingerprint as well, which would also find it if it had been stored
        // under some other usage.
        EXPECT_FALSE(keys->existingKeyPairWithFingerprint(*attackers->keyFingerprint())) << c.name;
    }

    // The same key signed and sealed by the user key is taken.
    const QMJuniperContentKey genuine = forgedContentKey(*attackers, *userPair, *userPair);
    const QMResult<bool> imported = service.importContentKeyVault({ userKey, genuine.fingerprint, { genuine } });
    ASSERT_TRUE(imported.ok());
    // True means that a content key was imported, whereas the skipped keys above gave a successful
    // result holding false.
    EXPECT_TRUE(*imported);
    EXPECT_EQ(keys->existingKeyIDsForKeyUsage(CryptoKeyUsage::forContentUserID(kPolicyUserID)).size(), 1);
}

// The active content key's fingerprint comes from the server's key record:
// record contents are sealed only when it names one of the user's own
// content keys.
TEST_F(QMSyncCryptoPolicyTest, record_contents_are_sealed_to_the_users_own_content_keys_only)
{
    // All four keys lie in the same key store, so being able to load a key is not enough. Its
    // usage and its user must match as well.
    const CryptoKeyID userKeyID = keys->addNew(CryptoKeyUsage::forUserID(kPolicyUserID));
    const CryptoKeyID journalKeyID = keys->addNew(CryptoKeyUsage::forJournalID(QStringLiteral("SHARED")));
    const CryptoKeyID strangersContent = keys->addNew(CryptoKeyUsage::forContentUserID(QStringLiteral("7")));
    const CryptoKeyID ownContent = keys->addNew(CryptoKeyUsage::forContentUserID(kPolicyUserID));
    const QByteArray json = R"({"kind":"syncSettings"})";
    const struct {
        const char* name;
        QString active;
        bool seals;
    } cases[] = {
        { "a shared journal's key", journalKeyID.keyFingerprint, false },
        { "the user key", userKeyID.keyFingerprint, false },
        { "another account's content key", strangersContent.keyFingerprint, false },
        { "the user's content key", ownContent.keyFingerprint, true },
        { "the user's content key in upper case", ownContent.keyFingerprint.toUpper(), true },
    };
    for (const auto& c : cases) {
        // Set and saved for every row, so that the service meets the new fingerprint on its next
        // call.
        user->setActiveContentKeyFingerprint(c.active);
        QMTestStore::save(store.mainContext());
        const QMResult<QByteArray> sealed = service.encryptedWebContentData(json, QStringLiteral("QMWebSyncSettings"));
        if (!c.seals) {
            ASSERT_FALSE(sealed.ok()) << c.name;
            // The key exists in each refused row, yet the answer is the same as for an account
            // with no active content key. Nothing falls back to the user's own content key.
            EXPECT_EQ(codeOf(sealed.error()), QMSyncError::noActiveContentKey) << c.name;
            continue;
        }
        ASSERT_TRUE(sealed.ok()) << c.name;
        // The sealed data names the key as the key store spells it, even in the row where the
        // account's fingerprint is in upper case.
        EXPECT_EQ(QMSyncSymmetricCryptor::extractLockedKeyInfoFromData(*sealed)->fingerprint, ownContent.keyFingerprint)
            << c.name;
    }
}

} // namespace crypto_policy_test
