// The experiment client: cached replies and their expiry, no request without experiments, bad
// replies, client replacement and variation texts.
#include "core/services/Analytics/Experiments/Variora.h"
#include "core/services/Analytics/tests/PathlogTestSupport.h"

#include "platform/defaults/UserDefaults.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <nlohmann/json.hpp>

using testsupport::FakeHTTPReply;
using testsupport::FakeHTTPRequest;
using testsupport::FakeHTTPServer;

namespace {

// Runs the client against a fake server with a clock, locale and reply that tests can change at
// any time, because the lambdas read the members through this at each call. Requests run inline,
// so results can be checked as soon as a refresh returns.
class VarioraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fresh suite name for each test keeps an expiry or assignments cached by one test from
        // deciding whether another one fetches.
        m_defaults = platform::UserDefaults::suite(
            QStringLiteral("com.quillmark.tests.variora.") + QUuid::createUuid().toString(QUuid::Id128));
        ASSERT_TRUE(m_defaults);
        m_server.setHandler([this](const FakeHTTPRequest&) { return FakeHTTPReply { 200, m_reply }; });
    }
    void TearDown() override
    {
        // An invalid QVariant stands for no stored value; the expiry test uses it the same way.
        for (const QString& key : { Variora::assignmentsKey, Variora::ttlDateKey, Variora::enrolledKey })
            m_defaults->setObjectForKey(QVariant(), key);
    }
    // Creating a client also makes it the shared one, and it takes over the experiment names of
    // the client it replaces.
    std::shared_ptr<Variora> makeClient(std::optional<QString> anonId = QStringLiteral("ANON 1"))
    {
        Variora::Dependencies dependencies;
        dependencies.defaults = m_defaults;
        dependencies.now = [this] { return m_now; };
        dependencies.service.httpClient = std::make_shared<QMNetworkHTTPClient>();
        dependencies.service.baseURL = m_server.baseURL().toString();
        // Runs the work at once on the calling thread; refreshIfNeeded() below relies on this when
        // it checks completed straight after the call.
        dependencies.service.executor = [](std::function<void()> work) { work(); };
        dependencies.service.locale = [this] { return m_locale; };
        return Variora::create(VarioraConfiguration { QStringLiteral("quillmark"), std::nullopt, std::nullopt, anonId },
            nullptr, dependencies);
    }
    // Returns how many requests the check caused, 0 or 1 in these tests. The completion must run
    // in both cases, also when the cache is still good and nothing is fetched.
    int refreshIfNeeded(Variora& client)
    {
        const qsizetype before = m_server.requests().size();
        bool completed = false;
        client.refreshIfNeeded([&completed] { completed = true; });
        EXPECT_TRUE(completed);
        return int(m_server.requests().size() - before);
    }

    std::shared_ptr<platform::UserDefaults> m_defaults;
    FakeHTTPServer m_server;
    QByteArray m_reply = R"({"ttl":3600,"variations":{"exp_a":"treatment","exp_b":null}})";
    QDateTime m_now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    QLocale m_locale = QLocale(QLocale::German, QLocale::Germany);
    PathlogLogCapture m_log;
};

} // namespace

