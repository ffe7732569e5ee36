// Journal key records: sealed keys and signatures, wrong vault key lengths, update records, empty
// and mistyped fields, fingerprints.
#include "core/sync/WebRecords/Journals/QMWebKeyVault.h"

#include "core/sync/Encryption/KeyStore/P12Handler.h"
#include "core/sync/Encryption/QMDataDigests.h"
#include "core/sync/Encryption/KeyStore/QMKeyIdentity.h"
#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/sync/Encryption/Blobs/RSACryptor.h"
#include "core/sync/Encryption/tests/QMTestKeyPairs.h"
#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// Two pairs made once: generating RSA keys is slow.
const CryptoKeyPair& journalPair()
{
    // The function-local static is initialised on the first call, and every later call returns a
    // reference to the same pair. Tests can therefore compare keys, fingerprints and signatures
    // across separate calls.
    static const auto pair = std::make_shared<CryptoKeyPair>(encryption_test::processKeyPair().release());
    return *pair;
}
const CryptoKeyPair& userPair()
{
    // A static of its own, separate from the journal's. Tests that check who signed something
    // depend on the two pairs being different.
    static const auto pair = std::make_shared<CryptoKeyPair>(encryption_test::processKeyPair().release());
    return *pair;
}

// 32 bytes is the length that QMWebJournalKey::create() accepts; a test below shows 31 and 33
// refused. The content is fixed, so fingerprints of the key are the same in every call.
QByteArray vaultKey()
{
    return QByteArray(32, '\x5a');
}

// 64 hex digits are the 32 bytes of a SHA-256 digest. Upper-case digits do not match.
bool isLowerHexFingerprint(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{64}$"));
    return pattern.match(text).hasMatch();
}

// The snake-case decoder also reads camel-case member names, as the tests below show by feeding it
// both, so it serves for all records here.
template <typename T> QMResult<T> decodeSnake(const QByteArray& json)
{
    return QMJSONDecoder::basaltRecordDecoderSnakeCase().decode<T>(json);
}

} // namespace

// Follows one key through its parts: the public key in PEM form, the private key sealed with the
// vault key, an update record signed by the user and a second signature by the journal key itself.
TEST(QMWebJournalKey, a_sealed_key_has_every_field_and_both_signatures_verify)
{
    // One millisecond is added on either side, so a timestamp rounded to milliseconds still falls
    // inside the window.
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
    const std::optional<QMWebJournalKey> key
        = QMWebJournalKey::create(journalPair(), vaultKey(), userPair(), QStringLiteral("user-1"));
    const QDateTime after = QDateTime::currentDateTimeUtc().addMSecs(1);
    ASSERT_TRUE(key.has_value());
    // Each field is an optional that is dereferenced further down, so the test must stop here if
    // one is absent.
    ASSERT_TRUE(
        key->publicKey && key->encryptedPrivateKey && key->fingerprint && key->updateRecord && key->journalSignature);
    EXPECT_EQ(key->publicKey->toUtf8(), *journalPair().publicKeyPEMData());
    EXPECT_EQ(key->fingerprint->string(), *journalPair().keyFingerprint());
    EXPECT_TRUE(isLowerHexFingerprint(key->fingerprint->string()));

    const QMWebSignedUpdate& update = *key->updateRecord;
    ASSERT_TRUE(update.byId && update.at && update.fingerprint && update.signature);
    EXPECT_EQ(*update.byId, QStringLiteral("user-1"));
    EXPECT_GE(*update.at, before);
    EXPECT_LE(*update.at, after);
    EXPECT_EQ(update.fingerprint->string(), *userPair().keyFingerprint());
    EXPECT_TRUE(isLowerHexFingerprint(update.fingerprint->string()));

    const QByteArray sealed = key->encryptedPrivateKey->data;
    const RSACryptor user = *QMRSACryptorForKeyPair(userPair());
    const RSACryptor journal = *QMRSACryptorForKeyPair(journalPair());
    // The user's signature covers the public PEM followed directly by the sealed private key.
    // Order and bytes both count: changing either half, or putting a separator between them, makes
    // verification fail.
    EXPECT_TRUE(user.verifySignature(update.signature->data(), *journalPair().publicKeyPEMData() + sealed));
    EXPECT_EQ(key->signedUpdateMessage(), *journalPair().publicKeyPEMData() + sealed);
    EXPECT_FALSE(journal.verifySignature(update.signature->data(), *journalPair().publicKeyPEMData() + sealed))
        << "the update is signed by the user key, not the journal key";
    // The journal's own signature covers the sealed private key alone, without the public key in
    // front.
    EXPECT_TRUE(journal.verifySignature(key->journalSignature->data(), sealed));

    // The private half opens with the vault key and nothing is embedded.
    const QMResult<QByteArray> opened = QMSyncSymmetricCryptor::initWithKeyData(vaultKey())->open(sealed);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(*opened, *journalPair().privateKeyPEMData());
    // The sealed data gives no hint about which key locks it, so whoever opens it has to know the
    // vault key already.
    EXPECT_FALSE(QMSyncSymmetricCryptor::extractLockedKeyInfoFromData(sealed).has_value());
}

