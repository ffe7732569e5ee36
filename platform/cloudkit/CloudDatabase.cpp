// The cloud database stand-in: records in a locked private JSON file, fetched, queried and modified
// from any thread or asynchronously.
#include "platform/cloudkit/CloudDatabase.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Files/AtomicFile.h"
#include "platform/foundation/Process/Container.h"
#include "platform/foundation/Files/FileLock.h"
#include "platform/foundation/Archives/QMBase64.h"
#include "platform/foundation/Archives/QMVariantJSON.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <sys/stat.h>

namespace platform {
namespace {

QMError cloudError(CloudErrorCode code, const QString& description)
{
    return QMError::withDescription(CloudErrorDomain, code, description);
}

QMError withUnderlying(QMError error, const QMError& underlying)
{
    error.setUnderlyingError(underlying);
    return error;
}

// A member's text; anything but a string reads as empty.
QString textMember(const nlohmann::json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return QString();
    return QString::fromStdString(it->get_ref<const std::string&>());
}

std::optional<nlohmann::json> fieldToJSON(const QVariant& value)
{
    nlohmann::json field = nlohmann::json::object();
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        field["bytes"] = value.toByteArray().toBase64().toStdString();
        break;
    case QMetaType::QString:
        field["string"] = value.toString().toStdString();
        break;
    case QMetaType::LongLong:
    case QMetaType::Int:
        // As text, so every 64-bit value survives readers that hold numbers as doubles.
        field["int"] = QString::number(value.toLongLong()).toStdString();
        break;
    case QMetaType::Double:
        field["double"] = value.toDouble();
        break;
    case QMetaType::Bool:
        field["bool"] = value.toBool();
        break;
    default:
        return std::nullopt;
    }
    return field;
}

std::optional<QVariant> fieldFromJSON(const nlohmann::json& field)
{
    if (!field.is_object())
        return std::nullopt;
    if (field.contains("bytes")) {
        const std::optional<QByteArray> decoded = QMBase64Decode(textMember(field, "bytes"));
        if (!decoded)
            return std::nullopt;
        return QVariant(*decoded);
    }
    if (field.contains("string"))
        return QVariant(textMember(field, "string"));
    if (field.contains("int")) {
        bool ok = false;
        const qint64 number = textMember(field, "int").toLongLong(&ok);
        return ok ? std::optional<QVariant>(QVariant(number)) : std::nullopt;
    }
    if (const auto number = field.find("double"); number != field.end())
        return QVariant(number->is_number() ? number->get<double>() : 0.0);
    if (const auto flag = field.find("bool"); flag != field.end())
        return QVariant(flag->is_boolean() && flag->get<bool>());
    return std::nullopt;
}

QMResult<std::vector<CloudRecord>> parseRecords(const QByteArray& bytes)
{
    const QMError damaged = cloudError(CloudErrorInternal, QStringLiteral("The cloud database is damaged."));
    const QMResult<nlohmann::json> document = qm_ParseJSON(bytes);
    if (!document || !document->is_object())
        return damaged;
    std::vector<CloudRecord> records;
    const auto list = document->find("records");
    if (list == document->end() || !list->is_array())
        return records;
    for (const nlohmann::json& object : *list) {
        if (!object.is_object())
            return damaged;
        CloudRecord record;
        record.recordType = textMember(object, "type");
        record.recordName = textMember(object, "name");
        record.zoneName = textMember(object, "zone");
        record.changeTag = textMember(object, "tag");
        if (const auto fields = object.find("fields"); fields != object.end() && fields->is_object()) {
            for (auto it = fields->begin(); it != fields->end(); ++it) {
                const std::optional<QVariant> field = fieldFromJSON(it.value());
                if (!field)
                    return damaged;
                record.fields.insert(QString::fromStdString(it.key()), *field);
            }
        }
        if (record.recordName.isEmpty())
            return damaged;
        records.push_back(std::move(record));
    }
    return records;
}

QByteArray serialiseRecords(const std::vector<CloudRecord>& records)
{
    nlohmann::json list = nlohmann::json::array();
    for (const CloudRecord& record : records) {
        nlohmann::json fields = nlohmann::json::object();
        for (auto it = record.fields.begin(); it != record.fields.end(); ++it)
            fields[it.key().toStdString()] = *fieldToJSON(it.value());
        list.push_back({ { "type", record.recordType.toStdString() }, { "name", record.recordName.toStdString() },
            { "zone", record.zoneName.toStdString() }, { "tag", record.changeTag.toStdString() },
            { "fields", std::move(fields) } });
    }
    return qm_CompactJSONText(nlohmann::json { { "records", std::move(list) } });
}

QMError invalidDatabase()
{
    return cloudError(CloudErrorInvalidArguments, QStringLiteral("The cloud container identifier is not usable."));
}

// The records of the file; a missing file is an empty database.
QMResult<std::vector<CloudRecord>> readRecords(const QString& path)
{
    if (!QFileInfo::exists(path))
        return std::vector<CloudRecord>();
    QMResult<QByteArray> bytes = AtomicFile::read(path);
    if (!bytes)
        return withUnderlying(
            cloudError(CloudErrorInternal, QStringLiteral("The cloud database cannot be read.")), bytes.error());
    return parseRecords(*bytes);
}

QMResult<FileLock> lockDatabase(const QString& path, LockMode mode)
{
    const QString directory = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(directory)) {
        if (!QDir().mkpath(directory))
            return cloudError(CloudErrorInternal, QStringLiteral("The cloud database folder cannot be made."));
        ::chmod(QFile::encodeName(directory).constData(), 0700);
    }
    QMResult<FileLock> lock = FileLock::acquire(path + QStringLiteral(".lock"), mode, LockWait::Block, {}, 0600);
    if (!lock)
        return withUnderlying(
            cloudError(CloudErrorInternal, QStringLiteral("The cloud database cannot be locked.")), lock.error());
    return lock;
}

