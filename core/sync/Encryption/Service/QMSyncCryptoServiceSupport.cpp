// Helpers shared by the crypto service's source files.
#include "core/sync/Encryption/Service/QMSyncCryptoServiceSupport.h"

#include "core/sync/Encryption/KeyStore/CryptoKeyManager.h"
#include "core/sync/Encryption/KeyStore/QMSyncCryptoKeyStore.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/entities/Users/QMUser.h"
#include "core/sync/WebRecords/Journals/QMWebJournal.h"

namespace sync_crypto {

// Small stateless lookups for the crypto service: the current user, a stored pair by usage and
// fingerprint, and details for log lines. Absent data comes back as an empty string, null, false
// or the caller's fallback text, not as an error; only storedKeyUnreadable builds an error, for
// its caller to return.
QString currentUserID(platform::ManagedObjectContext& context)
{
    QMUser* user = QMUser::currentUserInContext(context);
    return user ? user->userID() : QString();
}

QMError storedKeyUnreadable(const CryptoKeyUsage& usage)
{
    QMSyncEngineLogWarn("A stored key for %@ cannot be loaded now; no new key is made", usage.logText());
    return cryptoKeyManagerError(CryptoKeyManagerError::keyFileUnreadable);
}

std::shared_ptr<CryptoKeyPair> storedKeyPair(
    QMSyncCryptoKeyStore& keyStore, const CryptoKeyUsage& usage, const QString& fingerprint)
{
    // Only the argument is lowered, so this relies on stored fingerprints being lower case
    // already: "AB12" finds a stored "ab12".
    for (const CryptoKeyID& keyID : keyStore.existingKeyIDsForKeyUsage(usage)) {
        if (keyID.keyFingerprint == fingerprint.toLower())
            return keyStore.existingKeyPairForKeyID(keyID);
    }
    return nullptr;
}

bool isDeveloperDevice()
{
    return QMPrefs::sharedPrefs() && QMPrefs::sharedPrefs()->isDeveloperDevice();
}

QString journalIDForLog(const QMWebJournal& journal, const QString& missing)
{
    return journal.journalID && !journal.journalID->isEmpty() ? *journal.journalID : missing;
}

} // namespace sync_crypto