// Tries an empty key, one of half the length and the two neighbours of 32. Each must give no
// record, and the log shows how far create() got: the key-access message is there, the two signing
// messages are not.
TEST(QMWebJournalKey, a_vault_key_of_another_length_fails_before_any_signing)
{
    for (int length : { 0, 16, 31, 33 }) {
        // Made anew for every length, so a message logged for an earlier length cannot satisfy the
        // check for this one.
        QMSyncLogCapture capture;
        EXPECT_FALSE(QMWebJournalKey::create(journalPair(), QByteArray(length, 'k'), userPair(), QStringLiteral("u")))
            << length;
        const QStringList messages = capture.messages();
        EXPECT_TRUE(messages.contains(QStringLiteral("Unable to access public/private key data from a key"))) << length;
        EXPECT_FALSE(messages.contains(QStringLiteral("Unable to sign journal key")));
        EXPECT_FALSE(messages.contains(QStringLiteral("Unable to generate an RSA signature")));
    }
}

// The member called updateRecord in code is written as "updated". Other readers depend on that
// name, so renaming the member must not change it.
TEST(QMWebJournalKey, the_update_record_travels_under_updated_and_decodes_back)
{
    const QMWebJournalKey key = *QMWebJournalKey::create(journalPair(), vaultKey(), userPair(), QStringLiteral("u"));
    const QByteArray plain = *QMJSONEncoder::basaltRecordEncoder().encode(key);
    // Matches raw text, so it also fixes that byId comes before at and that no spaces are written.
    EXPECT_TRUE(plain.contains(R"("updated":{"byId":"u","at":)"));
    EXPECT_FALSE(plain.contains("updateRecord"));
    const QByteArray snake = *QMJSONEncoder::basaltRecordEncoderSnakeCase().encode(key);
    // "by_id" sits inside the update record, which shows that the renaming reaches nested records
    // as well as the top level.
    for (const char* member : { "\"public_key\"", "\"encrypted_private_key\"", "\"journal_signature\"", "\"by_id\"" })
        EXPECT_TRUE(snake.contains(member)) << member;

    for (const QByteArray& json : { plain, snake }) {
        const QMResult<QMWebJournalKey> decoded = decodeSnake<QMWebJournalKey>(json);
        ASSERT_TRUE(decoded.ok()) << json.toStdString();
        // The key was stamped with the current time, so equality also requires that the timestamp
        // comes through encoding and decoding unchanged.
        EXPECT_EQ(*decoded, key);
        EXPECT_EQ(qHash(*decoded), qHash(key));
    }
}

TEST(QMWebJournalKeyRecords, an_empty_object_gives_all_fields_absent_and_encodes_back_empty)
{
    // The generic lambda takes the record type from its argument, so one body serves all five
    // types. A new record type needs only another call below.
    auto check = [](auto empty) {
        using Record = decltype(empty);
        const QMResult<Record> decoded = decodeSnake<Record>("{}");
        ASSERT_TRUE(decoded.ok()) << Record::jsonTypeName;
        EXPECT_EQ(*decoded, empty) << Record::jsonTypeName;
        // Absent fields are left out altogether; writing them as null would not give "{}".
        EXPECT_EQ(*QMJSONEncoder::basaltRecordEncoderSnakeCase().encode(*decoded), QByteArray("{}"));
    };
    check(QMWebJournalEncryptionInfo {});
    check(QMWebKeyVault {});
    check(QMWebJournalKey {});
    check(QMWebJournalGrant {});
    check(QMWebSignedUpdate {});
}

// Each case spoils one value: bad base64, a number or a list where text belongs, an object for a
// list, words for a date, and text for the whole vault. The error has to climb to the outermost
// record. If the bad field were just dropped, a damaged vault would look like one with absent
// fields.
TEST(QMWebJournalKeyRecords, a_mistyped_field_fails_the_enclosing_record)
{
    const char* cases[] = {
        R"({"vault":{"keys":[{"encrypted_private_key":"%%%"}]}})",
        R"({"vault":{"grants":[{"user_id":7}]}})",
        R"({"vault":{"vault_key_fingerprint":["ab"]}})",
        R"({"vault":{"keys":{}}})",
        R"({"vault":{"keys":[{"updated":{"at":"yesterday"}}]}})",
        R"({"vault":"plaintext"})",
    };
    for (const char* json : cases)
        EXPECT_FALSE(decodeSnake<QMWebJournalEncryptionInfo>(json).ok()) << json;
}

