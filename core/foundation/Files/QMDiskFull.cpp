// Telling a full disk from the errors that carry it.
#include "core/foundation/Files/QMDiskFull.h"

#include <cerrno>

bool QMErrorIsDiskFull(const QMError& error)
{
    // Bounded: a chain of wrapped errors is short.
    std::optional<QMError> current = error;
    for (int depth = 0; current && depth < 16; ++depth) {
        if (current->domain() == QMPOSIXErrorDomain && (current->code() == ENOSPC || current->code() == EDQUOT))
            return true;
        current = current->underlyingError();
    }
    return false;
}
