#pragma once
// The record-sync view of a local entity. QMSyncableBinding<T> says, for
// each of the five synced classes, what the record syncer and the envelope
// (QMWebRecord.h) need: the content type that carries the object, its
// client identifier (`uuid`), its remote record, the attribute holding its
// user edit date, the fixed name of a singleton record, whether the kind
// keeps syncing while the user has opted out, and which objects still have
// to be uploaded. No current kind has a parent record.
//
// | class          | content            | edit date          | record name    | opted-out sync |
// | QMSyncSettings | QMWebSyncSettings  | "userEditDate"     | "syncSettings" | yes (settable) |
// | QMNamedRegion  | QMWebNamedRegion   | "userEditDate"     | none           | no             |
// | QMDevice       | QMWebVisitDevice   | "userModifiedDate" | none           | no             |
// | QMVisit        | QMWebVisit         | "userModifiedDate" | none           | no             |
// | QMTemplate     | QMWebTemplate      | "userModifiedDate" | none           | no             |
//
// Lookups run on the queue of the context they are given; failed fetches
// give an empty list or no object, without a log line.

#include "qmcoremodel_export.h"
#include "core/model/SyncRecords/RecordSync/QMRecordFetching.h"

#include "platform/objectstore/context/FetchRequest.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/predicate/Predicate.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <concepts>
#include <optional>

class QMDevice;
class QMNamedRegion;
class QMRemoteRecord;
class QMSyncSettings;
class QMTemplate;
class QMVisit;
struct QMWebNamedRegion;
struct QMWebSyncSettings;
struct QMWebTemplate;
struct QMWebVisit;
struct QMWebVisitDevice;

template <class T> struct QMSyncableBinding;

// The stored `uuid` (absent when not stored; writing nothing clears it) and
// the stored `remoteRecord` relationship, read and written directly; no
// record name, no parent, no opt-out exemption, no narrowing of the upload
// query.
template <class T> struct QMStoredSyncableBinding {
    static std::optional<QString> uuid(T& object)
    {
        const QString stored = object.uuid();
        if (stored.isNull())
            return std::nullopt;
        return stored;
    }
    static void setUuid(T& object, const std::optional<QString>& uuid) { object.setUuid(uuid.value_or(QString())); }
    static QMRemoteRecord* remoteRecord(T& object) { return object.remoteRecord(); }
    static void setRemoteRecord(T& object, QMRemoteRecord* record) { object.setRemoteRecord(record); }
    static std::optional<QString> syncedRecordName(T&) { return std::nullopt; }
    static std::optional<QString> parentID(T&) { return std::nullopt; }
    static bool overrideIsSyncDownloadAvailable() { return false; }
    // Conditions of the class's own that narrow the standard upload query.
    static std::optional<platform::Predicate> uploadConditions() { return std::nullopt; }
};

template <> struct QMSyncableBinding<QMDevice> : QMStoredSyncableBinding<QMDevice> {
    using WebContentType = QMWebVisitDevice;
    static QString userEditDateKeyPath() { return QStringLiteral("userModifiedDate"); }
};

template <> struct QMSyncableBinding<QMNamedRegion> : QMStoredSyncableBinding<QMNamedRegion> {
    using WebContentType = QMWebNamedRegion;
    static QString userEditDateKeyPath() { return QStringLiteral("userEditDate"); }
};

template <> struct QMCOREMODEL_EXPORT QMSyncableBinding<QMSyncSettings> : QMStoredSyncableBinding<QMSyncSettings> {
    using WebContentType = QMWebSyncSettings;
    static QString userEditDateKeyPath() { return QStringLiteral("userEditDate"); }
    static std::optional<QString> syncedRecordName(QMSyncSettings&) { return QStringLiteral("syncSettings"); }
    // True from the start, so the opt-out choice itself reaches the other
    // devices; settable for tests.
    static bool overrideIsSyncDownloadAvailable();
    static void setOverrideIsSyncDownloadAvailable(bool value);
};

template <> struct QMCOREMODEL_EXPORT QMSyncableBinding<QMTemplate> : QMStoredSyncableBinding<QMTemplate> {
    using WebContentType = QMWebTemplate;
    static QString userEditDateKeyPath() { return QStringLiteral("userModifiedDate"); }
    // Neither suggested nor a placeholder.
    static std::optional<platform::Predicate> uploadConditions();
};

template <> struct QMCOREMODEL_EXPORT QMSyncableBinding<QMVisit> : QMStoredSyncableBinding<QMVisit> {
    using WebContentType = QMWebVisit;
    static QString userEditDateKeyPath() { return QStringLiteral("userModifiedDate"); }
    // Arrived and departed: an open visit is not uploaded yet.
    static std::optional<platform::Predicate> uploadConditions();
};

template <class T>
concept QMSyncable = requires(T& object, const std::optional<QString>& uuid, QMRemoteRecord* record)
{
    typename QMSyncableBinding<T>::WebContentType;
    {
        QMSyncableBinding<T>::uuid(object)
        } -> std::same_as<std::optional<QString>>;
    QMSyncableBinding<T>::setUuid(object, uuid);
    {
        QMSyncableBinding<T>::remoteRecord(object)
        } -> std::same_as<QMRemoteRecord*>;
    QMSyncableBinding<T>::setRemoteRecord(object, record);
    {
        QMSyncableBinding<T>::userEditDateKeyPath()
        } -> std::same_as<QString>;
    {
        QMSyncableBinding<T>::syncedRecordName(object)
        } -> std::same_as<std::optional<QString>>;
    {
        QMSyncableBinding<T>::parentID(object)
        } -> std::same_as<std::optional<QString>>;
    {
        QMSyncableBinding<T>::overrideIsSyncDownloadAvailable()
        } -> std::same_as<bool>;
    {
        T::fetchRequest()
        } -> std::same_as<platform::FetchRequest>;
};

// The record syncer's test for local edits the server has not seen: the
// edit date under `userEditDateKeyPath` is later than the remote record's
// lastKnownUserEditDate, or the remote record (if any) has none.
QMCOREMODEL_EXPORT platform::Predicate QMSyncableDatePredicate(const QString& userEditDateKeyPath);

// The stored user edit date of `object`; none when missing or not a date.
QMCOREMODEL_EXPORT std::optional<QDateTime> QMSyncableUserEditDate(
    platform::ManagedObject& object, const QString& userEditDateKeyPath);

// The objects whose local edits the server has not seen yet: the date
// predicate, narrowed by the class's own conditions. No order.
template <QMSyncable T> QList<T*> QMSyncableItemsNeedingUpload(platform::ManagedObjectContext& context)
{
    using Binding = QMSyncableBinding<T>;
    platform::FetchRequest request = T::fetchRequest();
    platform::Predicate predicate = QMSyncableDatePredicate(Binding::userEditDateKeyPath());
    if (std::optional<platform::Predicate> narrowing = Binding::uploadConditions())
        predicate = platform::Predicate::andPredicate({ *narrowing, predicate });
    request.predicate = predicate;
    QMResult<QList<T*>> found = QMFetchRecords<T>(context, request);
    return found ? *found : QList<T*>();
}

// The object whose `uuid` is `identifier` (the first one found when several
// share it); null when none.
template <QMSyncable T> T* QMSyncableItem(const QString& identifier, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = T::fetchRequest();
    request.predicate = platform::Expression::keyPath(QStringLiteral("uuid")).equalTo(identifier);
    request.fetchLimit = 1;
    QMResult<QList<T*>> found = QMFetchRecords<T>(context, request);
    if (!found || found->isEmpty())
        return nullptr;
    return found->first();
}
