// Key identities: usages and their descriptions and raw values, key identifiers and names, and key
// pairs.
#include "core/sync/Encryption/KeyStore/QMKeyIdentity.h"

#include "core/sync/Encryption/KeyStore/P12Handler.h"
#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/sync/Encryption/Blobs/RSACryptor.h"
#include "core/foundation/Logging/QMLog.h"
#include "platform/foundation/Archives/QMBase64.h"

#include <openssl/bio.h>
#include <openssl/decoder.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <QRegularExpression>

namespace {

using BIOPtr = std::unique_ptr<BIO, decltype(&BIO_free)>;

// Shared by rawValue() and keyTypeFromRawValue(), so that the two stay inverses of each other.
const QString kUser = QStringLiteral("user");
const QString kJournal = QStringLiteral("journal");
const QString kContent = QStringLiteral("content");

// The written text of a memory BIO; none when it cannot be collected.
std::optional<QByteArray> memoryText(BIO* bio)
{
    char* data = nullptr;
    // The pointer refers to memory owned by the BIO, so the text is copied out before the caller
    // frees it.
    const long length = BIO_get_mem_data(bio, &data);
    if (length <= 0 || !data)
        return std::nullopt;
    return QByteArray(data, qsizetype(length));
}

// Gives "(null)" for a pair without an identity, such as one read from PEM, which has no
// certificate to name it.
QString keyNameForLog(const CryptoKeyPair& pair)
{
    const std::optional<CryptoKeyID> keyID = pair.keyID();
    return keyID ? keyID->keyName() : QStringLiteral("(null)");
}

} // namespace

QString CryptoKeyUsage::rawValue(KeyType type)
{
    switch (type) {
    case KeyType::user:
        return kUser;
    case KeyType::journal:
        return kJournal;
    case KeyType::content:
        return kContent;
    }
    // Reached only by a value outside the enumeration; a new key type needs its case here and in
    // usageDescription().
    return {};
}

std::optional<CryptoKeyUsage::KeyType> CryptoKeyUsage::keyTypeFromRawValue(const QString& raw)
{
    if (raw == kUser)
        return KeyType::user;
    if (raw == kJournal)
        return KeyType::journal;
    if (raw == kContent)
        return KeyType::content;
    return std::nullopt;
}

// This text becomes the certificate name and part of the key name, and fromUsageDescription() has
// to read it back. Changing the wording here without the pattern there would leave existing keys
// without an identity.
QString CryptoKeyUsage::usageDescription() const
{
    switch (keyType) {
    case KeyType::user:
        return QStringLiteral("Quillmark User(") + objectID + QLatin1Char(')');
    case KeyType::journal:
        return QStringLiteral("Quillmark Journal(") + objectID + QLatin1Char(')');
    case KeyType::content:
        return QStringLiteral("Quillmark Content(") + objectID + QLatin1Char(')');
    }
    return {};
}

std::optional<CryptoKeyUsage> CryptoKeyUsage::fromUsageDescription(const QString& text)
{
    // Built once; QRegularExpression is safe to share for matching.
    static const QRegularExpression pattern(QStringLiteral("(Quillmark) (User|Journal|Content)\\((.+)\\)"));
    // The match is not anchored, so text around the description is ignored. The greedy ID keeps
    // inner brackets: "Quillmark User(a(b))" gives the ID "a(b)". Empty brackets do not match,
    // because the ID needs at least one character.
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString type = match.captured(2);
    const QString objectID = match.captured(3);
    if (type == QLatin1String("User"))
        return forUserID(objectID);
    if (type == QLatin1String("Journal"))
        return forJournalID(objectID);
    // The pattern admits just three words, so what is left here is Content.
    return forContentUserID(objectID);
}

QString CryptoKeyUsage::logText() const
{
    return rawValue(keyType) + QLatin1Char(':') + objectID;
}

