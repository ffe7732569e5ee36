// The media clients: upload headers without credentials, base URLs, requests without tasks,
// download files and refused downloads.
#include "core/sync/NetServices/Transfers/QMNSMediaDownloadClient.h"
#include "core/sync/NetServices/Transfers/QMNSMediaUploadClient.h"
#include "core/sync/NetServices/Sessions/QMNSURLMediaSessionClientRequest.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/sync/WebClient/QMHTTPErrors.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/sync/WebClient/tests/QMFakeHTTPSServer.h"

#include "platform/foundation/Archives/KeyedArchive.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <condition_variable>
#include <mutex>

using testsupport::QMFakeReply;
using testsupport::QMFakeRequest;

namespace media_client_test {

// Runs the upload and download media clients against a fake HTTPS server and checks both what
// reaches the server and what the delegate is told. The fixture builds a client from its shared
// configuration, web client, delegate and options. A test queues a server reply, adds a request
// and then blocks in waitForCompletions until the delegate has recorded the report. Callbacks and
// test code share the delegate's fields, so recording and waiting go through one mutex and
// condition variable. The last test uses no server: it archives session requests to text and
// decodes them again.
struct Completion {
    std::shared_ptr<QMNSMediaClientRequest> request;
    std::shared_ptr<QMNSMediaClientResponse> response;
    // What the delegate found at the downloaded path during the report.
    std::optional<QByteArray> downloadedBytes;
    // Kept beside the bytes so that a test can check, after the report has ended, that the file is
    // gone. Stays empty when the response named no file.
    QString downloadedPath;
};

// One delegate type serves both clients: it implements the upload interface, and the download
// client is given the same object. The yes-or-no answer, the contents and the contents error are
// plain fields that a test sets before it adds a request.
class Delegate : public QMNSMediaUploadClientDelegate {
public:
    bool mediaClientShouldStartRequest(QMNSMediaClient&, const std::shared_ptr<QMNSMediaClientRequest>&) override
    {
        std::lock_guard lock(mutex);
        ++startQuestions;
        return shouldStart;
    }
    void mediaClientDidStartRequest(QMNSMediaClient&, const std::shared_ptr<QMNSMediaClientRequest>& request) override
    {
        std::lock_guard lock(mutex);
        started.append(request->requestIdentifier());
    }
    void mediaClientDidCompleteRequest(QMNSMediaClient&, const std::shared_ptr<QMNSMediaClientRequest>& request,
        const std::shared_ptr<QMNSMediaClientResponse>& response) override
    {
        // The downloaded file is read inside this callback because it does not outlive the report;
        // a test that opened the path later would find nothing.
        Completion completion { request, response, std::nullopt, {} };
        // The cast gives null for an upload response, so uploads skip the file handling and are
        // recorded with no path and no bytes.
        if (auto download = std::dynamic_pointer_cast<QMNSMediaDownloadClientResponse>(response)) {
            if (download->downloadedFilePath) {
                completion.downloadedPath = *download->downloadedFilePath;
                QFile file(completion.downloadedPath);
                // If the file can't be opened, the bytes stay nullopt, which keeps a missing file
                // distinct from an empty one.
                if (file.open(QIODevice::ReadOnly))
                    completion.downloadedBytes = file.readAll();
            }
        }
        // Taken after the file has been read, so the lock covers just the append. The append and
        // the notification happen under the mutex that the waiting test uses, so a wake-up can't
        // be missed between its check and its wait.
        std::lock_guard lock(mutex);
        completions.push_back(std::move(completion));
        changed.notify_all();
    }
    void mediaClientDidFinishEventsForBackgroundURLSession(QMNSMediaClient&) override { }
    // A set contentsError wins over contents, and the question is counted in both cases. That lets
    // a test tell a second question from a reuse of the first answer.
    QMResult<QMMediaUploadContents> contentsForUploadRequest(const QMNSMediaUploadClientRequest&) override
    {
        std::lock_guard lock(mutex);
        ++contentsQuestions;
        if (contentsError)
            return *contentsError;
        return contents;
    }

