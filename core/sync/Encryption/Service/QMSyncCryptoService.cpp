// The end-to-end crypto service: the shared instance, work contexts, key unlocking and generation,
// and sealing and opening payloads.
#include "core/sync/Encryption/Service/QMSyncCryptoService.h"

#include "core/sync/Encryption/Blobs/QMSyncBlobSealing.h"
#include "core/sync/Encryption/Service/QMSyncCryptoServiceSupport.h"
#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/sync/Encryption/Blobs/RSACryptor.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/entities/Users/QMUser.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <mutex>

namespace {

// Guards the slot returned by sharedService. Being a function-local static, it is built on first
// use, and the language makes that construction thread-safe.
std::mutex& cryptoServiceMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Hands out a reference to the slot itself, not a copy, so a caller must hold cryptoServiceMutex
// for as long as it reads or assigns through it.
std::shared_ptr<QMSyncCryptoService>& sharedService()
{
    static std::shared_ptr<QMSyncCryptoService> service;
    return service;
}

QString textOrNull(const std::optional<QString>& text)
{
    return text ? *text : QStringLiteral("(null)");
}

} // namespace

// The coordinator is kept as a reference and must outlive the service; the key store is shared.
QMSyncCryptoService::QMSyncCryptoService(
    platform::PersistentStoreCoordinator& coordinator, std::shared_ptr<QMSyncCryptoKeyStore> keyStore)
    : m_coordinator(coordinator)
    , m_keyStore(std::move(keyStore))
{
}

std::shared_ptr<QMSyncCryptoService> QMSyncCryptoService::shared()
{
    std::lock_guard lock(cryptoServiceMutex());
    // The pointer is copied while the lock is held. A caller therefore keeps its service alive
    // even if setShared replaces it a moment later.
    return sharedService();
}

void QMSyncCryptoService::setShared(std::shared_ptr<QMSyncCryptoService> service)
{
    std::lock_guard lock(cryptoServiceMutex());
    // Null is accepted and makes shared() return null again.
    sharedService() = std::move(service);
}

platform::DispatchQueue QMSyncCryptoService::keyGenerationQueue()
{
    // One queue for the whole process, not one per service, so work from different instances is
    // serialised too.
    static const platform::DispatchQueue queue = platform::DispatchQueue::serial(QStringLiteral("key-generation"));
    return queue;
}

std::unique_ptr<QMManagedObjectContext> QMSyncCryptoService::makeWorkContext() const
{
    auto context
        = std::make_unique<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    context->setPersistentStoreCoordinator(&m_coordinator);
    context->setUndoManager(nullptr);
    // If a body saves, a property changed both here and in the store since it was read keeps the
    // stored value, while properties changed only here are still written.
    context->setMergePolicy(platform::MergePolicy::MergeByPropertyStoreTrump);
    return context;
}

void QMSyncCryptoService::withWorkContext(const std::function<void(QMManagedObjectContext&)>& body) const
{
    // The context is destroyed when this call returns, so a body must copy out plain values and
    // let no managed object escape. Because performAndWait blocks, bodies can safely capture the
    // caller's locals by reference.
    std::unique_ptr<QMManagedObjectContext> context = makeWorkContext();
    context->performAndWait([&] { body(*context); });
}

QString QMSyncCryptoService::currentUserID() const
{
    QString userID;
    withWorkContext([&](QMManagedObjectContext& context) { userID = sync_crypto::currentUserID(context); });
    return userID;
}

bool QMSyncCryptoService::isEncryptionConfigured(const QString& journalID)
{
    bool configured = false;
    withWorkContext([&](QMManagedObjectContext& context) {
        QMJournal* journal = QMJournal::journalWithSyncJournalID(journalID, &context);
        // A journal with no fingerprint that wants encryption gives true; one with neither gives
        // false, as does an unknown sync ID, since the null check comes first.
        configured = journal && (!journal->activeKeyFingerprint().isEmpty() || journal->wantsEncryptionValue());
    });
    return configured;
}

