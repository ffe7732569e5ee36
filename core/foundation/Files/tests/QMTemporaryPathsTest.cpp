// Temporary paths: exclusive private files, missing directories, the private root and its listing,
// and the sweep's rules.
#include "core/foundation/Files/QMTemporaryPaths.h"
#include "core/foundation/Files/tests/FilesTestSupport.h"

#include "platform/foundation/Files/TemporaryFiles.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

const QRegularExpression tempFileName(QStringLiteral("^Quillmark_[A-Za-z0-9]{6}\\.tmp$"));

} // namespace

TEST(QMTemporaryPaths, file_in_directory_is_created_exclusively_and_privately)
{
    const QString dir = testsupport::makeScratchDirectory(QStringLiteral("tmpfile"));
    QSet<QString> seen;
    for (int i = 0; i < 20; ++i) {
        auto path = tempFilePathInDirectory(dir);
        ASSERT_TRUE(path.ok()) << path.error().description().toStdString();
        const QFileInfo info(*path);
        EXPECT_EQ(info.absolutePath(), QDir(dir).absolutePath());
        EXPECT_TRUE(tempFileName.match(info.fileName()).hasMatch()) << info.fileName().toStdString();
        EXPECT_TRUE(info.isFile());
        EXPECT_EQ(info.size(), 0);
        EXPECT_EQ(filestest::permissions(*path), 0600u);
        EXPECT_FALSE(seen.contains(*path));
        seen.insert(*path);
    }

    auto url = tempFileURL(QUrl::fromLocalFile(dir));
    ASSERT_TRUE(url.ok());
    EXPECT_TRUE(url->isLocalFile());
    EXPECT_TRUE(QFileInfo(url->toLocalFile()).isFile());
}

TEST(QMTemporaryPaths, missing_directory_is_an_error)
{
    const QString missing
        = testsupport::makeScratchDirectory(QStringLiteral("tmpmissing")) + QStringLiteral("/no/such");
    auto path = tempFilePathInDirectory(missing);
    ASSERT_FALSE(path.ok());
    EXPECT_EQ(path.error().domain(), QMPOSIXErrorDomain);
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST(QMTemporaryPaths, process_files_and_directories_live_in_the_private_root_and_are_listed)
{
    auto root = platform::TemporaryFiles::root();
    ASSERT_TRUE(root.ok());

    auto file = tempFileURL();
    ASSERT_TRUE(file.ok());
    const QFileInfo fileInfo(file->toLocalFile());
    EXPECT_EQ(fileInfo.absolutePath(), QDir(*root).absolutePath());
    EXPECT_TRUE(tempFileName.match(fileInfo.fileName()).hasMatch());
    EXPECT_TRUE(fileInfo.isFile());

    auto directory = tempDirectoryURL();
    ASSERT_TRUE(directory.ok()) << directory.error().description().toStdString();
    const QString directoryPath = QDir::cleanPath(directory->toLocalFile());
    const QFileInfo directoryInfo(directoryPath);
    EXPECT_TRUE(directoryInfo.isDir());
    EXPECT_EQ(directoryInfo.absolutePath(), QDir(*root).absolutePath());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^quillmarkdir\\.[A-Za-z0-9]{6}$"))
                    .match(directoryInfo.fileName())
                    .hasMatch())
        << directoryInfo.fileName().toStdString();
    EXPECT_EQ(filestest::permissions(directoryPath), 0700u);

    auto second = tempDirectoryURL();
    ASSERT_TRUE(second.ok());
    EXPECT_NE(*second, *directory);

    // A file inside a listed directory is not listed (no descent).
    QFile nested(QDir(directoryPath).filePath(QStringLiteral("inner")));
    ASSERT_TRUE(nested.open(QIODevice::WriteOnly));
    nested.close();

    auto listed = existingQuillmarkTempFiles();
    ASSERT_TRUE(listed.has_value());
    QStringList paths;
    for (const QUrl& url : *listed)
        paths.append(QDir::cleanPath(url.toLocalFile()));
    EXPECT_TRUE(paths.contains(QDir::cleanPath(file->toLocalFile())));
    EXPECT_TRUE(paths.contains(directoryPath));
    EXPECT_FALSE(paths.contains(QDir(directoryPath).filePath(QStringLiteral("inner"))));
}

namespace {

// Sets a folder's modification time `seconds` into the past.
void ageFolder(const QString& path, qint64 seconds)
{
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = time(nullptr) - seconds;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

} // namespace

TEST(QMTemporaryPaths, the_sweep_removes_only_settled_folders_no_process_holds_and_follows_no_link)
{
    auto root = platform::TemporaryFiles::root();
    ASSERT_TRUE(root.ok());
    const QString outside = testsupport::makeScratchDirectory(QStringLiteral("tmpsweep-outside"));
    QFile target(QDir(outside).filePath(QStringLiteral("keep.txt")));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write("mine");
    target.close();

    // What a killed import leaves: an unpacked copy with a link to a file
    // elsewhere and a link to a folder elsewhere.
    const QString killed = QDir(*root).filePath(QStringLiteral("quillmarkdir.KILLED"));
    ASSERT_TRUE(QDir().mkpath(killed + QStringLiteral("/photos")));
    QFile member(killed + QStringLiteral("/photos/a.jpg"));
    ASSERT_TRUE(member.open(QIODevice::WriteOnly));
    member.close();
    ASSERT_TRUE(QFile::link(target.fileName(), killed + QStringLiteral("/linked.txt")));
    ASSERT_TRUE(QFile::link(outside, killed + QStringLiteral("/linkedFolder")));
    ageFolder(killed, 3600);
    // One just made by a process that has not locked it yet.
    const QString fresh = QDir(*root).filePath(QStringLiteral("quillmarkdir.FRESH1"));
    ASSERT_TRUE(QDir().mkpath(fresh));
    // A link under the folder name, to a folder elsewhere.
    const QString linkName = QDir(*root).filePath(QStringLiteral("quillmarkdir.LINKED"));
    ASSERT_TRUE(QFile::link(outside, linkName));
    // Another name.
    const QString other = QDir(*root).filePath(QStringLiteral("otherdir.OLD123"));
    ASSERT_TRUE(QDir().mkpath(other));
    ageFolder(other, 3600);
    // This process's own working folder, however old.
    auto own = tempDirectoryURL();
    ASSERT_TRUE(own.ok());
    const QString ownPath = QDir(own->toLocalFile()).absolutePath();
    ageFolder(ownPath, 3600);

    EXPECT_EQ(deleteAbandonedTempDirectories(*root), 1);
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_TRUE(QFileInfo(fresh).isDir());
    EXPECT_TRUE(QFileInfo(linkName).isSymLink());
    EXPECT_TRUE(QFileInfo(other).isDir());
    EXPECT_TRUE(QFileInfo(ownPath).isDir());
    // Nothing the links pointed at went with them.
    EXPECT_TRUE(QFileInfo(target.fileName()).isFile());
    EXPECT_TRUE(QFileInfo(outside).isDir());

    // Once the process lets its folder go (it was removed and made again
    // by hand, as a killed run leaves it), the next sweep takes it.
    ASSERT_TRUE(QDir(ownPath).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(ownPath));
    ageFolder(ownPath, 3600);
    EXPECT_EQ(deleteAbandonedTempDirectories(*root), 1);
    EXPECT_FALSE(QFileInfo::exists(ownPath));

    QDir(fresh).removeRecursively();
    QFile::remove(linkName);
    QDir(other).removeRecursively();
}
