// Key identities: usage descriptions and raw values, fingerprints and key names, bare keys and
// refused PEM input.
#include "core/sync/Encryption/KeyStore/QMKeyIdentity.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/sync/Encryption/KeyStore/P12Handler.h"
#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/sync/Encryption/Blobs/RSACryptor.h"
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/entities/Users/QMUser.h"

#include <gtest/gtest.h>

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <QSet>

#include <thread>
#include <unordered_set>
#include <vector>

namespace {

using KeyType = CryptoKeyUsage::KeyType;

EVP_PKEY* newRSAKey()
{
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_RSA, nullptr);
    EVP_PKEY* key = nullptr;
    EXPECT_EQ(EVP_PKEY_keygen_init(context), 1);
    EXPECT_EQ(EVP_PKEY_CTX_set_rsa_keygen_bits(context, 2048), 1);
    EXPECT_EQ(EVP_PKEY_keygen(context, &key), 1);
    EVP_PKEY_CTX_free(context);
    return key;
}

// A self-signed certificate for `key` whose subject and issuer common name is
// `name`, as the key store's containers carry.
X509* certificateNamed(EVP_PKEY* key, const char* name)
{
    X509* certificate = X509_new();
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate), 0);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* subject = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
    X509_set_issuer_name(certificate, subject);
    EXPECT_GT(X509_sign(certificate, key, EVP_sha256()), 0);
    return certificate;
}

// The fingerprint computed the long way: DER SubjectPublicKeyInfo through
// the digest API.
QString expectedFingerprint(EVP_PKEY* key)
{
    unsigned char* der = nullptr;
    const int length = i2d_PUBKEY(key, &der);
    QByteArray digest(32, 0);
    unsigned int digestLength = 0;
    EVP_Digest(
        der, size_t(length), reinterpret_cast<unsigned char*>(digest.data()), &digestLength, EVP_sha256(), nullptr);
    OPENSSL_free(der);
    return QString::fromLatin1(digest.toHex());
}

TEST(CryptoKeyUsageTest, descriptions_parse_to_usages)
{
    struct Case {
        const char* text;
        std::optional<CryptoKeyUsage> expected;
    };
    const Case cases[] = {
        { "Quillmark User(1234)", CryptoKeyUsage::forUserID(QStringLiteral("1234")) },
        { "Quillmark user(1234)", std::nullopt },
        { "Quillmark Users(1234)", std::nullopt },
        { "the key of Quillmark Journal(abc) here", CryptoKeyUsage::forJournalID(QStringLiteral("abc")) },
        { "Quillmark Content(a(b)c)", CryptoKeyUsage::forContentUserID(QStringLiteral("a(b)c")) },
        { "Quillmark Content()", std::nullopt },
        { "QuillmarkUser(1)", std::nullopt },
        { "", std::nullopt },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CryptoKeyUsage::fromUsageDescription(QString::fromUtf8(c.text)), c.expected) << c.text;
    }
}

TEST(CryptoKeyUsageTest, descriptions_and_raw_values_round_trip)
{
    const CryptoKeyUsage usages[] = {
        CryptoKeyUsage::forUserID(QStringLiteral("7")),
        CryptoKeyUsage::forJournalID(QStringLiteral("j-1")),
        CryptoKeyUsage::forContentUserID(QStringLiteral("7")),
    };
    const char* descriptions[] = { "Quillmark User(7)", "Quillmark Journal(j-1)", "Quillmark Content(7)" };
    const char* raws[] = { "user", "journal", "content" };
    for (size_t i = 0; i < std::size(usages); ++i) {
        EXPECT_EQ(usages[i].usageDescription(), QString::fromUtf8(descriptions[i]));
        EXPECT_EQ(CryptoKeyUsage::fromUsageDescription(usages[i].usageDescription()), usages[i]);
        EXPECT_EQ(CryptoKeyUsage::rawValue(usages[i].keyType), QString::fromUtf8(raws[i]));
        EXPECT_EQ(CryptoKeyUsage::keyTypeFromRawValue(QString::fromUtf8(raws[i])), usages[i].keyType);
    }
    EXPECT_FALSE(CryptoKeyUsage::keyTypeFromRawValue(QStringLiteral("User")).has_value());
}

