// The platform's default position source as the location manager sees it, from the library that
// holds it, loaded when a position is first asked for.
#include "core/entities/Places/Positioning/QMPlatformPositionSource.h"

#ifdef QM_HAVE_QT_POSITIONING

#include "core/foundation/Logging/QMLog.h"

#include "platform/foundation/Process/SiblingLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace {

using QMMakePositionSource = QMPositionSource* (*)();

QMMakePositionSource positionSourceMaker()
{
    static std::once_flag once;
    static QMMakePositionSource loaded = nullptr;
    std::call_once(once, [] {
        const QMResult<void*> handle = platform::openSiblingLibrary(
            reinterpret_cast<const void*>(&positionSourceMaker), QStringLiteral("libQMCorePositioning.so"));
        if (!handle) {
            QMLogError("The platform's position service cannot be used: %@", handle.error().description());
            return;
        }
        loaded = reinterpret_cast<QMMakePositionSource>(::dlsym(*handle, "qm_core_make_position_source"));
    });
    return loaded;
}

} // namespace

std::shared_ptr<QMPositionSource> QMMakePlatformPositionSource()
{
    const QMMakePositionSource make = positionSourceMaker();
    if (!make)
        return nullptr;
    return std::shared_ptr<QMPositionSource>(make());
}

#else

std::shared_ptr<QMPositionSource> QMMakePlatformPositionSource()
{
    return nullptr;
}

#endif
