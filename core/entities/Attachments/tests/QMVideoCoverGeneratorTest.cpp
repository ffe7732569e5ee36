// Covers of videos: the frame asked for (the first when the video is
// shorter), turned upright, within the largest size, and noData for a
// missing file or a video without data.

#include "core/entities/Attachments/Video/QMVideoCoverGenerator.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Attachments/tests/QMMediaTestSupport.h"

#include "platform/av/tests/AVFixtures.h"
#include "platform/dispatch/DispatchSemaphore.h"

#include <QFile>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

class QMVideoCoverGeneratorTest : public QMMediaTestBase {
protected:
    QMVideoCoverGeneratorTest()
        : QMMediaTestBase(QStringLiteral("video-cover"))
    {
    }

    QString coverMovie(const QString& name, int width, int height, int frames, int rotation = 0)
    {
        avfixtures::MovieRecipe recipe;
        recipe.width = width;
        recipe.height = height;
        recipe.frames = frames;
        recipe.rotationDegrees = rotation;
        const QString path = sourcePath(name);
        EXPECT_TRUE(avfixtures::writeMovie(path, recipe));
        return path;
    }

    // The shared generator's result, waited for.
    static QMResult<QImage> generate(const QString& path, std::optional<QSize> maxSize, double seconds)
    {
        auto result = std::make_shared<std::optional<QMResult<QImage>>>();
        auto mutex = std::make_shared<std::mutex>();
        QMVideoCoverGenerator::sharedGenerator().generateCoverImage(
            QUrl::fromLocalFile(path), maxSize, seconds, [result, mutex](QMResult<QImage> cover) {
                std::lock_guard lock(*mutex);
                result->emplace(std::move(cover));
            });
        QMVideoCoverGenerator::sharedGenerator().queue().waitUntilAllOperationsAreFinished();
        std::lock_guard lock(*mutex);
        if (!*result)
            return QMError::fromRecord(
                QStringLiteral("test"), 1, { { QMLocalizedDescriptionKey, QStringLiteral("no completion") } });
        return **result;
    }
};

bool isNoData(const QMResult<QImage>& result)
{
    return !result.ok() && result.error().is(QMVideoCoverGeneratorErrorDomain, QMVideoCoverGeneratorErrorNoData);
}

} // namespace

TEST_F(QMVideoCoverGeneratorTest, covers_are_upright_within_the_largest_size)
{
    const struct {
        const char* name;
        int width;
        int height;
        int rotation;
        std::optional<QSize> maxSize;
        QSize expected;
    } cases[] = {
        { "landscape", 64, 32, 0, std::nullopt, { 64, 32 } },
        { "portrait", 64, 32, 90, std::nullopt, { 32, 64 } },
        { "portrait the other way", 64, 32, 270, std::nullopt, { 32, 64 } },
        { "bounded wide", 640, 320, 0, QSize(200, 200), { 200, 100 } },
        { "bounded portrait", 640, 320, 90, QSize(200, 200), { 100, 200 } },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const QString path = coverMovie(
            QString::fromLatin1(row.name) + QStringLiteral(".mp4"), row.width, row.height, 2, row.rotation);
        const QMResult<QImage> cover = generate(path, row.maxSize, 0);
        ASSERT_TRUE(cover.ok()) << cover.error().description().toStdString();
        EXPECT_EQ(cover->size(), row.expected);
        if (row.maxSize) {
            EXPECT_LE(cover->width(), row.maxSize->width());
            EXPECT_LE(cover->height(), row.maxSize->height());
        }
    }
}

TEST_F(QMVideoCoverGeneratorTest, a_time_beyond_the_end_gives_the_first_frame)
{
    const QString path = coverMovie(QStringLiteral("frames.mp4"), 32, 32, 20);
    const struct {
        double seconds;
        int frame;
    } cases[] = { { 0, 0 }, { 1.5, 15 }, { 2.5, 0 }, { 100, 0 } };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.seconds);
        const QMResult<QImage> cover = generate(path, std::nullopt, row.seconds);
        ASSERT_TRUE(cover.ok()) << cover.error().description().toStdString();
        EXPECT_NEAR(qGray(cover->pixel(16, 28)), avfixtures::movieFrameGray(row.frame), 12);
    }
}

TEST_F(QMVideoCoverGeneratorTest, a_missing_file_completes_with_noData)
{
    auto result = std::make_shared<std::optional<QMResult<QImage>>>();
    QMVideoCoverGenerator::sharedGenerator().generateCoverImage(
        QUrl::fromLocalFile(sourcePath(QStringLiteral("gone.mp4"))),
        [result](QMResult<QImage> cover) { result->emplace(std::move(cover)); });
    QMVideoCoverGenerator::sharedGenerator().queue().waitUntilAllOperationsAreFinished();
    ASSERT_TRUE(result->has_value());
    EXPECT_TRUE(isNoData(**result));
}

TEST_F(QMVideoCoverGeneratorTest, the_synchronous_form_needs_hasData)
{
    const QString path = coverMovie(QStringLiteral("stored.mp4"), 64, 32, 2);
    QFile source(path);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QMVideo* video = QMVideo::insertInManagedObjectContext(&context());
    ASSERT_TRUE(video->importVideoData(source.readAll(), false).ok());
    ASSERT_TRUE(QFile::exists(video->dataURL().toLocalFile()));

    const QMResult<QImage> withData = QMVideoCoverGenerator::coverImage(*video, QSize(40, 40));
    ASSERT_TRUE(withData.ok()) << withData.error().description().toStdString();
    EXPECT_EQ(withData->size(), QSize(40, 20));

    for (const std::optional<bool> flag : { std::optional<bool>(false), std::optional<bool>() }) {
        video->setHasData(flag);
        EXPECT_TRUE(isNoData(QMVideoCoverGenerator::coverImage(*video, std::nullopt)))
            << "a file lies at the data URL, but the video does not claim it";
    }
}

TEST_F(QMVideoCoverGeneratorTest, at_most_four_covers_are_made_at_once)
{
    // Every cover blocks until released. Four start; a fifth would start
    // while they block if the queue let it.
    QMVideoCoverGenerator generator;
    const QString path = coverMovie(QStringLiteral("busy.mp4"), 32, 32, 1);
    std::atomic<int> running = 0;
    std::atomic<int> most = 0;
    std::atomic<int> finished = 0;
    platform::DispatchSemaphore started(0);
    platform::DispatchSemaphore release(0);
    constexpr int total = 12;
    for (int index = 0; index < total; ++index)
        generator.generateCoverImage(QUrl::fromLocalFile(path), [&](QMResult<QImage>) {
            const int now = ++running;
            int seen = most.load();
            while (now > seen && !most.compare_exchange_weak(seen, now)) { }
            started.signal();
            release.wait();
            --running;
            ++finished;
        });
    for (int index = 0; index < QMVideoCoverGenerator::maxConcurrentCovers; ++index)
        ASSERT_TRUE(started.wait(std::chrono::seconds(60))) << "watchdog";
    // Time for a fifth to start, were the limit not kept; with the limit
    // none does and this simply waits.
    (void)started.wait(std::chrono::milliseconds(300));
    EXPECT_EQ(most.load(), QMVideoCoverGenerator::maxConcurrentCovers);
    for (int index = 0; index < total; ++index)
        release.signal();
    generator.queue().waitUntilAllOperationsAreFinished();
    EXPECT_EQ(finished.load(), total);
    EXPECT_EQ(most.load(), QMVideoCoverGenerator::maxConcurrentCovers);
}
