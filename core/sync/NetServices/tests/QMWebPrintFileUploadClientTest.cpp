// The print-file upload client against the fake print service: files go
// to the storage URLs of an order reply with the storage's access header
// and no credentials, each upload completes once with its own outcome, a
// refusal of the storage is an error, and addresses that are not the
// service's kind are never sent to.

#include "core/sync/NetServices/Transfers/QMWebPrintFileUploadClient.h"

#include "core/sync/Sync/tests/QMFakeSyncServerTestSupport.h"
#include "core/sync/WebClient/QMHTTPErrors.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/testsupport/WaitUntil.h"
#include "platform/dispatch/MainQueueRunner.h"
#include "platform/testsupport/LetTimePass.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>

#include <gtest/gtest.h>

namespace web_print_file_upload_client_test {

using fake_sync_server_test::await;
using fake_sync_server_test::Device;
using testsupport::QMFakeSyncServer;

// Runs the main queue until `done` holds; false when it never did (a hang
// guard, not a timing check).
bool runMainQueueUntil(const std::function<bool()>& done)
{
    return platform::runMainQueueUntil(done, testsupport::kWaitLimit);
}

// Lets what is already on its way arrive: a fixed window on purpose, in
// which nothing more must come.
void settle()
{
    // Fifty rounds of 10 ms make a window of about half a second. The queue is drained in every
    // round, so a completion that arrives during one wait is run at the start of the next.
    for (int round = 0; round < 50; ++round) {
        platform::DispatchQueue::drainMainQueue();
        testsupport::letTimePassBlocked(std::chrono::milliseconds(10));
    }
}

// What completions an upload got.
struct Outcomes {
    QList<std::optional<QMError>> received;
    // The closure keeps a pointer to this object, so an Outcomes must stay in place until its
    // uploads have completed. It appends instead of overwriting, so a completion that ran twice
    // shows as a size of 2.
    QMWebPrintFileUploadClient::Completion record()
    {
        return [this](std::optional<QMError> error) { received.append(std::move(error)); };
    }
};

class QMWebPrintFileUploadClientTest : public ::testing::Test {
protected:
    // Places a real order for two books first, because the storage URLs and paths the tests upload
    // to come only from the order reply. The assertions on the reply are what lets the accessors
    // below dereference the items.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QMWebPrintOrderParameters body;
        // The lists run side by side: entry 0 of each describes the first book and entry 1 the
        // second, which gives the two items asserted below.
        body.coverMd5 = { QStringLiteral("c0"), QStringLiteral("c1") };
        body.bodyMd5 = { QStringLiteral("b0"), QStringLiteral("b1") };
        body.pageCount = { 120, 80 };
        body.quantity = 1;
        std::promise<std::optional<QMWebPrintOrder>> placed;
        device.client->startPrintOrder(body,
            [&](std::optional<QMWebPrintOrder> order, std::optional<QMError>) { placed.set_value(std::move(order)); });
        std::future<std::optional<QMWebPrintOrder>> future = placed.get_future();
        // An empty result from await and a reply without an order both fold into one empty
        // optional here, which the next assertion catches.
        order = await(future).value_or(std::nullopt);
        ASSERT_TRUE(order && order->items);
        ASSERT_EQ(order->items->size(), 2);
        QMWebPrintFileUploadClient::Options options;
        // The client sends to https addresses only, so the fake server's certificate is handed in
        // as an additional authority.
        options.additionalCACertificates = { QMFakeSyncServer::certificate() };
        client = QMWebPrintFileUploadClient::create(QStringLiteral("com.quillmark.tests.print-upload"), options);
    }

    // Writes straight into the temporary folder, so a name must not hold a slash, as no subfolder
    // is created. The file is closed when `out` goes out of scope, so the bytes are on disk before
    // a caller passes the path on.
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }
    // Dereferences the items unchecked: SetUp asserted that there are two, so `book` may be 0 or
    // 1.
    const QMWebPrintOrderFile& cover(int book) const { return *(*order->items)[book].coverFile; }
    const QMWebPrintOrderFile& body(int book) const { return *(*order->items)[book].bodyFile; }
    // The server also records the request that placed the order in SetUp. Keeping only the storage
    // paths lets a test count its uploads exactly.
    QList<testsupport::QMFakeRequest> storageRequests() const
    {
        QList<testsupport::QMFakeRequest> found;
        for (const testsupport::QMFakeRequest& request : server.requests())
            if (request.path.startsWith("/print-storage/"))
                found.append(request);
        return found;
    }

    QTemporaryDir folder;
    QMFakeSyncServer server;
    // Built from `server`, so it has to be declared after it. Members are destroyed in reverse
    // order: the client goes first, then the device, and the server and the folder with the files
    // outlive both.
    Device device { server };
    std::optional<QMWebPrintOrder> order;
    std::shared_ptr<QMWebPrintFileUploadClient> client;
};

