// The web image cache and its loader against a fake server on 127.0.0.1:
// memory and disk levels, a restart, addresses that share their last path
// components, forgetting, and loads that fail, succeed or are cancelled.

#include "core/entities/Attachments/ImageCache/AsyncImageCache.h"

#include "core/entities/Attachments/tests/QMImageFixtures.h"
#include "core/model/HTTP/QMNetworkHTTPClient.h"
#include "core/model/HTTP/tests/FakeHTTPServer.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <sys/stat.h>

using namespace std::chrono_literals;
using testsupport::FakeHTTPReply;
using testsupport::FakeHTTPRequest;

namespace {

// Runs the image cache and its loader against real files in a scratch folder and a local fake
// server. Tests put bytes in through one cache object and then build a second one over the same
// folder, which stands for a restart, so a hit there has to come from disk. Downloads go through
// load(), which turns the loader's callback into a return value by running the main queue. The
// server's request count then tells a cache hit from a download.
class AsyncImageCacheTest : public ::testing::Test {
protected:
    // Nothing in the tests creates this child of the scratch directory, so the cache has to make
    // it and its permissions can be checked.
    QString folder() const { return QDir(m_scratch).filePath(QStringLiteral("AsyncImageCache")); }

    // The loader and its client are new on each call, so only the cache carries anything from one
    // load to the next. The callback writes to locals by reference, which is why the function
    // waits for it before returning.
    std::optional<QByteArray> load(AsyncImageCache& cache, const QUrl& url)
    {
        QMAsyncImageLoader loader(cache, std::make_shared<QMNetworkHTTPClient>());
        bool done = false;
        std::optional<QByteArray> loaded;
        loader.load(QMAsyncImageLoader::requestForURL(url), [&](std::optional<QByteArray> bytes) {
            loaded = std::move(bytes);
            done = true;
        });
        // A separate flag is needed because nullopt is a valid answer and could not be told from
        // no answer yet.
        EXPECT_TRUE(platform::runMainQueueUntil([&] { return done; }, 60s));
        return loaded;
    }

    QUrl served(const QString& path) const { return server.baseURL().resolved(QUrl(path)); }

    testsupport::FakeHTTPServer server;

private:
    QString m_scratch = testsupport::makeScratchDirectory(QStringLiteral("async-image-cache"));
};

} // namespace

TEST_F(AsyncImageCacheTest, bytes_are_kept_in_memory_and_on_disk_across_a_restart)
{
    // No request goes to this address: the test stores the bytes by hand and the URL serves only
    // as the key.
    const QUrl url(QStringLiteral("https://images.example/photos/42/thumb.jpg"));
    {
        AsyncImageCache cache(folder());
        EXPECT_FALSE(cache.data(url));
        cache.store(QByteArray("pixels"), url);
        EXPECT_EQ(cache.data(url), QByteArray("pixels"));
        struct stat status { };
        ASSERT_EQ(::stat(QFile::encodeName(folder()).constData(), &status), 0);
        // The mask drops the file type bits and leaves the permissions; 0700 lets the owner alone
        // list or enter the folder.
        EXPECT_EQ(status.st_mode & 0777, 0700u);
    }
    AsyncImageCache restarted(folder());
    EXPECT_EQ(restarted.data(url), QByteArray("pixels")) << "the disk file serves after a restart";
    // Asserted because the next lookup proves a memory hit only when the file is really gone.
    ASSERT_TRUE(QFile::remove(restarted.diskPath(url)));
    EXPECT_EQ(restarted.data(url), QByteArray("pixels")) << "read once, then served from memory";

    // Storing nullopt forgets an address. The file is already removed here, so this also covers
    // forgetting when there is nothing on disk to delete.
    restarted.store(std::nullopt, url);
    EXPECT_FALSE(restarted.data(url));
}

