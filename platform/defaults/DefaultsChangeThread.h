#pragma once
// The one thread per process that notices changes other processes make to
// the defaults files and announces them.
//
// Why a thread of its own: inotify events must be read even when the main
// thread is busy or runs no Qt event loop at all (a command-line tool, a
// test's main thread blocked in a wait), and announcements of external
// changes must not run inside whatever read happened to notice them. The
// thread blocks in poll(2) on an inotify descriptor (watching the
// preferences directory for renames, writes and deletions) and an eventfd
// that wakes it for queued tasks. Work posted with post() runs on this
// thread in FIFO order; observers that need another thread pass an
// executor.
//
// The thread is started on first use and stopped by an atexit handler, so it
// never runs while the process tears down its static objects.

#include <QString>

#include <functional>

namespace platform::detail {

class DefaultsChangeThread {
public:
    static DefaultsChangeThread& shared();

    // Calls `onChange(fileName)` on this thread for every event about a file
    // directly inside `directory`. One directory per process; later calls with
    // another directory replace the watch.
    void watchDirectory(const QString& directory, std::function<void(const QString& fileName)> onChange);

    // Runs `task` on this thread, after the tasks posted before it.
    void post(std::function<void()> task);

    bool isCurrentThread() const;

    DefaultsChangeThread(const DefaultsChangeThread&) = delete;
    DefaultsChangeThread& operator=(const DefaultsChangeThread&) = delete;

private:
    DefaultsChangeThread(); // created once, never destroyed
    struct Impl;
    Impl* d;
};

} // namespace platform::detail
