#pragma once
// Whether an error, or one it wraps, says that the disk (or the user's share
// of it) is full: the words a person needs are then those, not the step
// that happened to fail.

#include "qmcorefoundation_export.h"
#include "platform/foundation/QMError.h"

QMCOREFOUNDATION_EXPORT bool QMErrorIsDiskFull(const QMError& error);
