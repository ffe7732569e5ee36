// Loads platform_av, and with it FFmpeg, on first use.

#include "platform/av/AVEngine.h"
#include "platform/av/AVError.h"

#include "platform/foundation/Process/SiblingLibrary.h"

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

QMStatus unavailableExport(const QString&, const QString&, const platform::av::MovieExportSettings&)
{
    return unavailableError(loadFailure());
}

// Initialized by position, so the order must follow the members of Engine.
const platform::av::Engine unavailableEngine
    = { &unavailableMediaInfo, &unavailableFrame, &unavailableConversion, &unavailableExport };

// Returns null on failure, with the reason left in loadFailure(). The library handle is not closed
// on success: the returned table and the functions it points to live in that library.
const platform::av::Engine* loadEngine()
{
    const QMResult<void*> handle
        = platform::openSiblingLibrary(reinterpret_cast<const void*>(&loadEngine), QStringLiteral("libplatform_av.so"));
    if (!handle) {
        loadFailure() = handle.error().description();
        return nullptr;
    }
    using EntryPoint = const platform::av::Engine* (*)();
    // Looked up by its plain name, which therefore has to be exported with C linkage.
    auto entry = reinterpret_cast<EntryPoint>(::dlsym(*handle, "qm_platform_av_engine"));
    const platform::av::Engine* engine = entry ? entry() : nullptr;
    if (!engine)
        loadFailure() = QStringLiteral("the media library has no entry point");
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
