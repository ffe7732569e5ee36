// Temporary files: the private root and refused unsafe ones, private unique files and folders, and
// rejected patterns.
#include "platform/foundation/Files/TemporaryFiles.h"
#include "platform/foundation/tests/FileTestSupport.h"
#include "platform/testsupport/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using platform::TemporaryFile;
using platform::TemporaryFiles;

namespace {

// The defaults describe a path where nothing exists, so a failed lookup needs no separate error
// value.
struct Status {
    bool exists = false;
    bool isLink = false;
    bool isDirectory = false;
    bool isRegular = false;
    uid_t owner = 0;
    mode_t permissions = 0;
};

Status statusOf(const QString& path)
{
    struct stat st { };
    Status result;
    // lstat looks at the link itself. With stat, a link to a private directory would look just
    // like a private directory.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return result;
    result.exists = true;
    result.isLink = S_ISLNK(st.st_mode);
    result.isDirectory = S_ISDIR(st.st_mode);
    result.isRegular = S_ISREG(st.st_mode);
    result.owner = st.st_uid;
    // The mask keeps the setuid, setgid and sticky bits as well, so a comparison with 0700 is
    // exact and fails if one of them is set.
    result.permissions = st.st_mode & 07777;
    return result;
}

// Each test gets its own $TMPDIR, so the real per-user root is never touched.
class TemporaryFilesTest : public ::testing::Test {
protected:
    TemporaryFilesTest()
        : m_base(testsupport::makeScratchDirectory(QStringLiteral("tmpdir")))
        , m_environment("TMPDIR", QFile::encodeName(m_base))
    {
    }

    // Worked out here independently of TemporaryFiles, from the scratch folder and the effective
    // user id.
    QString expectedRoot() const { return m_base + QStringLiteral("/quillmark-%1").arg(::geteuid()); }

    // Must stay declared before m_environment: members are initialised in this order, and the
    // environment is set from this path.
    QString m_base;
    filetests::ScopedEnvironment m_environment;
};

} // namespace

TEST_F(TemporaryFilesTest, root_is_created_private_and_reused)
{
    const auto root = TemporaryFiles::root();
    ASSERT_TRUE(root.ok()) << root.error().description().toStdString();
    EXPECT_EQ(*root, expectedRoot());

    const Status status = statusOf(*root);
    EXPECT_TRUE(status.isDirectory);
    EXPECT_FALSE(status.isLink);
    EXPECT_EQ(status.owner, ::geteuid());
    EXPECT_EQ(status.permissions, 0700u);

    // The second call finds the directory the first one made and must accept it, not fail because
    // it exists.
    const auto again = TemporaryFiles::root();
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*again, *root);
}

TEST_F(TemporaryFilesTest, root_ignores_umask_when_creating)
{
    // This mask strips every permission bit, so a plain mkdir with mode 0700 would leave a
    // directory of mode 0. The root can only reach 0700 if its mode is set apart from the umask.
    const mode_t savedMask = ::umask(0777);
    // The umask belongs to the whole process, so it is restored before any assertion can leave the
    // test.
    const auto root = TemporaryFiles::root();
    ::umask(savedMask);
    ASSERT_TRUE(root.ok()) << root.error().description().toStdString();
    EXPECT_EQ(statusOf(*root).permissions, 0700u);
}