std::optional<CryptoKeyID> CryptoKeyID::fromKeyUsageDescription(const QString& description, const QString& fingerprint)
{
    std::optional<CryptoKeyUsage> usage = CryptoKeyUsage::fromUsageDescription(description);
    if (!usage)
        return std::nullopt;
    return CryptoKeyID(std::move(*usage), fingerprint);
}

// Composed and decomposed spellings of an ID, such as an accented letter written as one code point
// or as two, give the same name after normalisation.
QString CryptoKeyID::keyName() const
{
    return (keyUsage.usageDescription() + QLatin1Char('-') + keyFingerprint).normalized(QString::NormalizationForm_C);
}

// Hashes the same fields that operator== compares, so equal usages get equal hashes; a field added
// to the struct must keep to that.
size_t qHash(const CryptoKeyUsage& usage, size_t seed) noexcept
{
    return qHashMulti(seed, CryptoKeyUsage::rawValue(usage.keyType), usage.objectID);
}

size_t qHash(const CryptoKeyID& keyID, size_t seed) noexcept
{
    return qHashMulti(
        seed, CryptoKeyUsage::rawValue(keyID.keyUsage.keyType), keyID.keyUsage.objectID, keyID.keyFingerprint);
}

CryptoKeyPair::CryptoKeyPair(EVP_PKEY* key, X509* certificate)
    : m_key(key)
    , m_certificate(certificate)
{
}

// EVP_PKEY_free releases one reference, the one taken over by the constructor. Pointers handed out
// by key() and certificate() are borrowed and must not be freed by their users.
CryptoKeyPair::~CryptoKeyPair()
{
    EVP_PKEY_free(m_key);
    if (m_certificate)
        X509_free(m_certificate);
}

std::shared_ptr<CryptoKeyPair> CryptoKeyPair::fromPKCS12Data(const QByteArray& data)
{
    std::optional<QMPKCS12Contents> contents = P12Handler::parsePKCS12Data(data);
    if (!contents || !contents->key)
        return nullptr;
    // release() gives up the handles without freeing them, and the new pair becomes their only
    // owner here; with get() they would be freed twice.
    return std::make_shared<CryptoKeyPair>(contents->key.release(), contents->certificate.release());
}

std::shared_ptr<CryptoKeyPair> CryptoKeyPair::fromPrivateKeyPEM(const QByteArray& pem)
{
    if (pem.isEmpty())
        return nullptr;
    EVP_PKEY* key = nullptr;
    // The decoder stores its result through the address of key, which therefore has to stay valid
    // until decoding is over. The other arguments restrict it to PEM input and RSA key pairs.
    OSSL_DECODER_CTX* decoder
        = OSSL_DECODER_CTX_new_for_pkey(&key, "PEM", nullptr, "RSA", OSSL_KEYMGMT_SELECT_KEYPAIR, nullptr, nullptr);
    if (!decoder)
        return nullptr;
    const auto* data = reinterpret_cast<const unsigned char*>(pem.constData());
    // Passed by address because the decoder moves data forward and lowers length as it reads.
    size_t length = size_t(pem.size());
    const bool decoded = OSSL_DECODER_from_data(decoder, &data, &length) == 1;
    OSSL_DECODER_CTX_free(decoder);
    if (!decoded || !key) {
        // Freeing null does nothing, so this covers both a failed decoding and one that produced
        // no key.
        EVP_PKEY_free(key);
        return nullptr;
    }
    // A second check of the type, so the pair never holds anything but a plain RSA key.
    if (EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) {
        EVP_PKEY_free(key);
        return nullptr;
    }
    return std::make_shared<CryptoKeyPair>(key);
}

std::optional<QString> CryptoKeyPair::keyFingerprint() const
{
    std::optional<QString> fingerprint = m_key ? P12Handler::keyFingerprintForKey(m_key) : std::nullopt;
    if (!fingerprint)
        QMLogError("Could not find a key to extract a fingerprint");
    return fingerprint;
}

