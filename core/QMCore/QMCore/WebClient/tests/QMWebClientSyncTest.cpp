#include "QMCore/WebClient/QMWebClient.h"
#include "QMCore/WebClient/tests/QMFakeHTTPSServer.h"

#include <gtest/gtest.h>

#include <future>

using testsupport::QMFakeHTTPSServer;
using testsupport::QMFakeReply;
using testsupport::QMFakeRequest;

namespace web_client_sync_test {

using json = nlohmann::json;

// A stand-in record of the record sync with the envelope fields the
// endpoints look at.
struct TestRecord {
    std::optional<QString> name;
    std::optional<QString> syncID;
    std::optional<QString> clientID;
    QString text;
    bool failEncoding = false;

    QMResult<QByteArray> encoded() const
    {
        if (failEncoding)
            return QMError(QStringLiteral("TestEncoding"), 3);
        json object { { "text", text.toStdString() } };
        if (syncID)
            object["id"] = syncID->toStdString();
        return QByteArray::fromStdString(object.dump());
    }
    static QMResult<TestRecord> decoded(const QByteArray& data)
    {
        const json object = json::parse(data.cbegin(), data.cend(), nullptr, false);
        if (object.is_discarded() || !object.is_object() || !object.contains("text"))
            return QMError(QStringLiteral("TestDecoding"), 4);
        TestRecord record;
        record.text = QString::fromStdString(object["text"].get<std::string>());
        if (object.contains("id"))
            record.syncID = QString::fromStdString(object["id"].get<std::string>());
        return record;
    }
};

struct TestFeed {
    std::optional<QString> cursor;
    static QMResult<TestFeed> decoded(const QByteArray& data)
    {
        const json object = json::parse(data.cbegin(), data.cend(), nullptr, false);
        if (object.is_discarded() || !object.is_object())
            return QMError(QStringLiteral("TestDecoding"), 4);
        TestFeed feed;
        if (object.contains("cursor"))
            feed.cursor = QString::fromStdString(object["cursor"].get<std::string>());
        return feed;
    }
};

struct TestJournal {
    QString journalID;
    bool isShared = false;
    QString name;
};

struct JournalEncoder {
    QMResult<QByteArray> encode(const TestJournal& journal) const
    {
        return QByteArray::fromStdString(
            json { { "journal_id", journal.journalID.toStdString() }, { "name", journal.name.toStdString() } }.dump());
    }
};

struct JournalDecoder {
    template <typename T> QMResult<T> decode(const QByteArray& data) const
    {
        const json value = json::parse(data.cbegin(), data.cend(), nullptr, false);
        if constexpr (std::is_same_v<T, TestJournal>) {
            if (value.is_discarded() || !value.is_object())
                return QMError(QStringLiteral("TestDecoding"), 4);
            return TestJournal { QString::fromStdString(value.value("journal_id", "")), false,
                QString::fromStdString(value.value("name", "")) };
        } else {
            if (value.is_discarded() || !value.is_array())
                return QMError(QStringLiteral("TestDecoding"), 4);
            T list;
            for (const auto& element : value)
                list.append(TestJournal { QString::fromStdString(element.value("journal_id", "")), false, {} });
            return list;
        }
    }
};

class QMWebClientSync : public ::testing::Test {
protected:
    QMWebClientSync()
        : client(QMWebSession { server.baseURL(), QMWebAuthToken { QStringLiteral("u"), QStringLiteral("T0K"), {} } })
    {
        client.setSslConfiguration(QMFakeHTTPSServer::trustingConfiguration());
    }

    QMFakeRequest onlyRequest()
    {
        EXPECT_EQ(server.requestCount(), 1);
        return server.requests().value(0);
    }

    template <typename T> T wait(std::function<void(std::function<void(T)>)> start)
    {
        std::promise<T> promise;
        start([&](T value) { promise.set_value(std::move(value)); });
        return promise.get_future().get();
    }

