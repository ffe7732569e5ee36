// Writing the local user from the account record, and fetching that record
// through the web client.

#include "core/entities/Users/QMUser.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Users/QMUserIdentifierCache.h"
#include "core/entities/Users/QMFeatureEnrollment.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/sync/WebRecords/Account/QMWebUser.h"

#include "platform/dispatch/MainQueueRunner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>

using platform::ManagedObjectContext;

namespace {

// Answers every request with one canned response (or error) and remembers
// the requests.
class CannedHTTPClient : public QMHTTPClient {
public:
    // Taking a QMResult lets one class answer with a good reply, a refused status or a transport
    // error.
    explicit CannedHTTPClient(QMResult<QMHTTPResponse> answer)
        : m_answer(std::move(answer))
    {
    }

    QMResult<QMHTTPResponse> send(const QMHTTPRequest& request) override
    {
        // The lock covers the list because the client may send from another thread while the test
        // reads what was recorded.
        std::lock_guard lock(m_lock);
        m_requests.append(request);
        return m_answer;
    }
    // Returns a copy made under the lock, so the caller can go through it without holding the
    // lock.
    QList<QMHTTPRequest> requests()
    {
        std::lock_guard lock(m_lock);
        return m_requests;
    }

private:
    std::mutex m_lock;
    QMResult<QMHTTPResponse> m_answer;
    QList<QMHTTPRequest> m_requests;
};

// Holds every request until released, so a test can act before the reply.
class GatedHTTPClient : public QMHTTPClient {
public:
    // Members are initialised in the order they are declared, not in the order written here.
    // m_release must therefore stay declared before m_gate, which takes its future from it.
    explicit GatedHTTPClient(QMHTTPResponse answer)
        : m_answer(std::move(answer))
        , m_gate(m_release.get_future())
    {
    }

    // Blocks the calling thread until release() is called, so it must not run on the thread that
    // is to call release(). Once the gate is open it stays open, and later requests pass without
    // waiting.
    QMResult<QMHTTPResponse> send(const QMHTTPRequest&) override
    {
        m_gate.wait();
        return m_answer;
    }
    // May be called once per client: setting a promise a second time throws std::future_error.
    void release() { m_release.set_value(); }

private:
    QMHTTPResponse m_answer;
    std::promise<void> m_release;
    std::shared_future<void> m_gate;
};

QMHTTPResponse okResponse(const QByteArray& body)
{
    QMHTTPResponse response;
    response.statusCode = 200;
    response.body = body;
    return response;
}

// The first number in journalOrder is 2^53 + 1, which a double cannot hold; read through one it
// would become 9007199254740992. The enrollments are listed with identifier 2 before 1, so sorting
// would show, and the one between them has no identifier.
const QByteArray kAccountRecord = R"({
    "id": "user-42",
    "realName": "Ada Lovelace",
    "displayName": "Ada",
    "email": "ada@example.org",
    "avatar": "avatar-1",
    "profileColor": "teal",
    "initials": "AL",
    "syncUploadBaseUrl": "https://upload.example.org/base",
    "primaryJournalId": "J-1",
    "journalOrder": [9007199254740993, 7],
    "sharedJournalOrder": ["S-2", "S-1"],
    "credentials": ["password", "apple"],
    "master_key_storage": ["cloud"],
    "key": {"fingerprint": "FF:00"},
    "featureEnrollments": [
        {"id": 2, "feature": "beta", "isActive": true, "statusMessage": "on"},
        {"feature": "no-id", "isActive": false},
        {"id": 1, "feature": "alpha", "isActive": false}
    ]
})";

// Uses EXPECT because ASSERT can only be used in functions returning void. If decoding fails, the
// failure is recorded and the test goes on with an empty record.
QMWebUser decodedWebUser(const QByteArray& json)
{
    QMResult<QMWebUser> user = QMWebUser::fromJSON(json);
    EXPECT_TRUE(user.ok());
    return user.valueOr(QMWebUser {});
}

// Keeps the order of the user's enrollments, so comparing the returned list checks order as well
// as membership.
QStringList enrolledFeatures(QMUser* user)
{
    QStringList names;
    for (QMFeatureEnrollment* enrollment : user->featureEnrollments())
        names.append(enrollment->feature());
    return names;
}

} // namespace

