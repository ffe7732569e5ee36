// The link preview fetcher: the request's items, logos and icons, refused schemes, redirects,
// oversized and local pictures.
#include "core/entities/Preview/QMEmbeddedURLPreviewFetcher.h"

#include "core/entities/Editor/Embedded/QMEmbeddedURLAttributeFinder.h"
#include "core/model/HTTP/QMHostResolver.h"
#include "core/model/HTTP/QMNetworkHTTPClient.h"
#include "core/model/HTTP/tests/FakeHTTPServer.h"
#include "core/model/Store/tests/LogCapture.h"

#include "platform/foundation/Archives/QMVariantJSON.h"
#include "platform/testsupport/WaitUntil.h"

#include <nlohmann/json.hpp>

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QNetworkReply>
#include <QThread>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

using testsupport::FakeHTTPReply;
using testsupport::FakeHTTPRequest;
using testsupport::FakeHTTPServer;
using testsupport::FakePacedBody;

namespace {

// Three Base64url segments, as the service's tokens are.
const QString kPreviewToken = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJxdWlsbG1hcmsifQ.c2VjcmV0LXNpZ25hdHVyZQ");

QByteArray previewPNG(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

QByteArray previewJSON(const QVariantMap& answer)
{
    return qm_CompactJSONText(*qm_JSONFromVariant(answer));
}

bool previewSpinUntil(const std::function<bool()>& done)
{
    return testsupport::waitUntil([&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    });
}

// Answers each name with its next list of addresses (the last one stays).
class SequenceResolver : public QMHostResolver {
public:
    explicit SequenceResolver(QMap<QString, QList<QList<QMIPAddress>>> answers)
        : m_answers(std::move(answers))
    {
    }
    QMResult<QList<QMIPAddress>> resolve(const QString& host, std::chrono::milliseconds) override
    {
        std::lock_guard lock(m_mutex);
        QList<QList<QMIPAddress>>& queue = m_answers[host];
        if (queue.isEmpty())
            return QMError(QMHTTPClientErrorDomain, QNetworkReply::HostNotFoundError);
        return queue.size() > 1 ? queue.takeFirst() : queue.first();
    }

private:
    std::mutex m_mutex;
    QMap<QString, QList<QList<QMIPAddress>>> m_answers;
};

struct Notification {
    bool isIdle = false;
    QMEmbeddedURLRef embeddedURL;
    std::optional<QMEmbeddedURLPreviewFetcherError> error;
};

// The service and the pictures behind it, on this thread's event loop.
class PreviewFetcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_server.setHandler([this](const FakeHTTPRequest& request) { return route(request); });
    }

    FakeHTTPReply route(const FakeHTTPRequest& request)
    {
        const QByteArray path = request.target.left(
            request.target.indexOf('?') < 0 ? request.target.size() : request.target.indexOf('?'));
        if (path == "/fetch")
            return m_answer;
        std::lock_guard lock(m_mutex);
        if (m_files.contains(path))
            return m_files.value(path);
        return FakeHTTPReply { 404, "missing", "text/plain" };
    }

    QString serverText(const char* path) const { return m_server.baseURL().toString() + QLatin1String(path); }

    QMLinkPreviewServiceConfiguration configuration() const
    {
        QMLinkPreviewServiceConfiguration configuration;
        configuration.token = kPreviewToken;
        configuration.serviceBaseURL = QUrl(serverText("/fetch?key=k1"));
        configuration.httpClient = std::make_shared<QMNetworkHTTPClient>();
        // The test's server stands in for the pictures' hosts outside.
        configuration.pictureAddresses = QMPublicAddressGuard(
            QMLoopbackEndpoint { QMIPAddress::localHostIPv4(), quint16(m_server.baseURL().port()) });
        return configuration;
    }

    void serveFile(const QByteArray& path, FakeHTTPReply reply)
    {
        std::lock_guard lock(m_mutex);
        m_files.insert(path, std::move(reply));
    }

    static QMEmbeddedURLRef link(const QUrl& url, const std::optional<QVariantMap>& attributes = std::nullopt)
    {
        return QMEmbeddedURL::create(
            url, QMEmbeddedURLTypePreview, std::nullopt, std::nullopt, std::nullopt, attributes);
    }

