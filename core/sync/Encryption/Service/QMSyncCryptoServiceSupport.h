#pragma once
// Helpers the crypto service's source files share; not for other callers.

#include "core/sync/Encryption/KeyStore/QMKeyIdentity.h"

#include "platform/foundation/QMError.h"

#include <QString>

#include <memory>

namespace platform {
class ManagedObjectContext;
} // namespace platform

class QMSyncCryptoKeyStore;
class QMWebJournal;

namespace sync_crypto {

// The signed-in user's ID in `context`; empty without a user. Call on the
// context's queue.
QString currentUserID(platform::ManagedObjectContext& context);

// A stored key that does not load now (its file or the key store's vault key
// out of reach) is still the key: making another would leave two, and the
// server's copy could no longer be opened with the one held here. Logs and
// returns CryptoKeyManagerError::keyFileUnreadable.
QMError storedKeyUnreadable(const CryptoKeyUsage& usage);

// The pair stored under `usage` with that fingerprint (any case); null when
// none is, even when a key of another usage (a shared journal's, which
// others hold too) has that fingerprint.
std::shared_ptr<CryptoKeyPair> storedKeyPair(
    QMSyncCryptoKeyStore& keyStore, const CryptoKeyUsage& usage, const QString& fingerprint);

bool isDeveloperDevice();

// The record's journal ID for a log line; `missing` without one.
QString journalIDForLog(const QMWebJournal& journal, const QString& missing);

} // namespace sync_crypto