bool isRecordValid(const CloudRecord& record)
{
    if (record.recordName.isEmpty() || record.recordType.isEmpty())
        return false;
    for (const QVariant& value : record.fields) {
        if (!fieldToJSON(value))
            return false;
    }
    return true;
}

DispatchQueue callbackQueue()
{
    return DispatchQueue::global(QualityOfService::UserInitiated);
}

} // namespace

CloudDatabase::CloudDatabase(QString storePath)
    : m_storePath(std::move(storePath))
{
}

QMResult<CloudRecord> CloudDatabase::fetch(const QString& recordName, const QString& zoneName) const
{
    QMResult<std::vector<CloudRecord>> records = query(QString(), zoneName);
    if (!records)
        return records.error();
    for (CloudRecord& record : *records) {
        if (record.recordName == recordName)
            return std::move(record);
    }
    return cloudError(CloudErrorUnknownItem, QStringLiteral("Record not found."));
}

QMResult<std::vector<CloudRecord>> CloudDatabase::query(const QString& recordType, const QString& zoneName) const
{
    if (m_storePath.isEmpty())
        return invalidDatabase();
    QMResult<FileLock> lock = lockDatabase(m_storePath, LockMode::Shared);
    if (!lock)
        return lock.error();
    QMResult<std::vector<CloudRecord>> records = readRecords(m_storePath);
    if (!records)
        return records;
    std::vector<CloudRecord> matching;
    for (CloudRecord& record : *records) {
        if (record.zoneName == zoneName && (recordType.isEmpty() || record.recordType == recordType))
            matching.push_back(std::move(record));
    }
    return matching;
}

CloudModifyOutcome CloudDatabase::modify(const std::vector<CloudRecord>& recordsToSave,
    const QStringList& recordNamesToDelete, CloudSavePolicy policy, const QString& zoneName)
{
    CloudModifyOutcome outcome;
    if (m_storePath.isEmpty()) {
        outcome.error = invalidDatabase();
        return outcome;
    }
    QMResult<FileLock> lock = lockDatabase(m_storePath, LockMode::Exclusive);
    QMResult<std::vector<CloudRecord>> stored
        = lock ? readRecords(m_storePath) : QMResult<std::vector<CloudRecord>>(lock.error());
    if (!stored) {
        outcome.error = stored.error();
        return outcome;
    }
    std::vector<CloudRecord>& records = *stored;
    auto find = [&](const QString& name, const QString& zone) {
        return std::find_if(records.begin(), records.end(),
            [&](const CloudRecord& record) { return record.recordName == name && record.zoneName == zone; });
    };
    for (CloudRecord record : recordsToSave) {
        if (!isRecordValid(record)) {
            outcome.perRecordErrors.emplace_back(record.recordName,
                cloudError(CloudErrorInvalidArguments, QStringLiteral("The record cannot be stored.")));
            continue;
        }
        const auto existing = find(record.recordName, record.zoneName);
        if (policy == CloudSavePolicy::IfServerRecordUnchanged
            && (existing == records.end() ? !record.changeTag.isEmpty() : existing->changeTag != record.changeTag)) {
            outcome.perRecordErrors.emplace_back(record.recordName,
                cloudError(CloudErrorServerRecordChanged, QStringLiteral("The record on the server has changed.")));
            continue;
        }
        record.changeTag = QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (existing == records.end())
            records.push_back(record);
        else
            *existing = record;
        outcome.savedRecords.push_back(std::move(record));
    }
    for (const QString& name : recordNamesToDelete) {
        const auto existing = find(name, zoneName);
        if (existing == records.end()) {
            outcome.perRecordErrors.emplace_back(
                name, cloudError(CloudErrorUnknownItem, QStringLiteral("Record not found.")));
            continue;
        }
        records.erase(existing);
        outcome.deletedRecordNames.append(name);
    }
    if (!outcome.savedRecords.empty() || !outcome.deletedRecordNames.isEmpty()) {
        if (QMStatus written = AtomicFile::write(m_storePath, serialiseRecords(records), 0600); !written) {
            outcome.savedRecords.clear();
            outcome.deletedRecordNames.clear();
            outcome.perRecordErrors.clear();
            outcome.error = withUnderlying(
                cloudError(CloudErrorInternal, QStringLiteral("The cloud database cannot be written.")),
                written.error());
            return outcome;
        }
    }
    if (!outcome.perRecordErrors.empty())
        outcome.error = cloudError(CloudErrorPartialFailure, QStringLiteral("Some records failed."));
    return outcome;
}

