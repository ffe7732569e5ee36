// The web client's sync endpoints: each request, encoded identifiers, entry fetch errors, permanent
// deletion, uploads and journal feeds.
#include "core/sync/NetServices/Account/QMCryptoKeySyncer.h"
#include "core/sync/WebClient/tests/QMWebClientFakeServerTest.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/sync/WebClient/QMWebJournalMatchRecord.h"
#include "core/sync/WebClient/tests/QMFakeHTTPSServer.h"
#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <future>

using testsupport::QMFakeHTTPSServer;
using testsupport::QMFakeReply;
using testsupport::QMFakeRequest;

namespace web_client_sync_test {

using json = nlohmann::json;

// A stand-in record of the record sync with the envelope fields the
// endpoints look at.
struct TestRecord {
    // When this is set, createRecord posts to /api/v4/sync/named/<name> instead of /api/v4/sync.
    // The name never goes into the encoded body.
    std::optional<QString> name {};
    // updateRecord needs a non-empty value here, because it becomes the last path segment. Without
    // one the call fails before anything is sent.
    std::optional<QString> syncID {};
    // Left out of encoded(), so the byte comparisons of request bodies do not depend on it.
    std::optional<QString> clientID {};
    QString text {};
    // Makes encoded() return an error, so a test can see that the error reaches the completion and
    // nothing is sent.
    bool failEncoding = false;
    std::optional<QDateTime> keySyncDate {}; // what decoding was handed