// Locally computed fingerprints are lower-case hex, so received ones are folded on decoding and
// plain comparison works: "ABCD" is held as "abcd". The short samples also show that decoding does
// not insist on 64 digits. Snake-case and camel-case names are mixed in the input on purpose.
TEST(QMWebJournalKeyRecords, fingerprints_received_in_upper_case_are_held_in_lower_case)
{
    const QMResult<QMWebJournalEncryptionInfo> info = decodeSnake<QMWebJournalEncryptionInfo>(
        R"({"vault":{"vault_key_fingerprint":"ABCD","grants":[{"userFingerprint":"EF01","vaultKeyFingerprint":"AB"}],)"
        R"("keys":[{"fingerprint":"CAFE","updated":{"fingerprint":"BEEF","at":1700000000123}}]}})");
    ASSERT_TRUE(info.ok()) << info.error().description().toStdString();
    const QMWebKeyVault& vault = *info->vault;
    EXPECT_EQ(vault.vaultKeyFingerprint->string(), QStringLiteral("abcd"));
    EXPECT_EQ(vault.grants->at(0).userFingerprint->string(), QStringLiteral("ef01"));
    EXPECT_EQ(vault.grants->at(0).vaultKeyFingerprint->string(), QStringLiteral("ab"));
    EXPECT_EQ(vault.keys->at(0).fingerprint->string(), QStringLiteral("cafe"));
    EXPECT_EQ(vault.keys->at(0).updateRecord->fingerprint->string(), QStringLiteral("beef"));
    EXPECT_EQ(vault.keys->at(0).updateRecord->at->toMSecsSinceEpoch(), 1700000000123);
}

// Builds the same grant through both overloads, once from the PEM text of the public key and once
// from the key pair. Since OAEP draws a fresh random seed, ciphertexts cannot be compared; the
// test compares fingerprints and decrypts instead.
TEST(QMWebJournalGrant, two_grants_for_one_participant_share_fingerprints_but_not_ciphertext)
{
    const QString pem = QString::fromUtf8(*userPair().publicKeyPEMData());
    const std::optional<QMWebJournalGrant> fromPEM = QMWebJournalGrant::create(QStringLiteral("p"), pem, vaultKey());
    const std::optional<QMWebJournalGrant> fromPair
        = QMWebJournalGrant::create(QStringLiteral("p"), userPair(), vaultKey());
    ASSERT_TRUE(fromPEM && fromPair);
    EXPECT_NE(fromPEM->encryptedVaultKey, fromPair->encryptedVaultKey) << "RSA-OAEP is randomised";
    EXPECT_EQ(fromPEM->userFingerprint, fromPair->userFingerprint);
    EXPECT_EQ(fromPEM->userFingerprint->string(), *userPair().keyFingerprint());
    EXPECT_EQ(fromPEM->vaultKeyFingerprint, fromPair->vaultKeyFingerprint);
    // The fingerprint is the SHA-256 of the raw 32 key bytes, not of an encoded form.
    EXPECT_EQ(fromPEM->vaultKeyFingerprint->string(), qm_SHA256(vaultKey()));
    EXPECT_EQ(*fromPEM->userId, QStringLiteral("p"));
    // The participant's private key unlocks the vault key.
    EXPECT_EQ(QMRSACryptorForKeyPair(userPair())->decryptData(fromPEM->encryptedVaultKey->data), vaultKey());
}

TEST(QMWebJournalGrant, unreadable_pem_gives_no_grant_and_a_sync_warning)
{
    QMSyncLogCapture capture;
    EXPECT_FALSE(QMWebJournalGrant::create(QStringLiteral("p"), QStringLiteral("not a key"), vaultKey()));
    bool warned = false;
    // The warning may stand among other sync messages, so one match anywhere is enough.
    for (const platform::LogMessage& message : capture.syncMessages())
        warned = warned || message.message == QStringLiteral("Unable to lock journal vault key");
    EXPECT_TRUE(warned);
}

TEST(QMWebJournalGrant, the_developer_device_line_names_the_user_and_no_key_material)
{
    QMSyncLogCapture capture;
    // The preference object is shared by the whole process, so the old value is kept and put back
    // for the tests that run later.
    const bool wasDeveloper = QMPrefs::sharedPrefs()->isDeveloperDevice();
    QMPrefs::sharedPrefs()->setIsDeveloperDevice(true);
    const std::optional<QMWebJournalGrant> grant
        = QMWebJournalGrant::create(QStringLiteral("p-7"), userPair(), vaultKey());
    // Restored before the assertion below, because a failing ASSERT returns from the test at once
    // and would leave the flag switched on.
    QMPrefs::sharedPrefs()->setIsDeveloperDevice(wasDeveloper);
    ASSERT_TRUE(grant);
    const QStringList messages = capture.messages();
    EXPECT_TRUE(messages.contains(QStringLiteral("[Encryption Debug] Grant for UserID p-7")));
    // Goes through every captured message, not just the debug line, looking for the base64 form of
    // the locked and of the plain vault key.
    for (const QString& message : messages) {
        EXPECT_FALSE(message.contains(QString::fromLatin1(grant->encryptedVaultKey->data.toBase64())));
        EXPECT_FALSE(message.contains(QString::fromLatin1(vaultKey().toBase64())));
    }
}

