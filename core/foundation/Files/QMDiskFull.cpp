// Telling a full disk from the errors that carry it.
#include "core/foundation/Files/QMDiskFull.h"

#include <QFileInfo>

#include <cerrno>

namespace {

// The error of the chain that says the disk is full. Bounded: a chain of
// wrapped errors is short.
std::optional<QMError> diskFullError(const QMError& error)
{
    std::optional<QMError> current = error;
    for (int depth = 0; current && depth < 16; ++depth) {
        if (current->domain() == QMPOSIXErrorDomain && (current->code() == ENOSPC || current->code() == EDQUOT))
            return current;
        current = current->underlyingError();
    }
    return std::nullopt;
}

} // namespace

bool QMErrorIsDiskFull(const QMError& error)
{
    return diskFullError(error).has_value();
}

QString QMDiskFullFolder(const QMError& error, const QString& otherwise)
{
    const std::optional<QMError> full = diskFullError(error);
    const QString path = full ? full->userInfo().value(QMFilePathErrorKey).toString() : QString();
    if (path.isEmpty())
        return otherwise;
    const QFileInfo named(path);
    return named.isDir() ? named.absoluteFilePath() : named.absolutePath();
}
