// The calling thread's stack as symbol lines, capped, without its own frame.
#include "platform/foundation/Process/CallStack.h"

#include <execinfo.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace platform {

[[gnu::noinline]] QStringList callStackSymbols(int maxFrames)
{
    if (maxFrames <= 0)
        return {};
    // Room for the frames above the caller (this function, and an
    // interceptor of backtrace() in instrumented builds).
    constexpr int kOwnFrames = 4;
    std::vector<void*> frames(size_t(maxFrames) + kOwnFrames);
    const int count = ::backtrace(frames.data(), int(frames.size()));
    // The caller's frame is the one holding our return address.
    void* const caller = __builtin_return_address(0);
    const auto found = std::find(frames.begin(), frames.begin() + count, caller);
    const int first = found != frames.begin() + count ? int(found - frames.begin()) : std::min(1, count);
    const int last = std::min(count, first + maxFrames);
    QStringList lines;
    if (char** symbols = ::backtrace_symbols(frames.data(), count)) {
        for (int i = first; i < last; ++i)
            lines << QString::fromLocal8Bit(symbols[i]);
        std::free(symbols);
    }
    return lines;
}

} // namespace platform
