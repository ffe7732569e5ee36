#pragma once
// Sealing a payload to an RSA key pair and opening it again: a fresh random
// blob key, locked with the pair's public key (RSA-OAEP) and signed with its
// private key, embedded in a format-1 or format-2 blob.
//
// Opening is strict: the bytes must be a blob (non-blob bytes are refused,
// for callers where encryption is required), it must embed a locked key for
// this key pair, a signature that is present must verify (a mismatch fails;
// unsigned blobs, as the server writes them, pass), and the GCM tag must
// hold. Callers that let plain bytes pass through check
// QMSyncSymmetricCryptor::isDataEncrypted first.

#include "qmcoresync_export.h"
#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"

#include "platform/foundation/QMError.h"

#include <QByteArray>

class RSACryptor;

// `keyPair` needs its private key for the signature; a pair that cannot sign
// gives an unsigned blob (signature length 0), as the RSA cryptor's empty
// signature means "unsigned".
QMCORESYNC_TESTING_EXPORT QMResult<QByteArray> QMSealDataToKeyPair(
    const QByteArray& payload, const RSACryptor& keyPair, bool compress);

// The locked key info for `blobKey` under `keyPair`: locked, fingerprinted
// and (when the pair can sign) signed.
QMCORESYNC_TESTING_EXPORT QMResult<QMSyncLockedKeyInfo> QMLockBlobKey(
    const QByteArray& blobKey, const RSACryptor& keyPair);

// The blob key embedded in `blob`, unlocked with `keyPair` after the
// fingerprint and signature checks above.
QMCORESYNC_TESTING_EXPORT QMResult<QByteArray> QMUnlockBlobKey(const QByteArray& blob, const RSACryptor& keyPair);

// The payload of a blob sealed to `keyPair` (all checks above), inflated no
// further than `purpose` allows.
QMCORESYNC_TESTING_EXPORT QMResult<QByteArray> QMOpenDataSealedToKeyPair(
    const QByteArray& blob, const RSACryptor& keyPair, QMSyncBlobPurpose purpose = QMSyncBlobPurpose::recordContent);
