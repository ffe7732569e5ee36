// The installed encryption services that decrypting a deleted journal's name needs.
#include "core/entities/Sharing/JournalNameDecryption.h"

#include <mutex>

namespace {

// No encryption subsystem installed: no user, no key pair, no cryptor.
class NoDecryptionServices final : public QMJournalNameDecryptionServices {
public:
    // These four answers make decryption stop early: with no user ID there is nothing to look a
    // key pair up by, and a null cryptor means the step cannot be done.
    std::optional<QString> currentUserID() const override { return std::nullopt; }
    std::optional<QMKeyPairData> keyPair(const QString&) const override { return std::nullopt; }
    std::unique_ptr<QMDataDecryptor> rsaCryptor(const QMKeyPairData&) const override { return nullptr; }
    std::unique_ptr<QMDataDecryptor> symmetricCryptor(const QByteArray&) const override { return nullptr; }
};

std::mutex& servicesMutex()
{
    // A function-local static is built on first use, under the language's own thread-safe
    // initialisation, so the mutex is ready even for a call made during static start-up.
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<QMJournalNameDecryptionServices>& installedServices()
{
    static std::shared_ptr<QMJournalNameDecryptionServices> services = std::make_shared<NoDecryptionServices>();
    return services;
}

} // namespace

std::shared_ptr<QMJournalNameDecryptionServices> QMJournalNameDecryptionServices::shared()
{
    // The pointer is copied under the lock, so a caller keeps its services alive even if
    // setShared() replaces them a moment later. The lock does not cover later use of the services.
    std::lock_guard lock(servicesMutex());
    return installedServices();
}

void QMJournalNameDecryptionServices::setShared(std::shared_ptr<QMJournalNameDecryptionServices> services)
{
    std::lock_guard lock(servicesMutex());
    // Null is swapped for a fresh NoDecryptionServices, so shared() never returns null.
    installedServices() = services ? std::move(services) : std::make_shared<NoDecryptionServices>();
}
