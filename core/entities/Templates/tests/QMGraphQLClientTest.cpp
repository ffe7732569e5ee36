// The content-service client: what goes on the wire and which answers it
// accepts.

#include "core/model/HTTP/tests/ScopedReplyCap.h"
#include "core/entities/Templates/QMContentQueries.h"
#include "core/entities/Templates/QMGraphQLClient.h"
#include "core/entities/Templates/tests/QMContentServiceFake.h"

#include "platform/dispatch/MainQueueRunner.h"

#include <gtest/gtest.h>

#include <QNetworkReply>

#include <optional>

namespace {

using testsupport::FakeContentService;

// Drives QMGraphQLClient against FakeContentService and checks request bodies, answer checking,
// error codes, repeats from memory and limits on reply size and time. A test installs an answer
// under an operation name, hands the operation to fetchAndWait, then looks at the outcome and at
// the requests the service recorded. fetchAndWait turns the callback into a return value by
// running the main queue until the callback has fired or 20 seconds have passed. An empty optional
// therefore means "no callback", which is different from a result holding an error, so tests
// assert has_value() before they look inside.
std::optional<QMResult<QMGraphQLAnswer>> fetchAndWait(QMGraphQLClient& client, const QMGraphQLOperation& operation)
{
    std::optional<QMResult<QMGraphQLAnswer>> outcome;
    client.fetch(operation, [&](QMResult<QMGraphQLAnswer> result) { outcome.emplace(std::move(result)); });
    platform::runMainQueueUntil([&] { return outcome.has_value(); }, std::chrono::seconds(20));
    return outcome;
}

// Without content the key is left out altogether, not written as null; the two are different
// answers on the wire.
nlohmann::json promptRecord(const char* id, std::optional<const char*> content)
{
    nlohmann::json record { { "__typename", "Prompt" }, { "id", id } };
    if (content)
        record["content"] = *content;
    return record;
}

} // namespace

