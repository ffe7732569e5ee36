#pragma once
// Advisory whole-file locks between processes and between threads of one
// process: our stand-in for file coordination and the store's lock file.
//
// Locks are flock(2) locks. They belong to the open file description, so two
// FileLocks on the same file exclude each other even inside one process (one
// per thread or per object), and the kernel drops a lock when its holder
// exits or crashes. The lock file is opened read-only (an exclusive flock
// needs no write access) and close-on-exec, so a spawned program never
// inherits a lock. The lock file itself is never removed; only its lock
// matters.

#include "platform_foundation_export.h"
#include "platform/foundation/QMError.h"

#include <QString>

#include <chrono>
#include <sys/types.h>

namespace platform {

enum class LockMode { Shared, Exclusive };
enum class LockWait { Block, Try };

class PLATFORM_FOUNDATION_EXPORT FileLock {
public:
    // An object that holds no lock.
    FileLock() = default;
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // Opens `path` (creating it with `createMode`, less the umask, when
    // missing) and takes a lock of `mode` on it.
    // - Try: fails at once with QMPOSIXErrorDomain EWOULDBLOCK when another
    //   holder conflicts.
    // - Block with a zero timeout: waits as long as it takes.
    // - Block with a positive timeout: fails with QMPOSIXErrorDomain
    //   ETIMEDOUT when the lock is still taken after `timeout`.
    // A lock file that cannot be opened (missing directory, no permission, a
    // directory in its place) is an error carrying errno and the path.
    static QMResult<FileLock> acquire(const QString& path, LockMode mode, LockWait wait,
        std::chrono::milliseconds timeout = {}, mode_t createMode = 0644);

    bool isLocked() const { return m_fd >= 0; }
    const QString& path() const { return m_path; }
    LockMode mode() const { return m_mode; }

    // Releases the lock now; the destructor does the same. Idempotent.
    void unlock();

private:
    FileLock(int fd, QString path, LockMode mode);

    int m_fd = -1;
    QString m_path;
    LockMode m_mode = LockMode::Shared;
};

} // namespace platform
