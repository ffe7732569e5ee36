#pragma once
// The cloud database of the user's account: named records of a type, each a
// set of fields, in a zone of a container's private database.
//
// Our stand-in keeps one database in one JSON file of the container
// (<root>/CloudKit/<container identifier>/<database>.json, mode 0600, its
// directories 0700), read and written whole under an advisory lock
// ("<file>.lock"), so every process of the user sees the same records.
// There is no server and no other device. A missing file is an empty
// database; a file that cannot be read or parsed is CloudErrorInternal, and
// such a file is never overwritten.
//
// Every operation may be called from any thread. The asynchronous forms run
// the operation on the callback queue (a global queue, never the main queue)
// and call the completion there.

#include "platform_cloudkit_export.h"
#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

enum CloudErrorCode : int;
inline const QMErrorDomainOf<CloudErrorCode> CloudErrorDomain = QStringLiteral("platform.CloudError");
enum CloudErrorCode : int {
    // The database cannot be read or written (damaged file, no container).
    CloudErrorInternal = 1,
    // Some records of a modification failed; their errors are in
    // CloudModifyOutcome::perRecordErrors.
    CloudErrorPartialFailure = 2,
    // No record of that name.
    CloudErrorUnknownItem = 11,
    // A record or argument the database cannot take (no name, no type, a
    // field value it cannot store).
    CloudErrorInvalidArguments = 12,
    // A save under CloudSavePolicy::IfServerRecordUnchanged of a record whose
    // stored copy changed since it was fetched (or that exists already when
    // the saved record was never fetched).
    CloudErrorServerRecordChanged = 14,
};

inline const QString CloudDefaultZoneName = QStringLiteral("_defaultZone");

// One record. Field values are QByteArray, QString, qint64, double or bool.
struct CloudRecord {
    QString recordType;
    QString recordName;
    QString zoneName = CloudDefaultZoneName;
    QVariantMap fields;
    // Set by the database on every save; empty on a record never saved.
    QString changeTag;
};

enum class CloudSavePolicy {
    // The default: a save fails with CloudErrorServerRecordChanged unless the
    // record carries the change tag of the stored copy (none for a new one).
    IfServerRecordUnchanged,
    // The saved record replaces the stored one whatever it is.
    AllKeys,
};

struct CloudModifyOutcome {
    // None on full success; CloudErrorPartialFailure when records failed;
    // CloudErrorInternal when the database could not be used at all.
    std::optional<QMError> error;
    // Record name and error of each failed record, in request order.
    std::vector<std::pair<QString, QMError>> perRecordErrors;
    // The records as stored, with their new change tags.
    std::vector<CloudRecord> savedRecords;
    QStringList deletedRecordNames;
};

class PLATFORM_CLOUDKIT_EXPORT CloudDatabase {
public:
    explicit CloudDatabase(QString storePath);

    const QString& storePath() const { return m_storePath; }

    // The record of that name in the zone; CloudErrorUnknownItem when none.
    QMResult<CloudRecord> fetch(const QString& recordName, const QString& zoneName = CloudDefaultZoneName) const;
    // Every record of `recordType` in the zone, in the order first saved.
    QMResult<std::vector<CloudRecord>> query(
        const QString& recordType, const QString& zoneName = CloudDefaultZoneName) const;
    // Saves and deletes in one change of the file: records that fail are
    // left out, the others are applied. Deleting a record that is not there
    // fails that record with CloudErrorUnknownItem.
    CloudModifyOutcome modify(const std::vector<CloudRecord>& recordsToSave, const QStringList& recordNamesToDelete,
        CloudSavePolicy policy = CloudSavePolicy::IfServerRecordUnchanged,
        const QString& zoneName = CloudDefaultZoneName);

    void fetchRecord(const QString& recordName, std::function<void(QMResult<CloudRecord>)> completion) const;
    void performQuery(
        const QString& recordType, std::function<void(QMResult<std::vector<CloudRecord>>)> completion) const;
    void modifyRecords(std::vector<CloudRecord> recordsToSave, QStringList recordNamesToDelete, CloudSavePolicy policy,
        std::function<void(CloudModifyOutcome)> completion);

private:
    QString m_storePath;
};

// A container of the user's account, by identifier.
class PLATFORM_CLOUDKIT_EXPORT CloudContainer {
public:
    // `identifier` names a folder: empty, ".", ".." or anything with "/" is
    // refused: its databases then fail with CloudErrorInvalidArguments, as
    // they do when the container root cannot be had.
    static CloudContainer withIdentifier(const QString& identifier);

    const QString& identifier() const { return m_identifier; }
    // The private database: <root>/CloudKit/<identifier>/private.json.
    CloudDatabase privateDatabase() const;
    // The public database: <root>/CloudKit/<identifier>/public.json, same
    // rules as the private one.
    CloudDatabase publicDatabase() const;

    // The record name of this machine's user of the container: "_" and 32
    // lower-case hexadecimal digits, made once from the system's random
    // source and kept in <root>/CloudKit/<identifier>/user.json (0600), so
    // every process sees the same name. CloudErrorInvalidArguments for an
    // unusable identifier, CloudErrorInternal when the file cannot be read
    // or written (a damaged file is never replaced).
    QMResult<QString> currentUserRecordName() const;

private:
    CloudDatabase database(const QString& fileName) const;
    QString folder() const; // empty when unusable

    explicit CloudContainer(QString identifier)
        : m_identifier(std::move(identifier))
    {
    }
    QString m_identifier;
};

} // namespace platform