    // The JSON object keeps its keys sorted, so encoding the same record twice gives the same
    // bytes. The tests rely on this when they compare a sent body with a second call of encoded().
    // A record with syncID "S#1" and text "s" gives {"id":"S#1","text":"s"}.
    QMResult<QByteArray> encoded() const
    {
        if (failEncoding)
            return QMError::fromRecord(QStringLiteral("TestEncoding"), 3);
        json object { { "text", text.toStdString() } };
        if (syncID)
            object["id"] = syncID->toStdString();
        return QByteArray::fromStdString(object.dump());
    }
    // Parsing runs with exceptions off, so bad input comes back as a discarded value and turns
    // into error 4. An empty body takes this path too, which is what the "empty 200 does not
    // decode" case expects.
    static QMResult<TestRecord> decoded(const QByteArray& data, const QMWebRecordCodingInfo& info)
    {
        const json object = json::parse(data.cbegin(), data.cend(), nullptr, false);
        if (object.is_discarded() || !object.is_object() || !object.contains("text"))
            return QMError::fromRecord(QStringLiteral("TestDecoding"), 4);
        TestRecord record;
        // Keeps the date from the coding info in the result, the one place where a test can see
        // what the client passed to the decoder.
        record.keySyncDate = info.cryptoKeySyncDate;
        record.text = QString::fromStdString(object["text"].get<std::string>());
        if (object.contains("id"))
            record.syncID = QString::fromStdString(object["id"].get<std::string>());
        return record;
    }
};

// Reads only the cursor. A feed without one still decodes and leaves it unset, while anything but
// a JSON object is error 4.
struct TestFeed {
    std::optional<QString> cursor;
    static QMResult<TestFeed> decoded(const QByteArray& data, const QMWebRecordCodingInfo&)
    {
        const json object = json::parse(data.cbegin(), data.cend(), nullptr, false);
        if (object.is_discarded() || !object.is_object())
            return QMError::fromRecord(QStringLiteral("TestDecoding"), 4);
        TestFeed feed;
        if (object.contains("cursor"))
            feed.cursor = QString::fromStdString(object["cursor"].get<std::string>());
        return feed;
    }
};

struct TestJournal {
    QString journalID;
    // Picks the route of createJournal: false posts to /api/v3/sync/journals, true to /api/shares.
    // It is not part of the encoded body, and JournalDecoder sets it to false in what it returns.
    bool isShared = false;
    QString name;
};

// Handed to createJournal and updateJournal as their encoder. The keys come out sorted, journal_id
// before name, so a test can compare the body with a literal byte for byte.
struct JournalEncoder {
    QMResult<QByteArray> encode(const TestJournal& journal) const
    {
        return QByteArray::fromStdString(
            json { { "journal_id", journal.journalID.toStdString() }, { "name", journal.name.toStdString() } }.dump());
    }
};

// One decoder serves both reply shapes: T = TestJournal reads a JSON object, any other T is taken
// to be a list and reads an array. The choice has to be made with if constexpr, because the list
// branch calls append, which TestJournal does not have.
struct JournalDecoder {
    template <typename T> QMResult<T> decode(const QByteArray& data) const
    {
        const json value = json::parse(data.cbegin(), data.cend(), nullptr, false);
        if constexpr (std::is_same_v<T, TestJournal>) {
            if (value.is_discarded() || !value.is_object())
                return QMError::fromRecord(QStringLiteral("TestDecoding"), 4);
            // Missing keys fall back to empty strings, so {"journal_id":"f"} is a valid journal
            // with an empty name.
            return TestJournal { QString::fromStdString(value.value("journal_id", "")), false,
                QString::fromStdString(value.value("name", "")) };
        } else {
            if (value.is_discarded() || !value.is_array())
                return QMError::fromRecord(QStringLiteral("TestDecoding"), 4);
            T list;
            // Only the ID is taken from each element; the name stays empty.
            for (const auto& element : value)
                list.append(TestJournal { QString::fromStdString(element.value("journal_id", "")), false, {} });
            return list;
        }
    }
};

// Turns a call that reports through a completion into one that blocks and returns the value. The
// completion must run exactly once: if it never runs, get() waits forever, and a second run makes
// set_value throw. No event loop runs on this thread while it waits, so the completion has to come
// from another thread or from within start itself. T is named by the caller, as it cannot be
// deduced from a lambda.
template <typename T> T waitFor(const std::function<void(std::function<void(T)>)>& start)
{
    std::promise<T> promise;
    start([&](T value) { promise.set_value(std::move(value)); });
    return promise.get_future().get();
}

// Adds nothing to its base; it gives the tests below their suite name. The server, the client and
// onlyRequest() that they use come from the base fixture.
class QMWebClientSync : public QMWebClientFakeServerTest { };

// One row of the table below: the reply to queue, the call to make and what the server must then
// have received.
struct EndpointCase {
    const char* name;
    QMFakeReply reply;
    // Sends exactly one request and waits for its outcome; true on success.
    std::function<bool(QMWebClient&)> call;
    QByteArray method;
    QByteArray target; // path and query as sent
    QByteArray accept;
    QByteArray contentType; // empty: none sent
    QByteArray body;
};

// Every endpoint on the wire: method, path and query, the identification
// headers, the bare token and the body bytes.
TEST_F(QMWebClientSync, EveryEndpointSendsItsRequest)
{
    // An entry reply is a JSON header line, a newline and then the raw blob. The entry fetch and
    // the entry upload both read this form.
    const QByteArray entryReply = "{\"revision\":{\"type\":\"update\",\"revisionId\":3}}\nBLOB";
    // Expected in every row but two: the entry upload asks for application/json and the journal
    // feed for text/plain.
    const QByteArray defaultAccept = "vnd.quillmark+json; version=2.0";
    const QByteArray jsonType = "application/json; charset=utf-8";
    // The slash shows that the ID is encoded in a path, as j%2F1, but goes into the JSON body
    // unchanged.
    const TestJournal journal { QStringLiteral("j/1"), false, QStringLiteral("Mine") };
    const TestJournal sharedJournal { QStringLiteral("j2"), true, QStringLiteral("Ours") };
    const QByteArray journalBody = R"({"journal_id":"j/1","name":"Mine"})";
    // These three records select the three record routes: neither name nor syncID, a name only,
    // and a syncID only.
    const TestRecord plain { std::nullopt, std::nullopt, QStringLiteral("c1"), QStringLiteral("p") };
    const TestRecord named { QStringLiteral("cryptoKeys"), std::nullopt, QStringLiteral("c2"), QStringLiteral("n") };
    const TestRecord stored { std::nullopt, QStringLiteral("S#1"), QStringLiteral("c3"), QStringLiteral("s") };
    // These helpers return closures that run later, in the loop at the end, so they capture their
    // arguments by value. createJournal has separate callbacks for success and failure; both
    // resolve the same wait, so a failure ends as false and not as a hang.
    auto created = [](const TestJournal& value) {
        return [value](QMWebClient& c) {
            return waitFor<bool>([&](std::function<void(bool)> done) {
                c.createJournal<TestJournal>(
                    value, JournalEncoder {}, JournalDecoder {}, [done](const TestJournal&) { done(true); },
                    [done](const QMError&) { done(false); });
            });
        };
    };
    // The flag picks updateRecord or createRecord. Both take the same kind of completion, and ok()
    // reduces its result to the bool the table needs.
    auto record = [](const TestRecord& value, bool update) {
        return [value, update](QMWebClient& c) {
            return waitFor<QMResult<TestRecord>>([&](auto done) {
                if (update)
                    c.updateRecord<TestRecord>(value, done);
                else
                    c.createRecord<TestRecord>(value, done);
            }).ok();
        };
    };
    auto changes = [](std::optional<QString> cursor) {
        return [cursor](QMWebClient& c) {
            return waitFor<QMResult<TestFeed>>([&](auto done) {
                c.fetchRecordChanges<TestFeed>(QStringLiteral("template"), cursor, done);
            }).ok();
        };
    };
    // The completion gets an optional list and an optional error. The presence of the list counts
    // as success, so an empty list "[]" still passes.
    auto listed = [](std::optional<QString> cursor) {
        return [cursor](QMWebClient& c) {
            return waitFor<bool>([&](std::function<void(bool)> done) {
                c.listJournals<TestJournal>(cursor, JournalDecoder {},
                    [done](std::optional<QList<TestJournal>> list, std::optional<QMError>) { done(list.has_value()); });
            });
        };
    };
    // permanentlyDeleteEntry takes the journal ID first, while fetchEntry and
    // requestForEntryUpload take the entry ID first. All are plain strings, so the compiler does
    // not catch a swap.
    auto deleted = [](QString journalID, QString entryID) {
        return [journalID, entryID](QMWebClient& c) {
            return waitFor<bool>(
                [&](std::function<void(bool)> done) { c.permanentlyDeleteEntry(journalID, entryID, done); });
        };
    };
    // A target that ends in a bare "?" is expected: the entry fetch, the journal list and the
    // record changes keep the mark even when they have no query items. The single journal fetch
    // has none. A change that drops or adds the mark fails here.
    const std::vector<EndpointCase> cases = {
        { "fetchEntry", QMFakeReply::bytes(200, entryReply, "application/octet-stream"),
            [](QMWebClient& c) { return c.fetchEntry(QStringLiteral("E/1"), QStringLiteral("J?1")).ok(); }, "GET",
            "/api/v3/sync/entries/J%3F1/E%2F1?", defaultAccept, "", "" },
        { "requestForEntryUpload", QMFakeReply::bytes(200, entryReply, "application/octet-stream"),
            [](QMWebClient& c) {
                // The builder only makes the request; executeForEntryResponse sends it and reads
                // the reply as an entry. Nobody attaches the multipart parts here, so the expected
                // body is empty although the content type names a boundary.
                return c
                    .executeForEntryResponse(c.requestForEntryUpload(
                        QStringLiteral("E"), QStringLiteral("J#"), QStringLiteral("41"), QStringLiteral("BOUND")))
                    .ok();
            },
            "PUT", "/api/v3/sync/entries/J%23/E?parent=41", "application/json", "multipart/form-data; boundary=BOUND",
            "" },
        { "requestForJournalFeed", QMFakeReply::bytes(200, "feed", "text/plain"),
            [](QMWebClient& c) {
                // The two flags are trashed and ignoreDeletes. With true and false only
                // excludeActive=true joins the cursor in the query. The space in the cursor must
                // go out as %20.
                return c
                    .executeForData(
                        c.requestForJournalFeed(QStringLiteral("J"), QStringLiteral("cur sor"), true, false))
                    .ok();
            },
            "GET", "/api/v2p5/sync/entries/J/feed?cursor=cur%20sor&excludeActive=true", "text/plain", "", "" },
        { "fetchJournal", QMFakeReply::json(200, R"({"journal_id":"J 1"})"),
            [](QMWebClient& c) { return c.fetchJournal<TestJournal>(QStringLiteral("J 1"), JournalDecoder {}).ok(); },
            "GET", "/api/v3/sync/journals/J%201", defaultAccept, "", "" },
        { "createJournal", QMFakeReply::json(200, journalBody), created(journal), "POST", "/api/v3/sync/journals",
            defaultAccept, jsonType, journalBody },
        { "createJournal shared", QMFakeReply::json(200, journalBody), created(sharedJournal), "POST", "/api/shares",
            defaultAccept, jsonType, R"({"journal_id":"j2","name":"Ours"})" },
        { "listJournals", QMFakeReply::json(200, "[]"), listed(std::nullopt), "GET", "/api/v6/sync/journals?",
            defaultAccept, "", "" },
        { "listJournals with cursor", QMFakeReply::json(200, "[]"), listed(QStringLiteral("c/1")), "GET",
            "/api/v6/sync/journals?cursor=c%2F1", defaultAccept, "", "" },
        { "updateJournal", QMFakeReply::json(200, journalBody),
            [&](QMWebClient& c) {
                return waitFor<bool>([&](std::function<void(bool)> done) {
                    c.updateJournal<TestJournal>(journal, JournalEncoder {}, JournalDecoder {},
                        [done](std::optional<TestJournal> value, std::optional<QMError>) { done(value.has_value()); });
                });
            },
            "PUT", "/api/v3/sync/journals/j%2F1", defaultAccept, jsonType, journalBody },
        { "matchJournals", QMFakeReply::json(200, "[]"),
            [](QMWebClient& c) {
                // The first 16 hex digits of an ID become 8 raw bytes, here 00 00 00 00 00 00 00
                // ff, and the remaining digits are ignored. "zz" adds nothing. The body is binary
                // even though the content type says JSON.
                return c.executeForData(c.matchJournals({ "00000000000000FF0000000000000000", "zz" })).ok();
            },
            "POST", "/api/sync/journals/matches?includeEncrypted=true", defaultAccept, jsonType,
            QByteArray::fromHex("00000000000000ff") },
        { "createRecord", QMFakeReply::json(200, *plain.encoded()), record(plain, false), "POST", "/api/v4/sync",
            defaultAccept, jsonType, *plain.encoded() },
        { "createNamedRecord", QMFakeReply::json(200, *named.encoded()), record(named, false), "POST",
            "/api/v4/sync/named/cryptoKeys", defaultAccept, jsonType, *named.encoded() },
        { "updateRecord", QMFakeReply::json(200, *stored.encoded()), record(stored, true), "PUT", "/api/v4/sync/S%231",
            defaultAccept, jsonType, *stored.encoded() },
        { "permanentlyDeleteEntry", QMFakeReply::empty(200), deleted(QStringLiteral("J1"), QStringLiteral("E7")),
            "DELETE", "/api/v2/sync/entries", defaultAccept, "", R"(["J1:E7"])" },
        { "permanentlyDeleteEntry with JSON characters", QMFakeReply::json(200, "{}"),
            deleted(QStringLiteral("J\"1"), QStringLiteral("E\\7")), "DELETE", "/api/v2/sync/entries", defaultAccept,
            "", R"(["J\"1:E\\7"])" },
        { "fetchRecordChanges", QMFakeReply::json(200, R"({"cursor":"n","changes":[]})"), changes(std::nullopt), "GET",
            "/api/v4/sync/changes/template?", defaultAccept, "", "" },
        { "fetchRecordChanges with cursor", QMFakeReply::json(200, R"({"cursor":"n","changes":[]})"),
            changes(QStringLiteral("a&b")), "GET", "/api/v4/sync/changes/template?cursor=a%26b", defaultAccept, "",
            "" },
    };
    for (const EndpointCase& c : cases) {
        // All rows share one server, so the request log must be emptied first; otherwise
        // onlyRequest() would also find the requests of earlier rows.
        server.clearRequests();
        server.enqueue(c.reply);
        // A failed expectation does not stop the loop, so one broken endpoint does not hide the
        // results of the others.
        EXPECT_TRUE(c.call(client)) << c.name;
        const QMFakeRequest sent = onlyRequest();
        EXPECT_EQ(sent.method, c.method) << c.name;
        EXPECT_EQ(sent.target(), c.target) << c.name;
        EXPECT_EQ(sent.header("Accept"), c.accept) << c.name;
        // Checked apart from the value, because an empty expected value alone would not tell a
        // missing header from an empty one.
        EXPECT_EQ(sent.hasHeader("Content-Type"), !c.contentType.isEmpty()) << c.name;
        EXPECT_EQ(sent.header("Content-Type"), c.contentType) << c.name;
        EXPECT_EQ(sent.header("Authorization"), "T0K") << c.name;
        EXPECT_EQ(sent.header("User-Agent"), QMNetworkRequest::processUserAgent()) << c.name;
        EXPECT_EQ(sent.header("Device-Info"), QMNetworkRequest::processDeviceInfo()) << c.name;
        // Compared as hex so that a mismatch in a binary body, such as that of matchJournals, can
        // be read in the output.
        EXPECT_EQ(sent.body.toHex(), c.body.toHex()) << c.name;
    }
}

