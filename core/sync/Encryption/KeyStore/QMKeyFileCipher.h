#pragma once
// AES-128-CBC with PKCS#7 padding and a zero IV: the protection of the key
// files of the key store and of keys in legacy journal packages. The stored
// files depend on this exact form, so it cannot change.
//
// The AES key is the first 16 bytes of `key`, padded with zero bytes when it
// is shorter. Both functions give none on any cipher failure (a wrong key
// usually shows as bad padding) and log nothing.

#include "qmcoresync_export.h"
#include <QByteArray>

#include <optional>

QMCORESYNC_EXPORT std::optional<QByteArray> AES128EncryptWithKey(const QByteArray& plain, const QByteArray& key);
QMCORESYNC_EXPORT std::optional<QByteArray> AES128DecryptWithKey(const QByteArray& cipher, const QByteArray& key);
