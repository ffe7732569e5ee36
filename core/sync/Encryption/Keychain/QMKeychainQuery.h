#pragma once
// One generic-password item of the user's keychain, described by its
// attributes, and the operations on it: save (replacing what is there), find,
// list and delete. WardlockQuery talks to platform::Keychain::shared(); the
// "modern" and the older ("legacy") keychain are two kinds of item in that one
// store, told apart by the item's legacy flag. Synchronisation and
// accessibility are recorded on the item and otherwise have no effect here.
//
// Errors of a query carry WardlockErrorDomain and the keychain status as code
// (for example -25300 for a missing item, -25291 when the keychain cannot be
// read); missing arguments give WardlockErrorBadArguments (-1001). The
// keychain's own error is the underlying error.
//
// All operations are synchronous, on the caller's thread.

#include "qmcoresync_export.h"
#include "platform/foundation/QMError.h"
#include "platform/keychain/KeychainItem.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

enum WardlockErrorCode : int;
inline const QMErrorDomainOf<WardlockErrorCode> WardlockErrorDomain
    = QStringLiteral("com.fernwright.quillmark.Wardlock");
enum WardlockErrorCode : int {
    WardlockErrorBadArguments = -1001,
};
// A query's failure carries the keychain store's code.
template <> inline constexpr bool QMErrorCodeBelongsTo<platform::KeychainErrorCode, WardlockErrorCode> = true;

class QMCORESYNC_EXPORT WardlockQuery {
public:
    enum SynchronizationMode : int { SynchronizationAny = 0, SynchronizationNo = 1, SynchronizationYes = 2 };

    bool useModernKeychain() const { return m_useModernKeychain; }
    void setUseModernKeychain(bool flag) { m_useModernKeychain = flag; }
    const std::optional<QString>& account() const { return m_account; }
    void setAccount(std::optional<QString> account) { m_account = std::move(account); }
    const std::optional<QString>& service() const { return m_service; }
    void setService(std::optional<QString> service) { m_service = std::move(service); }
    const std::optional<QString>& label() const { return m_label; }
    void setLabel(std::optional<QString> label) { m_label = std::move(label); }
    const std::optional<QByteArray>& passwordData() const { return m_passwordData; }
    void setPasswordData(std::optional<QByteArray> data) { m_passwordData = std::move(data); }
    const std::optional<QString>& accessGroup() const { return m_accessGroup; }
    void setAccessGroup(std::optional<QString> group) { m_accessGroup = std::move(group); }
    int synchronizationMode() const { return m_synchronizationMode; }
    void setSynchronizationMode(int mode) { m_synchronizationMode = mode; }
    const std::optional<QString>& comment() const { return m_comment; }
    void setComment(std::optional<QString> comment) { m_comment = std::move(comment); }
    const std::optional<platform::KeychainAccessibility>& accessibilityType() const { return m_accessibilityType; }
    void setAccessibilityType(std::optional<platform::KeychainAccessibility> type) { m_accessibilityType = type; }

    // passwordData as UTF-8 text; none when missing or empty. Setting stores
    // the text's UTF-8 bytes.
    std::optional<QString> password() const;
    void setPassword(const QString& password) { m_passwordData = password.toUtf8(); }

    // Deletes any matching item and adds this one, in one change of the
    // store (a failed add keeps the old item). Needs service, account and
    // passwordData.
    QMStatus save() const;
    // Deletes the matching items. Needs service and account.
    QMStatus deleteItem() const;
    // The attributes (no data) of every matching item.
    QMResult<std::vector<platform::KeychainItem>> fetchAll() const;
    // Reads the first matching item's data into passwordData. Needs service
    // and account.
    QMStatus fetch();

    // The store query: service and account when set, the group when set
    // and the query is for the modern keychain (the legacy one has no
    // groups), the keychain kind of useModernKeychain, and the synchronizable
    // selection of the mode (any other mode than 1 and 2 selects both).
    platform::KeychainQuery query() const;

    // The error for a keychain status; none for 0.
    static std::optional<QMError> errorWithCode(int status);
    static bool isSynchronizationAvailable() { return true; }
    static bool isLegacyModeAvailable() { return true; }

    // "WardlockQuery", then " Account [..]", " Service [..]" and
    // " AccessGroup [..]" for those that are set.
    QString debugDescription() const;

private:
    bool m_useModernKeychain = true;
    std::optional<QString> m_account;
    std::optional<QString> m_service;
    std::optional<QString> m_label;
    std::optional<QByteArray> m_passwordData;
    std::optional<QString> m_accessGroup;
    int m_synchronizationMode = SynchronizationAny;
    std::optional<QString> m_comment;
    std::optional<platform::KeychainAccessibility> m_accessibilityType;
};

// Class-level conveniences over WardlockQuery, each on a fresh query.
class QMCORESYNC_EXPORT QMWardlock {
public:
    QMWardlock() = delete;

    static std::optional<QString> passwordForService(const QString& service, const QString& account);
    static QMResult<QString> passwordForServiceWithError(const QString& service, const QString& account);
    static QMStatus deletePasswordForService(const QString& service, const QString& account);
    static QMStatus setPassword(const QString& password, const QString& service, const QString& account);
    // The attributes of every item of `service` (every item for none).
    static std::vector<platform::KeychainItem> accountsForService(const std::optional<QString>& service);
    static std::vector<platform::KeychainItem> allAccounts() { return accountsForService(std::nullopt); }

    // The accessibility saved items get when their query names none; none
    // by default. Process-wide, thread-safe.
    static std::optional<platform::KeychainAccessibility> accessibilityType();
    static void setAccessibilityType(std::optional<platform::KeychainAccessibility> type);
};
