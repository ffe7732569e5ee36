// A journal record made ready for upload: its name and description sealed
// with the vault key, its keys in a vault, the vault key granted to the
// participants whose keys this device trusts.

#include "core/sync/Encryption/Service/QMSyncCryptoService.h"

#include "core/sync/Encryption/KeyStore/P12Handler.h"
#include "core/sync/Encryption/QMDataDigests.h"
#include "core/sync/Encryption/Service/QMSyncCryptoServiceSupport.h"
#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Sharing/QMParticipant.h"
#include "core/entities/Sharing/QMSharedJournalInfo.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "platform/foundation/Archives/QMBase64.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/entities/Users/QMUser.h"

#include <algorithm>

namespace {

// The local journal with that sync ID; null when there is none. Unlike the
// journal lookup, a failed fetch is an error here: taking it for "not stored
// yet" would give the journal a new vault key and key pair.
QMResult<QMJournal*> storedJournal(const QString& syncJournalID, platform::ManagedObjectContext& context)
{
    // There are three outcomes to keep apart: an error when the fetch failed, a null pointer when
    // no journal has the ID, and the journal itself.
    platform::FetchRequest request = QMJournal::fetchRequest();
    request.predicate = platform::Expression::keyPath(QMJournalAttributes::syncJournalID()).equalTo(syncJournalID);
    request.fetchLimit = 1;
    QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result)
        return result.error();
    return result->objects.isEmpty() ? nullptr : dynamic_cast<QMJournal*>(result->objects.first());
}

// `text` as UTF-8 sealed with the vault key, in Base64 without line breaks.
std::optional<QString> sealedText(const QMSyncSymmetricCryptor& cryptor, const QString& text)
{
    // Empty text is sealed as well, so a journal without a name still gets a sealed value. Nullopt
    // means that the encryption failed.
    const std::optional<QByteArray> sealed = cryptor.encryptData(text.toUtf8());
    if (!sealed)
        return std::nullopt;
    return QMBase64EncodeText(*sealed);
}

// A journal key's fingerprint in the case the key store uses.
QString lowerFingerprint(const QMWebJournalKey& key)
{
    // A key without a fingerprint gives an empty string, which can't match an active fingerprint
    // because callers compare only when that one isn't empty.
    return key.fingerprint ? key.fingerprint->string().toLower() : QString();
}

// The signed-in user and the key pair their records are sealed to.
struct UploadingUser {
    // Both fields are filled whenever uploadingUser succeeds, so later steps dereference the key
    // without checking it.
    QString userID;
    std::shared_ptr<CryptoKeyPair> key;
};

// No key is made for a user who lacks one: a missing user, ID, fingerprint or key pair ends the
// upload with encryptionKeyNotFound before the journal is looked at.
QMResult<UploadingUser> uploadingUser(QMSyncCryptoKeyStore& keyStore, QMManagedObjectContext& context)
{
    QMUser* user = QMUser::currentUserInContext(context);
    const QString userID = user ? user->userID() : QString();
    const QString userFingerprint = user ? user->userKeyFingerprint() : QString();
    const std::shared_ptr<CryptoKeyPair> userKey
        = userFingerprint.isEmpty() ? nullptr : keyStore.existingKeyPairWithFingerprint(userFingerprint);
    if (userID.isEmpty() || !userKey) {
        QMSyncEngineLogWarn("Unable to encrypt journal because the user has no encryption key");
        return QMSyncErrorMake(QMSyncError::encryptionKeyNotFound);
    }
    return UploadingUser { userID, userKey };
}

// What the stores hold for the journal. Everything is read before any key
// is made, so a read that fails ends the upload with nothing new in hand.
struct StoredJournalKeys {
    // Null when the record has no ID or the journal isn't stored here. It was fetched from the
    // caller's context, so it should be used only while working in that context.
    QMJournal* localJournal = nullptr;
    QList<std::shared_ptr<CryptoKeyPair>> pairs;
    // Set from the journal's own flag. It leads to both a new vault key and a new active key pair.
    bool rotating = false;
    // Lower case; empty when the journal is to get a new active key.
    QString activeFingerprint;
};

