// Loads platform_av, and with it FFmpeg, on first use.

#include "platform/av/AVEngine.h"
#include "platform/av/AVError.h"

#include <QFileInfo>

#include <dlfcn.h>

#include <mutex>

namespace {

QMError unavailableError(const QString& reason)
{
    return QMError::withDescription(platform::av::AVErrorDomain, platform::av::AVErrorUnavailable,
                                    QStringLiteral("Audio and video support could not be loaded: ") + reason);
}

QString& loadFailure()
{
    static QString reason;
    return reason;
}

QMResult<platform::av::MediaInfo> unavailableMediaInfo(const QString&)
{
    return unavailableError(loadFailure());
}

QMResult<QImage> unavailableFrame(const QString&, double, std::optional<QSize>)
{
    return unavailableError(loadFailure());
}

QMStatus unavailableConversion(const QString&, const QString&, const platform::av::AACSettings&)
{
    return unavailableError(loadFailure());
}

const platform::av::Engine unavailableEngine = { &unavailableMediaInfo, &unavailableFrame, &unavailableConversion };

// The library beside the library this code is part of, or in the "lib"
// folder beside a program's folder: fixed places, never a search through
// the environment's library paths.
QString libraryBesideThisOne()
{
    Dl_info info {};
    if (::dladdr(reinterpret_cast<const void*>(&libraryBesideThisOne), &info) == 0 || !info.dli_fname)
        return {};
    const QString folder = QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
    for (const QString& candidate : { folder + QStringLiteral("/libplatform_av.so"),
                                      folder + QStringLiteral("/../lib/libplatform_av.so") }) {
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return folder + QStringLiteral("/libplatform_av.so");
}

const platform::av::Engine* loadEngine()
{
    const QString path = libraryBesideThisOne();
    if (path.isEmpty()) {
        loadFailure() = QStringLiteral("the program's own location is unknown");
        return nullptr;
    }
    // Kept loaded for the life of the process.
    void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = ::dlerror();
        loadFailure() = error ? QString::fromLocal8Bit(error) : path;
        return nullptr;
    }
    using EntryPoint = const platform::av::Engine* (*)();
    auto entry = reinterpret_cast<EntryPoint>(::dlsym(handle, "qm_platform_av_engine"));
    const platform::av::Engine* engine = entry ? entry() : nullptr;
    if (!engine)
        loadFailure() = path + QStringLiteral(" has no media entry point");
    return engine;
}

} // namespace

namespace platform::av {

const Engine& engine()
{
    static std::once_flag once;
    static const Engine* loaded = nullptr;
    std::call_once(once, [] { loaded = loadEngine(); });
    return loaded ? *loaded : unavailableEngine;
}

} // namespace platform::av
