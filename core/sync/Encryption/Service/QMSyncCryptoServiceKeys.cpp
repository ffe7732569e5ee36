// Key generation and the packaging of the account's keys for upload.

#include "core/sync/Encryption/Service/QMSyncCryptoService.h"

#include "core/sync/Encryption/KeyStore/CryptoKeyManager.h"
#include "core/sync/Encryption/Service/QMSyncCryptoServiceSupport.h"
#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/sync/Encryption/Blobs/RSACryptor.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/entities/Users/QMUser.h"

#include "platform/dispatch/DispatchGroup.h"

#include <atomic>
#include <mutex>

namespace {

// What a generation left for the waiting caller; written on the
// key-generation queue, read after the wait (also after a time-out, when a
// late answer may still arrive), hence the lock.
struct GenerationOutcome {
    std::mutex mutex;
    std::optional<QMError> error;
};

// PEM as text: it is ASCII, and a key whose PEM is not could never pass the
// signature check on the receiving side.
std::optional<QString> pemText(const QByteArray& pem)
{
    // The cast matters where char is signed: byte 0xC3 would read as -61 and pass the comparison,
    // while as unsigned it is 195 and is refused.
    for (const char byte : pem) {
        if (static_cast<unsigned char>(byte) > 0x7f)
            return std::nullopt;
    }
    // With each byte at most 0x7f, Latin-1 and UTF-8 agree, so the text encodes back to exactly
    // the bytes that get signed.
    return QString::fromLatin1(pem);
}

} // namespace

using sync_crypto::storedKeyUnreadable;

// Merges simultaneous requests for one usage. The first starts the work; later ones add their
// completion to the list and return, and finish() answers all with one result. If A, B and C ask
// during one generation, one pair is made and three completions run. Any path beyond the early
// return must end in finish(), or the usage stays marked as under way and later requests are left
// waiting.
void QMSyncCryptoService::generateKeyForUsage(const CryptoKeyUsage& usage, KeyPairCompletion completion)
{
    {
        std::lock_guard lock(m_generations->mutex);
        // try_emplace leaves an existing list alone and reports whether the entry is new. Adding
        // the completion under the same lock keeps finish() from removing the entry in between.
        auto [waiting, first] = m_generations->waiting.try_emplace(usage.usageDescription());
        waiting->second.push_back(std::move(completion));
        if (!first)
            return;
    }
    // Looked up only once this request is the one under way, so a pair that
    // a finished generation stored is found here.
    std::shared_ptr<CryptoKeyPair> existing;
    // Kept apart from `existing` because an ID can be listed while its pair does not load. That
    // case is answered with an error and must not fall through to generation.
    bool stored = false;
    withWorkContext([&](QMManagedObjectContext&) {
        const QList<CryptoKeyID> keyIDs = m_keyStore->existingKeyIDsForKeyUsage(usage);
        stored = !keyIDs.isEmpty();
        if (stored)
            existing = m_keyStore->existingKeyPairForKeyID(keyIDs.first());
    });
    if (existing || stored) {
        QMResult<std::shared_ptr<CryptoKeyPair>> result = existing
            ? QMResult<std::shared_ptr<CryptoKeyPair>>(existing)
            : QMResult<std::shared_ptr<CryptoKeyPair>>(storedKeyUnreadable(usage));
        // An answer that is already known still goes through the queue, so completions do not run
        // inside the caller's own call. The block captures `generations` and not `this`, so it
        // does not touch the service object.
        keyGenerationQueue().async(
            [generations = m_generations, usage, result] { generations->finish(usage, result); });
        return;
    }
    QMSyncEngineLogInfo("Generating a new key");
    m_keyStore->generateKeyPairForKeyUsage(usage, keyGenerationQueue(),
        [generations = m_generations, usage](QMResult<std::shared_ptr<CryptoKeyPair>> result) {
            if (!result) {
                QMSyncEngineLogWarn("Unable to generate key for %@: %@", usage.logText(), result.error().description());
            } else {
                QMSyncEngineLogInfo(
                    "Generated new key with fingerprint %@", (*result)->keyFingerprint().value_or(QString()));
            }
            generations->finish(usage, result);
        });
}

