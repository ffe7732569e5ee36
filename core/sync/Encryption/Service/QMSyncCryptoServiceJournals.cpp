// A journal record's key vault: importing its journal keys, unlocking its
// vault key, and reading its name and description back.

#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "platform/foundation/Archives/QMBase64.h"
#include "core/foundation/Text/QMStrictUTF8.h"

#include "core/sync/Encryption/Service/QMSyncCryptoServiceSupport.h"
#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/sync/Encryption/Blobs/RSACryptor.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/entities/Users/QMUser.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

namespace {

// Handles the encrypted side of a journal record along two paths: storing the journal's private
// keys in the key store, and reading its name and description for display. Import picks the
// current user's grant, opens the vault key with the user's RSA key, then opens each journal key
// with the vault key and stores it after a signature check. Reading picks a grant whose key is
// held here, opens the vault key the same way and decrypts into a copy of the record. Both depend
// on the key store already holding the pair that a grant was sealed for.
constexpr qsizetype kMaximumServerIDLength = 128;

QString unreadableNameText()
{
    return QMCoreLocalizedString(QStringLiteral("(Error reading name)"),
        QStringLiteral("A display name for a journal used when we were unable to decrypt the journal name"));
}

// Text sealed with the vault key and given as Base64; none when any step
// fails.
std::optional<QString> openedText(const QMSyncSymmetricCryptor& cryptor, const QString& base64)
{
    const std::optional<QByteArray> bytes = QMBase64Decode(base64);
    // The test for the encrypted form comes before decryption, so text that merely happens to be
    // valid Base64 is turned away without a decryption attempt.
    if (!bytes || !QMSyncSymmetricCryptor::isDataEncrypted(*bytes))
        return std::nullopt;
    const std::optional<QByteArray> plain = cryptor.decryptData(*bytes);
    if (!plain)
        return std::nullopt;
    return QMStrictUTF8Text(*plain);
}

} // namespace

using sync_crypto::isDeveloperDevice;
using sync_crypto::journalIDForLog;

// Accepts 1 to 128 characters out of ASCII letters, digits, '-', '_' and '.', with no dot in
// front. Path separators are outside that set, and the dot rule refuses "." and "..": "ab-1.x"
// passes, "../a" fails on its first character and "a/b" on its second.
bool QMIsSafeServerID(const QString& identifier)
{
    if (identifier.isEmpty() || identifier.size() > kMaximumServerIDLength || identifier.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar character : identifier) {
        // Compared with ASCII ranges because QChar's own letter and digit tests also accept other
        // scripts, which would widen the set of usable IDs.
        const char16_t c = character.unicode();
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
            || c == u'-' || c == u'_' || c == u'.';
        if (!allowed)
            return false;
    }
    return true;
}

// Posts the notification only after the work block has returned and only when a key was newly
// stored. A result of false, meaning nothing was encrypted or the keys were already held, counts
// as success but stays silent.
QMStatus QMSyncCryptoService::importKeysFromJournal(const QMWebJournal& journal)
{
    QMResult<bool> imported = false;
    withWorkContext([&](QMManagedObjectContext& context) { imported = importJournalKeys(journal, context); });
    if (!imported)
        return imported.error();
    if (*imported)
        platform::NotificationCenter::defaultCenter().post(QMImportedCryptoKeysNotification);
    return {};
}

