// The record-sync view of local entities: the predicates the syncer uses to find the objects to
// send.
#include "core/model/SyncRecords/RecordSync/QMSyncable.h"

#include "platform/objectstore/predicate/Expression.h"

#include <atomic>

using platform::Expression;
using platform::Predicate;

namespace {

// The flag is built on the first call, so it is ready even for code that runs during static
// initialisation. Being atomic, it can be read and set from several threads without a lock.
std::atomic<bool>& syncSettingsDownloadOverride()
{
    static std::atomic<bool> value { true };
    return value;
}

} // namespace

bool QMSyncableBinding<QMSyncSettings>::overrideIsSyncDownloadAvailable()
{
    return syncSettingsDownloadOverride().load();
}

void QMSyncableBinding<QMSyncSettings>::setOverrideIsSyncDownloadAvailable(bool value)
{
    syncSettingsDownloadOverride().store(value);
}

// QMSyncableItemsNeedingUpload joins these conditions to the date predicate with "and", so a
// template must pass both to be uploaded.
std::optional<Predicate> QMSyncableBinding<QMTemplate>::uploadConditions()
{
    return Predicate::andPredicate({ Expression::keyPath(QStringLiteral("isSuggested")).equalTo(false),
        Expression::keyPath(QStringLiteral("isPlaceholder")).equalTo(false) });
}

std::optional<Predicate> QMSyncableBinding<QMVisit>::uploadConditions()
{
    return Predicate::andPredicate({ Expression::keyPath(QStringLiteral("arrivalDate")).notEqualTo(nullptr),
        Expression::keyPath(QStringLiteral("departureDate")).notEqualTo(nullptr) });
}

// With an acknowledged date of 10:00, an edit at 10:05 matches and one at exactly 10:00 does not.
// The null clause picks up objects the server has never acknowledged, including those with no
// remote record at all.
Predicate QMSyncableDatePredicate(const QString& userEditDateKeyPath)
{
    const QString acknowledged = QStringLiteral("remoteRecord.lastKnownUserEditDate");
    return Predicate::orPredicate(
        { Expression::keyPath(userEditDateKeyPath).greaterThan(Expression::keyPath(acknowledged)),
            Expression::keyPath(acknowledged).equalTo(nullptr) });
}

std::optional<QDateTime> QMSyncableUserEditDate(platform::ManagedObject& object, const QString& userEditDateKeyPath)
{
    const QVariant value = object.valueForKey(userEditDateKeyPath);
    // The exact type is checked because toDateTime() would also convert a string that looks like a
    // date.
    if (value.metaType() != QMetaType::fromType<QDateTime>())
        return std::nullopt;
    const QDateTime date = value.toDateTime();
    // A variant can hold a QDateTime that is itself null or invalid, which the type check lets
    // through.
    if (!date.isValid())
        return std::nullopt;
    return date;
}
