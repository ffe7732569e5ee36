// File locks: not inherited, held across processes and threads, timeouts, unopenable or missing
// files, moves, and replaced files.
#include "platform/foundation/Files/FileLock.h"
#include "platform/foundation/tests/FileTestSupport.h"
#include "platform/testsupport/TestHome.h"
#include "platform/testsupport/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

using platform::FileLock;
using platform::LockMode;
using platform::LockWait;

namespace {

const QString kLockFileName = QStringLiteral("Quillmark.sqlite.quillmarklock");

QString lockPathIn(const QString& label)
{
    return testsupport::makeScratchDirectory(label) + QLatin1Char('/') + kLockFileName;
}

bool tryLock(const QString& path, LockMode mode)
{
    return FileLock::acquire(path, mode, LockWait::Try).ok();
}

const char* modeName(LockMode mode)
{
    return mode == LockMode::Exclusive ? "exclusive" : "shared";
}

// Whether the kernel has a lock request on the file now at `path` waiting
// behind another lock: /proc/locks lists each blocked request with "->",
// naming the file by device and inode.
bool someoneWaitsToLock(const QString& path)
{
    struct stat status { };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    const QByteArray file = QByteArray::number(major(status.st_dev), 16).rightJustified(2, '0') + ':'
        + QByteArray::number(minor(status.st_dev), 16).rightJustified(2, '0') + ':'
        + QByteArray::number(quint64(status.st_ino));
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : locks.readAll().split('\n')) {
        if (line.contains(" -> ") && line.split(' ').contains(file))
            return true;
    }
    return false;
}

} // namespace

// Runs only inside a helper process: holds a lock until the parent closes stdin.
TEST(FileLockHelper, DISABLED_holdLock)
{
    if (qEnvironmentVariable(filetests::kHelperModeVariable) != QStringLiteral("hold-lock"))
        GTEST_SKIP() << "only runs as a helper process";
    const LockMode mode = qEnvironmentVariable("QM_FILETESTS_LOCK_MODE") == QStringLiteral("exclusive")
        ? LockMode::Exclusive
        : LockMode::Shared;
    auto lock = FileLock::acquire(qEnvironmentVariable("QM_FILETESTS_LOCK_PATH"), mode, LockWait::Block);
    ASSERT_TRUE(lock.ok()) << lock.error().description().toStdString();
    filetests::tellParent("locked");
    filetests::waitForParentToCloseInput();
}

// Runs only inside a helper process: does nothing until the parent closes stdin.
TEST(FileLockHelper, DISABLED_idle)
{
    if (qEnvironmentVariable(filetests::kHelperModeVariable) != QStringLiteral("idle"))
        GTEST_SKIP() << "only runs as a helper process";
    filetests::tellParent("idle");
    filetests::waitForParentToCloseInput();
}

TEST(FileLock, spawned_program_does_not_inherit_the_lock)
{
    const QString path = lockPathIn(QStringLiteral("lock-inherit"));
    auto lock = FileLock::acquire(path, LockMode::Exclusive, LockWait::Try);
    ASSERT_TRUE(lock.ok());

    filetests::ChildProcess child(QStringLiteral("FileLockHelper.DISABLED_idle"),
        { { QString::fromLatin1(filetests::kHelperModeVariable), QStringLiteral("idle") } });
    ASSERT_TRUE(child.waitForLine("idle"));
    lock->unlock();
    // Were the descriptor inherited, the running child would still hold the lock.
    EXPECT_TRUE(tryLock(path, LockMode::Exclusive));

    child.closeInput();
    EXPECT_TRUE(child.waitForExit());
}

