#include "QMCore/Files/QMTemporaryPaths.h"
#include "QMCore/Files/tests/FilesTestSupport.h"

#include "platform/foundation/TemporaryFiles.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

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
    const QString missing = testsupport::makeScratchDirectory(QStringLiteral("tmpmissing")) + QStringLiteral("/no/such");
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