// An identifier is encoded as a whole, so characters such as "/", "?" and "#" cannot end its path
// segment or start a query.
TEST_F(QMWebClientSync, IdentifiersBecomeSingleEncodedSegments)
{
    struct Case {
        QString journalID;
        QString entryID;
        QByteArray path;
    };
    // "." and ".." need more than plain encoding, since URL handling may treat %2E%2E as a parent
    // step as well and remove it. The percent sign is therefore encoded too, which gives
    // %252E%252E. "..x" is not a dot segment and stays as it is. Text outside ASCII goes out as
    // UTF-8 bytes, so "é" becomes %C3%A9.
    const std::vector<Case> cases = {
        { "J1", "E1", "/api/v3/sync/entries/J1/E1" },
        { "a/b", "c?d", "/api/v3/sync/entries/a%2Fb/c%3Fd" },
        { "#x", "100%", "/api/v3/sync/entries/%23x/100%25" },
        { "..", "é", "/api/v3/sync/entries/%252E%252E/%C3%A9" },
        { ".", "..x", "/api/v3/sync/entries/%252E/..x" },
    };
    for (const Case& c : cases) {
        server.clearRequests();
        // Everything up to the newline is read as JSON and the rest becomes the blob. This header
        // also carries an outcome, which is optional: the other tests send entries without one.
        server.enqueue(QMFakeReply::bytes(200,
            "{\"revision\":{\"type\":\"update\",\"revisionId\":3},\"outcome\":\"updated\"}\nBLOB",
            "application/octet-stream"));
        // The entry ID goes first, while the table lists the journal first, in the order of the
        // path.
        const QMResult<QMWebEntryResponseV2> parts = client.fetchEntry(c.entryID, c.journalID);
        const QMFakeRequest sent = onlyRequest();
        EXPECT_EQ(sent.method, "GET");
        EXPECT_EQ(sent.path, c.path);
        // Stops the test here, because the checks below read the parts. The message is evaluated
        // only on failure, so error() is not called on a good result.
        ASSERT_TRUE(parts.ok()) << c.path.constData() << ' ' << parts.error().description().toStdString();
        EXPECT_EQ(parts->entryBlob, "BLOB");
        EXPECT_EQ(parts->outcome, QStringLiteral("updated"));
        EXPECT_EQ(parts->revision.revisionID, 3);
        EXPECT_EQ(sent.query, "");
        EXPECT_EQ(sent.header("Authorization"), "T0K");
    }
}