TEST(FileLock, lock_held_by_another_process_excludes_until_that_process_ends)
{
    struct Case {
        LockMode childMode;
        bool killChild; // else the child exits on its own
        bool sharedAllowedMeanwhile;
    };
    const Case cases[] = {
        { LockMode::Exclusive, false, false },
        { LockMode::Exclusive, true, false },
        { LockMode::Shared, false, true },
        { LockMode::Shared, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(modeName(c.childMode)) + (c.killChild ? ", killed" : ", exits"));
        const QString path = lockPathIn(QStringLiteral("lock-process"));

        filetests::ChildProcess child(QStringLiteral("FileLockHelper.DISABLED_holdLock"),
            { { QString::fromLatin1(filetests::kHelperModeVariable), QStringLiteral("hold-lock") },
                { QStringLiteral("QM_FILETESTS_LOCK_PATH"), path },
                { QStringLiteral("QM_FILETESTS_LOCK_MODE"), QString::fromLatin1(modeName(c.childMode)) } });
        ASSERT_TRUE(child.waitForLine("locked"));

        const auto refused = FileLock::acquire(path, LockMode::Exclusive, LockWait::Try);
        ASSERT_FALSE(refused.ok());
        EXPECT_TRUE(refused.error().is(QMPOSIXErrorDomain, QMPOSIXErrorCode(EWOULDBLOCK)))
            << refused.error().description().toStdString();
        EXPECT_EQ(tryLock(path, LockMode::Shared), c.sharedAllowedMeanwhile);

        if (c.killChild)
            child.kill();
        else
            child.closeInput();
        ASSERT_TRUE(child.waitForExit());
        if (!c.killChild) {
            EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(child.exitCode(), 0);
        }

        EXPECT_TRUE(tryLock(path, LockMode::Exclusive));
    }
}

TEST(FileLock, two_locks_in_one_process_follow_shared_and_exclusive_rules)
{
    struct Case {
        LockMode first;
        LockMode second;
        bool secondGranted;
    };
    const Case cases[] = {
        { LockMode::Exclusive, LockMode::Exclusive, false },
        { LockMode::Exclusive, LockMode::Shared, false },
        { LockMode::Shared, LockMode::Exclusive, false },
        { LockMode::Shared, LockMode::Shared, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(modeName(c.first)) + " then " + modeName(c.second));
        const QString path = lockPathIn(QStringLiteral("lock-pair"));
        auto first = FileLock::acquire(path, c.first, LockWait::Try);
        ASSERT_TRUE(first.ok());
        EXPECT_TRUE(first->isLocked());

        auto second = FileLock::acquire(path, c.second, LockWait::Try);
        EXPECT_EQ(second.ok(), c.secondGranted);
        if (!second.ok()) {
            EXPECT_TRUE(second.error().is(QMPOSIXErrorDomain, QMPOSIXErrorCode(EWOULDBLOCK)));
            EXPECT_EQ(second.error().userInfo().value(QMFilePathErrorKey).toString(), path);
        }

        first->unlock();
        EXPECT_FALSE(first->isLocked());
        if (!c.secondGranted) {
            EXPECT_TRUE(tryLock(path, c.second));
        }
    }
}

TEST(FileLock, blocking_acquire_in_another_thread_waits_for_release)
{
    const QString path = lockPathIn(QStringLiteral("lock-thread"));
    auto holder = FileLock::acquire(path, LockMode::Exclusive, LockWait::Block);
    ASSERT_TRUE(holder.ok());

    std::atomic<bool> released { false };
    std::atomic<bool> acquired { false };
    std::atomic<bool> acquiredBeforeRelease { false };
    std::thread waiter([&] {
        auto lock = FileLock::acquire(path, LockMode::Exclusive, LockWait::Block);
        if (lock.ok()) {
            acquiredBeforeRelease = !released.load();
            acquired = true;
        }
    });

    // Either the waiter got the lock wrongly or the kernel holds it waiting.
    EXPECT_TRUE(testsupport::waitUntil([&] { return acquired.load() || someoneWaitsToLock(path); }));
    EXPECT_FALSE(acquired.load());
    released = true;
    holder->unlock();
    waiter.join();

    EXPECT_TRUE(acquired.load());
    EXPECT_FALSE(acquiredBeforeRelease.load());
}

TEST(FileLock, blocking_acquire_with_timeout_gives_up_with_etimedout)
{
    const QString path = lockPathIn(QStringLiteral("lock-timeout"));
    auto holder = FileLock::acquire(path, LockMode::Shared, LockWait::Block);
    ASSERT_TRUE(holder.ok());

    const auto timedOut = FileLock::acquire(path, LockMode::Exclusive, LockWait::Block, std::chrono::milliseconds(50));
    ASSERT_FALSE(timedOut.ok());
    EXPECT_TRUE(timedOut.error().is(QMPOSIXErrorDomain, QMPOSIXErrorCode(ETIMEDOUT)))
        << timedOut.error().description().toStdString();

    holder->unlock();
    const auto granted = FileLock::acquire(path, LockMode::Exclusive, LockWait::Block, std::chrono::seconds(30));
    EXPECT_TRUE(granted.ok());
}