// The body is compared as text, not as parsed JSON, so member order and escaping count too. One
// client serves the whole table, which works because no two rows share both operation and
// variables.
TEST(QMGraphQLClient, posts_each_document_and_its_variables_byte_for_byte)
{
    FakeContentService service;
    QMGraphQLClient client(service.endpoint());

    PromptsAfterDateQuery afterDate;
    afterDate.date = QStringLiteral("2023-05-01");
    afterDate.fetchCount = 5;
    PromptForDateQuery forDate;
    forDate.day = QStringLiteral("2023-05-07");
    PromptForIdQuery forID;
    forID.id = QStringLiteral("ck-1");

    // Variables that were not set still go out as explicit nulls: a default PromptsAfterDateQuery
    // sends {"date":null,"fetchCount":null}. Its document stays at 245 bytes either way, since
    // values travel in the variables member and are not spliced into the query text. Only
    // AllTemplates, which has no variables, drops the member.
    const struct {
        QMGraphQLOperation operation;
        qsizetype documentBytes;
        const char* variables; // null: no variables member at all
    } cases[] = {
        { AllTemplatesQuery().operation(), 300, nullptr },
        { afterDate.operation(), 245, R"({"date":"2023-05-01","fetchCount":5})" },
        { PromptsAfterDateQuery().operation(), 245, R"({"date":null,"fetchCount":null})" },
        { forDate.operation(), 222, R"({"day":"2023-05-07","nextDay":null})" },
        { forID.operation(), 98, R"({"id":"ck-1"})" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation.operationName.toStdString());
        // The empty object lacks the root lists, so the outcome may well be an error. That does
        // not matter here: the loop needs the callback only as a sign that the request has gone
        // out.
        service.answer(c.operation.operationName, nlohmann::json::object());
        // Counting from here shows that this fetch sent exactly one request, so last() below
        // belongs to this row and not to an earlier one.
        const qsizetype before = service.requests().size();
        ASSERT_TRUE(fetchAndWait(client, c.operation).has_value());
        ASSERT_EQ(service.requests().size(), before + 1);
        const testsupport::FakeHTTPRequest request = service.requests().last();
        EXPECT_EQ(request.method, QByteArray("POST"));
        EXPECT_EQ(request.target, QByteArray("/api/graphcms"));
        EXPECT_EQ(request.headers.value("content-type"), QByteArray("application/json"));
        EXPECT_TRUE(request.headers.value("authorization").isEmpty());

        const QByteArray document = c.operation.document.toUtf8();
        // The size pins the whitespace of the document as well. For PromptForID the lines, each
        // with its line feed, are 29 + 30 + 15 + 7 + 12 + 4 bytes, and the closing brace without
        // one makes 98.
        EXPECT_EQ(document.size(), c.documentBytes);
        EXPECT_FALSE(document.endsWith('\n'));
        // Built by hand in the fixed order operationName, query, variables. Only the document goes
        // through dump(), which adds the quotes and turns each line feed into the two characters
        // \n.
        QByteArray expected = R"({"operationName":")" + c.operation.operationName.toUtf8() + R"(","query":)"
            + QByteArray::fromStdString(nlohmann::json(c.operation.document.toStdString()).dump());
        if (c.variables)
            expected += QByteArray(R"(,"variables":)") + c.variables;
        expected += '}';
        EXPECT_EQ(request.body, expected);
        // The escaped document decodes to the very same bytes.
        EXPECT_EQ(
            QByteArray::fromStdString(nlohmann::json::parse(request.body.toStdString()).at("query").get<std::string>()),
            document);
    }
    // One body spelled out in full, escapes and all.
    EXPECT_EQ(service.requests().last().body,
        QByteArray(R"({"operationName":"PromptForID","query":"query PromptForID($id: ID) {\n  prompts(where: )"
                   R"({id: $id}) {\n    __typename\n    id\n    content\n  }\n}","variables":{"id":"ck-1"}})"));
}

// A field may be required although the object holding it is optional. A template may omit its
// color, but a color that is present needs its hex; a schedule may omit its prompt, but a prompt
// that is present needs its __typename. A single bad element, such as the 7 after a valid
// template, fails the whole answer and is not skipped.
TEST(QMGraphQLClient, rejects_an_answer_missing_a_non_null_field)
{
    const char* const validTemplate = R"({"__typename":"Template","id":"t1","name":"Gratitude"})";
    // Wraps the text of a template list in one category. That category has no name, and the last
    // row is still accepted, so a category's name is not required.
    const auto galleryWith = [](const std::string& templates) {
        return R"({"categories":[{"__typename":"Category","id":"c1","templates":)" + templates + "}]}";
    };
    const struct {
        const char* name;
        QMGraphQLOperation operation;
        std::string data;
        bool accepted;
    } cases[] = {
        { "prompt with all required fields", PromptForIdQuery().operation(),
            R"({"prompts":[{"__typename":"Prompt","id":"p1"}]})", true },
        { "prompt without id", PromptForIdQuery().operation(), R"({"prompts":[{"__typename":"Prompt","content":"x"}]})",
            false },
        { "prompt id null", PromptForIdQuery().operation(), R"({"prompts":[{"__typename":"Prompt","id":null}]})",
            false },
        { "root list missing", PromptForIdQuery().operation(), "{}", false },
        { "schedule prompt without typename", PromptForDateQuery().operation(),
            R"({"dailyPromptSchedules":[{"__typename":"DailyPromptSchedule","id":"s1","prompt":{"id":"p1"}}]})",
            false },
        { "schedule without date or prompt", PromptForDateQuery().operation(),
            R"({"dailyPromptSchedules":[{"__typename":"DailyPromptSchedule","id":"s1"}]})", true },
        { "colour without hex", AllTemplatesQuery().operation(),
            galleryWith(R"([{"__typename":"Template","id":"t1","color":{"__typename":"Color"}}])"), false },
        { "category without templates", AllTemplatesQuery().operation(),
            R"({"categories":[{"__typename":"Category","id":"c1"}]})", false },
        { "template list element not an object", AllTemplatesQuery().operation(),
            galleryWith("[" + std::string(validTemplate) + ",7]"), false },
        { "gallery with optional parts left out", AllTemplatesQuery().operation(),
            galleryWith("[" + std::string(validTemplate) + "]"), true },
    };
    FakeContentService service;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh client each time: the answer cache must not hide the case.
        QMGraphQLClient client(service.endpoint());
        service.answer(c.operation.operationName, nlohmann::json::parse(c.data));
        const auto outcome = fetchAndWait(client, c.operation);
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(outcome->ok(), c.accepted);
        // The second condition keeps error() from being called on a successful result when a row
        // that should fail is accepted; the EXPECT above has reported that already and does not
        // stop the loop.
        if (!c.accepted && !outcome->ok()) {
            EXPECT_EQ(outcome->error().domain(), QMGraphQLClientErrorDomain);
            EXPECT_EQ(outcome->error().code(), static_cast<int>(QMGraphQLClientErrorCode::missingNonNullField));
        }
    }
}