    // The reports once there are `count` of them.
    std::vector<Completion> waitForCompletions(size_t count)
    {
        std::unique_lock lock(mutex);
        // The predicate makes the wait return at once when enough reports are already there, and
        // guards against spurious wake-ups. After 30 seconds the method returns whatever has
        // arrived, so callers must check the size before they index into the result.
        changed.wait_for(lock, std::chrono::seconds(30), [&] { return completions.size() >= count; });
        // Returns a copy made under the lock, so the caller can read it while further reports come
        // in.
        return completions;
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool shouldStart = true;
    int startQuestions = 0;
    int contentsQuestions = 0;
    QStringList started;
    QMMediaUploadContents contents;
    std::optional<QMError> contentsError;
    std::vector<Completion> completions;
};

class QMNSMediaClientTest : public ::testing::Test {
protected:
    // The web client takes its base URL from the server, which works because server is declared
    // before webClient and members are initialised in declaration order. The session's token T0K
    // is what the tests look for, or expect to be absent, in the Authorization header.
    QMNSMediaClientTest()
        : webClient(std::make_shared<QMWebClient>(
            QMWebSession { server.baseURL(), QMWebAuthToken { QStringLiteral("u"), QStringLiteral("T0K"), {} } }))
    {
        // Adds the fake server's certificate to the accepted authorities, so that HTTPS
        // connections to it can pass verification.
        configuration.additionalCACertificates = { testsupport::QMFakeHTTPSServer::certificate() };
        // The lambda reads the fixture's blocked field at the time of the call, so a test can
        // change the answer after the options were filled in. Nullopt means that nothing blocks.
        // It captures this, so it must not be called once the fixture is gone.
        options.syncBlocker = [this]() -> std::optional<QMError> {
            std::lock_guard lock(blockMutex);
            return blocked;
        };
    }

    std::shared_ptr<QMNSMediaUploadClient> uploadClient()
    {
        // Keeps the server's scheme, host and port and replaces the path. The client appends the
        // object name, which gives /bucket/base/v2-J1-E1-M1 for the default request.
        QUrl endpoint = server.baseURL();
        endpoint.setPath(QStringLiteral("/bucket/base"));
        return QMNSMediaUploadClient::create(configuration, webClient, delegate, nullptr, endpoint, options);
    }
    std::shared_ptr<QMNSMediaDownloadClient> downloadClient()
    {
        // Takes no endpoint, unlike the upload client: downloads go to the web client's server,
        // under /api/v4/sync/media.
        return QMNSMediaDownloadClient::create(configuration, webClient, delegate, nullptr, options);
    }

    // A temporary copy holding `bytes`, as the upload delegate makes one.
    QMMediaUploadContents copyOf(const QByteArray& bytes, const QString& contentType = QStringLiteral("image/png"))
    {
        // The counter gives every copy its own name, copy-1, copy-2 and so on. A second upload in
        // one test thus gets a new file and can't be confused with the deleted first one.
        const QString path = dir.filePath(QStringLiteral("copy-%1").arg(++copies));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing flushes the bytes to disk before a client opens the path.
        file.close();
        const QString md5 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
        return QMMediaUploadContents(path, md5, contentType, true);
    }

    // Without a base URL the upload goes to the endpoint the client was created with; a given URL
    // takes its place.
    static std::shared_ptr<QMNSMediaUploadClientRequest> uploadRequest(std::optional<QUrl> base = std::nullopt)
    {
        return std::make_shared<QMNSMediaUploadClientRequest>(
            QStringLiteral("M1"), QStringLiteral("E1"), QStringLiteral("J1"), QStringLiteral("image"), base);
    }
    // The first argument is the hash used in the request path and identifier, the second the
    // expected content hash; moment, entry and journal follow. Two calls with the same hash
    // therefore make requests with equal identifiers.
    static std::shared_ptr<QMNSMediaDownloadClientRequest> downloadRequest(const QString& hash = QStringLiteral("abc"))
    {
        return std::make_shared<QMNSMediaDownloadClientRequest>(hash, QStringLiteral("0123"), QStringLiteral("M1"),
            QStringLiteral("E1"), QStringLiteral("J1"), QMNSMediaDownloadType::attachment, false);
    }

