#pragma once
// Key files of CryptoKeyManager: reading, decrypting, writing and setting
// aside one file. Internal to the key manager.

#include "core/sync/Encryption/KeyStore/QMKeyIdentity.h"

#include "platform/foundation/QMError.h"

#include <QByteArray>

#include <memory>

namespace keyfiles {

struct LoadResult {
    std::shared_ptr<CryptoKeyPair> pair;
    // Why there is no pair: the vault key or the file could not be read
    // (the key may be fine), or the file held no usable container.
    bool outOfReach = false;
};

// The decrypted container of `keyID`'s key file; none when the vault key or
// the file cannot be read, or the bytes do not decrypt.
QMResult<QByteArray> readContainer(const CryptoKeyID& keyID, bool* outOfReach = nullptr);

// The pair of `keyID`'s key file (no cache involved).
LoadResult loadKeyPair(const CryptoKeyID& keyID);

// Moves the key file of `keyID` into the folder "Unreadable" of the key
// directory when it exists and cannot be decrypted or parsed with the vault
// key at hand, logging a warning. Nothing when the vault key or the file is
// out of reach. True when the file was moved.
bool setAsideIfBroken(const CryptoKeyID& keyID);

// Stores a PKCS#12 container as its key file (atomically, 0600) and returns
// its key ID; errors are CryptoKeyManager errors or the write's error.
QMResult<CryptoKeyID> storeKeyFile(const QByteArray& container);

} // namespace keyfiles