TEST(CryptoKeyIDTest, fingerprints_are_lowered_and_types_tell_keys_apart)
{
    const CryptoKeyID upper = CryptoKeyID::forUserID(QStringLiteral("7"), QStringLiteral("ABCD"));
    const CryptoKeyID lower = CryptoKeyID::forUserID(QStringLiteral("7"), QStringLiteral("abcd"));
    const CryptoKeyID content(CryptoKeyUsage::forContentUserID(QStringLiteral("7")), QStringLiteral("abcd"));
    EXPECT_EQ(upper, lower);
    EXPECT_EQ(upper.keyFingerprint, QStringLiteral("abcd"));
    EXPECT_EQ(qHash(upper), qHash(lower));
    EXPECT_EQ(upper.keyName(), QStringLiteral("Quillmark User(7)-abcd"));
    EXPECT_NE(upper, content);

    QSet<CryptoKeyID> set { upper, lower, content };
    EXPECT_EQ(set.size(), 2);
    std::unordered_set<CryptoKeyID> stdSet { upper, lower, content };
    EXPECT_EQ(stdSet.size(), 2u);

    const std::optional<CryptoKeyID> parsed
        = CryptoKeyID::fromKeyUsageDescription(QStringLiteral("Quillmark Journal(j)"), QStringLiteral("EF"));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, CryptoKeyID::forJournalID(QStringLiteral("j"), QStringLiteral("ef")));
    EXPECT_FALSE(CryptoKeyID::fromKeyUsageDescription(QStringLiteral("Journal(j)"), QStringLiteral("ef")));
}

TEST(CryptoKeyIDTest, key_names_are_precomposed)
{
    // "é" written as e + combining acute becomes the single code point.
    const CryptoKeyID keyID
        = CryptoKeyID::forJournalID(QStringLiteral("caf") + QChar(u'e') + QChar(0x0301), QStringLiteral("00"));
    EXPECT_EQ(keyID.keyName(), QStringLiteral("Quillmark Journal(caf") + QChar(0x00E9) + QStringLiteral(")-00"));
}

TEST(CryptoKeyPairTest, a_bare_key_has_fingerprint_and_pem_but_no_key_id)
{
    EVP_PKEY* key = newRSAKey();
    const QString fingerprint = expectedFingerprint(key);
    CryptoKeyPair pair(key);
    EXPECT_EQ(pair.keyFingerprint(), fingerprint);
    EXPECT_EQ(pair.keyFingerprint()->size(), 64);
    EXPECT_FALSE(pair.keyID().has_value());

    const std::optional<QByteArray> publicPEM = pair.publicKeyPEMData();
    const std::optional<QByteArray> privatePEM = pair.privateKeyPEMData();
    ASSERT_TRUE(publicPEM && privatePEM);
    EXPECT_TRUE(publicPEM->startsWith("-----BEGIN PUBLIC KEY-----"));
    EXPECT_TRUE(privatePEM->startsWith("-----BEGIN PRIVATE KEY-----")) << "PKCS#8, not PKCS#1";

    // The private PEM reads back into the same key.
    const std::shared_ptr<CryptoKeyPair> reread = CryptoKeyPair::fromPrivateKeyPEM(*privatePEM);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->keyFingerprint(), fingerprint);
    EXPECT_EQ(reread->publicKeyPEMData(), publicPEM);
}

