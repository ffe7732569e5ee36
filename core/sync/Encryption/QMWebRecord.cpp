// Record sync envelopes: decoding and encoding the JSON object with its required dates and kind and
// optional identifiers.
#include "core/sync/Encryption/QMWebRecord.h"

#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/model/ManagedObjects/QMManagedObjectHelpers.h"
#include "platform/foundation/Archives/QMBase64.h"
#include "core/foundation/Support/QMISO8601.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace qm_web_record_detail {

namespace {

// The code converts between record-sync JSON and the header and content of a record. For reading,
// parseJSON() and readChangeFeedPage() supply the objects, readEnvelope() splits one into header
// and blob, openContent() unseals the blob, and contentFailure() decides whether a failure there
// is passed on. For writing, sealContent() prepares the bytes while writeHeader() and writeBlob()
// fill the object. applyHeader() and applyRemoteBookkeeping() carry a decoded header over to
// stored objects. Failures travel as QMError values.
QMError recordReadError(QMCocoaErrorCode code, const QString& key, const QString& problem)
{
    return QMError::withDescription(
        QMCocoaErrorDomain, code, QStringLiteral("The data couldn't be read: \"%1\" %2.").arg(key, problem));
}

// A required key that is absent gets the value-not-found code, while a present value of the wrong
// type gets the corrupt-data code, so the two can be told apart.
QMError recordMissingKey(const char* key)
{
    return recordReadError(QMCoderValueNotFoundError, QString::fromLatin1(key), QStringLiteral("is missing"));
}

QMError recordMistyped(const char* key, const char* expected)
{
    return recordReadError(QMCoderReadCorruptError, QString::fromLatin1(key),
        QStringLiteral("is not %1").arg(QString::fromLatin1(expected)));
}

// Absent for a missing key or null; an error for any other non-string.
QMResult<std::optional<QString>> recordOptionalText(const nlohmann::json& json, const char* key)
{
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return std::optional<QString>();
    if (!it->is_string())
        return recordMistyped(key, "a string");
    return std::optional<QString>(QString::fromStdString(it->get<std::string>()));
}

QMResult<std::optional<QDateTime>> recordOptionalDate(const nlohmann::json& json, const char* key)
{
    QMResult<std::optional<QString>> text = recordOptionalText(json, key);
    if (!text)
        return text.error();
    // Absence is not an error at this level; readEnvelope() turns it into one for the date it
    // requires.
    if (!*text)
        return std::optional<QDateTime>();
    std::optional<QDateTime> date = QMISO8601Parse(**text, QMISO8601MillisecondsOffset);
    if (!date)
        return recordReadError(QMCoderReadCorruptError, QString::fromLatin1(key),
            QStringLiteral("holds the date text \"%1\" in the wrong form").arg(**text));
    return date;
}

// Four-digit years only: the text form has no room for others.
bool recordWritableDate(const QDateTime& date)
{
    if (!date.isValid())
        return false;
    // The year is judged after conversion to UTC: half an hour before the end of year 9999 at
    // offset -01:00 is already year 10000 and is refused.
    const int year = date.toUTC().date().year();
    return year >= 1 && year <= 9999;
}

QString recordPrintedDate(const std::optional<QDateTime>& date)
{
    // Used for log text only. Absent and invalid dates both print as "null"; a time of 13:07:09 at
    // offset +02:00 prints as 11:07:09 followed by "+0000".
    if (!date || !date->isValid())
        return QStringLiteral("null");
    return date->toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

QString recordUnqualifiedTypeName(const char* mangled)
{
    int status = 0;
    // __cxa_demangle() returns a buffer from malloc(), hence std::free as the deleter. If
    // demangling fails the mangled name is used as it is.
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    QString name = status == 0 && demangled ? QString::fromLatin1(demangled.get()) : QString::fromLatin1(mangled);
    // "sync::Entry" becomes "Entry"; a name without a scope is returned whole.
    const qsizetype scope = name.lastIndexOf(QLatin1String("::"));
    return scope >= 0 ? name.mid(scope + 2) : name;
}

} // namespace

QMResult<ReadEnvelope> readEnvelope(const nlohmann::json& json)
{
    if (!json.is_object())
        return recordReadError(QMCoderReadCorruptError, QStringLiteral("record"), QStringLiteral("is not an object"));
    ReadEnvelope read;
    QMWebRecordHeader& header = read.header;

    // Fields are checked one after another and the first bad one ends the reading, so the error
    // names one key even if several are wrong.
    QMResult<std::optional<QDateTime>> editDate = recordOptionalDate(json, "user_edit_date");
    if (!editDate)
        return editDate.error();
    if (!*editDate)
        return recordMissingKey("user_edit_date");
    header.userEditDate = **editDate;
    QMResult<std::optional<QString>> kind = recordOptionalText(json, "kind");
    if (!kind)
        return kind.error();
    if (!*kind)
        return recordMissingKey("kind");
    header.kind = **kind;

    struct TextField {
        const char* key;
        std::optional<QString> QMWebRecordHeader::*field;
    };
    // Pairing each key with a pointer to its header member lets one loop read the four optional
    // texts under the same rules. An absent or null text clears the member.
    for (const TextField& field : { TextField { "id", &QMWebRecordHeader::syncID },
             TextField { "name", &QMWebRecordHeader::name }, TextField { "client_id", &QMWebRecordHeader::clientID },
             TextField { "parent_id", &QMWebRecordHeader::parentID } }) {
        QMResult<std::optional<QString>> value = recordOptionalText(json, field.key);
        if (!value)
            return value.error();
        header.*field.field = *value;
    }
    QMResult<std::optional<QDateTime>> syncDate = recordOptionalDate(json, "sync_date");
    if (!syncDate)
        return syncDate.error();
    header.syncDate = *syncDate;
    QMResult<std::optional<QDateTime>> deletion = recordOptionalDate(json, "deletion_requested");
    if (!deletion)
        return deletion.error();
    header.deletionRequested = *deletion;
    // A deletion carries no content worth reading, whatever its blob holds.
    if (header.deletionRequested)
        return read;

    // Read only after the deletion test, so a deletion with a damaged blob still decodes.
    QMResult<std::optional<QString>> blob = recordOptionalText(json, "blob");
    if (!blob)
        return blob.error();
    // A missing or null blob is no error: the header is returned with no blob set, which is also
    // how the null written by writeBlob() reads back.
    if (!*blob)
        return read;
    // An empty text is still a present blob and goes through the decoder; only a missing key or
    // null counts as absent.
    std::optional<QByteArray> bytes = QMBase64Decode(**blob);
    if (!bytes)
        return recordReadError(QMCoderReadCorruptError, QStringLiteral("blob"), QStringLiteral("is not Base64 text"));
    read.blob = std::move(*bytes);
    return read;
}

QMResult<nlohmann::ordered_json> writeHeader(const QMWebRecordHeader& header)
{
    // The ordered type keeps keys in the order they are added, so the order of the calls below is
    // the order in the output text.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    // Holds the first date failure. The date lambda does nothing once it is set, and it is checked
    // once before the object is returned, so a partly filled object never gets out.
    std::optional<QMError> failure;
    auto date = [&json, &failure](const char* key, const QDateTime& value) {
        if (failure)
            return;
        if (!recordWritableDate(value)) {
            failure = QMJSONCodingError::invalidValue(QStringLiteral("Date"),
                { QMJSONCodingKey::key(QString::fromLatin1(key)) },
                QStringLiteral("The date has no record-sync text form."))
                          .toError();
            return;
        }
        json[key] = QMISO8601MillisecondsString(value).toStdString();
    };
    // An absent text leaves its key out altogether, whereas writeBlob() writes an explicit null.
    // recordOptionalText() reads both as absent.
    auto text = [&json](const char* key, const std::optional<QString>& value) {
        if (value)
            json[key] = value->toStdString();
    };
    date("user_edit_date", header.userEditDate);
    json["kind"] = header.kind.toStdString();
    text("id", header.syncID);
    text("name", header.name);
    text("client_id", header.clientID);
    if (header.syncDate)
        date("sync_date", *header.syncDate);
    if (header.deletionRequested)
        date("deletion_requested", *header.deletionRequested);
    text("parent_id", header.parentID);
    if (failure)
        return *failure;
    return json;
}

void writeBlob(nlohmann::ordered_json& json, const std::optional<QByteArray>& blob)
{
    if (blob)
        json["blob"] = QMBase64Encode(*blob).toStdString();
    else
        json["blob"] = nullptr;
}

QMResult<QByteArray> sealContent(
    const QByteArray& contentJSON, bool requiresEncryption, const QMWebRecordCodingInfo& info)
{
    // Where no sealing is required the content is returned as it is, even if a crypto service is
    // available.
    if (!requiresEncryption)
        return contentJSON;
    // The service in info takes precedence over the shared one. openContent() has no such fallback
    // and uses only the service it is given.
    std::shared_ptr<QMWebRecordCrypting> service
        = info.cryptoService ? info.cryptoService : QMWebRecordCrypting::shared();
    if (!service)
        return QMSyncErrorMake(QMSyncError::encryptionFailed);
    QMResult<QByteArray> sealed = service->encryptedWebContent(contentJSON);
    if (!sealed)
        return sealed.error();
    // A content that must travel sealed never leaves in the clear.
    if (!QMSyncSymmetricCryptor::isDataEncrypted(*sealed))
        return QMSyncErrorMake(QMSyncError::encryptionFailed);
    return sealed;
}

QMResult<QByteArray> openContent(const QByteArray& blob, bool requiresEncryption, const QMWebRecordCodingInfo& info)
{
    if (info.cryptoService) {
        // Plain bytes where the kind requires a sealed content would let
        // anyone with write access to the server inject records.
        if (requiresEncryption && !QMSyncSymmetricCryptor::isDataEncrypted(blob))
            return QMSyncErrorMake(QMSyncError::decryptionFailed);
        // Where sealing is not required the service receives the blob whether or not it is sealed.
        return info.cryptoService->decryptedWebContent(blob);
    }
    // Without a service a kind that requires sealing gives the missing-key error, which
    // contentFailure() treats specially. Other kinds get their blob back unchanged.
    if (requiresEncryption)
        return QMSyncErrorMake(QMSyncError::journalKeyNotDownloaded);
    return blob;
}

std::optional<QMError> contentFailure(const QMError& error, const QString& kind, bool requiresEncryption,
    const QMWebRecordHeader& header, const QMWebRecordCodingInfo& info)
{
    // An error returned from here passes the failure on; none means it has been logged and the
    // record can be skipped.
    if (QMSyncErrorIs(error, QMSyncError::journalKeyNotDownloaded) && requiresEncryption) {
        // If the keys were last checked at 12:00 and the record was synced at 11:00, the key is
        // known to be absent and the record is skipped. If the record was synced at 13:00, at
        // exactly 12:00, or either time is unknown, a newer key may still arrive, so the error is
        // returned.
        if (info.cryptoKeySyncDate && header.syncDate && *info.cryptoKeySyncDate > *header.syncDate) {
            QMSync2LogWarn("Error decoding %@ web record due a missing key, but we've already checked for the latest "
                           "keys and it's not there. Just skipping it and moving on to the next one",
                kind);
            return std::nullopt;
        }
        return error;
    }
    // Every other failure ends here, including a failed decryption, so one unreadable record does
    // not produce an error for the caller.
    QMSyncEngineLogWarn("Error decoding %@ web record: %@", kind, error.description());
    return std::nullopt;
}

QMResult<nlohmann::json> parseJSON(const QByteArray& data)
{
    // Exceptions are turned off, so malformed text comes back as a discarded value and is turned
    // into an error here.
    nlohmann::json json = nlohmann::json::parse(data.begin(), data.end(), nullptr, false);
    if (json.is_discarded())
        return QMError::withDescription(QMCocoaErrorDomain, QMCoderReadCorruptError,
            QStringLiteral("The data couldn't be read because it isn't in the correct format."));
    return json;
}

QMResult<std::pair<std::optional<QString>, const nlohmann::json*>> readChangeFeedPage(const nlohmann::json& json)
{
    if (!json.is_object())
        return recordReadError(QMCoderReadCorruptError, QStringLiteral("page"), QStringLiteral("is not an object"));
    QMResult<std::optional<QString>> cursor = recordOptionalText(json, "cursor");
    if (!cursor)
        return cursor.error();
    const auto changes = json.find("changes");
    if (changes == json.end() || changes->is_null())
        return recordMissingKey("changes");
    if (!changes->is_array())
        return recordMistyped("changes", "an array");
    // The pointer refers to the array inside the caller's json, not to a copy, so that object must
    // outlive the result and stay unchanged while it is used. The cursor may be absent, the array
    // may not.
    return std::make_pair(*cursor, &*changes);
}

void logMissingEditDate(const char* mangledTypeName, const std::optional<QString>& clientID)
{
    // Only logs; the date itself is not set here.
    QMLogDebug("Syncable of type %@ with uuid: %@ had no user modified date, one is being added now.",
        recordUnqualifiedTypeName(mangledTypeName), clientID.value_or(QString()));
}

void applyHeader(platform::ManagedObject& object, const QMWebRecordHeader& header, const QString& contentKind,
    const QString& userEditDateKeyPath, const std::optional<QString>& storedUuid,
    const std::function<void(const std::optional<QString>&)>& setUuid, QMRemoteRecord* remoteRecord)
{
    // Values are written only where they differ, so applying the same header again changes
    // nothing. A header without a client ID clears a stored one.
    if (storedUuid != header.clientID)
        setUuid(header.clientID);
    // An object with no edit date compares unequal to the header's date and therefore receives it.
    if (QMSyncableUserEditDate(object, userEditDateKeyPath) != std::optional<QDateTime>(header.userEditDate))
        object.setValueForKey(userEditDateKeyPath, header.userEditDate);
    // The remote record is optional; with a null pointer only the object itself is updated.
    if (remoteRecord)
        applyRemoteBookkeeping(*remoteRecord, header, contentKind);
}

void applyRemoteBookkeeping(QMRemoteRecord& remote, const QMWebRecordHeader& header, const QString& contentKind)
{
    const QString clientID = header.clientID.value_or(QString());
    QMManagedObjectHelpers::updateIfNotEqual(remote, &QMRemoteRecord::clientID, &QMRemoteRecord::setClientID, clientID);
    const QString storedSyncID = remote.syncID();
    // A sync ID is written once, while the stored one is null. Later a different or missing ID in
    // the header is only logged, and the stored one stays.
    if (storedSyncID.isNull()) {
        if (header.syncID)
            remote.setSyncID(*header.syncID);
    } else if (header.syncID != std::optional<QString>(storedSyncID)) {
        // Read before the sync date is updated below, so the log shows the date stored until now.
        const QDateTime storedSyncDate = remote.syncDate();
        QMLogError("Looks like we have a newSyncID for a remote record of kind:%@ with clientID:%@. Record creation "
                   "date: %@. That's probably not what we want.",
            contentKind, remote.clientID(),
            recordPrintedDate(storedSyncDate.isValid() ? std::optional<QDateTime>(storedSyncDate) : std::nullopt));
    }
    // A header without a sync date resets the stored one to an invalid date.
    QMManagedObjectHelpers::updateIfNotEqual(
        remote, &QMRemoteRecord::syncDate, &QMRemoteRecord::setSyncDate, header.syncDate.value_or(QDateTime()));
    QMManagedObjectHelpers::updateIfNotEqual(
        remote, &QMRemoteRecord::lastKnownUserEditDate, &QMRemoteRecord::setLastKnownUserEditDate, header.userEditDate);
    // The kind stored is the one passed by the caller, not header.kind.
    QMManagedObjectHelpers::updateIfNotEqual(remote, &QMRemoteRecord::kind, &QMRemoteRecord::setKind, contentKind);
}

} // namespace qm_web_record_detail