TEST_F(AsyncImageCacheTest, addresses_sharing_their_last_components_keep_their_own_files)
{
    AsyncImageCache cache(folder());
    // Both paths end in photos/42/thumb.jpg, so a file name made from those components alone would
    // let the second store overwrite the first.
    const QUrl first(QStringLiteral("https://a.example/users/1/photos/42/thumb.jpg"));
    const QUrl second(QStringLiteral("https://b.example/other/photos/42/thumb.jpg"));
    cache.store(QByteArray("first"), first);
    cache.store(QByteArray("second"), second);
    EXPECT_NE(cache.diskPath(first), cache.diskPath(second));
    // The pattern is anchored at both ends: 64 lowercase hex digits leave no room for a slash or a
    // dot taken from the address.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$"))
                    .match(QFileInfo(cache.diskPath(first)).fileName())
                    .hasMatch());
    AsyncImageCache restarted(folder());
    EXPECT_EQ(restarted.data(first), QByteArray("first"));
    EXPECT_EQ(restarted.data(second), QByteArray("second"));
    // An address naming paths outside the folder names no such file.
    const QUrl escaping(QStringLiteral("https://c.example/../../etc/passwd"));
    EXPECT_EQ(QFileInfo(cache.diskPath(escaping)).absolutePath(), QFileInfo(folder()).absoluteFilePath());
}

TEST_F(AsyncImageCacheTest, only_a_successful_answer_is_delivered_and_cached)
{
    const QByteArray jpeg = attachmenttest::jpegOfSize(8, 8);
    server.setHandler([jpeg](const FakeHTTPRequest& request) {
        if (request.target == "/image.jpg")
            return FakeHTTPReply { 200, jpeg, "image/jpeg" };
        if (request.target == "/text")
            return FakeHTTPReply { 200, "no picture", "text/plain" };
        return FakeHTTPReply { 404, QByteArray() };
    });
    AsyncImageCache cache(folder());
    EXPECT_EQ(load(cache, served(QStringLiteral("/missing.jpg"))), std::nullopt);
    EXPECT_FALSE(cache.data(served(QStringLiteral("/missing.jpg")))) << "a 404 caches nothing";

    EXPECT_EQ(load(cache, served(QStringLiteral("/image.jpg"))), jpeg);
    EXPECT_EQ(load(cache, served(QStringLiteral("/text"))), QByteArray("no picture")) << "kept even when no image";
    // Counted after the downloads above, so a later load that leaves the number unchanged made no
    // request.
    const qsizetype asked = server.requests().size();
    EXPECT_EQ(load(cache, served(QStringLiteral("/image.jpg"))), jpeg);
    EXPECT_EQ(server.requests().size(), asked) << "served from the cache";
    AsyncImageCache restarted(folder());
    EXPECT_EQ(load(restarted, served(QStringLiteral("/image.jpg"))), jpeg);
    EXPECT_EQ(server.requests().size(), asked) << "served from disk after a restart";
}

TEST_F(AsyncImageCacheTest, a_load_without_an_address_or_a_cancelled_one_delivers_nothing)
{
    AsyncImageCache cache(folder());
    // An address that is empty still has to end in the callback, or load() would wait out its 60
    // seconds and fail.
    EXPECT_EQ(load(cache, QUrl()), std::nullopt);
    EXPECT_TRUE(server.requests().isEmpty());

    server.setHandler([](const FakeHTTPRequest&) { return FakeHTTPReply { 200, "bytes", "image/png" }; });
    QMAsyncImageLoader loader(cache, std::make_shared<QMNetworkHTTPClient>());
    bool delivered = false;
    const QMAsyncImageLoader::Cancellation cancellation
        = loader.load(QMAsyncImageLoader::requestForURL(served(QStringLiteral("/late.png"))),
            [&delivered](std::optional<QByteArray>) { delivered = true; });
    // Set as soon as load() returns and before this test runs the main queue again.
    cancellation->store(true);
    // A later load of another address completes; by then the cancelled
    // one has either not asked or its answer was dropped.
    EXPECT_EQ(load(cache, served(QStringLiteral("/other.png"))), QByteArray("bytes"));
    // A cancelled load does not call back at all, unlike a failed one, which calls back with
    // nullopt.
    EXPECT_FALSE(delivered);
}
