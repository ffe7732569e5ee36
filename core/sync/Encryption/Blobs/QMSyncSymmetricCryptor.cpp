// Writing and reading "Q7" blobs: AES-256-GCM, locked key copies, gzip compression, the GCM tag and
// the MD5 trailer.
#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"

#include "core/sync/Encryption/QMDataDigests.h"
#include "core/sync/Encryption/QMGzip.h"
#include "core/sync/Encryption/Blobs/QMOpenSSLTypes.h"
#include "core/foundation/Logging/QMLog.h"

#include <openssl/evp.h>

#include <QtEndian>

#include <algorithm>
#include <memory>

namespace {

// Seals payloads into blobs and opens them again with one AES key. seal and open do the work and
// report failures as QMError; encryptData and decryptData wrap them, log the failure and return an
// empty optional. Sealing fills a single buffer front to back while the MD5 runs over the same
// bytes, and opening checks the cheap outer properties before it decrypts. The header extractors
// need no key, and open uses one of them to find where the IV starts.
constexpr qsizetype kBlobMagicLength = 4; // magic, schema, format
constexpr qsizetype kBlobIVLength = 12;
constexpr qsizetype kBlobTagLength = 16;
constexpr qsizetype kBlobDigestLength = 16;
constexpr qsizetype kBlobFingerprintLength = 32;
constexpr qsizetype kBlobLockedKeyLength = 256;
// The cipher and the digest run over the same slice while it is in cache.
constexpr qsizetype kBlobChunkLength = 64 * 1024;

using BlobCipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;
using BlobDigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

const unsigned char* blobBytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

QMError blobError(QMSyncBlobError code, const QString& message)
{
    return QMError::withDescription(QMSyncBlobErrorDomain, code, message);
}

// The key under which a cipher error carries the length of the bytes given
// to the cipher (the payload, or its gzip stream).
const QString kBlobCipherInputLengthKey = QStringLiteral("QMCipherInputLength");

// A failure of the cipher, with the library's error text taken (and cleared)
// from this thread's error queue.
QMError blobCipherError(QMSyncBlobError code, const QString& message, qsizetype inputLength = 0)
{
    QMError error = blobError(code, message);
    error.userInfo().insert(QMSyncBlobLibraryErrorKey, lastOpenSSLErrorString());
    // encryptData reads this back for its log line; the decrypting side leaves it at 0.
    error.userInfo().insert(kBlobCipherInputLengthKey, qlonglong(inputLength));
    return error;
}

// Sealing, opening and both extractors share this test, so they agree on where the IV starts.
// Formats 3 and above count as having no embedded key.
bool blobFormatEmbedsKey(unsigned format)
{
    return format == 1 || format == 2;
}

bool blobDigestIsZero(const char* data, qsizetype length)
{
    return std::all_of(data, data + length, [](char c) { return c == 0; });
}

} // namespace

std::optional<QMSyncSymmetricCryptor> QMSyncSymmetricCryptor::initWithKeyData(const QByteArray& keyData)
{
    // The only length check the key gets: the constructor is private, and OpenSSL later receives a
    // bare pointer from which AES-256 reads 32 bytes.
    if (keyData.size() != expectedKeyLength) {
        QMLogError("Attempt to initialize QMSyncSymmetricCryptor with a non-256-bit key");
        return std::nullopt;
    }
    return QMSyncSymmetricCryptor(keyData);
}

std::optional<QMSyncLockedKeyInfo> QMSyncSymmetricCryptor::extractLockedKeyInfoFromData(const QByteArray& data)
{
    // The size test comes first so that byte 3 exists when it is read.
    if (data.size() < kBlobMagicLength || !blobFormatEmbedsKey(quint8(data[3])))
        return std::nullopt;
    const qsizetype lengthOffset = kBlobMagicLength + kBlobFingerprintLength;
    if (data.size() < lengthOffset + 2)
        return std::nullopt;
    // Bytes 01 00 give 256, which puts the locked key at 38 + 256 = 294 and the end of the section
    // at 550. Two bytes hold at most 65535, so the offset sums cannot overflow.
    const qsizetype signatureLength = qFromBigEndian<quint16>(data.constData() + lengthOffset);
    const qsizetype signatureOffset = lengthOffset + 2;
    const qsizetype lockedKeyOffset = signatureOffset + signatureLength;
    if (data.size() < lockedKeyOffset + kBlobLockedKeyLength)
        return std::nullopt;
    QMSyncLockedKeyInfo info;
    info.fingerprint = qm_hexString(data.mid(kBlobMagicLength, kBlobFingerprintLength));
    // A zero length leaves the optional empty rather than holding an empty array; the two would
    // compare unequal in QMSyncLockedKeyInfo.
    if (signatureLength > 0)
        info.signature = data.mid(signatureOffset, signatureLength);
    info.lockedKey = data.mid(lockedKeyOffset, kBlobLockedKeyLength);
    return info;
}

