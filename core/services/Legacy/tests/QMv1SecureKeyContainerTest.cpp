// The password check of legacy packages: the key derivation and payload
// form that existing security files use, wrong passwords in both shapes
// (bad padding, a mismatching digest), and what a container remembers.

#include "core/services/Legacy/tests/LegacyPackageFixture.h"

#include "core/services/Legacy/QMv1SecureKeyContainer.h"

#include <openssl/evp.h>

using namespace legacytest;

namespace {

// Builds a container from a salt and a payload alone, which is enough for the password check.
// Leaving out the hint and the date lets the tests vary the payload freely; those two are read
// from a whole package further down.
QVariantMap containerWithPayload(const QByteArray& salt, const QByteArray& payload)
{
    return { { QStringLiteral("salt"), salt }, { QStringLiteral("encryptedPayload"), payload } };
}

// The expected key comes straight from OpenSSL, so the test pins the parameters instead of
// comparing the derivation with itself. Changing the rounds, the digest or the length would lock
// users out of existing packages.
TEST(QMv1SecureKeyContainer, derives_pbkdf2_hmac_sha1_with_2000_rounds_and_16_bytes)
{
    const QByteArray salt = QByteArrayLiteral("pepper");
    unsigned char expected[16];
    // OpenSSL returns 1 on success. The check is fatal because the buffer is not initialised and
    // must not be compared after a failure. The 6 is the length of the password in bytes.
    ASSERT_EQ(PKCS5_PBKDF2_HMAC_SHA1("s3cret", 6, reinterpret_cast<const unsigned char*>(salt.constData()),
                  int(salt.size()), 2000, 16, expected),
        1);
    EXPECT_EQ(QMv1SecureKeyContainer::deriveKeyWithPassword(QStringLiteral("s3cret"), salt),
        QByteArray(reinterpret_cast<const char*>(expected), 16));
    // The UTF-8 bytes of the password are what is derived from.
    EXPECT_NE(QMv1SecureKeyContainer::deriveKeyWithPassword(QStringLiteral("sëcret"), salt),
        QMv1SecureKeyContainer::deriveKeyWithPassword(QStringLiteral("secret"), salt));
}

// The decrypted payload is a body followed by the 20-byte SHA-1 digest of that body, and a
// password verifies when the digest matches. The rows go through the ways this can fail, from the
// cipher text down to the trailer.
TEST(QMv1SecureKeyContainer, verifies_only_the_password_that_sealed_the_payload)
{
    const QByteArray salt = QByteArrayLiteral("0123456789abcdef");
    // Derived once for the rows that encrypt their own plaintext. They use the right key, so they
    // fail or pass by what is inside and not by the password.
    const QByteArray key = QMv1SecureKeyContainer::deriveKeyWithPassword(QStringLiteral("right"), salt);
    const QByteArray body = QByteArrayLiteral("the journal's master key");
    // The shortest payload that verifies holds exactly 20 bytes: an empty body and its digest. The
    // five bytes of "short" cannot hold a digest, and 20 times x is long enough but matches no
    // body.
    struct Case {
        const char* what;
        QByteArray payload;
        QString password;
        bool verifies;
    } cases[] = {
        { "the right password", sealedPayload(QStringLiteral("right"), salt, body), QStringLiteral("right"), true },
        { "exactly the digest of empty data", *AES128EncryptWithKey(sha1Hash({}), key), QStringLiteral("right"), true },
        { "a wrong password (bad padding or garbage)", sealedPayload(QStringLiteral("right"), salt, body),
            QStringLiteral("wrong"), false },
        { "a null password", sealedPayload(QStringLiteral("right"), salt, body), QString(), false },
        { "a trailer that is no digest of the body", *AES128EncryptWithKey(body + QByteArray(20, 'x'), key),
            QStringLiteral("right"), false },
        { "fewer than 20 bytes inside", *AES128EncryptWithKey(QByteArrayLiteral("short"), key), QStringLiteral("right"),
            false },
        { "a payload that is no cipher text", QByteArrayLiteral("not encrypted"), QStringLiteral("right"), false },
        { "no payload", QByteArray(), QStringLiteral("right"), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new container for each row, because a container remembers the last password that
        // verified.
        QMv1SecureKeyContainer container(containerWithPayload(salt, c.payload));
        EXPECT_EQ(container.verifyPassword(c.password), c.verifies);
        // After a failed first check nothing is remembered, so the result equals an empty string.
        EXPECT_EQ(container.verifiedPassword(), c.verifies ? c.password : QString());
    }
}

// Opens a package with a password, checks the right one and then a wrong one. The order matters:
// the wrong attempt comes second to show that it does not clear what was remembered.
TEST(QMv1SecureKeyContainer, a_failed_check_keeps_the_password_verified_before)
{
    PackageBuilder package;
    package.setPassword(QStringLiteral("open sesame"), QStringLiteral("the cave"));
    std::shared_ptr<QMv1SecureKeyContainer> container = package.open()->masterKeyContainer();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->passwordHint(), QStringLiteral("the cave"));
    EXPECT_EQ(container->lastModDate(), utc(2014, 5, 6));
    EXPECT_EQ(container->salt(), QByteArrayLiteral("0123456789abcdef"));
    // Null until a check succeeds; reading the container from the package does not verify
    // anything.
    EXPECT_TRUE(container->verifiedPassword().isNull());

    EXPECT_TRUE(container->verifyPassword(QStringLiteral("open sesame")));
    EXPECT_FALSE(container->verifyPassword(QStringLiteral("open barley")));
    EXPECT_EQ(container->verifiedPassword(), QStringLiteral("open sesame"));
}

// Each row breaks a different step on the way to the container: reading the property list, finding
// secureContainers, finding master in it, and master being a dictionary. All of them give null.
TEST(QMv1SecureKeyContainer, security_files_without_a_master_container_give_none)
{
    PackageBuilder package;
    const QString security = QDir(package.path()).filePath(QStringLiteral("security.plist"));
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        { "no secureContainers",
            *platform::PropertyList::write(QVariantMap { { "other", 1 } }, platform::PropertyListFormat::XML) },
        { "secureContainers without master",
            *platform::PropertyList::write(
                QVariantMap { { "secureContainers", QVariantMap { { "backup", QVariantMap {} } } } },
                platform::PropertyListFormat::XML) },
        { "master that is no dictionary",
            *platform::PropertyList::write(QVariantMap { { "secureContainers", QVariantMap { { "master", "text" } } } },
                platform::PropertyListFormat::Binary) },
        { "not a property list", QByteArrayLiteral("{ nope") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row overwrites the same file, and the package is opened again afterwards so that
        // it reads the new contents. The file is checked both directly and through the package.
        writeBytes(security, c.bytes);
        EXPECT_EQ(QMv1SecureKeyContainer::fromSecurityFileURL(QUrl::fromLocalFile(security)), nullptr);
        EXPECT_EQ(package.open()->masterKeyContainer(), nullptr);
    }
    // With the file gone the result is the same null as for the unusable files above, so null
    // alone does not tell the two apart.
    QFile::remove(security);
    EXPECT_EQ(package.open()->masterKeyContainer(), nullptr) << "a package without a password";
}

} // namespace
