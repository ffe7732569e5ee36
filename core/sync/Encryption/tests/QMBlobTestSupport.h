#pragma once
// Helpers shared by the encrypted-blob tests.

#include "core/sync/Encryption/QMDataDigests.h"
#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"

namespace encryption_test {

// The blob with its MD5 trailer recomputed, or zeroed ("no digest").
inline QByteArray withDigest(QByteArray blob)
{
    blob.chop(16);
    return blob + md5Hash(blob);
}
inline QByteArray withZeroDigest(QByteArray blob)
{
    blob.chop(16);
    return blob + QByteArray(16, '\0');
}

// 0 for success, else the error's code.
inline int errorCode(const QMResult<QByteArray>& result)
{
    return result.ok() ? 0 : result.error().code();
}
constexpr int code(QMSyncBlobError error)
{
    return int(error);
}

} // namespace encryption_test