TEST_F(QMWebPrintFileUploadClientTest, each_file_goes_to_its_storage_url_with_the_access_header_and_no_credentials)
{
    // Created before the first upload and checked after the last. It has to stay at 100 although
    // the client's own batch count has gone back to 0 by then.
    const std::shared_ptr<QMNSProgress> progress = client->createProgress();
    EXPECT_EQ(progress->totalUnitCount(), 100);
    // The sizes differ on purpose: two short texts, 300000 bytes, and an empty file, which must
    // still be sent and stored as an upload of its own.
    const std::vector<std::pair<const QMWebPrintOrderFile*, QByteArray>> files = { { &cover(0), "%PDF cover 0" },
        { &body(0), QByteArray(300000, 'b') }, { &cover(1), "%PDF cover 1" }, { &body(1), QByteArray() } };
    Outcomes outcomes;
    // Storage paths hold slashes, so they are turned into dashes to give each file a distinct flat
    // name in the folder.
    for (const auto& [destination, bytes] : files)
        client->uploadData(*destination, file(QString(*destination->path).replace('/', '-'), bytes), outcomes.record());
    ASSERT_TRUE(runMainQueueUntil([&] { return outcomes.received.size() == 4; }));
    // The streamed message is evaluated only when the expectation fails, that is when `error`
    // holds a value, so dereferencing it there is valid.
    for (const std::optional<QMError>& error : outcomes.received)
        EXPECT_FALSE(error) << error->description().toStdString();

    const QMap<QString, QByteArray> stored = server.printFiles();
    ASSERT_EQ(stored.size(), 4);
    for (const auto& [destination, bytes] : files)
        EXPECT_EQ(stored.value(*destination->path), bytes) << destination->path->toStdString();
    const QList<testsupport::QMFakeRequest> sent = storageRequests();
    ASSERT_EQ(sent.size(), 4);
    for (const testsupport::QMFakeRequest& request : sent) {
        SCOPED_TRACE(request.path.toStdString());
        EXPECT_EQ(request.method, QByteArray("PUT"));
        EXPECT_EQ(request.header("x-amz-acl"), QByteArray("bucket-owner-full-control"));
        EXPECT_EQ(request.header("Connection").toLower(), QByteArray("keep-alive"));
        EXPECT_FALSE(request.hasHeader("Authorization"));
        EXPECT_FALSE(request.hasHeader("Cookie"));
    }
    EXPECT_EQ(progress->completedUnitCount(), 100);
    EXPECT_EQ(client->uploadsInFlight(), 0);
    EXPECT_EQ(client->uploadsInBatch(), 0) << "the next batch starts from nothing";
}

TEST_F(QMWebPrintFileUploadClientTest, a_refusal_of_the_storage_is_an_error)
{
    // Only the next request to this one path is failed, so the second upload below, which goes to
    // another path, gets its 403 from the storage and does not use up this one.
    server.failNextRequests("/print-storage/P1/cover-0.pdf", 1, 403);
    Outcomes refused;
    client->uploadData(cover(0), file("c0", "cover"), refused.record());
    // A path the order does not name is refused by the storage itself.
    QMWebPrintOrderFile elsewhere = cover(0);
    // Only the URL changes; the rest of the destination is still that of cover 0. The client
    // therefore sends the request, and the refusal can only come from the other side.
    elsewhere.url = elsewhere.url->replace(QStringLiteral("cover-0"), QStringLiteral("other"));
    Outcomes unnamed;
    client->uploadData(elsewhere, file("c1", "cover"), unnamed.record());
    ASSERT_TRUE(runMainQueueUntil([&] { return refused.received.size() == 1 && unnamed.received.size() == 1; }));
    for (const Outcomes* outcome : { &refused, &unnamed }) {
        ASSERT_TRUE(outcome->received.first());
        EXPECT_EQ(outcome->received.first()->code(), 403);
    }
    // A refused file leaves nothing stored, and failed uploads leave the batch just as successful
    // ones do.
    EXPECT_TRUE(server.printFiles().isEmpty());
    EXPECT_EQ(client->uploadsInBatch(), 0);
}

TEST_F(QMWebPrintFileUploadClientTest, two_uploads_to_one_url_each_complete_once_with_their_own_file)
{
    Outcomes first;
    Outcomes second;
    client->uploadData(body(0), file("first", "first body"), first.record());
    client->uploadData(body(0), file("second", "second body, longer"), second.record());
    // Checked before the main queue has run, so an upload has to be counted inside the uploadData
    // call itself, and two uploads to the same URL count as two.
    EXPECT_EQ(client->uploadsInFlight(), 2);
    // The sum would also reach 2 if one upload completed twice and the other not at all, which is
    // why each size is checked separately after settling.
    ASSERT_TRUE(runMainQueueUntil([&] { return first.received.size() + second.received.size() == 2; }));
    settle(); // a second completion of either would come now
    ASSERT_EQ(first.received.size(), 1);
    ASSERT_EQ(second.received.size(), 1);
    EXPECT_FALSE(first.received.first());
    EXPECT_FALSE(second.received.first());
    QList<QByteArray> bodies;
    for (const testsupport::QMFakeRequest& request : storageRequests())
        bodies.append(request.body);
    // The two uploads may reach the server in either order, so the bodies are sorted before they
    // are compared.
    std::sort(bodies.begin(), bodies.end());
    EXPECT_EQ(bodies, (QList<QByteArray> { "first body", "second body, longer" }));
}

