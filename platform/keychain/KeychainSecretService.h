#pragma once
// The keychain backend of a desktop session: items kept by the session's
// Secret Service (the keyring the user unlocks at login), through libsecret.
//
// Items are stored in the default collection under the schema
// "com.fernwright.quillmark.Item", with every attribute of KeychainItem as a
// lookup attribute and the data as the secret. The service never prompts: a
// locked collection makes every operation report KeychainErrorUnavailable
// (never "not found"), so callers do not mistake a locked keyring for a
// missing item.
//
// The Secret Service has no transactions: replace() rewrites an item of the
// same identity in place (so a failure leaves the old data), other changes
// are made item by item. Operations of one process are serialised.

#include "platform_keychain_export.h"
#include "platform/keychain/KeychainBackend.h"

#include <memory>
#include <mutex>

namespace platform {

class PLATFORM_KEYCHAIN_TESTING_EXPORT KeychainSecretService final : public KeychainBackend {
public:
    // The backend when a Secret Service runs on the session bus (no service
    // is started for it) and has a default collection;
    // KeychainErrorUnavailable otherwise (the underlying error says why).
    static QMResult<std::unique_ptr<KeychainSecretService>> connect();

    ~KeychainSecretService() override;

    QString name() const override { return QStringLiteral("secret-service"); }
    QMStatus add(const KeychainItem& item) override;
    QMResult<std::vector<KeychainItem>> findAll(const KeychainQuery& query) const override;
    QMStatus update(const KeychainQuery& query, const KeychainItemChanges& changes) override;
    QMStatus remove(const KeychainQuery& query) override;
    QMStatus replace(const KeychainQuery& existing, const KeychainItem& item) override;

private:
    struct Connection;
    explicit KeychainSecretService(std::unique_ptr<Connection> connection);

    std::unique_ptr<Connection> m_connection;
    mutable std::mutex m_mutex;
};

} // namespace platform