TEST_F(VarioraTest, a_reply_is_cached_with_its_expiry_and_null_variations_enrol_only)
{
    auto client = makeClient();
    // exp_a is given twice on purpose: the names go into the request as registered, with the
    // repeat kept.
    client->registerExperiments({ QStringLiteral("exp_a"), QStringLiteral("exp_b"), QStringLiteral("exp_a") });
    EXPECT_EQ(refreshIfNeeded(*client), 1);

    const FakeHTTPRequest request = m_server.requests().first();
    EXPECT_EQ(request.method, "GET");
    // The German locale is sent as "de", and the space in "ANON 1" is escaped as %20.
    EXPECT_EQ(request.target,
        "/norvale/v2/experiments/0.1.0/assignments/"
        "quillmark?_locale=de&experiment_names=exp_a,exp_b,exp_a&anon_id=ANON%201");
    EXPECT_EQ(request.headers.value("accept"), "application/json");
    EXPECT_FALSE(request.headers.contains("authorization"));

    EXPECT_EQ(client->experiment(QStringLiteral("exp_a")), Variation::treatment());
    // A null variation means enrolled but without an assignment, so exp_b has no variation and is
    // absent from the stored map. exp_c was not in the reply and is not enrolled either.
    EXPECT_FALSE(client->experiment(QStringLiteral("exp_b")));
    EXPECT_TRUE(client->isEnrolled(QStringLiteral("exp_b")));
    EXPECT_FALSE(client->isEnrolled(QStringLiteral("exp_c")));
    EXPECT_EQ(m_defaults->objectForKey(Variora::assignmentsKey).toMap(),
        (QVariantMap { { QStringLiteral("exp_a"), QStringLiteral("treatment") } }));
    // The expiry is the client's clock plus the ttl: 1700000000 + 3600 = 1700003600.
    EXPECT_EQ(m_defaults->objectForKey(Variora::ttlDateKey).toDateTime(), m_now.addSecs(3600));
}

// A fetch is skipped only while the expiry lies strictly after now; an expiry equal to now already
// counts as past.
TEST_F(VarioraTest, the_expiry_decides_whether_to_fetch)
{
    auto client = makeClient();
    client->registerExperiments({ QStringLiteral("exp_a") });
    const struct {
        const char* label;
        std::optional<qint64> expiresIn; // none: nothing stored
        int requests;
    } cases[] = {
        { "no expiry stored", std::nullopt, 1 },
        { "expiry equal to now", 0, 1 },
        { "expired", -5, 1 },
        { "a second ahead", 1, 0 },
    };
    for (const auto& c : cases) {
        // Overwrites the expiry that the row before may have stored: its reply has a ttl of 3600,
        // which would otherwise stop the next fetch.
        m_defaults->setObjectForKey(
            c.expiresIn ? QVariant(m_now.addSecs(*c.expiresIn)) : QVariant(), Variora::ttlDateKey);
        EXPECT_EQ(refreshIfNeeded(*client), c.requests) << c.label;
    }
    // A ttl of 0 stores an expiry that has already come: the next check fetches.
    m_reply = R"({"ttl":0,"variations":{"exp_a":"control"}})";
    m_defaults->setObjectForKey(QVariant(), Variora::ttlDateKey);
    EXPECT_EQ(refreshIfNeeded(*client), 1);
    // The clock has not moved, so the stored expiry equals now and the second check fetches again.
    EXPECT_EQ(refreshIfNeeded(*client), 1);
    EXPECT_EQ(client->experiment(QStringLiteral("exp_a")), Variation::control());
}

TEST_F(VarioraTest, no_experiments_no_request_and_a_bad_reply_keeps_the_cache)
{
    auto client = makeClient(std::nullopt);
    // A new client carries the experiments of the shared one over.
    client->registerExperiments({});
    EXPECT_EQ(refreshIfNeeded(*client), 0);
    EXPECT_FALSE(client->enrolledArrayExists());

    client->registerExperiments({ QStringLiteral("exp_a") });
    // The C locale leaves "_locale" in the query without a value. With no anonymous identifier,
    // anon_id is left out altogether.
    m_locale = QLocale::c();
    EXPECT_EQ(refreshIfNeeded(*client), 1);
    EXPECT_EQ(m_server.requests().last().target,
        "/norvale/v2/experiments/0.1.0/assignments/quillmark?_locale&experiment_names=exp_a");
    EXPECT_TRUE(client->enrolledArrayExists());

    // Most bodies have an empty variations object, which would wipe exp_a if it were accepted. The
    // last ttl is 2^64 - 1, too large for a signed 64-bit integer.
    const struct {
        const char* label;
        QByteArray body;
    } bad[] = { { "missing ttl", R"({"variations":{}})" }, { "not JSON", "<html>" },
        { "number variation", R"({"ttl":1,"variations":{"x":3}})" },
        { "fractional ttl", R"({"ttl":1.5,"variations":{}})" },
        { "ttl beyond 64 bits", R"({"ttl":18446744073709551615,"variations":{}})" } };
    for (const auto& c : bad) {
        m_reply = c.body;
        bool completed = false;
        // Calls refresh() directly, since the good reply's expiry is still an hour ahead and
        // refreshIfNeeded() would not fetch.
        client->refresh([&completed] { completed = true; });
        EXPECT_TRUE(completed) << c.label;
        EXPECT_EQ(client->experiment(QStringLiteral("exp_a")), Variation::treatment()) << c.label;
    }
    EXPECT_EQ(m_log->count('E', QStringLiteral("Error parsing the experiment response: ")), 5);

    client->registerExperiments({});
    // With the expiry gone, the empty list of experiments is the only reason left not to fetch.
    m_defaults->setObjectForKey(QVariant(), Variora::ttlDateKey);
    EXPECT_EQ(refreshIfNeeded(*client), 0);
}