TEST(QMUserAccount, the_account_record_is_copied_into_a_new_user)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMResult<QMUser*> result = QMUser::updateOrCreateCurrentUserWithWebUser(decodedWebUser(kAccountRecord), context);
    ASSERT_TRUE(result.ok());
    QMUser* user = *result;
    EXPECT_EQ(user->userID(), QStringLiteral("user-42"));
    EXPECT_EQ(user->realName(), QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(user->displayName(), QStringLiteral("Ada"));
    EXPECT_EQ(user->email(), QStringLiteral("ada@example.org"));
    EXPECT_EQ(user->avatarMediaID(), QStringLiteral("avatar-1"));
    EXPECT_EQ(user->profileColorName(), QStringLiteral("teal"));
    EXPECT_EQ(user->initials(), QStringLiteral("AL"));
    EXPECT_EQ(user->syncUploadBaseURL(), QUrl(QStringLiteral("https://upload.example.org/base")));
    EXPECT_EQ(user->primaryJournalID(), QStringLiteral("J-1"));
    // Compares as 64-bit integers, so an identifier rounded on the way from JSON to the user would
    // fail here.
    EXPECT_EQ(user->journalOrder(), (QVariantList { qint64(9007199254740993LL), qint64(7) }));
    EXPECT_EQ(user->sharedJournalOrder(), (QStringList { "S-2", "S-1" }));
    EXPECT_EQ(user->authTypes(), (QStringList { "password", "apple" }));
    EXPECT_EQ(user->masterKeyStorageLocations(), QStringList { "cloud" });
    // The fingerprint is not a top-level member of the record; it is read from the nested "key"
    // object.
    EXPECT_EQ(user->userKeyFingerprint(), QStringLiteral("FF:00"));
    EXPECT_TRUE(user->encryptionEnabled());
    // In the record's order; an element without identifier gives none.
    EXPECT_EQ(enrolledFeatures(user), (QStringList { "beta", "alpha" }));
    QMFeatureEnrollment* beta = user->featureEnrollments().first();
    EXPECT_EQ(beta->enrollmentIDValue(), 2);
    EXPECT_TRUE(beta->isActiveValue());
    EXPECT_EQ(beta->statusMessage(), QStringLiteral("on"));
    // Not saved.
    EXPECT_TRUE(user->isInserted());
}

TEST(QMUserAccount, an_existing_user_is_updated_and_its_enrollments_replaced)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    // The first write is saved so that the second call has a stored user to find. The count of 1
    // further down would be 2 if that call inserted another.
    ASSERT_TRUE(QMUser::updateOrCreateCurrentUserWithWebUser(decodedWebUser(kAccountRecord), context).ok());
    QMTestStore::save(context);
    // Kept as a pointer so that the test can later tell an updated enrollment from a new one with
    // the same feature name.
    QMFeatureEnrollment* alpha = QMFeatureEnrollment::userFeatureEnrollmentForFeature(QStringLiteral("alpha"), context);
    ASSERT_NE(alpha, nullptr);

    QMWebUser changed = decodedWebUser(kAccountRecord);
    changed.displayName = QStringLiteral("Countess");
    // Against the stored enrollments 2 beta and 1 alpha, this list keeps alpha with its state
    // turned on, adds gamma and leaves out beta, so one call has to update, insert and remove.
    changed.featureEnrollments = QList<QMWebFeatureEnrollment> {
        QMWebFeatureEnrollment { 1, QStringLiteral("alpha"), true, QStringLiteral("now on") },
        QMWebFeatureEnrollment { 3, QStringLiteral("gamma"), false, QString() },
    };
    QMResult<QMUser*> result = QMUser::updateOrCreateCurrentUserWithWebUser(changed, context);
    ASSERT_TRUE(result.ok());
    QMTestStore::save(context);

    platform::FetchRequest users = QMUser::fetchRequest();
    // A failed count becomes -1, which cannot equal 1, so it shows up as a failed comparison.
    EXPECT_EQ(context.countForFetchRequest(users).valueOr(-1), 1);
    EXPECT_EQ((*result)->displayName(), QStringLiteral("Countess"));
    EXPECT_EQ(enrolledFeatures(*result), (QStringList { "alpha", "gamma" }));
    // The same enrollment object, updated.
    EXPECT_EQ((*result)->featureEnrollments().first(), alpha);
    EXPECT_TRUE(alpha->isActiveValue());
    // Looks beta up in the context and not through the user, which shows that the dropped
    // enrollment is deleted and not merely unlinked.
    EXPECT_EQ(QMFeatureEnrollment::userFeatureEnrollmentForFeature(QStringLiteral("beta"), context), nullptr);
    // The stored orders read back exactly, 64-bit identifiers included.
    context.refreshObject(*result, false);
    EXPECT_EQ((*result)->journalOrder(), (QVariantList { qint64(9007199254740993LL), qint64(7) }));
    EXPECT_EQ((*result)->sharedJournalOrder(), (QStringList { "S-2", "S-1" }));

    // A record without any enrollment list is treated like one with an empty list: the stored
    // enrollments go away instead of being left as they were.
    changed.featureEnrollments.reset();
    ASSERT_TRUE(QMUser::updateOrCreateCurrentUserWithWebUser(changed, context).ok());
    EXPECT_TRUE((*result)->featureEnrollments().isEmpty());
}