TEST_F(TemporaryFilesTest, unsafe_existing_root_is_refused_without_fallback)
{
    const QString decoy = testsupport::makeScratchDirectory(QStringLiteral("decoy"));
    // The decoy has the right owner and mode, which leaves the link as the only ground for
    // refusal.
    ASSERT_EQ(::chmod(QFile::encodeName(decoy).constData(), 0700), 0);

    struct Case {
        const char* name;
        // Puts something unsuitable at the root's path before root() runs. An ASSERT inside it
        // leaves only the callback, not the test.
        std::function<void(const QByteArray& root)> plant;
        int expectedErrno;
    };
    const Case cases[] = {
        { "symbolic link to a private directory",
            [&](const QByteArray& root) {
                ASSERT_EQ(::symlink(QFile::encodeName(decoy).constData(), root.constData()), 0);
            },
            ELOOP },
        { "world-writable directory",
            [](const QByteArray& root) {
                ASSERT_EQ(::mkdir(root.constData(), 0700), 0);
                // mkdir applies the umask, so asking it for 0777 under a umask of 022 would give
                // 0755. chmod sets the bits exactly.
                ASSERT_EQ(::chmod(root.constData(), 0777), 0);
            },
            EPERM },
        { "group-readable directory",
            [](const QByteArray& root) {
                ASSERT_EQ(::mkdir(root.constData(), 0700), 0);
                // Access for the group alone is enough to refuse; others have none here.
                ASSERT_EQ(::chmod(root.constData(), 0750), 0);
            },
            EPERM },
        { "regular file",
            [](const QByteArray& root) {
                QFile file(QFile::decodeName(root));
                // Opening for writing creates the file, and the destructor closes it, which leaves
                // an empty regular file at the root's path.
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            },
            ENOTDIR },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray root = QFile::encodeName(expectedRoot());
        c.plant(root);

        const auto result = TemporaryFiles::root();
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(result.error().is(QMPOSIXErrorDomain, QMPOSIXErrorCode(c.expectedErrno)))
            << result.error().description().toStdString();
        // Both creators depend on the root, so they must fail too and not pick another place.
        EXPECT_FALSE(TemporaryFiles::createFile(QStringLiteral("Quillmark_XXXXXX.tmp")).ok());
        EXPECT_FALSE(TemporaryFiles::createDirectory(QStringLiteral("quillmarkdir.XXXXXX")).ok());

        // Nothing was made through the planted root, nor anywhere else.
        EXPECT_TRUE(QDir(decoy).isEmpty());
        // The planted entry must be the only one in the base folder, which rules out a second root
        // beside it. Hidden and system entries are listed so that nothing escapes the comparison.
        EXPECT_EQ(QDir(m_base).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList { QFileInfo(expectedRoot()).fileName() });
        // Only the two EPERM cases plant a directory with a wrong mode, so only there could a
        // silent chmod to 0700 show.
        if (c.expectedErrno == EPERM) {
            EXPECT_NE(statusOf(QFile::decodeName(root)).permissions, 0700u) << "the root must not be repaired";
        }

        // The next case plants at the same path, so it must be free again. This call removes a
        // planted directory, and the unlink after it removes the link or the regular file.
        QDir(QFile::decodeName(root)).removeRecursively();
        ::unlink(root.constData());
    }
}

TEST_F(TemporaryFilesTest, root_owned_by_another_user_is_refused)
{
    const QByteArray root = QFile::encodeName(expectedRoot());
    // The mode is already right, so the owner is the only thing wrong once chown succeeds.
    ASSERT_EQ(::mkdir(root.constData(), 0700), 0);
    // Giving a directory away needs privileges, so an ordinary run skips here. A group of -1
    // leaves the group unchanged.
    if (::chown(root.constData(), ::geteuid() + 4242, static_cast<gid_t>(-1)) != 0)
        GTEST_SKIP() << "changing the owner needs privileges this run does not have";

    const auto result = TemporaryFiles::root();
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().is(QMPOSIXErrorDomain, QMPOSIXErrorCode(EPERM)))
        << result.error().description().toStdString();
}

TEST_F(TemporaryFilesTest, files_are_private_unique_and_follow_the_pattern)
{
    const QString pattern = QStringLiteral("Quillmark_XXXXXX.tmp");
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        // Each object goes out of scope at the end of its round, yet all 200 files are counted
        // after the loop: destroying the object does not delete its file.
        auto file = TemporaryFiles::createFile(pattern);
        ASSERT_TRUE(file.ok()) << file.error().description().toStdString();
        const QFileInfo info(file->path());
        EXPECT_EQ(info.absolutePath(), expectedRoot());
        EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("Quillmark_")));
        EXPECT_TRUE(info.fileName().endsWith(QStringLiteral(".tmp")));
        // Six placeholder characters are replaced by six others, so the length stays at 10 + 6 + 4
        // = 20.
        EXPECT_EQ(info.fileName().size(), pattern.size());
        EXPECT_FALSE(info.fileName().contains(QStringLiteral("XXXXXX")));
        seen.insert(file->path());

        const Status status = statusOf(file->path());
        EXPECT_TRUE(status.isRegular);
        EXPECT_EQ(status.permissions, 0600u);
        EXPECT_GE(file->fd(), 0);
    }
    EXPECT_EQ(seen.size(), 200);
    EXPECT_EQ(QDir(expectedRoot()).entryList(QDir::Files).size(), 200);
}

