// The music client: the single search term, store links with partner items, failures and
// unreachable services.
#include "core/model/HTTP/tests/FakeHTTPServer.h"
#include "core/entities/EntryContext/QMMusicClient.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/tests/QMFakeLocationServices.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

#include <optional>

using testsupport::FakeHTTPReply;
using testsupport::FakeHTTPRequest;
using testsupport::FakeHTTPServer;

namespace {

// Drives the music client against a local HTTP server and gathers what its blocks report. One
// helper starts a lookup, spins until a block has been called and returns the outcome; the tests
// then look either at the request the server received or at the link or error that came back. The
// last test covers a server that is gone and a call without blocks.
struct MusicLookupOutcome {
    int calls = 0;
    std::optional<QUrl> url;
    std::optional<QMError> error;
};

// The blocks write into a local by reference, so the helper has to wait for one of them before it
// returns. Both raise the same counter, which lets a test see that exactly one answer was given.
// If the wait fails it is reported here, and the outcome comes back with no calls.
MusicLookupOutcome lookUpTrack(QMMusicClient& client, const QString& track = QStringLiteral("Song"))
{
    MusicLookupOutcome outcome;
    client.iTunesURLForTrack(
        track, QStringLiteral("Album"), QStringLiteral("Band"),
        [&](const QUrl& url) {
            ++outcome.calls;
            outcome.url = url;
        },
        [&](const QMError& error) {
            ++outcome.calls;
            outcome.error = error;
        });
    EXPECT_TRUE(fakeplaces::spinUntil([&] { return outcome.calls > 0; }));
    return outcome;
}

TEST(QMMusicClient, the_search_sends_the_three_words_as_the_one_term_item_under_search)
{
    FakeHTTPServer server;
    // The reply holds no tracks, so the lookup ends in a failure; this test reads just the
    // request.
    server.setHandler([](const FakeHTTPRequest&) { return FakeHTTPReply { 200, R"({"results": []})" }; });
    // The path of the base address must not survive: the request goes to /search on the same host.
    QMMusicClient client(
        server.baseURL().resolved(QUrl(QStringLiteral("/ignored/path"))), QStringLiteral("abc123DEF45"));
    // The track holds the characters that would break a query if left as they are: "&" would start
    // a new item and "=" would split one.
    lookUpTrack(client, QStringLiteral("Rock & Roll + More=1"));
    ASSERT_EQ(server.requests().size(), 1);
    const FakeHTTPRequest request = server.requests().first();
    EXPECT_EQ(request.method, "GET");
    const QUrl sent(QString::fromUtf8(request.target));
    EXPECT_EQ(sent.path(), QStringLiteral("/search"));
    const QUrlQuery query(sent);
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 1);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("term"), QUrl::FullyDecoded),
        QStringLiteral("Rock & Roll + More=1 Album Band"));
    // Many servers read a bare plus sign in a query as a space, so both the plus in the track and
    // the spaces must go out percent-encoded.
    EXPECT_FALSE(request.target.contains("+")) << request.target.constData();
    EXPECT_EQ(request.headers.value("accept"), "application/json");
    EXPECT_FALSE(request.headers.value("user-agent").isEmpty());
}

TEST(QMMusicClient, replies_give_the_store_link_with_partner_items_or_the_failure)
{
    // A failure row with a code must be the no-results error; one without a code must be some
    // other error. Replies with an empty list and with no list at all count alike as no results.
    const struct {
        const char* name;
        FakeHTTPReply reply;
        QString url; // empty: a failure
        std::optional<QMErrorCode> code;
    } cases[] = {
        { "a link without query",
            { 200,
                R"({"results": [{"trackViewUrl": "https://store.test/song/1"}, {"trackViewUrl": "https://store.test/x"}]})" },
            QStringLiteral("https://store.test/song/1?partnerId=30&siteID=abc123DEF45"), std::nullopt },
        { "a link with a query", { 200, R"({"results": [{"trackViewUrl": "https://store.test/song/1?uo=4"}]})" },
            QStringLiteral("https://store.test/song/1?uo=4&partnerId=30&siteID=abc123DEF45"), std::nullopt },
        { "empty results", { 200, R"({"resultCount": 0, "results": []})" }, {}, QMMusicClientNoResultsError },
        { "no results key", { 200, R"({"resultCount": 0})" }, {}, QMMusicClientNoResultsError },
        { "malformed", { 200, R"({"results": [)" }, {}, std::nullopt },
    };
    FakeHTTPServer server;
    QMMusicClient client(server.baseURL(), QStringLiteral("abc123DEF45"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The handler refers to the current row, which works because each lookup is finished
        // before the loop moves on.
        server.setHandler([&](const FakeHTTPRequest&) { return c.reply; });
        const MusicLookupOutcome outcome = lookUpTrack(client);
        EXPECT_EQ(outcome.calls, 1);
        if (!c.url.isEmpty()) {
            ASSERT_TRUE(outcome.url.has_value());
            // Of two results the first is taken. The partner items go after whatever query the
            // link has: "?partnerId=30" on a bare link, "?uo=4&partnerId=30" where there was one.
            EXPECT_EQ(outcome.url->toString(), c.url);
            continue;
        }
        ASSERT_TRUE(outcome.error.has_value());
        if (c.code) {
            EXPECT_TRUE(outcome.error->is(QMErrorDomain, *c.code)) << qPrintable(outcome.error->description());
            EXPECT_EQ(outcome.error->localizedDescription(),
                QStringLiteral("No results found when searching iTunes store for this track."));
        } else {
            // A broken reply must not be passed off as a search that found nothing.
            EXPECT_FALSE(outcome.error->is(QMErrorDomain, QMMusicClientNoResultsError));
        }
    }
}

TEST(QMMusicClient, an_unreachable_service_fails_once_and_missing_blocks_are_skipped)
{
    QUrl closed;
    {
        // The server lives for this block only, which leaves an address where nothing is listening
        // any more.
        FakeHTTPServer gone;
        closed = gone.baseURL();
    }
    QMMusicClient client(closed, QStringLiteral("abc123DEF45"));
    const MusicLookupOutcome outcome = lookUpTrack(client);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.error.has_value());

    FakeHTTPServer server;
    QMMusicClient quiet(server.baseURL(), QStringLiteral("abc123DEF45"));
    // With both blocks null the request is still sent; its arrival at the server is the only sign
    // the test can wait for.
    quiet.iTunesURLForTrack(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), nullptr, nullptr);
    EXPECT_TRUE(fakeplaces::spinUntil([&] { return server.requests().size() == 1; }));
}

} // namespace