// Ends one generation and answers those who waited for it. The entry goes before the completions
// run, so one that asks for the same usage again starts a new request, which looks in the store
// first. Without an entry there is nobody left to answer and the call does nothing.
void QMSyncCryptoService::KeyGenerationsUnderWay::finish(
    const CryptoKeyUsage& usage, const QMResult<std::shared_ptr<CryptoKeyPair>>& result)
{
    std::vector<KeyPairCompletion> completions;
    {
        std::lock_guard lock(mutex);
        auto found = waiting.find(usage.usageDescription());
        if (found == waiting.end())
            return;
        // Moved out under the lock and run after it is released, because a completion may call
        // generateKeyForUsage, which takes the same mutex.
        completions = std::move(found->second);
        waiting.erase(found);
    }
    for (const KeyPairCompletion& completion : completions)
        completion(result);
}

// Makes a content key for the current user unless the store already lists one, and blocks the
// caller until the generation answers or the time limit passes. The work block only starts the
// generation; the waiting and the reading of the outcome come after it.
QMStatus QMSyncCryptoService::generateContentKeyIfNeeded()
{
    // Shared with the completion, which may run after a time-out when this function has already
    // returned and its locals are gone.
    auto outcome = std::make_shared<GenerationOutcome>();
    platform::DispatchGroup group;
    bool generating = false;
    withWorkContext([&](QMManagedObjectContext& context) {
        const QString userID = sync_crypto::currentUserID(context);
        if (userID.isEmpty()) {
            QMSyncEngineLogWarn("Could not generate a content key because there is "
                                "no current account");
            outcome->error = QMSyncErrorMake(QMSyncError::notSignedIn);
            return;
        }
        for (const CryptoKeyID& keyID : m_keyStore->listAvailableKeys()) {
            // Type and owner must both match, so a content key belonging to another account on
            // this device does not stop the current user from getting one.
            if (keyID.keyUsage.keyType != CryptoKeyUsage::KeyType::content || keyID.keyUsage.objectID != userID)
                continue;
            // The first match settles the matter: a pair that loads means there is nothing to do,
            // one that does not is reported, and in neither case is a new key made.
            if (!m_keyStore->existingKeyPairForKeyID(keyID))
                outcome->error = storedKeyUnreadable(keyID.keyUsage);
            return;
        }
        QMSyncEngineLogInfo("Generating a new content key");
        generating = true;
        // Entered before the generation starts, so the wait cannot find an empty group and return
        // too early. The completion balances it with one leave() on success and on failure alike.
        group.enter();
        const CryptoKeyUsage usage = CryptoKeyUsage::forContentUserID(userID);
        m_keyStore->generateKeyPairForKeyUsage(
            usage, keyGenerationQueue(), [usage, outcome, group](QMResult<std::shared_ptr<CryptoKeyPair>> result) {
                {
                    std::lock_guard lock(outcome->mutex);
                    if (!result) {
                        QMSyncEngineLogWarn(
                            "Unable to generate key for %@: %@", usage.logText(), result.error().description());
                        outcome->error = result.error();
                    } else {
                        QMSyncEngineLogInfo(
                            "Generated new key with fingerprint %@", (*result)->keyFingerprint().value_or(QString()));
                        outcome->error.reset();
                    }
                }
                // Comes after the inner scope has released the lock, so the waiting caller wakes
                // to a finished outcome and is not held up by this thread.
                group.leave();
            });
    });
    if (generating && !group.wait(contentKeyTimeout))
        QMSyncEngineLogWarn("Unable to generate content key after 10 seconds");
    std::lock_guard lock(outcome->mutex);
    if (outcome->error)
        return *outcome->error;
    return {};
}

