#pragma once
// The end-to-end crypto service: knows which key protects which payload,
// unlocks keys that arrive from the server after checking their signatures,
// generates the keys the account and its journals lack, packages the
// account's keys for upload, and seals and opens every payload that crosses
// the wire.
//
// It holds no key material: every pair lives in the key store and is looked
// up by fingerprint or key ID each time. All instances on one store are
// equivalent. Each store-reading call opens its own private-queue work
// context on the coordinator (store values win, never saved unless said) and
// blocks until its body ran; any thread may call. Failures are QMSyncError
// values (QMSyncError.h) unless said otherwise. Decrypted key material goes
// to the key store in memory, never to a file or a log.
//
// Policy, stricter than "accept anything": a signature over a blob's locked
// key that is present must verify (unsigned blobs, as the server writes them,
// pass); bytes that must be encrypted (sealed keys, content kinds that
// require encryption) are refused when they are not a Q7 blob.

#include "qmcoresync_export.h"
#include "core/sync/Encryption/KeyStore/QMKeyIdentity.h"
#include "core/sync/Encryption/Blobs/QMSyncBlobPurpose.h"
#include "core/sync/Encryption/KeyStore/QMSyncCryptoKeyStore.h"
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/model/SyncRecords/RecordSync/QMWebRecordCrypting.h"
#include "core/sync/WebRecords/Records/QMWebContentKeyVault.h"
#include "core/sync/WebRecords/Entries/QMWebEntry.h"
#include "core/sync/WebRecords/Journals/QMWebJournal.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QMJournal;
class QMManagedObjectContext;
class QMParticipant;

// Whether an ID from the server may name a key or a file: 1 to 128
// characters of letters, digits, "-", "_" and ".", not starting with ".".
QMCORESYNC_EXPORT bool QMIsSafeServerID(const QString& identifier);

namespace platform {
class ManagedObjectContext;
class PersistentStoreCoordinator;
} // namespace platform

// Posted on the default notification centre, with no object, on the calling
// thread, after an import stored at least one key.
inline const QString QMImportedCryptoKeysNotification = QStringLiteral("CryptoKeySyncerDidImportKeys");

// The part of the crypto service the sync machinery holds it by.
class QMCORESYNC_EXPORT QMSyncEncrypting {
public:
    virtual ~QMSyncEncrypting() = default;

    virtual bool generateJournalKeysIfNeeded() = 0;
    // Record contents: the plain JSON of a content value sealed under the
    // account's active content key, and back.
    virtual QMResult<QByteArray> encryptedWebContentData(const QByteArray& json, const QString& contentTypeName) = 0;
    virtual QMResult<QByteArray> decryptedWebContentData(const QByteArray& data, bool requiresEncryption) = 0;
    virtual QMResult<bool> validateInputData(
        const QByteArray& input, const QString& encryptedDataMD5Hex, const QByteArray& validationPrefixOfEncryptedData)
        = 0;
    virtual QMResult<QByteArray> encryptedEntryComment(const QString& text, const QString& journalID) = 0;
    virtual QMResult<QString> decryptedEntryCommentText(
        const std::optional<QByteArray>& encryptedContent, const QString& journalID)
        = 0;
    // Stores the journal keys a journal record's vault holds for the user.
    virtual QMStatus importKeysFromJournal(const QMWebJournal& journal) = 0;

    // A copy of a comment record (any type with `journalID`,
    // `encryptedContent` and `richTextJSON`) with the text opened into
    // richTextJSON and encryptedContent cleared; the errors of
    // decryptedEntryCommentText.
    template <typename Comment> QMResult<Comment> decryptedEntryComment(const Comment& comment)
    {
        QMResult<QString> text = decryptedEntryCommentText(comment.encryptedContent, comment.journalID);
        if (!text)
            return text.error();
        Comment copy = comment;
        copy.encryptedContent.reset();
        copy.richTextJSON = std::move(text).value();
        return copy;
    }
};

class QMCORESYNC_EXPORT QMSyncCryptoService : public QMSyncEncrypting, public QMWebRecordCrypting {
public:
    QMSyncCryptoService(
        platform::PersistentStoreCoordinator& coordinator, std::shared_ptr<QMSyncCryptoKeyStore> keyStore);

