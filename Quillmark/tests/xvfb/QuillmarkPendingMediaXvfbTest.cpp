// A photo attached with `quillmark2 new -a` while the journal window is open
// is taken into the store by the running program, without a new launch: the
// photo's file arrives and the journal window's entry shows it; selecting
// the entry leaves the toolbar's list buttons where they were. A movie the
// program cannot read keeps its record and its file, as a photo that cannot
// be read does, so the entry's reference to it still names it.

#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"
#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Editor/Embedded/QMURLUtilities.h"

#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QHash>
#include <QImage>
#include <QList>

#include <cstdlib>

#include <gtest/gtest.h>

using namespace platform::uitest;
using runningcopies::RunningCopies;

namespace {

const QString launcher = QStringLiteral(QM_CLI_LAUNCHER);

const QColor photoColour(40, 90, 160);

// Where `image` holds anything but its commonest colour (the bar's
// background): the places of its buttons, whether drawn enabled or greyed.
QList<bool> inkOf(const QImage& image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    }
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    QList<bool> ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            ink.append(std::abs(qRed(pixel) - qRed(background)) + std::abs(qGreen(pixel) - qGreen(background))
                    + std::abs(qBlue(pixel) - qBlue(background))
                > 48);
        }
    }
    return ink;
}

// Whether the buttons of two grabs of one bar stand in the same places: a
// button enabled by the selection changes its shade, not its ink, while one
// that moved leaves most of its ink elsewhere.
bool sameButtonPlaces(const QImage& before, const QImage& after)
{
    if (before.size() != after.size())
        return false;
    const QList<bool> a = inkOf(before);
    const QList<bool> b = inkOf(after);
    int differing = 0;
    int inked = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        differing += a[i] != b[i] ? 1 : 0;
        inked += a[i] || b[i] ? 1 : 0;
    }
    return inked > 0 && differing * 10 <= inked;
}

// The pixels of `image` close to the photo's colour.
int photoPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            count += std::abs(pixel.red() - photoColour.red()) < 24
                    && std::abs(pixel.green() - photoColour.green()) < 24
                    && std::abs(pixel.blue() - photoColour.blue()) < 24
                ? 1
                : 0;
        }
    }
    return count;
}

class PendingMediaWhileRunning : public RunningCopies {
protected:
    struct Photos {
        int records = -1; // -1 while the store cannot be read
        int withFile = -1;
        int withThumbnail = -1;
    };
    Photos photos() const
    {
        Photos counts;
        readStore([&](QMManagedObjectContext& context) {
            counts = { 0, 0, 0 };
            platform::FetchRequest request;
            request.entityName = QStringLiteral("Photo");
            const QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
            for (platform::ManagedObject* object : fetched ? fetched->objects : QList<platform::ManagedObject*>()) {
                if (auto* photo = dynamic_cast<QMPhoto*>(object)) {
                    ++counts.records;
                    counts.withFile += photo->hasDataValue() ? 1 : 0;
                    counts.withThumbnail += photo->thumbnail() ? 1 : 0;
                }
            }
        });
        return counts;
    }
    // The video records of the store; -1 while it cannot be read.
    int videoRecords() const
    {
        int count = -1;
        readStore([&](QMManagedObjectContext& context) {
            platform::FetchRequest request;
            request.entityName = QStringLiteral("Video");
            const QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
            count = 0;
            for (platform::ManagedObject* object : fetched ? fetched->objects : QList<platform::ManagedObject*>())
                count += dynamic_cast<QMVideo*>(object) ? 1 : 0;
        });
        return count;
    }
    // Runs `quillmark2 --no-stdin new TEXT -a FILES…` on the home; false when it fails.
    bool newEntry(const QString& text, const QStringList& files)
    {
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUILLMARK_HOME"), home);
        cli.setProcessEnvironment(environment);
        cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        cli.start(launcher,
            QStringList { QStringLiteral("--no-stdin"), QStringLiteral("new"), text, QStringLiteral("-a") } + files);
        return platform::uitest::processEnds(cli, 60000) && cli.exitCode() == 0;
    }
    QString writtenPhoto(const QString& name) const
    {
        const QString photo = QDir(home).filePath(name);
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(photoColour);
        EXPECT_TRUE(picture.save(photo, "JPEG"));
        return photo;
    }
};