// Goes through the places an entry fetch can fail: an error document, the deleted user header, a
// bare HTTP status, a header line that does not read, and the connection itself.
TEST_F(QMWebClientSync, FetchEntryErrors)
{
    struct Case {
        const char* name;
        QMFakeReply reply;
        QString domain; // empty: the JSON reader's own error
        // Compared only when a domain is given; the 0 in the rows without a domain is not checked.
        int code;
        std::optional<double> timeout; // a request of the same route with a short time-out
    };
    // A 403 with the deleted user header becomes -101 and not 403, so the header takes precedence
    // over the status. An HTML page has no error document to read, so its status, 500, is the
    // code. A 200 can fail as well: an empty body has no header line, and a revision without a
    // type does not decode.
    const std::vector<Case> cases = {
        { "document", QMFakeReply::errorDocument(404, 404, "Entry not found"), QMWebErrorDomain, 404, std::nullopt },
        { "deleted user", QMFakeReply::empty(403).withHeader("X-Quillmark-Deleted-User", "true"), QMWebErrorDomain,
            -101, std::nullopt },
        { "html 500", QMFakeReply::html(500, "<h1>down</h1>"), QMWebErrorDomain, 500, std::nullopt },
        { "empty 200: the header line does not read", QMFakeReply::empty(200), QString(), 0, std::nullopt },
        { "revision without type", QMFakeReply::json(200, "{\"revision\":{}}\nX"), QString(), 0, std::nullopt },
        { "dropped", QMFakeReply::dropped(), NSURLErrorDomain, QMURLErrorNetworkConnectionLost, std::nullopt },
        { "no answer", QMFakeReply::noAnswer(), NSURLErrorDomain, QMURLErrorTimedOut, 0.3 },
    };
    for (const Case& c : cases) {
        server.enqueue(c.reply);
        // fetchEntry has no time-out parameter, so the case without an answer builds the same kind
        // of GET by hand. Sending it through executeForEntryResponse gives the same result type,
        // which lets the checks below serve both.
        const QMResult<QMWebEntryResponseV2> reply = c.timeout
            ? client.executeForEntryResponse(client.buildRequest(HTTPMethod::Get,
                QStringLiteral("/api/v3/sync/entries/J/E"), json::object(), std::nullopt, std::nullopt, c.timeout))
            : client.fetchEntry(QStringLiteral("E"), QStringLiteral("J"));
        ASSERT_FALSE(reply.ok()) << c.name;
        if (!c.domain.isEmpty()) {
            EXPECT_EQ(reply.error().domain(), c.domain) << c.name;
            EXPECT_EQ(reply.error().code(), c.code) << c.name;
        } else {
            // The exact error belongs to the JSON reader, so the test only requires that a 200
            // which does not read is not reported as a web error.
            EXPECT_NE(reply.error().domain(), QMWebErrorDomain) << c.name;
        }
    }
}

// The completion carries just a bool, so the log line is where the cause of a failure shows up.
// Both are checked for each reply.
TEST_F(QMWebClientSync, PermanentDeletionReportsTheServersAnswer)
{
    struct Case {
        const char* name;
        QMFakeReply reply;
        bool deleted;
        QString logLine;
    };
    // The log names the entry first, E7.J1, while the request body puts the journal first, J1:E7.
    const QString nuked = QStringLiteral("PERMANENT DELETION - Successfully nuked Entry with ID: E7.J1");
    // Only the start of the line; the error's description follows and differs by case, which is
    // why the check below uses startsWith.
    const QString failed = QStringLiteral("PERMANENT DELETION - Failed with Error: ");
    const std::vector<Case> cases = {
        { "accepted without a body", QMFakeReply::empty(200), true, nuked },
        { "accepted with a document", QMFakeReply::json(200, R"({"deleted":1})"), true, nuked },
        { "refused", QMFakeReply::errorDocument(404, 404, "Entry not found"), false, failed },
        { "server failure", QMFakeReply::html(500, "<h1>down</h1>"), false, failed },
        { "connection dropped", QMFakeReply::dropped(), false, failed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Created inside the loop and before the call, so it catches the messages of this case and
        // no earlier ones.
        const QMSyncLogCapture log;
        server.enqueue(c.reply);
        const bool deleted = waitFor<bool>([&](std::function<void(bool)> done) {
            client.permanentlyDeleteEntry(QStringLiteral("J1"), QStringLiteral("E7"), done);
        });
        EXPECT_EQ(deleted, c.deleted);
        // Read as soon as the completion has run, so the client must write its log line before it
        // calls back. Other messages are filtered out.
        const QStringList lines = log.messages().filter(QStringLiteral("PERMANENT DELETION"));
        // Exactly one line is required, and first() below needs the list not to be empty.
        ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.first().startsWith(c.logLine)) << lines.first().toStdString();
    }
}