void CloudDatabase::fetchRecord(const QString& recordName, std::function<void(QMResult<CloudRecord>)> completion) const
{
    callbackQueue().async(
        [database = *this, recordName, completion = std::move(completion)] { completion(database.fetch(recordName)); });
}

void CloudDatabase::performQuery(
    const QString& recordType, std::function<void(QMResult<std::vector<CloudRecord>>)> completion) const
{
    callbackQueue().async([database = *this, recordType, completion = std::move(completion)] {
        completion(
            recordType.isEmpty() ? QMResult<std::vector<CloudRecord>>(invalidDatabase()) : database.query(recordType));
    });
}

void CloudDatabase::modifyRecords(std::vector<CloudRecord> recordsToSave, QStringList recordNamesToDelete,
    CloudSavePolicy policy, std::function<void(CloudModifyOutcome)> completion)
{
    callbackQueue().async([database = *this, recordsToSave = std::move(recordsToSave),
                              recordNamesToDelete = std::move(recordNamesToDelete), policy,
                              completion = std::move(completion)]() mutable {
        completion(database.modify(recordsToSave, recordNamesToDelete, policy));
    });
}

CloudContainer CloudContainer::withIdentifier(const QString& identifier)
{
    return CloudContainer(identifier);
}

QString CloudContainer::folder() const
{
    if (m_identifier.isEmpty() || m_identifier == QLatin1String(".") || m_identifier == QLatin1String("..")
        || m_identifier.contains(QLatin1Char('/')))
        return QString();
    const QMResult<QString> root = Container::root();
    if (!root)
        return QString();
    return *root + QStringLiteral("/CloudKit/") + m_identifier;
}

CloudDatabase CloudContainer::database(const QString& fileName) const
{
    const QString directory = folder();
    return CloudDatabase(directory.isEmpty() ? QString() : directory + QLatin1Char('/') + fileName);
}

CloudDatabase CloudContainer::privateDatabase() const
{
    return database(QStringLiteral("private.json"));
}

CloudDatabase CloudContainer::publicDatabase() const
{
    return database(QStringLiteral("public.json"));
}

QMResult<QString> CloudContainer::currentUserRecordName() const
{
    const QString directory = folder();
    if (directory.isEmpty())
        return invalidDatabase();
    const QString path = directory + QStringLiteral("/user.json");
    // Under the lock so two processes asking at once agree on one name.
    QMResult<FileLock> lock = lockDatabase(path, LockMode::Exclusive);
    if (!lock)
        return lock.error();
    if (QFileInfo::exists(path)) {
        QMResult<QByteArray> bytes = AtomicFile::read(path);
        if (!bytes)
            return withUnderlying(
                cloudError(CloudErrorInternal, QStringLiteral("The cloud user cannot be read.")), bytes.error());
        const nlohmann::json json = nlohmann::json::parse(bytes->cbegin(), bytes->cend(), nullptr, false);
        const QString name = json.is_object() ? textMember(json, "userRecordName") : QString();
        if (name.isEmpty())
            return cloudError(CloudErrorInternal, QStringLiteral("The cloud user file is damaged."));
        return name;
    }
    const QString name = QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128);
    const nlohmann::json json = { { "userRecordName", name.toStdString() } };
    if (QMStatus written = AtomicFile::write(path, QByteArray::fromStdString(json.dump()), 0600); !written)
        return withUnderlying(
            cloudError(CloudErrorInternal, QStringLiteral("The cloud user cannot be written.")), written.error());
    return name;
}

} // namespace platform