std::optional<QMSyncSymmetricEncryptionParameters> QMSyncSymmetricCryptor::extractEncryptionParametersFromData(
    const QByteArray& data)
{
    if (data.size() < minimumBlobLength)
        return std::nullopt;
    const unsigned format = quint8(data[3]);
    std::optional<QMSyncLockedKeyInfo> info = extractLockedKeyInfoFromData(data);
    // A format that embeds a key but whose section does not fit is no blob
    // header: reading the IV at offset 4 would give wrong parameters.
    if (blobFormatEmbedsKey(format) && !info)
        return std::nullopt;
    // This is 4 without a key and 294 + c with one.
    const qsizetype ivOffset = kBlobMagicLength + (info ? info->binaryFormatLength() : 0);
    // The 48 bytes checked above already cover an IV at offset 4, so this matters for embedded
    // keys: with c = 256 the IV ends at byte 562. The cipher data need not be present, so the
    // leading part of a blob is enough.
    if (data.size() < ivOffset + kBlobIVLength)
        return std::nullopt;
    return QMSyncSymmetricEncryptionParameters::parametersWithCryptoSchema(
        quint8(data[2]), int(format), std::move(info), data.mid(ivOffset, kBlobIVLength));
}

QByteArray QMSyncSymmetricCryptor::generateKeyByStretchingSourceData(const QByteArray& source, const QByteArray& salt)
{
    QByteArray key(expectedKeyLength, '\0');
    if (PKCS5_PBKDF2_HMAC(source.constData(), int(source.size()), blobBytes(salt), int(salt.size()), 100000,
            EVP_sha256(), int(key.size()), reinterpret_cast<unsigned char*>(key.data()))
        != 1)
        qFatal("PBKDF2 failed"); // only on allocation failure inside the library
    return key;
}

std::optional<QByteArray> QMSyncSymmetricCryptor::encryptData(const QByteArray& payload) const
{
    return encryptData(payload, std::nullopt, false);
}

std::optional<QByteArray> QMSyncSymmetricCryptor::encryptData(
    const QByteArray& payload, const std::optional<QMSyncLockedKeyInfo>& keyInfo, bool shouldCompress) const
{
    // shouldCompress has no effect without key info, because the compressed format also embeds a
    // key.
    const int format = !keyInfo ? 0 : shouldCompress ? 2 : 1;
    // GCM needs a new IV for each message under the same key, so one is drawn on every call.
    return encryptData(payload,
        QMSyncSymmetricEncryptionParameters::parametersWithCryptoSchema(
            1, format, keyInfo, dataWithRandomBytesOfLength(kBlobIVLength)));
}

std::optional<QByteArray> QMSyncSymmetricCryptor::encryptData(
    const QByteArray& payload, const QMSyncSymmetricEncryptionParameters& parameters) const
{
    QMResult<QByteArray> blob = seal(payload, parameters);
    if (blob)
        return std::move(blob).value();
    const QMError& error = blob.error();
    // Returns before the logging below, so a failed compression stays silent.
    if (error.code() == int(QMSyncBlobError::compressionFailed))
        return std::nullopt;
    QMLogError("%@", error.localizedDescription());
    // Errors made by blobCipherError carry this key, including the one for a wrong IV length;
    // those produce two log lines, the others one.
    if (error.userInfo().contains(QMSyncBlobLibraryErrorKey))
        QMLogError("OpenSSL error encrypting symmetric data (%llu bytes): %@",
            (unsigned long long)error.userInfo().value(kBlobCipherInputLengthKey).toLongLong(),
            error.userInfo().value(QMSyncBlobLibraryErrorKey).toString());
    return std::nullopt;
}

