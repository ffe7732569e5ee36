// Forwards to the HEIF library, loaded on first use.

#include "platform/images/HeifImage.h"

#include "platform/foundation/Process/SiblingLibrary.h"

#include <QDebug>

#include <dlfcn.h>

#include <mutex>

namespace platform {

namespace {

// Threads that arrive during the first call wait in call_once until the load is over, so `loaded`
// is read afterwards without a lock. It stays null for the rest of the process if loading fails.
const HeifFunctions* heifFunctions()
{
    static std::once_flag once;
    static const HeifFunctions* loaded = nullptr;
    std::call_once(once, [] {
        const QMResult<void*> handle
            = openSiblingLibrary(reinterpret_cast<const void*>(&heifFunctions), QStringLiteral("libplatform_heif.so"));
        if (!handle) {
            qWarning().noquote() << "HEIF images cannot be read:" << handle.error().description();
            return;
        }
        using EntryPoint = const HeifFunctions* (*)();
        if (auto entry = reinterpret_cast<EntryPoint>(::dlsym(*handle, "qm_platform_heif_functions")))
            loaded = entry();
    });
    return loaded;
}

} // namespace

bool heifIsSupportedFileType(const QByteArray& bytes)
{
    const HeifFunctions* heif = heifFunctions();
    // Without the library the answer is false for all bytes, so imageFormatOfData reports Unknown
    // and ImageSource::fromData returns none for HEIF files.
    return heif && heif->isSupportedFileType(bytes);
}

std::optional<QSize> heifPixelSize(const QByteArray& bytes)
{
    const HeifFunctions* heif = heifFunctions();
    return heif ? heif->pixelSize(bytes) : std::nullopt;
}

QImage heifDecode(const QByteArray& bytes)
{
    const HeifFunctions* heif = heifFunctions();
    return heif ? heif->decode(bytes) : QImage();
}

QByteArray heifExifBlock(const QByteArray& bytes)
{
    const HeifFunctions* heif = heifFunctions();
    // An empty result passes straight through readExifBlock, which then returns an empty
    // dictionary without loading the metadata library.
    return heif ? heif->exifBlock(bytes) : QByteArray();
}

} // namespace platform
