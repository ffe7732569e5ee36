// Advisory whole-file flock(2) locks: opening the lock file read-only and close-on-exec, acquiring
// with a timeout, and unlocking.
#include "platform/foundation/Files/FileLock.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

int openLockFile(const QByteArray& path, mode_t createMode)
{
    int fd;
    do {
        fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, createMode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// True when `fd` still is the file named `path`: a lock taken on a file that
// was unlinked or replaced meanwhile excludes nobody.
bool stillNamedBy(int fd, const QByteArray& path)
{
    struct stat opened { };
    struct stat named { };
    if (::fstat(fd, &opened) != 0 || ::stat(path.constData(), &named) != 0)
        return false;
    return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Takes the lock on `fd`; returns 0 or an errno value.
int lockDescriptor(int fd, int operation, LockWait wait, std::chrono::milliseconds timeout, Clock::time_point deadline)
{
    if (wait == LockWait::Try)
        return ::flock(fd, operation | LOCK_NB) == 0 ? 0 : errno;

    if (timeout.count() <= 0) {
        while (::flock(fd, operation) != 0) {
            if (errno != EINTR)
                return errno;
        }
        return 0;
    }

    // flock has no timed wait: poll with a growing pause.
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0)
            return 0;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return errno;
        const auto now = Clock::now();
        if (now >= deadline)
            return ETIMEDOUT;
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(25));
    }
}

} // namespace

FileLock::FileLock(int fd, QString path, LockMode mode)
    : m_fd(fd)
    , m_path(std::move(path))
    , m_mode(mode)
{
}

FileLock::FileLock(FileLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_path(std::move(other.m_path))
    , m_mode(other.m_mode)
{
}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other) {
        unlock();
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
        m_mode = other.m_mode;
    }
    return *this;
}

FileLock::~FileLock()
{
    unlock();
}

void FileLock::unlock()
{
    if (m_fd < 0)
        return;
    // Closing the only descriptor of the open file description drops the lock.
    ::close(m_fd);
    m_fd = -1;
}

QMResult<FileLock> FileLock::acquire(
    const QString& path, LockMode mode, LockWait wait, std::chrono::milliseconds timeout, mode_t createMode)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        return QMError::fromErrno(EINVAL, path);

    const QByteArray nativePath = QFile::encodeName(path);
    const int operation = mode == LockMode::Exclusive ? LOCK_EX : LOCK_SH;
    const auto deadline = Clock::now() + timeout;

    for (;;) {
        const int fd = openLockFile(nativePath, createMode);
        if (fd < 0)
            return QMError::fromErrno(errno, path);

        const int failure = lockDescriptor(fd, operation, wait, timeout, deadline);
        if (failure != 0) {
            ::close(fd);
            // EWOULDBLOCK and EAGAIN are one value on Linux; name it once.
            return QMError::fromErrno(failure == EAGAIN ? EWOULDBLOCK : failure, path);
        }
        if (stillNamedBy(fd, nativePath))
            return FileLock(fd, path, mode);
        // Someone removed or replaced the file while we waited: lock the new one.
        ::close(fd);
    }
}

} // namespace platform