    // The sync's crypto service; null until the launch installs the net
    // services (QMNetServices::setQuillmarkServices), which installs it here
    // and as the records' QMWebRecordCrypting.
    static std::shared_ptr<QMSyncCryptoService> shared();
    static void setShared(std::shared_ptr<QMSyncCryptoService> service);

    platform::PersistentStoreCoordinator& coordinator() const { return m_coordinator; }
    const std::shared_ptr<QMSyncCryptoKeyStore>& keyStore() const { return m_keyStore; }
    // The signed-in user's ID as the store holds it; empty without a user.
    QString currentUserID() const;

    // The serial queue "key-generation" on which every generation answers.
    static platform::DispatchQueue keyGenerationQueue();

    // ---- Keys in, payloads out ----

    // True when the local journal of that sync ID exists and names an
    // active key or wants encryption. A journal that wants encryption but
    // has no key yet counts: its entries then wait (journalKeyNotDownloaded)
    // instead of going up in the clear, and plain content arriving for it is
    // refused (contentNotEncrypted).
    bool isEncryptionConfigured(const QString& journalID);

    // Opens a blob with the pair its locked-key section names, inflating it
    // no further than `purpose` allows. Bytes that are no blob come back
    // unchanged, unless `requiresEncryption` (then contentNotEncrypted). No
    // locked-key section: decryptionFailed; pair not held:
    // journalKeyNotDownloaded; a present signature that does not verify:
    // invalidSignature; any other failure, a payload that inflates too far
    // among them (logged): decryptionFailed.
    QMResult<QByteArray> decryptDataWithEmbeddedKeyInfo(const QByteArray& data, bool requiresEncryption = false,
        QMSyncBlobPurpose purpose = QMSyncBlobPurpose::recordContent);

    // Seals `data` under a fresh blob key locked with the pair's public key
    // and signed with its private key (format 1, or 2 when compressed). A
    // pair without fingerprint or unusable: noActiveJournalKey; a sealing
    // failure: encryptionFailed.
    static QMResult<QByteArray> encrypt(const QByteArray& data, const CryptoKeyPair& keyPair, bool compress);

    // Imports the account's key record: the user key when it is missing
    // (opened with the signed-in user's master key), then each missing
    // content key whose signature by the user key verifies and that opens
    // with it. The user key is the key stored as the signed-in user's own
    // under the fingerprint the record names: no other stored key (a shared
    // journal's, say) vouches for a content key or opens one, whatever
    // fingerprint the record names. Answers whether a key was stored (and
    // then posts QMImportedCryptoKeysNotification). notSignedIn without a
    // user; masterKeyRequired, decryptionFailed or the store's error when
    // the user key cannot be imported (no content key is looked at then);
    // encryptionKeyNotFound when the record's user key is not then held as
    // the user's own, content keys or not. A content key with a bad
    // signature or that cannot be opened is logged and skipped.
    QMResult<bool> importContentKeyVault(const QMWebContentKeyVault& vault);

    // ---- Journal keys ----

    // Whether a journal key's signatures hold for the journal, the current
    // user ID and that user's key pair. The journal-key checker's walk
    // (JournalKeyChecker.h) is installed by default; setting an empty check
    // installs it again (tests replace it).
    using JournalKeyCheck = std::function<bool(const QMWebJournalKey& key, const QMWebJournal& journal,
        const QString& userID, const std::shared_ptr<CryptoKeyPair>& userKey)>;
    static void setJournalKeyCheck(JournalKeyCheck check);

    // Whether a participant's public key (PEM) is one the journal's trust
    // walk counts for the current user and that user's key pair. The
    // journal-key checker's walk by default; an empty one installs it again.
    using PublicKeyTrust = std::function<bool(const QMWebJournal& journal, const QString& userID,
        const std::shared_ptr<CryptoKeyPair>& userKey, const QString& publicKeyPEM)>;
    static void setPublicKeyTrust(PublicKeyTrust trust);