// Gives true when at least one key was newly stored, false when there was nothing to store, and
// otherwise an error. Before the loop a failed step ends the call, since the next one needs its
// result: grant, user pair, vault key, cryptor. Inside the loop a bad key is only noted and the
// next one is tried.
QMResult<bool> QMSyncCryptoService::importJournalKeys(const QMWebJournal& journal, QMManagedObjectContext& context)
{
    if (!journal.encryptionInfo)
        return false;
    QMUser* user = QMUser::currentUserInContext(context);
    const QString userID = user ? user->userID() : QString();
    const std::optional<QMWebKeyVault>& vault = journal.encryptionInfo->vault;
    const QMWebJournalGrant* grant = nullptr;
    // An empty user ID is ruled out first, so that having no current user cannot match a grant
    // that carries an empty ID.
    if (!userID.isEmpty() && vault && vault->keys && vault->grants) {
        for (const QMWebJournalGrant& candidate : *vault->grants) {
            if (candidate.userId == userID) {
                grant = &candidate;
                break;
            }
        }
    }
    // This exit also covers an absent vault, key list or grant list, which is why the loop below
    // may dereference `vault->keys` without testing it again.
    if (!grant) {
        QMSyncEngineLogWarn("Could not import keys, because we couldn't find a grant that applied to us");
        return QMSyncErrorMake(QMSyncError::journalAccessNotGranted);
    }
    // The journal ID names the stored keys: one the key store cannot take
    // safely is refused before any key is opened.
    if (!journal.journalID || !QMIsSafeServerID(*journal.journalID)) {
        QMSyncEngineLogWarn("Not importing journal keys: the journal ID cannot name a key");
        return QMSyncErrorMake(QMSyncError::missingRequiredInformation);
    }
    // The grant says by fingerprint which key its vault key was sealed for. A grant without a
    // fingerprint and a pair that is not held both end as a null pair, and so as
    // encryptionKeyNotFound.
    const std::shared_ptr<CryptoKeyPair> userKey = grant->userFingerprint
        ? m_keyStore->existingKeyPairWithFingerprint(grant->userFingerprint->string())
        : nullptr;
    const std::optional<RSACryptor> userCryptor = userKey ? RSACryptor::initWithKey(userKey->key()) : std::nullopt;
    if (!userCryptor) {
        QMSyncEngineLogWarn(
            "Unable to import keys because the vault is encrypted using a user key we do not have available.");
        return QMSyncErrorMake(QMSyncError::encryptionKeyNotFound);
    }
    const std::optional<QByteArray> vaultKey
        = grant->encryptedVaultKey ? userCryptor->decryptData(grant->encryptedVaultKey->data) : std::nullopt;
    if (!vaultKey) {
        QMSyncEngineLogWarn("We had the user key, but somehow couldn't decrypt a journal's vault key.");
        return QMSyncErrorMake(QMSyncError::decryptionFailed);
    }
    const std::optional<QMSyncSymmetricCryptor> vaultCryptor = QMSyncSymmetricCryptor::initWithKeyData(*vaultKey);
    if (!vaultCryptor) {
        QMSyncEngineLogWarn("Decrypted a key of length %@, but couldn't create a symmetric cryptor with it.",
            QString::number(vaultKey->size()));
        return QMSyncErrorMake(QMSyncError::decryptionFailed);
    }

    // Taken once, so that all keys of this vault are judged by the same check even if another is
    // installed meanwhile.
    const JournalKeyCheck check = journalKeyCheck();
    std::optional<QMError> failure;
    bool imported = false;
    for (const QMWebJournalKey& key : *vault->keys) {
        if (!key.fingerprint || !key.encryptedPrivateKey) {
            QMSyncEngineLogWarn("Not importing a journal key without fingerprint or private key");
            failure = QMSyncErrorMake(QMSyncError::missingRequiredInformation);
            continue;
        }
        // Held fingerprints are compared in lower case, so "AB12" in the record has to become
        // "ab12" to be recognised as present.
        const QString fingerprint = key.fingerprint->string().toLower();
        bool held = false;
        // The type must match as well as the fingerprint: a pair held under a different kind of
        // usage does not count as an imported journal key.
        for (const CryptoKeyID& keyID : m_keyStore->listAvailableKeys())
            held = held
                || (keyID.keyUsage.keyType == CryptoKeyUsage::KeyType::journal && keyID.keyFingerprint == fingerprint);
        if (held)
            continue;
        // Checked before the private key is decrypted or handed to the key store, so a key that
        // fails here leaves no trace in the store.
        if (!check(key, journal, userID, userKey)) {
            QMSyncEngineLogWarn("Not importing Journal Key with fingerprint [%@]: Invalid Signature", fingerprint);
            failure = QMSyncErrorMake(QMSyncError::invalidSignature);
            continue;
        }
        QMSyncEngineLogVerbose("Journal Key is Valid!");
        const QMResult<QByteArray> pem
            = vaultCryptor->openRequiringBlob(key.encryptedPrivateKey->data, QMSyncBlobPurpose::key);
        if (!pem) {
            QMSyncEngineLogWarn("Unable to decrypt locked journal key.");
            failure = QMSyncErrorMake(QMSyncError::decryptionFailed);
            continue;
        }
        QMSyncCryptoKeyStore::KeyPairResult pair
            = m_keyStore->importKeyPairForKeyUsage(CryptoKeyUsage::forJournalID(*journal.journalID), *pem);
        if (!pair) {
            QMSyncEngineLogWarn("Error importing a journal key: %@", pair.error().description());
            failure = pair.error();
            continue;
        }
        QMSyncEngineLogInfo("Imported key for journal %@ with fingerprint %@", *journal.journalID,
            (*pair)->keyFingerprint().value_or(QStringLiteral("--")));
        imported = true;
    }
    // One failed key makes the whole call an error, and the last failure noted is the one
    // returned. Keys stored earlier in the loop stay stored; a repeated call finds them held and
    // skips them.
    if (failure)
        return *failure;
    return imported;
}

