// Which keys from the server the crypto service trusts: the journal-key
// checker's walk by default, replaceable for tests; and the user's
// confirmations of participant keys the walk does not count.

#include "core/sync/Encryption/Service/QMSyncCryptoService.h"

#include "core/sync/Encryption/Service/JournalKeyChecker.h"

#include <mutex>

namespace {

// Keeps one process-wide set of replaceable trust functions behind a single mutex. Getters return
// copies, so a caller runs its function without the lock, and a later replacement does not change
// a copy already taken. When no journal-key check or public-key trust is installed, the getter
// supplies a default that builds a new JournalKeyChecker for each call.
struct InstalledTrust {
    std::mutex mutex;
    QMSyncCryptoService::JournalKeyCheck journalKeyCheck;
    QMSyncCryptoService::PublicKeyTrust publicKeyTrust;
    QMSyncCryptoService::ParticipantKeyConfirmation confirmation;
};

InstalledTrust& installed()
{
    // A function-local static is built on first use, and the language makes that initialisation
    // thread-safe, so the mutex exists before anyone locks it.
    static InstalledTrust trust;
    return trust;
}

bool walkVerifiesJournalKey(const QMWebJournalKey& key, const QMWebJournal& journal, const QString& userID,
    const std::shared_ptr<CryptoKeyPair>& userKey)
{
    return JournalKeyChecker(journal, userID, userKey).verifyJournalKey(key);
}

bool walkTrustsPublicKey(const QMWebJournal& journal, const QString& userID,
    const std::shared_ptr<CryptoKeyPair>& userKey, const QString& publicKeyPEM)
{
    return JournalKeyChecker(journal, userID, userKey).trustsPublicKey(publicKeyPEM);
}

} // namespace

void QMSyncCryptoService::setJournalKeyCheck(JournalKeyCheck check)
{
    std::lock_guard lock(installed().mutex);
    installed().journalKeyCheck = std::move(check);
}

void QMSyncCryptoService::setPublicKeyTrust(PublicKeyTrust trust)
{
    std::lock_guard lock(installed().mutex);
    installed().publicKeyTrust = std::move(trust);
}

void QMSyncCryptoService::setParticipantKeyConfirmation(ParticipantKeyConfirmation confirmation)
{
    std::lock_guard lock(installed().mutex);
    installed().confirmation = std::move(confirmation);
}

QMSyncCryptoService::JournalKeyCheck QMSyncCryptoService::journalKeyCheck()
{
    std::lock_guard lock(installed().mutex);
    // Installing an empty check therefore brings the default back.
    return installed().journalKeyCheck ? installed().journalKeyCheck : JournalKeyCheck(walkVerifiesJournalKey);
}

QMSyncCryptoService::PublicKeyTrust QMSyncCryptoService::publicKeyTrust()
{
    std::lock_guard lock(installed().mutex);
    return installed().publicKeyTrust ? installed().publicKeyTrust : PublicKeyTrust(walkTrustsPublicKey);
}

QMSyncCryptoService::ParticipantKeyConfirmation QMSyncCryptoService::participantKeyConfirmation()
{
    std::lock_guard lock(installed().mutex);
    // Has no default, unlike the other two: the result may be empty and has to be tested before it
    // is called.
    return installed().confirmation;
}