// A record without a journal ID skips the lookups and comes back with no journal, no pairs and an
// empty fingerprint, which later steps treat as a journal that needs its first key.
QMResult<StoredJournalKeys> storedJournalKeys(
    QMSyncCryptoService& service, const QMWebJournal& journal, QMManagedObjectContext& context)
{
    StoredJournalKeys stored;
    QList<CryptoKeyID> storedKeyIDs;
    const QString journalID = journal.journalID.value_or(QString());
    if (journal.journalID) {
        QMResult<QMJournal*> found = storedJournal(journalID, context);
        if (!found) {
            QMSyncEngineLogWarn("Unable to encrypt journal %@: the local journal could not be read: %@", journalID,
                found.error().description());
            return found.error();
        }
        stored.localJournal = *found;
        // The store lists keys of other kinds and of other journals as well, so both the type and
        // the object ID have to match.
        for (const CryptoKeyID& keyID : service.keyStore()->listAvailableKeys()) {
            if (keyID.keyUsage.keyType == CryptoKeyUsage::KeyType::journal && keyID.keyUsage.objectID == journalID)
                storedKeyIDs.append(keyID);
        }
        stored.rotating = stored.localJournal && stored.localJournal->shouldRotateKeysValue();
    }
    // One key that can't be read fails the whole call, so the pairs kept here are all the listed
    // ones or none.
    QMResult<QList<std::shared_ptr<CryptoKeyPair>>> storedPairs = service.keyPairs(storedKeyIDs);
    if (!storedPairs)
        return storedPairs.error();
    stored.pairs = std::move(*storedPairs);
    // The journal's fingerprint is used only if it exists locally and isn't rotating. For example,
    // a stored "AB12" becomes "ab12", while the same journal with rotation due gives an empty
    // string and so gets a new key.
    stored.activeFingerprint
        = !stored.rotating && stored.localJournal ? stored.localJournal->activeKeyFingerprint().toLower() : QString();
    if (!stored.activeFingerprint.isEmpty()
        && std::none_of(stored.pairs.cbegin(), stored.pairs.cend(), [&](const std::shared_ptr<CryptoKeyPair>& pair) {
               return pair->keyFingerprint().value_or(QString()).toLower() == stored.activeFingerprint;
           })) {
        // A vault without its active key would take that key from everyone
        // who reads the journal on the server.
        QMSyncEngineLogWarn("Unable to encrypt journal %@: its active key is not held here", journalID);
        return QMSyncErrorMake(QMSyncError::journalKeyNotDownloaded);
    }
    return stored;
}

// The journal with its name and description sealed with the vault key.
QMResult<QMWebJournal> journalWithSealedTexts(const QMWebJournal& journal, const QMSyncSymmetricCryptor& cryptor)
{
    QMWebJournal copy = journal;
    // The name is sealed even when empty, while the description below is sealed only when it has
    // text.
    const QString name = journal.nameText();
    const std::optional<QString> sealedName = sealedText(cryptor, name);
    if (!sealedName) {
        QMSyncEngineLogWarn("Unable to encrypt journal name (%@) for some reason. This is unexpected.", name);
        return QMSyncErrorMake(QMSyncError::encryptionFailed);
    }
    copy.name = *sealedName;
    if (const std::optional<QString> description = journal.journalDescription();
        description && !description->isEmpty()) {
        const std::optional<QString> sealedDescription = sealedText(cryptor, *description);
        if (!sealedDescription) {
            QMSyncEngineLogWarn(
                "Unable to encrypt journal description (%@) for some reason. This is unexpected.", *description);
            return QMSyncErrorMake(QMSyncError::encryptionFailed);
        }
        // The copy started with the plain values, so both description fields must be overwritten.
        // Setting just one could leave readable text in the other.
        copy.legacyJournalDescription = *sealedDescription;
        copy.snakeyJournalDescription = *sealedDescription;
    }
    return copy;
}