TEST(CryptoKeyPairTest, the_cryptor_is_made_once_for_every_caller_and_carries_the_pairs_fingerprint)
{
    CryptoKeyPair pair(newRSAKey());
    std::vector<std::shared_ptr<const RSACryptor>> seen(8);
    {
        std::vector<std::thread> callers;
        for (std::shared_ptr<const RSACryptor>& slot : seen)
            callers.emplace_back([&pair, &slot] { slot = pair.cryptor(); });
        for (std::thread& caller : callers)
            caller.join();
    }
    ASSERT_TRUE(seen.front());
    for (const std::shared_ptr<const RSACryptor>& cryptor : seen)
        EXPECT_EQ(cryptor.get(), seen.front().get()) << "one cryptor for the pair's life";
    EXPECT_EQ(seen.front()->keyFingerprint(), pair.keyFingerprint());
    EXPECT_EQ(seen.front()->rsaKey(), pair.key());
    EXPECT_TRUE(seen.front()->hasPrivateKey());
    const std::optional<QByteArray> locked = seen.front()->encryptData("blob key");
    ASSERT_TRUE(locked);
    EXPECT_EQ(QMRSACryptorForKeyPair(pair)->decryptData(*locked), std::optional<QByteArray>("blob key"));

    CryptoKeyPair ec(EVP_EC_gen("P-256"));
    EXPECT_FALSE(ec.cryptor()) << "no RSA cryptor on another kind of key";
    EXPECT_FALSE(ec.cryptor()) << "asked again";
    EXPECT_FALSE(QMRSACryptorForKeyPair(ec));
}

TEST(CryptoKeyPairTest, private_pem_input_is_refused_unless_it_is_an_rsa_private_key)
{
    EVP_PKEY* rsa = newRSAKey();
    CryptoKeyPair pair(rsa);
    EVP_PKEY* ec = EVP_EC_gen("P-256");
    CryptoKeyPair ecPair(ec);
    struct Case {
        const char* name;
        QByteArray pem;
    };
    const Case cases[] = {
        { "empty", QByteArray() },
        { "garbage", QByteArrayLiteral("-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n") },
        { "public key only", *pair.publicKeyPEMData() },
        { "an EC key", *ecPair.privateKeyPEMData() },
    };
    for (const Case& c : cases)
        EXPECT_FALSE(CryptoKeyPair::fromPrivateKeyPEM(c.pem)) << c.name;
}