    // Whether the user confirmed that `publicKeyPEM` is the key of the
    // participant `participantUserID` of the journal with sync ID
    // `journalID`. The sharing screens install it; until they do no key is
    // confirmed, so only keys the trust walk counts receive the vault key.
    using ParticipantKeyConfirmation
        = std::function<bool(const QString& journalID, const QString& participantUserID, const QString& publicKeyPEM)>;
    static void setParticipantKeyConfirmation(ParticipantKeyConfirmation confirmation);

    // Imports the journal keys of a journal record's vault: the vault key is
    // unlocked from the grant for the current user, then every key not held
    // whose signatures check is opened and stored under the journal's usage.
    // Nothing to import (no encryption info): false. notSignedIn-like cases,
    // no vault, keys or grant for the user: journalAccessNotGranted; the
    // grant's user key not held: encryptionKeyNotFound; a vault key that does
    // not open: decryptionFailed; a journal ID that cannot name a key:
    // missingRequiredInformation. A bad key (invalidSignature,
    // decryptionFailed, the store's error) does not stop the others; the
    // last such error is returned after the loop. Posts
    // QMImportedCryptoKeysNotification when keys were stored and nothing
    // failed.
    QMStatus importKeysFromJournal(const QMWebJournal& journal) override;
    QMResult<bool> importJournalKeys(const QMWebJournal& journal, QMManagedObjectContext& context);

    // The vault key of a journal record, from the first grant whose user key
    // is held. contentNotEncrypted without a vault; journalAccessNotGranted
    // without grants; encryptionKeyNotFound when no grant's key is held;
    // decryptionFailed when it does not open.
    QMResult<QByteArray> extractVaultKeyFromJournal(const QMWebJournal& journal);

    // A copy of a journal record with name and description opened with the
    // vault key (the record itself when it carries no encryption info). A
    // name that does not open, and a name in the clear on an encrypted
    // journal, read "(Error reading name)"; a description that does not open
    // stays as it came. The vault key's errors; invalidEncryptionKey when the
    // vault key is unusable.
    QMResult<QMWebJournal> decryptedJournal(const QMWebJournal& journal);

    // ---- Journal records for upload ----

    // A copy of a journal record ready for upload: name and description
    // sealed with the vault key (Base64 of a blob; an empty description is
    // left alone), and a vault of the journal's stored keys sealed with that
    // vault key and signed by the user key, the active key first. The vault
    // key is granted to the active participants whose key counts
    // (participantsToGrant), or to the current user alone when they are not
    // among them. A local journal that should rotate, or has no vault key,
    // gets a new vault key; one that rotates, is not stored yet or names no
    // active key gets a new key pair at the front (not stored: it arrives
    // with the journal's vault). Nothing is saved.
    // encryptionKeyNotFound without the user's key pair; encryptionFailed
    // when sealing fails; invalidEncryptionKey when no new pair can be made.
    // A failed read never leads to a new key: a journal fetch that fails
    // passes its error on, a stored key of the journal that does not load
    // fails with keyFileUnreadable, and an active key that is not held fails
    // with journalKeyNotDownloaded.
    QMResult<QMWebJournal> encryptedJournal(const QMWebJournal& journal);

    // The local journal's vault key, unless rotating or it has none: then
    // new random bytes. Call on the journal's context queue.
    static QByteArray vaultKey(bool rotating, QMJournal* journal);
    // One grant per participant with a user ID and a public key, in order;
    // a grant that cannot be made is left out. Call on the participants'
    // context queue.
    static QList<QMWebJournalGrant> journalGrants(
        const QList<QMParticipant*>& participants, const QByteArray& vaultKey);
    // The pairs of `keyIDs`, in order; keyFileUnreadable when one does not
    // load.
    QMResult<QList<std::shared_ptr<CryptoKeyPair>>> keyPairs(const QList<CryptoKeyID>& keyIDs);
    // The journal keys that could be made, in order.
    static QList<QMWebJournalKey> journalKeys(const QList<std::shared_ptr<CryptoKeyPair>>& keyPairs,
        const QByteArray& vaultKey, const CryptoKeyPair& userKeyPair, const QString& userID);
    // The participants with a user ID and a public key that may receive the
    // journal's vault key: their key is one the trust walk counts for
    // `journal` and the user, or the user confirmed it. Every other one is
    // logged and left out, waiting for the user's confirmation. Call on the
    // participants' context queue.
    QList<QMParticipant*> participantsToGrant(const QList<QMParticipant*>& participants, const QMWebJournal& journal,
        const QString& userID, const std::shared_ptr<CryptoKeyPair>& userKey);

