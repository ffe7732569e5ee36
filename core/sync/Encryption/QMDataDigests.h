#pragma once
// Small functions on byte strings shared by the whole system: random bytes
// for keys, IVs and nonces; SHA-1, SHA-256, MD5 and HMAC-SHA256 digests, raw
// or as hexadecimal text; bytes to and from hexadecimal text.
//
// Hexadecimal text is always two lower-case digits per byte, no prefix and
// no separators. Every function is free of shared state and may be called
// from any thread. MD5 as text lives in QMMD5.h (qm_MD5).

#include "qmcoresync_export.h"
#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QString>

#include <optional>

// ---- Random bytes ----

// `count` random bytes from "/dev/random", or from the library's secure
// generator when the device cannot be read. Never fails; 0 gives empty bytes.
QMCORESYNC_EXPORT QByteArray dataWithRandomBytesOfLength(qsizetype count);

// The error domain of randomBytesOfLength().
enum class QMDataError : int;
inline const QMErrorDomainOf<QMDataError> QMDataErrorDomain = QStringLiteral("QMCore.DataError");
enum class QMDataError : int { unableToGenerateRandomData = 0 };

// `count` bytes from the library's cryptographically secure generator. A
// failure is logged ("Unable to generate random data: " and the library's
// message) and returned as QMDataError::unableToGenerateRandomData.
QMCORESYNC_EXPORT QMResult<QByteArray> randomBytesOfLength(qsizetype count);

// ---- Digests ----

QMCORESYNC_EXPORT QByteArray sha1Hash(const QByteArray& bytes); // 20 raw bytes
QMCORESYNC_EXPORT QByteArray sha256Hash(const QByteArray& bytes); // 32 raw bytes
inline QByteArray sha256(const QByteArray& bytes)
{
    return sha256Hash(bytes);
}
QMCORESYNC_EXPORT QString qm_SHA1(const QByteArray& bytes); // 40 hex digits
QMCORESYNC_EXPORT QString qm_SHA256(const QByteArray& bytes); // 64 hex digits
// The raw 16-byte MD5 digest (the trailer of encrypted blobs).
QMCORESYNC_EXPORT QByteArray md5Hash(const QByteArray& bytes);
// HMAC-SHA256 of `message` under `key`, 32 raw bytes.
QMCORESYNC_EXPORT QByteArray hmac(const QByteArray& message, const QByteArray& key);

// ---- Hexadecimal text ----

QMCORESYNC_EXPORT QString qm_hexString(const QByteArray& bytes);
inline QString hexString(const QByteArray& bytes)
{
    return qm_hexString(bytes);
}

// The bytes that `text` spells, two digits per byte, either case, after an
// optional leading "0x" or "0X". None when the text is empty, of odd length
// or holds any other character.
QMCORESYNC_EXPORT std::optional<QByteArray> dataWithHexString(const QString& text);