TEST_F(VarioraTest, a_new_client_inherits_the_experiments_and_a_replaced_one_stores_nothing)
{
    auto first = makeClient();
    first->registerExperiments({ QStringLiteral("exp_a"), QStringLiteral("exp_z") });
    auto second = makeClient();
    EXPECT_EQ(Variora::shared(), second);
    EXPECT_EQ(second->experimentNames(), (QStringList { QStringLiteral("exp_a"), QStringLiteral("exp_z") }));
    EXPECT_EQ(second->service().experimentNames, second->experimentNames());

    // The reply reaches a client that is gone by then.
    std::function<void()> pending;
    Variora::Dependencies dependencies;
    dependencies.defaults = m_defaults;
    dependencies.service.httpClient = std::make_shared<QMNetworkHTTPClient>();
    dependencies.service.baseURL = m_server.baseURL().toString();
    // Keeps the work instead of running it, so the test can let the request finish after the
    // client is gone.
    dependencies.service.executor = [&pending](std::function<void()> work) { pending = std::move(work); };
    auto doomed = Variora::create(
        VarioraConfiguration { QStringLiteral("quillmark"), std::nullopt, std::nullopt, std::nullopt }, nullptr,
        dependencies);
    bool completed = false;
    doomed->refresh([&completed] { completed = true; });
    // The new client takes over as the shared one; after that, resetting the local pointer can let
    // the old client go.
    makeClient();
    doomed.reset();
    ASSERT_TRUE(pending);
    pending();
    EXPECT_TRUE(completed);
    // Neither earlier client fetched anything, so a value under this key could only come from the
    // late reply. The completion still has to run.
    EXPECT_FALSE(m_defaults->objectForKey(Variora::enrolledKey).isValid());
}

TEST(Variation, texts_and_coded_form)
{
    EXPECT_EQ(Variation::fromText(QStringLiteral("control")), Variation::control());
    // The match is case-sensitive: "Control" is not the control group but a custom treatment that
    // keeps its text.
    EXPECT_EQ(Variation::fromText(QStringLiteral("Control")), Variation::customTreatment(QStringLiteral("Control")));
    for (const Variation& v :
        { Variation::control(), Variation::treatment(), Variation::customTreatment(QStringLiteral("blue")) }) {
        const QMResult<Variation> back = Variation::decode(v.encoded());
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(*back, v);
    }
    const nlohmann::json two { { "control", nlohmann::json::object() }, { "treatment", nlohmann::json::object() } };
    // This object has one key, but not one that names a variation, so it is refused with the same
    // error as the object with two.
    const nlohmann::json none { { "other", 1 } };
    for (const nlohmann::json& bad : { two, none }) {
        const QMResult<Variation> decoded = Variation::decode(bad);
        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(
            decoded.error().localizedDescription(), QStringLiteral("Invalid number of keys found, expected one."));
    }
}