QMResult<QByteArray> QMSyncCryptoService::decryptDataWithEmbeddedKeyInfo(
    const QByteArray& data, bool requiresEncryption, QMSyncBlobPurpose purpose)
{
    // Decided before any key is looked up, so plain content needs no key store access: it either
    // passes through or is refused here.
    if (!QMSyncSymmetricCryptor::isDataEncrypted(data)) {
        if (requiresEncryption)
            return QMSyncErrorMake(QMSyncError::contentNotEncrypted);
        return data;
    }
    const std::optional<QMSyncLockedKeyInfo> info = QMSyncSymmetricCryptor::extractLockedKeyInfoFromData(data);
    if (!info)
        return QMSyncErrorMake(QMSyncError::decryptionFailed);
    // The blob alone selects the key. The lookup is by fingerprint across the store, without
    // regard to which user or journal the pair was stored for.
    const std::shared_ptr<CryptoKeyPair> pair = m_keyStore->existingKeyPairWithFingerprint(info->fingerprint);
    if (!pair)
        return QMSyncErrorMake(QMSyncError::journalKeyNotDownloaded);
    const std::optional<RSACryptor> cryptor = QMRSACryptorForKeyPair(*pair);
    if (!cryptor)
        return QMSyncErrorMake(QMSyncError::decryptionFailed);
    // Fingerprint, signature (when present), GCM tag and digest are all
    // checked by the opening.
    QMResult<QByteArray> plain = QMOpenDataSealedToKeyPair(data, *cryptor, purpose);
    if (plain)
        return std::move(plain).value();
    // Only a signature mismatch keeps an error of its own. The other opening failures fall through
    // to decryptionFailed below, and an oversized payload differs just by its log line.
    if (plain.error().is(QMSyncBlobErrorDomain, QMSyncBlobError::signatureMismatch)) {
        QMSyncEngineLogWarn("Unable to verify signature of a locked content key; "
                            "the content is refused");
        return QMSyncErrorMake(QMSyncError::invalidSignature);
    }
    if (plain.error().is(QMSyncBlobErrorDomain, QMSyncBlobError::decompressedTooLarge))
        QMSyncEngineLogWarn("Refusing encrypted content of %@ bytes that inflates past %@ bytes",
            QString::number(data.size()), QString::number(QMSyncBlobInflateLimit(purpose)));
    return QMSyncErrorMake(QMSyncError::decryptionFailed);
}

QMResult<QByteArray> QMSyncCryptoService::encrypt(const QByteArray& data, const CryptoKeyPair& keyPair, bool compress)
{
    // The fingerprint's value is not used here, only its presence: a pair without one is turned
    // down before any sealing work is done.
    const std::optional<QString> fingerprint = keyPair.keyFingerprint();
    const std::optional<RSACryptor> cryptor = QMRSACryptorForKeyPair(keyPair);
    if (!fingerprint || !cryptor)
        return QMSyncErrorMake(QMSyncError::noActiveJournalKey);
    QMResult<QByteArray> blob = QMSealDataToKeyPair(data, *cryptor, compress);
    if (!blob) {
        if (blob.error().is(QMSyncBlobErrorDomain, QMSyncBlobError::invalidKey))
            QMSyncEngineLogWarn("Unable to encrypt content key with RSA key.");
        else
            QMSyncEngineLogWarn("Unable to encrypt content data (%@ bytes)", QString::number(data.size()));
        return QMSyncErrorMake(QMSyncError::encryptionFailed);
    }
    // Reads the locked-key section back from the finished blob to see whether a signature was
    // written. A missing one is only logged, and the blob is still returned.
    const std::optional<QMSyncLockedKeyInfo> info = QMSyncSymmetricCryptor::extractLockedKeyInfoFromData(*blob);
    if (!info || !info->signature)
        QMSyncEngineLogWarn("Unable to sign locked content key. This is not fatal, as server-produced entries will "
                            "also be without a signature, but it is unexpected and may indicate an error. The client "
                            "should always be able to sign content it produces.");
    return std::move(blob).value();
}