// Makes a pair for each journal that wants encryption, has a server ID and lacks an active key,
// then records the fingerprint on the journal. The result is true once at least one generation has
// succeeded by the time of the return. With no user key or no such journal the group stays empty,
// the wait ends at once and the result is false.
bool QMSyncCryptoService::generateJournalKeysIfNeeded()
{
    // Shared with late answers: a generation that ends after the wait still
    // writes into this context, which is then simply not saved again.
    std::shared_ptr<QMManagedObjectContext> context = makeWorkContext();
    auto counter = std::make_shared<std::atomic<int>>(0);
    platform::DispatchGroup group;
    context->performAndWait([&] {
        QMUser* user = QMUser::currentUserInContext(*context);
        if (!user || user->userKeyFingerprint().isEmpty()) {
            QMSyncEngineLogWarn("Skipped generating journal keys because there is no "
                                "current user key");
            return;
        }
        QList<QMJournal*> journals;
        for (QMJournal* journal : QMJournal::allJournalsInContext(*context)) {
            // The server's journal ID is the usage the pair is stored under, so a journal that has
            // none yet is passed over until a later call.
            if (journal->wantsEncryptionValue() && journal->activeKeyFingerprint().isEmpty()
                && !journal->syncJournalID().isEmpty())
                journals.append(journal);
        }
        if (journals.isEmpty())
            return;
        QMSyncEngineLogInfo("Found %@ journals that need keys", QString::number(journals.size()));
        for (QMJournal* journal : journals) {
            group.enter();
            const CryptoKeyUsage usage = CryptoKeyUsage::forJournalID(journal->syncJournalID());
            // Managed objects belong to their context's queue, so the ID travels to the other
            // queues and the completion looks the journal up again inside the context.
            const platform::ManagedObjectID journalID = journal->objectID();
            std::shared_ptr<QMSyncCryptoKeyStore> keyStore = m_keyStore;
            platform::DispatchQueue::global(platform::QualityOfService::Utility)
                .async([keyStore, usage, journalID, context, counter, group] {
                    keyStore->generateKeyPairForKeyUsage(usage, keyGenerationQueue(),
                        [usage, journalID, context, counter, group](QMResult<std::shared_ptr<CryptoKeyPair>> result) {
                            if (!result) {
                                QMSyncEngineLogWarn(
                                    "Unable to generate key for %@: %@", usage.logText(), result.error().description());
                                // The failure path has to leave the group too; otherwise one
                                // failed journal would hold the caller until the time limit. The
                                // other journals carry on regardless.
                                group.leave();
                                return;
                            }
                            const QString fingerprint = (*result)->keyFingerprint().value_or(QString());
                            // The fingerprint is written before the count goes up and the group is
                            // left, so after a wait that did not time out the save below sees the
                            // fingerprints of all finished journals.
                            context->performAndWait([&] {
                                auto* journal = dynamic_cast<QMJournal*>(context->objectWithID(journalID));
                                if (journal)
                                    journal->setActiveKeyFingerprint(fingerprint);
                            });
                            ++*counter;
                            group.leave();
                        });
                });
        }
    });
    // Must stay outside the block above: the completions need the context's queue to write their
    // fingerprints, and waiting while occupying it would hold them up until the time limit.
    if (!group.wait(journalKeysTimeout))
        QMSyncEngineLogWarn("Timeout occurred after 20 seconds while waiting for key generation");
    // Runs after a time-out as well, so journals that are done keep their fingerprints. If three
    // were started and two finished in time, those two are saved and the result is true.
    context->performAndWait([&] { saveIfPossible(*context); });
    return *counter > 0;
}

