// Loading the Secret Service's client functions from their library once, when a keyring is first
// asked for.
#include "platform/keychain/KeychainSecretLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace platform {

namespace {

struct Loaded {
    const KeychainSecretLibrary* library = nullptr;
    QString failure;
};

Loaded load()
{
    // A system library, found where the system keeps its libraries; kept
    // loaded for the life of the process, since GLib types it registers
    // cannot be unregistered.
    void* handle = ::dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* error = ::dlerror();
        return { nullptr, QString::fromLocal8Bit(error ? error : "libsecret-1.so.0 could not be loaded") };
    }
    static KeychainSecretLibrary library;
#define PLATFORM_KEYCHAIN_SECRET_RESOLVE(name)                                                                         \
    library.name = reinterpret_cast<decltype(library.name)>(::dlsym(handle, #name));                                   \
    if (!library.name)                                                                                                 \
        return { nullptr, QStringLiteral("The Secret Service library lacks " #name) };
    PLATFORM_KEYCHAIN_SECRET_FUNCTIONS(PLATFORM_KEYCHAIN_SECRET_RESOLVE)
#undef PLATFORM_KEYCHAIN_SECRET_RESOLVE
    return { &library, {} };
}

} // namespace

const KeychainSecretLibrary* KeychainSecretLibrary::shared(QString* why)
{
    static std::once_flag once;
    static Loaded loaded;
    std::call_once(once, [] { loaded = load(); });
    if (!loaded.library && why)
        *why = loaded.failure;
    return loaded.library;
}

} // namespace platform
