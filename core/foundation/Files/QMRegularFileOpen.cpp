// Opening a regular file for reading without blocking, checking it before opening and again on the
// descriptor.
#include "core/foundation/Files/QMRegularFileOpen.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// Checks the path, opens it, then checks the descriptor, and hands the descriptor over only if
// both checks find a regular file.
QMRegularFileOpen QMOpenRegularFileForReading(const QByteArray& path, int* fd, struct stat* info)
{
    *fd = -1;
    if (::stat(path.constData(), info) != 0)
        return QMRegularFileOpen::Failed;
    if (!S_ISREG(info->st_mode))
        return QMRegularFileOpen::NotRegular;
    // With O_NONBLOCK, opening a FIFO that slipped in returns at once; O_NOCTTY keeps a terminal
    // from becoming the controlling one.
    const int opened = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (opened < 0)
        return QMRegularFileOpen::Failed;
    const bool statted = ::fstat(opened, info) == 0;
    if (statted && S_ISREG(info->st_mode)) {
        *fd = opened;
        return QMRegularFileOpen::Opened;
    }
    // close may overwrite errno, so the reason fstat failed is saved first and restored for the
    // caller.
    const int statError = errno;
    ::close(opened);
    if (!statted) {
        errno = statError;
        return QMRegularFileOpen::Failed;
    }
    return QMRegularFileOpen::NotRegular;
}
