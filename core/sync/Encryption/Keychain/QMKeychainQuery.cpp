// Generic-password keychain items: their attributes, and saving, finding, listing and deleting
// them.
#include "core/sync/Encryption/Keychain/QMKeychainQuery.h"

#include "platform/keychain/Keychain.h"

#include <QCoreApplication>

#include <mutex>

namespace {

// Guards g_accessibility, which any thread may read or set through QMWardlock.
std::mutex g_accessibilityLock;
std::optional<platform::KeychainAccessibility> g_accessibility;

QMError wardlockBadArguments()
{
    // Looked up in the "Wardlock" table; the key is the text until one exists.
    return QMError::withDescription(WardlockErrorDomain, WardlockErrorBadArguments,
        QCoreApplication::translate("Wardlock", "WardlockErrorBadArguments"));
}

// The store's error as an error of the query, the store's code as status.
QMError wardlockQueryError(const QMError& keychainError)
{
    // The numeric code is passed through unchanged, so callers can test for -25300 in
    // WardlockErrorDomain without unwrapping the underlying error.
    QMError error = QMError::withDescription(
        WardlockErrorDomain, WardlockErrorCode(keychainError.code()), keychainError.localizedDescription());
    error.setUnderlyingError(keychainError);
    return error;
}

} // namespace

// Invalid UTF-8 does not fail here: fromUtf8 puts replacement characters in its place.
// QMKeychainManager::fetchItem is the strict reading, which returns an error for such data.
std::optional<QString> WardlockQuery::password() const
{
    if (!m_passwordData || m_passwordData->isEmpty())
        return std::nullopt;
    return QString::fromUtf8(*m_passwordData);
}

// Only these fields select items. Label, comment, accessibility and data are not searched by;
// save() merely writes them.
platform::KeychainQuery WardlockQuery::query() const
{
    platform::KeychainQuery query;
    query.service = m_service;
    query.account = m_account;
    // The legacy keychain has no access groups: a group selects items of the
    // modern one only (a legacy item is found whatever group it was saved
    // with, so a move into the shared group finds it).
    if (m_useModernKeychain)
        query.accessGroup = m_accessGroup;
    query.legacy = !m_useModernKeychain;
    switch (m_synchronizationMode) {
    case SynchronizationNo:
        query.synchronizable = platform::KeychainSynchronizable::No;
        break;
    case SynchronizationYes:
        query.synchronizable = platform::KeychainSynchronizable::Yes;
        break;
    default:
        query.synchronizable = platform::KeychainSynchronizable::Any;
        break;
    }
    return query;
}

QMStatus WardlockQuery::save() const
{
    // Data must be set but may be empty: an empty array is stored, while a query that never got
    // data is refused before the store is touched.
    if (!m_service || !m_account || !m_passwordData)
        return wardlockBadArguments();
    platform::KeychainItem item;
    item.service = *m_service;
    item.account = *m_account;
    item.accessGroup = m_accessGroup.value_or(QString());
    // Only the explicit Yes mode marks the item. With the default mode the search covers both
    // kinds, so saving can replace a synchronizable item with one that is not.
    item.synchronizable = m_synchronizationMode == SynchronizationYes;
    item.legacy = !m_useModernKeychain;
    item.label = m_label.value_or(QString());
    item.comment = m_comment.value_or(QString());
    item.data = *m_passwordData;
    // The query's own accessibility comes first, then the process-wide one. With neither set, the
    // item keeps the default of platform::KeychainItem.
    if (const auto accessibility = m_accessibilityType ? m_accessibilityType : QMWardlock::accessibilityType())
        item.accessibility = *accessibility;
    if (QMStatus saved = platform::Keychain::shared().replace(query(), item); !saved)
        return wardlockQueryError(saved.error());
    return {};
}

QMStatus WardlockQuery::deleteItem() const
{
    // Both are required so that a half-filled query cannot match, and delete, more than the one
    // account meant.
    if (!m_service || !m_account)
        return wardlockBadArguments();
    if (QMStatus removed = platform::Keychain::shared().remove(query()); !removed)
        return wardlockQueryError(removed.error());
    return {};
}

