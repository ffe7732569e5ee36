// The shared keychain: choosing its backend at first use, the Secret Service or the file store, and
// moving items into the keyring.
#include "platform/keychain/Keychain.h"

#include "platform/foundation/Process/Container.h"
#include "platform/foundation/SharedObjects.h"
#include "platform/keychain/KeychainAwaitedSecretService.h"
#include "platform/keychain/KeychainFileBackend.h"
#include "platform/keychain/KeychainFileStore.h"
#include "platform/keychain/KeychainSecretService.h"
#include "platform/keychain/KeychainStoreMove.h"
#include "platform/logging/Log.h"

#include <QDir>

#include <atomic>

namespace platform {

namespace {

// Passes keychain operations on to a single backend, held by shared pointer under a mutex. A
// keychain made from a directory or a backend has it from the start, while the shared one begins
// empty and backend() fills it on first need through chooseBackend. Operations fetch the pointer
// under the lock and then run without it, so guarding the store itself is the backend's task.
// setSystemBackendInstalled(true) belongs before the first use of the shared keychain, unless a
// backend was set by hand.
constexpr unsigned long kLogLevelAll = 31;
constexpr unsigned long kLogFlagWarning = 2;
constexpr unsigned long kLogFlagInfo = 4;

// Empty when the container root cannot be found; chooseBackend then skips the move but can still
// use the keyring.
QString sharedDirectory()
{
    const QMResult<QString> root = Container::root(true);
    return root ? QDir(*root).filePath(QStringLiteral("Keychains")) : QString();
}

void logKeychain(unsigned long flag, const QString& message)
{
    Log::log(true, kLogLevelAll, flag, 0, __FILE__, "Keychain", __LINE__, QString(), message);
}

// The underlying error comes first because it tells the actual cause; the outer one serves when
// there is none.
QString reasonOf(const QMError& error)
{
    return error.underlyingError() ? error.underlyingError()->localizedDescription() : error.localizedDescription();
}

// chooseBackend takes the file store only through here, so the warning is logged each time it
// does. Keychain(QString) builds its backend directly and logs nothing.
std::shared_ptr<KeychainBackend> fileBackend(const QString& directory, const QString& reason)
{
    logKeychain(
        kLogFlagWarning, QStringLiteral("Keychain items are protected by file permissions only (%1).").arg(reason));
    return std::make_shared<KeychainFileBackend>(directory);
}

// The Secret Service when a keyring answers. The first time it does in a
// container, the file store's items move into it; from then on a run
// without a keyring finds the keychain unavailable rather than an empty
// file store (which would make every secret look absent).
std::shared_ptr<KeychainBackend> chooseBackend()
{
    const QString directory = sharedDirectory();
    // Tested before connecting, so a forced file store never contacts the session bus.
    if (qgetenv("QM_KEYCHAIN_STORE") == "file")
        return fileBackend(directory, QStringLiteral("QM_KEYCHAIN_STORE=file"));
    QMResult<std::unique_ptr<KeychainSecretService>> service = KeychainSecretService::connect();
    if (!service) {
        if (!KeychainFileStore(directory).isMovedToSecretService())
            return fileBackend(directory, reasonOf(service.error()));
        logKeychain(kLogFlagWarning,
            QStringLiteral("Keychain items are kept by the session's Secret Service, which does not answer (%1); "
                           "the keychain is unavailable until it does.")
                .arg(reasonOf(service.error())));
        return std::make_shared<KeychainAwaitedSecretService>();
    }
    if (!directory.isEmpty()) {
        // The move comes before the keyring is handed out, so nobody sees it without the older
        // items. If it fails, this process stays with the file store.
        if (QMStatus moved = moveFileStoreItems(directory, **service); !moved)
            return fileBackend(directory,
                QStringLiteral("its items could not be moved into the Secret Service: %1")
                    .arg(reasonOf(moved.error())));
    }
    logKeychain(kLogFlagInfo, QStringLiteral("Keychain items are kept by the session's Secret Service."));
    return std::shared_ptr<KeychainBackend>(std::move(*service));
}

} // namespace

Keychain& Keychain::shared()
{
    // Built once, even when several threads arrive together, and with a null backend, which means
    // "not chosen yet".
    static Keychain keychain;
    return keychain;
}

void Keychain::setSharedBackend(std::shared_ptr<KeychainBackend> backend)
{
    Keychain& keychain = shared();
    const std::lock_guard guard(keychain.m_mutex);
    // Operations already under way hold their own pointer, so the old backend lives until they
    // finish.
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

namespace {
// Atomic because setSystemBackendInstalled writes it without holding the mutex under which
// backend() reads it.
std::atomic<bool> g_systemBackendInstalled { false };
}

void Keychain::setSystemBackendInstalled(bool installed)
{
    g_systemBackendInstalled.store(installed);
    // Dropping the backend makes the next use pass the installed check again; otherwise the one
    // already chosen would go on serving.
    if (!installed)
        setSharedBackend(nullptr);
}

std::shared_ptr<KeychainBackend> Keychain::backend() const
{
    // Held during the whole choice, so two threads cannot both choose and move items; later
    // callers wait for the first.
    const std::lock_guard guard(m_mutex);
    if (!m_backend) {
        // Checked only when a backend is needed, so one given to setSharedBackend works without
        // installation.
        if (!g_systemBackendInstalled.load())
            platform::sharedObjectMissing("platform::Keychain::shared()");
        m_backend = chooseBackend();
    }
    return m_backend;
}

QString Keychain::directory() const
{
    // Calls backend(), so merely asking for the path can trigger the choice, with its bus contact
    // and logging.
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

QMStatus Keychain::add(const KeychainItem& item)
{
    return backend()->add(item);
}

QMResult<KeychainItem> Keychain::find(const KeychainQuery& query) const
{
    QMResult<std::vector<KeychainItem>> all = findAll(query);
    if (!all)
        return all.error();
    // Relies on findAll reporting "not found" as an error: front() on an empty list is undefined,
    // so a new backend must keep that rule.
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

QMStatus Keychain::remove(const KeychainQuery& query)
{
    return backend()->remove(query);
}

QMStatus Keychain::replace(const KeychainQuery& existing, const KeychainItem& item)
{
    // One backend call instead of remove and then add, since only the backend can make both a
    // single change.
    return backend()->replace(existing, item);
}

} // namespace platform
