// Keychain reads and writes of secrets, falling back to the legacy keychain and copying items to
// the modern one.
#include "core/sync/Encryption/Keychain/QMKeychainManager.h"
#include "core/foundation/Text/QMStrictUTF8.h"

#include "core/foundation/BuildAndDevice/QMKeychain.h"
#include "core/foundation/Logging/QMLog.h"

#include "platform/keychain/KeychainItem.h"

namespace {

// Builds the errors callers of the manager see. The underlying error, when given, keeps the
// keychain status that the general code hides.
QMError keychainManagerError(QMKeychainError code, const std::optional<QMError>& underlying = std::nullopt)
{
    QString description;
    switch (code) {
    case QMKeychainErrorItemNotFound:
        description = QStringLiteral("The keychain item could not be found.");
        break;
    case QMKeychainErrorEmptyResult:
        description = QStringLiteral("The keychain returned no data.");
        break;
    case QMKeychainErrorUnavailable:
        description = QStringLiteral("The keychain could not be read.");
        break;
    }
    QMError error = QMError::withDescription(QMKeychainErrorDomain, code, description);
    if (underlying)
        error.setUnderlyingError(*underlying);
    return error;
}

// Whether a failed read says nothing about the item's existence.
bool isKeychainReadUnavailable(const QMError& error)
{
    // An empty result means the keychain answered, so it counts as nothing found. For query errors
    // only the missing-item status counts so: -25300 gives false, while -25291 or the
    // bad-arguments code -1001 gives true. Errors of other domains are taken as unavailable, the
    // cautious answer.
    if (error.is(QMKeychainErrorDomain, QMKeychainErrorEmptyResult))
        return false;
    if (error.domain() == WardlockErrorDomain)
        return error.code() != platform::KeychainErrorItemNotFound;
    return true;
}

// Takes the query by value because fetch() stores the data in the query it runs on, and the
// caller's must stay unchanged. An item with empty data is turned into an error, so the caller
// goes on to the legacy keychain.
QMResult<QByteArray> readKeychainItemData(WardlockQuery query)
{
    if (QMStatus fetched = query.fetch(); !fetched)
        return fetched.error();
    if (!query.passwordData() || query.passwordData()->isEmpty())
        return keychainManagerError(QMKeychainErrorEmptyResult);
    return *query.passwordData();
}

QMResult<std::vector<platform::KeychainItem>> readAllKeychainItems(const WardlockQuery& query)
{
    QMResult<std::vector<platform::KeychainItem>> items = query.fetchAll();
    if (!items)
        return items.error();
    // Makes an empty list a failure, so that fetchAll falls back to the legacy keychain and
    // callers may use the first element unchecked.
    if (items->empty())
        return keychainManagerError(QMKeychainErrorEmptyResult);
    return items;
}

WardlockQuery withModernKeychain(const WardlockQuery& query, bool modern)
{
    WardlockQuery copy = query;
    copy.setUseModernKeychain(modern);
    return copy;
}

// The failure of a read that found nothing in either keychain.
QMError keychainReadFailure(const QMError& modern, const QMError& legacy)
{
    // Unavailable wins over not found, with the modern keychain's error preferred. For example,
    // -25300 from the modern and -25291 from the legacy one gives QMKeychainErrorUnavailable with
    // the legacy error underneath; two times -25300 gives QMKeychainErrorItemNotFound.
    if (isKeychainReadUnavailable(modern))
        return keychainManagerError(QMKeychainErrorUnavailable, modern);
    if (isKeychainReadUnavailable(legacy))
        return keychainManagerError(QMKeychainErrorUnavailable, legacy);
    return keychainManagerError(QMKeychainErrorItemNotFound);
}

// Writes the copy with the label, comment and accessibility of the query passed in. A failed save
// is only logged: the caller already has the data, and as the legacy item stays, a later read can
// try the copy again.
void saveMigratedItem(const WardlockQuery& query, const QByteArray& data)
{
    WardlockQuery modern = withModernKeychain(query, true);
    modern.setPasswordData(data);
    if (QMStatus saved = modern.save(); !saved)
        QMLogError("[Keychain] Failure saving new Keychain Item: %@", saved.error().description());
}

// Carries an item's attributes over to a query, so that the copy keeps its label, comment and
// accessibility. The data is left out because listed items come without it.
WardlockQuery queryFromAttributes(const platform::KeychainItem& item)
{
    WardlockQuery query;
    query.setAccount(item.account);
    query.setLabel(item.label);
    query.setComment(item.comment);
    query.setService(item.service);
    query.setAccessGroup(item.accessGroup);
    query.setAccessibilityType(item.accessibility);
    return query;
}

} // namespace

