#pragma once
// The backend of a container whose items the session's Secret Service keeps
// while no keyring answers (a session without one, a keyring not yet
// started): every operation asks the session again and reports
// KeychainErrorUnavailable until a keyring answers, then goes to it. Never
// "not found" for an item that may well be in the keyring.

#include "platform/keychain/KeychainBackend.h"
#include "platform/keychain/KeychainSecretService.h"

#include <memory>
#include <mutex>

namespace platform {

class KeychainAwaitedSecretService final : public KeychainBackend {
public:
    QString name() const override { return QStringLiteral("awaited-secret-service"); }
    QMStatus add(const KeychainItem& item) override;
    QMResult<std::vector<KeychainItem>> findAll(const KeychainQuery& query) const override;
    QMStatus update(const KeychainQuery& query, const KeychainItemChanges& changes) override;
    QMStatus remove(const KeychainQuery& query) override;
    QMStatus replace(const KeychainQuery& existing, const KeychainItem& item) override;

private:
    // The keyring once it answers; KeychainErrorUnavailable, saying why,
    // while it does not.
    QMResult<KeychainBackend*> service() const;

    mutable std::mutex m_mutex;
    mutable std::unique_ptr<KeychainSecretService> m_service;
};

} // namespace platform
