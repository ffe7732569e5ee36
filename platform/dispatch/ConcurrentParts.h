#pragma once
// The same work on every item of a range, cut into parts that the calling
// thread and helpers from the global queue take in turn: for work long
// enough to be worth handing over (a large save's texts, an import's records).

#include "platform_dispatch_export.h"

#include <cstddef>
#include <functional>

namespace platform {

// Runs `work(begin, end)` once for each consecutive part of [0, count), a
// part holding `partSize` items (the last one fewer), on up to `threads`
// threads at once, the calling thread among them (0 takes the machine's).
// Returns once every part is done; what the parts wrote is then visible to
// the caller. Each part is taken once, by whichever thread comes first, so a
// helper the busy global queue starts late finds none left and never calls
// `work`. Returns how many parts there were.
PLATFORM_DISPATCH_EXPORT size_t performInParts(
    size_t count, size_t partSize, unsigned threads, const std::function<void(size_t begin, size_t end)>& work);

} // namespace platform
