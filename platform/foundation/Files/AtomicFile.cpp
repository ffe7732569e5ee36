// Atomic whole-file writes and copies: a synced temporary file renamed over the target, then the
// directory synced.
#include "platform/foundation/Files/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Guards installedHooks, which setHooks may replace on one thread while a write on another thread
// reads it.
std::mutex hooksMutex;
AtomicFile::Hooks installedHooks;

// Returns a copy taken under the lock, so moveIntoPlace runs the hook with the mutex released. A
// hook that itself writes through AtomicFile or calls setHooks would otherwise lock the same
// non-recursive mutex twice.
AtomicFile::Hooks currentHooks()
{
    std::lock_guard guard(hooksMutex);
    return installedHooks;
}

// Owns a descriptor; closes it unless released.
class Descriptor {
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    // With two owners of one number, the second close could hit an unrelated descriptor opened in
    // between.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    // Closes now and reports the result, as a delayed write error may surface here.
    int close()
    {
        const int result = ::close(m_fd);
        // Cleared even when close failed: Linux frees the number regardless, so another close from
        // the destructor could hit a different file.
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

// Returns 0 or an errno value. write(2) may take fewer bytes than offered, so the loop advances by
// what was taken: with 100 bytes to write and 60 accepted, the next round offers the last 40.
int writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            // The signal came before any byte was written, so data and size still hold and the
            // same call is repeated.
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        size -= written;
    }
    return 0;
}

} // namespace

void AtomicFile::setHooks(Hooks hooks)
{
    std::lock_guard guard(hooksMutex);
    installedHooks = std::move(hooks);
}

