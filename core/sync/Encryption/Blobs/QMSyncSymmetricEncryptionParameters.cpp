// The binary form and length of a "Q7" blob's locked key information.
#include "core/sync/Encryption/Blobs/QMSyncSymmetricEncryptionParameters.h"

#include "core/sync/Encryption/QMDataDigests.h"

#include <QtEndian>

// Turns locked key info into the section a blob carries after its first four bytes, and reads the
// fixed header bytes back; the length is computed from the fields without checking them, so an
// unsigned key gives 32 + 0 + 256 + 2 = 290.
qsizetype QMSyncLockedKeyInfo::binaryFormatLength() const
{
    return fingerprint.size() / 2 + (signature ? signature->size() : 0) + lockedKey.size() + 2;
}

QByteArray QMSyncLockedKeyInfo::binaryFormatData() const
{
    const std::optional<QByteArray> fingerprintBytes
        = fingerprint.size() == 64 ? dataWithHexString(fingerprint) : std::nullopt;
    const qsizetype signatureLength = signature ? signature->size() : 0;
    // The length field has two bytes, so a signature over 65535 bytes yields an empty result,
    // which seal reports as invalidParameters.
    if (!fingerprintBytes || signatureLength > 0xFFFF)
        return {};
    QByteArray data;
    data.reserve(binaryFormatLength());
    data += *fingerprintBytes;
    const quint16 length = qToBigEndian(quint16(signatureLength));
    data.append(reinterpret_cast<const char*>(&length), 2);
    if (signature)
        data += *signature;
    data += lockedKey;
    return data;
}

bool hasMagicHeader(const QByteArray& data)
{
    return data.size() >= 2 && data[0] == 'Q' && data[1] == '7';
}

unsigned Q7CryptoSchemaVersion(const QByteArray& data)
{
    Q_ASSERT(data.size() >= 3);
    return quint8(data.at(2));
}

unsigned Q7BinaryVersion(const QByteArray& data)
{
    Q_ASSERT(data.size() >= 4);
    return quint8(data.at(3));
}