    // ---- Key generation ----

    using KeyPairCompletion = std::function<void(QMResult<std::shared_ptr<CryptoKeyPair>>)>;
    // The first stored pair of `usage`, else a newly generated one; the
    // completion runs on keyGenerationQueue() either way. Returns once the
    // store lookup is done. A stored pair that does not load fails
    // (CryptoKeyManagerError::keyFileUnreadable) and nothing is generated.
    // Requests for one usage while its generation runs wait for that pair:
    // an account gets one user key, not one per caller.
    void generateKeyForUsage(const CryptoKeyUsage& usage, KeyPairCompletion completion);
    // Makes sure the signed-in user has a content key, waiting at most
    // contentKeyTimeout for a generation. notSignedIn without a user; the
    // store's generation error; keyFileUnreadable (nothing generated) when
    // the user's stored content key does not load. A time-out is logged,
    // not reported.
    QMStatus generateContentKeyIfNeeded();
    // Gives every journal that wants encryption, has a sync ID and no active
    // key a new key (waiting at most journalKeysTimeout), saving the new
    // active fingerprints. True when a journal received a key.
    bool generateJournalKeysIfNeeded() override;

    // How long the generations above wait; tests shorten them.
    std::chrono::milliseconds contentKeyTimeout { 10000 };
    std::chrono::milliseconds journalKeysTimeout { 20000 };

    // ---- Packaging the account's keys for upload ----

    // The user key with its private PEM sealed by the master key.
    // invalidEncryptionKey when the pair has no PEM form or fingerprint;
    // encryptionFailed when sealing fails.
    static QMResult<QMJuniperUserKey> juniperUserKey(const CryptoKeyPair& userKeyPair, const UserMasterKey& masterKey);
    // The content keys of `keyIDs` sealed to and signed by the key pair named
    // by the signed-in user's userKeyFingerprint; empty without user,
    // fingerprint or pair. Call on `context`'s queue. Keys that cannot be read
    // or signed are left out; a sealing failure fails the list.
    QMResult<QList<QMJuniperContentKey>> signedContentKeys(
        const QList<CryptoKeyID>& keyIDs, platform::ManagedObjectContext& context);
    QMResult<std::optional<QMJuniperContentKey>> signedContentKey(
        const CryptoKeyID& keyID, const CryptoKeyPair& userKeyPair);
    // signedContentKeys on a work context of its own.
    QMResult<QList<QMJuniperContentKey>> signedContentKeys(const QList<CryptoKeyID>& keyIDs);

    // ---- Content ----

    // The pair named by the journal's activeKeyFingerprint; call on
    // `context`'s queue. journalKeyNotDownloaded when journal, fingerprint or
    // pair is missing.
    QMResult<std::shared_ptr<CryptoKeyPair>> activeKeyPair(
        const QString& journalID, platform::ManagedObjectContext& context);
    // The same, looked up on the service's work context.
    QMResult<std::shared_ptr<CryptoKeyPair>> activeKeyPair(const QString& journalID);

    // An entry's JSON, normalised and sealed (compressed) under its
    // journal's active key; undefinedClientError when it is no JSON.
    QMResult<QByteArray> encryptedEntryData(const QByteArray& entryJSON, const QString& journalID);
    // The plain entry JSON of a sealed entry (plain bytes pass unchanged).
    QMResult<QByteArray> decryptedEntryData(const QByteArray& data);
    // The same for an entry of `journalID`: plain bytes are refused with
    // contentNotEncrypted when isEncryptionConfigured(journalID).
    QMResult<QByteArray> decryptedEntryData(const QByteArray& data, const QString& journalID);
    // The same for entry records: encoded with the basalt encoder
    // (undefinedClientError when it cannot be), and decoded with the basalt
    // decoder after opening (its error passed on unchanged, after a warning).
    QMResult<QByteArray> encryptedEntry(const QMWebEntry& entry, const QString& journalID);
    QMResult<QMWebEntry> decryptedEntry(const QByteArray& data);
    QMResult<QMWebEntry> decryptedEntry(const QByteArray& data, const QString& journalID);

