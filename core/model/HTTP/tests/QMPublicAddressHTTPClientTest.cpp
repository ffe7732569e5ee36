// The client for outside-named addresses, over a client that records what
// it is asked and a resolver that answers from a table: no request in here
// leaves the process.

#include "core/model/HTTP/QMPublicAddressHTTPClient.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QNetworkReply>

#include <deque>

namespace {

// Each look-up of a name takes the next of its answers; the last one stays.
class TableResolver : public QMHostResolver {
public:
    // Keyed by host name. The outer list holds successive answers, and each inner list holds all
    // the addresses of one answer.
    QMap<QString, QList<QList<QMIPAddress>>> answers;
    // Names in the order they were looked up, repeats included, so its size is the number of
    // look-ups.
    QStringList asked;

    QMResult<QList<QMIPAddress>> resolve(const QString& host, std::chrono::milliseconds) override
    {
        asked.append(host);
        // For an unknown name the operator adds an empty queue, which then gives the
        // host-not-found error. The reference is needed so that takeFirst shortens the stored
        // queue and not a copy.
        QList<QList<QMIPAddress>>& queue = answers[host];
        if (queue.isEmpty())
            return QMError(QMHTTPClientErrorDomain, QNetworkReply::HostNotFoundError);
        return queue.size() > 1 ? queue.takeFirst() : queue.first();
    }
};

// Answers each request with the next scripted response (200 when none is left).
class RecordingClient : public QMHTTPClient {
public:
    std::deque<QMHTTPResponse> script;
    // Requests as they reached this client, after the client under test has changed them.
    QList<QMHTTPRequest> sent;

    QMResult<QMHTTPResponse> send(const QMHTTPRequest& request) override
    {
        sent.append(request);
        if (script.empty())
            return QMHTTPResponse { 200, {}, "picture" };
        QMHTTPResponse next = script.front();
        script.pop_front();
        return next;
    }
};

// A text that is no address would enter the list as a null address without any failure here, so
// pass valid notations only.
QList<QMIPAddress> addresses(std::initializer_list<const char*> texts)
{
    QList<QMIPAddress> list;
    for (const char* text : texts)
        list.append(QMIPAddress::fromString(QString::fromLatin1(text)));
    return list;
}

// The location is passed on as written and may be relative, such as "/second.png"; resolving it is
// left to the client under test.
QMHTTPResponse redirectTo(const QByteArray& location, int status = 302)
{
    return QMHTTPResponse { status, { { "Location", location } }, {} };
}

// Everything but the URL keeps the request's defaults.
QMResult<QMHTTPResponse> get(QMHTTPClient& client, const char* url)
{
    QMHTTPRequest request;
    request.url = QUrl(QString::fromLatin1(url));
    return client.send(request);
}

class PublicAddressClientTest : public ::testing::Test {
protected:
    // This and the resolver must stay declared before the client, which is built from them:
    // members are initialised in order of declaration.
    RecordingClient inner;
    // Shared with the client, so a test can still fill in answers after the client has been built.
    std::shared_ptr<TableResolver> resolver = std::make_shared<TableResolver>();
    QMPublicAddressHTTPClient client { inner, QMPublicAddressGuard(), resolver };
};

} // namespace

// Five URLs go by name and six hold a literal address. Both kinds must fail with the same error
// code, and before the inner client sees a request.
TEST_F(PublicAddressClientTest, a_name_or_literal_with_a_local_address_is_refused_before_anything_is_sent)
{
    resolver->answers[QStringLiteral("metadata.example")] = { addresses({ "169.254.169.254" }) };
    resolver->answers[QStringLiteral("intranet.example")] = { addresses({ "10.20.30.40" }) };
    resolver->answers[QStringLiteral("ula.example")] = { addresses({ "fc00::7" }) };
    // The IPv4 address inside the mapped one decides, and here it is loopback.
    resolver->answers[QStringLiteral("mapped.example")] = { addresses({ "::ffff:127.0.0.1" }) };
    // One local address is enough to refuse the name, even with a public one listed ahead of it.
    resolver->answers[QStringLiteral("mixed.example")] = { addresses({ "93.184.216.34", "192.168.0.10" }) };
    for (const char* url : { "http://metadata.example/latest/meta-data/", "https://intranet.example/logo.png",
             "https://ula.example/i.png", "http://mapped.example:8080/i.png", "https://mixed.example/i.png",
             "http://169.254.169.254/latest/meta-data/", "http://10.0.0.1/", "http://[fc00::1]/",
             "http://[::ffff:127.0.0.1]/", "http://127.0.0.1:631/", "http://0.0.0.0:22/" }) {
        const QMResult<QMHTTPResponse> reply = get(client, url);
        ASSERT_FALSE(reply.ok()) << url;
        EXPECT_EQ(reply.error().code(), QMHTTPClientAddressRefusedError) << url;
    }
    EXPECT_TRUE(inner.sent.isEmpty()) << "nothing was sent to a refused address";
    // Literals need no look-up.
    EXPECT_EQ(resolver->asked.size(), 5);
}