TEST(QMUserAccount, a_record_without_user_identifier_fails_and_writes_nothing)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    // Covers both an absent identifier and one that is present but empty. An optional holding an
    // empty string still has a value, so testing has_value() alone would let the second through.
    for (const std::optional<QString>& userID : { std::optional<QString>(), std::optional<QString>(QString("")) }) {
        // The rest of the record is complete, so the refusal can only be due to the identifier.
        QMWebUser record = decodedWebUser(kAccountRecord);
        record.userID = userID;
        QMResult<QMUser*> result = QMUser::updateOrCreateCurrentUserWithWebUser(record, context);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().domain(), QMWebUserErrorDomain);
        EXPECT_EQ(result.error().code(), QMWebUserErrorMissingUserID);
        // Both rounds share one context, so anything the first refusal left behind would also be
        // seen in the second.
        EXPECT_FALSE(context.hasChanges());
    }
}

TEST(QMUserAccount, malformed_replies_and_mistyped_members_fail_to_decode)
{
    // A record that does not read is refused whole, so no half-read account
    // is written over the stored one.
    for (const char* reply : { "", "not json", "[1,2]", "\"text\"", R"({"id": 5})", R"({"email": ["x"]})",
             R"({"journalOrder": ["1", 2]})", R"({"key": "FF"})" }) {
        QMResult<QMWebUser> user = QMWebUser::fromJSON(QByteArray(reply));
        ASSERT_FALSE(user.ok()) << reply;
        // Checks the kind of error too: it has to convert to a QMJSONCodingError, whether the text
        // is no JSON, has the wrong top-level type or holds a mistyped member such as a number for
        // "id".
        EXPECT_TRUE(QMJSONCodingError::fromError(user.error()).has_value()) << reply;
    }
    // Unknown members are ignored and absent ones stay without a value, which differs from a
    // member of the wrong type. A record lacking "id" decodes as well; it is refused later, when
    // the user is written.
    QMWebUser user = decodedWebUser(R"({"id": "U", "unknown": [1]})");
    EXPECT_EQ(user.userID, QStringLiteral("U"));
    EXPECT_FALSE(user.email.has_value());
    EXPECT_FALSE(user.journalOrder.has_value());
    EXPECT_FALSE(user.keyFingerprint().has_value());
    EXPECT_FALSE(user.featureEnrollments.has_value());
}

TEST(QMUserAccount, update_through_the_client_writes_the_user_on_the_contexts_queue)
{
    QMTestStore store;
    CannedHTTPClient http(okResponse(kAccountRecord));
    QMWebClient client(http, QUrl(QStringLiteral("https://sync.example.org/")));
    auto context = store.newPrivateContext();

    // Both handlers fulfil the same promise, so a failure arrives as a "failed: ..." text in the
    // comparison below and not as a timeout. A promise takes one value, so the test relies on a
    // single handler being called once.
    std::promise<QString> done;
    QMUser::updateCurrentUserWithClient(
        &client, context.get(), [&](QMUser* user) { done.set_value(user->userID()); },
        [&](const QMError& error) { done.set_value(QStringLiteral("failed: ") + error.description()); });
    // Asking for the future after starting the update loses nothing: a value set earlier stays in
    // the promise's shared state.
    std::future<QString> outcome = done.get_future();
    ASSERT_EQ(outcome.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // The user object is read inside the handler and only the string is passed out, so this thread
    // does not touch an object of the private context.
    EXPECT_EQ(outcome.get(), QStringLiteral("user-42"));

    const QList<QMHTTPRequest> requests = http.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().method, QByteArray("GET"));
    EXPECT_EQ(requests.first().url, QUrl(QStringLiteral("https://sync.example.org/api/users")));
    // The question is put on the context's own queue. Pending changes show that the user was
    // written but left for the caller to save.
    context->performAndWait([&] { EXPECT_TRUE(context->hasChanges()); });
}