    // Forms for callers that take an error out-parameter: the value, or none
    // with the error (a QMSyncError's domain and code) put into `error`.
    std::optional<QByteArray> encryptedEntry(
        const QMWebEntry& entry, const QString& journalID, std::optional<QMError>& error);
    std::optional<QMWebEntry> decryptedEntry(const QByteArray& data, std::optional<QMError>& error);
    std::optional<QByteArray> encryptedMediaObject(
        const QByteArray& data, const QString& journalID, std::optional<QMError>& error);
    std::optional<QByteArray> decryptedMediaObject(const QByteArray& data, std::optional<QMError>& error);
    // A media file sealed uncompressed under its journal's active key.
    QMResult<QByteArray> encryptedMediaObject(const QByteArray& data, const QString& journalID);
    QMResult<QByteArray> decryptedMediaObject(const QByteArray& data)
    {
        return decryptDataWithEmbeddedKeyInfo(data, false, QMSyncBlobPurpose::media);
    }
    // The same for a medium of `journalID`: plain bytes are refused with
    // contentNotEncrypted when isEncryptionConfigured(journalID).
    QMResult<QByteArray> decryptedMediaObject(const QByteArray& data, const QString& journalID)
    {
        return decryptDataWithEmbeddedKeyInfo(data, isEncryptionConfigured(journalID), QMSyncBlobPurpose::media);
    }
    // A comment's text as UTF-8, sealed compressed under the journal's key.
    QMResult<QByteArray> encryptedEntryComment(const QString& text, const QString& journalID) override;
    // The text of a sealed comment; undefinedClientError without content.
    // With `journalID`, plain content of a journal that requires encryption
    // is refused with contentNotEncrypted.
    QMResult<QString> decryptedEntryCommentText(const std::optional<QByteArray>& encryptedContent);
    QMResult<QString> decryptedEntryCommentText(
        const std::optional<QByteArray>& encryptedContent, const QString& journalID) override;

    QMResult<QByteArray> encryptedWebContentData(const QByteArray& json, const QString& contentTypeName) override;
    QMResult<QByteArray> decryptedWebContentData(const QByteArray& data, bool requiresEncryption) override;
    // The record envelopes' view: contents sealed under the active content
    // key; blobs opened with the key they name, other bytes unchanged.
    QMResult<QByteArray> encryptedWebContent(const QByteArray& contentJSON) override;
    QMResult<QByteArray> decryptedWebContent(const QByteArray& data) override;

    // Whether `input` is the plain form of the server's encrypted copy,
    // given the copy's MD5 (hex, compared exactly) and its first bytes.
    // noEmbeddedKey when the prefix names no locked key;
    // journalKeyNotDownloaded when its pair is not held; decryptionFailed
    // when the blob key cannot be unlocked.
    QMResult<bool> validateInputData(const QByteArray& input, const QString& encryptedDataMD5Hex,
        const QByteArray& validationPrefixOfEncryptedData) override;

private:
    // The installed checks, copied under their lock.
    static JournalKeyCheck journalKeyCheck();
    static PublicKeyTrust publicKeyTrust();
    static ParticipantKeyConfirmation participantKeyConfirmation();

    QMResult<QMWebJournal> encryptedJournal(const QMWebJournal& journal, QMManagedObjectContext& context);

    // Runs `body` on a fresh work context's queue and waits for it.
    void withWorkContext(const std::function<void(QMManagedObjectContext&)>& body) const;
    std::unique_ptr<QMManagedObjectContext> makeWorkContext() const;

    // The completions waiting for each usage's generation under way; shared
    // with the generations, which may end after the service is gone.
    struct KeyGenerationsUnderWay {
        std::mutex mutex;
        std::map<QString, std::vector<KeyPairCompletion>> waiting;
        void finish(const CryptoKeyUsage& usage, const QMResult<std::shared_ptr<CryptoKeyPair>>& result);
    };

    platform::PersistentStoreCoordinator& m_coordinator;
    std::shared_ptr<QMSyncCryptoKeyStore> m_keyStore;
    std::shared_ptr<KeyGenerationsUnderWay> m_generations = std::make_shared<KeyGenerationsUnderWay>();
};