// Pinning the request to the checked address leaves no second look-up that could answer
// differently, while the URL keeps the name for the server.
TEST_F(PublicAddressClientTest, a_public_host_is_reached_at_the_address_that_was_checked)
{
    // Both addresses are public, and the first is the one expected in connectTo.
    resolver->answers[QStringLiteral("cdn.example")] = { addresses({ "93.184.216.34", "2606:2800:220:1::1" }) };
    QMHTTPRequest request;
    request.url = QUrl(QStringLiteral("https://cdn.example/logo.png?s=2"));
    request.timeout = std::chrono::seconds(5);
    request.maximumBodyBytes = 1000;
    const QMResult<QMHTTPResponse> reply = client.send(request);
    ASSERT_TRUE(reply.ok());
    EXPECT_EQ(reply->body, "picture");
    ASSERT_EQ(inner.sent.size(), 1);
    const QMHTTPRequest& sent = inner.sent.first();
    EXPECT_EQ(sent.url, request.url) << "the server hears the name";
    ASSERT_TRUE(sent.connectTo);
    EXPECT_EQ(*sent.connectTo, QMIPAddress::fromString(QStringLiteral("93.184.216.34")));
    EXPECT_FALSE(sent.followRedirects) << "each redirect comes back here to be checked";
    EXPECT_EQ(sent.maximumBodyBytes, std::optional<qint64>(1000));
    // The two bounds allow time already spent on the look-up to be taken off the five seconds, but
    // not all of it.
    EXPECT_GT(sent.timeout.count(), 0);
    EXPECT_LE(sent.timeout, std::chrono::milliseconds(5000));
}

TEST_F(PublicAddressClientTest, each_redirect_is_looked_up_and_checked_again)
{
    // The name answers with a public address first and a local one after.
    resolver->answers[QStringLiteral("rebind.example")]
        = { addresses({ "93.184.216.34" }), addresses({ "93.184.216.34" }), addresses({ "127.0.0.1" }) };
    // The first location is relative and has to be resolved against the URL that was redirected;
    // the second is absolute but stays on the same host.
    inner.script = { redirectTo("/second.png", 301), redirectTo("https://rebind.example/third.png", 307) };
    const QMResult<QMHTTPResponse> reply = get(client, "https://rebind.example/first.png");
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error().code(), QMHTTPClientAddressRefusedError);
    EXPECT_EQ(resolver->asked.size(), 3);
    ASSERT_EQ(inner.sent.size(), 2);
    EXPECT_EQ(inner.sent[1].url, QUrl(QStringLiteral("https://rebind.example/second.png")));
    EXPECT_EQ(*inner.sent[1].connectTo, QMIPAddress::fromString(QStringLiteral("93.184.216.34")));
}

// Scheme, host and port must all stay the same; the first three cases change one of them each.
TEST_F(PublicAddressClientTest, redirects_stay_in_their_origin_and_end_after_ten)
{
    // A single answer is never used up, so every hop of every case gets the same public address.
    resolver->answers[QStringLiteral("cdn.example")] = { addresses({ "93.184.216.34" }) };
    const struct {
        const char* name;
        QByteArray location;
        int redirects;
        std::optional<int> error;
        // Requests that must reach the inner client. Ten redirects and the final picture make
        // eleven; with eleven redirects the eleventh request brings one too many, and no twelfth
        // follows.
        qsizetype sent;
    } cases[] = {
        { "to another host", "https://other.example/i.png", 1, int(QNetworkReply::InsecureRedirectError), 1 },
        { "to plain http", "http://cdn.example/i.png", 1, int(QNetworkReply::InsecureRedirectError), 1 },
        { "to another port", "https://cdn.example:8443/i.png", 1, int(QNetworkReply::InsecureRedirectError), 1 },
        { "to a file", "file:///etc/passwd", 1, int(QNetworkReply::InsecureRedirectError), 1 },
        { "ten times", "/again.png", 10, std::nullopt, 11 },
        { "eleven times", "/again.png", 11, int(QNetworkReply::TooManyRedirectsError), 11 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The client and its record serve all cases, so both lists are emptied to keep one case's
        // requests and responses out of the next.
        inner.sent.clear();
        inner.script.clear();
        for (int i = 0; i < c.redirects; ++i)
            inner.script.push_back(redirectTo(c.location));
        const QMResult<QMHTTPResponse> reply = get(client, "https://cdn.example/i.png");
        EXPECT_EQ(reply.ok(), !c.error.has_value());
        if (c.error)
            EXPECT_EQ(reply.error().code(), *c.error);
        else
            EXPECT_EQ(reply->body, "picture");
        EXPECT_EQ(inner.sent.size(), c.sent);
        for (const QMHTTPRequest& sent : inner.sent)
            EXPECT_EQ(sent.url.host(), QStringLiteral("cdn.example"));
    }
}

// No answers are set, so the resolver reports nowhere.example as not found, and the last URL has
// no host at all.
TEST_F(PublicAddressClientTest, a_host_that_is_not_found_or_a_scheme_that_is_not_http_is_no_request)
{
    for (const char* url : { "https://nowhere.example/i.png", "ftp://cdn.example/i.png", "https:///i.png" }) {
        const QMResult<QMHTTPResponse> reply = get(client, url);
        EXPECT_FALSE(reply.ok()) << url;
    }
    EXPECT_TRUE(inner.sent.isEmpty());
}