// Three fetches of the same operation on the same client give three different outcomes. This also
// shows that a failure is not remembered: each new fetch sees the reply installed just before it.
TEST(QMGraphQLClient, http_failures_and_graphql_errors_reach_the_caller)
{
    FakeContentService service;
    QMGraphQLClient client(service.endpoint());
    const QMGraphQLOperation operation = PromptForIdQuery().operation();

    service.reply(operation.operationName, { 500, QByteArrayLiteral(R"({"error":"down"})") });
    auto outcome = fetchAndWait(client, operation);
    ASSERT_TRUE(outcome.has_value());
    ASSERT_FALSE(outcome->ok());
    EXPECT_EQ(outcome->error().code(), static_cast<int>(QMGraphQLClientErrorCode::httpStatus));

    // The status is fine here and only the body is bad, so the code must be unreadableAnswer and
    // not httpStatus.
    service.reply(operation.operationName, { 200, QByteArrayLiteral("not json") });
    outcome = fetchAndWait(client, operation);
    ASSERT_TRUE(outcome.has_value());
    ASSERT_FALSE(outcome->ok());
    EXPECT_EQ(outcome->error().code(), static_cast<int>(QMGraphQLClientErrorCode::unreadableAnswer));

    // Errors without data are an answer, not a failure.
    service.reply(
        operation.operationName, { 200, QByteArrayLiteral(R"({"data":null,"errors":[{"message":"bad id"}]})") });
    outcome = fetchAndWait(client, operation);
    ASSERT_TRUE(outcome.has_value());
    ASSERT_TRUE(outcome->ok());
    // A null data member arrives as an empty optional, so callers must test data even when ok() is
    // true. The messages are put in square brackets: one error "bad id" reads "[bad id]".
    EXPECT_FALSE((*outcome)->data.has_value());
    EXPECT_EQ((*outcome)->errorsDescription(), QStringLiteral("[bad id]"));
}

// What counts as a repeat is decided by the operation together with its variables: p1 twice makes
// one request, and p2 after it makes the second.
TEST(QMGraphQLClient, repeats_an_answer_with_data_from_memory_and_reports_a_missing_endpoint)
{
    FakeContentService service;
    QMGraphQLClient client(service.endpoint());
    PromptForIdQuery query;
    query.id = QStringLiteral("p1");
    service.answer(query.operationName(), { { "prompts", nlohmann::json::array({ promptRecord("p1", "Write") }) } });
    ASSERT_TRUE(fetchAndWait(client, query.operation()).has_value());
    const auto again = fetchAndWait(client, query.operation());
    ASSERT_TRUE(again.has_value() && again->ok());
    EXPECT_EQ(service.requests().size(), 1);
    // The service still answers with the p1 record, because answers are installed by operation
    // name. Only the request count matters for this step.
    query.id = QStringLiteral("p2");
    ASSERT_TRUE(fetchAndWait(client, query.operation()).has_value());
    EXPECT_EQ(service.requests().size(), 2) << "other variables are another request";

    // With an empty URL the callback must still come, carrying unavailable, or a caller waiting
    // for it would hang.
    QMGraphQLClient unconfigured { QUrl() };
    const auto outcome = fetchAndWait(unconfigured, query.operation());
    ASSERT_TRUE(outcome.has_value());
    ASSERT_FALSE(outcome->ok());
    EXPECT_EQ(outcome->error().code(), static_cast<int>(QMGraphQLClientErrorCode::unavailable));
}

// Two bodies that would keep a client reading: one grows without end, the other is small but slow.
// Each must end in its own error, and the connection must be dropped as well.
TEST(QMGraphQLClient, an_answer_that_never_ends_or_trickles_fails_promptly)
{
    // 1024 * 1024 is the 1048576 quoted in the expected message, so the two have to be changed
    // together.
    testsupport::ScopedReplyCap cap(1024 * 1024);
    const struct {
        const char* name;
        testsupport::FakePacedBody body;
        int code;
        const char* description;
    } cases[] = {
        { "never ends", testsupport::FakePacedBody::endless(),
            static_cast<int>(QMGraphQLClientErrorCode::replyTooLarge),
            "The reply is larger than the 1048576 bytes a reply may hold in memory." },
        // Thirty seconds of answer at a byte every tenth of a second.
        { "trickles", testsupport::FakePacedBody::trickle(std::chrono::milliseconds(100), 300),
            static_cast<int>(QNetworkReply::TimeoutError), "The request took longer than its time-out of 1 seconds." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeContentService service;
        // The endless body has to pass the cap within this one second; otherwise the time-out
        // would be reported in place of replyTooLarge.
        QMGraphQLClient client(service.endpoint(), std::chrono::seconds(1));
        const QMGraphQLOperation operation = PromptForIdQuery().operation();
        service.reply(operation.operationName, { 200, {}, "application/json", c.body });
        const auto outcome = fetchAndWait(client, operation);
        ASSERT_TRUE(outcome.has_value());
        ASSERT_FALSE(outcome->ok());
        EXPECT_EQ(outcome->error().domain(), QMGraphQLClientErrorDomain);
        EXPECT_EQ(outcome->error().code(), c.code);
        EXPECT_EQ(outcome->error().localizedDescription(), QString::fromUtf8(c.description));
        // The body was still being sent when the outcome came, so the client did not wait for its
        // end.
        EXPECT_FALSE(c.body.progress->ended);
        // The service notices the closed connection on its own time, possibly after the callback,
        // so the flag is waited for and not read at once.
        platform::runMainQueueUntil([&] { return c.body.progress->hungUp.load(); }, std::chrono::seconds(20));
        EXPECT_TRUE(c.body.progress->hungUp) << "the client stopped reading";
    }
}
