#pragma once
// The saved session token of the signed-in account: one generic-password
// item per service (account = user ID, data = the token text, comment = the
// e-mail, label "<service> Token"), readable after first unlock. Saving a
// token deletes every other token saved under the same service, so a
// service holds at most one account's token.
//
// All calls are synchronous on the caller's thread. A keychain that cannot
// be read fails with QMKeychainErrorUnavailable; a service without items
// fails listing with QMKeychainErrorItemNotFound.

#include "qmcoresync_export.h"
#include "core/sync/Encryption/Keychain/QMKeychainQuery.h"
#include "core/sync/WebClient/QMWebSession.h"

#include "platform/foundation/QMError.h"

#include <QList>
#include <QString>

#include <optional>

class QMCORESYNC_EXPORT QMWebAuthTokenKeychain {
public:
    QMWebAuthTokenKeychain() = delete;

    static QMStatus save(const QMWebAuthToken& token, const QString& serviceName, const QString& accessGroup);
    // Deletes this token's item; a missing item counts as deleted.
    static QMStatus remove(const QMWebAuthToken& token, const QString& serviceName, const QString& accessGroup);

    // The first saved token of the service; none when there is none.
    static QMResult<std::optional<QMWebAuthToken>> savedToken(const QString& serviceName, const QString& accessGroup);
    // Every saved token of the service in the keychain's order; items that
    // give no token are skipped.
    static QMResult<QList<QMWebAuthToken>> allSavedTokens(const QString& serviceName, const QString& accessGroup);
    // Deletes every saved token of the service; none saved is success. The
    // first failure ends it.
    static QMStatus deleteSavedTokens(const QString& serviceName, const QString& accessGroup);

    // The token of one listed item; none when its data cannot be read or is
    // empty (both logged).
    static std::optional<QMWebAuthToken> tokenWithKeychainItem(
        const platform::KeychainItem& item, const QString& serviceName, const QString& accessGroup);
    static WardlockQuery query(const QString& serviceName, const QString& accessGroup);
};