    // Starts a fetch, lets go of the fetcher (a fetch keeps itself alive)
    // and waits until `done` holds for the last notification.
    std::vector<Notification> run(const QMEmbeddedURLRef& embeddedURL,
        const std::function<bool(const Notification&)>& done, QMLinkPreviewServiceConfiguration config)
    {
        auto notifications = std::make_shared<std::vector<Notification>>();
        auto lock = std::make_shared<std::mutex>();
        {
            std::shared_ptr<QMEmbeddedURLPreviewFetcher> fetcher
                = QMEmbeddedURLPreviewFetcher::create(embeddedURL, std::move(config));
            fetcher->store().setEmbeddedURLChangedHandler(
                [notifications, lock](const std::shared_ptr<QMEmbeddedURLPreviewFetcher>& f, bool idle) {
                    std::lock_guard guard(*lock);
                    notifications->push_back({ idle, f->store().embeddedURL(), f->error() });
                });
            fetcher->fetch();
        }
        EXPECT_TRUE(previewSpinUntil([&] {
            std::lock_guard guard(*lock);
            return !notifications->empty() && done(notifications->back());
        }));
        // Anything still on its way would arrive now.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::lock_guard guard(*lock);
        return *notifications;
    }
    std::vector<Notification> run(
        const QMEmbeddedURLRef& embeddedURL, const std::function<bool(const Notification&)>& done)
    {
        return run(embeddedURL, done, configuration());
    }

    static QString attribute(const Notification& n, const char* key)
    {
        return n.embeddedURL && n.embeddedURL->attributes() ? n.embeddedURL->attributes()->value(key).toString()
                                                            : QString();
    }
    static bool imageStepEnded(const Notification& n)
    {
        const QString state = attribute(n, "imageState");
        return state == QLatin1String("hasImage") || state == QLatin1String("noImage");
    }
    bool requested(const QByteArray& pathAndQuery) const
    {
        for (const FakeHTTPRequest& request : m_server.requests())
            if (request.target == pathAndQuery)
                return true;
        return false;
    }

    FakeHTTPServer m_server;
    FakeHTTPReply m_answer { 200, "{}" };
    std::mutex m_mutex;
    QMap<QByteArray, FakeHTTPReply> m_files;
};

TEST_F(PreviewFetcherTest, the_request_carries_the_endpoint_s_items_then_token_og_and_the_repaired_link)
{
    const struct {
        const char* name;
        QUrl link;
        QString sent;
    } cases[] = {
        { "bare host with a path", QUrl(QStringLiteral("example.com/a/b")), QStringLiteral("https://example.com/a/b") },
        { "bare host", QUrl(QStringLiteral("example.com")), QStringLiteral("https://example.com") },
        { "http kept", QUrl(QStringLiteral("http://example.com/x?q=1&r=2")),
            QStringLiteral("http://example.com/x?q=1&r=2") },
        { "https with fragment", QUrl(QStringLiteral("https://example.org/p#top")),
            QStringLiteral("https://example.org/p#top") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = m_server.requests().size();
        m_answer = FakeHTTPReply { 200, "{\"title\":\"T\"}" };
        run(link(c.link), [](const Notification& n) { return n.isIdle && imageStepEnded(n); });
        const QList<FakeHTTPRequest> requests = m_server.requests();
        ASSERT_EQ(requests.size(), before + 1);
        const FakeHTTPRequest& request = requests[before];
        EXPECT_EQ(request.method, "GET");
        const QByteArray expected = "/fetch?key=k1&token=" + QUrl::toPercentEncoding(kPreviewToken)
            + "&og=1&url=" + QUrl::toPercentEncoding(c.sent);
        EXPECT_EQ(request.target, expected);
        const QUrlQuery query(QString::fromLatin1(request.target.mid(request.target.indexOf('?') + 1)));
        EXPECT_EQ(query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded), c.sent);
    }
}

