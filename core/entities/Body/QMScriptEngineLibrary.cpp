// Loading the script engine's C functions from its library once, when a markdown parser first needs
// them.
#include "core/entities/Body/QMScriptEngineLibrary.h"

#include "core/foundation/Logging/QMLog.h"

#include "platform/dispatch/DispatchQueue.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

#ifndef QM_SCRIPT_ENGINE_LIBRARY
// A build can define another name beforehand. The name has no slash, so dlopen looks for it along
// the loader's search path and not in the current directory.
#define QM_SCRIPT_ENGINE_LIBRARY "libjavascriptcoregtk-4.1.so.0"
#endif

namespace {

const QMScriptEngineLibrary* loadScriptEngineLibrary()
{
    // A system library, found where the system keeps its libraries; kept
    // loaded for the life of the process.
    void* handle = ::dlopen(QM_SCRIPT_ENGINE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror may answer null, and a null must not reach the message, so the library's name
        // stands in.
        const char* error = ::dlerror();
        QMLogError("%@",
            QStringLiteral("The script engine could not be loaded: ")
                + QString::fromLocal8Bit(error ? error : QM_SCRIPT_ENGINE_LIBRARY));
        return nullptr;
    }
    static QMScriptEngineLibrary library;
// Runs once per name in the list: JSStringRelease, for one, fills library.JSStringRelease from the
// symbol "JSStringRelease". The first missing symbol ends the load with null, so callers never see
// a partly filled table.
#define QM_SCRIPT_ENGINE_RESOLVE(name)                                                                                 \
    library.name = reinterpret_cast<decltype(library.name)>(::dlsym(handle, #name));                                   \
    if (!library.name) {                                                                                               \
        QMLogError("%@", QStringLiteral("The script engine lacks " #name));                                            \
        return nullptr;                                                                                                \
    }
    QM_SCRIPT_ENGINE_FUNCTIONS(QM_SCRIPT_ENGINE_RESOLVE)
#undef QM_SCRIPT_ENGINE_RESOLVE
    return &library;
}

} // namespace

namespace {
std::atomic<bool> askedFor { false };
std::atomic<bool> askedForOnMainThread { false };
} // namespace

const QMScriptEngineLibrary* QMScriptEngineLibrary::shared()
{
    static std::once_flag once;
    static const QMScriptEngineLibrary* loaded = nullptr;
    // Threads arriving during the first load wait for it. A null result is kept as well, so a
    // failed load is not tried again, and the main-thread flag describes the first caller only.
    std::call_once(once, [] {
        askedForOnMainThread = platform::DispatchQueue::isMainThread();
        askedFor = true;
        loaded = loadScriptEngineLibrary();
    });
    return loaded;
}

bool QMScriptEngineLibrary::wasAskedFor()
{
    // Reads the flag without going through shared(), so asking does not itself load the engine.
    return askedFor;
}

bool QMScriptEngineLibrary::wasAskedForOnMainThread()
{
    return askedForOnMainThread;
}
