// Which key and which compression each kind of content uses, and the check
// that a local file is the plain form of an encrypted copy on the server.

#include "core/sync/Encryption/Service/QMSyncCryptoService.h"

#include "core/sync/Encryption/QMDataDigests.h"
#include "core/sync/Encryption/Service/QMSyncCryptoServiceSupport.h"
#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/sync/Encryption/Blobs/RSACryptor.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/foundation/Support/QMObjc.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/entities/Users/QMUser.h"
#include "platform/foundation/Archives/QMVariantJSON.h"

#include <nlohmann/json.hpp>

#include <QStringDecoder>

namespace {

// Errors that are not sync errors become `fallback`.
QMError asSyncError(const QMError& error, QMSyncError fallback)
{
    // Keeping a sync error as it is lets the caller still tell a missing key from a failed
    // encryption. Only an error that QMSyncErrorFromError doesn't recognise loses its own code.
    return QMSyncErrorFromError(error) ? error : QMSyncErrorMake(fallback);
}

// The value for the out-parameter forms; the error goes into `error`.
template <typename T> std::optional<T> valueOrError(QMResult<T> result, std::optional<QMError>& error)
{
    // Exactly one side is filled afterwards: a failure gives nullopt and sets `error`, a success
    // gives the value.
    if (!result) {
        error = result.error();
        return std::nullopt;
    }
    // Clearing here matters when a caller reuses one `error` variable over several calls;
    // otherwise an earlier failure would still be there after a success.
    error.reset();
    return std::move(result).value();
}

} // namespace

// Works in the context it is given. No such journal, a journal without an active fingerprint and a
// key this device doesn't hold all end in the same journalKeyNotDownloaded, so a caller can't tell
// them apart. The fingerprint is lowered first because the key store looks it up in lower case.
QMResult<std::shared_ptr<CryptoKeyPair>> QMSyncCryptoService::activeKeyPair(
    const QString& journalID, platform::ManagedObjectContext& context)
{
    QMJournal* journal = QMJournal::journalWithSyncJournalID(journalID, &context);
    const QString fingerprint = journal ? journal->activeKeyFingerprint() : QString();
    std::shared_ptr<CryptoKeyPair> pair
        = fingerprint.isEmpty() ? nullptr : m_keyStore->existingKeyPairWithFingerprint(fingerprint.toLower());
    if (!pair) {
        QMSyncEngineLogWarn("A journal has an active key fingerprint, but we don't "
                            "have that key. This is unexpected.");
        return QMSyncErrorMake(QMSyncError::journalKeyNotDownloaded);
    }
    return pair;
}

QMResult<std::shared_ptr<CryptoKeyPair>> QMSyncCryptoService::activeKeyPair(const QString& journalID)
{
    // Starts out as the error, so the result is a failure unless the block assigns a pair. The
    // pair is shared, so it may be used after the work context is done with.
    QMResult<std::shared_ptr<CryptoKeyPair>> pair = QMSyncErrorMake(QMSyncError::journalKeyNotDownloaded);
    withWorkContext([&](QMManagedObjectContext& context) { pair = activeKeyPair(journalID, context); });
    return pair;
}