TEST(FileLock, unopenable_lock_file_is_an_error)
{
    const QString scratch = testsupport::makeScratchDirectory(QStringLiteral("lock-unopenable"));
    QFile plainFile(scratch + QStringLiteral("/plain"));
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();
    ASSERT_TRUE(QDir(scratch).mkdir(QStringLiteral("folder")));

    struct Case {
        QString path;
        int expectedErrno;
    };
    const Case cases[] = {
        { scratch + QStringLiteral("/missing/dir/") + kLockFileName, ENOENT },
        { scratch + QStringLiteral("/folder"), EISDIR },
        { scratch + QStringLiteral("/plain/") + kLockFileName, ENOTDIR },
        { QString(), EINVAL },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        for (LockWait wait : { LockWait::Try, LockWait::Block }) {
            const auto lock = FileLock::acquire(c.path, LockMode::Exclusive, wait);
            ASSERT_FALSE(lock.ok());
            EXPECT_TRUE(lock.error().is(QMPOSIXErrorDomain, QMPOSIXErrorCode(c.expectedErrno)))
                << lock.error().description().toStdString();
            EXPECT_EQ(lock.error().userInfo().value(QMFilePathErrorKey).toString(), c.path);
        }
    }
    EXPECT_FALSE(QFileInfo::exists(scratch + QStringLiteral("/missing")));
}

TEST(FileLock, creates_missing_lock_file_with_requested_mode)
{
    const mode_t savedMask = ::umask(0);
    const QString defaultPath = lockPathIn(QStringLiteral("lock-mode"));
    const QString groupPath = lockPathIn(QStringLiteral("lock-mode"));
    {
        auto withDefault = FileLock::acquire(defaultPath, LockMode::Exclusive, LockWait::Try);
        auto groupWritable = FileLock::acquire(groupPath, LockMode::Exclusive, LockWait::Try, {}, 0664);
        ::umask(savedMask);
        ASSERT_TRUE(withDefault.ok());
        ASSERT_TRUE(groupWritable.ok());
    }
    struct stat status { };
    ASSERT_EQ(::stat(QFile::encodeName(defaultPath).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
    ASSERT_EQ(::stat(QFile::encodeName(groupPath).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0664u);
    // Releasing never removes the lock file.
    EXPECT_TRUE(QFileInfo::exists(defaultPath));
}

TEST(FileLock, moving_transfers_the_lock_and_destruction_releases_it)
{
    const QString path = lockPathIn(QStringLiteral("lock-move"));
    FileLock kept;
    EXPECT_FALSE(kept.isLocked());
    {
        auto acquired = FileLock::acquire(path, LockMode::Exclusive, LockWait::Try);
        ASSERT_TRUE(acquired.ok());
        kept = std::move(acquired.value());
    } // the moved-from object is destroyed here
    EXPECT_TRUE(kept.isLocked());
    EXPECT_EQ(kept.path(), path);
    EXPECT_EQ(kept.mode(), LockMode::Exclusive);
    EXPECT_FALSE(tryLock(path, LockMode::Shared));

    {
        FileLock other(std::move(kept));
        EXPECT_FALSE(tryLock(path, LockMode::Shared));
    }
    EXPECT_TRUE(tryLock(path, LockMode::Exclusive));
}

TEST(FileLock, waiter_locks_the_file_that_replaced_the_one_it_opened)
{
    const QString path = lockPathIn(QStringLiteral("lock-replaced"));
    auto holder = FileLock::acquire(path, LockMode::Exclusive, LockWait::Block);
    ASSERT_TRUE(holder.ok());

    std::atomic<bool> acquired { false };
    std::optional<FileLock> waiterLock;
    std::thread waiter([&] {
        auto lock = FileLock::acquire(path, LockMode::Exclusive, LockWait::Block);
        if (lock.ok()) {
            waiterLock.emplace(std::move(lock.value()));
            acquired = true;
        }
    });
    // Let the waiter open the current file and block on it, then replace the file.
    EXPECT_TRUE(testsupport::waitUntil([&] { return someoneWaitsToLock(path); }));
    ASSERT_EQ(::unlink(QFile::encodeName(path).constData()), 0);
    QFile replacement(path);
    ASSERT_TRUE(replacement.open(QIODevice::WriteOnly));
    replacement.close();
    holder->unlock();
    waiter.join();

    ASSERT_TRUE(acquired.load());
    // The waiter must hold the file now named by the path, or it excludes nobody.
    EXPECT_FALSE(tryLock(path, LockMode::Exclusive));
    waiterLock.reset();
    EXPECT_TRUE(tryLock(path, LockMode::Exclusive));
}
