// Atomic files: exact permissions and no litter, a killed process or failed write keeping the old
// content, read errors, copies, and piecewise writes.
#include "platform/foundation/Files/AtomicFile.h"
#include "platform/testsupport/FilePermissions.h"
#include "platform/foundation/tests/FileTestSupport.h"
#include "platform/testsupport/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>

using platform::AtomicFile;

namespace {

// Hidden entries are included because the temporary files have names that start with a dot;
// without that flag the litter checks would pass with litter present. Sorting by name lets the
// tests compare against a fixed list.
QStringList entriesOf(const QString& directory)
{
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray largeContent(char fill)
{
    // Larger than one write() and one page, so a torn write would show.
    return QByteArray(3 * 1024 * 1024 + 17, fill);
}

// Clears the hooks even when an assertion returns early.
struct HooksReset {
    ~HooksReset() { AtomicFile::setHooks({}); }
};

} // namespace

// Runs only inside a helper process: starts replacing a file and dies between
// writing the temporary file and renaming it.
TEST(AtomicFileHelper, DISABLED_dieBeforeRename)
{
    // The kill below would take the whole test program with it, so a run that merely enables
    // disabled tests must skip this one.
    if (qEnvironmentVariable(filetests::kHelperModeVariable) != QStringLiteral("die-before-rename"))
        GTEST_SKIP() << "only runs as a helper process";
    // SIGKILL cannot be caught, so no destructor or error path gets to remove the temporary file.
    // The return value only satisfies the hook's signature.
    AtomicFile::setHooks({ [](const QString&) {
        ::raise(SIGKILL);
        return 0;
    } });
    const QMStatus written = AtomicFile::write(qEnvironmentVariable("QM_FILETESTS_TARGET"), largeContent('N'));
    ADD_FAILURE() << "the write went on past the hook: " << (written.ok() ? "ok" : "failed");
}

// The cases write to the same path in turn, so each one after the first replaces a file with other
// content and another mode.
TEST(AtomicFile, write_replaces_content_with_exact_permissions_and_leaves_no_litter)
{
    const QString directory = testsupport::makeScratchDirectory(QStringLiteral("atomic-write"));
    const QString path = directory + QStringLiteral("/Preferences.plist");

    struct Case {
        QByteArray data;
        mode_t permissions;
    };
    // The order matters: about 3 MiB is followed by an empty file, so a leftover tail of the old
    // content would show. Mode 0664 would come out as 0644 if it were merely passed to open()
    // under the common umask 022, so it has to be set exactly. The last content needs its length
    // of 8 spelled out, as the constructor would otherwise stop at the NUL after 4 bytes.
    const Case cases[] = {
        { QByteArrayLiteral("first version"), 0644 },
        { largeContent('x'), 0600 },
        { QByteArray(), 0640 },
        { QByteArray("with\0nul", 8), 0664 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.permissions);
        ASSERT_TRUE(AtomicFile::write(path, c.data, c.permissions).ok());
        const auto readBack = AtomicFile::read(path);
        ASSERT_TRUE(readBack.ok());
        EXPECT_EQ(*readBack, c.data);
        EXPECT_EQ(testsupport::filePermissions(path), c.permissions);
        // Compares the whole listing, so a temporary file left by this case or an earlier one
        // fails the test.
        EXPECT_EQ(entriesOf(directory), QStringList { QStringLiteral("Preferences.plist") });
    }
}

// The replacement runs in a child process because the kill has to end a real process in the middle
// of a write, while this one survives to look at the files.
TEST(AtomicFile, process_killed_before_rename_leaves_old_content_intact)
{
    const QString directory = testsupport::makeScratchDirectory(QStringLiteral("atomic-crash"));
    const QString path = directory + QStringLiteral("/Quillmark.sqlite");
    const QByteArray oldContent = largeContent('O');
    ASSERT_TRUE(AtomicFile::write(path, oldContent).ok());

    // These variables are what the helper reads back: the mode that lets it run at all, and the
    // file it is to replace.
    filetests::ChildProcess child(QStringLiteral("AtomicFileHelper.DISABLED_dieBeforeRename"),
        { { QString::fromLatin1(filetests::kHelperModeVariable), QStringLiteral("die-before-rename") },
            { QStringLiteral("QM_FILETESTS_TARGET"), path } });
    ASSERT_TRUE(child.waitForExit());
    // Killed by its hook: the write really stopped between the two steps.
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);