    // Must stay above webClient, whose initialiser asks it for its base URL. Members are destroyed
    // in reverse order, so the server also outlives the fixture's hold on the web client.
    testsupport::QMFakeHTTPSServer server;
    QTemporaryDir dir;
    std::shared_ptr<QMWebClient> webClient;
    QMURLSessionConfiguration configuration = QMURLSessionConfiguration::defaultConfiguration();
    QMNSMediaClient::Options options;
    // Guards blocked, which the test writes and the syncBlocker lambda reads, possibly on another
    // thread.
    std::mutex blockMutex;
    std::optional<QMError> blocked;
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
    int copies = 0;
};

TEST_F(QMNSMediaClientTest, an_upload_puts_the_file_with_the_object_store_headers_and_no_credentials)
{
    // The length is given because the data contains a zero byte, at which a plain C string would
    // end. The 16 bytes are ten of header-like data and the six of " photo", so the body
    // comparison also shows that binary data arrives uncut.
    const QByteArray bytes("\x89PNG\r\n\x1a\n\x00\xff photo", 16);
    delegate->contents = copyOf(bytes);
    // The reply is queued before the request is added, so the server has an answer ready whenever
    // the upload arrives.
    server.enqueue(QMFakeReply::empty(200));
    auto client = uploadClient();
    ASSERT_TRUE(client);
    ASSERT_TRUE(client->addRequest(uploadRequest()));
    const std::vector<Completion> done = delegate->waitForCompletions(1);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_FALSE(done[0].response->error);
    ASSERT_EQ(server.requestCount(), 1);
    const QMFakeRequest sent = server.requests().value(0);
    EXPECT_EQ(sent.method, "PUT");
    // The object name is v2 followed by journal, entry and moment, in that order and joined by
    // hyphens, below the endpoint's own path.
    EXPECT_EQ(sent.path, "/bucket/base/v2-J1-E1-M1");
    EXPECT_EQ(sent.body, bytes);
    // One raw 16-byte digest is expected in two encodings: as 32 hex digits in the metadata header
    // and as base64, 24 characters, in Content-MD5.
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
    const QList<QPair<QByteArray, QByteArray>> expected = {
        { "Content-Type", "image/png" },
        { "x-amz-meta-entry-id", "E1" },
        { "x-amz-meta-journal-id", "J1" },
        { "x-amz-meta-moment-id", "M1" },
        { "x-amz-meta-md5", digest.toHex() },
        { "Content-MD5", digest.toBase64() },
        { "x-amz-acl", "bucket-owner-full-control" },
        { "x-amz-server-side-encryption", "AES256" },
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(sent.header(name), value) << name.toStdString();
    // The digest header holds the 16 bytes, not the 32-digit text.
    EXPECT_EQ(QByteArray::fromBase64(sent.header("Content-MD5")).size(), 16);
    // The fixture's web client does hold a token, so its absence here shows that the upload
    // doesn't pass the sync server's credentials on to the object store.
    EXPECT_FALSE(sent.hasHeader("Authorization"));
    // Checked without draining the delegate queue first, so the copy must already be deleted when
    // the completion is reported.
    EXPECT_FALSE(QFile::exists(delegate->contents.sourcePath()));
    // The identifier consists of the transfer's kind, journal, entry and moment, and is noted once
    // because the request started once.
    EXPECT_EQ(delegate->started, QStringList { QStringLiteral("upload/J1/E1/M1") });
}

TEST_F(QMNSMediaClientTest, the_journal_base_url_wins_and_the_copy_is_deleted_after_a_refusal_too)
{
    delegate->contents = copyOf("video bytes", QStringLiteral("video/mov"));
    server.enqueue(QMFakeReply::errorDocument(403, 403, "Access denied"));
    auto client = uploadClient();
    QUrl journalBase = server.baseURL();
    // The request's own base replaces the client's endpoint as a whole: the path expected below
    // starts with /journal-bucket and holds nothing of /bucket/base.
    journalBase.setPath(QStringLiteral("/journal-bucket"));
    ASSERT_TRUE(client->addRequest(uploadRequest(journalBase)));
    const std::vector<Completion> done = delegate->waitForCompletions(1);
    ASSERT_EQ(done.size(), 1u);
    ASSERT_TRUE(done[0].response->error);
    // A refused upload carries the plain HTTP error domain with the status as its code. Refused
    // downloads differ: their error is in the web error domain.
    EXPECT_EQ(done[0].response->error->domain(), QMHTTPErrorDomain);
    EXPECT_EQ(done[0].response->error->code(), 403);
    ASSERT_TRUE(done[0].response->HTTPResponse);
    EXPECT_EQ(done[0].response->HTTPResponse->statusCode, 403);
    EXPECT_EQ(server.requests().value(0).path, "/journal-bucket/v2-J1-E1-M1");
    EXPECT_EQ(server.requestCount(), 1) << "never retried";
    EXPECT_FALSE(QFile::exists(delegate->contents.sourcePath()));

    // A new request for the same moment asks for the contents again, once the
    // first one's end has been reported (a copy asked for meanwhile is refused).
    client->delegateQueue()->waitUntilAllOperationsAreFinished();
    // The first copy was deleted with the first upload, so the second request needs a new file.
    // The different bytes show that the contents were asked for again.
    delegate->contents = copyOf("video bytes, again", QStringLiteral("video/mov"));
    server.enqueue(QMFakeReply::empty(200));
    ASSERT_TRUE(client->addRequest(uploadRequest(journalBase)));
    // Completions add up over the delegate's life, so the second report is awaited as a total of
    // two.
    ASSERT_EQ(delegate->waitForCompletions(2).size(), 2u);
    EXPECT_EQ(delegate->contentsQuestions, 2);
    EXPECT_EQ(server.requests().value(1).body, QByteArray("video bytes, again"));
}

// Three causes are tried one at a time: the delegate declines, the contents are missing, or sync
// is blocked. In each the request must still be reported, so that nobody waits for it in vain, and
// must leave the client.
TEST_F(QMNSMediaClientTest, requests_that_get_no_task_are_reported_at_once_with_what_stopped_them)
{
    struct Case {
        const char* name;
        bool shouldStart;
        std::optional<QMError> contentsError;
        std::optional<QMError> blocked;
        // Nullopt stands for a completion without an error, which is what a request declined by
        // the delegate gets.
        std::optional<QMError> reported;
    };
    const QMError missing = QMSyncErrorMake(QMSyncError::photoDataNotFound);
    const QMError paused = QMSyncErrorMake(QMSyncError::paused);
    const std::vector<Case> cases = {
        { "delegate says no", false, std::nullopt, std::nullopt, std::nullopt },
        { "no contents", true, missing, std::nullopt, missing },
        { "sync paused", true, std::nullopt, paused, paused },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new delegate per case starts with no completions; with the old one,
        // waitForCompletions(1) would return at once with an earlier case's report. It must be
        // replaced before uploadClient() runs, because that passes on the current delegate.
        delegate = std::make_shared<Delegate>();
        delegate->shouldStart = c.shouldStart;
        delegate->contentsError = c.contentsError;
        // Usable contents are supplied in every case, so the request is stopped by the cause under
        // test and not by an empty answer.
        delegate->contents = copyOf("bytes");
        {
            std::lock_guard lock(blockMutex);
            blocked = c.blocked;
        }
        auto client = uploadClient();
        ASSERT_TRUE(client->addRequest(uploadRequest()));
        const std::vector<Completion> done = delegate->waitForCompletions(1);
        ASSERT_EQ(done.size(), 1u);
        // Compares two optionals, so a missing error and an unexpected one both fail.
        EXPECT_EQ(done[0].response->error, c.reported);
        EXPECT_FALSE(done[0].response->HTTPResponse);
        EXPECT_TRUE(delegate->started.isEmpty());
        EXPECT_EQ(client->requestCount(), 0);
    }
    // Checked once after the loop: a single request sent by one of the three cases would show up
    // here.
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(QMNSMediaClientTest, a_download_is_managed_once_and_its_file_lives_exactly_as_long_as_the_report)
{
    // The explicit length of 25 keeps the leading zero byte and what follows it: two control
    // bytes, 22 characters of text with its spaces, and the final 0xff.
    const QByteArray bytes("\x00\x01 encrypted blob bytes \xff", 25);
    server.enqueue(QMFakeReply::bytes(200, bytes, "application/octet-stream"));
    auto client = downloadClient();
    // Suspended, so the first request is still managed when the second comes.
    client->suspend();
    // Waits until the control queue has reached this empty job, so that the suspension asked for
    // before it is in force when the first request is added.
    client->sessionClient()->controlQueue().sync([] {});
    ASSERT_TRUE(client->addRequest(downloadRequest()));
    // Refused because the identifier is built from moment and hash, and the first request with
    // that identifier is still managed.
    EXPECT_FALSE(client->addRequest(downloadRequest())) << "the same moment and hash twice";
    EXPECT_EQ(client->requestCount(), 1);
    client->resume();
    const std::vector<Completion> done = delegate->waitForCompletions(1);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_FALSE(done[0].response->error);
    ASSERT_TRUE(done[0].downloadedBytes);
    EXPECT_EQ(*done[0].downloadedBytes, bytes);
    // The completion is recorded inside the callback, so the wait above can end while the callback
    // is still running and the file still exists. Draining the delegate queue makes sure the
    // report is over before the path is checked.
    client->delegateQueue()->waitUntilAllOperationsAreFinished();
    EXPECT_FALSE(QFile::exists(done[0].downloadedPath));
    const QMFakeRequest sent = server.requests().value(0);
    EXPECT_EQ(sent.method, "GET");
    // The path names the journal and the hash; moment and entry don't appear in it.
    EXPECT_EQ(sent.path, "/api/v4/sync/media/J1/abc");
    // The token is sent as it stands, with no scheme word before it.
    EXPECT_EQ(sent.header("Authorization"), "T0K");
}

TEST_F(QMNSMediaClientTest, a_refused_download_reports_the_web_error_of_the_servers_document)
{
    server.enqueue(QMFakeReply::errorDocument(404, 404, "No such media"));
    auto client = downloadClient();
    ASSERT_TRUE(client->addRequest(downloadRequest()));
    const std::vector<Completion> done = delegate->waitForCompletions(1);
    ASSERT_EQ(done.size(), 1u);
    ASSERT_TRUE(done[0].response->error);
    // The web error domain, where a refused upload reports the HTTP one: here the code comes with
    // the error document of the sync server.
    EXPECT_EQ(done[0].response->error->domain(), QMWebErrorDomain);
    EXPECT_EQ(done[0].response->error->code(), 404);
    client->delegateQueue()->waitUntilAllOperationsAreFinished();
    // A refused download may be reported with or without a file. If a path was given, its file
    // must be gone once the report is over, just as after a success.
    if (!done[0].downloadedPath.isEmpty()) {
        EXPECT_FALSE(QFile::exists(done[0].downloadedPath));
    }
}

TEST(QMNSMediaClientRequests, requests_travel_archived_whole_and_decode_only_with_their_identifiers)
{
    // Done before the first decoding, so that the request classes are known by the names stored in
    // the archives.
    QMNSMediaClientRequest::registerClasses();
    auto upload = std::make_shared<QMNSMediaUploadClientRequest>(QStringLiteral("M1"), QStringLiteral("E1"),
        QStringLiteral("J1"), QStringLiteral("video"), QUrl(QStringLiteral("https://b.example/x")));
    // Nothing opens this file, so it need not exist. The path must be absolute, though, since a
    // relative one is refused when the description is decoded.
    upload->setUploadContents(
        QMMediaUploadContents(QStringLiteral("/tmp/q/copy"), QStringLiteral("ab"), QStringLiteral("video/mov"), true));
    QMNSURLMediaSessionClientRequest session(upload);
    session.setAttemptCount(2);
    // The session request puts media-request/ before the identifier of the media request it wraps.
    EXPECT_EQ(session.requestIdentifier(), QStringLiteral("media-request/upload/J1/E1/M1"));
    const QMResult<QString> archived = session.archivedDescription();
    ASSERT_TRUE(archived.ok());
    // Decoding returns the base type. The cast gives null both when decoding failed and when
    // another class came out, so the one assertion below covers both.
    auto decoded = std::dynamic_pointer_cast<QMNSURLMediaSessionClientRequest>(
        QMNSURLSessionClientRequest::fromArchivedDescription(*archived));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->attemptCount(), 2u);
    auto decodedUpload = std::dynamic_pointer_cast<QMNSMediaUploadClientRequest>(decoded->clientRequest());
    ASSERT_TRUE(decodedUpload);
    EXPECT_EQ(decodedUpload->momentType(), QStringLiteral("video"));
    EXPECT_EQ(decodedUpload->syncUploadBaseUrl(), QUrl(QStringLiteral("https://b.example/x")));
    EXPECT_EQ(decodedUpload->uploadContents(), upload->uploadContents());

    auto download = std::make_shared<QMNSMediaDownloadClientRequest>(QStringLiteral("h"), QStringLiteral("e"),
        QStringLiteral("M2"), QStringLiteral("E2"), QStringLiteral("J2"), QMNSMediaDownloadType::thumbnail, true);
    const QMResult<QString> downloadArchive = QMNSURLMediaSessionClientRequest(download).archivedDescription();
    ASSERT_TRUE(downloadArchive.ok());
    auto decodedDownload = std::dynamic_pointer_cast<QMNSMediaDownloadClientRequest>(
        std::dynamic_pointer_cast<QMNSURLMediaSessionClientRequest>(
            QMNSURLSessionClientRequest::fromArchivedDescription(*downloadArchive))
            ->clientRequest());
    ASSERT_TRUE(decodedDownload);
    // A download's identifier holds the moment and the hash M2/h; an upload's holds journal, entry
    // and moment.
    EXPECT_EQ(decodedDownload->requestIdentifier(), QStringLiteral("download/M2/h"));
    EXPECT_EQ(decodedDownload->mediaType, QMNSMediaDownloadType::thumbnail);
    EXPECT_TRUE(decodedDownload->usesFallbackHash);
    EXPECT_EQ(decodedDownload->expectedContentHash, QStringLiteral("e"));

    // Descriptions come from disk: a relative file, or a request without
    // its moment, does not decode.
    const struct {
        // Each entry can be archived but must not decode. The name appears in the failure message,
        // as the loop checks them all with the same lines.
        const char* name;
        std::shared_ptr<QMNSMediaClientRequest> request;
    } bad[] = {
        { "relative file",
            [] {
                // Built in a lambda because the contents are set after construction. Its path
                // "copy" is relative, unlike the /tmp/q/copy that decoded above.
                auto r = std::make_shared<QMNSMediaUploadClientRequest>(QStringLiteral("M1"), QStringLiteral("E1"),
                    QStringLiteral("J1"), QStringLiteral("image"), std::nullopt);
                r->setUploadContents(QMMediaUploadContents(
                    QStringLiteral("copy"), QStringLiteral("ab"), QStringLiteral("image/png"), true));
                return r;
            }() },
        { "no moment",
            std::make_shared<QMNSMediaUploadClientRequest>(
                QString(), QStringLiteral("E1"), QStringLiteral("J1"), QStringLiteral("image"), std::nullopt) },
        { "download without hash",
            std::make_shared<QMNSMediaDownloadClientRequest>(QString(), QString(), QStringLiteral("M1"), QString(),
                QString(), QMNSMediaDownloadType::attachment, false) },
    };
    for (const auto& b : bad) {
        // Archiving has to succeed first; otherwise the missing result below would say nothing
        // about the checks made while decoding.
        const QMResult<QString> text = QMNSURLMediaSessionClientRequest(b.request).archivedDescription();
        ASSERT_TRUE(text.ok()) << b.name;
        EXPECT_FALSE(QMNSURLSessionClientRequest::fromArchivedDescription(*text)) << b.name;
    }
}

} // namespace media_client_test
