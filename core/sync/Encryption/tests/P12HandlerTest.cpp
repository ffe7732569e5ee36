// PKCS#12 containers: the pass phrase preference, reopening, replacing files, PEM private keys,
// foreign bytes and empty common names.
#include "core/sync/Encryption/KeyStore/P12Handler.h"

#include "core/sync/Encryption/Blobs/RSACryptor.h"
#include "core/sync/Encryption/tests/QMTestKeyPairs.h"

#include "core/foundation/Preferences/QMPrefs.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <openssl/bn.h>
#include <openssl/x509.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

using encryption_test::testKeyPair;

namespace {

class P12HandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = testsupport::makeScratchDirectory(QStringLiteral("p12"));
        m_previousPrefs = QMPrefs::sharedPrefs();
    }
    void TearDown() override
    {
        // The stored phrase would reach any preferences on the same domain.
        if (QMPrefs* mine = QMPrefs::sharedPrefs(); mine && mine != m_previousPrefs)
            mine->defaults()->removeObjectForKey(mine->rawDefaultsKeyForKey(QStringLiteral("PKCS12EncryptionPhrase")));
        QMPrefs::setSharedPrefs(m_previousPrefs ? std::static_pointer_cast<QMPrefs>(m_previousPrefs->shared_from_this())
                                                : std::shared_ptr<QMPrefs>());
    }
    QString path(const QString& name) const { return QDir(m_folder).filePath(name); }
    // Installs fresh core preferences (the resource's defaults, nothing
    // stored), with `phrase` stored when one is given.
    static void installPrefs(const std::optional<QString>& phrase = std::nullopt)
    {
        QMResult<std::shared_ptr<QMPrefs>> prefs = QMPrefs::createForTesting();
        ASSERT_TRUE(prefs.ok());
        if (phrase)
            prefs.value()->setPKCS12EncryptionPhrase(*phrase);
        QMPrefs::setSharedPrefs(prefs.value());
    }

    QString m_folder;
    QMPrefs* m_previousPrefs = nullptr;
};

TEST_F(P12HandlerTest, pass_phrase_is_a_core_preference_with_the_resource_default)
{
    const QString builtIn = QStringLiteral("Kel Vor Marrowdune");
    QMPrefs::setSharedPrefs(nullptr); // before a process installs its preferences
    EXPECT_EQ(P12Handler::encryptionPhrase(), builtIn);
    const QByteArray written = *P12Handler::createNewPKCS12Data(testKeyPair(0).rsaKey(), QStringLiteral("name"));

    installPrefs();
    EXPECT_EQ(P12Handler::encryptionPhrase(), builtIn);
    EXPECT_EQ(QMPrefs::shared().PKCS12EncryptionPhrase(), builtIn); // the registered default
    EXPECT_TRUE(P12Handler::parsePKCS12Data(written));

    installPrefs(QStringLiteral("another phrase"));
    EXPECT_EQ(QMPrefs::shared().rawDefaultsKeyForKey(QStringLiteral("PKCS12EncryptionPhrase")),
        QStringLiteral("QMPKCS12EncryptionPhrase"));
    EXPECT_EQ(P12Handler::encryptionPhrase(), QStringLiteral("another phrase"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(P12Handler::parsePKCS12Data(written)); // written with the default
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty()); // the library's errors
    const QByteArray rewritten = *P12Handler::createNewPKCS12Data(testKeyPair(0).rsaKey(), QStringLiteral("name"));
    EXPECT_TRUE(P12Handler::parsePKCS12Data(rewritten));

    installPrefs(QString()); // an empty text is no phrase
    EXPECT_EQ(P12Handler::encryptionPhrase(), builtIn);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(P12Handler::parsePKCS12Data(rewritten));
    testing::internal::GetCapturedStderr();
}

TEST_F(P12HandlerTest, container_opens_again_with_its_name_key_and_validity)
{
    const QString file = path(QStringLiteral("user.p12"));
    const QString name = QStringLiteral("Quillmark User(user-42)");
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(P12Handler::createNewPKCS12AtURL(file, name));
    const std::optional<QMPKCS12Contents> contents = P12Handler::parsePKCS12File(file);
    ASSERT_TRUE(contents);
    EXPECT_EQ(P12Handler::certificateNameForCertificate(contents->certificate.get()), name);
    EXPECT_EQ(P12Handler::certificateNameForPKCS12File(file), name);
    EXPECT_EQ(EVP_PKEY_get_bits(contents->key.get()), 2048);
    BIGNUM* exponent = nullptr;
    ASSERT_EQ(EVP_PKEY_get_bn_param(contents->key.get(), "e", &exponent), 1);
    EXPECT_EQ(BN_get_word(exponent), 65537u);
    BN_free(exponent);
    EXPECT_EQ(
        P12Handler::keyFingerprintForCertificateAtURL(file), P12Handler::keyFingerprintForKey(contents->key.get()));
    EXPECT_EQ(RSACryptor::initWithKey(contents->key.get())->keyFingerprint(),
        P12Handler::keyFingerprintForKey(contents->key.get()));

    X509* certificate = contents->certificate.get();
    EXPECT_EQ(X509_get_version(certificate), 2);
    EXPECT_EQ(ASN1_INTEGER_get(X509_get0_serialNumber(certificate)), 0);
    int days = 0;
    int seconds = 0;
    ASSERT_EQ(ASN1_TIME_diff(&days, &seconds, X509_get0_notBefore(certificate), X509_get0_notAfter(certificate)), 1);
    EXPECT_EQ(days * 86400 + seconds, 31104000);
    // Not before the test began (the certificate counts whole seconds).
    time_t justBefore = before - 1;
    EXPECT_EQ(X509_cmp_time(X509_get0_notBefore(certificate), &justBefore), 1);
    EXPECT_EQ(X509_verify(certificate, contents->key.get()), 1); // self-signed
}

TEST_F(P12HandlerTest, writing_replaces_an_existing_file)
{
    const QString file = path(QStringLiteral("key.p12"));
    ASSERT_TRUE(P12Handler::createNewPKCS12ForKey(testKeyPair(0).rsaKey(), file, QStringLiteral("first")));
    ASSERT_TRUE(P12Handler::createNewPKCS12ForKey(testKeyPair(1).rsaKey(), file, QStringLiteral("second")));
    EXPECT_EQ(P12Handler::certificateNameForPKCS12File(file), QStringLiteral("second"));
    EXPECT_EQ(P12Handler::keyFingerprintForCertificateAtURL(file), testKeyPair(1).keyFingerprint());
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files), QStringList { QStringLiteral("key.p12") });
}

