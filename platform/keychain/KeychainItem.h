#pragma once
// The values of the keychain: generic-password items, the queries that select
// them, and the errors every keychain operation reports.
//
// An item is identified by its service, account, access group,
// synchronizable flag and legacy flag: two items may share service and
// account when they differ in group or flags (for example one synchronizable
// copy and one that stays on the device). The legacy flag marks items of the
// older keychain the system once wrote to; both kinds live in one store.
// Synchronizable and accessibility are recorded, not acted on: nothing leaves
// this device and every item is readable while the user's session runs.

#include "platform_keychain_export.h"
#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace platform {

enum KeychainErrorCode : int;
inline const QMErrorDomainOf<KeychainErrorCode> KeychainErrorDomain = QStringLiteral("platform.Keychain");

// Codes of KeychainErrorDomain. "Not found" is never reported for a store
// that could not be read: that is KeychainErrorUnavailable.
enum KeychainErrorCode : int {
    KeychainErrorParameter = -50, // a required attribute is missing
    KeychainErrorUnavailable = -25291, // the store cannot be read or written
    KeychainErrorDuplicateItem = -25299, // an item with the same identity exists
    KeychainErrorItemNotFound = -25300, // no item matches
};

// When the item's data may be read. The file store records the class so it
// survives a move to a backend that enforces it; it enforces none itself.
enum class KeychainAccessibility {
    WhenUnlocked, // the default of an item saved without a class
    AfterFirstUnlock,
    WhenUnlockedThisDeviceOnly,
    AfterFirstUnlockThisDeviceOnly,
};

// Which items a query selects by their synchronizable flag.
enum class KeychainSynchronizable { Any, No, Yes };

struct KeychainItem {
    QString service;
    QString account;
    QString accessGroup; // empty: no group
    bool synchronizable = false;
    bool legacy = false;
    KeychainAccessibility accessibility = KeychainAccessibility::WhenUnlocked;
    QString label;
    QString comment;
    QByteArray data;
    // Set by the store (UTC); ignored on add.
    QDateTime creationDate;
    QDateTime modificationDate;

    bool operator==(const KeychainItem&) const = default;
};

// Selects items. An attribute left unset matches every value; an empty
// service, account or group given explicitly matches only that empty value.
struct PLATFORM_KEYCHAIN_EXPORT KeychainQuery {
    std::optional<QString> service;
    std::optional<QString> account;
    std::optional<QString> accessGroup;
    KeychainSynchronizable synchronizable = KeychainSynchronizable::Any;
    std::optional<bool> legacy; // unset: both kinds

    bool matches(const KeychainItem& item) const;
};

// What update() changes on every matching item; unset fields stay.
struct KeychainItemChanges {
    std::optional<QByteArray> data;
    std::optional<QString> label;
    std::optional<QString> comment;
    std::optional<QString> accessGroup;
    std::optional<bool> synchronizable;
    std::optional<KeychainAccessibility> accessibility;
};

// Applies `changes` to `item` (the dates stay).
PLATFORM_KEYCHAIN_EXPORT void applyKeychainChanges(KeychainItem& item, const KeychainItemChanges& changes);

// Whether two items have the same identity (service, account, group, flags).
PLATFORM_KEYCHAIN_EXPORT bool sameKeychainIdentity(const KeychainItem& a, const KeychainItem& b);

// The query that selects exactly the items of `item`'s identity.
PLATFORM_KEYCHAIN_EXPORT KeychainQuery keychainIdentityQuery(const KeychainItem& item);

// Whether two of `items` have the same identity.
PLATFORM_KEYCHAIN_EXPORT bool hasDuplicateKeychainIdentities(const std::vector<KeychainItem>& items);

// An error of KeychainErrorDomain with a fixed description for `code`, and
// `underlying` (when given) as its underlying error.
PLATFORM_KEYCHAIN_EXPORT QMError keychainError(
    KeychainErrorCode code, const std::optional<QMError>& underlying = std::nullopt);

// The stable names of accessibility classes used in stored files.
PLATFORM_KEYCHAIN_EXPORT QString keychainAccessibilityName(KeychainAccessibility accessibility);
PLATFORM_KEYCHAIN_EXPORT std::optional<KeychainAccessibility> keychainAccessibilityFromName(const QString& name);

} // namespace platform