// Chooses the grant by the keys held here, not by user ID as the import does, so no current user
// is looked up. The errors separate a record without a vault, a vault without grants, no usable
// pair for a grant, and a vault key that would not open.
QMResult<QByteArray> QMSyncCryptoService::extractVaultKeyFromJournal(const QMWebJournal& journal)
{
    if (!journal.encryptionInfo || !journal.encryptionInfo->vault)
        return QMSyncErrorMake(QMSyncError::contentNotEncrypted);
    const QMWebKeyVault& vault = *journal.encryptionInfo->vault;
    if (!vault.grants)
        return QMSyncErrorMake(QMSyncError::journalAccessNotGranted);
    // Starts out as the decryption error, so a missing cryptor, a missing sealed key and a failed
    // decryption all need no assignment of their own.
    QMResult<QByteArray> result = QMSyncErrorMake(QMSyncError::decryptionFailed);
    withWorkContext([&](QMManagedObjectContext&) {
        QList<QString> held;
        for (const CryptoKeyID& keyID : m_keyStore->listAvailableKeys())
            held.append(keyID.keyFingerprint);
        const QMWebJournalGrant* grant = nullptr;
        for (const QMWebJournalGrant& candidate : *vault.grants) {
            if (candidate.userFingerprint && held.contains(candidate.userFingerprint->string().toLower())) {
                grant = &candidate;
                break;
            }
        }
        const std::shared_ptr<CryptoKeyPair> pair
            = grant ? m_keyStore->existingKeyPairWithFingerprint(grant->userFingerprint->string()) : nullptr;
        if (!pair) {
            result = QMSyncErrorMake(QMSyncError::encryptionKeyNotFound);
            return;
        }
        const std::optional<RSACryptor> cryptor = RSACryptor::initWithKey(pair->key());
        std::optional<QByteArray> vaultKey
            = cryptor && grant->encryptedVaultKey ? cryptor->decryptData(grant->encryptedVaultKey->data) : std::nullopt;
        if (vaultKey)
            result = std::move(*vaultKey);
    });
    return result;
}

// Works on a copy and leaves the argument untouched. Without encryption info the record comes back
// as it is, and without a vault key the call fails. A single unreadable field does not fail it:
// the name is replaced by a placeholder, the description stays as received.
QMResult<QMWebJournal> QMSyncCryptoService::decryptedJournal(const QMWebJournal& journal)
{
    if (!journal.encryptionInfo)
        return journal;
    const QMResult<QByteArray> vaultKey = extractVaultKeyFromJournal(journal);
    if (!vaultKey)
        return vaultKey.error();
    const std::optional<QMSyncSymmetricCryptor> cryptor = QMSyncSymmetricCryptor::initWithKeyData(*vaultKey);
    if (!cryptor)
        return QMSyncErrorMake(QMSyncError::invalidEncryptionKey);

    QMWebJournal copy = journal;
    const QString name = journal.name.value_or(QString());
    const std::optional<QByteArray> nameBytes = QMBase64Decode(name);
    // openedText makes this test too; it is repeated here to tell a sealed name that will not open
    // from one that was not sealed at all. Both show the placeholder but are logged differently.
    if (nameBytes && QMSyncSymmetricCryptor::isDataEncrypted(*nameBytes)) {
        if (std::optional<QString> opened = openedText(*cryptor, name)) {
            copy.name = *opened;
        } else {
            if (isDeveloperDevice())
                QMSyncEngineLogWarn(
                    "[Encryption Debug] Unable to Decrypt - JournalID %@", journalIDForLog(journal, QString()));
            QMSyncEngineLogWarn(
                "Unable to decrypt journal name for journal %@", journalIDForLog(journal, QStringLiteral("-")));
            copy.name = unreadableNameText();
        }
    } else {
        // A name in the clear on a journal that is encrypted was not written
        // by a client of this journal: it is not shown as the journal's name.
        QMSyncEngineLogWarn("Unexpectedly found unencrypted name (length %@) for journal %@",
            QString::number(name.size()), journalIDForLog(journal, QStringLiteral("-")));
        copy.name = unreadableNameText();
    }

    const std::optional<QString> description = journal.journalDescription();
    if (description && !description->isEmpty()) {
        if (std::optional<QString> opened = openedText(*cryptor, *description)) {
            // Both description fields are overwritten, so neither keeps the sealed text once it
            // has been opened.
            copy.legacyJournalDescription = *opened;
            copy.snakeyJournalDescription = *opened;
        }
    }
    return copy;
}
