#pragma once
// The record-sync view of a local entity: its record identifier and its
// remote record. QMSyncableBinding<T> says how an entity class supplies
// them; QMDevice, QMNamedRegion, QMSyncSettings and QMTemplate bind them to
// their stored `uuid` attribute and `remoteRecord` relationship.

#include <QString>

#include <concepts>
#include <optional>

class QMDevice;
class QMNamedRegion;
class QMRemoteRecord;
class QMSyncSettings;
class QMTemplate;

template <class T>
struct QMSyncableBinding;

// The stored `uuid` (absent when not stored; writing nothing clears it) and
// the stored `remoteRecord` relationship, read and written directly.
template <class T>
struct QMStoredSyncableBinding {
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
};

template <> struct QMSyncableBinding<QMDevice> : QMStoredSyncableBinding<QMDevice> {};
template <> struct QMSyncableBinding<QMNamedRegion> : QMStoredSyncableBinding<QMNamedRegion> {};
template <> struct QMSyncableBinding<QMSyncSettings> : QMStoredSyncableBinding<QMSyncSettings> {};
template <> struct QMSyncableBinding<QMTemplate> : QMStoredSyncableBinding<QMTemplate> {};

template <class T>
concept QMSyncable = requires(T& object, const std::optional<QString>& uuid, QMRemoteRecord* record) {
    { QMSyncableBinding<T>::uuid(object) } -> std::same_as<std::optional<QString>>;
    QMSyncableBinding<T>::setUuid(object, uuid);
    { QMSyncableBinding<T>::remoteRecord(object) } -> std::same_as<QMRemoteRecord*>;
    QMSyncableBinding<T>::setRemoteRecord(object, record);
};