// Inspects the built request without sending it, which makes visible what the server does not see,
// such as the time-out and whether a body was set at all.
TEST_F(QMWebClientSync, EntryUploadRequest)
{
    struct Case {
        std::optional<QString> parent;
        QByteArray url;
    };
    const QByteArray base = server.baseURL().toEncoded();
    // Without a parent the URL has no query, not even a bare "?". The parent "1&x=2" must stay a
    // single value, so its "&" and "=" are encoded; left bare they would add a second query item
    // named x.
    for (const Case& c : std::vector<Case> { { std::nullopt, base + "/api/v3/sync/entries/J/E" },
             { QStringLiteral("12"), base + "/api/v3/sync/entries/J/E?parent=12" },
             { QStringLiteral("1&x=2"), base + "/api/v3/sync/entries/J/E?parent=1%26x%3D2" } }) {
        const QMURLRequest request
            = client.requestForEntryUpload(QStringLiteral("E"), QStringLiteral("J"), c.parent, QStringLiteral("BOUND"));
        EXPECT_EQ(request.url.toEncoded(), c.url);
        EXPECT_EQ(request.httpMethod, "PUT");
        // The body is unset, not merely empty: whoever sends the upload has to supply it in parts
        // divided by the given boundary.
        EXPECT_FALSE(request.httpBody.has_value());
        EXPECT_EQ(request.value("Content-Type"), QByteArray("multipart/form-data; boundary=BOUND"));
        EXPECT_EQ(request.value("Accept"), QByteArray("application/json"));
        EXPECT_EQ(request.value("Authorization"), QByteArray("T0K"));
        EXPECT_EQ(request.timeoutInterval, 900.0);
    }
}

TEST_F(QMWebClientSync, JournalFeedRequest)
{
    struct Case {
        std::optional<QString> cursor;
        bool trashed;
        bool ignoreDeletes;
        // A set, because the order of the query items does not matter to this test.
        QSet<QByteArray> items;
    };
    // ignoreDeletes adds excludeDeleted=true and trashed adds excludeActive=true. A false flag
    // adds no item, so the first case has no query. The plus in "c+1" must become %2B, since
    // servers that read queries as form data take a bare plus for a space.
    const std::vector<Case> cases = {
        { std::nullopt, false, false, {} },
        { QStringLiteral("c+1"), true, true, { "cursor=c%2B1", "excludeDeleted=true", "excludeActive=true" } },
        { std::nullopt, true, false, { "excludeActive=true" } },
    };
    for (const Case& c : cases) {
        const QMURLRequest request
            = client.requestForJournalFeed(QStringLiteral("J 1"), c.cursor, c.trashed, c.ignoreDeletes);
        EXPECT_EQ(request.url.path(QUrl::FullyEncoded), QStringLiteral("/api/v2p5/sync/entries/J%201/feed"));
        // Taken in encoded form; a decoded query would hide whether the plus was escaped.
        const QByteArray query = request.url.query(QUrl::FullyEncoded).toLatin1();
        // Splitting an empty byte array gives a list with one empty element, which would not match
        // the empty set of the first case.
        const QByteArrayList items = query.isEmpty() ? QByteArrayList() : query.split('&');
        EXPECT_EQ(QSet<QByteArray>(items.cbegin(), items.cend()), c.items) << query.constData();
        EXPECT_EQ(request.value("Accept"), QByteArray("text/plain"));
        EXPECT_EQ(request.httpMethod, "GET");
    }
}