QMResult<bool> QMSyncCryptoService::importContentKeyVault(const QMWebContentKeyVault& vault)
{
    // Results travel out of the body through these two locals. A return inside the lambda ends
    // only the lambda, so each early exit sets failure first and the check after the body turns it
    // into the method's result.
    std::optional<QMError> failure;
    bool imported = false;
    withWorkContext([&](QMManagedObjectContext& context) {
        QMUser* user = QMUser::currentUserInContext(context);
        const QString userID = user ? user->userID() : QString();
        if (userID.isEmpty()) {
            failure = QMSyncErrorMake(QMSyncError::notSignedIn);
            return;
        }

        // The master key is needed only when the user key is not yet stored. Once it is, later
        // imports skip this block and do not touch the keychain.
        if (!sync_crypto::storedKeyPair(*m_keyStore, CryptoKeyUsage::forUserID(userID), vault.userKey.fingerprint)) {
            std::optional<QMError> userKeyFailure;
            // A keychain that cannot be read is not one without a master key.
            const QMResult<std::optional<UserMasterKey>> lookedUp = UserMasterKey::lookUpInKeychain(userID);
            const std::optional<UserMasterKey> masterKey = lookedUp ? *lookedUp : std::nullopt;
            const std::optional<QMSyncSymmetricCryptor> masterCryptor
                = masterKey ? masterKey->cryptor() : std::optional<QMSyncSymmetricCryptor>();
            // This test has to come first: masterKey is empty both when the lookup failed and when
            // no key exists, and only lookedUp tells them apart. The later conditions also build
            // on each other, since pem and pair are declared in them and stay in scope for the
            // branches that follow.
            if (!lookedUp) {
                userKeyFailure = QMSyncErrorMake(QMSyncError::unavailable);
            } else if (!masterKey) {
                userKeyFailure = QMSyncErrorMake(QMSyncError::masterKeyRequired);
            } else if (!masterCryptor) {
                userKeyFailure = QMSyncErrorMake(QMSyncError::decryptionFailed);
            } else if (QMResult<QByteArray> pem
                       = masterCryptor->openRequiringBlob(vault.userKey.encryptedPrivateKey, QMSyncBlobPurpose::key);
                       !pem) {
                userKeyFailure = QMSyncErrorMake(QMSyncError::decryptionFailed);
            } else if (auto pair = m_keyStore->importKeyPairForKeyUsage(CryptoKeyUsage::forUserID(userID), *pem);
                       !pair) {
                userKeyFailure = pair.error();
            } else {
                QMSyncEngineLogDebug("Imported user key with fingerprint %@", textOrNull((*pair)->keyFingerprint()));
                imported = true;
            }
            if (userKeyFailure) {
                QMSyncEngineLogWarn("Unable to import user key: %@", userKeyFailure->localizedDescription());
                failure = userKeyFailure;
                return;
            }
        }

        // Only the user's own key vouches for content keys and opens them:
        // any other key held here (a shared journal's) is held by others
        // too. A record naming another key as the user key is refused as a
        // whole, so its fingerprints are never taken for the user's.
        const std::shared_ptr<CryptoKeyPair> signer
            = sync_crypto::storedKeyPair(*m_keyStore, CryptoKeyUsage::forUserID(userID), vault.userKey.fingerprint);
        // The lookup above runs again even right after an import, because the imported PEM may not
        // match the record. If the record names fingerprint A but its PEM yields key B, nothing is
        // found under A and the import ends with encryptionKeyNotFound. The resulting cryptor both
        // verifies the signatures and opens the sealed keys below.
        const std::optional<RSACryptor> verifier
            = signer ? RSACryptor::initWithKey(signer->key()) : std::optional<RSACryptor>();
        if (!verifier) {
            QMSyncEngineLogWarn("Unable to import key because we could not find "
                                "the key that provided the signature");
            failure = QMSyncErrorMake(QMSyncError::encryptionKeyNotFound);
            return;
        }
        // Each content key stands alone. With three keys, one already held, one badly signed and
        // one good, the loop stores one and the method answers true.
        for (const QMJuniperContentKey& contentKey : vault.contentKeys) {
            // A key held under any usage counts as present and is not stored again under the
            // content usage.
            if (m_keyStore->existingKeyPairWithFingerprint(contentKey.fingerprint))
                continue;
            const std::optional<QByteArray> message = contentKey.signedMessage();
            // The signature is checked before the private key is opened, so a key the user key did
            // not sign is neither decrypted nor stored.
            if (!message || !verifier->verifySignature(contentKey.signature, *message)) {
                QMSyncEngineLogWarn("Not importing key with fingerprint %@ because its "
                                    "signature was invalid",
                    contentKey.fingerprint);
                continue;
            }
            // Sealed to the user key and opened with it alone; plain bytes
            // are refused.
            QMResult<QByteArray> pem
                = QMOpenDataSealedToKeyPair(contentKey.encryptedPrivateKey, *verifier, QMSyncBlobPurpose::key);
            if (!pem) {
                QMSyncEngineLogWarn("Unable to import key: %@", pem.error().localizedDescription());
                continue;
            }
            auto pair = m_keyStore->importKeyPairForKeyUsage(CryptoKeyUsage::forContentUserID(userID), *pem);
            if (!pair) {
                QMSyncEngineLogWarn("Unable to import key: %@", pair.error().localizedDescription());
                continue;
            }
            QMSyncEngineLogDebug("Imported key with fingerprint %@", textOrNull((*pair)->keyFingerprint()));
            imported = true;
        }
    });
    if (failure)
        return *failure;
    // Posted after the work context is finished, so observers do not run inside its queue, and
    // once per import however many keys were stored. An answer of false means nothing new was
    // stored, which is not an error.
    if (imported)
        platform::NotificationCenter::defaultCenter().post(QMImportedCryptoKeysNotification);
    return imported;
}
