// The fake sync server's blob bomb: deflate blocks of one MiB of zeros,
// written once and repeated (each ends byte-aligned and refers to nothing
// before it), sealed in a blob the client opens with the journal's key.
#include "core/sync/Sync/tests/QMFakeSyncServerBlobBomb.h"

#include "core/sync/Encryption/QMDataDigests.h"
#include "core/sync/Encryption/Blobs/QMSyncBlobSealing.h"
#include "core/sync/Encryption/Blobs/RSACryptor.h"
#include "core/sync/Sync/tests/QMFakeSyncServer.h"

#include <QtEndian>

#include <zlib.h>

namespace testsupport {

namespace {

constexpr qsizetype kBombSegment = 1024 * 1024;

// Raw deflate of one segment of zeros, flushed so that the next copy
// starts on a byte with no history.
QByteArray zeroSegmentBlocks()
{
    z_stream stream {};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    QByteArray zeros(kBombSegment, '\0');
    QByteArray out(int(deflateBound(&stream, uLong(zeros.size()))) + 64, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(zeros.data());
    stream.avail_in = uInt(zeros.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FULL_FLUSH);
    out.resize(out.size() - qsizetype(stream.avail_out));
    deflateEnd(&stream);
    return out;
}

void appendLittleEndian(QByteArray& bytes, quint32 value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}

} // namespace

QByteArray QMFakeGzipBomb(qsizetype inflatedLength)
{
    const qsizetype segments = std::max<qsizetype>(1, inflatedLength / kBombSegment);
    const QByteArray blocks = zeroSegmentBlocks();
    const QByteArray zeros(kBombSegment, '\0');
    const uLong segmentCRC = crc32(0, reinterpret_cast<const Bytef*>(zeros.constData()), uInt(zeros.size()));
    uLong crc = 0;
    // Header: magic, deflate, no flags, no time, no extra flags, Unix.
    QByteArray gzip("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    gzip.reserve(10 + segments * blocks.size() + 10);
    for (qsizetype i = 0; i < segments; ++i) {
        gzip += blocks;
        crc = crc32_combine(crc, segmentCRC, z_off_t(kBombSegment));
    }
    // The last block: fixed codes, nothing but its end.
    gzip.append("\x03\x00", 2);
    appendLittleEndian(gzip, quint32(crc));
    appendLittleEndian(gzip, quint32(quint64(segments * kBombSegment) & 0xffffffffu));
    return gzip;
}

QByteArray QMFakeBlobBomb(const QString& publicKeyPEM, qsizetype inflatedLength)
{
    const std::optional<RSACryptor> key = RSACryptor::initWithPublicKeyString(publicKeyPEM);
    if (!key)
        return {};
    const QByteArray blobKey = dataWithRandomBytesOfLength(QMSyncSymmetricCryptor::expectedKeyLength);
    const QMResult<QMSyncLockedKeyInfo> locked = QMLockBlobKey(blobKey, *key);
    if (!locked)
        return {};
    // Sealed as an uncompressed blob, then marked compressed: the format
    // byte is not authenticated, and the stream inside is gzip already.
    QMResult<QByteArray> blob = QMSyncSymmetricCryptor::initWithKeyData(blobKey)->seal(QMFakeGzipBomb(inflatedLength),
        QMSyncSymmetricEncryptionParameters::parametersWithCryptoSchema(
            1, 1, *locked, dataWithRandomBytesOfLength(12)));
    if (!blob)
        return {};
    QByteArray bomb = std::move(blob).value();
    bomb[3] = char(2);
    bomb.chop(16);
    bomb += md5Hash(bomb);
    return bomb;
}

void QMFakeSyncServer::serveBlobBomb(
    const QString& journalID, const QString& entryID, const QString& publicKeyPEM, qsizetype inflatedLength)
{
    setPayloadFault(journalID, entryID, PayloadFault::replaced, QMFakeBlobBomb(publicKeyPEM, inflatedLength));
}

} // namespace testsupport