// Checks the body builder on its own first, then the same conversion in a request that is really
// sent.
TEST_F(QMWebClientSync, JournalMatchBodyBytes)
{
    struct Case {
        QStringList ids;
        QByteArray body;
    };
    // In the second case the first ID keeps 0123456789ABCDEF and drops its trailing digits, while
    // the other is skipped because its 16th character is "g". In the third case "0x00000000000001"
    // is 16 characters long and is read as a number with a prefix, giving 1. The results follow
    // each other in the order of the IDs, 8 bytes each, with no separator.
    const std::vector<Case> cases = {
        { {}, {} },
        { { "0123456789ABCDEFFFFFFFFFFFFFFFFF", "0123456789abcdeg0000000000000000" },
            QByteArray::fromHex("0123456789abcdef") },
        { { "ffffffffffffffff", "0x00000000000001" }, QByteArray::fromHex("ffffffffffffffff0000000000000001") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(QMWebClient::journalMatchBody(c.ids).toHex(), c.body.toHex());

    server.enqueue(QMFakeReply::json(200, "[]"));
    const QMURLRequest request = client.matchJournals({ "0123456789ABCDEF0000000000000000" });
    EXPECT_TRUE(client.executeForData(request).ok());
    const QMFakeRequest sent = onlyRequest();
    EXPECT_EQ(sent.target(), "/api/sync/journals/matches?includeEncrypted=true");
    EXPECT_EQ(sent.body, QByteArray::fromHex("0123456789abcdef"));
    EXPECT_EQ(sent.header("Content-Type"), "application/json; charset=utf-8");
}

// The journal of a match reply, as far as the reply's reading needs one.
struct MatchJournal {
    QString journalID;
    void decodeJSON(QMJSONKeyedDecoder& container) { container.decode("id", journalID); }
    void encodeJSON(QMJSONKeyedEncoder& container) const { container.encode("id", journalID); }
    // Needed to compare the decoded match records with the expected ones.
    bool operator==(const MatchJournal& other) const = default;
};
// Sits in the namespace of MatchJournal so that argument-dependent lookup finds it. Equal journals
// must hash alike, so it has to use no field that the comparison ignores.
size_t qHash(const MatchJournal& journal, size_t seed = 0)
{
    return qHash(journal.journalID, seed);
}

TEST_F(QMWebClientSync, JournalMatchReplyDecodes)
{
    using Match = QMWebJournalMatchRecord<MatchJournal>;
    struct Case {
        const char* name;
        QByteArray reply;
        std::optional<QList<Match>> matches; // nothing: the reply does not decode
    };
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so a total read through floating
    // point would come back as a different number. Fractional counts must fail and not be cut to
    // 1. The journal and the total are required, and one bad element makes the whole reply fail.
    const std::vector<Case> cases = {
        { "two journals",
            R"([{"journal":{"id":"a"},"matches":3,"total":120},{"journal":{"id":"b"},"matches":0,"total":9007199254740993}])",
            QList<Match> { { { "a" }, 3, 120 }, { { "b" }, 0, 9007199254740993LL } } },
        { "empty", "[]", QList<Match> {} },
        { "total missing", R"([{"journal":{"id":"a"},"matches":3}])", std::nullopt },
        { "fractional matches", R"([{"journal":{"id":"a"},"matches":1.5,"total":2}])", std::nullopt },
        { "journal missing", R"([{"matches":1,"total":2}])", std::nullopt },
    };
    for (const Case& c : cases) {
        server.clearRequests();
        server.enqueue(QMFakeReply::json(200, c.reply));
        // The IDs sent do not affect the outcome, since the queued reply is returned regardless;
        // only its decoding is under test.
        const QMResult<QList<Match>> decoded = client.execute<QList<Match>>(
            client.matchJournals({ "0123456789ABCDEF0000000000000000" }), QMJSONDecoder::basaltRecordDecoder());
        // Once this holds, a case with expected matches also has a decoded value, so both can be
        // read below.
        ASSERT_EQ(decoded.ok(), c.matches.has_value()) << c.name;
        if (c.matches) {
            EXPECT_EQ(*decoded, *c.matches) << c.name;
        }
    }
    const Match match { { "a" }, 3, 120 };
    EXPECT_EQ(qHash(match), qHash(Match { { "a" }, 3, 120 }));
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_NE(match, (Match { { "a" }, 3, 121 }));
    const QMResult<QByteArray> encoded = QMJSONEncoder::basaltRecordEncoder().encode(match);
    ASSERT_TRUE(encoded.ok());
    // Compared as parsed JSON, so the order of the keys does not matter.
    EXPECT_EQ(json::parse(encoded->toStdString()), json::parse(R"({"journal":{"id":"a"},"matches":3,"total":120})"));
}

TEST_F(QMWebClientSync, JournalEndpoints)
{
    // The list route answers with two journals. Any other request gets its own body back, so a
    // created or updated journal returns with the name that was sent; a request without a body,
    // such as the single fetch, gets a fixed journal.
    server.setHandler([](const QMFakeRequest& request) {
        if (request.method == "GET" && request.path == "/api/v6/sync/journals")
            return QMFakeReply::json(200, R"([{"journal_id":"a"},{"journal_id":"b"}])");
        return QMFakeReply::json(200, request.body.isEmpty() ? QByteArray(R"({"journal_id":"f"})") : request.body);
    });
    const TestJournal unshared { QStringLiteral("j/1"), false, QStringLiteral("Mine") };
    const TestJournal shared { QStringLiteral("j2"), true, QStringLiteral("Ours") };
    for (const TestJournal& journal : { unshared, shared }) {
        const TestJournal created = waitFor<TestJournal>([&](auto done) {
            // The failure callback also resolves the wait, with an empty journal, so an error
            // shows up as a wrong name and not as a test that hangs.
            client.createJournal<TestJournal>(
                journal, JournalEncoder {}, JournalDecoder {}, done, [&](const QMError&) { done(TestJournal {}); });
        });
        EXPECT_EQ(created.name, journal.name);
    }
    const auto requests = server.requests();
    // The log was not cleared between the two creates, so it holds both in order. The size is
    // asserted because the lines below index into it.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].target(), "/api/v3/sync/journals");
    EXPECT_EQ(requests[1].target(), "/api/shares");
    // The ID keeps its slash in the body; encoding applies to paths only.
    EXPECT_EQ(json::parse(requests[0].body.toStdString()), json({ { "journal_id", "j/1" }, { "name", "Mine" } }));

    server.clearRequests();
    const auto updated = waitFor<std::optional<TestJournal>>([&](auto done) {
        client.updateJournal<TestJournal>(unshared, JournalEncoder {}, JournalDecoder {},
            [done](std::optional<TestJournal> j, std::optional<QMError>) { done(j); });
    });
    ASSERT_TRUE(updated.has_value());
    // onlyRequest() can be called repeatedly, as reading a request does not remove it from the
    // log.
    EXPECT_EQ(onlyRequest().target(), "/api/v3/sync/journals/j%2F1");
    EXPECT_EQ(onlyRequest().method, "PUT");

    server.clearRequests();
    const auto listed = waitFor<std::optional<QList<TestJournal>>>([&](auto done) {
        client.listJournals<TestJournal>(QStringLiteral("cur"), JournalDecoder {},
            [done](std::optional<QList<TestJournal>> list, std::optional<QMError>) { done(list); });
    });
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(listed->size(), 2);
    EXPECT_EQ(onlyRequest().target(), "/api/v6/sync/journals?cursor=cur");

    server.clearRequests();
    const QMResult<TestJournal> fetched = client.fetchJournal<TestJournal>(QStringLiteral("J#1"), JournalDecoder {});
    ASSERT_TRUE(fetched.ok());
    EXPECT_EQ(onlyRequest().target(), "/api/v3/sync/journals/J%231");
}

TEST_F(QMWebClientSync, RecordEndpointsSendEncodedRecordsToTheirPaths)
{
    // Creates and updates get their own body back, so the text in the result shows that the record
    // survived encoding, sending and decoding. The GET is the change feed further down.
    server.setHandler([](const QMFakeRequest& request) {
        if (request.method == "GET")
            return QMFakeReply::json(200, R"({"cursor":"next","changes":[]})");
        return QMFakeReply::json(200, request.body);
    });
    struct Case {
        const char* name;
        TestRecord record;
        bool update;
        QByteArray method;
        QByteArray target;
    };
    // A name or syncID must stay one path segment: "day/one" becomes day%2Fone and "s?1" becomes
    // s%3F1.
    const std::vector<Case> cases = {
        { "plain create", { std::nullopt, std::nullopt, QStringLiteral("c1"), QStringLiteral("t") }, false, "POST",
            "/api/v4/sync" },
        { "named create", { QStringLiteral("day/one"), std::nullopt, QStringLiteral("c1"), QStringLiteral("t") }, false,
            "POST", "/api/v4/sync/named/day%2Fone" },
        { "update", { std::nullopt, QStringLiteral("s?1"), QStringLiteral("c1"), QStringLiteral("t") }, true, "PUT",
            "/api/v4/sync/s%3F1" },
    };
    for (const Case& c : cases) {
        server.clearRequests();
        const QMResult<TestRecord> result = waitFor<QMResult<TestRecord>>([&](auto done) {
            if (c.update)
                client.updateRecord<TestRecord>(c.record, done);
            else
                client.createRecord<TestRecord>(c.record, done);
        });
        ASSERT_TRUE(result.ok()) << c.name;
        EXPECT_EQ(result->text, QStringLiteral("t")) << c.name;
        const QMFakeRequest sent = onlyRequest();
        EXPECT_EQ(sent.method, c.method) << c.name;
        EXPECT_EQ(sent.target(), c.target) << c.name;
        // Encodes the record a second time, which works because encoded() gives the same bytes for
        // the same record.
        EXPECT_EQ(sent.body, *c.record.encoded()) << c.name;
    }

    server.clearRequests();
    const QMResult<TestFeed> feed = waitFor<QMResult<TestFeed>>(
        [&](auto done) { client.fetchRecordChanges<TestFeed>(QStringLiteral("template"), std::nullopt, done); });
    ASSERT_TRUE(feed.ok());
    EXPECT_EQ(feed->cursor, QStringLiteral("next"));
    EXPECT_EQ(onlyRequest().target(), "/api/v4/sync/changes/template?");
}

// No reply is queued, since every call here has to fail before it reaches the network. The error
// must still come through the completion, or waitFor would block.
TEST_F(QMWebClientSync, RecordsThatCannotBeSentFailWithoutARequest)
{
    struct Case {
        const char* name;
        TestRecord record;
        bool update;
        QString domain;
    };
    // An empty syncID counts as a missing one; otherwise the update would go to a path with
    // nothing after the last slash. In the last case the fifth value sets failEncoding, and the
    // record's own error is passed on with its domain intact.
    const std::vector<Case> cases = {
        { "update without syncID", { std::nullopt, std::nullopt, QStringLiteral("c1"), {} }, true,
            QMWebClientErrorDomain },
        { "update with an empty syncID", { std::nullopt, QString(""), std::nullopt, {} }, true,
            QMWebClientErrorDomain },
        { "encoding fails", { std::nullopt, std::nullopt, std::nullopt, {}, true }, false,
            QStringLiteral("TestEncoding") },
    };
    for (const Case& c : cases) {
        const QMResult<TestRecord> result = waitFor<QMResult<TestRecord>>([&](auto done) {
            if (c.update)
                client.updateRecord<TestRecord>(c.record, done);
            else
                client.createRecord<TestRecord>(c.record, done);
        });
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.error().domain(), c.domain) << c.name;
    }
    // The same rule holds for journals: a default TestJournal has an empty ID, so updateJournal
    // has no path to send it to.
    const std::optional<QMError> journalError = waitFor<std::optional<QMError>>([&](auto done) {
        client.updateJournal<TestJournal>(TestJournal {}, JournalEncoder {}, JournalDecoder {},
            [done](std::optional<TestJournal>, std::optional<QMError> error) { done(error); });
    });
    ASSERT_TRUE(journalError.has_value());
    EXPECT_EQ(journalError->domain(), QMWebClientErrorDomain);
    EXPECT_EQ(journalError->code(), QMWebClientErrorMissingJournalID);
    // Nothing was cleared above, so this covers all the calls in this test.
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(QMWebClientSync, RecordErrorsReachTheCompletion)
{
    struct Case {
        const char* name;
        QMFakeReply reply;
        QString domain;
        int code;
        QString key; // QMWebErrorKey, when the reply had one
    };
    // The code in the document, 77, wins over the HTTP status 422. The deleted user header is
    // matched without regard to case, and "yes" works here as "true" does for an entry fetch. An
    // empty 200 goes on to the record's own decoder, which refuses it with error 4.
    const std::vector<Case> cases = {
        { "document", QMFakeReply::errorDocument(422, 77, "Bad record", "bad_record"), QMWebErrorDomain, 77,
            QStringLiteral("bad_record") },
        { "deleted user", QMFakeReply::empty(403).withHeader("x-QUILLMARK-deleted-USER", "yes"), QMWebErrorDomain, -101,
            QString() },
        { "html 500", QMFakeReply::html(500, "<p>no</p>"), QMWebErrorDomain, 500, QString() },
        { "empty 200 does not decode", QMFakeReply::empty(200), QStringLiteral("TestDecoding"), 4, QString() },
        { "dropped", QMFakeReply::dropped(), NSURLErrorDomain, QMURLErrorNetworkConnectionLost, QString() },
    };
    for (const Case& c : cases) {
        server.enqueue(c.reply);
        const QMResult<TestRecord> result = waitFor<QMResult<TestRecord>>([&](auto done) {
            client.createRecord<TestRecord>(
                TestRecord { std::nullopt, std::nullopt, std::nullopt, QStringLiteral("x") }, done);
        });
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.error().domain(), c.domain) << c.name;
        EXPECT_EQ(result.error().code(), c.code) << c.name;
        // A missing key reads as an empty string, so the cases without one compare equal to
        // QString().
        EXPECT_EQ(result.error().userInfo().value(QMWebErrorKey).toString(), c.key) << c.name;
    }
}

TEST_F(QMWebClientSync, RecordDecodingGetsTheLastKeyImportDate)
{
    server.setHandler([](const QMFakeRequest& request) { return QMFakeReply::json(200, request.body); });
    // The 123 milliseconds would reveal a date that was cut to whole seconds on its way to the
    // decoder.
    const QDateTime imported = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
    struct Case {
        const char* name;
        std::optional<QDateTime> date;
    };
    // A call after an import gets its date; after that no call keeps it
    // once the date is gone.
    const std::vector<Case> cases = { { "date", imported }, { "no date", std::nullopt } };
    // The date is held in static state outside this test, so it is saved here and put back after
    // the loop for the tests that follow.
    const std::optional<QDateTime> saved = QMCryptoKeySyncer::lastKeyImportDate();
    for (const Case& c : cases) {
        // Set before the call, so that the date is in place when the client decodes the reply.
        QMCryptoKeySyncer::setLastKeyImportDate(c.date);
        const QMResult<TestRecord> result = waitFor<QMResult<TestRecord>>([&](auto done) {
            client.createRecord<TestRecord>(
                TestRecord { std::nullopt, std::nullopt, std::nullopt, QStringLiteral("k") }, done);
        });
        ASSERT_TRUE(result.ok()) << c.name;
        EXPECT_EQ(result->keySyncDate, c.date) << c.name;
    }
    QMCryptoKeySyncer::setLastKeyImportDate(saved);
}

// The queued reply is a plain 200 with valid JSON, so neither the connection nor the status can
// cause the failure. The error carries no user info, unlike a web error made from a document with
// a key.
TEST_F(QMWebClientSync, EntryResponseOnARouteWithoutEntryRepliesIsError17)
{
    server.enqueue(QMFakeReply::json(200, "{\"id\":\"m\"}"));
    const QMResult<QMWebEntryResponseV2> reply = client.executeForEntryResponse(
        client.buildRequest(HTTPMethod::Put, QStringLiteral("/api/media"), json::object()));
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error().domain(), QMErrorDomain);
    EXPECT_EQ(reply.error().code(), 17);
    EXPECT_TRUE(reply.error().userInfo().isEmpty());
}