// The key is looked up before the JSON is read, so a missing key is reported even when the entry
// is malformed too. Text that doesn't parse, and valid JSON that isn't an object, such as [1],
// give undefinedClientError and nothing is sealed.
QMResult<QByteArray> QMSyncCryptoService::encryptedEntryData(const QByteArray& entryJSON, const QString& journalID)
{
    QMResult<std::shared_ptr<CryptoKeyPair>> pair = activeKeyPair(journalID);
    if (!pair)
        return pair.error();
    // Serialised again from the parsed form, so the sealed bytes never
    // carry what the encoder left around the values.
    const nlohmann::json parsed = nlohmann::json::parse(entryJSON.constBegin(), entryJSON.constEnd(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return QMSyncErrorMake(QMSyncError::undefinedClientError);
    const QByteArray normalised = qm_CompactJSONText(parsed);
    // The flag is true for entries, comments and record content; encryptedMediaObject passes
    // false.
    QMResult<QByteArray> sealed = encrypt(normalised, **pair, true);
    if (!sealed)
        return asSyncError(sealed.error(), QMSyncError::encryptionFailed);
    return sealed;
}

// The parse is only a check. The bytes returned are the decrypted ones, not a fresh serialisation
// as on the encrypting side.
QMResult<QByteArray> QMSyncCryptoService::decryptedEntryData(const QByteArray& data)
{
    QMResult<QByteArray> plain = decryptDataWithEmbeddedKeyInfo(data, false, QMSyncBlobPurpose::entry);
    if (!plain)
        return plain;
    const nlohmann::json parsed = nlohmann::json::parse(plain->constBegin(), plain->constEnd(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        QMSyncEngineLogWarn("Decrypted entry data, but the resulting data was "
                            "could not be interpreted as an entry! "
                            "Error: %@",
            QStringLiteral("not a JSON object"));
        return QMSyncErrorMake(QMSyncError::decryptionFailed);
    }
    return plain;
}

// Refuses plain data for a journal that has encryption configured, which the form without a
// journal ID can't do because it passes false for requiring encryption. Plain data of a journal
// without encryption still goes through. The configuration is asked for only when the data doesn't
// look encrypted.
QMResult<QByteArray> QMSyncCryptoService::decryptedEntryData(const QByteArray& data, const QString& journalID)
{
    if (!QMSyncSymmetricCryptor::isDataEncrypted(data) && isEncryptionConfigured(journalID))
        return QMSyncErrorMake(QMSyncError::contentNotEncrypted);
    return decryptedEntryData(data);
}

// Goes through encryptedEntryData, so an entry object and ready-made entry JSON get the same
// normalising, key and error codes.
QMResult<QByteArray> QMSyncCryptoService::encryptedEntry(const QMWebEntry& entry, const QString& journalID)
{
    const QMResult<QByteArray> json = QMJSONEncoder::basaltRecordEncoder().encode(entry);
    if (!json)
        return QMSyncErrorMake(QMSyncError::undefinedClientError);
    return encryptedEntryData(*json, journalID);
}

// Decodes the decrypted bytes directly instead of calling decryptedEntryData. Bytes that are no
// entry therefore give the decoder's own error here, not decryptionFailed.
QMResult<QMWebEntry> QMSyncCryptoService::decryptedEntry(const QByteArray& data)
{
    const QMResult<QByteArray> plain = decryptDataWithEmbeddedKeyInfo(data, false, QMSyncBlobPurpose::entry);
    if (!plain)
        return plain.error();
    QMResult<QMWebEntry> entry = QMWebEntry::fromJSONData(*plain);
    if (!entry)
        QMSyncEngineLogWarn("Decrypted entry data, but the resulting data was could not be interpreted as an entry! "
                            "Error: %@",
            entry.error().description());
    return entry;
}

// The same guard as in decryptedEntryData with a journal ID. It has to come before decrypting,
// since the call below doesn't know which journal the data belongs to.
QMResult<QMWebEntry> QMSyncCryptoService::decryptedEntry(const QByteArray& data, const QString& journalID)
{
    if (!QMSyncSymmetricCryptor::isDataEncrypted(data) && isEncryptionConfigured(journalID))
        return QMSyncErrorMake(QMSyncError::contentNotEncrypted);
    return decryptedEntry(data);
}

std::optional<QByteArray> QMSyncCryptoService::encryptedEntry(
    const QMWebEntry& entry, const QString& journalID, std::optional<QMError>& error)
{
    return valueOrError(encryptedEntry(entry, journalID), error);
}

std::optional<QMWebEntry> QMSyncCryptoService::decryptedEntry(const QByteArray& data, std::optional<QMError>& error)
{
    return valueOrError(decryptedEntry(data), error);
}

std::optional<QByteArray> QMSyncCryptoService::encryptedMediaObject(
    const QByteArray& data, const QString& journalID, std::optional<QMError>& error)
{
    return valueOrError(encryptedMediaObject(data, journalID), error);
}

std::optional<QByteArray> QMSyncCryptoService::decryptedMediaObject(
    const QByteArray& data, std::optional<QMError>& error)
{
    return valueOrError(decryptedMediaObject(data), error);
}

QMResult<QByteArray> QMSyncCryptoService::encryptedMediaObject(const QByteArray& data, const QString& journalID)
{
    // Media can be large enough for the sealed copy not to fit in memory: a
    // throw becomes this media's failure instead of ending the process.
    QMResult<QByteArray> result = QMSyncErrorMake(QMSyncError::undefinedClientError);
    // The key lookup is inside the guarded block too, so an exception from there also ends as this
    // one call's error.
    QMObjc::tryCatch(
        [&] {
            QMResult<std::shared_ptr<CryptoKeyPair>> pair = activeKeyPair(journalID);
            if (!pair) {
                result = pair.error();
                return;
            }
            QMResult<QByteArray> sealed = encrypt(data, **pair, false);
            if (sealed) {
                result = std::move(sealed);
                return;
            }
            // Logged before the mapping below, because an error that isn't a sync error becomes
            // encryptionFailed and its description would be lost.
            if (!QMSyncErrorFromError(sealed.error()))
                QMSyncEngineLogWarn("Unexpected error when trying to encrypt: %@", sealed.error().description());
            result = asSyncError(sealed.error(), QMSyncError::encryptionFailed);
        },
        [&](const std::exception& exception) {
            QMSyncEngineLogError("Unexpected exception: %@", QString::fromLocal8Bit(exception.what()));
            // Overwrites whatever the block had assigned before the throw.
            result = QMSyncErrorMake(QMSyncError::undefinedClientError);
        });
    return result;
}

QMResult<QByteArray> QMSyncCryptoService::encryptedEntryComment(const QString& text, const QString& journalID)
{
    const QByteArray utf8 = text.toUtf8();
    // A null string converts to null bytes and is let through. Only text that isn't null but
    // yields null bytes counts as a failed conversion.
    if (utf8.isNull() && !text.isNull())
        return QMSyncErrorMake(QMSyncError::undefinedClientError);
    QMResult<std::shared_ptr<CryptoKeyPair>> pair = activeKeyPair(journalID);
    if (!pair)
        return pair.error();
    // Unlike for entries and media, an error from encrypt is passed on unchanged, without being
    // mapped to encryptionFailed.
    return encrypt(utf8, **pair, true);
}

// Absent content is an error, not an empty comment. Decrypted bytes that aren't valid UTF-8 don't
// fail: fromUtf8 puts replacement characters in their place.
QMResult<QString> QMSyncCryptoService::decryptedEntryCommentText(const std::optional<QByteArray>& encryptedContent)
{
    if (!encryptedContent)
        return QMSyncErrorMake(QMSyncError::undefinedClientError);
    QMResult<QByteArray> plain = decryptDataWithEmbeddedKeyInfo(*encryptedContent, false, QMSyncBlobPurpose::comment);
    if (!plain) {
        QMLogError("Unable to decrypt comment: %@", plain.error().description());
        return plain.error();
    }
    return QString::fromUtf8(*plain);
}

QMResult<QString> QMSyncCryptoService::decryptedEntryCommentText(
    const std::optional<QByteArray>& encryptedContent, const QString& journalID)
{
    // The guard applies only when there is content. Absent content falls through to the form
    // without a journal ID, which reports undefinedClientError.
    if (encryptedContent && !QMSyncSymmetricCryptor::isDataEncrypted(*encryptedContent)
        && isEncryptionConfigured(journalID)) {
        QMLogError("Unable to decrypt comment: %@", QMSyncErrorMake(QMSyncError::contentNotEncrypted).description());
        return QMSyncErrorMake(QMSyncError::contentNotEncrypted);
    }
    return decryptedEntryCommentText(encryptedContent);
}

// Seals with the signed-in user's active content key, not with a journal key, so no journal ID is
// needed. contentTypeName serves only the log.
QMResult<QByteArray> QMSyncCryptoService::encryptedWebContentData(
    const QByteArray& json, const QString& contentTypeName)
{
    QMResult<QByteArray> result = QMSyncErrorMake(QMSyncError::encryptionFailed);
    withWorkContext([&](QMManagedObjectContext& context) {
        QMUser* user = QMUser::currentUserInContext(context);
        const QString fingerprint = user ? user->activeContentKeyFingerprint() : QString();
        // The active fingerprint comes from the server's key record: only
        // one of the user's own content keys may take it, never another key
        // held here (a shared journal's, which its other members hold too).
        const std::shared_ptr<CryptoKeyPair> pair = fingerprint.isEmpty()
            ? nullptr
            : sync_crypto::storedKeyPair(*m_keyStore, CryptoKeyUsage::forContentUserID(user->userID()), fingerprint);
        if (!pair) {
            QMSyncEngineLogWarn("Unable to encrypt %@ because we cannot find an active content key", contentTypeName);
            // A missing user, an empty fingerprint and a fingerprint that isn't one of the user's
            // content keys all end here. No other key is tried instead.
            result = QMSyncErrorMake(QMSyncError::noActiveContentKey);
            return;
        }
        QMResult<QByteArray> sealed = encrypt(json, *pair, true);
        if (!sealed && !QMSyncErrorFromError(sealed.error()))
            QMSyncEngineLogWarn(
                "Unable to encrypt content because of an unexpected error: %@", sealed.error().description());
        result = sealed ? std::move(sealed)
                        : QMResult<QByteArray>(asSyncError(sealed.error(), QMSyncError::encryptionFailed));
    });
    return result;
}

// The caller decides whether plain data is acceptable; decryptedWebContent is the same call with
// that requirement fixed to false.
QMResult<QByteArray> QMSyncCryptoService::decryptedWebContentData(const QByteArray& data, bool requiresEncryption)
{
    return decryptDataWithEmbeddedKeyInfo(data, requiresEncryption, QMSyncBlobPurpose::recordContent);
}

QMResult<QByteArray> QMSyncCryptoService::encryptedWebContent(const QByteArray& contentJSON)
{
    return encryptedWebContentData(contentJSON, QStringLiteral("record content"));
}

QMResult<QByteArray> QMSyncCryptoService::decryptedWebContent(const QByteArray& data)
{
    return decryptDataWithEmbeddedKeyInfo(data, false, QMSyncBlobPurpose::recordContent);
}

// Answers without decrypting the server's copy: the local input is encrypted again with the key
// and parameters of that copy, and the MD5 of the outcome is compared. False means the contents
// differ; an error means the comparison couldn't be made, so the two must not be treated alike.
QMResult<bool> QMSyncCryptoService::validateInputData(
    const QByteArray& input, const QString& encryptedDataMD5Hex, const QByteArray& validationPrefixOfEncryptedData)
{
    // Only the start of the encrypted copy is needed, but it must reach far enough to hold the
    // parameters and the locked key. If it doesn't, the answer is noEmbeddedKey.
    const std::optional<QMSyncSymmetricEncryptionParameters> parameters
        = QMSyncSymmetricCryptor::extractEncryptionParametersFromData(validationPrefixOfEncryptedData);
    if (!parameters || !parameters->lockedKeyInfo())
        return QMSyncErrorMake(QMSyncError::noEmbeddedKey);
    const std::shared_ptr<CryptoKeyPair> pair
        = m_keyStore->existingKeyPairWithFingerprint(parameters->lockedKeyInfo()->fingerprint);
    if (!pair)
        return QMSyncErrorMake(QMSyncError::journalKeyNotDownloaded);
    // The embedded key is itself encrypted, so the private key has to unlock it first. Each step
    // runs only if the one before gave a value, and a failure in any of the three ends in the
    // single decryptionFailed below.
    const std::optional<RSACryptor> cryptor = QMRSACryptorForKeyPair(*pair);
    const std::optional<QByteArray> blobKey
        = cryptor ? cryptor->decryptData(parameters->lockedKeyInfo()->lockedKey) : std::nullopt;
    const std::optional<QMSyncSymmetricCryptor> symmetric
        = blobKey ? QMSyncSymmetricCryptor::initWithKeyData(*blobKey) : std::nullopt;
    if (!symmetric)
        return QMSyncErrorMake(QMSyncError::decryptionFailed);
    // The parameters must be the extracted ones. With others, the same input would encrypt to
    // different bytes and the digest would not match.
    const QByteArray digest = symmetric->MD5DataAfterEncryptingData(input, *parameters);
    // The comparison is case-sensitive, so the caller's digest must be in the letter case that
    // qm_hexString writes.
    return qm_hexString(digest) == encryptedDataMD5Hex;
}