TEST_F(QMWebPrintFileUploadClientTest, addresses_that_are_no_https_storage_url_and_missing_files_send_nothing)
{
    const QString local = file("cover", "cover");
    // The bad addresses are made from a good one by changing a single part, so the refusal can be
    // due to nothing but the scheme or the user information.
    QString plain = *cover(0).url;
    plain.replace(QStringLiteral("https:"), QStringLiteral("http:"));
    QString withCredentials = *cover(0).url;
    withCredentials.replace(QStringLiteral("https://"), QStringLiteral("https://user:secret@"));
    struct Case {
        const char* name;
        std::optional<QString> url;
        QString path;
        QString domain;
        int code;
    };
    // Each address case is paired with a local file that exists, so only the address can be at
    // fault. The last case turns this round: the address is good, the file is missing, and the
    // error comes from the file domain instead of the URL domain.
    const std::vector<Case> cases = {
        { "no URL", std::nullopt, local, NSURLErrorDomain, QMURLErrorUnsupportedURL },
        { "empty", QString(), local, NSURLErrorDomain, QMURLErrorUnsupportedURL },
        { "not a URL", QStringLiteral("https://exa mple.com/%zz"), local, NSURLErrorDomain, QMURLErrorUnsupportedURL },
        { "plain http", plain, local, NSURLErrorDomain, QMURLErrorUnsupportedURL },
        { "a local file", QStringLiteral("file:///etc/passwd"), local, NSURLErrorDomain, QMURLErrorUnsupportedURL },
        { "credentials", withCredentials, local, NSURLErrorDomain, QMURLErrorUnsupportedURL },
        { "no host", QStringLiteral("https:///x"), local, NSURLErrorDomain, QMURLErrorUnsupportedURL },
        { "missing file", cover(0).url, folder.filePath("none.pdf"), QMCocoaErrorDomain, QMFileReadNoSuchFileError },
    };
    // The count is not zero here, since SetUp has already placed an order; the test compares
    // against this value at the end.
    const int before = server.requestCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMWebPrintOrderFile destination;
        destination.url = c.url;
        Outcomes outcome;
        client->uploadData(destination, c.path, outcome.record());
        EXPECT_TRUE(outcome.received.isEmpty()) << "the completion never runs inside the call";
        ASSERT_TRUE(runMainQueueUntil([&] { return !outcome.received.isEmpty(); }));
        ASSERT_EQ(outcome.received.size(), 1);
        ASSERT_TRUE(outcome.received.first());
        EXPECT_EQ(outcome.received.first()->domain(), c.domain);
        EXPECT_EQ(outcome.received.first()->code(), c.code);
    }
    EXPECT_EQ(server.requestCount(), before);
    EXPECT_EQ(client->uploadsInFlight(), 0);
}

TEST_F(QMWebPrintFileUploadClientTest, cancelling_ends_every_upload_with_the_cancellation_error)
{
    // The reply is trickled slowly so that the upload is still under way when it is cancelled. The
    // handle is kept to see later whether the connection was closed.
    const auto held = server.serveTrickledReplies("/print-storage/P1/body-0.pdf", std::chrono::milliseconds(1000), 100);
    Outcomes outcome;
    const int before = server.requestCount();
    client->uploadData(body(0), file("body", "body"), outcome.record());
    // Waiting for the request to reach the server makes cancel hit a running transfer and not one
    // that has yet to start.
    ASSERT_TRUE(server.http().waitForRequests(before + 1));
    client->cancel();
    ASSERT_TRUE(runMainQueueUntil([&] { return !outcome.received.isEmpty(); }));
    ASSERT_TRUE(outcome.received.first());
    EXPECT_EQ(outcome.received.first()->code(), QMURLErrorCancelled);
    EXPECT_EQ(client->uploadsInFlight(), 0);
    // The completion alone would not prove that the connection was given up, so the server's side
    // is checked as well.
    EXPECT_TRUE(runMainQueueUntil([&] { return held->hungUp.load(); })) << "the transfer itself ended";
}

TEST(QMWebPrintFileUploadClient, the_overall_percentage_is_the_mean_of_the_fractions_cut_toward_zero)
{
    // For 0, 0 and 0.999 the mean is 0.333, so the result is 33; for 0.5 and 1 it is 0.75, so 75.
    // An empty list gives 0, with no division by a count of zero.
    const std::vector<std::pair<QList<float>, int>> cases = { { {}, 0 }, { { 0.5f, 1.0f }, 75 }, { { 1.0f }, 100 },
        { { 0.0f, 0.0f, 0.999f }, 33 }, { { 0.333f }, 33 }, { { 1.0f, 1.0f, 1.0f }, 100 } };
    for (const auto& [fractions, percentage] : cases)
        EXPECT_EQ(QMWebPrintFileUploadClient::overallPercentage(fractions), percentage) << fractions.size();
}

} // namespace web_print_file_upload_client_test