// The journal's keys sealed for the vault: the stored ones with the active
// key first, or a new key pair first when the journal gets a new active key.
QMResult<QList<QMWebJournalKey>> sealedJournalKeys(
    const StoredJournalKeys& stored, const QByteArray& vaultKey, const UploadingUser& user, const QString& journalID)
{
    // journalKeys leaves out pairs it can't seal instead of failing, so this list may be shorter
    // than stored.pairs. That is why the active key is checked again below.
    QList<QMWebJournalKey> keys = QMSyncCryptoService::journalKeys(stored.pairs, vaultKey, *user.key, user.userID);
    if (!stored.activeFingerprint.isEmpty()) {
        // Moves the active key to the front and keeps the others in order: with keys a, b, c and c
        // active, the result is c, a, b.
        std::stable_partition(keys.begin(), keys.end(),
            [&](const QMWebJournalKey& key) { return lowerFingerprint(key) == stored.activeFingerprint; });
        // After the partition the active key is first if it is there at all, so looking at the
        // first element is enough to tell whether it was lost in sealing.
        if (keys.isEmpty() || lowerFingerprint(keys.first()) != stored.activeFingerprint) {
            QMSyncEngineLogWarn("Unable to seal the active key of journal %@", journalID);
            return QMSyncErrorMake(QMSyncError::encryptionFailed);
        }
        return keys;
    }
    // Reached for a journal without an active key and for one that is rotating.
    QMPKey created = P12Handler::createNewKeyPair();
    // release() hands the raw key over to the CryptoKeyPair. When generation failed there is
    // nothing to release and the pair stays null, which also leaves newKey empty.
    const std::shared_ptr<CryptoKeyPair> newPair
        = created ? std::make_shared<CryptoKeyPair>(created.release()) : nullptr;
    const std::optional<QMWebJournalKey> newKey
        = newPair ? QMWebJournalKey::create(*newPair, vaultKey, *user.key, user.userID) : std::nullopt;
    if (!newKey) {
        QMSyncEngineLogWarn("Unable to generate a new key for the journal");
        return QMSyncErrorMake(QMSyncError::invalidEncryptionKey);
    }
    // Older keys stay in the vault behind the new one, so old1, old2 becomes new, old1, old2. The
    // active key is first in both branches.
    keys.prepend(*newKey);
    return keys;
}

// The vault of the keys: granted to the participants this device trusts when
// the user is among them, else to the user alone.
QMResult<QMWebKeyVault> journalVault(QMSyncCryptoService& service, const QMWebJournal& journal, QMJournal* localJournal,
    const QList<QMWebJournalKey>& keys, const QByteArray& vaultKey, const UploadingUser& user)
{
    // Stays empty for a journal that isn't stored here or has no sharing information. The grants
    // are then empty too, and the vault goes to the user alone.
    QList<QMParticipant*> participants;
    if (localJournal && localJournal->sharedJournalInfo())
        participants = service.participantsToGrant(
            localJournal->sharedJournalInfo()->activeParticipants(), journal, user.userID, user.key);
    const QList<QMWebJournalGrant> grants = QMSyncCryptoService::journalGrants(participants, vaultKey);
    // Checked on the finished grants rather than on the participants, because a grant that can't
    // be created is dropped. A vault made from grants without the user's own would shut the user
    // out, so in that case the other grants are not used either.
    const bool grantsUser = std::any_of(
        grants.cbegin(), grants.cend(), [&](const QMWebJournalGrant& grant) { return grant.userId == user.userID; });
    const std::optional<QMWebKeyVault> vault = grantsUser
        ? std::optional<QMWebKeyVault>(QMWebKeyVault::create(keys, vaultKey, grants))
        : QMWebKeyVault::create(keys, vaultKey, *user.key, user.userID);
    if (!vault) {
        QMSyncEngineLogWarn("Unable to generate vault for a journal");
        return QMSyncErrorMake(QMSyncError::encryptionFailed);
    }
    return *vault;
}

} // namespace

