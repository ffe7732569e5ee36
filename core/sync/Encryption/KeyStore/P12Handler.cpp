// PKCS#12 containers: the pass phrase, new key pairs with self-signed certificates, writing and
// parsing containers, and key fingerprints.
#include "core/sync/Encryption/KeyStore/P12Handler.h"

#include "core/sync/Encryption/QMDataDigests.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Support/QMCoreBundle.h"

#include "platform/foundation/Process/Bundle.h"
#include "platform/foundation/Archives/PropertyList.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <QFile>
#include <QSaveFile>

#include <cstdio>

namespace {

using P12ContainerPtr = std::unique_ptr<PKCS12, decltype(&PKCS12_free)>;

// The validity of a new certificate: 360 days.
constexpr long kP12CertificateLifetimeSeconds = 31104000;

std::optional<QByteArray> readP12File(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// QSaveFile writes to a temporary file and puts it in place of the target only on commit(). After
// a failed open, a short write or a failed commit the previous file at the path is left as it was,
// and the unfinished one is discarded.
bool writeP12FileAtomically(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
}

// The registered default of the phrase, read from the core's defaults
// resource itself, for processes that have not installed their preferences.
std::optional<QString> readDefaultP12Phrase()
{
    const QString path
        = QMCoreBundle::bundle().pathForResource(QStringLiteral("QMCorePrefs-Defaults"), QStringLiteral("plist"));
    // A resource that is not found counts as an empty dictionary, so a missing file, an unreadable
    // one and a missing entry all end in the same empty phrase and the same log line below.
    const QMResult<QVariantMap> defaults
        = path.isEmpty() ? QMResult<QVariantMap>(QVariantMap()) : platform::PropertyList::readDictionaryFile(path);
    const QString phrase
        = defaults.ok() ? defaults->value(QStringLiteral("PKCS12EncryptionPhrase")).toString() : QString();
    if (phrase.isEmpty()) {
        QMLogError("No pass phrase for key containers: the core defaults resource lacks PKCS12EncryptionPhrase");
        return std::nullopt;
    }
    return phrase;
}

} // namespace

// The preference is read on each call, so a changed phrase applies to the next container
// operation, while the fallback from the resource is fixed for the life of the process.
std::optional<QString> P12Handler::encryptionPhrase()
{
    if (const QMPrefs* prefs = QMPrefs::sharedPrefs()) {
        const QString configured = prefs->PKCS12EncryptionPhrase();
        if (!configured.isEmpty())
            return configured;
    }
    // A function-local static is initialised once even when several threads arrive together. A
    // failed read is kept as well: it is logged a single time and not tried again.
    static const std::optional<QString> resourceDefault = readDefaultP12Phrase();
    return resourceDefault;
}

QMPKey P12Handler::createNewKeyPair()
{
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new_id(EVP_PKEY_RSA, nullptr), &EVP_PKEY_CTX_free);
    // Must start as null: EVP_PKEY_keygen allocates a new key when it finds a null pointer here.
    EVP_PKEY* key = nullptr;
    if (!context || EVP_PKEY_keygen_init(context.get()) <= 0
        || EVP_PKEY_CTX_set_rsa_keygen_bits(context.get(), 2048) <= 0 || EVP_PKEY_keygen(context.get(), &key) <= 0) {
        // OpenSSL keeps a queue of errors per thread. Entries left behind could be taken by later
        // OpenSSL code on this thread for failures of its own, so the failure paths here empty it.
        ERR_clear_error();
        return nullptr;
    }
    // 65537 is the library's default public exponent.
    return QMPKey(key);
}

// Builds the certificate, signs it with the key itself, then packs both and encodes the container
// as DER. The key is only borrowed: the caller still owns it afterwards, whether or not this
// succeeds.
std::optional<QByteArray> P12Handler::createNewPKCS12Data(EVP_PKEY* key, const QString& certificateName)
{
    const std::optional<QString> passPhrase = encryptionPhrase();
    if (!key || !passPhrase)
        return std::nullopt;
    QMX509 certificate(X509_new());
    const QByteArray name = certificateName.toUtf8();
    const QByteArray phrase = passPhrase->toUtf8();
    X509_NAME* subject = certificate ? X509_get_subject_name(certificate.get()) : nullptr;
    // The chain stops at the first failing step, and its order matters: the subject must be
    // complete before it is copied as the issuer, and signing comes last because the signature
    // covers all the fields set before it. Version 2 is the encoded form of X.509 version 3, and
    // 360 days of 86400 seconds make the 31104000 of the lifetime. OpenSSL limits a common name to
    // 64 characters: "Quillmark Journal()" takes 19, which leaves 45 for the ID, and a longer name
    // yields no container.
    const bool built = subject && X509_set_version(certificate.get(), 2) == 1
        && ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 0) == 1
        && X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0)
        && X509_gmtime_adj(X509_getm_notAfter(certificate.get()), kP12CertificateLifetimeSeconds)
        && X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
               reinterpret_cast<const unsigned char*>(name.constData()), int(name.size()), -1, 0)
            == 1
        && X509_NAME_add_entry_by_txt(
               subject, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Quillmark"), -1, -1, 0)
            == 1
        && X509_set_issuer_name(certificate.get(), subject) == 1 && X509_set_pubkey(certificate.get(), key) == 1
        && X509_sign(certificate.get(), key, EVP_sha256()) > 0;
    if (!built) {
        ERR_clear_error();
        return std::nullopt;
    }
    // The null argument means no further certificates. The two zeros after it choose the library's
    // default encryption algorithms, the two counts are the iterations for encryption and MAC, and
    // the last zero sets no key usage.
    P12ContainerPtr container(
        PKCS12_create(phrase.constData(), name.constData(), key, certificate.get(), nullptr, 0, 0, 2048, 2048, 0),
        &PKCS12_free);
    // With a null pointer i2d_PKCS12 allocates the output itself. The bytes are copied into the
    // result first and then released with OPENSSL_free, the match for that allocation.
    unsigned char* der = nullptr;
    const int length = container ? i2d_PKCS12(container.get(), &der) : -1;
    if (length <= 0) {
        ERR_clear_error();
        return std::nullopt;
    }
    QByteArray result(reinterpret_cast<const char*>(der), length);
    OPENSSL_free(der);
    return result;
}

