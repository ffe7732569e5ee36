// The fulfilment fetcher: each named media stored once and counted, repeated runs, and unreadable
// lists or error statuses.
#include "core/sync/Sync/Media/QMPossibleDeletedMediaFulfillmentFetcher.h"
#include "core/entities/Attachments/Records/QMPossibleDeletedMediaFulfillmentMatch.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/model/SyncRecords/RecordSync/QMRecordFetching.h"
#include "core/sync/WebClient/QMHTTPErrors.h"
#include "core/sync/WebClient/tests/QMWebClientFakeServerTest.h"

#include <gtest/gtest.h>

#include <algorithm>

using testsupport::QMFakeReply;

namespace fulfillment_fetcher_test {

// Runs the fetcher against a fake server and a test store, then checks both the count it returns
// and the rows it leaves behind. A test queues a reply on the server, calls fetch(), and reads the
// rows back with storedIdentifiers(), which opens a context of its own instead of using the
// fetcher's. The store lasts for a whole test, so rows from successive fetches add up and the
// order of cases within a test matters.
class QMPossibleDeletedMediaFulfillmentFetcherTest : public QMWebClientFakeServerTest {
protected:
    // The aliasing constructor of shared_ptr is given an empty owner, so webClient points at the
    // fixture's client without ever deleting it. The fixture therefore has to outlive each fetcher
    // that holds this pointer.
    QMPossibleDeletedMediaFulfillmentFetcherTest()
        : context(store.newPrivateContext())
        , webClient(std::shared_ptr<QMWebClient>(std::shared_ptr<void>(), &client))
    {
    }

    QMResult<int> fetch()
    {
        return QMPossibleDeletedMediaFulfillmentFetcher(*context, webClient).fetchPossibleFulfillmentMatches();
    }

    // The stored identifiers, sorted, repeats kept.
    QStringList storedIdentifiers()
    {
        QStringList identifiers;
        auto reader = store.newPrivateContext();
        // ASSERT_TRUE returns from the enclosing void function, which here is the lambda. After a
        // failed fetch the test is marked as failed and the method still returns, with an empty
        // list.
        reader->performAndWait([&] {
            QMResult<QList<QMPossibleDeletedMediaFulfillmentMatch*>> rows
                = QMFetchRecords<QMPossibleDeletedMediaFulfillmentMatch>(
                    *reader, QMPossibleDeletedMediaFulfillmentMatch::fetchRequest());
            ASSERT_TRUE(rows.ok());
            for (QMPossibleDeletedMediaFulfillmentMatch* row : *rows)
                identifiers.append(row->identifier());
        });
        std::sort(identifiers.begin(), identifiers.end());
        return identifiers;
    }

    QMTestStore store;
    std::unique_ptr<QMManagedObjectContext> context;
    std::shared_ptr<QMWebClient> webClient;
};

TEST_F(QMPossibleDeletedMediaFulfillmentFetcherTest, every_named_media_is_stored_once_and_counted)
{
    struct Case {
        const char* reply;
        int count;
        QStringList stored;
    };
    // The empty list has to come first, because the store is shared by both cases and would
    // otherwise still hold A and B. In the second case three records name A, B and A again, which
    // gives two rows and a count of 2.
    const QList<Case> cases = {
        { "[]", 0, {} },
        { R"([{"id":"x1","possibleDeletedMedia":["A","B"]},{"id":"x2","possibleDeletedMedia":["A"]},
              {"id":"x3","possibleDeletedMedia":[]}])",
            2, { "A", "B" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        server.clearRequests();
        server.enqueue(QMFakeReply::json(200, c.reply));
        const QMResult<int> count = fetch();
        ASSERT_TRUE(count.ok()) << count.error().description().toStdString();
        EXPECT_EQ(*count, c.count);
        EXPECT_EQ(storedIdentifiers(), c.stored);
        const testsupport::QMFakeRequest request = onlyRequest();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.target(), "/api/media/possible-fulfillment-matches");
        EXPECT_EQ(request.header("Authorization"), "T0K");
    }
}

TEST_F(QMPossibleDeletedMediaFulfillmentFetcherTest, a_second_run_over_the_same_list_stores_every_identifier_again)
{
    // Repeats are dropped only within one fetch, not against rows already stored: two runs over A
    // and B leave four rows.
    for (int run = 0; run < 2; ++run) {
        server.enqueue(QMFakeReply::json(200, R"([{"id":"x1","possibleDeletedMedia":["A","B"]}])"));
        ASSERT_TRUE(fetch().ok());
    }
    EXPECT_EQ(storedIdentifiers(), (QStringList { "A", "A", "B", "B" }));
}

TEST_F(QMPossibleDeletedMediaFulfillmentFetcherTest, an_unreadable_list_or_an_error_status_stores_nothing)
{
    struct Case {
        QMFakeReply reply;
        std::optional<int> webErrorCode;
    };
    // The first reply lacks the id, the second has a number after a valid "A", and the third has a
    // string where an array belongs. The "A" before the 7 shows that a partly readable list is
    // refused as a whole.
    const QList<Case> cases = {
        { QMFakeReply::json(200, R"([{"possibleDeletedMedia":["A"]}])"), std::nullopt },
        { QMFakeReply::json(200, R"([{"id":"x","possibleDeletedMedia":["A",7]}])"), std::nullopt },
        { QMFakeReply::json(200, R"([{"id":"x","possibleDeletedMedia":"A"}])"), std::nullopt },
        { QMFakeReply::errorDocument(404, 404, "Not ready"), 404 },
    };
    for (const Case& c : cases) {
        server.enqueue(c.reply);
        const QMResult<int> count = fetch();
        ASSERT_FALSE(count.ok());
        if (c.webErrorCode) {
            EXPECT_EQ(count.error().domain(), QMWebErrorDomain);
            EXPECT_EQ(count.error().code(), *c.webErrorCode);
        }
    }
    // One check after the loop is enough, since a row stored by any of the cases would still be
    // there.
    EXPECT_TRUE(storedIdentifiers().isEmpty());
}

} // namespace fulfillment_fetcher_test