TEST_F(PendingMediaWhileRunning, a_photo_from_the_command_line_is_imported_by_the_running_program)
{
    QM_REQUIRE_XVFB();
    QProcess* running = startRunningCopy();
    const QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty());
    EXPECT_EQ(photos().records, 0);

    ASSERT_TRUE(newEntry(QStringLiteral("Pier at dusk"), { writtenPhoto(QStringLiteral("pier.jpg")) }));
    EXPECT_EQ(photos().records, 1) << "the command line made the photo's record";

    Photos counts;
    EXPECT_TRUE(waitUntil([&] { return (counts = photos()).withFile == 1 && counts.withThumbnail == 1; }, 60000))
        << "the running program left the photo waiting (" << counts.withFile << " of " << counts.records
        << " with a file, " << counts.withThumbnail << " with a thumbnail)";
    EXPECT_EQ(running->state(), QProcess::Running) << "the program ended instead";

    // The entry, read in the detail column, shows the photo (its blue).
    const QRect frame = windowGeometry(window);
    const QRect timeline(frame.x() + 195, frame.y() + 60, 290, frame.height() - 80);
    const QRect detail(frame.x() + 500, frame.y() + 60, frame.width() - 520, frame.height() - 80);
    // The toolbar over the sidebar and the list keeps its buttons where they
    // were when the selection changes (a first click must not land on
    // another command).
    const QRect listToolbar(frame.x(), frame.y() + 20, 488, 36);
    const QImage toolbarBefore = grabScreenImage(listToolbar);
    ASSERT_TRUE(journalwindowtest::clickAt(QPoint(timeline.x() + 100, timeline.y() + 60)));
    EXPECT_TRUE(waitUntil([&] { return photoPixels(grabScreenImage(detail)) > 400; }, 20000))
        << "the entry does not show its photo";
    // Waited for: a repaint under way on a busy machine may show for a frame.
    EXPECT_TRUE(waitUntil([&] { return sameButtonPlaces(toolbarBefore, grabScreenImage(listToolbar)); }, 5000))
        << "the toolbar's buttons moved with the selection";
    const Screenshot shot = saveScreenshot(
        grabScreenImage(frame), QStringLiteral("pending-media"), QStringLiteral("imported-while-running"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
}

TEST_F(PendingMediaWhileRunning, a_movie_the_program_cannot_read_keeps_its_record_and_its_file)
{
    QM_REQUIRE_XVFB();
    QProcess* running = startRunningCopy();
    ASSERT_FALSE(waitForJournalWindow(running).isEmpty());

    // Bytes that are no movie (as a cut-off download is), beside a photo:
    // one pass takes both and saves once, so the photo's file in the store
    // says the pass has ended.
    const QString movie = QDir(home).filePath(QStringLiteral("harbour.mov"));
    QFile bytes(movie);
    ASSERT_TRUE(bytes.open(QIODevice::WriteOnly));
    bytes.write(QByteArray(4000, '\x5a'));
    bytes.close();
    ASSERT_TRUE(newEntry(QStringLiteral("Harbour"), { movie, writtenPhoto(QStringLiteral("quay.jpg")) }));
    ASSERT_EQ(videoRecords(), 1) << "the command line made the video's record";

    EXPECT_TRUE(waitUntil([&] { return photos().withFile == 1; }, 60000)) << "the pass never took the photo";
    EXPECT_EQ(videoRecords(), 1) << "the entry names a video the store no longer has";
    QStringList waiting;
    readStore([&](QMManagedObjectContext& context) {
        if (const std::optional<QUrl> folder = QMURLUtilities::pendingMediaURL(&context))
            waiting = QDir(folder->toLocalFile()).entryList({ QStringLiteral("*.mov") }, QDir::Files);
    });
    EXPECT_EQ(waiting.size(), 1) << "the movie's bytes are no longer kept";
    EXPECT_EQ(running->state(), QProcess::Running) << "the program ended instead";
}

} // namespace
