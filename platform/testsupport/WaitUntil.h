#pragma once
// Waits for something another thread, process or queue will make true. The
// limit only guards against a hang: a test fails by its assertion on the
// result, never by how fast anything happens.

#include <chrono>
#include <functional>

namespace testsupport {

inline constexpr std::chrono::seconds kWaitLimit { 60 };

// Polls `done` until it holds; false when `limit` ran out first. Work that
// the condition needs on the calling thread (the main queue, Qt events) is
// run by `done` itself before it looks.
[[nodiscard]] bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kWaitLimit);

} // namespace testsupport