// Packages the user's pair for upload: the public key as plain text, the private key only in
// sealed form. Missing or non-ASCII key material gives invalidEncryptionKey, while a master key
// that yields no cryptor or fails to seal gives encryptionFailed.
QMResult<QMJuniperUserKey> QMSyncCryptoService::juniperUserKey(
    const CryptoKeyPair& userKeyPair, const UserMasterKey& masterKey)
{
    const std::optional<QByteArray> publicPEM = userKeyPair.publicKeyPEMData();
    const std::optional<QByteArray> privatePEM = userKeyPair.privateKeyPEMData();
    const std::optional<QString> fingerprint = userKeyPair.keyFingerprint();
    const std::optional<QString> publicText = publicPEM ? pemText(*publicPEM) : std::nullopt;
    if (!publicText || !privatePEM || !fingerprint)
        return QMSyncErrorMake(QMSyncError::invalidEncryptionKey);
    const std::optional<QMSyncSymmetricCryptor> cryptor = masterKey.cryptor();
    const std::optional<QByteArray> sealed = cryptor ? cryptor->encryptData(*privatePEM) : std::nullopt;
    if (!sealed) {
        QMSyncEngineLogWarn("Unable to encrypt user key with master key");
        return QMSyncErrorMake(QMSyncError::encryptionFailed);
    }
    return QMJuniperUserKey { *fingerprint, *publicText, *sealed };
}

// The list can be shorter than `keyIDs`, so entries must not be matched by position: of three IDs
// whose second pair does not load, two records come back. Without a usable user key it is empty.
// An error from signedContentKey ends the call and drops the records gathered so far.
QMResult<QList<QMJuniperContentKey>> QMSyncCryptoService::signedContentKeys(
    const QList<CryptoKeyID>& keyIDs, platform::ManagedObjectContext& context)
{
    QMUser* user = QMUser::currentUserInContext(context);
    const QString fingerprint = user ? user->userKeyFingerprint() : QString();
    const std::shared_ptr<CryptoKeyPair> userKeyPair
        = fingerprint.isEmpty() ? nullptr : m_keyStore->existingKeyPairWithFingerprint(fingerprint.toLower());
    if (!userKeyPair)
        return QList<QMJuniperContentKey>();
    QList<QMJuniperContentKey> keys;
    for (const CryptoKeyID& keyID : keyIDs) {
        QMResult<std::optional<QMJuniperContentKey>> key = signedContentKey(keyID, *userKeyPair);
        if (!key)
            return key.error();
        if (*key)
            keys.append(**key);
    }
    return keys;
}

QMResult<QList<QMJuniperContentKey>> QMSyncCryptoService::signedContentKeys(const QList<CryptoKeyID>& keyIDs)
{
    QMResult<QList<QMJuniperContentKey>> result = QList<QMJuniperContentKey>();
    withWorkContext([&](QMManagedObjectContext& context) { result = signedContentKeys(keyIDs, context); });
    return result;
}

// Has three outcomes: a record, none when the pair cannot be read or signed for, and an error when
// sealing the private key fails. The caller skips a none but stops on an error.
QMResult<std::optional<QMJuniperContentKey>> QMSyncCryptoService::signedContentKey(
    const CryptoKeyID& keyID, const CryptoKeyPair& userKeyPair)
{
    using Key = std::optional<QMJuniperContentKey>;
    const std::shared_ptr<CryptoKeyPair> pair = m_keyStore->existingKeyPairForKeyID(keyID);
    if (!pair)
        return Key();
    const std::optional<QByteArray> privatePEM = pair->privateKeyPEMData();
    const std::optional<QString> fingerprint = pair->keyFingerprint();
    const std::optional<QByteArray> publicPEM = pair->publicKeyPEMData();
    const std::optional<QString> publicText = publicPEM ? pemText(*publicPEM) : std::nullopt;
    if (!privatePEM || !fingerprint || !publicText)
        return Key();
    const std::optional<RSACryptor> signer = RSACryptor::initWithKey(userKeyPair.key());
    if (!signer)
        return Key();
    QMResult<QByteArray> sealed = encrypt(*privatePEM, userKeyPair, false);
    if (!sealed)
        return sealed.error();
    // Signs the public PEM followed directly by the sealed private key, so a verifier has to join
    // the same bytes in that order. Covering both ties them together: exchanging either for
    // another key's part breaks the signature. Sealing must come first because its output is
    // signed.
    const QByteArray signature = signer->signData(*publicPEM + *sealed);
    if (signature.isEmpty()) {
        QMSyncEngineLogWarn("Unable to sign content key");
        return Key();
    }
    return Key(QMJuniperContentKey { *fingerprint, *publicText, *sealed, signature });
}
