// The master key's copy in the user's private cloud database, sealed under
// the backup wrapping key that is derived anew from the user ID each time.

#include "core/sync/Encryption/UserKeys/UserMasterKey.h"

#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/QMSyncLog.h"

#include "platform/cloudkit/CloudDatabase.h"

#include <QRegularExpression>

namespace {

// Seals the key bytes with a cryptor derived from the user ID, stores them as one field of a
// record named after that user, and reverses this on reading. Saving and deleting go through
// modifyRecords() and report through reportedError(); both fetches turn records into keys with
// fromCloudRecord(). The user ID is not stored as a field: it is taken from the record name and
// then used to derive the unwrapping key. The name format in cloudRecordName() and
// userIDFromRecordName() must therefore change together.
const QString kFieldName = QStringLiteral("encryptedMasterKey");

platform::CloudDatabase keyDatabase()
{
    return platform::CloudContainer::withIdentifier(UserMasterKey::cloudContainerIdentifier()).privateDatabase();
}

// The first per-record error of a partial failure, else the error itself.
std::optional<QMError> reportedError(const platform::CloudModifyOutcome& outcome)
{
    // Unwrapping lets callers recognize the real cause: a partial failure around "server record
    // changed" comes out as the latter. Without per-record errors the outer error is kept, so the
    // failure is not lost, and a success gives none.
    if (outcome.error && outcome.error->is(platform::CloudErrorDomain, platform::CloudErrorPartialFailure)
        && !outcome.perRecordErrors.empty())
        return outcome.perRecordErrors.front().second;
    return outcome.error;
}

std::optional<QMSyncSymmetricCryptor> wrappingCryptor(const QString& userID)
{
    return QMSyncSymmetricCryptor::initWithKeyData(UserMasterKey::backupWrappingKey(userID));
}

} // namespace

QString UserMasterKey::cloudContainerIdentifier()
{
    return QStringLiteral("iCloud.com.quillmarkapp.quillmark-client-only");
}

QString UserMasterKey::cloudRecordType()
{
    return QStringLiteral("UserMasterKey");
}

QString UserMasterKey::cloudRecordName(const QString& userID)
{
    return QStringLiteral("Master Key - ") + userID;
}

std::optional<QString> UserMasterKey::userIDFromRecordName(const QString& recordName)
{
    // "Master Key - 42" gives "42", while "Master Key - " and "Master Key - 4a" give none. Only
    // IDs made of digits survive the round trip through cloudRecordName().
    static const QRegularExpression pattern(QStringLiteral("^Master Key - (\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(recordName);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

std::optional<UserMasterKey> UserMasterKey::fromCloudRecord(const platform::CloudRecord& record)
{
    const std::optional<QString> userID = userIDFromRecordName(record.recordName);
    const QVariant field = record.fields.value(kFieldName);
    // A missing field is an invalid variant and fails the same type test. Without the test,
    // toByteArray() would also convert a text field and pass it to the cryptor.
    if (!userID || field.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    const std::optional<QMSyncSymmetricCryptor> cryptor = wrappingCryptor(*userID);
    std::optional<QByteArray> bytes = cryptor ? cryptor->decryptData(field.toByteArray()) : std::nullopt;
    if (!bytes)
        return std::nullopt;
    return UserMasterKey(*userID, std::move(*bytes));
}

void UserMasterKey::saveToCloudKit(CloudCompletion completion) const
{
    platform::CloudRecord record;
    record.recordType = cloudRecordType();
    record.recordName = cloudRecordName(m_accountID);
    const std::optional<QMSyncSymmetricCryptor> cryptor = wrappingCryptor(m_accountID);
    const std::optional<QByteArray> sealed = cryptor ? cryptor->encryptData(m_keyBytes) : std::nullopt;
    // A cryptor that cannot be made and a failed sealing both end here, so no record is sent
    // without its key field.
    if (!sealed) {
        QMSyncEngineLogWarn("Unable to encrypt master key for storing in CloudKit");
        completion(QMSyncErrorMake(QMSyncError::encryptionFailed));
        return;
    }
    record.fields.insert(kFieldName, *sealed);
    // The completion moves into the callback and so outlives this call. The key object is not
    // captured and may be gone by the time the database answers.
    keyDatabase().modifyRecords({ record }, {}, platform::CloudSavePolicy::IfServerRecordUnchanged,
        [completion = std::move(completion)](
            platform::CloudModifyOutcome outcome) { completion(reportedError(outcome)); });
}

void UserMasterKey::deleteFromCloudKit(CloudCompletion completion) const
{
    // Deleting needs just the record name, so no wrapping key is derived.
    keyDatabase().modifyRecords({}, { cloudRecordName(m_accountID) },
        platform::CloudSavePolicy::IfServerRecordUnchanged,
        [completion = std::move(completion)](
            platform::CloudModifyOutcome outcome) { completion(reportedError(outcome)); });
}

void UserMasterKey::fetchCloudKitRecord(const QString& userID, CloudKeyCompletion completion)
{
    keyDatabase().fetchRecord(
        cloudRecordName(userID), [completion = std::move(completion)](QMResult<platform::CloudRecord> record) {
            if (record) {
                completion(fromCloudRecord(*record), std::nullopt);
                return;
            }
            // No record is an ordinary answer, not a failure. The returns keep the completion to
            // one call on each path.
            if (record.error().is(platform::CloudErrorDomain, platform::CloudErrorUnknownItem)) {
                completion(std::nullopt, std::nullopt);
                return;
            }
            completion(std::nullopt, record.error());
        });
}

void UserMasterKey::fetchAllKeysFromCloudKit(std::function<void(QList<UserMasterKey>)> completion)
{
    keyDatabase().performQuery(
        cloudRecordType(), [completion = std::move(completion)](QMResult<std::vector<platform::CloudRecord>> records) {
            QList<UserMasterKey> keys;
            if (records) {
                for (const platform::CloudRecord& record : *records) {
                    if (std::optional<UserMasterKey> key = fromCloudRecord(record))
                        keys.append(std::move(*key));
                }
            }
            // Outside the check, so the caller hears back after a failed query too; it cannot tell
            // that from a database without keys.
            completion(keys);
        });
}
