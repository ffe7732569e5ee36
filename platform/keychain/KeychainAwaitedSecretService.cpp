// The awaited keyring backend: every operation reports KeychainErrorUnavailable until a keyring
// answers, then goes to it.
#include "platform/keychain/KeychainAwaitedSecretService.h"

namespace platform {

// Each operation first obtains the keyring through service(), which connects on demand and keeps
// the first successful connection for later calls. A failed attempt stores nothing, so the next
// operation tries again, and the caller gets the connection error in place of the operation's own
// result. The mutex covers only the connecting; the operation itself runs after it is released.
QMResult<KeychainBackend*> KeychainAwaitedSecretService::service() const
{
    const std::lock_guard guard(m_mutex);
    if (!m_service) {
        QMResult<std::unique_ptr<KeychainSecretService>> connected = KeychainSecretService::connect();
        if (!connected)
            return connected.error();
        m_service = std::move(*connected);
    }
    // Ownership stays with m_service, which is not reset once set, so the pointer remains valid
    // for as long as this object lives.
    return static_cast<KeychainBackend*>(m_service.get());
}

QMStatus KeychainAwaitedSecretService::add(const KeychainItem& item)
{
    QMResult<KeychainBackend*> backend = service();
    return backend ? (*backend)->add(item) : QMStatus(backend.error());
}

QMResult<std::vector<KeychainItem>> KeychainAwaitedSecretService::findAll(const KeychainQuery& query) const
{
    QMResult<KeychainBackend*> backend = service();
    if (!backend)
        return backend.error();
    return (*backend)->findAll(query);
}

QMStatus KeychainAwaitedSecretService::update(const KeychainQuery& query, const KeychainItemChanges& changes)
{
    QMResult<KeychainBackend*> backend = service();
    return backend ? (*backend)->update(query, changes) : QMStatus(backend.error());
}

QMStatus KeychainAwaitedSecretService::remove(const KeychainQuery& query)
{
    QMResult<KeychainBackend*> backend = service();
    return backend ? (*backend)->remove(query) : QMStatus(backend.error());
}

QMStatus KeychainAwaitedSecretService::replace(const KeychainQuery& existing, const KeychainItem& item)
{
    QMResult<KeychainBackend*> backend = service();
    return backend ? (*backend)->replace(existing, item) : QMStatus(backend.error());
}

} // namespace platform