QMResult<QByteArray> QMKeychainManager::fetchItemData(const WardlockQuery& query)
{
    const QMResult<QByteArray> modern = readKeychainItemData(query);
    if (modern)
        return modern;
    QMLogInfo("[Keychain] Error Fetching Item: %@", modern.error().description());

    // Any failure of the first read leads here, an unavailable keychain included. The first error
    // is kept, since keychainReadFailure needs both to tell a missing item from an unreadable one.
    const QMResult<QByteArray> legacy = readKeychainItemData(withModernKeychain(query, false));
    if (!legacy) {
        QMLogInfo("[Keychain] Error when trying to access Legacy Keychain: %@", legacy.error().description());
        return keychainReadFailure(modern.error(), legacy.error());
    }
    saveMigratedItem(query, *legacy);
    return legacy;
}

QMResult<QString> QMKeychainManager::fetchItem(const WardlockQuery& query)
{
    const QMResult<QByteArray> data = fetchItemData(query);
    if (!data)
        return data.error();
    std::optional<QString> text = QMStrictUTF8Text(*data);
    if (!text)
        return keychainManagerError(QMKeychainErrorItemNotFound);
    return *text;
}

QMResult<std::vector<platform::KeychainItem>> QMKeychainManager::fetchAll(const WardlockQuery& query)
{
    // One match here ends the search: the two keychains' lists are never merged, and legacy items
    // are then neither returned nor copied.
    const QMResult<std::vector<platform::KeychainItem>> modern = readAllKeychainItems(query);
    if (modern)
        return modern;
    QMLogInfo("[Keychain] Unable to Fetch All Items: %@ - %@", modern.error().description(), query.debugDescription());

    const QMResult<std::vector<platform::KeychainItem>> legacy = readAllKeychainItems(withModernKeychain(query, false));
    if (!legacy) {
        QMLogInfo("[Keychain] Unable to Fetch All Items in Legacy Keychain: %@ - %@", legacy.error().description(),
            query.debugDescription());
        return keychainReadFailure(modern.error(), legacy.error());
    }
    // Listing gives attributes only, so each item's data is read one by one before it can be
    // copied.
    for (const platform::KeychainItem& item : *legacy) {
        WardlockQuery itemQuery = queryFromAttributes(item);
        itemQuery.setUseModernKeychain(false);
        // The copy goes into the application's own group whatever group the legacy item names. The
        // legacy read below is unaffected, because query() ignores the group for that keychain.
        itemQuery.setAccessGroup(QMKeychain::accessGroup());
        const QMResult<QByteArray> data = readKeychainItemData(itemQuery);
        if (!data) {
            QMLogError("[Keychain] Error Copying Item: %@", data.error().description());
            // One unreadable item does not stop the others from being copied, and it still appears
            // in the returned list.
            continue;
        }
        saveMigratedItem(itemQuery, *data);
    }
    return legacy;
}

QMStatus QMKeychainManager::deleteItem(const WardlockQuery& query)
{
    // Items are written to the modern keychain and may linger in the legacy
    // one: deleting from both is what callers expect of "delete".
    const QMStatus legacy = withModernKeychain(query, false).deleteItem();
    // Both deletions run before either result is looked at, so a failure in the legacy keychain
    // does not keep the modern item alive.
    const QMStatus modern = withModernKeychain(query, true).deleteItem();
    // An unreadable keychain outweighs a success in the other, because the item may still be
    // there. A missing item in one of them is no failure if the other deletion succeeded.
    for (const QMStatus* status : { &legacy, &modern }) {
        if (!*status && isKeychainReadUnavailable(status->error()))
            return *status;
    }
    if (legacy || modern)
        return {};
    return modern;
}
