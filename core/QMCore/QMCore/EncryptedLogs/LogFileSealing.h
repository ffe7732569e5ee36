#pragma once
// Seals a log file for one recipient: an ephemeral X25519 key agreement with
// the recipient's 32-byte public key, SHA-256 of (shared secret, ephemeral
// public key, recipient public key) as the AES-256-GCM key, a random nonce.
// Layout: ephemeral public key (32) | nonce (12) | ciphertext | tag (16).
// Only the holder of the recipient's private key can open it.

#include "platform/foundation/QMError.h"

#include <QByteArray>

inline const QString LogFileSealingErrorDomain = QStringLiteral("LogFileSealingErrorDomain");

enum LogFileSealingErrorCode : int {
    LogFileSealingInvalidKey = 1, // not a 32-byte key
    LogFileSealingCryptoFailure = 2,
    LogFileSealingMalformedData = 3, // too short, or the tag does not match
};

QMResult<QByteArray> sealLogData(const QByteArray& plaintext, const QByteArray& recipientPublicKey);
QMResult<QByteArray> openSealedLogData(const QByteArray& sealed, const QByteArray& recipientPrivateKey);
