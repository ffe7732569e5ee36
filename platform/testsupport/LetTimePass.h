#pragma once
// For the few tests that must let real time go by because there is nothing
// to wait for: a throttle's or debounce's delay, a file time-stamp's
// granularity, "nothing happens within this time", work that has to take a
// while so a fault can overlap it. Anything that ends in an event the test
// can see waits for that event instead (WaitUntil.h, QTRY_*).

#include <chrono>

namespace testsupport {

// Returns once `duration` has passed. On the application's thread the Qt
// events (and with them the main queue) keep being delivered meanwhile, as a
// window or a timer under test needs; any other thread just sleeps.
void letTimePass(std::chrono::milliseconds duration);

// The same with the calling thread blocked all along, its events and queue
// left waiting: for a test that needs the main thread busy meanwhile, or
// that stands for work taking this long.
void letTimePassBlocked(std::chrono::milliseconds duration);

} // namespace testsupport