TEST(QMUserAccount, a_reply_arriving_after_the_context_is_gone_is_dropped)
{
    QMTestStore store;
    GatedHTTPClient http(okResponse(kAccountRecord));
    QMWebClient client(http, QUrl(QStringLiteral("https://sync.example.org/")));
    auto context = store.newPrivateContext();

    // The handlers hold the only references to `pending`; it expires once
    // the reply has been dealt with and every copy of them released.
    auto pending = std::make_shared<int>(0);
    const std::weak_ptr<int> handlersHeld = pending;
    // Atomic because the handlers may run on a thread other than the one reading the count.
    std::atomic<int> calls { 0 };
    QMUser::updateCurrentUserWithClient(
        &client, context.get(), [&calls, pending](QMUser*) { ++calls; },
        [&calls, pending](const QMError&) { ++calls; });
    // Drops the test's own reference. While it existed, the weak pointer could not expire and the
    // wait below would run into its timeout.
    pending.reset();

    // The context must go before the gate opens. In the other order the reply could be handled
    // while the context still exists, and a handler would be called.
    context.reset();
    http.release();
    // Runs the main queue while waiting, so work posted there can finish and let go of the
    // handlers. Checking the count straight away would prove nothing, as the reply might not have
    // been dealt with yet.
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return handlersHeld.expired(); }, std::chrono::seconds(30)));
    EXPECT_EQ(calls.load(), 0);
}

TEST(QMUserAccount, client_failures_reach_the_failure_handler_unchanged)
{
    struct Case {
        const char* label;
        // Only the transport row holds an error. In the others a response arrives, and the failure
        // arises later: from the status, from decoding the body, or from writing a record without
        // identifier.
        QMResult<QMHTTPResponse> answer;
        QString domain;
        int code;
    };
    QMHTTPResponse unauthorized;
    unauthorized.statusCode = 401;
    const QList<Case> cases {
        { "transport", QMResult<QMHTTPResponse>(QMError(QMHTTPClientErrorDomain, QMHTTPClientErrorCode(99))),
            QMHTTPClientErrorDomain, 99 },
        { "status", QMResult<QMHTTPResponse>(unauthorized), QMWebErrorDomain, 401 },
        { "decoding", QMResult<QMHTTPResponse>(okResponse("<html>")), QMCocoaErrorDomain,
            QMCoderDataCorruptedErrorCode },
        { "no identifier", QMResult<QMHTTPResponse>(okResponse(R"({"email": "a@b"})")), QMWebUserErrorDomain,
            QMWebUserErrorMissingUserID },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each round gets its own store and context, so the check for changes at the end speaks of
        // this case alone.
        QMTestStore store;
        CannedHTTPClient http(c.answer);
        QMWebClient client(http, QUrl(QStringLiteral("https://sync.example.org")));
        auto context = store.newPrivateContext();
        std::promise<QMError> failed;
        // An unexpected success also fulfils the promise, with a domain that matches no row, so it
        // fails the comparison at once instead of after 30 seconds.
        QMUser::updateCurrentUserWithClient(
            &client, context.get(),
            [&](QMUser*) { failed.set_value(QMError::fromRecord(QStringLiteral("unexpected"), 0)); },
            [&](const QMError& error) { failed.set_value(error); });
        std::future<QMError> outcome = failed.get_future();
        ASSERT_EQ(outcome.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        const QMError error = outcome.get();
        EXPECT_EQ(error.domain(), c.domain);
        EXPECT_EQ(error.code(), c.code);
        // Whatever stage failed, nothing may be left in the context that a later save would store.
        context->performAndWait([&] { EXPECT_FALSE(context->hasChanges()); });
    }
}

TEST(QMUserAccount, update_without_client_or_context_does_nothing)
{
    QMTestStore store;
    CannedHTTPClient http(okResponse(kAccountRecord));
    QMWebClient client(http, QUrl(QStringLiteral("https://sync.example.org")));
    bool called = false;
    // Leaves out one argument at a time: first the client with a valid context, then the context
    // with a valid client.
    QMUser::updateCurrentUserWithClient(
        nullptr, &store.mainContext(), [&](QMUser*) { called = true; }, [&](const QMError&) { called = true; });
    QMUser::updateCurrentUserWithClient(
        &client, nullptr, [&](QMUser*) { called = true; }, [&](const QMError&) { called = true; });
    // The missing context is noticed before a request goes out, not when the reply arrives.
    // Neither handler is called, so a caller cannot count on hearing back in these cases.
    EXPECT_TRUE(http.requests().isEmpty());
    EXPECT_FALSE(called);
}
