// Keychain queries matching items by service, account, access group and flags, and the keychain's
// error texts.
#include "platform/keychain/KeychainItem.h"

#include <array>
#include <utility>

namespace platform {

namespace {

// Decides which items a query selects, when two items count as the same one, and how changes and
// errors are expressed. Identity rests on five fields, and sameKeychainIdentity(),
// keychainIdentityQuery() and KeychainQuery::matches() must agree on them, so a new identity field
// has to be added to all three. The name table serves both directions of the accessibility
// conversion, and its names are written into stored files, so changing one makes existing stores
// unreadable.
const std::array<std::pair<KeychainAccessibility, const char*>, 4> kAccessibilityNames { {
    { KeychainAccessibility::WhenUnlocked, "whenUnlocked" },
    { KeychainAccessibility::AfterFirstUnlock, "afterFirstUnlock" },
    { KeychainAccessibility::WhenUnlockedThisDeviceOnly, "whenUnlockedThisDeviceOnly" },
    { KeychainAccessibility::AfterFirstUnlockThisDeviceOnly, "afterFirstUnlockThisDeviceOnly" },
} };

QString descriptionFor(KeychainErrorCode code)
{
    switch (code) {
    case KeychainErrorParameter:
        return QStringLiteral("A required keychain attribute is missing.");
    case KeychainErrorUnavailable:
        return QStringLiteral("The keychain is not available.");
    case KeychainErrorDuplicateItem:
        return QStringLiteral("The specified item already exists in the keychain.");
    case KeychainErrorItemNotFound:
        return QStringLiteral("The specified item could not be found in the keychain.");
    }
    // Reached only for a value outside the enumerators, which the type can hold: 7 gives "Keychain
    // error 7."
    return QStringLiteral("Keychain error %1.").arg(int(code));
}

} // namespace

bool KeychainQuery::matches(const KeychainItem& item) const
{
    // Every attribute that is set must agree. A query for service "mail" with synchronizable Yes
    // rejects a "mail" item whose flag is false.
    if (service && *service != item.service)
        return false;
    if (account && *account != item.account)
        return false;
    if (accessGroup && *accessGroup != item.accessGroup)
        return false;
    if (legacy && *legacy != item.legacy)
        return false;
    switch (synchronizable) {
    case KeychainSynchronizable::Any:
        return true;
    case KeychainSynchronizable::No:
        return !item.synchronizable;
    case KeychainSynchronizable::Yes:
        return item.synchronizable;
    }
    return false;
}

bool sameKeychainIdentity(const KeychainItem& a, const KeychainItem& b)
{
    return a.service == b.service && a.account == b.account && a.accessGroup == b.accessGroup
        && a.synchronizable == b.synchronizable && a.legacy == b.legacy;
}

KeychainQuery keychainIdentityQuery(const KeychainItem& item)
{
    KeychainQuery query;
    query.service = item.service;
    query.account = item.account;
    query.accessGroup = item.accessGroup;
    query.synchronizable = item.synchronizable ? KeychainSynchronizable::Yes : KeychainSynchronizable::No;
    query.legacy = item.legacy;
    return query;
}

bool hasDuplicateKeychainIdentities(const std::vector<KeychainItem>& items)
{
    // Compares each pair once, so the cost grows with the square of the list: 4 items take up to 6
    // comparisons.
    for (std::size_t i = 0; i < items.size(); ++i) {
        for (std::size_t j = i + 1; j < items.size(); ++j) {
            if (sameKeychainIdentity(items[i], items[j]))
                return true;
        }
    }
    return false;
}

// Access group and synchronizable belong to the identity, so the caller must check for duplicates
// afterwards. A field set to an empty value clears the item's value.
void applyKeychainChanges(KeychainItem& item, const KeychainItemChanges& changes)
{
    if (changes.data)
        item.data = *changes.data;
    if (changes.label)
        item.label = *changes.label;
    if (changes.comment)
        item.comment = *changes.comment;
    if (changes.accessGroup)
        item.accessGroup = *changes.accessGroup;
    if (changes.synchronizable)
        item.synchronizable = *changes.synchronizable;
    if (changes.accessibility)
        item.accessibility = *changes.accessibility;
}

QMError keychainError(KeychainErrorCode code, const std::optional<QMError>& underlying)
{
    QMError error = QMError::withDescription(KeychainErrorDomain, code, descriptionFor(code));
    if (underlying)
        error.setUnderlyingError(*underlying);
    return error;
}

QString keychainAccessibilityName(KeychainAccessibility accessibility)
{
    for (const auto& [value, name] : kAccessibilityNames) {
        if (value == accessibility)
            return QString::fromLatin1(name);
    }
    // A value missing from the table is written as "whenUnlocked", so the stored name can still be
    // read back.
    return QString::fromLatin1(kAccessibilityNames.front().second);
}

// The match is exact, including case. An unknown name gives no value, not the default, and the
// file store then rejects the list holding it.
std::optional<KeychainAccessibility> keychainAccessibilityFromName(const QString& name)
{
    for (const auto& [value, text] : kAccessibilityNames) {
        if (name == QLatin1String(text))
            return value;
    }
    return std::nullopt;
}

} // namespace platform