TEST_F(P12HandlerTest, container_from_a_pem_private_key_file)
{
    const QString source = path(QStringLiteral("key.pem"));
    QFile pem(source);
    ASSERT_TRUE(pem.open(QIODevice::WriteOnly));
    pem.write(*testKeyPair(2).privateKeyPEMData());
    pem.close();
    const QString file = path(QStringLiteral("from-pem.p12"));
    ASSERT_TRUE(P12Handler::createNewPKCS12ForPrivateKeyAtURL(source, file, QStringLiteral("Quillmark Content(u)")));
    EXPECT_EQ(P12Handler::keyFingerprintForCertificateAtURL(file), testKeyPair(2).keyFingerprint());
    EXPECT_FALSE(
        P12Handler::createNewPKCS12ForPrivateKeyAtURL(path(QStringLiteral("missing.pem")), file, QStringLiteral("x")));
    QFile junk(path(QStringLiteral("junk.pem")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("no key here");
    junk.close();
    EXPECT_FALSE(P12Handler::createNewPKCS12ForPrivateKeyAtURL(junk.fileName(), file, QStringLiteral("x")));
}

TEST_F(P12HandlerTest, foreign_bytes_and_other_phrases_do_not_open)
{
    const QByteArray data = *P12Handler::createNewPKCS12Data(testKeyPair(0).rsaKey(), QStringLiteral("name"));
    QByteArray damaged = data;
    damaged[damaged.size() - 10] = char(damaged[damaged.size() - 10] ^ 1);
    const QByteArray cases[] = { QByteArray(), QByteArray("not a container"), data.left(data.size() / 2), damaged };
    for (const QByteArray& bytes : cases) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(P12Handler::parsePKCS12Data(bytes)) << bytes.size();
        testing::internal::GetCapturedStderr();
    }
    // Bytes that are no container at all print nothing.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(P12Handler::parsePKCS12Data("not a container"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string());
    EXPECT_TRUE(P12Handler::parsePKCS12Data(data));
    installPrefs(QStringLiteral("wrong"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(P12Handler::parsePKCS12Data(data));
    EXPECT_NE(testing::internal::GetCapturedStderr(), std::string());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(P12Handler::parsePKCS12DataIntoIdentity(data));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(P12Handler::parsePKCS12File(path(QStringLiteral("absent.p12"))));
}

TEST_F(P12HandlerTest, certificate_name_without_common_name_is_empty)
{
    QMX509 certificate(X509_new());
    EXPECT_EQ(P12Handler::certificateNameForCertificate(certificate.get()), QString());
    EXPECT_FALSE(P12Handler::certificateNameForCertificate(nullptr));
    const QByteArray data = *P12Handler::createNewPKCS12Data(testKeyPair(0).rsaKey(), QStringLiteral("Ünïcode name"));
    EXPECT_EQ(P12Handler::certificateNameForPKCS12Data(data), QStringLiteral("Ünïcode name"));
}

TEST_F(P12HandlerTest, container_is_read_by_the_openssl_tool)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (program.isEmpty())
        GTEST_SKIP() << "no openssl command";
    const QByteArray data
        = *P12Handler::createNewPKCS12Data(testKeyPair(1).rsaKey(), QStringLiteral("Quillmark Journal(j-1)"));
    // The phrase travels in the environment, never on the command line.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QM_P12_PHRASE"), *P12Handler::encryptionPhrase());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program,
        { QStringLiteral("pkcs12"), QStringLiteral("-in"), QStringLiteral("-"), QStringLiteral("-passin"),
            QStringLiteral("env:QM_P12_PHRASE"), QStringLiteral("-nodes") });
    process.write(data);
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(-1));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QByteArray output = process.readAllStandardOutput();
    EXPECT_TRUE(output.contains("friendlyName: Quillmark Journal(j-1)"));
    EXPECT_TRUE(output.contains("subject=CN = Quillmark Journal(j-1), O = Quillmark"));
    const qsizetype keyStart = output.indexOf("-----BEGIN PRIVATE KEY-----");
    ASSERT_GE(keyStart, 0);
    const std::optional<RSACryptor> key = RSACryptor::initWithKey(output.mid(keyStart));
    ASSERT_TRUE(key);
    EXPECT_EQ(key->keyFingerprint(), testKeyPair(1).keyFingerprint());
}

} // namespace
