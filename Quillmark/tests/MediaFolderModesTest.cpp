// The media folders beside the store hold the user's photos, videos and
// recordings: a fresh store's are the user's alone (0700) whatever the
// umask, and those an older build left open to others (0755) are closed
// again at the next start, their media still there.

#include "HelperOfferAnswered.h"

#include "platform/testsupport/FilePermissions.h"
#include "platform/testsupport/TestHome.h"
#include "platform/testsupport/WaitUntil.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/stat.h>

using namespace std::chrono_literals;
using testsupport::filePermissions;

// Named: the test sources are built as one unit.
namespace mediamodes {

// Beside the store; the one of media handed over comes with the first.
const QStringList kMediaFolders { QStringLiteral("QuillmarkPhotos"), QStringLiteral("QuillmarkPhotos/Thumbnails"),
    QStringLiteral("QuillmarkVideos"), QStringLiteral("QuillmarkAudios"), QStringLiteral("QuillmarkPDFAttachments") };
const QString kHandedOverFolder = QStringLiteral("PendingMedia");

QProcessEnvironment mediaEnvironment(const QString& home, bool quitAfterLaunch)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUILLMARK_HOME"), home);
    environment.remove(QStringLiteral("QUILLMARK_APP_PATH"));
    if (quitAfterLaunch)
        environment.insert(QStringLiteral("QUILLMARK_QUIT_AFTER_LAUNCH"), QStringLiteral("1"));
    if (!environment.contains(QStringLiteral("DISPLAY")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

// Runs the program to its end; its standard error when it failed.
std::optional<QString> runToEnd(const QString& program, const QStringList& arguments, const QString& home)
{
    QProcess process;
    process.setProcessEnvironment(mediaEnvironment(home, true));
    process.start(program, arguments);
    process.closeWriteChannel();
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return QStringLiteral("did not end");
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString::fromUtf8(process.readAllStandardError());
    return std::nullopt;
}

QString storeFolderBelow(const QString& home)
{
    QDirIterator found(home, { QStringLiteral("Quillmark.sqlite") }, QDir::Files, QDirIterator::Subdirectories);
    return found.hasNext() ? QFileInfo(found.next()).absolutePath() : QString();
}

// The photo folder's one photo (the thumbnails lie in a folder of their own).
QString photoIn(const QDir& storeFolder)
{
    const QFileInfoList files
        = QDir(storeFolder.filePath(QStringLiteral("QuillmarkPhotos"))).entryInfoList(QDir::Files);
    return files.size() == 1 ? files.first().absoluteFilePath() : QString();
}

class MediaFolderModes : public ::testing::Test {
protected:
    // The programs make their folders under the umask most desktops set.
    void SetUp() override { m_umask = ::umask(022); }
    void TearDown() override { ::umask(m_umask); }

private:
    mode_t m_umask = 0;
};

} // namespace mediamodes

using namespace mediamodes;

TEST_F(MediaFolderModes, a_fresh_stores_media_folders_are_the_users_alone_and_older_open_ones_close_at_the_start)
{
    const QString home = testsupport::makeScratchDirectory(QStringLiteral("media-modes"));
    ASSERT_TRUE(testsupport::presetHelperOfferAnswered(home));
    const QString application = QStringLiteral(QM_MAIN_APPLICATION);
    ASSERT_EQ(runToEnd(application, {}, home), std::nullopt);
    const QDir storeFolder(storeFolderBelow(home));
    ASSERT_TRUE(storeFolder.exists());

    // A photo handed over by the command line (in a folder of its own),
    // taken in by the application.
    QByteArray photo;
    {
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QBuffer buffer(&photo);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, "PNG"));
    }
    const QString given
        = QDir(testsupport::makeScratchDirectory(QStringLiteral("media-given"))).filePath(QStringLiteral("garden.png"));
    {
        QFile file(given);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(photo);
    }
    ASSERT_EQ(runToEnd(QStringLiteral(QM_CLI_LAUNCHER),
                  { QStringLiteral("new"), QStringLiteral("--no-stdin"), QStringLiteral("-a"), given,
                      QStringLiteral("--"), QStringLiteral("The garden") },
                  home),
        std::nullopt);
    EXPECT_EQ(filePermissions(storeFolder.filePath(kHandedOverFolder)), mode_t(0700));
    QProcess open;
    open.setProcessEnvironment(mediaEnvironment(home, false));
    open.start(application, {});
    const bool takenIn = testsupport::waitUntil([&] {
        return !photoIn(storeFolder).isEmpty()
            && !QDir(storeFolder.filePath(QStringLiteral("QuillmarkPhotos/Thumbnails"))).isEmpty(QDir::Files);
    });
    open.terminate();
    ASSERT_TRUE(open.waitForFinished(120000));
    ASSERT_TRUE(takenIn) << "the photo was not taken in";

    for (const QString& folder : kMediaFolders) {
        ASSERT_TRUE(QFileInfo(storeFolder.filePath(folder)).isDir()) << folder.toStdString();
        EXPECT_EQ(filePermissions(storeFolder.filePath(folder)), mode_t(0700)) << folder.toStdString();
    }

    QFile stored(photoIn(storeFolder));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray storedBytes = stored.readAll();
    stored.close();

    // As an older build left them.
    QStringList folders = kMediaFolders;
    if (QFileInfo(storeFolder.filePath(kHandedOverFolder)).isDir())
        folders.append(kHandedOverFolder);
    for (const QString& folder : std::as_const(folders))
        ASSERT_EQ(::chmod(QFile::encodeName(storeFolder.filePath(folder)).constData(), 0755), 0);
    ASSERT_EQ(runToEnd(application, {}, home), std::nullopt);
    for (const QString& folder : std::as_const(folders))
        EXPECT_EQ(filePermissions(storeFolder.filePath(folder)), mode_t(0700)) << folder.toStdString();
    QFile kept(photoIn(storeFolder));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << "the photo is no longer readable by its owner";
    EXPECT_EQ(kept.readAll(), storedBytes);
}