TEST_F(PreviewFetcherTest, a_logo_becomes_the_stored_jpeg_and_the_icons_are_not_asked)
{
    serveFile("/logo.png", { 200, previewPNG(2000, 800), "image/png" });
    serveFile("/icon.png", { 200, previewPNG(64, 64), "image/png" });
    const QVariantMap answer { { "title", "Site" }, { "description", "About it" }, { "logo", serverText("/logo.png") },
        { "icons", QVariantList { serverText("/icon.png") } }, { "siteName", "kept" } };
    m_answer = { 200, previewJSON(answer) };
    const std::vector<Notification> notes = run(link(QUrl(QStringLiteral("https://example.com/a"))),
        [](const Notification& n) { return n.isIdle && attribute(n, "imageState") == QLatin1String("hasImage"); });

    // The first notification shows the pending card.
    ASSERT_GE(notes.size(), 2u);
    EXPECT_FALSE(notes.front().isIdle);
    EXPECT_EQ(attribute(notes.front(), "fetchState"), QStringLiteral("fetching"));
    EXPECT_EQ(attribute(notes.front(), "imageState"), QStringLiteral("fetchingImage"));

    const Notification& last = notes.back();
    EXPECT_FALSE(last.error);
    const QVariantMap attributes = *last.embeddedURL->attributes();
    EXPECT_EQ(attributes.value("fetchState"), QStringLiteral("successful"));
    EXPECT_EQ(attributes.value("from"), serverText("/fetch?key=k1"));
    EXPECT_EQ(attributes.value("info").toMap(), answer);
    EXPECT_EQ(last.embeddedURL->url(), QUrl(QStringLiteral("https://example.com/a")));
    EXPECT_EQ(last.embeddedURL->urlType(), QMEmbeddedURLTypePreview);

    const QByteArray jpeg = QByteArray::fromBase64(attributes.value("image").toString().toLatin1());
    EXPECT_TRUE(jpeg.startsWith("\xFF\xD8\xFF"));
    const std::optional<QImage>& image = last.embeddedURL->attrFinder()->image();
    ASSERT_TRUE(image);
    // At most 1000 pixels on the long side, the shape kept.
    EXPECT_EQ(image->width(), 1000);
    EXPECT_NEAR(image->height(), 400, 3);
    EXPECT_EQ(last.embeddedURL->attrFinder()->title(), QStringLiteral("Site"));
    EXPECT_FALSE(requested("/icon.png"));
}

TEST_F(PreviewFetcherTest, with_icons_only_the_largest_picture_is_kept_and_root_paths_keep_the_page_s_query)
{
    serveFile("/small.png", { 200, previewPNG(32, 32), "image/png" });
    serveFile("/large.png", { 200, previewPNG(180, 180), "image/png" });
    serveFile("/broken.png", { 200, "not a picture", "image/png" });
    const QVariantMap answer { { "icons",
        QVariantList { serverText("/small.png"), QStringLiteral("/large.png"), serverText("/broken.png"),
            serverText("/small.png") } } };
    m_answer = { 200, previewJSON(answer) };
    const QUrl page(serverText("/article?id=7"));
    const std::vector<Notification> notes = run(link(page), [](const Notification& n) {
        return n.isIdle && attribute(n, "imageState") == QLatin1String("hasImage") && !attribute(n, "image").isEmpty();
    });
    const std::optional<QImage>& image = notes.back().embeddedURL->attrFinder()->image();
    ASSERT_TRUE(image);
    // The larger icon (the encoder may trim a pixel row at the edges).
    EXPECT_NEAR(image->width(), 180, 3);
    EXPECT_EQ(image->width(), image->height());
    EXPECT_TRUE(requested("/large.png?id=7"));
    EXPECT_FALSE(notes.back().error);
}

