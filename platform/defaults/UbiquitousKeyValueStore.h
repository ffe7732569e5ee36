#pragma once
// The local stand-in for the cloud key-value store: one dictionary shared by
// every process of the system on this machine, kept in
// "<preferences dir>/.ubiquitous-kvs.plist" with the same locking, merging and
// change detection as the defaults suites (see DomainFile). There is no
// cross-device sync.
//
// Changes made by ANOTHER process are announced with
// UbiquitousKeyValueStoreDidChangeExternallyNotification (sender: the default
// store), posted on the defaults change thread; this process's own changes
// are not announced. All members are thread-safe.

#include "platform_defaults_export.h"
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace platform {

inline const QString UbiquitousKeyValueStoreDidChangeExternallyNotification
    = QStringLiteral("NSUbiquitousKeyValueStoreDidChangeExternallyNotification");
// User-info keys: the changed keys (QStringList) and the reason (int, one of
// UbiquitousKeyValueStoreChangeReason).
inline const QString UbiquitousKeyValueStoreChangedKeysKey = QStringLiteral("NSUbiquitousKeyValueStoreChangedKeysKey");
inline const QString UbiquitousKeyValueStoreChangeReasonKey
    = QStringLiteral("NSUbiquitousKeyValueStoreChangeReasonKey");

enum UbiquitousKeyValueStoreChangeReason : int {
    UbiquitousKeyValueStoreServerChange = 0, // another process changed values
    UbiquitousKeyValueStoreInitialSyncChange = 1,
    UbiquitousKeyValueStoreQuotaViolationChange = 2,
    UbiquitousKeyValueStoreAccountChange = 3,
};

namespace detail {
class DomainFile;
}

class PLATFORM_DEFAULTS_EXPORT UbiquitousKeyValueStore {
public:
    static UbiquitousKeyValueStore& defaultStore();

    // The stored value or an invalid QVariant.
    QVariant objectForKey(const QString& key) const;
    // An invalid QVariant removes the key; a value a property list cannot hold
    // is refused with a warning.
    void setObjectForKey(const QVariant& value, const QString& key);
    void removeObjectForKey(const QString& key);
    QVariantMap dictionaryRepresentation() const;

    // Writes anything not yet written and reloads the file; false when the
    // file could not be written.
    bool synchronize();

    UbiquitousKeyValueStore(const UbiquitousKeyValueStore&) = delete;
    UbiquitousKeyValueStore& operator=(const UbiquitousKeyValueStore&) = delete;

private:
    UbiquitousKeyValueStore();
    std::shared_ptr<detail::DomainFile> m_file;
};

} // namespace platform
