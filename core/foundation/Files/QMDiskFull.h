#pragma once
// Whether an error, or one it wraps, says that the disk (or the user's share
// of it) is full: the words a person needs are then those, not the step
// that happened to fail.

#include "qmcorefoundation_export.h"
#include "platform/foundation/QMError.h"

QMCOREFOUNDATION_EXPORT bool QMErrorIsDiskFull(const QMError& error);
// The folder on the full disk that such an error names (its path, or the
// folder of the file it names), else `otherwise`.
QMCOREFOUNDATION_EXPORT QString QMDiskFullFolder(const QMError& error, const QString& otherwise);