TEST_F(TemporaryFilesTest, file_descriptor_writes_to_the_named_file)
{
    // Text after the placeholder is optional for files, and no separator is needed before it.
    auto file = TemporaryFiles::createFile(QStringLiteral("exportXXXXXX"));
    ASSERT_TRUE(file.ok());
    ASSERT_EQ(::write(file->fd(), "hello", 5), 5);
    // Closing gives up the descriptor, which then reads -1, but keeps the file and its path for
    // the reader below.
    file->close();
    EXPECT_EQ(file->fd(), -1);

    QFile reader(file->path());
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    EXPECT_EQ(reader.readAll(), QByteArrayLiteral("hello"));

    // The path moves along with the object, so the new owner can remove the file even though the
    // descriptor is already closed.
    TemporaryFile moved = std::move(file.value());
    ASSERT_TRUE(moved.remove().ok());
    EXPECT_FALSE(QFileInfo::exists(moved.path()));
}

TEST_F(TemporaryFilesTest, directories_are_private_and_unique)
{
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const auto directory = TemporaryFiles::createDirectory(QStringLiteral("quillmarkdir.XXXXXX"));
        ASSERT_TRUE(directory.ok()) << directory.error().description().toStdString();
        const QFileInfo info(*directory);
        EXPECT_EQ(info.absolutePath(), expectedRoot());
        EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("quillmarkdir.")));
        // "quillmarkdir." has 13 characters and the placeholder 6, so each name has 19.
        EXPECT_EQ(info.fileName().size(), QStringLiteral("quillmarkdir.XXXXXX").size());
        const Status status = statusOf(*directory);
        EXPECT_TRUE(status.isDirectory);
        EXPECT_EQ(status.permissions, 0700u);
        seen.insert(*directory);
    }
    EXPECT_EQ(seen.size(), 50);
}

TEST_F(TemporaryFilesTest, bad_patterns_are_rejected_and_create_nothing)
{
    // Each entry breaks the pattern in its own way: no placeholder, five X instead of six, a
    // slash, leading dots, or an embedded NUL at which a C string would end early.
    const QString forBoth[] = {
        QString(),
        QStringLiteral("Quillmark.tmp"),
        QStringLiteral("XXXXX"),
        QStringLiteral("sub/XXXXXX"),
        QStringLiteral("/tmp/XXXXXX"),
        QStringLiteral("..XXXXXX"),
        QStringLiteral("XXXXXX/.."),
        QStringLiteral("../XXXXXX"),
        QStringLiteral("nul") + QChar(0) + QStringLiteral("XXXXXX"),
    };
    // The root is made first, so an EINVAL below comes from the pattern, and the emptiness check
    // at the end has a real folder to look at.
    ASSERT_TRUE(TemporaryFiles::root().ok());
    for (const QString& pattern : forBoth) {
        SCOPED_TRACE(pattern.toStdString());
        const auto file = TemporaryFiles::createFile(pattern);
        ASSERT_FALSE(file.ok());
        EXPECT_TRUE(file.error().is(QMPOSIXErrorDomain, QMPOSIXErrorCode(EINVAL)));
        const auto directory = TemporaryFiles::createDirectory(pattern);
        ASSERT_FALSE(directory.ok());
        EXPECT_TRUE(directory.error().is(QMPOSIXErrorDomain, QMPOSIXErrorCode(EINVAL)));
    }

    // mkdtemp has no suffix: the placeholder must end the pattern.
    const auto suffixed = TemporaryFiles::createDirectory(QStringLiteral("quillmarkdir.XXXXXX.d"));
    ASSERT_FALSE(suffixed.ok());
    EXPECT_TRUE(suffixed.error().is(QMPOSIXErrorDomain, QMPOSIXErrorCode(EINVAL)));

    EXPECT_TRUE(QDir(expectedRoot()).isEmpty());
    // The one entry is the root itself, so no rejected pattern left anything beside it either.
    EXPECT_EQ(QDir(m_base).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
}
