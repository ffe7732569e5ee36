// Threads with their own Qt event loop that all end before the application object goes.
#include "core/foundation/Support/QMEventLoopThread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <mutex>
#include <vector>

namespace {

struct RunningThreads {
    std::mutex mutex;
    std::vector<std::weak_ptr<QThread>> threads;
};

RunningThreads& runningThreads()
{
    // Never destroyed: the application's end may come after static
    // destructors have started.
    static RunningThreads* const threads = new RunningThreads;
    return *threads;
}

// Long enough for a reply being finished, short enough not to hold up quit.
constexpr int kExitWaitMilliseconds = 2000;

void endRunningThreads()
{
    std::vector<std::shared_ptr<QThread>> threads;
    {
        RunningThreads& running = runningThreads();
        std::lock_guard lock(running.mutex);
        for (const std::weak_ptr<QThread>& weak : running.threads)
            if (std::shared_ptr<QThread> thread = weak.lock())
                threads.push_back(std::move(thread));
        running.threads.clear();
    }
    for (const std::shared_ptr<QThread>& thread : threads)
        thread->quit();
    const QDeadlineTimer deadline(kExitWaitMilliseconds);
    for (const std::shared_ptr<QThread>& thread : threads)
        if (thread.get() != QThread::currentThread())
            thread->wait(deadline);
}

} // namespace

std::shared_ptr<QThread> QMStartEventLoopThread(const QString& name)
{
    std::shared_ptr<QThread> thread(new QThread);
    thread->setObjectName(name);
    {
        RunningThreads& running = runningThreads();
        std::lock_guard lock(running.mutex);
        if (running.threads.empty())
            qAddPostRoutine(endRunningThreads);
        std::erase_if(running.threads, [](const std::weak_ptr<QThread>& weak) { return weak.expired(); });
        running.threads.push_back(thread);
    }
    thread->start();
    return thread;
}
