#pragma once
// The parts of an encrypted ("Q7") blob's header. Blob layout, all integers
// big-endian, n = blob length, c = signature length:
//
//   0      2    magic "Q7"
//   2      1    schema (always 1)
//   3      1    format: 0 = no embedded key; 1 = embedded locked key;
//                2 = gzip-compressed payload, embedded locked key;
//                3 and above are read like 0
//   4      32   formats 1, 2: raw key fingerprint (SHA-256 of the locking
//                key pair's SubjectPublicKeyInfo)
//   36     2    formats 1, 2: c (0 = unsigned, as the server writes them)
//   38     c    formats 1, 2: PKCS#1 v1.5 / SHA-256 signature of the locked key
//   38+c   256  formats 1, 2: the 32-byte blob key under RSA-OAEP-SHA1
//   h      12   GCM IV (h = 4, or 294 + c with an embedded key)
//   h+12   ...  AES-256-GCM ciphertext, no additional authenticated data
//   n-32   16   GCM tag
//   n-16   16   MD5 of bytes 0 .. n-17; all zero = no digest

#include "qmcoresync_export.h"
#include <QByteArray>
#include <QString>

#include <optional>

// The blob key locked with an RSA key pair, as embedded in formats 1 and 2.
struct QMCORESYNC_EXPORT QMSyncLockedKeyInfo {
    QString fingerprint; // 64 lower-case hex digits
    QByteArray lockedKey; // 256 bytes
    std::optional<QByteArray> signature; // none when the blob's c is 0

    // 32 + c + 256 + 2: the embedded section's length.
    qsizetype binaryFormatLength() const;
    // Fingerprint bytes, c as u16, signature, locked key: blob bytes 4 ..
    // 294 + c - 1. Empty when the fingerprint is not 64 hex digits.
    QByteArray binaryFormatData() const;

    bool operator==(const QMSyncLockedKeyInfo&) const = default;
};

class QMSyncSymmetricEncryptionParameters {
public:
    static QMSyncSymmetricEncryptionParameters parametersWithCryptoSchema(
        int cryptoSchema, int binaryFormat, std::optional<QMSyncLockedKeyInfo> lockedKeyInfo, QByteArray IVData)
    {
        return QMSyncSymmetricEncryptionParameters(
            cryptoSchema, binaryFormat, std::move(lockedKeyInfo), std::move(IVData));
    }

    int cryptoSchema() const { return m_cryptoSchema; }
    int binaryFormat() const { return m_binaryFormat; }
    const std::optional<QMSyncLockedKeyInfo>& lockedKeyInfo() const { return m_lockedKeyInfo; }
    const QByteArray& IVData() const { return m_IVData; }
    bool compressData() const { return m_binaryFormat == 2; }

    bool operator==(const QMSyncSymmetricEncryptionParameters&) const = default;

private:
    QMSyncSymmetricEncryptionParameters(int schema, int format, std::optional<QMSyncLockedKeyInfo> info, QByteArray iv)
        : m_cryptoSchema(schema)
        , m_binaryFormat(format)
        , m_lockedKeyInfo(std::move(info))
        , m_IVData(std::move(iv))
    {
    }

    int m_cryptoSchema;
    int m_binaryFormat;
    std::optional<QMSyncLockedKeyInfo> m_lockedKeyInfo;
    QByteArray m_IVData;
};

// Raw header reads. The two version readers need at least 3 and 4 bytes.
QMCORESYNC_EXPORT bool hasMagicHeader(const QByteArray& data);
QMCORESYNC_EXPORT unsigned Q7CryptoSchemaVersion(const QByteArray& data);
QMCORESYNC_EXPORT unsigned Q7BinaryVersion(const QByteArray& data);
