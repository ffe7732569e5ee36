#pragma once
// Something that runs a block somewhere: a dispatch queue, an operation queue,
// the main thread. An empty executor means "run synchronously, right here".

#include <functional>

namespace platform {
using Executor = std::function<void(std::function<void()>)>;
}
