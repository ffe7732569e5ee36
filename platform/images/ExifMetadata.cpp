// Forwards to the camera metadata library, loaded on first use.
#include "platform/images/ExifMetadata.h"

#include "platform/foundation/Process/SiblingLibrary.h"

#include <QDebug>

#include <dlfcn.h>

#include <mutex>

namespace platform {

namespace {

// Loads the library and fetches its function table on the first call; later calls return the
// stored pointer. A failed load is final for the process, because call_once does not run the
// lambda again after it returns normally.
const ExifFunctions* exifFunctions()
{
    static std::once_flag once;
    static const ExifFunctions* loaded = nullptr;
    std::call_once(once, [] {
        const QMResult<void*> handle
            = openSiblingLibrary(reinterpret_cast<const void*>(&exifFunctions), QStringLiteral("libplatform_exif.so"));
        if (!handle) {
            qWarning().noquote() << "Image metadata cannot be read:" << handle.error().description();
            return;
        }
        using EntryPoint = const ExifFunctions* (*)();
        // A missing symbol leaves `loaded` null, which callers treat like a failed load. The
        // handle is not closed here, since the table and its functions live in that library.
        if (auto entry = reinterpret_cast<EntryPoint>(::dlsym(*handle, "qm_platform_exif_functions")))
            loaded = entry();
    });
    return loaded;
}

} // namespace

QVariantMap readImageMetadata(const QByteArray& encoded)
{
    // Empty input is answered before the library is loaded.
    if (encoded.isEmpty())
        return {};
    const ExifFunctions* exif = exifFunctions();
    // This calls the function pointer in the table, not this function again, though both have the
    // same name.
    return exif ? exif->readImageMetadata(encoded) : QVariantMap();
}

QVariantMap readExifBlock(const QByteArray& tiffBlock)
{
    if (tiffBlock.isEmpty())
        return {};
    const ExifFunctions* exif = exifFunctions();
    return exif ? exif->readExifBlock(tiffBlock) : QVariantMap();
}

std::optional<int> readImageRating(const QByteArray& encoded)
{
    if (encoded.isEmpty())
        return std::nullopt;
    const ExifFunctions* exif = exifFunctions();
    return exif ? exif->readImageRating(encoded) : std::nullopt;
}

QMResult<QByteArray> writeJPEGMetadata(const QByteArray& jpeg, const QVariantMap& metadata)
{
    // Unlike the readers, a missing library is an error here, so that the caller does not take
    // unwritten metadata for written.
    const ExifFunctions* exif = exifFunctions();
    if (!exif)
        return QMError::withDescription(QMCocoaErrorDomain, QMFileWriteUnknownError,
            QStringLiteral("Cannot write image metadata: the metadata library could not be loaded"));
    return exif->writeJPEGMetadata(jpeg, metadata);
}

} // namespace platform