// Uses the overloads that take a QMWebJournal without an encoder or decoder, so the client's own
// coding of journals is checked here, not the helpers above.
TEST_F(QMWebClientSync, JournalEndpointsCarryTheJournalRecordInSnakeCase)
{
    // The list and the single fetch return fixed snake-case journals. A create or an update gets
    // its body back, so what is decoded is exactly what the client encoded.
    server.setHandler([](const QMFakeRequest& request) {
        if (request.method == "GET" && request.path == "/api/v6/sync/journals")
            return QMFakeReply::json(200, R"([{"id":"a","name":"A","hide_streaks":true},{"id":"b"}])");
        if (request.method == "GET")
            return QMFakeReply::json(200, R"({"id":"f","name":"F","description_v2":"D","is_read_only":true})");
        return QMFakeReply::json(200, request.body);
    });
    QMWebJournal journal;
    journal.journalID = QStringLiteral("j/1");
    journal.name = QStringLiteral("Mine");
    // Both description fields are set, yet the body must hold just description_v2. The echoed
    // journal then comes back with only the snake-case field filled.
    journal.legacyJournalDescription = QStringLiteral("About");
    journal.snakeyJournalDescription = QStringLiteral("About");
    journal.hideTodayView = true;

    const QMWebJournal created = waitFor<QMWebJournal>(
        [&](auto done) { client.createJournal(journal, done, [&](const QMError&) { done(QMWebJournal {}); }); });
    const json body = json::parse(onlyRequest().body.toStdString());
    EXPECT_EQ(onlyRequest().target(), "/api/v3/sync/journals");
    EXPECT_EQ(body.value("description_v2", ""), "About");
    EXPECT_EQ(body.value("hide_today_view", false), true);
    EXPECT_FALSE(body.contains("descriptionV2"));
    // No encryption was set on the journal, so the key must be absent and not null.
    EXPECT_FALSE(body.contains("encryption"));
    EXPECT_EQ(created.journalID, journal.journalID);
    EXPECT_EQ(created.snakeyJournalDescription, QStringLiteral("About"));
    EXPECT_FALSE(created.legacyJournalDescription.has_value()) << "the snake-case decoder fills only one description";

    server.clearRequests();
    const auto updated = waitFor<std::optional<QMWebJournal>>([&](auto done) {
        client.updateJournal(journal, [done](std::optional<QMWebJournal> j, std::optional<QMError>) { done(j); });
    });
    ASSERT_TRUE(updated.has_value());
    EXPECT_EQ(onlyRequest().method, "PUT");
    EXPECT_EQ(onlyRequest().target(), "/api/v3/sync/journals/j%2F1");

    server.clearRequests();
    const auto listed = waitFor<std::optional<QList<QMWebJournal>>>([&](auto done) {
        client.listJournals(
            std::nullopt, [done](std::optional<QList<QMWebJournal>> list, std::optional<QMError>) { done(list); });
    });
    ASSERT_TRUE(listed.has_value());
    ASSERT_EQ(listed->size(), 2);
    EXPECT_TRUE(listed->at(0).hideStreaks);
    // The second journal has an ID but no name. It still decodes and stays in the list, and
    // isValid() is what tells it apart, so callers have to check it themselves.
    EXPECT_FALSE(listed->at(1).isValid());

    const QMResult<QMWebJournal> fetched = client.fetchJournal(QStringLiteral("f"));
    ASSERT_TRUE(fetched.ok()) << fetched.error().description().toStdString();
    EXPECT_TRUE(fetched->isReadOnly);
    // The reply filled only the snake-case description, so this shows that journalDescription()
    // returns that one when the legacy field is unset.
    EXPECT_EQ(fetched->journalDescription(), QStringLiteral("D"));
}

} // namespace web_client_sync_test