bool P12Handler::createNewPKCS12AtURL(const QString& path, const QString& certificateName)
{
    const QMPKey key = createNewKeyPair();
    return key && createNewPKCS12ForKey(key.get(), path, certificateName);
}

// The container is complete in memory before the path is touched, so a failure to build it leaves
// an existing file alone.
bool P12Handler::createNewPKCS12ForKey(EVP_PKEY* key, const QString& path, const QString& certificateName)
{
    const std::optional<QByteArray> data = createNewPKCS12Data(key, certificateName);
    return data && writeP12FileAtomically(path, *data);
}

bool P12Handler::createNewPKCS12ForPrivateKeyAtURL(
    const QString& privateKeyPath, const QString& path, const QString& certificateName)
{
    const std::optional<QByteArray> pem = readP12File(privateKeyPath);
    if (!pem)
        return false;
    // The memory BIO reads straight from the bytes of pem without copying them, so pem has to
    // outlive it.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem->constData(), int(pem->size())), &BIO_free);
    const QMPKey key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key) {
        ERR_clear_error();
        return false;
    }
    return createNewPKCS12ForKey(key.get(), path, certificateName);
}

// Works in two stages: the bytes are first decoded as a container, which needs no phrase, and only
// then opened with it. Thus foreign data is turned away before the phrase is even looked up.
std::optional<QMPKCS12Contents> P12Handler::parsePKCS12Data(const QByteArray& data)
{
    // d2i_PKCS12 moves the pointer it is given past the bytes it has read, so it gets this
    // separate variable.
    const auto* der = reinterpret_cast<const unsigned char*>(data.constData());
    P12ContainerPtr container(data.isEmpty() ? nullptr : d2i_PKCS12(nullptr, &der, long(data.size())), &PKCS12_free);
    if (!container) {
        ERR_clear_error();
        return std::nullopt;
    }
    const std::optional<QString> passPhrase = encryptionPhrase();
    if (!passPhrase)
        return std::nullopt;
    const QByteArray phrase = passPhrase->toUtf8();
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    // Checks the container's MAC with the phrase before unpacking. On success the caller owns the
    // key and the certificate, either of which may be null if the container lacks it.
    if (PKCS12_parse(container.get(), phrase.constData(), &key, &certificate, nullptr) != 1) {
        ERR_print_errors_fp(stderr);
        ERR_clear_error();
        return std::nullopt;
    }
    // Both handles get their owners before the check, so when one is missing the other is still
    // freed on return.
    QMPKCS12Contents contents { QMX509(certificate), QMPKey(key) };
    if (!contents.key || !contents.certificate)
        return std::nullopt;
    return contents;
}

std::optional<QMPKCS12Contents> P12Handler::parsePKCS12File(const QString& path)
{
    const std::optional<QByteArray> data = readP12File(path);
    return data ? parsePKCS12Data(*data) : std::nullopt;
}

// Reads the issuer, which in the containers written here equals the subject, so this gives back
// the name passed to createNewPKCS12Data.
std::optional<QString> P12Handler::certificateNameForCertificate(X509* certificate)
{
    X509_NAME* issuer = certificate ? X509_get_issuer_name(certificate) : nullptr;
    if (!issuer)
        return std::nullopt;
    // Room for 254 bytes and the terminating zero; a longer name is cut to fit.
    char buffer[255] = {};
    const int length = X509_NAME_get_text_by_NID(issuer, NID_commonName, buffer, int(sizeof buffer));
    ERR_clear_error();
    // A negative length means the issuer has no common name. That gives an empty string, distinct
    // from the nullopt for a missing certificate or issuer, and CryptoKeyPair::keyID() turns both
    // down.
    if (length < 0)
        return QString();
    return QString::fromUtf8(buffer, length);
}

std::optional<QString> P12Handler::certificateNameForPKCS12Data(const QByteArray& data)
{
    const std::optional<QMPKCS12Contents> contents = parsePKCS12Data(data);
    return contents ? certificateNameForCertificate(contents->certificate.get()) : std::nullopt;
}

std::optional<QString> P12Handler::certificateNameForPKCS12File(const QString& path)
{
    const std::optional<QMPKCS12Contents> contents = parsePKCS12File(path);
    return contents ? certificateNameForCertificate(contents->certificate.get()) : std::nullopt;
}

// Only the public half is encoded, so a private key and the public key exported from it have the
// same fingerprint. The digest depends on the key alone: a new certificate or container for it
// changes nothing.
std::optional<QString> P12Handler::keyFingerprintForKey(EVP_PKEY* key)
{
    unsigned char* der = nullptr;
    const int length = key ? i2d_PUBKEY(key, &der) : -1;
    if (length <= 0) {
        ERR_clear_error();
        return std::nullopt;
    }
    const QByteArray encoded(reinterpret_cast<const char*>(der), length);
    OPENSSL_free(der);
    return qm_SHA256(encoded);
}

std::optional<QString> P12Handler::keyFingerprintForCertificateAtURL(const QString& path)
{
    const std::optional<QMPKCS12Contents> contents = parsePKCS12File(path);
    return contents ? keyFingerprintForKey(contents->key.get()) : std::nullopt;
}
