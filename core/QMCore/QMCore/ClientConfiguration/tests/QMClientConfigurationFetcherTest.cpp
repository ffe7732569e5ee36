/*
 * Runs the fetcher with the real network client against a local fake server and checks the
 * request, the returned error and the stored document. That document exists as a file and as a
 * loaded copy which outlives a single test, so the fixture clears both before and after each one.
 */
#include "QMCore/ClientConfiguration/QMClientConfigurationFetcher.h"
#include "QMCore/ClientConfiguration/QMClientConfiguration.h"
#include "QMCore/HTTP/QMNetworkHTTPClient.h"
#include "QMCore/HTTP/tests/FakeHTTPServer.h"

#include "platform/foundation/Files/AtomicFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTcpServer>

using testsupport::FakeHTTPReply;
using testsupport::FakeHTTPRequest;
using testsupport::FakeHTTPServer;

namespace {

// The feature's date lies in the past, and the first test expects it to be enabled.
const QByteArray kGoodDocument = R"({"features":[{"id":"create_shared_journal","date":"2020-01-01T00:00:00Z"}]})";

class QMClientConfigurationFetcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(QMClientConfiguration::documentPath());
        // Removing the file is not enough: a copy loaded by an earlier test could still answer
        // current().
        QMClientConfiguration::discardLoadedCopy();
    }
    void TearDown() override { SetUp(); }

    QByteArray storedDocument() const
    {
        // A file that cannot be read gives empty bytes, which never equal the good document.
        return platform::AtomicFile::read(QMClientConfiguration::documentPath()).valueOr({});
    }

    FakeHTTPServer m_server;
    QMNetworkHTTPClient m_client;
};

} // namespace

TEST_F(QMClientConfigurationFetcherTest, a_good_document_is_fetched_saved_and_read)
{
    m_server.setHandler([](const FakeHTTPRequest&) { return FakeHTTPReply { 200, kGoodDocument }; });
    QUrl base = m_server.baseURL();
    // The trailing slash checks that base path and document path are joined with a single one.
    base.setPath(QStringLiteral("/prefix/"));
    QMClientConfigurationFetcher fetcher(m_client, base);
    ASSERT_TRUE(fetcher.fetch().ok());

    const QList<FakeHTTPRequest> requests = m_server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/prefix/api/config/client");
    // The fake server's headers are looked up by lower-case names.
    EXPECT_EQ(requests[0].headers.value("accept"), "application/json");
    EXPECT_FALSE(requests[0].headers.value("user-agent").isEmpty());
    EXPECT_FALSE(requests[0].headers.value("device-info").isEmpty());

    // Compares the stored bytes first, then reads them back through the decoder.
    EXPECT_EQ(storedDocument(), kGoodDocument);
    const std::optional<QMClientConfiguration> current = QMClientConfiguration::current();
    ASSERT_TRUE(current.has_value());
    EXPECT_TRUE(current->isFeatureEnabled(QStringLiteral("create_shared_journal")));
}

// A good document is stored first, and each case must leave it byte for byte. The first two fail
// by status and never reach save(). The last two arrive with status 200 and fail in decoding: one
// is not JSON, the other has a feature without an "id".
TEST_F(QMClientConfigurationFetcherTest, failed_fetches_keep_the_stored_document)
{
    ASSERT_TRUE(QMClientConfiguration::save(kGoodDocument).ok());
    const struct {
        FakeHTTPReply reply;
        QString domain;
        int code;
    } cases[] = {
        { { 500, R"({"error":"boom"})" }, QMClientConfigurationFetchErrorDomain, 500 },
        { { 404, {} }, QMClientConfigurationFetchErrorDomain, 404 },
        { { 200, "<html>maintenance</html>", "text/html" }, QMCocoaErrorDomain, QMCoderReadCorruptError },
        { { 200, R"({"features":[{"date":"2020-01-01T00:00:00Z"}]})" }, QMCocoaErrorDomain, QMCoderValueNotFoundError },
    };
    QMClientConfigurationFetcher fetcher(m_client, m_server.baseURL());
    for (const auto& c : cases) {
        // Holding the case by reference works because fetch() has its reply before the iteration
        // ends.
        m_server.setHandler([&c](const FakeHTTPRequest&) { return c.reply; });
        const QMStatus status = fetcher.fetch();
        ASSERT_FALSE(status.ok()) << c.reply.status << " " << c.reply.body.constData();
        EXPECT_EQ(status.error().domain(), c.domain);
        EXPECT_EQ(status.error().code(), c.code);
        EXPECT_EQ(storedDocument(), kGoodDocument);
    }
}

TEST_F(QMClientConfigurationFetcherTest, an_unreachable_server_is_a_transport_error)
{
    // Port 0 lets the system choose a free port. Once the socket is closed nothing listens there,
    // so the connection fails before there is any HTTP status.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    QMClientConfigurationFetcher fetcher(m_client, QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    const QMStatus status = fetcher.fetch();
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().domain(), QMHTTPClientErrorDomain);
    // SetUp() removed the document, so a file here could only come from the failed fetch.
    EXPECT_FALSE(QFile::exists(QMClientConfiguration::documentPath()));
}
