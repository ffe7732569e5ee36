#pragma once
// Loading a library of ours at run time from a fixed place beside the code
// that asks (never through the environment's search paths), so heavy
// dependencies load only when a process first needs them.

#include "platform_foundation_export.h"
#include "platform/foundation/QMError.h"

#include <QString>

namespace platform {

// dlopen()s `fileName` from the folder of the library (or program) holding
// `anchor`, else from the "lib" folder beside that folder (a program in
// "bin"). The handle stays open for the life of the process.
PLATFORM_FOUNDATION_EXPORT QMResult<void*> openSiblingLibrary(const void* anchor, const QString& fileName);

} // namespace platform
