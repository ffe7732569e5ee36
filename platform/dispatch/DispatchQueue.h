#pragma once
// Dispatch queues: the main queue, the global concurrent queues and private
// serial and concurrent queues, all but the main queue over one shared
// thread pool.
//
// A DispatchQueue is a cheap handle; copies refer to the same queue, and a
// queue lives as long as a handle or pending work refers to it.

#include "platform_dispatch_export.h"
#include "platform/dispatch/DispatchTime.h"
#include "platform/dispatch/QualityOfService.h"
#include "platform/foundation/Executor.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace platform {

namespace detail {
class QueueCore;
}

// The label of the main queue, also reported by currentLabel() on the main
// thread outside any other queue.
inline const QString DispatchMainQueueLabel = QStringLiteral("com.apple.main-thread");

class PLATFORM_DISPATCH_EXPORT DispatchQueue {
public:
    using Block = std::function<void()>;

    // The main queue. Its blocks run on the main thread (the process's initial
    // thread) in submission order: from the QCoreApplication's event loop when
    // there is one, else when the main thread calls drainMainQueue() or
    // dispatchMain().
    static DispatchQueue main();
    // The global concurrent queue of `qos`; always the same queue per class.
    // Labels are the classic root-queue names that log formatting recognises as
    // "no queue of its own": user-interactive and user-initiated
    // "com.apple.root.high-priority", default "com.apple.root.default-priority",
    // utility and background "com.apple.root.low-priority".
    static DispatchQueue global(QualityOfService qos = QualityOfService::Default);
    // A new private queue that runs one block at a time in submission order.
    static DispatchQueue serial(const QString& label, QualityOfService qos = QualityOfService::Default);
    // A new private queue that runs blocks side by side and supports barriers.
    static DispatchQueue concurrent(const QString& label, QualityOfService qos = QualityOfService::Default);

    QString label() const;
    QualityOfService qualityOfService() const;

    // Queues `block` and returns at once.
    void async(Block block) const;

    // Runs `f` on the queue and returns its result once it has run; the
    // caller's thread runs it, except on the main queue. On a serial queue or
    // the main queue, calling sync from code the queue is already running
    // (directly or through nested syncs) is a fatal programming error instead
    // of a silent deadlock; use syncReentrant where re-entry is expected. On a
    // concurrent queue, sync from a block of that same queue runs at once.
    template <typename F> auto sync(F&& f) const
    {
        return callBlocking(f, [this](const Block& b) { syncBlock(b); });
    }

    // Like sync, but when the calling thread already holds this queue, `f`
    // runs at once, inline.
    template <typename F> auto syncReentrant(F&& f) const
    {
        return callBlocking(f, [this](const Block& b) { syncReentrantBlock(b); });
    }

    // On a private concurrent queue, a barrier block starts once everything
    // submitted before it has finished and runs alone; blocks submitted after
    // it start once it has finished. Elsewhere it is a plain block.
    void barrierAsync(Block block) const;
    // barrierSync from a block of the same concurrent queue is a fatal
    // programming error (it would deadlock).
    template <typename F> auto barrierSync(F&& f) const
    {
        return callBlocking(f, [this](const Block& b) { barrierSyncBlock(b); });
    }

    // Queues `block` once `delay` has passed (never earlier); negative delays
    // count as zero.
    void after(std::chrono::nanoseconds delay, Block block) const;

    // Holds back blocks that have not started until the matching resume();
    // private queues only (no effect on the main and global queues). Resuming
    // a queue that is not suspended is a fatal programming error.
    void suspend() const;
    void resume() const;

    // True when the calling thread is running a block of this queue (also
    // inside syncs onto other queues made from it). The main queue is current
    // on the main thread.
    bool isCurrent() const;

    // An executor that async-dispatches onto this queue.
    Executor executor() const;

    // The label of the innermost queue whose block runs on the calling thread;
    // DispatchMainQueueLabel on the main thread outside other queues; else empty.
    static QString currentLabel();
    static bool isMainThread();

    // Runs the main-queue blocks pending now; main thread only. Returns how
    // many ran. Needed only in processes without a QCoreApplication.
    static int drainMainQueue();
    // Runs the main queue forever: the QCoreApplication's event loop when one
    // exists (the process exits with its code when the loop quits), else a
    // wait-and-drain loop. Main thread only.
    [[noreturn]] static void dispatchMain();

    // Registers `handler` to run once when the process exits normally
    // (exit() or a return from main) while the queues still run their work
    // and delayed blocks still fire: before the workers stop, and before any
    // static object made up to now is destroyed. Handlers registered later
    // run first. What a handler waits for therefore still runs; from a
    // static destructor, work queued at exit never would.
    static void atExitWhileRunning(void (*handler)());

    bool operator==(const DispatchQueue& other) const = default;

private:
    explicit DispatchQueue(std::shared_ptr<detail::QueueCore> core);

    void syncBlock(const Block& block) const;
    void syncReentrantBlock(const Block& block) const;
    void barrierSyncBlock(const Block& block) const;

    template <typename F, typename Run> static auto callBlocking(F& f, const Run& run)
    {
        using Result = std::remove_cvref_t<std::invoke_result_t<F&>>;
        if constexpr (std::is_void_v<Result>) {
            run(Block([&f] { f(); }));
        } else {
            std::optional<Result> result;
            run(Block([&f, &result] { result.emplace(f()); }));
            return std::move(*result);
        }
    }

    std::shared_ptr<detail::QueueCore> m_core;
};

} // namespace platform
