// The web image view: the placeholder without an address, the image once
// the cache has it, a new request keeping the old image until its bytes
// come, and undecodable bytes showing the placeholder.

#include "QMXKit/MediaViews/QMAsyncImageView.h"

#include "core/entities/Attachments/ImageCache/AsyncImageCache.h"
#include "core/model/HTTP/QMHTTPClient.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>

#include <atomic>

using namespace std::chrono_literals;

namespace {

// Answers every request with 404 and counts them.
class RefusingHTTPClient : public QMHTTPClient {
public:
    // The count rises before the answer is returned, so a test that has seen a load end also finds
    // its request counted.
    QMResult<QMHTTPResponse> send(const QMHTTPRequest&) override
    {
        ++sent;
        return QMHTTPResponse { 404, {}, {} };
    }
    std::atomic<int> sent = 0;
};

// Four by two pixels of one colour. RGB32 has no alpha and PNG is lossless, so pixelColor(0, 0)
// gives back the exact colour after a round trip.
QImage filled(QColor colour)
{
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QByteArray png(const QImage& image)
{
    QByteArray bytes;
    // The buffer writes into bytes through this pointer, so the array is declared first and
    // outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class QMAsyncImageViewTest : public ::testing::Test {
protected:
    // The loader is in place before a test shows the view. Each view gets its own loader over the
    // fixture's one cache and one client, so bytes stored beforehand are found and http->sent
    // covers the whole test.
    std::unique_ptr<QMAsyncImageView> view(const std::optional<QUrl>& url)
    {
        auto made = std::make_unique<QMAsyncImageView>(url, placeholder);
        made->setLoader(std::make_shared<QMAsyncImageLoader>(cache, http));
        made->resize(40, 40);
        return made;
    }

    QImage placeholder = filled(Qt::gray);
    // gtest builds a new fixture for each test, so the cache object and the request count start
    // anew.
    AsyncImageCache cache { QDir(testsupport::makeScratchDirectory(QStringLiteral("async-image-view")))
                                .filePath(QStringLiteral("AsyncImageCache")) };
    std::shared_ptr<RefusingHTTPClient> http = std::make_shared<RefusingHTTPClient>();
};

} // namespace

TEST_F(QMAsyncImageViewTest, without_an_address_the_placeholder_stays_and_nothing_is_asked)
{
    auto shown = view(std::nullopt);
    shown->show();
    EXPECT_EQ(shown->displayedImage(), placeholder);
    EXPECT_FALSE(shown->imageData());
    EXPECT_EQ(http->sent.load(), 0);
}

TEST_F(QMAsyncImageViewTest, cached_bytes_replace_the_placeholder_and_stay_until_new_ones_come)
{
    const QUrl red(QStringLiteral("https://images.example/red.png"));
    const QUrl refused(QStringLiteral("https://images.example/refused.png"));
    // Stored before the view exists, so the load finds the bytes and never turns to the refusing
    // client.
    cache.store(png(filled(Qt::red)), red);
    auto shown = view(red);
    shown->show();
    // The 60 s are a ceiling, not a delay: the queue runs only until the data has come.
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return shown->imageData().has_value(); }, 60s));
    EXPECT_EQ(shown->displayedImage().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(http->sent.load(), 0) << "the cache answered";

    shown->setRequest(QMAsyncImageLoader::requestForURL(refused));
    // Without this check the wait below would also pass when no load had started.
    EXPECT_TRUE(shown->isLoading());
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return !shown->isLoading(); }, 60s));
    EXPECT_EQ(http->sent.load(), 1);
    EXPECT_EQ(shown->displayedImage().pixelColor(0, 0), QColor(Qt::red)) << "a refused load keeps the old image";
}

TEST_F(QMAsyncImageViewTest, bytes_that_are_no_image_show_the_placeholder)
{
    const QUrl text(QStringLiteral("https://images.example/text"));
    cache.store(QByteArray("not an image"), text);
    auto shown = view(text);
    shown->show();
    // The bytes do arrive, so imageData has a value; only decoding them fails, and the view falls
    // back.
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return shown->imageData().has_value(); }, 60s));
    EXPECT_EQ(shown->displayedImage(), placeholder);
}
