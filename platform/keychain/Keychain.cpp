#include "platform/keychain/Keychain.h"

#include "platform/foundation/Container.h"
#include "platform/keychain/KeychainFileBackend.h"
#include "platform/keychain/KeychainFileStore.h"
#include "platform/keychain/KeychainSecretService.h"
#include "platform/logging/Log.h"

#include <QDir>

namespace platform {

namespace {

    constexpr unsigned long kLogLevelAll = 31;
    constexpr unsigned long kLogFlagWarning = 2;
    constexpr unsigned long kLogFlagInfo = 4;

    QString sharedDirectory()
    {
        const QMResult<QString> root = Container::root(true);
        return root ? QDir(*root).filePath(QStringLiteral("Keychains")) : QString();
    }

    void logKeychain(unsigned long flag, const QString& message)
    {
        Log::log(true, kLogLevelAll, flag, 0, __FILE__, "Keychain", __LINE__, QString(), message);
    }

    std::shared_ptr<KeychainBackend> fileBackend(const QString& reason)
    {
        logKeychain(
            kLogFlagWarning, QStringLiteral("Keychain items are protected by file permissions only (%1).").arg(reason));
        return std::make_shared<KeychainFileBackend>(sharedDirectory());
    }

    std::shared_ptr<KeychainBackend> chooseBackend()
    {
        if (qgetenv("QM_KEYCHAIN_STORE") == "file")
            return fileBackend(QStringLiteral("QM_KEYCHAIN_STORE=file"));
        QMResult<std::unique_ptr<KeychainSecretService>> service = KeychainSecretService::connect();
        if (!service) {
            const QMError& error = service.error();
            const QString why = error.underlyingError() ? error.underlyingError()->localizedDescription()
                                                        : error.localizedDescription();
            return fileBackend(why);
        }
        logKeychain(kLogFlagInfo, QStringLiteral("Keychain items are kept by the session's Secret Service."));
        return std::shared_ptr<KeychainBackend>(std::move(*service));
    }

} // namespace

Keychain& Keychain::shared()
{
    static Keychain keychain;
    return keychain;
}

void Keychain::setSharedBackend(std::shared_ptr<KeychainBackend> backend)
{
    Keychain& keychain = shared();
    const std::lock_guard guard(keychain.m_mutex);
    keychain.m_backend = std::move(backend);
}

Keychain::Keychain(QString directory)
    : m_backend(std::make_shared<KeychainFileBackend>(std::move(directory)))
{
}

Keychain::Keychain(std::shared_ptr<KeychainBackend> backend)
    : m_backend(std::move(backend))
{
}

std::shared_ptr<KeychainBackend> Keychain::backend() const
{
    const std::lock_guard guard(m_mutex);
    if (!m_backend)
        m_backend = chooseBackend();
    return m_backend;
}

QString Keychain::directory() const
{
    const auto file = std::dynamic_pointer_cast<KeychainFileBackend>(backend());
    return file ? file->directory() : QString();
}

QString Keychain::storePath() const
{
    const QString dir = directory();
    return dir.isEmpty() ? QString() : KeychainFileStore(dir).storePath();
}

QString Keychain::keyPath() const
{
    const QString dir = directory();
    return dir.isEmpty() ? QString() : KeychainFileStore(dir).keyPath();
}

QMStatus Keychain::add(const KeychainItem& item) { return backend()->add(item); }

QMResult<KeychainItem> Keychain::find(const KeychainQuery& query) const
{
    QMResult<std::vector<KeychainItem>> all = findAll(query);
    if (!all)
        return all.error();
    return all->front();
}

QMResult<std::vector<KeychainItem>> Keychain::findAll(const KeychainQuery& query) const
{
    return backend()->findAll(query);
}

QMStatus Keychain::update(const KeychainQuery& query, const KeychainItemChanges& changes)
{
    return backend()->update(query, changes);
}

QMStatus Keychain::remove(const KeychainQuery& query) { return backend()->remove(query); }

QMStatus Keychain::replace(const KeychainQuery& existing, const KeychainItem& item)
{
    return backend()->replace(existing, item);
}

} // namespace platform