    // The complete new version sits in the abandoned temporary file...
    const QStringList litter = entriesOf(directory).filter(QStringLiteral(".Quillmark.sqlite."));
    // Exactly one file is expected: none would mean that the helper died before it wrote anything.
    ASSERT_EQ(litter.size(), 1);
    const auto abandoned = AtomicFile::read(directory + QLatin1Char('/') + litter.first());
    ASSERT_TRUE(abandoned.ok());
    EXPECT_EQ(*abandoned, largeContent('N'));

    // ...while the target still holds exactly the old one.
    const auto survivor = AtomicFile::read(path);
    ASSERT_TRUE(survivor.ok());
    EXPECT_TRUE(*survivor == oldContent);

    // The abandoned temporary file is still in the directory, and a later write must succeed in
    // spite of it.
    const QByteArray newer = QByteArrayLiteral("written after the crash");
    ASSERT_TRUE(AtomicFile::write(path, newer).ok());
    EXPECT_EQ(AtomicFile::read(path).valueOr({}), newer);
}

// Each case fails for a different reason, and after each one the directory listing, the old file
// and the folder's content must be what they were before.
TEST(AtomicFile, failed_write_removes_temporary_file_and_keeps_old_target)
{
    // Clears the last case's hook when the test ends. That hook refers to locals of the loop,
    // which no longer exist when a later test writes a file.
    HooksReset resetHooks;
    const QString directory = testsupport::makeScratchDirectory(QStringLiteral("atomic-fail"));
    const QString existing = directory + QStringLiteral("/settings.plist");
    ASSERT_TRUE(AtomicFile::write(existing, "old").ok());
    const QString folderTarget = directory + QStringLiteral("/folder");
    ASSERT_TRUE(QDir(directory).mkdir(QStringLiteral("folder")));
    // Gives the folder some content, so the check at the end of the loop can tell that the failed
    // write neither replaced nor emptied it.
    ASSERT_TRUE(AtomicFile::write(folderTarget + QStringLiteral("/inside"), "kept").ok());

    struct Case {
        const char* name;
        QString path;
        int injectedErrno; // 0: no injected failure
        int expectedErrno;
    };
    // Only the rename case injects an error: the hook returns ENOSPC and the write must report
    // that same code, though the disk is not full. In the other cases the hook returns 0, so the
    // error has to come from the path itself.
    const Case cases[] = {
        { "missing directory", directory + QStringLiteral("/missing/settings.plist"), 0, ENOENT },
        { "directory in the way", folderTarget, 0, EISDIR },
        { "rename fails", existing, ENOSPC, ENOSPC },
        { "empty path", QString(), 0, EINVAL },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = entriesOf(directory);
        bool hookRan = false;
        AtomicFile::setHooks({ [&](const QString&) {
            hookRan = true;
            return c.injectedErrno;
        } });

        const QMStatus status = AtomicFile::write(c.path, "new");
        ASSERT_FALSE(status.ok());
        EXPECT_TRUE(status.error().is(QMPOSIXErrorDomain, QMPOSIXErrorCode(c.expectedErrno)))
            << status.error().description().toStdString();
        // The error must carry the path the caller passed, not the name of the temporary file.
        EXPECT_EQ(status.error().userInfo().value(QMFilePathErrorKey).toString(), c.path);
        // Required only where the hook causes the failure; the other cases leave open whether the
        // write gets as far as the hook.
        if (c.injectedErrno != 0) {
            EXPECT_TRUE(hookRan);
        }

        EXPECT_EQ(entriesOf(directory), before);
        EXPECT_EQ(AtomicFile::read(existing).valueOr({}), QByteArrayLiteral("old"));
        EXPECT_EQ(entriesOf(folderTarget), QStringList { QStringLiteral("inside") });
    }
}

