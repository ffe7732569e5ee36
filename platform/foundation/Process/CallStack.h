#pragma once
// The calling thread's stack as symbol lines, for logs that must say who
// reached an unexpected state.

#include "platform_foundation_export.h"
#include <QStringList>

namespace platform {

// At most `maxFrames` frames, innermost first, leaving out this function's
// own frame. Empty when the symbols cannot be read.
PLATFORM_FOUNDATION_EXPORT QStringList callStackSymbols(int maxFrames = 32);

} // namespace platform