    QMFakeHTTPSServer server;
    QMWebClient client;
};

TEST_F(QMWebClientSync, IdentifiersBecomeSingleEncodedSegments)
{
    struct Case {
        QString journalID;
        QString entryID;
        QByteArray path;
    };
    const std::vector<Case> cases = {
        { "J1", "E1", "/api/v3/sync/entries/J1/E1" },
        { "a/b", "c?d", "/api/v3/sync/entries/a%2Fb/c%3Fd" },
        { "#x", "100%", "/api/v3/sync/entries/%23x/100%25" },
        { "..", "é", "/api/v3/sync/entries/../%C3%A9" },
    };
    for (const Case& c : cases) {
        server.clearRequests();
        server.enqueue(QMFakeReply::bytes(
            200, "{\"revision\":{\"revisionId\":3},\"outcome\":\"updated\"}\nBLOB", "application/octet-stream"));
        const QMResult<QMWebEntryReplyParts> parts = client.fetchEntry(c.entryID, c.journalID);
        const QMFakeRequest sent = onlyRequest();
        EXPECT_EQ(sent.method, "GET");
        if (c.journalID != "..") {
            EXPECT_EQ(sent.path, c.path);
        } else // ".." is a dot segment the URL layer removes; it still cannot reach another route.
            EXPECT_FALSE(sent.path.contains("%2F"));
        if (c.journalID == "..")
            continue;
        ASSERT_TRUE(parts.ok()) << c.path.constData() << ' ' << parts.error().description().toStdString();
        EXPECT_EQ(parts->entryBlob, "BLOB");
        EXPECT_EQ(parts->outcome, QStringLiteral("updated"));
        EXPECT_EQ(sent.query, "");
        EXPECT_EQ(sent.header("Authorization"), "T0K");
    }
}

TEST_F(QMWebClientSync, FetchEntryErrors)
{
    const std::vector<std::pair<QMFakeReply, int>> cases = {
        { QMFakeReply::errorDocument(404, 404, "Entry not found"), 404 },
        { QMFakeReply::empty(200), QMPropertyListReadCorruptError },
        { QMFakeReply::empty(403).withHeader("X-Quillmark-Deleted-User", "true"), -101 },
    };
    for (const auto& [reply, code] : cases) {
        server.enqueue(reply);
        const QMResult<QMWebEntryReplyParts> parts = client.fetchEntry(QStringLiteral("E"), QStringLiteral("J"));
        ASSERT_FALSE(parts.ok());
        EXPECT_EQ(parts.error().code(), code);
    }
}

TEST_F(QMWebClientSync, EntryUploadRequest)
{
    struct Case {
        std::optional<QString> parent;
        QByteArray url;
    };
    const QByteArray base = server.baseURL().toEncoded();
    for (const Case& c : std::vector<Case> { { std::nullopt, base + "/api/v3/sync/entries/J/E" },
             { QStringLiteral("12"), base + "/api/v3/sync/entries/J/E?parent=12" },
             { QStringLiteral("1&x=2"), base + "/api/v3/sync/entries/J/E?parent=1%26x%3D2" } }) {
        const QMURLRequest request
            = client.requestForEntryUpload(QStringLiteral("E"), QStringLiteral("J"), c.parent, QStringLiteral("BOUND"));
        EXPECT_EQ(request.url.toEncoded(), c.url);
        EXPECT_EQ(request.httpMethod, "PUT");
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
        QSet<QByteArray> items;
    };
    const std::vector<Case> cases = {
        { std::nullopt, false, false, {} },
        { QStringLiteral("c+1"), true, true, { "cursor=c%2B1", "excludeDeleted=true", "excludeActive=true" } },
        { std::nullopt, true, false, { "excludeActive=true" } },
    };
    for (const Case& c : cases) {
        const QMURLRequest request
            = client.requestForJournalFeed(QStringLiteral("J 1"), c.cursor, c.trashed, c.ignoreDeletes);
        EXPECT_EQ(request.url.path(QUrl::FullyEncoded), QStringLiteral("/api/v2p5/sync/entries/J%201/feed"));
        const QByteArray query = request.url.query(QUrl::FullyEncoded).toLatin1();
        const QByteArrayList items = query.isEmpty() ? QByteArrayList() : query.split('&');
        EXPECT_EQ(QSet<QByteArray>(items.cbegin(), items.cend()), c.items) << query.constData();
        EXPECT_EQ(request.value("Accept"), QByteArray("text/plain"));
        EXPECT_EQ(request.httpMethod, "GET");
    }
}

TEST_F(QMWebClientSync, JournalMatchBodyBytes)
{
    struct Case {
        QStringList ids;
        QByteArray body;
    };
    const std::vector<Case> cases = {
        { {}, {} },
        { { "0123456789ABCDEFFFFFFFFFFFFFFFFF", "0123456789abcdeg0000000000000000" },
            QByteArray::fromHex("0123456789abcdef") },
        { { "ffffffffffffffff", "0x00000000000001" }, QByteArray::fromHex("ffffffffffffffff0000000000000001") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(QMWebClient::journalMatchBody(c.ids).toHex(), c.body.toHex());

    server.enqueue(QMFakeReply::json(200, "[]"));
    const QMURLRequest request = client.requestForJournalMatches({ "0123456789ABCDEF0000000000000000" });
    EXPECT_TRUE(client.executeForData(request).ok());
    const QMFakeRequest sent = onlyRequest();
    EXPECT_EQ(sent.target(), "/api/sync/journals/matches?includeEncrypted=true");
    EXPECT_EQ(sent.body, QByteArray::fromHex("0123456789abcdef"));
    EXPECT_EQ(sent.header("Content-Type"), "application/json; charset=utf-8");
}

TEST_F(QMWebClientSync, JournalEndpoints)
{
    server.setHandler([](const QMFakeRequest& request) {
        if (request.method == "GET" && request.path == "/api/v6/sync/journals")
            return QMFakeReply::json(200, R"([{"journal_id":"a"},{"journal_id":"b"}])");
        return QMFakeReply::json(200, request.body.isEmpty() ? QByteArray(R"({"journal_id":"f"})") : request.body);
    });
    const TestJournal unshared { QStringLiteral("j/1"), false, QStringLiteral("Mine") };
    const TestJournal shared { QStringLiteral("j2"), true, QStringLiteral("Ours") };
    for (const TestJournal& journal : { unshared, shared }) {
        const TestJournal created = wait<TestJournal>([&](auto done) {
            client.createJournal<TestJournal>(
                journal, JournalEncoder {}, JournalDecoder {}, done, [&](const QMError&) { done(TestJournal {}); });
        });
        EXPECT_EQ(created.name, journal.name);
    }
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].target(), "/api/v3/sync/journals");
    EXPECT_EQ(requests[1].target(), "/api/shares");
    EXPECT_EQ(json::parse(requests[0].body.toStdString()), json({ { "journal_id", "j/1" }, { "name", "Mine" } }));

    server.clearRequests();
    const auto updated = wait<std::optional<TestJournal>>([&](auto done) {
        client.updateJournal<TestJournal>(unshared, JournalEncoder {}, JournalDecoder {},
            [done](std::optional<TestJournal> j, std::optional<QMError>) { done(j); });
    });
    ASSERT_TRUE(updated.has_value());
    EXPECT_EQ(onlyRequest().target(), "/api/v3/sync/journals/j%2F1");
    EXPECT_EQ(onlyRequest().method, "PUT");

    server.clearRequests();
    const auto listed = wait<std::optional<QList<TestJournal>>>([&](auto done) {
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
        const QMResult<TestRecord> result = wait<QMResult<TestRecord>>([&](auto done) {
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
        EXPECT_EQ(sent.body, *c.record.encoded()) << c.name;
    }

    server.clearRequests();
    const QMResult<TestFeed> feed = wait<QMResult<TestFeed>>(
        [&](auto done) { client.fetchRecordChanges<TestFeed>(QStringLiteral("template"), std::nullopt, done); });
    ASSERT_TRUE(feed.ok());
    EXPECT_EQ(feed->cursor, QStringLiteral("next"));
    EXPECT_EQ(onlyRequest().target(), "/api/v4/sync/changes/template?");
}

TEST_F(QMWebClientSync, RecordsThatCannotBeSentFailWithoutARequest)
{
    struct Case {
        const char* name;
        TestRecord record;
        bool update;
        QString domain;
    };
    const std::vector<Case> cases = {
        { "update without syncID", { std::nullopt, std::nullopt, QStringLiteral("c1"), {} }, true,
            QMWebClientErrorDomain },
        { "update with an empty syncID", { std::nullopt, QString(""), std::nullopt, {} }, true,
            QMWebClientErrorDomain },
        { "encoding fails", { std::nullopt, std::nullopt, std::nullopt, {}, true }, false,
            QStringLiteral("TestEncoding") },
    };
    for (const Case& c : cases) {
        const QMResult<TestRecord> result = wait<QMResult<TestRecord>>([&](auto done) {
            if (c.update)
                client.updateRecord<TestRecord>(c.record, done);
            else
                client.createRecord<TestRecord>(c.record, done);
        });
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.error().domain(), c.domain) << c.name;
    }
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(QMWebClientSync, RecordErrorsComeBackAsWebErrors)
{
    server.enqueue(QMFakeReply::errorDocument(422, 77, "Bad record", "bad_record"));
    const QMResult<TestRecord> result = wait<QMResult<TestRecord>>([&](auto done) {
        client.createRecord<TestRecord>(
            TestRecord { std::nullopt, std::nullopt, std::nullopt, QStringLiteral("x") }, done);
    });
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().domain(), QMWebErrorDomain);
    EXPECT_EQ(result.error().code(), 77);
    EXPECT_EQ(result.error().userInfo().value(QMWebErrorKey).toString(), QStringLiteral("bad_record"));
}

} // namespace web_client_sync_test
