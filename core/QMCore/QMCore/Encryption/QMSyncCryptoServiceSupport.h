#pragma once
// Helpers the crypto service's source files share; not for other callers.

#include "QMCore/Encryption/QMKeyIdentity.h"

#include "platform/foundation/QMError.h"

#include <QString>

namespace platform {
class ManagedObjectContext;
} // namespace platform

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

bool isDeveloperDevice();

// The record's journal ID for a log line; `missing` without one.
QString journalIDForLog(const QMWebJournal& journal, const QString& missing);

} // namespace sync_crypto