// The result depends only on the key, payload and parameters, so the caller answers for the IV:
// using it again with this key for a different payload breaks GCM's secrecy and its
// authentication. The schema is written as given, though open accepts only 1.
QMResult<QByteArray> QMSyncSymmetricCryptor::seal(
    const QByteArray& payload, const QMSyncSymmetricEncryptionParameters& parameters) const
{
    const unsigned format = quint8(parameters.binaryFormat());
    const std::optional<QMSyncLockedKeyInfo>& info = parameters.lockedKeyInfo();
    QByteArray keySection;
    // Rejects both mismatches: a format that embeds a key without one, and a key given for a
    // format whose reader would take its bytes for the IV and cipher data.
    if (blobFormatEmbedsKey(format) != info.has_value())
        return blobError(QMSyncBlobError::invalidParameters,
            QStringLiteral("Formats 1 and 2 need a locked key, other formats none"));
    if (info) {
        keySection = info->binaryFormatData();
        // The section is empty when the fingerprint or the signature length cannot be encoded. The
        // locked key has no length field in the blob, and readers take exactly 256 bytes, so
        // another size would shift everything after it.
        if (keySection.isEmpty() || info->lockedKey.size() != kBlobLockedKeyLength)
            return blobError(QMSyncBlobError::invalidParameters, QStringLiteral("Malformed locked key info"));
    }
    QByteArray compressed;
    // An empty payload is not compressed and gives empty cipher data, which open returns as it is
    // without inflating.
    if (parameters.compressData() && !payload.isEmpty()) {
        std::optional<QByteArray> gzipped = QMGzip::compress(payload);
        if (!gzipped)
            return blobError(QMSyncBlobError::compressionFailed, QStringLiteral("Unable to compress the payload"));
        compressed = std::move(*gzipped);
    }
    const QByteArray& plain = parameters.compressData() ? compressed : payload;
    const QString initFailure = QStringLiteral("Unable to initialize AES context. (Key length: %1, IV length: %2)")
                                    .arg(m_keyData.size())
                                    .arg(parameters.IVData().size());
    // Must precede the header copy below, which takes 12 bytes from the IV whatever its size.
    if (parameters.IVData().size() != kBlobIVLength)
        return blobCipherError(QMSyncBlobError::invalidParameters, initFailure, plain.size());

    const qsizetype headerLength = kBlobMagicLength + keySection.size() + kBlobIVLength;
    // GCM output is as long as its input, so the size is known up front: 100 bytes in format 0
    // give 16 + 100 + 16 + 16 = 148. The buffer can start uninitialized because header, cipher
    // data, tag and digest together overwrite all of it.
    QByteArray blob(headerLength + plain.size() + kBlobTagLength + kBlobDigestLength, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(blob.data());
    out[0] = 'Q';
    out[1] = '7';
    out[2] = quint8(parameters.cryptoSchema());
    out[3] = quint8(format);
    std::copy_n(blobBytes(keySection), keySection.size(), out + kBlobMagicLength);
    std::copy_n(blobBytes(parameters.IVData()), kBlobIVLength, out + kBlobMagicLength + keySection.size());

    BlobCipherContext cipher(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    BlobDigestContext digest(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // The cipher is chosen first, then the IV length, and only then are key and IV supplied, since
    // the IV is read with the length in force at that moment.
    if (!cipher || !digest || EVP_DigestInit_ex(digest.get(), EVP_md5(), nullptr) != 1
        || EVP_EncryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_IVLEN, int(kBlobIVLength), nullptr) != 1
        || EVP_EncryptInit_ex(cipher.get(), nullptr, nullptr, blobBytes(m_keyData), blobBytes(parameters.IVData()))
            != 1)
        return blobCipherError(QMSyncBlobError::encryptionFailed, initFailure, plain.size());
    // The digest must be fed in blob order: header here, then each encrypted slice, then the tag.
    EVP_DigestUpdate(digest.get(), out, size_t(headerLength));

    unsigned char* cursor = out + headerLength;
    // 150,000 bytes run as slices of 65536, 65536 and 18928. Slicing also keeps each length within
    // the int that OpenSSL takes.
    for (qsizetype offset = 0; offset < plain.size(); offset += kBlobChunkLength) {
        const int length = int(std::min(kBlobChunkLength, plain.size() - offset));
        int written = 0;
        if (EVP_EncryptUpdate(cipher.get(), cursor, &written, blobBytes(plain) + offset, length) != 1)
            return blobCipherError(QMSyncBlobError::encryptionFailed,
                QStringLiteral("Unable to encrypt block of length %1").arg(length), plain.size());
        EVP_DigestUpdate(digest.get(), cursor, size_t(written));
        cursor += written;
    }
    int finalLength = 0;
    // GCM pads nothing, so this step adds no bytes; any output here would move the tag from its
    // place.
    if (EVP_EncryptFinal_ex(cipher.get(), cursor, &finalLength) != 1 || finalLength != 0)
        return blobCipherError(
            QMSyncBlobError::encryptionFailed, QStringLiteral("Unable to finalize AES context"), plain.size());
    // The tag exists only once the cipher has been finalized.
    if (EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_GET_TAG, int(kBlobTagLength), cursor) != 1)
        return blobCipherError(
            QMSyncBlobError::encryptionFailed, QStringLiteral("Unable to retrieve GCM tag"), plain.size());
    EVP_DigestUpdate(digest.get(), cursor, size_t(kBlobTagLength));
    cursor += kBlobTagLength;
    unsigned int digestLength = 0;
    // The digest goes into the last 16 bytes and does not cover itself.
    EVP_DigestFinal_ex(digest.get(), cursor, &digestLength);
    Q_ASSERT(cursor + digestLength == out + blob.size());
    return blob;
}

QByteArray QMSyncSymmetricCryptor::MD5DataAfterEncryptingData(
    const QByteArray& payload, const QMSyncSymmetricEncryptionParameters& parameters) const
{
    // Builds the whole blob in memory just to hash it. The result matches a blob sealed separately
    // only if the parameters, IV included, are the same.
    return md5Hash(encryptData(payload, parameters).value_or(QByteArray()));
}

QMResult<QByteArray> QMSyncSymmetricCryptor::openRequiringBlob(const QByteArray& blob, QMSyncBlobPurpose purpose) const
{
    // open tests the length first, so ten bytes of plain text give notEncrypted here but tooShort
    // there.
    if (!hasMagicHeader(blob))
        return blobError(QMSyncBlobError::notEncrypted,
            QStringLiteral("Unable to AES decrypt: data does not have the expected magic header"));
    return open(blob, purpose);
}

QMResult<QByteArray> QMSyncSymmetricCryptor::open(const QByteArray& blob, qsizetype inflateLimit) const
{
    const qsizetype n = blob.size();
    // First, because the version reads and the trailer offset n - 16 below rely on it.
    if (n < minimumBlobLength)
        return blobError(QMSyncBlobError::tooShort, QStringLiteral("Encrypted data is shorter than 48 bytes"));
    if (!hasMagicHeader(blob))
        return blobError(QMSyncBlobError::notEncrypted,
            QStringLiteral("Unable to AES decrypt: data does not have the expected magic header"));
    const unsigned schema = Q7CryptoSchemaVersion(blob);
    if (schema != 1)
        return blobError(QMSyncBlobError::unsupportedSchema,
            QStringLiteral("Unable to AES decrypt; expected crypto schema 1, found %1").arg(schema));
    const char* storedDigest = blob.constData() + n - kBlobDigestLength;
    // MD5 uses no key, so this finds accidental damage; authenticity rests on the GCM tag. The
    // raw-data wrapper hashes the blob in place without copying it.
    if (!blobDigestIsZero(storedDigest, kBlobDigestLength)) {
        const QByteArray computed = md5Hash(QByteArray::fromRawData(blob.constData(), n - kBlobDigestLength));
        if (!std::equal(computed.cbegin(), computed.cend(), storedDigest))
            return blobError(QMSyncBlobError::digestMismatch,
                QStringLiteral("Unable to AES decrypt; content did not match the expected hash"));
    }

    const unsigned format = Q7BinaryVersion(blob);
    qsizetype headerLength = kBlobMagicLength;
    if (blobFormatEmbedsKey(format)) {
        const std::optional<QMSyncLockedKeyInfo> info = extractLockedKeyInfoFromData(blob);
        if (!info)
            return blobError(QMSyncBlobError::malformedHeader,
                QStringLiteral("Unable to AES decrypt; the embedded key does not fit the data"));
        headerLength += info->binaryFormatLength();
    }
    // The 48-byte minimum fits only a blob without a key; an embedded key with c = 0 already needs
    // 294 + 44 = 338 bytes. This also keeps cipherLength from going negative.
    if (n < headerLength + kBlobIVLength + kBlobTagLength + kBlobDigestLength)
        return blobError(QMSyncBlobError::malformedHeader,
            QStringLiteral("Unable to AES decrypt; the data is shorter than its header"));
    const auto* in = blobBytes(blob);
    const unsigned char* iv = in + headerLength;
    const unsigned char* cipherData = iv + kBlobIVLength;
    const qsizetype cipherLength = n - headerLength - kBlobIVLength - kBlobTagLength - kBlobDigestLength;
    // Copied because the OpenSSL call that sets the tag takes a non-const pointer.
    QByteArray tag(blob.constData() + n - kBlobDigestLength - kBlobTagLength, kBlobTagLength);

    // The tag is checked even for empty cipher data: a blob with a zeroed
    // digest is otherwise unauthenticated.
    BlobCipherContext cipher(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!cipher || EVP_DecryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_IVLEN, int(kBlobIVLength), nullptr) != 1
        || EVP_DecryptInit_ex(cipher.get(), nullptr, nullptr, blobBytes(m_keyData), iv) != 1
        || EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_TAG, int(kBlobTagLength), tag.data()) != 1)
        return blobCipherError(QMSyncBlobError::decryptionFailed, QString());
    QByteArray plain(cipherLength, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    for (qsizetype offset = 0; offset < cipherLength; offset += kBlobChunkLength) {
        const int length = int(std::min(kBlobChunkLength, cipherLength - offset));
        int written = 0;
        // Output is placed by offset rather than by a running count, so each slice must yield
        // exactly as many bytes as it was given.
        if (EVP_DecryptUpdate(cipher.get(), out + offset, &written, cipherData + offset, length) != 1
            || written != length)
            return blobCipherError(
                QMSyncBlobError::decryptionFailed, QStringLiteral("Unable to decrypt block of length %1").arg(length));
    }
    int finalLength = 0;
    // The tag is compared here. Until this succeeds the bytes in plain are unauthenticated, so
    // they are neither returned nor inflated before it.
    if (EVP_DecryptFinal_ex(cipher.get(), out + cipherLength, &finalLength) != 1)
        return blobCipherError(QMSyncBlobError::authenticationFailed,
            QStringLiteral("AES decryption failed, due to authentication tag mismatch"));
    if (format != 2 || plain.isEmpty())
        return plain;
    // Inflating needs its own limit, as a small gzip stream can expand enormously.
    QMResult<QByteArray> inflated = QMGzip::decompress(plain, inflateLimit);
    if (!inflated)
        return blobError(inflated.error().code() == int(QMGzip::Error::tooLarge) ? QMSyncBlobError::decompressedTooLarge
                                                                                 : QMSyncBlobError::decompressionFailed,
            QStringLiteral("Error unzipping data: %1").arg(inflated.error().localizedDescription()));
    return inflated;
}

std::optional<QByteArray> QMSyncSymmetricCryptor::decryptData(const QByteArray& blob) const
{
    QMResult<QByteArray> plain = open(blob);
    if (plain)
        return std::move(plain).value();
    const QMError& error = plain.error();
    // Input under 48 bytes, empty input included, is not logged.
    if (error.code() == int(QMSyncBlobError::tooShort))
        return std::nullopt;
    if (!error.localizedDescription().isEmpty())
        QMLogError("%@", error.localizedDescription());
    if (error.userInfo().contains(QMSyncBlobLibraryErrorKey))
        QMLogError("OpenSSL error decrypting symmetric data: %@",
            error.userInfo().value(QMSyncBlobLibraryErrorKey).toString());
    return std::nullopt;
}
