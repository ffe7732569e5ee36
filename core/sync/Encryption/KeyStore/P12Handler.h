#pragma once
// PKCS#12 key containers: every RSA key pair of end-to-end encryption is kept
// and moved as a container holding the private key and a self-signed
// certificate whose common name is the key's usage description, so that a
// container names its own key. Also the key fingerprint that identifies a
// key everywhere (blobs, key records, key identifiers).
//
// Containers are built and opened in memory; the file forms write the
// finished bytes atomically. Every container is protected with the pass
// phrase encryptionPhrase(); it must equal the one existing containers were
// written with. Stateless: any thread may call anything at any time.

#include "qmcoresync_export.h"
#include "core/sync/Encryption/Blobs/QMOpenSSLTypes.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A container's contents: the certificate with its private key.
struct QMPKCS12Contents {
    QMX509 certificate;
    QMPKey key;
};

class QMCORESYNC_EXPORT P12Handler {
public:
    // The pass phrase: the core preference PKCS12EncryptionPhrase (stored as
    // "QMPKCS12EncryptionPhrase"), whose default comes from the core's
    // defaults resource. Before the process has installed its preferences,
    // and when the stored text is empty, the resource's default. None only
    // when the installation lacks that resource (logged once); every
    // container operation then fails rather than use another phrase.
    static std::optional<QString> encryptionPhrase();

    // A new 2048-bit RSA key pair with public exponent 65537; none on failure.
    static QMPKey createNewKeyPair();

    // The DER container of `key` with a new certificate named
    // `certificateName` (CN = the name, O = "Quillmark", self-signed with
    // SHA-256, version 3, serial 0, valid for 360 days from now), friendly
    // name = the name, 2048 iterations for encryption and MAC. None on failure.
    static std::optional<QByteArray> createNewPKCS12Data(EVP_PKEY* key, const QString& certificateName);

    // File forms: write the container to `path` (replacing any file there);
    // true when it was written.
    static bool createNewPKCS12AtURL(const QString& path, const QString& certificateName);
    static bool createNewPKCS12ForKey(EVP_PKEY* key, const QString& path, const QString& certificateName);
    // `privateKeyPath` holds an unencrypted PEM private key.
    static bool createNewPKCS12ForPrivateKeyAtURL(
        const QString& privateKeyPath, const QString& path, const QString& certificateName);

    // Opens a container with the pass phrase. None when the bytes are no
    // container (nothing printed) or do not open with the phrase (the
    // library's errors are printed to standard error).
    static std::optional<QMPKCS12Contents> parsePKCS12Data(const QByteArray& data);
    static std::optional<QMPKCS12Contents> parsePKCS12File(const QString& path);
    // The identity (certificate with private key) of a container; the same
    // as parsePKCS12Data on this platform.
    static std::optional<QMPKCS12Contents> parsePKCS12DataIntoIdentity(const QByteArray& data)
    {
        return parsePKCS12Data(data);
    }
    static std::optional<QMPKCS12Contents> parsePKCS12URLIntoIdentity(const QString& path)
    {
        return parsePKCS12File(path);
    }

    // The issuer's common name (UTF-8, at most 254 bytes); empty when it has
    // none; none when the certificate has no issuer name.
    static std::optional<QString> certificateNameForCertificate(X509* certificate);
    static std::optional<QString> certificateNameForPKCS12File(const QString& path);
    static std::optional<QString> certificateNameForPKCS12Data(const QByteArray& data);

    // SHA-256 of the key's DER SubjectPublicKeyInfo as 64 lower-case hex
    // digits; none when the key cannot be encoded.
    static std::optional<QString> keyFingerprintForKey(EVP_PKEY* key);
    static std::optional<QString> keyFingerprintForCertificateAtURL(const QString& path);
};