TEST_F(PreviewFetcherTest, pictures_from_other_schemes_redirects_away_and_oversized_ones_are_refused)
{
    serveFile("/away", { 302, {}, "text/plain", std::nullopt, "file:///etc/passwd" });
    serveFile("/huge.png", { 200, QByteArray(QMEmbeddedURLPreviewImageByteLimit + 1, 'x'), "image/png" });
    const struct {
        const char* name;
        QVariantMap answer;
    } cases[] = {
        { "file logo", { { "logo", "file:///etc/passwd" }, { "icons", QVariantList {} } } },
        { "file logo and file icon",
            { { "logo", "file:///etc/passwd" }, { "icons", QVariantList { "file:///etc/hostname" } } } },
        { "redirect to a file",
            { { "logo", serverText("/away") }, { "icons", QVariantList { serverText("/away") } } } },
        { "past the size cap",
            { { "logo", serverText("/huge.png") }, { "icons", QVariantList { serverText("/huge.png") } } } },
        { "data URL", { { "logo", "data:image/png;base64,AAAA" }, { "icons", QVariantList {} } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_answer = { 200, previewJSON(c.answer) };
        const std::vector<Notification> notes = run(link(QUrl(QStringLiteral("https://example.com/a"))),
            [](const Notification& n) { return attribute(n, "imageState") == QLatin1String("noImage"); });
        const QVariantMap attributes = *notes.back().embeddedURL->attributes();
        EXPECT_EQ(attributes.value("fetchState"), QStringLiteral("successful"));
        EXPECT_EQ(attributes.value("imageState"), QStringLiteral("noImage"));
        EXPECT_FALSE(attributes.contains("image"));
        EXPECT_FALSE(notes.back().error);
    }
}

TEST_F(PreviewFetcherTest, pictures_at_the_machine_s_own_addresses_are_refused_unrequested)
{
    serveFile("/logo.png", { 200, previewPNG(64, 64), "image/png" });
    serveFile("/hop", { 302, {}, "text/plain", std::nullopt, "/logo.png" });
    const QString port = QString::number(m_server.baseURL().port());
    const QMIPAddress loopback = QMIPAddress::localHostIPv4();
    const struct {
        const char* name;
        QString logo;
        bool testServerAllowed;
        // The look-ups of "localhost", in turn.
        QList<QList<QMIPAddress>> localhost;
        bool hopRequested;
    } cases[] = {
        { "loopback when no test server is let through", serverText("/logo.png"), false, {}, false },
        { "a name for loopback when none is", QStringLiteral("http://localhost:") + port + QStringLiteral("/logo.png"),
            false, { { loopback } }, false },
        { "loopback mapped into IPv6",
            QStringLiteral("http://[::ffff:127.0.0.1]:") + port + QStringLiteral("/logo.png"), true, {}, false },
        { "a name that turns local at the redirect",
            QStringLiteral("http://localhost:") + port + QStringLiteral("/hop"), true,
            { { loopback }, { QMIPAddress::fromString(QStringLiteral("::1")) } }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = m_server.requests().size();
        QMLinkPreviewServiceConfiguration config = configuration();
        if (!c.testServerAllowed)
            config.pictureAddresses = QMPublicAddressGuard();
        config.resolver = std::make_shared<SequenceResolver>(
            QMap<QString, QList<QList<QMIPAddress>>> { { QStringLiteral("localhost"), c.localhost } });
        m_answer = { 200, previewJSON({ { "logo", c.logo }, { "icons", QVariantList { c.logo } } }) };
        const std::vector<Notification> notes = run(
            link(QUrl(QStringLiteral("https://example.com/a"))),
            [](const Notification& n) { return n.isIdle && imageStepEnded(n); }, config);
        EXPECT_EQ(attribute(notes.back(), "imageState"), QStringLiteral("noImage"));
        EXPECT_FALSE(notes.back().embeddedURL->attributes()->contains("image"));
        const QList<FakeHTTPRequest> requests = m_server.requests().mid(before);
        EXPECT_FALSE(std::any_of(
            requests.begin(), requests.end(), [](const FakeHTTPRequest& r) { return r.target == "/logo.png"; }));
        EXPECT_EQ(
            std::any_of(requests.begin(), requests.end(), [](const FakeHTTPRequest& r) { return r.target == "/hop"; }),
            c.hopRequested);
    }
}

TEST_F(PreviewFetcherTest, a_picture_that_outlasts_its_time_is_given_up)
{
    const FakePacedBody trickle = FakePacedBody::trickle(std::chrono::milliseconds(100), 1000, 'x');
    serveFile("/slow.png", { 200, {}, "image/png", trickle });
    serveFile("/icon.png", { 200, previewPNG(48, 48), "image/png" });
    QMLinkPreviewServiceConfiguration config = configuration();
    // Long enough for the quick icon on a loaded machine, far short of the
    // logo's hundred seconds.
    config.pictureTimeout = std::chrono::seconds(3);
    m_answer = { 200,
        previewJSON({ { "logo", serverText("/slow.png") }, { "icons", QVariantList { serverText("/icon.png") } } }) };
    const std::vector<Notification> notes = run(
        link(QUrl(QStringLiteral("https://example.com/a"))),
        [](const Notification& n) { return n.isIdle && !attribute(n, "image").isEmpty(); }, config);
    // The logo was dropped for the icon while its body still trickled.
    const std::optional<QImage>& image = notes.back().embeddedURL->attrFinder()->image();
    ASSERT_TRUE(image);
    EXPECT_NEAR(image->width(), 48, 3);
    EXPECT_FALSE(trickle.progress->ended);
}

TEST_F(PreviewFetcherTest, a_slow_picture_holds_back_no_other_preview)
{
    // Not a picture, and slow: it ends after about eight seconds.
    const FakePacedBody slow = FakePacedBody::trickle(std::chrono::milliseconds(100), 80, 'x');
    serveFile("/slow.png", { 200, {}, "image/png", slow });
    serveFile("/quick.png", { 200, previewPNG(40, 40), "image/png" });
    m_server.setHandler([this](const FakeHTTPRequest& request) {
        if (!request.target.startsWith("/fetch"))
            return route(request);
        const char* logo = request.target.contains("slow") ? "/slow.png" : "/quick.png";
        return FakeHTTPReply { 200, previewJSON({ { "logo", serverText(logo) }, { "icons", QVariantList {} } }) };
    });
    struct Watch {
        std::mutex lock;
        std::vector<Notification> notes;
        Notification last()
        {
            std::lock_guard guard(lock);
            return notes.empty() ? Notification {} : notes.back();
        }
    };
    const auto start = [this](const char* page) {
        auto watch = std::make_shared<Watch>();
        const auto fetcher
            = QMEmbeddedURLPreviewFetcher::create(link(QUrl(QString::fromLatin1(page))), configuration());
        fetcher->store().setEmbeddedURLChangedHandler(
            [watch](const std::shared_ptr<QMEmbeddedURLPreviewFetcher>& f, bool idle) {
                std::lock_guard guard(watch->lock);
                watch->notes.push_back({ idle, f->store().embeddedURL(), f->error() });
            });
        fetcher->fetch();
        return watch;
    };
    const std::shared_ptr<Watch> slowFetch = start("https://example.com/slow");
    ASSERT_TRUE(previewSpinUntil([&] { return slow.progress->bytesWritten.load() > 0; }));
    const std::shared_ptr<Watch> quickFetch = start("https://example.com/quick");
    ASSERT_TRUE(previewSpinUntil([&] {
        const Notification last = quickFetch->last();
        return last.isIdle && !attribute(last, "image").isEmpty();
    }));
    EXPECT_FALSE(slow.progress->ended) << "the other preview waited for the slow picture";
    EXPECT_EQ(attribute(slowFetch->last(), "imageState"), QStringLiteral("fetchingImage"));
    // The slow one ends in its own time.
    EXPECT_TRUE(
        previewSpinUntil([&] { return attribute(slowFetch->last(), "imageState") == QLatin1String("noImage"); }));
}

TEST_F(PreviewFetcherTest, failed_answers_end_as_failed_with_their_error_and_one_idle_notification)
{
    using Kind = QMEmbeddedURLPreviewFetcherError::Kind;
    const struct {
        const char* name;
        FakeHTTPReply reply;
        Kind kind;
        const char* logged;
    } cases[] = {
        { "500", { 500, "{}" }, Kind::urlUnfetchable, ") with status code (500)." },
        { "404", { 404, "{}" }, Kind::urlUnfetchable, ") with status code (404)." },
        { "empty body", { 200, "" }, Kind::urlUnfetchableInvalidData, ") with nil or empty data." },
        { "a JSON list", { 200, "[1,2]" }, Kind::urlUnfetchableNilJSONDict, ") with nil JSONDict response." },
        { "no JSON", { 200, "{nope" }, Kind::invalidJSONFromPreviewService,
            "Got back invalid JSON from URL Preview service ({length = 5, bytes = 0x7b6e6f7065}), with error (" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeside::LogCapture log;
        m_answer = c.reply;
        const std::vector<Notification> notes
            = run(link(QUrl(QStringLiteral("https://example.com/a"))), [](const Notification& n) { return n.isIdle; });
        ASSERT_EQ(notes.size(), 2u);
        const Notification& last = notes.back();
        ASSERT_TRUE(last.error);
        EXPECT_EQ(last.error->kind, c.kind);
        EXPECT_EQ(last.error->url, QUrl(QStringLiteral("https://example.com/a")));
        if (c.kind == Kind::urlUnfetchable) {
            EXPECT_EQ(QString::number(last.error->statusCode), QString::fromLatin1(c.name));
        }
        EXPECT_EQ(attribute(last, "fetchState"), QStringLiteral("failed"));
        EXPECT_EQ(attribute(last, "imageState"), QStringLiteral("fetchingImage"));
        EXPECT_FALSE(last.embeddedURL->attributes()->contains("info"));
        EXPECT_TRUE(log.messages().filter(QString::fromLatin1(c.logged)).size() == 1)
            << qPrintable(log.messages().join('\n'));
    }
}

TEST_F(PreviewFetcherTest, an_unreachable_service_is_an_unknown_response)
{
    QMLinkPreviewServiceConfiguration config = configuration();
    config.serviceBaseURL = QUrl(QStringLiteral("http://127.0.0.1:1/fetch"));
    storeside::LogCapture log;
    const std::vector<Notification> notes = run(
        link(QUrl(QStringLiteral("https://example.com/a"))), [](const Notification& n) { return n.isIdle; }, config);
    ASSERT_TRUE(notes.back().error);
    EXPECT_EQ(notes.back().error->kind, QMEmbeddedURLPreviewFetcherError::Kind::unknownResponse);
    EXPECT_EQ(attribute(notes.back(), "fetchState"), QStringLiteral("failed"));
    EXPECT_EQ(
        log.messages()
            .filter(QStringLiteral("URL Preview Unfetchable (https://example.com/a) due to unknown response (nil)."))
            .size(),
        1);
}

TEST_F(PreviewFetcherTest, an_answer_with_an_error_dictionary_is_successful_and_warned_about)
{
    storeside::LogCapture log;
    const QVariantMap answer { { "error", QVariantMap { { "code", 7 } } }, { "title", "Still" } };
    m_answer = { 200, previewJSON(answer) };
    const std::vector<Notification> notes
        = run(link(QUrl(QStringLiteral("https://example.com/a"))), [](const Notification& n) { return n.isIdle; });
    EXPECT_FALSE(notes.back().error);
    EXPECT_EQ(attribute(notes.back(), "fetchState"), QStringLiteral("successful"));
    EXPECT_EQ(notes.back().embeddedURL->attributes()->value("info").toMap(), answer);
    EXPECT_EQ(
        log.messages()
            .filter(QStringLiteral(
                "While trying to fetch preview for url (https://example.com/a) got back an error ({\"code\":7})."))
            .size(),
        1)
        << qPrintable(log.messages().join('\n'));
}

TEST_F(PreviewFetcherTest, the_token_never_reaches_the_log_or_an_error)
{
    storeside::LogCapture log;
    // The service echoes the whole request back in its error.
    m_server.setHandler([](const FakeHTTPRequest& request) {
        return FakeHTTPReply { 200,
            "{\"error\":{\"request\":\"" + request.target + "\",\"token\":\"" + kPreviewToken.toLatin1() + "\"}}" };
    });
    run(link(QUrl(QStringLiteral("https://example.com/a"))), [](const Notification& n) { return n.isIdle; });

    // An endpoint that may not carry the token, and an answer that is no JSON
    // but holds the token.
    std::vector<std::optional<QMEmbeddedURLPreviewFetcherError>> errors;
    for (const QString& endpoint : { QStringLiteral("http://example.com/fetch"),
             QStringLiteral("ftp://127.0.0.1/fetch"), QStringLiteral("not a url") }) {
        QMLinkPreviewServiceConfiguration config = configuration();
        config.serviceBaseURL = QUrl(endpoint);
        errors.push_back(run(
            link(QUrl(QStringLiteral("https://example.com/b"))),
            [](const Notification& n) { return n.error.has_value(); }, config)
                             .back()
                             .error);
        ASSERT_TRUE(errors.back());
        EXPECT_EQ(errors.back()->kind, QMEmbeddedURLPreviewFetcherError::Kind::invalidURLForFetching)
            << qPrintable(endpoint);
    }

    const QStringList lines = log.messages();
    ASSERT_GE(lines.filter(QStringLiteral("got back an error")).size(), 1);
    ASSERT_EQ(lines.filter(QStringLiteral("Couldn't retrieve a valid URL to fetch a URL Preview with")).size(), 3);
    const QString encodedToken = QString::fromLatin1(QUrl::toPercentEncoding(kPreviewToken));
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(kPreviewToken)) << qPrintable(line);
        EXPECT_FALSE(line.contains(encodedToken)) << qPrintable(line);
    }
    EXPECT_GE(lines.filter(QStringLiteral("<redacted>")).size(), 4);
    for (const auto& error : errors) {
        EXPECT_FALSE(error->components.contains(kPreviewToken));
        EXPECT_FALSE(error->logMessage().contains(kPreviewToken));
    }
}

TEST_F(PreviewFetcherTest, a_second_fetch_starts_from_the_earlier_answer)
{
    const QVariantMap earlier { { "fetchState", "successful" }, { "info", QVariantMap { { "title", "Old" } } } };
    m_answer = { 500, "{}" };
    const std::vector<Notification> notes = run(
        link(QUrl(QStringLiteral("https://example.com/a")), earlier), [](const Notification& n) { return n.isIdle; });
    EXPECT_EQ(notes.front().embeddedURL->attributes()->value("info").toMap().value("title"), QStringLiteral("Old"));
    EXPECT_EQ(attribute(notes.back(), "fetchState"), QStringLiteral("failed"));
    EXPECT_EQ(notes.back().embeddedURL->attributes()->value("info").toMap().value("title"), QStringLiteral("Old"));
}

TEST(ThreadSafePreviewURLStore, the_embedded_url_is_cached_until_an_attribute_changes)
{
    const QMEmbeddedURLRef original = QMEmbeddedURL::create(QUrl(QStringLiteral("https://example.com/x")),
        QMEmbeddedURLTypePreview, QStringLiteral("<b>html</b>"), QUrl(QStringLiteral("https://cdn.example.com/c")),
        QStringLiteral("https://example.com/x"));
    ThreadSafePreviewURLStore store(original, {});
    EXPECT_EQ(store.embeddedURL(), nullptr);
    store.setAttribute(QStringLiteral("fetchState"), QVariant(QStringLiteral("fetching")));
    const QMEmbeddedURLRef first = store.embeddedURL();
    ASSERT_TRUE(first);
    EXPECT_EQ(store.embeddedURL(), first);
    EXPECT_EQ(first->embeddableHtml(), original->embeddableHtml());
    EXPECT_EQ(first->contentURL(), original->contentURL());
    EXPECT_EQ(first->originalEntryString(), original->originalEntryString());
    store.setAttribute(QStringLiteral("imageState"), QVariant(QStringLiteral("noImage")));
    const QMEmbeddedURLRef second = store.embeddedURL();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->attributes()->value("imageState"), QStringLiteral("noImage"));
    store.setAttribute(QStringLiteral("imageState"), std::nullopt);
    store.setAttribute(QStringLiteral("fetchState"), std::nullopt);
    EXPECT_EQ(store.embeddedURL(), nullptr);

    EXPECT_TRUE(store.isIdle());
    store.popKeepAlive(); // an empty stack stays empty
    EXPECT_TRUE(store.isIdle());
}

TEST(QMEmbeddedURLPreviewFetcher, icon_texts_resolve_against_the_link_as_stored)
{
    const auto fetcher = QMEmbeddedURLPreviewFetcher::create(
        QMEmbeddedURL::create(QUrl(QStringLiteral("https://example.com:8443/a/b?q=1#f")), QMEmbeddedURLTypePreview),
        {});
    const QSet<QString> resolved = fetcher->resolvedIconURLStrings(
        { QStringLiteral("/favicon.ico"), QStringLiteral("https://cdn.example.com/i.png"),
            QStringLiteral("/favicon.ico"), QStringLiteral("icons/rel.png") });
    EXPECT_EQ(resolved,
        (QSet<QString> { QStringLiteral("https://example.com:8443/favicon.ico?q=1#f"),
            QStringLiteral("https://cdn.example.com/i.png"), QStringLiteral("icons/rel.png") }));
}

TEST(QMEmbeddedURLPreviewFetcher, pictures_are_downloaded_over_http_and_https_only)
{
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        { "https://example.com/l.png", true },
        { "HTTP://example.com/l.png", true },
        { "file:///etc/passwd", false },
        { "ftp://example.com/l.png", false },
        { "data:image/png;base64,AA", false },
        { "/relative.png", false },
        { "javascript:alert(1)", false },
        { "https:///nohost", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMEmbeddedURLPreviewIsDownloadableImageURL(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;
}

} // namespace
