#pragma once
// The calling thread's stack as symbol lines, for logs that must say who
// reached an unexpected state.

#include <QStringList>

namespace platform {

// At most `maxFrames` frames, innermost first, leaving out this function's
// own frame. Empty when the symbols cannot be read.
QStringList callStackSymbols(int maxFrames = 32);

} // namespace platform
