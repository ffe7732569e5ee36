#pragma once
// Writes and reads encrypted ("Q7") blobs under one 32-byte blob key:
// AES-256-GCM, an optional embedded RSA-locked copy of the blob key, optional
// gzip compression, the GCM tag and an MD5 trailer over the whole blob (see
// QMSyncSymmetricEncryptionParameters.h for the layout). The cryptor never
// touches RSA keys: callers pass the blob key, and a locked key info built
// with RSACryptor when the key is to be embedded (QMSyncBlobSealing.h does
// both steps).
//
// Blobs are built and read in memory; nothing goes through a file. A cryptor
// holds only its key, so any number of threads may use one at once.

#include "qmcoresync_export.h"
#include "core/sync/Encryption/Blobs/QMSyncBlobPurpose.h"
#include "core/sync/Encryption/Blobs/QMSyncSymmetricEncryptionParameters.h"

#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QString>

#include <optional>

enum class QMSyncBlobError : int;
inline const QMErrorDomainOf<QMSyncBlobError> QMSyncBlobErrorDomain = QStringLiteral("QMCore.EncryptedBlob");
enum class QMSyncBlobError : int {
    tooShort = 1, // fewer than 48 bytes
    notEncrypted = 2, // no "Q7" magic
    unsupportedSchema = 3,
    digestMismatch = 4, // MD5 trailer differs from a non-zero stored digest
    malformedHeader = 5, // the blob does not hold its own header, IV, tag, digest
    authenticationFailed = 6, // GCM tag mismatch
    decompressionFailed = 7,
    decompressedTooLarge = 8,
    encryptionFailed = 9,
    invalidParameters = 10,
    invalidKey = 11,
    // Used by QMSyncBlobSealing.h:
    missingLockedKey = 12, // format 0 where an embedded key is needed
    fingerprintMismatch = 13, // locked for another key pair
    signatureMismatch = 14,
    lockedKeyUnreadable = 15, // RSA decryption of the blob key failed
    compressionFailed = 16,
    decryptionFailed = 17, // the cipher refused to start or to take a block
};
// Errors of the cipher itself carry the library's most recent error text
// under this user-info key (logged by encryptData and decryptData).
inline const QString QMSyncBlobLibraryErrorKey = QStringLiteral("QMOpenSSLError");

class QMCORESYNC_EXPORT QMSyncSymmetricCryptor {
public:
    static constexpr int expectedKeyLength = 32;
    static constexpr qsizetype minimumBlobLength = 48;
    // Leading bytes that always suffice to read the encryption parameters.
    static constexpr qsizetype maximumBytesRequiredForExtractingEncryptionParameters = 562;
    // The largest inflated format-2 payload of any purpose (media); each
    // purpose has its own ceiling (QMSyncBlobPurpose.h).
    static constexpr qsizetype maximumDecompressedLength = QMSyncBlobInflateLimit(QMSyncBlobPurpose::media);

    // A cryptor on `keyData`; none, logged "Attempt to initialize
    // QMSyncSymmetricCryptor with a non-256-bit key", unless it is 32 bytes.
    static std::optional<QMSyncSymmetricCryptor> initWithKeyData(const QByteArray& keyData);

    // ---- On raw bytes ----
    static bool isDataEncrypted(const QByteArray& data) { return hasMagicHeader(data); }
    // None for format 0 (or 3+), too few bytes or a malformed section.
    static std::optional<QMSyncLockedKeyInfo> extractLockedKeyInfoFromData(const QByteArray& data);
    // None for fewer than 48 bytes, or when the IV does not lie inside the
    // given bytes.
    static std::optional<QMSyncSymmetricEncryptionParameters> extractEncryptionParametersFromData(
        const QByteArray& data);
    // PBKDF2-HMAC-SHA256, 100,000 rounds, 32 bytes of output.
    static QByteArray generateKeyByStretchingSourceData(const QByteArray& source, const QByteArray& salt);
    // A field-by-field dump of a blob (diagnostic); printStructure writes it
    // to standard output.
    static QString structureOfEncryptedData(const QByteArray& data);
    static void printStructureOfEncryptedData(const QByteArray& data);

    // ---- Writing ----
    // The optional forms log a failure: the error's own message and, for a
    // failure of the cipher, "OpenSSL error encrypting symmetric data (%llu
    // bytes): %@" (or "... decrypting symmetric data: %@") with the library's
    // text. A failed compression and a blob under 48 bytes log nothing.
    //
    // A format-0 blob with a fresh IV; none on failure.
    std::optional<QByteArray> encryptData(const QByteArray& payload) const;
    // Schema 1 with a fresh IV: format 0 without key info, 2 with key info
    // and compression, else 1. Compression needs key info.
    std::optional<QByteArray> encryptData(
        const QByteArray& payload, const std::optional<QMSyncLockedKeyInfo>& keyInfo, bool shouldCompress) const;
    // A blob laid out exactly by `parameters` (same key, payload and
    // parameters give the same bytes). Formats 1 and 2 need key info with a
    // 64-digit fingerprint and a 256-byte locked key; the IV is 12 bytes.
    std::optional<QByteArray> encryptData(
        const QByteArray& payload, const QMSyncSymmetricEncryptionParameters& parameters) const;
    QMResult<QByteArray> seal(const QByteArray& payload, const QMSyncSymmetricEncryptionParameters& parameters) const;
    // The 16-byte MD5 of the whole blob encryptData(payload, parameters)
    // gives (its MD5 trailer included); the MD5 of empty input on failure.
    QByteArray MD5DataAfterEncryptingData(
        const QByteArray& payload, const QMSyncSymmetricEncryptionParameters& parameters) const;

    // ---- Reading ----
    // The payload of a blob. Checks in order: length, magic, schema 1, MD5
    // trailer (skipped when all zero), header length, GCM tag (always, even
    // for empty cipher data), then inflates format 2: past `inflateLimit`
    // bytes it fails with decompressedTooLarge, having taken no more memory
    // than that. Never reads outside `blob`. Without a limit, the ceiling of
    // record contents.
    QMResult<QByteArray> open(const QByteArray& blob,
        qsizetype inflateLimit = QMSyncBlobInflateLimit(QMSyncBlobPurpose::recordContent)) const;
    QMResult<QByteArray> open(const QByteArray& blob, QMSyncBlobPurpose purpose) const
    {
        return open(blob, QMSyncBlobInflateLimit(purpose));
    }
    // open() for callers that require encryption: the same, with the error
    // notEncrypted for any bytes without the magic (even short ones).
    QMResult<QByteArray> openRequiringBlob(
        const QByteArray& blob, QMSyncBlobPurpose purpose = QMSyncBlobPurpose::recordContent) const;
    // open() with the record contents' ceiling, the failure logged (a blob
    // shorter than 48 bytes silently).
    std::optional<QByteArray> decryptData(const QByteArray& blob) const;

    const QByteArray& keyData() const { return m_keyData; }

private:
    explicit QMSyncSymmetricCryptor(QByteArray keyData)
        : m_keyData(std::move(keyData))
    {
    }

    QByteArray m_keyData;
};