namespace {

// The names of `path`'s folder, of the target and of a temporary file
// pattern beside it; false for a path that names no file.
struct TargetNames {
    QByteArray directory;
    QByteArray target;
    QByteArray temporaryPattern;
};

// For "/a/b.txt" this gives the folder "/a", the target "/a/b.txt" and the pattern
// "/a/.b.txt.XXXXXX". A relative path is resolved against the current directory.
std::optional<TargetNames> targetNames(const QString& path)
{
    const QFileInfo info(path);
    // A null character would cut the name short at the system call and so name another file; a
    // path ending in a slash has an empty fileName().
    if (path.isEmpty() || path.contains(QChar(0)) || info.fileName().isEmpty())
        return std::nullopt;
    TargetNames names;
    names.directory = QFile::encodeName(info.absolutePath());
    names.target = QFile::encodeName(info.absoluteFilePath());
    names.temporaryPattern = names.directory + "/." + QFile::encodeName(info.fileName()) + ".XXXXXX";
    return names;
}

// Gives the complete temporary file its permissions, syncs it and renames
// it over the target, then syncs the folder; the temporary file goes on
// failure. `fd` is the temporary file's descriptor, closed here.
QMStatus moveIntoPlace(Descriptor& fd, const QByteArray& temporary, const TargetNames& names, int directoryFd,
    mode_t permissions, const QString& path)
{
    // The error comes in by value, so errno is read before unlink can overwrite it.
    const auto fail = [&](int error) -> QMStatus {
        ::unlink(temporary.constData());
        return QMError::fromErrno(error, path);
    };
    // mkostemp creates files with mode 0600, so the wanted bits are set before the rename and the
    // target name never shows the interim mode. The mask drops the file type bits: 0100644 becomes
    // 0644.
    if (::fchmod(fd.get(), permissions & 07777) != 0)
        return fail(errno);
    // Has to come before the rename; otherwise a power loss could leave the target name on a file
    // whose data never reached the disk.
    if (::fsync(fd.get()) != 0)
        return fail(errno);
    // Closed ahead of the rename so that a late write error still leaves the old target in place.
    if (fd.close() != 0)
        return fail(errno);

    if (const AtomicFile::Hooks hooks = currentHooks(); hooks.beforeRename) {
        if (const int error = hooks.beforeRename(QFile::decodeName(temporary)))
            return fail(error);
    }

    if (::rename(temporary.constData(), names.target.constData()) != 0)
        return fail(errno);

    // fsync gives EINVAL for a descriptor that does not support syncing, which is tolerated for
    // the folder. The rename has already used up the temporary name, so this path returns directly
    // instead of going through fail().
    if (::fsync(directoryFd) != 0 && errno != EINVAL)
        return QMError::fromErrno(errno, path);
    return {};
}

// The temporary file, filled by `fill` (which answers 0 or an errno
// value), synced and renamed over `path`.
QMStatus replaceFileWith(const QString& path, mode_t permissions, const std::function<int(int fd)>& fill)
{
    const std::optional<TargetNames> names = targetNames(path);
    if (!names)
        return QMError::fromErrno(EINVAL, path);

    // Opened first so that a missing directory fails before anything is created.
    Descriptor directoryFd(::open(names->directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directoryFd.get() < 0)
        return QMError::fromErrno(errno, path);

    // mkostemp overwrites the six X's in place, so it gets its own writable copy, which afterwards
    // holds the real name needed for unlink and rename.
    QByteArray temporary = names->temporaryPattern;
    Descriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return QMError::fromErrno(errno, path);

    if (const int error = fill(fd.get())) {
        ::unlink(temporary.constData());
        return QMError::fromErrno(error, path);
    }
    return moveIntoPlace(fd, temporary, *names, directoryFd.get(), permissions, path);
}

} // namespace

QMStatus AtomicFile::write(const QString& path, const QByteArray& data, mode_t permissions)
{
    return replaceFileWith(path, permissions, [&data](int fd) { return writeAll(fd, data.constData(), data.size()); });
}

QMStatus AtomicFile::copy(const QString& sourcePath, const QString& path, mode_t permissions)
{
    if (sourcePath.isEmpty() || sourcePath.contains(QChar(0)))
        return QMError::fromErrno(EINVAL, sourcePath);
    // The source is opened and checked before replaceFileWith runs, so a missing source never
    // leads to a temporary file.
    Descriptor source(::open(QFile::encodeName(sourcePath).constData(), O_RDONLY | O_CLOEXEC));
    if (source.get() < 0)
        return QMError::fromErrno(errno, sourcePath);
    struct stat status { };
    if (::fstat(source.get(), &status) != 0)
        return QMError::fromErrno(errno, sourcePath);
    // Opening a folder read-only succeeds, and only the later read would fail; testing here stops
    // before anything is created.
    if (S_ISDIR(status.st_mode))
        return QMError::fromErrno(EISDIR, sourcePath);
    // A read or write error leaves the lambda as an errno value, on which replaceFileWith removes
    // the half-filled temporary file.
    return replaceFileWith(path, permissions, [&source](int fd) {
        char buffer[65536];
        for (;;) {
            const ssize_t count = ::read(source.get(), buffer, sizeof buffer);
            if (count < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            if (count == 0)
                return 0;
            if (const int error = writeAll(fd, buffer, count))
                return error;
        }
    });
}

// The descriptor closes on return and only the name is handed over; commit() opens the file again
// by that name.
QMResult<QString> AtomicFile::createTemporary(const QString& path)
{
    const std::optional<TargetNames> names = targetNames(path);
    if (!names)
        return QMError::fromErrno(EINVAL, path);
    QByteArray temporary = names->temporaryPattern;
    Descriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return QMError::fromErrno(errno, path);
    return QFile::decodeName(temporary);
}

// Takes over the temporary file: the early error returns for a bad target, another folder or a
// failed open remove it too, so the caller has nothing to clean up.
QMStatus AtomicFile::commit(const QString& temporaryPath, const QString& path, mode_t permissions)
{
    const QByteArray temporary = QFile::encodeName(temporaryPath);
    const std::optional<TargetNames> names = targetNames(path);
    if (!names || temporaryPath.isEmpty() || temporaryPath.contains(QChar(0))) {
        if (!temporaryPath.isEmpty())
            ::unlink(temporary.constData());
        return QMError::fromErrno(EINVAL, path);
    }
    // A rename only replaces the target whole within its own folder.
    if (QFile::encodeName(QFileInfo(temporaryPath).absolutePath()) != names->directory) {
        ::unlink(temporary.constData());
        return QMError::fromErrno(EXDEV, path);
    }
    Descriptor directoryFd(::open(names->directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directoryFd.get() < 0) {
        // Saved first because unlink may set errno itself.
        const int error = errno;
        ::unlink(temporary.constData());
        return QMError::fromErrno(error, path);
    }
    // Read-only access is enough for fchmod and fsync. O_NOFOLLOW makes the open fail on a
    // symbolic link, so the mode change cannot land on the file behind it.
    Descriptor fd(::open(temporary.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return QMError::fromErrno(error, path);
    }
    return moveIntoPlace(fd, temporary, *names, directoryFd.get(), permissions, path);
}

// stat follows links, so a link to a regular file gives that file's mode. A missing path, a folder
// or a device gives `otherwise`.
mode_t AtomicFile::permissionsToKeep(const QString& path, mode_t otherwise)
{
    struct stat status { };
    if (::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode))
        return status.st_mode & 07777;
    return otherwise;
}

QMResult<QByteArray> AtomicFile::read(const QString& path)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        return QMError::fromErrno(EINVAL, path);

    Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return QMError::fromErrno(errno, path);

    struct stat status { };
    if (::fstat(fd.get(), &status) != 0)
        return QMError::fromErrno(errno, path);
    if (S_ISDIR(status.st_mode))
        return QMError::fromErrno(EISDIR, path);

    QByteArray content;
    // The size is only a hint for the allocation. The loop reads to the end of the file, so one
    // that has grown since, or that reports size 0 as many under /proc do, still comes back in
    // full.
    if (status.st_size > 0)
        content.reserve(static_cast<qsizetype>(status.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return QMError::fromErrno(errno, path);
        }
        if (count == 0)
            break;
        content.append(buffer, static_cast<qsizetype>(count));
    }
    return content;
}

} // namespace platform