using sync_crypto::isDeveloperDevice;

QMResult<QMWebJournal> QMSyncCryptoService::encryptedJournal(const QMWebJournal& journal)
{
    // Still empty if the block didn't run, which is reported as encryptionFailed rather than read
    // as a journal.
    std::optional<QMResult<QMWebJournal>> result;
    withWorkContext([&](QMManagedObjectContext& context) { result = encryptedJournal(journal, context); });
    if (!result)
        return QMSyncErrorMake(QMSyncError::encryptionFailed);
    return std::move(*result);
}

// The user and the stored keys come first because they can stop the upload before any key is
// generated. The input journal is never changed: the sealed values go into a copy, which is
// returned only if every step succeeded.
QMResult<QMWebJournal> QMSyncCryptoService::encryptedJournal(
    const QMWebJournal& journal, QMManagedObjectContext& context)
{
    const QMResult<UploadingUser> user = uploadingUser(*m_keyStore, context);
    if (!user)
        return user.error();
    const QMResult<StoredJournalKeys> stored = storedJournalKeys(*this, journal, context);
    if (!stored)
        return stored.error();

    const QString journalID = journal.journalID.value_or(QString());
    // Asked for once and handed to every later step. For a new or rotating journal each call
    // returns different random bytes, so a second call would give texts, keys and grants that
    // don't belong together.
    const QByteArray journalVaultKey = vaultKey(stored->rotating, stored->localJournal);
    if (isDeveloperDevice())
        QMSyncEngineLogWarn("[Encryption Debug] Encrypting JournalID %@ UserID %@", journalID, user->userID);
    // Covers a stored vault key that can't be used for encryption; nothing has been sealed at this
    // point.
    const std::optional<QMSyncSymmetricCryptor> cryptor = QMSyncSymmetricCryptor::initWithKeyData(journalVaultKey);
    if (!cryptor) {
        QMSyncEngineLogWarn("Unable to initialize symmetric encryption when encrypting a journal. Key length was %@",
            QString::number(journalVaultKey.size()));
        return QMSyncErrorMake(QMSyncError::encryptionFailed);
    }

    QMResult<QMWebJournal> copy = journalWithSealedTexts(journal, *cryptor);
    if (!copy)
        return copy;
    // The keys have to be sealed before the vault is built, since the vault takes the finished
    // list with the active key at its head.
    const QMResult<QList<QMWebJournalKey>> keys = sealedJournalKeys(*stored, journalVaultKey, *user, journalID);
    if (!keys)
        return keys.error();
    const QMResult<QMWebKeyVault> vault
        = journalVault(*this, journal, stored->localJournal, *keys, journalVaultKey, *user);
    if (!vault)
        return vault.error();
    // Set last, so a copy with sealed texts is never returned without the vault that holds their
    // key.
    copy->encryptionInfo = QMWebJournalEncryptionInfo(*vault);
    return copy;
}

// Reuses the stored key so that texts sealed earlier stay readable with it. Rotation, no local
// journal or an empty stored key each lead to new random bytes of the length the cryptor expects.
QByteArray QMSyncCryptoService::vaultKey(bool rotating, QMJournal* journal)
{
    if (!rotating && journal) {
        const QByteArray stored = journal->vaultKey();
        if (!stored.isEmpty())
            return stored;
    }
    return dataWithRandomBytesOfLength(QMSyncSymmetricCryptor::expectedKeyLength);
}

