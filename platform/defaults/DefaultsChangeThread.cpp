// The defaults change thread: started on first use, polling inotify and an eventfd, running posted
// work in order, stopped at exit.
#include "platform/defaults/DefaultsChangeThread.h"

#include <QFile>
#include <QtGlobal>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace platform::detail {

// Runs one loop that sleeps in poll() until a file event or a wake-up arrives, then calls the
// handler or the queued tasks on its own thread. Other threads reach it through post(), which
// queues under the mutex and then writes to the eventfd, and through watchDirectory(), which swaps
// the handler and the watch under the same mutex. Callbacks run with the mutex released, so they
// may post again. At exit the stop flag is set before the wake-up, so the loop sees it when it
// wakes.
struct DefaultsChangeThread::Impl {
    int inotifyFd = -1;
    int wakeFd = -1;
    // Stays -1 while nothing is watched. Guarded by the mutex, since callers of watchDirectory()
    // and the thread itself both set it.
    int watchDescriptor = -1;
    std::mutex mutex;
    std::deque<std::function<void()>> tasks;
    std::function<void(const QString&)> onChange;
    std::thread thread;
    std::thread::id threadId;
    std::atomic<bool> stopping { false };

    void wake()
    {
        const uint64_t one = 1;
        // Only an interrupted write is repeated. The descriptor is non-blocking, so a full counter
        // fails with EAGAIN, and then the counter is non-zero anyway and poll() still wakes.
        while (::write(wakeFd, &one, sizeof one) < 0 && errno == EINTR) { }
    }

    void runTasks()
    {
        std::deque<std::function<void()>> pending;
        {
            std::lock_guard lock(mutex);
            // Taking the whole queue at once keeps FIFO order and frees the mutex before tasks
            // run. A task posted from inside a task lands in the emptied queue and runs in the
            // next round.
            pending.swap(tasks);
        }
        for (auto& task : pending)
            runGuarded(task);
    }

    static void runGuarded(const std::function<void()>& task)
    {
        // An exception that left the thread function would end the process through std::terminate,
        // so one failing observer costs only its own call.
        try {
            task();
        } catch (const std::exception& e) {
            qWarning("defaults: a change observer threw: %s", e.what());
        } catch (...) {
            qWarning("defaults: a change observer threw");
        }
    }

    void readEvents()
    {
        alignas(struct inotify_event) char buffer[16 * 1024];
        for (;;) {
            const ssize_t n = ::read(inotifyFd, buffer, sizeof buffer);
            if (n <= 0)
                return; // EAGAIN: drained
            // Copied for each batch, so a handler replaced by watchDirectory() takes effect from
            // the next read and is not called under the mutex.
            std::function<void(const QString&)> handler;
            {
                std::lock_guard lock(mutex);
                handler = onChange;
            }
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const struct inotify_event*>(p);
                // Records vary in length: the fixed header plus len bytes of padded name. Stepping
                // on before the checks lets every continue below move to the next record.
                p += sizeof(struct inotify_event) + event->len;
                if (event->mask & IN_IGNORED) {
                    std::lock_guard lock(mutex);
                    // Removing a watch also queues IN_IGNORED for the old descriptor. By then a
                    // new watch may be in place, so only a matching descriptor clears the field.
                    if (event->wd == watchDescriptor)
                        watchDescriptor = -1;
                    continue;
                }
                if (!handler)
                    continue;
                if (event->mask & IN_Q_OVERFLOW) {
                    // Events were lost: every file may have changed.
                    runGuarded([&] { handler(QString()); });
                    continue;
                }
                // A zero length means the event concerns the watched directory itself and names no
                // file.
                if (event->len > 0)
                    runGuarded([&] { handler(QFile::decodeName(event->name)); });
            }
        }
    }

    void run()
    {
        pollfd fds[2] = { { wakeFd, POLLIN, 0 }, { inotifyFd, POLLIN, 0 } };
        while (!stopping.load()) {
            // The eventfd comes first, so a count of 1 leaves out the inotify slot when inotify is
            // unavailable, while posted tasks still run.
            const int ready = ::poll(fds, inotifyFd >= 0 ? 2 : 1, -1);
            if (ready < 0) {
                if (errno == EINTR)
                    continue;
                qWarning("defaults: poll failed (errno %d); external changes are no longer noticed", errno);
                return;
            }
            if (fds[0].revents & POLLIN) {
                uint64_t count = 0;
                // Reading resets the counter, so three quick posts may cause one wake-up. It must
                // come before runTasks() takes the queue: a post arriving in between then leaves
                // the counter raised for another round.
                while (::read(wakeFd, &count, sizeof count) < 0 && errno == EINTR) { }
                if (stopping.load())
                    return;
                runTasks();
            }
            if (inotifyFd >= 0 && (fds[1].revents & POLLIN))
                readEvents();
        }
    }
};

DefaultsChangeThread::DefaultsChangeThread()
    : d(new Impl)
{
    d->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    d->inotifyFd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (d->wakeFd < 0)
        qFatal("defaults: cannot create the change thread's eventfd (errno %d)", errno);
    if (d->inotifyFd < 0)
        qWarning("defaults: inotify unavailable (errno %d); changes of other processes are seen only on reads", errno);
    d->thread = std::thread([impl = d] { impl->run(); });
    d->threadId = d->thread.get_id();
}

DefaultsChangeThread& DefaultsChangeThread::shared()
{
    static DefaultsChangeThread* instance = [] {
        auto* created = new DefaultsChangeThread;
        static Impl* impl = created->d;
        // A handler that has no captures can reach the Impl only through a static, hence the
        // pointer above. The thread cannot join itself, so it is detached when it is the one
        // calling exit().
        std::atexit([] {
            impl->stopping.store(true);
            impl->wake();
            if (std::this_thread::get_id() == impl->threadId)
                impl->thread.detach(); // exit() called from an observer on this thread
            else if (impl->thread.joinable())
                impl->thread.join();
        });
        return created;
    }();
    return *instance;
}

void DefaultsChangeThread::watchDirectory(
    const QString& directory, std::function<void(const QString& fileName)> onChange)
{
    std::lock_guard lock(d->mutex);
    d->onChange = std::move(onChange);
    if (d->inotifyFd < 0)
        return;
    if (d->watchDescriptor >= 0)
        ::inotify_rm_watch(d->inotifyFd, d->watchDescriptor);
    d->watchDescriptor = ::inotify_add_watch(d->inotifyFd, QFile::encodeName(directory).constData(),
        IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ONLYDIR);
    if (d->watchDescriptor < 0)
        qWarning("defaults: cannot watch %s (errno %d); changes of other processes are seen only on reads",
            qPrintable(directory), errno);
}

void DefaultsChangeThread::post(std::function<void()> task)
{
    {
        std::lock_guard lock(d->mutex);
        d->tasks.push_back(std::move(task));
    }
    // Signalled after the mutex is released, so the woken thread need not wait for it.
    d->wake();
}

bool DefaultsChangeThread::isCurrentThread() const
{
    return std::this_thread::get_id() == d->threadId;
}

} // namespace platform::detail