// One overload of create() makes the first grant itself from the user's pair, the other takes
// finished grants. Both must name the vault key by the same fingerprint as the grants inside.
TEST(QMWebKeyVault, a_vault_and_its_grant_carry_the_same_vault_key_fingerprint)
{
    const QMWebJournalKey key = *QMWebJournalKey::create(journalPair(), vaultKey(), userPair(), QStringLiteral("u"));
    const std::optional<QMWebKeyVault> vault
        = QMWebKeyVault::create({ key }, vaultKey(), userPair(), QStringLiteral("u"));
    ASSERT_TRUE(vault);
    ASSERT_EQ(vault->grants->size(), 1);
    EXPECT_EQ(vault->vaultKeyFingerprint, vault->grants->at(0).vaultKeyFingerprint);
    EXPECT_EQ(vault->vaultKeyFingerprint->string(), qm_SHA256(vaultKey()));
    EXPECT_EQ(*vault->keys, QList<QMWebJournalKey> { key });

    // Reuses the existing grants. A newly made grant would have different ciphertext, and the two
    // vaults would then not be equal.
    const QMWebKeyVault withGrants = QMWebKeyVault::create({ key }, vaultKey(), *vault->grants);
    EXPECT_EQ(withGrants, *vault);

    // Round trip through the journal coders.
    const QMWebJournalEncryptionInfo info(*vault);
    const QMResult<QMWebJournalEncryptionInfo> decoded
        = decodeSnake<QMWebJournalEncryptionInfo>(*QMJSONEncoder::basaltRecordEncoderSnakeCase().encode(info));
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(*decoded, info);
}

// Beside the plain match, the cases cover an absent list, an empty list, a grant without a user ID
// standing before the right one, and a difference in case only. In the last case a null ID is
// looked up against a grant that has none: two missing IDs must not count as a match.
TEST(QMWebKeyVault, has_grant_matches_the_user_id_exactly)
{
    QMWebJournalGrant anonymous;
    QMWebJournalGrant alice;
    alice.userId = QStringLiteral("Alice");
    QMWebKeyVault vault;
    struct Case {
        std::optional<QList<QMWebJournalGrant>> grants;
        QString userID;
        bool expected;
    };
    const Case cases[] = {
        { std::nullopt, QStringLiteral("Alice"), false },
        { QList<QMWebJournalGrant> {}, QStringLiteral("Alice"), false },
        { QList<QMWebJournalGrant> { anonymous, alice }, QStringLiteral("Alice"), true },
        { QList<QMWebJournalGrant> { alice }, QStringLiteral("alice"), false },
        { QList<QMWebJournalGrant> { anonymous }, QString(), false },
    };
    for (const Case& c : cases) {
        vault.grants = c.grants;
        EXPECT_EQ(vault.hasGrant(c.userID), c.expected) << c.userID.toStdString();
    }
}

// Lists compare in order, so the same two grants swapped give an unequal vault. Equal vaults must
// hash alike, which the copy checks at the end.
TEST(QMWebKeyVault, equality_and_hash_see_every_field_and_the_order_of_lists)
{
    QMWebJournalGrant first;
    first.userId = QStringLiteral("a");
    QMWebJournalGrant second;
    second.userId = QStringLiteral("b");
    QMWebKeyVault vault;
    vault.grants = QList<QMWebJournalGrant> { first, second };
    QMWebKeyVault reordered;
    reordered.grants = QList<QMWebJournalGrant> { second, first };
    QMWebKeyVault noGrants;
    QMWebKeyVault emptyGrants;
    emptyGrants.grants = QList<QMWebJournalGrant> {};
    EXPECT_NE(vault, reordered);
    EXPECT_NE(noGrants, emptyGrants) << "absent differs from an empty list";
    // Hashes of unequal values may collide in general, so this checks one chosen pair: the hash
    // has to take in whether the list is present, not only its elements, as neither vault has any.
    EXPECT_NE(qHash(noGrants), qHash(emptyGrants));
    QMWebKeyVault copy = vault;
    EXPECT_EQ(copy, vault);
    EXPECT_EQ(qHash(copy), qHash(vault));
}
