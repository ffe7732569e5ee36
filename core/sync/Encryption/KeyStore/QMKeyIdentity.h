#pragma once
// The identity of every RSA key of the end-to-end encryption: what it is for
// (CryptoKeyUsage: the user's own key, one journal's key, or the user's
// content key), which key it is (CryptoKeyID: usage and fingerprint), and the
// key itself (CryptoKeyPair: an OpenSSL key with the optional self-signed
// certificate of the container it came from).
//
// The key store names its files after CryptoKeyID::keyName() and the
// certificate of every container it writes carries usageDescription() as its
// name; everything else finds keys by fingerprint.

#include "qmcoresync_export.h"
#include <QByteArray>
#include <QHashFunctions>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

typedef struct evp_pkey_st EVP_PKEY;
typedef struct x509_st X509;

struct QMCORESYNC_EXPORT CryptoKeyUsage {
    enum class KeyType { user, journal, content };

    // "user", "journal", "content".
    static QString rawValue(KeyType type);
    // The type of exactly one of the raw values (case-sensitive), else none.
    static std::optional<KeyType> keyTypeFromRawValue(const QString& raw);

    KeyType keyType = KeyType::user;
    // The user ID for user and content keys, the journal ID for journal keys.
    QString objectID;

    static CryptoKeyUsage forUserID(const QString& userID) { return { KeyType::user, userID }; }
    static CryptoKeyUsage forJournalID(const QString& journalID) { return { KeyType::journal, journalID }; }
    static CryptoKeyUsage forContentUserID(const QString& userID) { return { KeyType::content, userID }; }

    // "Quillmark User(<id>)", "Quillmark Journal(<id>)" or
    // "Quillmark Content(<id>)"; the ID is inserted unescaped.
    QString usageDescription() const;

    // The usage named by the first match of
    // "(Quillmark) (User|Journal|Content)\((.+)\)" anywhere in `text` (the
    // greedy ID runs to the last ")" of the matched line); none otherwise.
    static std::optional<CryptoKeyUsage> fromUsageDescription(const QString& text);

    // A readable form for log lines: "<raw type>:<object ID>".
    QString logText() const;

    bool operator==(const CryptoKeyUsage&) const = default;
};

struct QMCORESYNC_EXPORT CryptoKeyID {
    CryptoKeyUsage keyUsage;
    // Always lower case: every constructor lowers what it is given.
    QString keyFingerprint;

    CryptoKeyID(CryptoKeyUsage usage, const QString& fingerprint)
        : keyUsage(std::move(usage))
        , keyFingerprint(fingerprint.toLower())
    {
    }
    static CryptoKeyID forUserID(const QString& userID, const QString& fingerprint)
    {
        return CryptoKeyID(CryptoKeyUsage::forUserID(userID), fingerprint);
    }
    static CryptoKeyID forJournalID(const QString& journalID, const QString& fingerprint)
    {
        return CryptoKeyID(CryptoKeyUsage::forJournalID(journalID), fingerprint);
    }
    // None when the description names no usage.
    static std::optional<CryptoKeyID> fromKeyUsageDescription(const QString& description, const QString& fingerprint);

    // usageDescription() + "-" + fingerprint, in Unicode NFC.
    QString keyName() const;

    bool operator==(const CryptoKeyID&) const = default;
};

QMCORESYNC_EXPORT size_t qHash(const CryptoKeyUsage& usage, size_t seed = 0) noexcept;
QMCORESYNC_EXPORT size_t qHash(const CryptoKeyID& keyID, size_t seed = 0) noexcept;

template <> struct std::hash<CryptoKeyUsage> {
    size_t operator()(const CryptoKeyUsage& usage) const noexcept { return qHash(usage); }
};
template <> struct std::hash<CryptoKeyID> {
    size_t operator()(const CryptoKeyID& keyID) const noexcept { return qHash(keyID); }
};

class RSACryptor;

// An RSA key pair. Shared by reference (std::shared_ptr); owns its handles
// and frees them with itself. The getters only read the handles, so a pair
// may be read from several threads at once. The RSA cryptor on the key is
// made once, on first use, and lives as long as the pair: its fingerprint
// costs a DER encoding, too much to pay again for every blob opened.
class QMCORESYNC_EXPORT CryptoKeyPair {
public:
    // Takes ownership of `key` (which must not be null) and of
    // `certificate` when given.
    explicit CryptoKeyPair(EVP_PKEY* key, X509* certificate = nullptr);
    ~CryptoKeyPair();
    CryptoKeyPair(const CryptoKeyPair&) = delete;
    CryptoKeyPair& operator=(const CryptoKeyPair&) = delete;

    // The key and certificate of a PKCS#12 container opened with the
    // system's pass phrase; none when it does not open or holds no key.
    static std::shared_ptr<CryptoKeyPair> fromPKCS12Data(const QByteArray& data);
    // A pair from the PEM of a private key (PKCS#8 or PKCS#1); none when the
    // bytes hold no RSA private key. No certificate.
    static std::shared_ptr<CryptoKeyPair> fromPrivateKeyPEM(const QByteArray& pem);

    EVP_PKEY* key() const { return m_key; }
    X509* certificate() const { return m_certificate; }

    // 64 lower-case hex digits: SHA-256 of the DER SubjectPublicKeyInfo.
    // None (logged "Could not find a key to extract a fingerprint") when the
    // key cannot be encoded.
    std::optional<QString> keyFingerprint() const;
    // The usage named by the certificate's issuer common name and the
    // fingerprint; none without a certificate, a usable name or a
    // fingerprint.
    std::optional<CryptoKeyID> keyID() const;
    // SubjectPublicKeyInfo PEM, written in memory.
    std::optional<QByteArray> publicKeyPEMData() const;
    // Unencrypted PKCS#8 PEM, written in memory, never to a file.
    std::optional<QByteArray> privateKeyPEMData() const;

    // The RSA cryptor on the key, made on the first call; null when the key
    // is not a usable RSA key.
    std::shared_ptr<const RSACryptor> cryptor() const;

private:
    EVP_PKEY* m_key = nullptr;
    X509* m_certificate = nullptr;
    mutable std::once_flag m_cryptorMade;
    mutable std::shared_ptr<const RSACryptor> m_cryptor;
};

class QMSyncSymmetricCryptor;

// The RSA cryptor on the pair's key; none when the key is unusable.
QMCORESYNC_EXPORT std::optional<RSACryptor> QMRSACryptorForKeyPair(const CryptoKeyPair& pair);

// Text sealed in a blob under `cryptor`'s key, given as strict Base64 (no
// line breaks or spaces): none without input, for text that is not Base64
// and for a blob that does not open; invalid UTF-8 in the plain bytes becomes
// U+FFFD.
QMCORESYNC_EXPORT std::optional<QString> QMDecryptBase64Encoded(
    const QMSyncSymmetricCryptor& cryptor, const std::optional<QString>& text);
