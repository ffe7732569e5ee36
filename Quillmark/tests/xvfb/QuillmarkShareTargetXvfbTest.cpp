// The share target as "Open with" runs it: two pictures on its command
// line and text on its standard input become one new entry in the shared
// store once the user saves in its window.

#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Entries/Entry/QMEntry.h"

#include "platform/photos/tests/PhotoLibraryFixtures.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <gtest/gtest.h>

using namespace platform::uitest;
using runningcopies::RunningCopies;

namespace {

// Both tests run the share program as a child process whose QUILLMARK_HOME is the fixture's
// `home`, and judge it from outside. This one polls the store while the window is open, clicks
// Save by screen position, and reads the store again after the process has ended. The next one
// opens no store and looks at exit status and standard error alone.
TEST_F(RunningCopies, a_share_of_two_files_and_standard_input_leaves_an_entry)
{
    QM_REQUIRE_XVFB();
    QStringList files;
    // The capture dates run against the command line's order (beach.jpg on 2 June, dunes.jpg on 1
    // June); the checks below count the pictures and do not look at their order.
    for (const auto& [name, day] : { std::pair { "beach.jpg", 2 }, std::pair { "dunes.jpg", 1 } }) {
        const QString path = QDir(home).filePath(QString::fromLatin1(name));
        ASSERT_TRUE(
            photofixtures::writePicture(path, photofixtures::capturedAt(QDateTime(QDate(2024, 6, day), QTime(10, 0)))));
        files.append(path);
    }
    QProcess share;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUILLMARK_HOME"), home);
    share.setProcessEnvironment(environment);
    // The child's error output joins the test's own, so its messages appear in the test log.
    share.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    share.start(QStringLiteral(QM_SHARE_EXTENSION_PROGRAM), files);
    ASSERT_TRUE(share.waitForStarted(10000));
    share.write("A day at the sea\n");
    // Closes once the written line has gone out, which gives the child its end of input.
    share.closeWriteChannel();

    // The attachments the store holds, or -1 while it cannot be read.
    const auto attachmentCount = [this] {
        int count = -1;
        // The result of `readStore` is dropped on purpose: a failed read leaves -1, and the
        // caller's `waitUntil` simply asks again.
        readStore([&](QMManagedObjectContext& context) {
            const QMResult<qint64> counted = context.countForFetchRequest(QMAttachment::fetchRequest());
            count = counted ? static_cast<int>(*counted) : -1;
        });
        return count;
    };
    QStringList windows;
    // The predicate also fills `windows`, so `windows.front()` is valid once this has passed.
    ASSERT_TRUE(waitUntil([&] { return !(windows = windowsOf(&share)).isEmpty(); }, 30000)) << "no share window";
    // The media strip fills once the pictures are read into the store.
    EXPECT_TRUE(waitUntil([&] { return attachmentCount() == 2; }, 30000)) << "the pictures were never read";
    const Screenshot shot = saveScreenshot(grabScreenImage(windowGeometry(windows.front())),
        QStringLiteral("prefs-helper"), QStringLiteral("share-window"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    // A click on Save, at the window's lower right (a Save before the
    // pictures are in would wait for them).
    const QRect frame = windowGeometry(windows.front());
    // The point is counted from the lower right corner, so it follows the window's size: a frame
    // at (100, 100) of 600 by 400 has right 699 and bottom 499, and the click lands at (637, 465).
    runTool(QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QString::number(frame.right() - 62), QString::number(frame.bottom() - 34),
            QStringLiteral("click"), QStringLiteral("1") });
    ASSERT_TRUE(platform::uitest::processEnds(share, 30000)) << "saving did not end the share";
    EXPECT_EQ(share.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(share.exitCode(), 0);

    // Stays -1 when no entry holds the text, which tells that failure from 0, an entry saved
    // without its pictures.
    int attachments = -1;
    ASSERT_TRUE(readStore([&](QMManagedObjectContext& context) {
        for (QMEntry* entry : entriesIn(context)) {
            if (entry->markdownText().contains(QStringLiteral("A day at the sea")))
                attachments = static_cast<int>(entry->attachments().size());
        }
    }));
    EXPECT_EQ(attachments, 2) << "no entry with the shared text and both pictures";
}

TEST_F(RunningCopies, a_misspelt_option_is_refused_before_a_window_opens)
{
    QM_REQUIRE_XVFB();
    const QString photo = QDir(home).filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(
        photofixtures::writePicture(photo, photofixtures::capturedAt(QDateTime(QDate(2024, 6, 2), QTime(10, 0)))));
    // For `--link=...` the refusal names only the part before the equals sign. The last two rows
    // must be accepted, so refusing every command line would fail too.
    const struct {
        QStringList arguments;
        int status;
        const char* refusal; // on standard error, or nothing
    } cases[] = {
        { { QStringLiteral("--titel"), QStringLiteral("Trip"), photo }, 2, "unknown option \u201C--titel\u201D" },
        { { QStringLiteral("--link=https://example.org"), photo }, 2, "unknown option \u201C--link\u201D" },
        { { QStringLiteral("--title"), QStringLiteral("Trip"), photo }, 0, nullptr },
        { { QStringLiteral("--"), photo }, 0, nullptr },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.arguments.join(QLatin1Char(' ')).toStdString());
        QProcess share;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUILLMARK_HOME"), home);
        // Lets an accepted share end by itself, as nobody clicks in its window here.
        environment.insert(QStringLiteral("QUILLMARK_QUIT_AFTER_LAUNCH"), QStringLiteral("1"));
        share.setProcessEnvironment(environment);
        share.start(QStringLiteral(QM_SHARE_EXTENSION_PROGRAM), entry.arguments);
        share.closeWriteChannel();
        ASSERT_TRUE(platform::uitest::processEnds(share, 60000)) << "the share never ended";
        EXPECT_EQ(share.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(share.exitCode(), entry.status);
        // Readable because this test, unlike the first, leaves the error channel unforwarded.
        const QString errors = QString::fromUtf8(share.readAllStandardError());
        // An accepted share may still print other messages; only the refusal's wording must be
        // absent.
        if (entry.refusal)
            EXPECT_TRUE(errors.contains(QString::fromUtf8(entry.refusal))) << errors.toStdString();
        else
            EXPECT_FALSE(errors.contains(QStringLiteral("unknown option"))) << errors.toStdString();
    }
}

} // namespace