TEST(AtomicFile, read_reports_errno_and_path)
{
    const QString directory = testsupport::makeScratchDirectory(QStringLiteral("atomic-read"));
    struct Case {
        QString path;
        int expectedErrno;
    };
    // Opening a directory for reading succeeds on POSIX systems and only the read fails, so EISDIR
    // shows that errors after the open are reported too. For an empty path open() would give
    // ENOENT, while EINVAL is expected here.
    const Case cases[] = {
        { directory + QStringLiteral("/absent"), ENOENT },
        { directory, EISDIR },
        { QString(), EINVAL },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto result = AtomicFile::read(c.path);
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(result.error().is(QMPOSIXErrorDomain, QMPOSIXErrorCode(c.expectedErrno)))
            << result.error().description().toStdString();
        EXPECT_EQ(result.error().userInfo().value(QMFilePathErrorKey).toString(), c.path);
    }
}

TEST(AtomicFile, copy_streams_the_source_into_place_and_a_failure_keeps_the_old_target)
{
    const QString directory = testsupport::makeScratchDirectory(QStringLiteral("atomic-copy"));
    const QString source = directory + QStringLiteral("/source.bin");
    const QString target = directory + QStringLiteral("/target.bin");
    ASSERT_TRUE(AtomicFile::write(source, largeContent('s')).ok());
    ASSERT_TRUE(AtomicFile::write(target, QByteArrayLiteral("old")).ok());

    {
        // The inner scope ends the hook before the copy below, which has to succeed.
        HooksReset reset;
        AtomicFile::setHooks({ [](const QString&) { return EIO; } });
        const QMStatus failed = AtomicFile::copy(source, target);
        ASSERT_FALSE(failed.ok());
        EXPECT_TRUE(failed.error().is(QMPOSIXErrorDomain, QMPOSIXErrorCode(EIO)));
        EXPECT_EQ(AtomicFile::read(target).valueOr({}), QByteArrayLiteral("old"));
        // The failed copy must leave just the two files, listed in name order.
        EXPECT_EQ(entriesOf(directory), (QStringList { QStringLiteral("source.bin"), QStringLiteral("target.bin") }));
    }

    ASSERT_TRUE(AtomicFile::copy(source, target, 0600).ok());
    EXPECT_EQ(AtomicFile::read(target).valueOr({}), largeContent('s'));
    EXPECT_EQ(testsupport::filePermissions(target), mode_t(0600));

    const QString missing = directory + QStringLiteral("/missing.bin");
    const QMStatus noSource = AtomicFile::copy(missing, target);
    ASSERT_FALSE(noSource.ok());
    EXPECT_TRUE(noSource.error().is(QMPOSIXErrorDomain, QMPOSIXErrorCode(ENOENT)));
    // When the source cannot be read, the error names the source and not the target.
    EXPECT_EQ(noSource.error().userInfo().value(QMFilePathErrorKey).toString(), missing);
    EXPECT_FALSE(AtomicFile::copy(directory, target).ok()) << "a folder is no file to copy";
    // Neither of the two refused copies may have touched the result of the successful one.
    EXPECT_EQ(AtomicFile::read(target).valueOr({}), largeContent('s'));
}

