/*
 * Captures the calling thread's stack as text, one line per frame, innermost caller first.
 */
#include "platform/foundation/CallStack.h"

#include <execinfo.h>

#include <cstdlib>
#include <vector>

namespace platform {

// Must stay out of line: frame 0 is then this function itself, which the extra slot makes room for
// and the loop skips.
[[gnu::noinline]] QStringList callStackSymbols(int maxFrames)
{
    if (maxFrames <= 0)
        return {};
    std::vector<void*> frames(size_t(maxFrames) + 1);
    const int count = ::backtrace(frames.data(), int(frames.size()));
    QStringList lines;
    if (char** symbols = ::backtrace_symbols(frames.data(), count)) {
        for (int i = 1; i < count; ++i)
            lines << QString::fromLocal8Bit(symbols[i]);
        std::free(symbols);
    }
    return lines;
}

} // namespace platform
