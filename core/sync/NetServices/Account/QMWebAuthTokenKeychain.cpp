// The session token in the keychain: its query, saving over older tokens, reading and deleting
// saved tokens.
#include "core/sync/NetServices/Account/QMWebAuthTokenKeychain.h"

#include "core/foundation/BuildAndDevice/QMKeychain.h"
#include "core/sync/Encryption/Keychain/QMKeychainManager.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Localization/QMLocalizedString.h"

namespace {

std::optional<QString> emailFrom(const std::optional<QString>& comment, const std::optional<QString>& label)
{
    if (comment && comment->contains(u'@'))
        return comment;
    if (label && label->contains(u'@'))
        return label;
    return std::nullopt;
}

std::optional<QString> nonEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

} // namespace

WardlockQuery QMWebAuthTokenKeychain::query(const QString& serviceName, const QString& accessGroup)
{
    Q_ASSERT_X(!serviceName.isEmpty(), "QMWebAuthTokenKeychain", "Invalid parameter not satisfying: serviceName");
    WardlockQuery query;
    query.setService(serviceName);
    query.setAccessGroup(nonEmpty(accessGroup));
    return query;
}

QMStatus QMWebAuthTokenKeychain::save(
    const QMWebAuthToken& token, const QString& serviceName, const QString& accessGroup)
{
    WardlockQuery item = query(serviceName, accessGroup);
    item.setAccount(token.userID);
    item.setPassword(token.token);
    item.setLabel(QMCoreLocalizedString(QStringLiteral("%@ Token"),
        QStringLiteral("Label for keychain, with service name. Example1: 'Quillmark Token'   Example2: 'Quillmark - "
                       "Notes Token'"))
                      .replace(QStringLiteral("%@"), serviceName));
    if (token.email && !token.email->isEmpty())
        item.setComment(*token.email);
    item.setAccessibilityType(platform::KeychainAccessibility::AfterFirstUnlock);
    const QMStatus saved = item.save();
    if (!saved)
        return saved;

    // Only the account just signed in keeps a token under this service.
    const QMResult<QList<QMWebAuthToken>> savedTokens = allSavedTokens(serviceName, accessGroup);
    if (savedTokens) {
        for (const QMWebAuthToken& other : *savedTokens) {
            if (other == token)
                continue;
            if (const QMStatus removed = remove(other, serviceName, accessGroup); !removed)
                QMLogError("Error deleting token from keychain - %@", removed.error().description());
        }
    }
    return saved;
}

QMStatus QMWebAuthTokenKeychain::remove(
    const QMWebAuthToken& token, const QString& serviceName, const QString& accessGroup)
{
    WardlockQuery item = query(serviceName, accessGroup);
    item.setAccount(token.userID);
    item.setPassword(token.token);
    const QMStatus removed = QMKeychainManager::deleteItem(item);
    if (!removed && removed.error().code() == platform::KeychainErrorItemNotFound)
        return {};
    return removed;
}

std::optional<QMWebAuthToken> QMWebAuthTokenKeychain::tokenWithKeychainItem(
    const platform::KeychainItem& item, const QString& serviceName, const QString& accessGroup)
{
    WardlockQuery itemQuery = query(serviceName, accessGroup);
    itemQuery.setAccount(item.account);
    itemQuery.setLabel(nonEmpty(item.label));
    itemQuery.setComment(nonEmpty(item.comment));
    const QMResult<QString> text = QMKeychainManager::fetchItem(itemQuery);
    if (!text) {
        QMLogWarn("Unable to read from keychain: %@", text.error().description());
        return std::nullopt;
    }
    if (text->isEmpty()) {
        QMLogWarn("Unable to read from keychain because password field was blank.");
        return std::nullopt;
    }
    return QMWebAuthToken { item.account, *text, emailFrom(itemQuery.comment(), itemQuery.label()) };
}

QMResult<QList<QMWebAuthToken>> QMWebAuthTokenKeychain::allSavedTokens(
    const QString& serviceName, const QString& accessGroup)
{
    const QMResult<std::vector<platform::KeychainItem>> items
        = QMKeychainManager::fetchAll(query(serviceName, accessGroup));
    if (!items)
        return items.error();
    QList<QMWebAuthToken> tokens;
    for (const platform::KeychainItem& item : *items) {
        if (std::optional<QMWebAuthToken> token = tokenWithKeychainItem(item, serviceName, accessGroup))
            tokens.append(std::move(*token));
    }
    return tokens;
}

QMResult<std::optional<QMWebAuthToken>> QMWebAuthTokenKeychain::savedToken(
    const QString& serviceName, const QString& accessGroup)
{
    const QMResult<QList<QMWebAuthToken>> tokens = allSavedTokens(serviceName, accessGroup);
    if (!tokens)
        return tokens.error();
    if (tokens->isEmpty())
        return std::optional<QMWebAuthToken>();
    return std::optional(tokens->first());
}

QMStatus QMWebAuthTokenKeychain::deleteSavedTokens(const QString& serviceName, const QString& accessGroup)
{
    const QMResult<QList<QMWebAuthToken>> tokens = allSavedTokens(serviceName, accessGroup);
    if (!tokens) {
        if (tokens.error().is(QMKeychainErrorDomain, QMKeychainErrorItemNotFound))
            return {};
        return tokens.error();
    }
    for (const QMWebAuthToken& token : *tokens) {
        if (const QMStatus removed = remove(token, serviceName, accessGroup); !removed)
            return removed;
    }
    return {};
}