QMResult<std::vector<platform::KeychainItem>> WardlockQuery::fetchAll() const
{
    QMResult<std::vector<platform::KeychainItem>> items = platform::Keychain::shared().findAll(query());
    if (!items)
        return wardlockQueryError(items.error());
    // Clears the secrets before the list leaves this method; whoever needs the data calls fetch()
    // for that item.
    for (platform::KeychainItem& item : *items)
        item.data.clear();
    return items;
}

QMStatus WardlockQuery::fetch()
{
    if (!m_service || !m_account)
        return wardlockBadArguments();
    const QMResult<platform::KeychainItem> item = platform::Keychain::shared().find(query());
    if (!item)
        return wardlockQueryError(item.error());
    // Reached only on success, so a failed fetch leaves earlier passwordData as it was. An item
    // without content sets an empty array, which password() then reports as none.
    m_passwordData = item->data;
    return {};
}

// Turns a bare status into the same errors the operations return: 0 gives none, -1001 the
// bad-arguments error without an underlying one, and -25300 a query error wrapping the store's.
std::optional<QMError> WardlockQuery::errorWithCode(int status)
{
    if (status == 0)
        return std::nullopt;
    if (status == WardlockErrorBadArguments)
        return wardlockBadArguments();
    return wardlockQueryError(platform::keychainError(platform::KeychainErrorCode(status)));
}

// Used in log lines, so the password data is left out. Account "a" and service "s" give
// "WardlockQuery Account [a] Service [s]".
QString WardlockQuery::debugDescription() const
{
    QString text = QStringLiteral("WardlockQuery");
    if (m_account)
        text += QStringLiteral(" Account [%1]").arg(*m_account);
    if (m_service)
        text += QStringLiteral(" Service [%1]").arg(*m_service);
    if (m_accessGroup)
        text += QStringLiteral(" AccessGroup [%1]").arg(*m_accessGroup);
    return text;
}

// Drops the reason of a failure: a missing item and an unreadable keychain both give none. Callers
// that must tell them apart use passwordForServiceWithError.
std::optional<QString> QMWardlock::passwordForService(const QString& service, const QString& account)
{
    QMResult<QString> password = passwordForServiceWithError(service, account);
    return password ? std::optional<QString>(*password) : std::nullopt;
}

QMResult<QString> QMWardlock::passwordForServiceWithError(const QString& service, const QString& account)
{
    WardlockQuery query;
    query.setService(service);
    query.setAccount(account);
    if (QMStatus fetched = query.fetch(); !fetched)
        return fetched.error();
    // An item that exists with empty data succeeds with an empty string, so only a failed read is
    // an error.
    return query.password().value_or(QString());
}

// A fresh query addresses the modern keychain, so a legacy item of the same name stays;
// QMKeychainManager::deleteItem removes both.
QMStatus QMWardlock::deletePasswordForService(const QString& service, const QString& account)
{
    WardlockQuery query;
    query.setService(service);
    query.setAccount(account);
    return query.deleteItem();
}

QMStatus QMWardlock::setPassword(const QString& password, const QString& service, const QString& account)
{
    WardlockQuery query;
    query.setService(service);
    query.setAccount(account);
    query.setPassword(password);
    return query.save();
}

std::vector<platform::KeychainItem> QMWardlock::accountsForService(const std::optional<QString>& service)
{
    WardlockQuery query;
    query.setService(service);
    QMResult<std::vector<platform::KeychainItem>> items = query.fetchAll();
    // A failed listing also gives an empty list, so an empty result does not prove that the
    // service has no items.
    return items ? std::move(*items) : std::vector<platform::KeychainItem>();
}

// Returns a copy made under the lock, so the caller's value does not change when another thread
// sets a new one.
std::optional<platform::KeychainAccessibility> QMWardlock::accessibilityType()
{
    const std::lock_guard guard(g_accessibilityLock);
    return g_accessibility;
}

// Affects later saves only; items already stored keep their accessibility. Passing none removes
// the default.
void QMWardlock::setAccessibilityType(std::optional<platform::KeychainAccessibility> type)
{
    const std::lock_guard guard(g_accessibilityLock);
    g_accessibility = type;
}
