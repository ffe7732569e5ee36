#pragma once
// Whether an object of the store (a context, a coordinator) still exists, for
// handles that may outlive it: the object clears the record as its
// destruction begins and waits for the pins other threads hold.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace platform {

struct ObjectLiveness {
    std::mutex mutex;
    std::condition_variable released;
    // Written under the mutex; read without it where only "still there?"
    // is asked.
    std::atomic<void*> object { nullptr };
    int pins = 0;
    // Pins by thread, so a destruction started inside a pinned block (by the
    // block's own thread) does not wait for itself.
    std::unordered_map<std::thread::id, int> pinsByThread;
};

// Called first thing by the object's destructor: new pins fail at once and
// the destructor waits for the pins already handed out on other threads.
void endObjectLiveness(ObjectLiveness& liveness);
bool objectIsAlive(ObjectLiveness& liveness);
// The object, pinned for `thread`, or null once its destruction has begun.
void* pinObject(ObjectLiveness& liveness, std::thread::id thread);
void unpinObject(ObjectLiveness& liveness, std::thread::id thread);

} // namespace platform
