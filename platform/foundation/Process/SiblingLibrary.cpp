// Loading one of our libraries from its fixed place beside the asking code, naming what is missing.
#include "platform/foundation/Process/SiblingLibrary.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include <cerrno>

namespace platform {

QMResult<void*> openSiblingLibrary(const void* anchor, const QString& fileName)
{
    Dl_info info {};
    // dladdr() returns 0 on failure, unlike most system calls. The anchor must be an address
    // inside a loaded library or program.
    if (::dladdr(anchor, &info) == 0 || !info.dli_fname)
        return QMError::withDescription(QMPOSIXErrorDomain, QMPOSIXErrorCode(ENOENT),
            QStringLiteral("The location of the running code is unknown"));
    const QString folder = QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
    QString path = folder + QLatin1Char('/') + fileName;
    // For code in "/x/bin" the second place is "/x/bin/../lib". When neither has the file, the
    // first path is kept, so dlopen() fails on that one.
    if (!QFileInfo::exists(path) && QFileInfo::exists(folder + QStringLiteral("/../lib/") + fileName))
        path = folder + QStringLiteral("/../lib/") + fileName;
    // A path with a slash makes dlopen() skip its library search. RTLD_NOW brings out unresolved
    // symbols here instead of at a later call.
    void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = ::dlerror();
        return QMError::withDescription(
            QMPOSIXErrorDomain, QMPOSIXErrorCode(ENOENT), error ? QString::fromLocal8Bit(error) : path);
    }
    return handle;
}

} // namespace platform