// Leaves out participants without an ID or public key, and those whose grant can't be created,
// without reporting them. With three participants, one of them lacking a public key, at most two
// grants come back. The caller must check for any grant it depends on, as journalVault does for
// the user's.
QList<QMWebJournalGrant> QMSyncCryptoService::journalGrants(
    const QList<QMParticipant*>& participants, const QByteArray& vaultKey)
{
    QList<QMWebJournalGrant> grants;
    for (QMParticipant* participant : participants) {
        const QString userID = participant->userID();
        const QString publicKey = participant->publicKey();
        if (userID.isEmpty() || publicKey.isEmpty())
            continue;
        if (std::optional<QMWebJournalGrant> grant = QMWebJournalGrant::create(userID, publicKey, vaultKey))
            grants.append(std::move(*grant));
    }
    return grants;
}

// All or nothing: the first key that can't be read ends the call, because a shortened list would
// lead to a vault that lacks a key. The order of the IDs is kept, and an empty list succeeds with
// an empty result.
QMResult<QList<std::shared_ptr<CryptoKeyPair>>> QMSyncCryptoService::keyPairs(const QList<CryptoKeyID>& keyIDs)
{
    QList<std::shared_ptr<CryptoKeyPair>> pairs;
    for (const CryptoKeyID& keyID : keyIDs) {
        std::shared_ptr<CryptoKeyPair> pair = m_keyStore->existingKeyPairForKeyID(keyID);
        if (!pair)
            return sync_crypto::storedKeyUnreadable(keyID.keyUsage);
        pairs.append(std::move(pair));
    }
    return pairs;
}

// Seals what it can and skips the rest, so the result may be shorter than the input and positions
// in the two lists needn't match. sealedJournalKeys makes sure that the active key came through.
QList<QMWebJournalKey> QMSyncCryptoService::journalKeys(const QList<std::shared_ptr<CryptoKeyPair>>& keyPairs,
    const QByteArray& vaultKey, const CryptoKeyPair& userKeyPair, const QString& userID)
{
    QList<QMWebJournalKey> keys;
    for (const std::shared_ptr<CryptoKeyPair>& pair : keyPairs) {
        if (std::optional<QMWebJournalKey> key = QMWebJournalKey::create(*pair, vaultKey, userKeyPair, userID))
            keys.append(std::move(*key));
    }
    return keys;
}

// Decides who may receive the vault key. The signed-in user gets no exception: if their own public
// key fails the check, journalVault finds no grant for them and falls back to a vault for the user
// alone.
QList<QMParticipant*> QMSyncCryptoService::participantsToGrant(const QList<QMParticipant*>& participants,
    const QMWebJournal& journal, const QString& userID, const std::shared_ptr<CryptoKeyPair>& userKey)
{
    // Both checks are fetched once, so all participants of one upload are judged by the same pair
    // of functions.
    const PublicKeyTrust trust = publicKeyTrust();
    const ParticipantKeyConfirmation confirmed = participantKeyConfirmation();
    const QString journalID = journal.journalID.value_or(QString());
    QList<QMParticipant*> counted;
    for (QMParticipant* participant : participants) {
        const QString publicKey = participant->publicKey();
        if (participant->userID().isEmpty() || publicKey.isEmpty())
            continue;
        // Either check is enough, and the confirmation is asked only when the first one says no.
        // It may be unset, hence the test before the call; without one, only directly trusted keys
        // count. The confirmation is tied to the journal, the participant and this exact public
        // key, so a changed key isn't covered by a lookup for the old one.
        if (trust(journal, userID, userKey, publicKey)
            || (confirmed && confirmed(journalID, participant->userID(), publicKey))) {
            counted.append(participant);
            continue;
        }
        // Being left out isn't an error: the loop goes on and the journal is still uploaded, just
        // without a grant for this participant.
        QMSyncEngineLogWarn("Not granting the vault key of journal %@ to participant %@: their key is not one this "
                            "device trusts yet; it waits for the owner's confirmation",
            journalID, participant->userID());
    }
    return counted;
}