// The identity is not stored but worked out on each call. A certificate named "Quillmark
// Journal(7)" gives the journal usage with ID 7, joined with the key's own fingerprint. The name
// is checked first, which spares the encoding and hashing for pairs that cannot have an identity.
std::optional<CryptoKeyID> CryptoKeyPair::keyID() const
{
    if (!m_certificate)
        return std::nullopt;
    const std::optional<QString> name = P12Handler::certificateNameForCertificate(m_certificate);
    if (!name || name->isEmpty())
        return std::nullopt;
    std::optional<CryptoKeyUsage> usage = CryptoKeyUsage::fromUsageDescription(*name);
    if (!usage)
        return std::nullopt;
    const std::optional<QString> fingerprint = keyFingerprint();
    if (!fingerprint)
        return std::nullopt;
    return CryptoKeyID(std::move(*usage), *fingerprint);
}

std::optional<QByteArray> CryptoKeyPair::publicKeyPEMData() const
{
    BIOPtr bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!bio || !m_key || PEM_write_bio_PUBKEY(bio.get(), m_key) != 1) {
        QMLogWarn("Attempted to export public key %@, but failed.", keyNameForLog(*this));
        return std::nullopt;
    }
    std::optional<QByteArray> pem = memoryText(bio.get());
    if (!pem)
        QMLogWarn("Unable to read exported public key %@", keyNameForLog(*this));
    return pem;
}

// The key is first converted to a PKCS#8 structure and then written as PEM without a pass phrase,
// so the result has to be handled as the bare private key.
std::optional<QByteArray> CryptoKeyPair::privateKeyPEMData() const
{
    PKCS8_PRIV_KEY_INFO* info = m_key ? EVP_PKEY2PKCS8(m_key) : nullptr;
    if (!info)
        return std::nullopt;
    // Secure heap memory, cleared when freed.
    BIOPtr bio(BIO_new(BIO_s_secmem()), &BIO_free);
    const bool written = bio && PEM_write_bio_PKCS8_PRIV_KEY_INFO(bio.get(), info) == 1;
    // The structure is a separate object made by EVP_PKEY2PKCS8; it is freed before the result is
    // examined, so both outcomes release it.
    PKCS8_PRIV_KEY_INFO_free(info);
    if (!written) {
        QMLogWarn("Attempted to export private key %@, but failed.", keyNameForLog(*this));
        return std::nullopt;
    }
    std::optional<QByteArray> pem = memoryText(bio.get());
    if (!pem)
        QMLogWarn("Unable to read exported private key %@", keyNameForLog(*this));
    return pem;
}

std::shared_ptr<const RSACryptor> CryptoKeyPair::cryptor() const
{
    // Threads that call at the same time wait for one of them to make the cryptor, and later calls
    // return the same object. A key that is refused is remembered too: m_cryptor stays null and is
    // not tried again.
    std::call_once(m_cryptorMade, [this] {
        if (std::optional<RSACryptor> made = RSACryptor::initWithKey(m_key))
            m_cryptor = std::make_shared<const RSACryptor>(std::move(*made));
    });
    return m_cryptor;
}

// Returns a copy of the pair's cached cryptor, for callers that want a value instead of a shared
// pointer.
std::optional<RSACryptor> QMRSACryptorForKeyPair(const CryptoKeyPair& pair)
{
    const std::shared_ptr<const RSACryptor> cryptor = pair.cryptor();
    return cryptor ? std::optional<RSACryptor>(*cryptor) : std::nullopt;
}

// Undoes the layers from the outside in: Base64, then the sealed blob, then UTF-8. All failures
// give the same nullopt, so a caller cannot tell which step refused, whereas a blob holding empty
// text gives an empty string.
std::optional<QString> QMDecryptBase64Encoded(const QMSyncSymmetricCryptor& cryptor, const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const std::optional<QByteArray> bytes = QMBase64Decode(*text);
    if (!bytes)
        return std::nullopt;
    const std::optional<QByteArray> plain = cryptor.decryptData(*bytes);
    if (!plain)
        return std::nullopt;
    return QString::fromUtf8(*plain);
}