TEST(AtomicFile, a_file_written_in_pieces_replaces_the_target_only_when_committed)
{
    const QString directory = testsupport::makeScratchDirectory(QStringLiteral("atomic-pieces"));
    const QString target = directory + QStringLiteral("/export.txt");
    ASSERT_TRUE(AtomicFile::write(target, QByteArrayLiteral("earlier export")).ok());

    struct Case {
        const char* name;
        int injectedErrno; // 0: the commit goes through
    };
    // The refused commit has to come first: both rounds expect the target to hold the earlier
    // export until their commit, and the successful round replaces it.
    const Case cases[] = { { "rename refused", ENOSPC }, { "committed", 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HooksReset reset;
        const QMResult<QString> temporary = AtomicFile::createTemporary(target);
        ASSERT_TRUE(temporary.ok());
        EXPECT_EQ(QFileInfo(*temporary).absolutePath(), directory) << "beside the target, so a rename replaces it";
        // The temporary file stays private to its owner while it is filled; the mode asked for,
        // 0640, is expected only on the committed target.
        EXPECT_EQ(testsupport::filePermissions(*temporary), mode_t(0600));
        {
            // The block closes the file, which flushes QFile's buffer, so all the pieces are on
            // disk before the commit.
            QFile pieces(*temporary);
            ASSERT_TRUE(pieces.open(QIODevice::WriteOnly | QIODevice::Append));
            // Three pieces of 3145745 bytes, filled with a, b and c, make 9437235 bytes in all.
            for (int piece = 0; piece < 3; ++piece)
                pieces.write(largeContent(char('a' + piece)));
        }
        EXPECT_EQ(AtomicFile::read(target).valueOr({}), QByteArrayLiteral("earlier export"));

        QByteArray seenAtRename;
        // The hook is given the temporary file's path, so reading it there captures what the
        // rename is about to put in place.
        AtomicFile::setHooks({ [&](const QString& path) {
            seenAtRename = AtomicFile::read(path).valueOr({});
            return c.injectedErrno;
        } });
        const QMStatus committed = AtomicFile::commit(*temporary, target, 0640);
        EXPECT_EQ(seenAtRename.size(), 3 * largeContent('a').size()) << "complete before it is renamed";
        // Holds for both rounds: a successful commit renames the temporary file away, and a
        // refused one removes it.
        EXPECT_EQ(entriesOf(directory), QStringList { QStringLiteral("export.txt") });
        if (c.injectedErrno) {
            ASSERT_FALSE(committed.ok());
            EXPECT_TRUE(committed.error().is(QMPOSIXErrorDomain, QMPOSIXErrorCode(c.injectedErrno)));
            EXPECT_EQ(AtomicFile::read(target).valueOr({}), QByteArrayLiteral("earlier export"));
        } else {
            ASSERT_TRUE(committed.ok()) << committed.error().description().toStdString();
            EXPECT_EQ(AtomicFile::read(target).valueOr({}), seenAtRename);
            EXPECT_EQ(testsupport::filePermissions(target), mode_t(0640));
        }
    }

    // A temporary file of another folder could not replace the target whole.
    const QString elsewhere = testsupport::makeScratchDirectory(QStringLiteral("atomic-elsewhere"));
    const QMResult<QString> stray = AtomicFile::createTemporary(elsewhere + QStringLiteral("/export.txt"));
    ASSERT_TRUE(stray.ok());
    // EXDEV is the code rename() gives across file systems. Both scratch directories may lie on
    // one file system, where a rename would work, so the test expects a refusal because the
    // folders differ.
    const QMStatus refused = AtomicFile::commit(*stray, target);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().is(QMPOSIXErrorDomain, QMPOSIXErrorCode(EXDEV)));
    // A refused commit also uses up the temporary file, so the caller has nothing to remove.
    EXPECT_FALSE(QFileInfo::exists(*stray));
    // The target still has the 9437235 bytes of the second round.
    EXPECT_EQ(AtomicFile::read(target).valueOr({}).size(), 3 * largeContent('a').size());
    // The target's folder must already exist; it is not created on the way.
    EXPECT_FALSE(AtomicFile::createTemporary(directory + QStringLiteral("/missing/export.txt")).ok());
}
