// RSA: OAEP size limits, matching private keys, public-key verification, public-only cryptors,
// fingerprints and refused keys.
#include "core/sync/Encryption/Blobs/RSACryptor.h"

#include "core/sync/Encryption/Blobs/QMOpenSSLTypes.h"
#include "core/sync/Encryption/tests/QMTestKeyPairs.h"
#include "core/model/Store/tests/LogCapture.h"

#include <gtest/gtest.h>

#include <openssl/err.h>
#include <openssl/rsa.h>

#include <QProcess>
#include <QStandardPaths>

using encryption_test::testKeyPair;

namespace {

RSACryptor publicOnly(const RSACryptor& pair)
{
    return *RSACryptor::initWithPublicKeyString(pair.publicKeyPEMData());
}

TEST(RSACryptor, oaep_takes_at_most_214_bytes_with_2048_bit_keys)
{
    const RSACryptor& pair = testKeyPair(0);
    EXPECT_EQ(pair.keySizeInBytes(), 256);
    struct Case {
        qsizetype length;
        bool fits;
    } cases[] = { { 0, true }, { 32, true }, { 214, true }, { 215, false }, { 256, false } };
    for (const Case& c : cases) {
        const QByteArray plain(c.length, 'k');
        const std::optional<QByteArray> cipher = publicOnly(pair).encryptData(plain);
        ASSERT_EQ(cipher.has_value(), c.fits) << c.length;
        if (!cipher)
            continue;
        EXPECT_EQ(cipher->size(), 256);
        EXPECT_EQ(pair.decryptData(*cipher), plain);
    }
    EXPECT_NE(pair.encryptData(QByteArray(32, 'k')), pair.encryptData(QByteArray(32, 'k'))); // random seed
}

TEST(RSACryptor, decrypting_needs_the_matching_private_key)
{
    const RSACryptor& pair = testKeyPair(0);
    const QByteArray cipher = *pair.encryptData(QByteArray(32, 's'));
    storeside::LogCapture log;
    QByteArray damaged = cipher;
    damaged[100] = char(damaged[100] ^ 1);
    const std::optional<QByteArray> results[] = { publicOnly(pair).decryptData(cipher),
        testKeyPair(1).decryptData(cipher), pair.decryptData(damaged), pair.decryptData(cipher.left(255)) };
    for (const auto& result : results)
        EXPECT_FALSE(result);
    int logged = 0;
    for (const QString& message : log.messages())
        logged += message.startsWith(QStringLiteral("Unable to decrypt RSA content because: ")) ? 1 : 0;
    EXPECT_EQ(logged, 4);
}

TEST(RSACryptor, signatures_verify_with_the_public_key_only)
{
    const RSACryptor& pair = testKeyPair(0);
    const QByteArray data("locked key bytes");
    const QByteArray signature = pair.signData(data);
    ASSERT_EQ(signature.size(), 256);
    EXPECT_EQ(pair.sign(QStringLiteral("locked key bytes")), signature); // PKCS#1 v1.5 is deterministic
    EXPECT_TRUE(publicOnly(pair).verifySignature(signature, data));

    storeside::LogCapture log;
    QByteArray otherData = data;
    otherData[0] = 'L';
    QByteArray otherSignature = signature;
    otherSignature[7] = char(otherSignature[7] ^ 1);
    EXPECT_FALSE(publicOnly(pair).verifySignature(signature, otherData));
    EXPECT_FALSE(publicOnly(pair).verifySignature(otherSignature, data));
    EXPECT_FALSE(testKeyPair(1).verifySignature(signature, data));
    EXPECT_FALSE(pair.verifySignature(QByteArray(), data));
    int warnings = 0;
    for (const QString& message : log.messages())
        warnings += message.startsWith(QStringLiteral("Error verifying signature: ")) ? 1 : 0;
    EXPECT_EQ(warnings, 4);
}

TEST(RSACryptor, public_only_cryptor_cannot_sign)
{
    storeside::LogCapture log;
    const RSACryptor key = publicOnly(testKeyPair(0));
    EXPECT_FALSE(key.hasPrivateKey());
    EXPECT_TRUE(testKeyPair(0).hasPrivateKey());
    EXPECT_TRUE(key.signData("data").isEmpty());
    EXPECT_FALSE(key.privateKeyPEMData());
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Error signing data: no private key")));
}

TEST(RSACryptor, fingerprint_is_the_same_from_pair_pem_and_der)
{
    const RSACryptor& pair = testKeyPair(2);
    EXPECT_EQ(pair.keyFingerprint().size(), 64);
    EXPECT_EQ(publicOnly(pair).keyFingerprint(), pair.keyFingerprint());
    EXPECT_EQ(RSACryptor::initWithKey(*pair.privateKeyPEMData())->keyFingerprint(), pair.keyFingerprint());
    EXPECT_FALSE(RSACryptor::initWithKey(pair.publicKeyPEMData())); // the byte form wants a private key
    EXPECT_NE(testKeyPair(1).keyFingerprint(), pair.keyFingerprint());
}

TEST(RSACryptor, garbled_or_foreign_keys_give_no_cryptor)
{
    const QString pem = QString::fromLatin1(testKeyPair(0).publicKeyPEMData());
    QString garbled = pem;
    garbled[40] = QLatin1Char('!');
    const QString texts[] = { QString(), QStringLiteral("not a key"), garbled, pem.left(pem.size() / 2),
        QString::fromLatin1(*testKeyPair(0).privateKeyPEMData()) };
    for (const QString& text : texts)
        EXPECT_FALSE(RSACryptor::initWithPublicKeyString(text)) << text.left(40).toStdString();
    EXPECT_FALSE(RSACryptor::initWithKey(static_cast<EVP_PKEY*>(nullptr)));
    EXPECT_FALSE(RSACryptor::initWithKey(QByteArray("garbage")));
    EXPECT_EQ(ERR_peek_error(), 0ul); // failures leave no stale errors behind
}

TEST(RSACryptor, error_strings_come_from_the_library)
{
    EXPECT_FALSE(errorStringForOpenSSLError(ERR_PACK(ERR_LIB_RSA, 0, RSA_R_DATA_TOO_LARGE)).isEmpty());
    EXPECT_LE(errorStringForOpenSSLError(~0ull).size(), 256);
}

// Runs `openssl` with `input` on standard input; none when it is not installed.
std::optional<QByteArray> runOpenSSL(const QStringList& arguments, const QByteArray& input, int* exitCode)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (program.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(-1);
    *exitCode = process.exitCode();
    return process.readAllStandardOutput();
}

TEST(RSACryptor, pem_forms_are_read_by_the_openssl_tool)
{
    const RSACryptor& pair = testKeyPair(0);
    int exitCode = -1;
    const std::optional<QByteArray> publicText
        = runOpenSSL({ QStringLiteral("pkey"), QStringLiteral("-pubin"), QStringLiteral("-pubout") },
            pair.publicKeyPEMData(), &exitCode);
    if (!publicText)
        GTEST_SKIP() << "no openssl command";
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(*publicText, pair.publicKeyPEMData());
    const QByteArray privatePEM = *pair.privateKeyPEMData();
    EXPECT_TRUE(privatePEM.startsWith("-----BEGIN PRIVATE KEY-----"));
    const std::optional<QByteArray> derived
        = runOpenSSL({ QStringLiteral("pkey"), QStringLiteral("-pubout") }, privatePEM, &exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(derived, pair.publicKeyPEMData());
}

} // namespace
