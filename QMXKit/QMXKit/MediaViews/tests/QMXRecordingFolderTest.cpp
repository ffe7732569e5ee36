// The release of a recording's folder: the recorder's own folder goes with its recording, and a URL that
// is not a local file inside it removes nothing, least of all the working folder.
#include "QMXKit/MediaViews/QMXRecordingFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

bool writeFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("kept") == 4;
}

// A working folder holding a file of the user's, and beside it the folder a
// recorder made with its recording; the process works in the former.
class QMXRecordingFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        working = scratch.filePath(QStringLiteral("working"));
        recording = scratch.filePath(QStringLiteral("recording.Ab12Cd"));
        ASSERT_TRUE(QDir().mkpath(working));
        ASSERT_TRUE(QDir().mkpath(recording));
        ASSERT_TRUE(writeFile(working + QStringLiteral("/notes.txt")));
        ASSERT_TRUE(writeFile(recording + QStringLiteral("/recording.flac")));
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(working));
    }
    void TearDown() override { QDir::setCurrent(previous); }

    QTemporaryDir scratch;
    QString working;
    QString recording;
    QString previous;
};

TEST_F(QMXRecordingFolderTest, only_a_local_file_inside_the_recorders_folder_removes_that_folder)
{
    struct Case {
        const char* name;
        QUrl file;
        QString folder;
        bool removed;
    };
    const QList<Case> cases = {
        { "not a local file", QUrl(QStringLiteral("https://example.org/recording.flac")), recording, false },
        { "an empty URL", QUrl(), recording, false },
        { "a relative file name", QUrl::fromLocalFile(QStringLiteral("recording.flac")), recording, false },
        { "a file elsewhere", QUrl::fromLocalFile(working + QStringLiteral("/notes.txt")), recording, false },
        { "no folder made", QUrl::fromLocalFile(recording + QStringLiteral("/recording.flac")), QString(), false },
        { "the recording in its folder", QUrl::fromLocalFile(recording + QStringLiteral("/recording.flac")), recording,
            true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QMXRemoveRecordingFolder(c.file, c.folder), c.removed);
        EXPECT_TRUE(QDir(working).exists()) << "the working folder went";
        EXPECT_TRUE(QFile::exists(working + QStringLiteral("/notes.txt"))) << "the working folder's file went";
        EXPECT_TRUE(QFile::exists(scratch.path())) << "the folder around both went";
        EXPECT_EQ(QFile::exists(recording + QStringLiteral("/recording.flac")), !c.removed);
        EXPECT_EQ(QFile::exists(recording), !c.removed);
    }
}

} // namespace