TEST(CryptoKeyPairTest, the_certificate_name_gives_the_key_id)
{
    struct Case {
        const char* name;
        std::optional<CryptoKeyUsage> usage;
    };
    const Case cases[] = {
        { "Quillmark Content(42)", CryptoKeyUsage::forContentUserID(QStringLiteral("42")) },
        { "Quillmark Journal(J9)", CryptoKeyUsage::forJournalID(QStringLiteral("J9")) },
        { "Someone Else", std::nullopt },
    };
    for (const Case& c : cases) {
        EVP_PKEY* key = newRSAKey();
        X509* certificate = certificateNamed(key, c.name);
        CryptoKeyPair pair(key, certificate);
        const std::optional<CryptoKeyID> keyID = pair.keyID();
        if (!c.usage) {
            EXPECT_FALSE(keyID.has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(keyID.has_value()) << c.name;
        EXPECT_EQ(keyID->keyUsage, *c.usage);
        EXPECT_EQ(keyID->keyFingerprint, expectedFingerprint(key));
    }
}

TEST(CryptoKeyPairTest, a_container_gives_the_pair_with_its_usage)
{
    EVP_PKEY* key = newRSAKey();
    const QString fingerprint = expectedFingerprint(key);
    const std::optional<QByteArray> container
        = P12Handler::createNewPKCS12Data(key, QStringLiteral("Quillmark Journal(J-7)"));
    EVP_PKEY_free(key);
    ASSERT_TRUE(container.has_value());
    const std::shared_ptr<CryptoKeyPair> pair = CryptoKeyPair::fromPKCS12Data(*container);
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->keyID(), CryptoKeyID::forJournalID(QStringLiteral("J-7"), fingerprint));
    EXPECT_FALSE(CryptoKeyPair::fromPKCS12Data(QByteArrayLiteral("not a container")));
}

TEST(QMDecryptBase64EncodedTest, only_strict_base64_of_a_blob_of_this_key_gives_text)
{
    const std::optional<QMSyncSymmetricCryptor> cryptor = QMSyncSymmetricCryptor::initWithKeyData(QByteArray(32, 'k'));
    const std::optional<QMSyncSymmetricCryptor> other = QMSyncSymmetricCryptor::initWithKeyData(QByteArray(32, 'o'));
    ASSERT_TRUE(cryptor && other);
    const QString sealed = QString::fromLatin1(cryptor->encryptData("caf\xc3\xa9")->toBase64());
    const QString broken = QString::fromLatin1(cryptor->encryptData(QByteArray("a\xffz", 3))->toBase64());
    const QString foreign = QString::fromLatin1(other->encryptData("x")->toBase64());
    struct Case {
        const char* name;
        std::optional<QString> input;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        { "sealed text", sealed, QStringLiteral("caf") + QChar(0xE9) },
        { "invalid UTF-8", broken, QStringLiteral("a") + QChar(0xFFFD) + QStringLiteral("z") },
        { "no input", std::nullopt, std::nullopt },
        { "line break", sealed.left(8) + QLatin1Char('\n') + sealed.mid(8), std::nullopt },
        { "another key", foreign, std::nullopt },
        { "not a blob", QStringLiteral("aGVsbG8="), std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(QMDecryptBase64Encoded(*cryptor, c.input), c.expected) << c.name;

    CryptoKeyPair pair(newRSAKey());
    EXPECT_EQ(QMRSACryptorForKeyPair(pair)->keyFingerprint(), pair.keyFingerprint());
}

TEST(UserMasterKeyBackupTest, the_wrapping_key_depends_on_the_user_and_is_stable)
{
    const QByteArray first = UserMasterKey::backupWrappingKey(QStringLiteral("42"));
    EXPECT_EQ(first.size(), 32);
    EXPECT_EQ(first, UserMasterKey::backupWrappingKey(QStringLiteral("42")));
    EXPECT_NE(first, UserMasterKey::backupWrappingKey(QStringLiteral("43")));
    EXPECT_EQ(first,
        QMSyncSymmetricCryptor::generateKeyByStretchingSourceData(
            (UserMasterKey::backupPasswordPrefix() + QStringLiteral("42")).toUtf8(),
            (UserMasterKey::backupSaltPrefix() + QStringLiteral("42")).toUtf8()));
    EXPECT_EQ(UserMasterKey::backupPasswordPrefix().size(), 3);
    EXPECT_EQ(UserMasterKey::backupSaltPrefix().size(), 5);
}

TEST(UserMasterKeyBackupTest, storage_flags_read_the_current_users_locations)
{
    struct Case {
        QStringList locations;
        bool cloudKit;
        bool drive;
    };
    const Case cases[] = {
        { {}, false, false },
        { { QStringLiteral("cloudkit") }, true, false },
        { { QStringLiteral("drive"), QStringLiteral("cloudkit") }, true, true },
        { { QStringLiteral("Drive") }, false, false },
    };
    for (const Case& c : cases) {
        QMTestStore store;
        EXPECT_FALSE(UserMasterKey::isInCloudKit(store.mainContext())) << "no user";
        QMUser* user = QMUser::insertInManagedObjectContext(&store.mainContext());
        user->setUserID(QStringLiteral("42"));
        user->setMasterKeyStorageLocations(c.locations);
        QMTestStore::save(store.mainContext());
        EXPECT_EQ(UserMasterKey::isInCloudKit(store.mainContext()), c.cloudKit) << c.locations.join(',').toStdString();
        EXPECT_EQ(UserMasterKey::isInDrive(store.mainContext()), c.drive) << c.locations.join(',').toStdString();
    }
}

} // namespace
