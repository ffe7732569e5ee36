// The customer-messaging records: hashed external identifiers, UTC dates, and omitted optional
// fields.
#include "Quillmark/Marketing/QMXBrazeManager.h"
#include "Quillmark/Marketing/QMXBrazeNetwork.h"
#include "Quillmark/Marketing/QMXBrazeRecords.h"

#include "QMXKit/DataModel/tests/CompositionTestSupport.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/HTTP/tests/FakeHTTPServer.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/Store/QMNotificationNames.h"
#include "core/entities/Users/QMUser.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/testsupport/LetTimePass.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

namespace brazetest {

const QDateTime fixedNow = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone::utc());

nlohmann::json bodyOf(const testsupport::FakeHTTPRequest& request)
{
    return nlohmann::json::parse(request.body.toStdString(), nullptr, false);
}

QMXBrazeRecordSources fixedSources(bool haveReminders = false)
{
    QMXBrazeRecordSources sources;
    sources.prefs = []() -> QMXPrefs& { return QMXPrefs::sharedPrefs(); };
    sources.haveReminders = [haveReminders] { return haveReminders; };
    sources.country = [] { return std::optional<QString>(QStringLiteral("US")); };
    sources.language = [] { return std::optional<QString>(QStringLiteral("en-US")); };
    sources.timeZone = [] { return QStringLiteral("Europe/Berlin"); };
    sources.now = [] { return fixedNow; };
    return sources;
}

// The preferences the manager reads, as they were before the test.
class PreferencesGuard {
public:
    PreferencesGuard()
        : m_report(compositiontest::installedKitPrefs().reportUsageMetrics())
        , m_prompt(QMXPrefs::sharedPrefs().shouldShowDailyPrompt())
        , m_reminders(QMXPrefs::sharedPrefs().remindersEnabled())
    {
    }
    ~PreferencesGuard()
    {
        QMXPrefs& prefs = QMXPrefs::sharedPrefs();
        prefs.setReportUsageMetrics(m_report);
        prefs.setShouldShowDailyPrompt(m_prompt);
        prefs.setRemindersEnabled(m_reminders);
    }

private:
    bool m_report;
    bool m_prompt;
    bool m_reminders;
};

void settle()
{
    for (int i = 0; i < 5; ++i) {
        platform::DispatchQueue::drainMainQueue();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

class BrazeStoreTest : public testing::Test {
protected:
    void SetUp() override { store = std::make_unique<QMTestStore>(); }
    void TearDown() override { settle(); }

    QMUser* signIn(const QString& userID = QStringLiteral("user-42"))
    {
        QMUser* user = QMUser::insertInManagedObjectContext(&store->mainContext());
        user->setUserID(userID);
        QMTestStore::save(store->mainContext());
        return user;
    }
    QMJournal* journal(const QString& name, bool hidden = false)
    {
        QMJournal* made = QMJournal::insertInManagedObjectContext(&store->mainContext());
        made->setName(name);
        if (hidden)
            made->setHiddenValue(true);
        return made;
    }
    QMEntry* entry(QMJournal* in, const QDateTime& created)
    {
        QMEntry* made = QMEntry::insertInManagedObjectContext(&store->mainContext());
        made->setJournal(in);
        made->setCreationDate(created);
        return made;
    }
    platform::ManagedObjectContext* context() { return &store->mainContext(); }

    std::unique_ptr<QMTestStore> store;
    PreferencesGuard preferences;
};

TEST(QMXBrazeRecords, the_external_identifier_is_the_lowercase_sha256_of_the_user_id)
{
    QMTestStore store;
    QMUser* user = QMUser::insertInManagedObjectContext(&store.mainContext());
    EXPECT_FALSE(QMXBrazeRecordBuilders::externalUserID(user)) << "no userID, no identifier";
    EXPECT_FALSE(QMXBrazeRecordBuilders::externalUserID(nullptr));
    user->setUserID(QStringLiteral("abc"));
    const std::optional<QString> id = QMXBrazeRecordBuilders::externalUserID(user);
    ASSERT_TRUE(id);
    EXPECT_EQ(*id, QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(*id).hasMatch());
}

TEST(QMXBrazeRecords, dates_are_utc_with_whole_seconds_whatever_the_zone)
{
    const QDateTime inBerlin = fixedNow.toTimeZone(QTimeZone("Europe/Berlin"));
    EXPECT_EQ(QMXBrazeDateText(inBerlin), QStringLiteral("2024-03-05T14:07:09Z"));
    EXPECT_EQ(QMXBrazeDateText(fixedNow.addMSecs(999)), QStringLiteral("2024-03-05T14:07:09Z"));
}

TEST(QMXBrazeRecords, optional_fields_are_left_out_and_hashes_follow_every_field)
{
    QMXBrazeAttributesUser bare;
    bare.userID = QStringLiteral("x");
    EXPECT_EQ(*bare.jsonDictionary(), (nlohmann::json { { "external_id", "x" } }));

    QMXBrazeAttributesUser full = bare;
    full.email = QStringLiteral("a@b.c");
    full.name = QStringLiteral("Ann");
    full.accountType = QStringList {};
    EXPECT_EQ((*full.jsonDictionary())["account_type"], nlohmann::json::array()) << "an empty list stays an array";
    EXPECT_NE(full.messageHash(), bare.messageHash());
    QMXBrazeAttributesUser same = full;
    EXPECT_EQ(same.messageHash(), full.messageHash());
    same.accountType = QStringList { QStringLiteral("Password") };
    EXPECT_NE(same.messageHash(), full.messageHash());

    QMXBrazeAttributesStats empty;
    empty.userID = QStringLiteral("x");
    const nlohmann::json stats = *empty.jsonDictionary();
    EXPECT_EQ(stats["total_number_entries"], 0);
    EXPECT_FALSE(stats.contains("date_first_entry"));
    EXPECT_FALSE(stats.contains("date_last_entry"));

    QMXBrazeSystemAttributes system;
    system.userID = QStringLiteral("x");
    system.timezone = QStringLiteral("UTC");
    system.lastSessionDate = fixedNow;
    const nlohmann::json systemJSON = *system.jsonDictionary();
    EXPECT_FALSE(systemJSON.contains("country")) << "a locale without a region";
    EXPECT_EQ(systemJSON["time_zone"], "UTC");
    EXPECT_EQ(systemJSON["date_of_last_session"], "2024-03-05T14:07:09Z");
}

TEST(QMXBrazeRecords, events_come_out_in_order_with_their_names_each_stamped)
{
    int stamps = 0;
    const QList<QMXBrazeEvent> events = QMXBrazeRecordBuilders::events(
        { QMXBrazeEventName::firstLaunch, QMXBrazeEventName::journalCreated }, QStringLiteral("id"), [&] {
            ++stamps;
            return fixedNow.addSecs(stamps);
        });
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ((*events[0].jsonDictionary())["name"], "first_launch");
    EXPECT_EQ((*events[1].jsonDictionary())["name"], "journal_created");
    EXPECT_EQ((*events[1].jsonDictionary())["time"], "2024-03-05T14:07:11Z");
    EXPECT_EQ(stamps, 2);
}

TEST_F(BrazeStoreTest, builders_answer_nothing_without_a_signed_in_user)
{
    EXPECT_FALSE(QMXBrazeRecordBuilders::userAttributes(context()));
    EXPECT_FALSE(QMXBrazeRecordBuilders::statsAttributesWithoutStreak(context()));
    EXPECT_FALSE(QMXBrazeRecordBuilders::settingsAttributes(context(), fixedSources()));
    EXPECT_FALSE(QMXBrazeRecordBuilders::systemAttributes(context(), fixedSources()));
    EXPECT_FALSE(QMXBrazeRecordBuilders::userAttributes(nullptr));
}

TEST_F(BrazeStoreTest, the_user_record_prefers_the_display_name_and_carries_the_sign_in_methods)
{
    struct Case {
        const char* title;
        QString displayName;
        QString realName;
        QStringList authTypes;
        std::optional<std::string> name;
        bool accountType;
    };
    const QList<Case> cases = {
        { "nothing but the id", {}, {}, {}, std::nullopt, false },
        { "both names", QStringLiteral("Annie"), QStringLiteral("Ann Smith"), { QStringLiteral("Password") }, "Annie",
            true },
        { "only the real name", {}, QStringLiteral("Ann Smith"), { QStringLiteral("SIWA"), QStringLiteral("Password") },
            "Ann Smith", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        store = std::make_unique<QMTestStore>();
        QMUser* user = signIn();
        user->setDisplayName(c.displayName);
        user->setRealName(c.realName);
        if (!c.authTypes.isEmpty())
            user->setAuthTypes(c.authTypes);
        const std::optional<QMXBrazeAttributesUser> record = QMXBrazeRecordBuilders::userAttributes(context());
        ASSERT_TRUE(record);
        const nlohmann::json json = *record->jsonDictionary();
        EXPECT_EQ(json.contains("name"), c.name.has_value());
        if (c.name) {
            EXPECT_EQ(json["name"], *c.name);
        }
        EXPECT_EQ(json.contains("account_type"), c.accountType);
        if (c.accountType) {
            EXPECT_EQ(json["account_type"].size(), static_cast<std::size_t>(c.authTypes.size()));
        }
        EXPECT_FALSE(json.contains("email"));
        EXPECT_EQ(json["external_id"], QMXBrazeRecordBuilders::externalUserID(user)->toStdString());
    }
}

TEST_F(BrazeStoreTest, statistics_count_visible_journals_and_date_the_store_wide_first_and_last_entries)
{
    signIn();
    QMJournal* shown = journal(QStringLiteral("Shown"));
    QMJournal* hidden = journal(QStringLiteral("Hidden"), true);
    entry(shown, fixedNow.addDays(-3));
    entry(shown, fixedNow.addDays(-1));
    entry(hidden, fixedNow.addDays(-30));
    QMTestStore::save(store->mainContext());

    const std::optional<QMXBrazeAttributesStats> record
        = QMXBrazeRecordBuilders::statsAttributesWithoutStreak(context());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->numberOfJournals, 1);
    EXPECT_EQ(record->numberOfEntries, 2) << "the hidden journal's entry is not counted";
    EXPECT_EQ(QMXBrazeDateText(*record->dateFirstEntry), QMXBrazeDateText(fixedNow.addDays(-30)))
        << "but it is the first entry";
    EXPECT_EQ(QMXBrazeDateText(*record->dateLastEntry), QMXBrazeDateText(fixedNow.addDays(-1)));
}

TEST_F(BrazeStoreTest, custom_reminders_count_only_with_a_reminder_and_the_preference_on)
{
    signIn();
    struct Case {
        bool reminders;
        bool preference;
        bool expected;
    };
    for (const Case& c : { Case { true, true, true }, Case { true, false, false }, Case { false, true, false } }) {
        SCOPED_TRACE(testing::Message() << "reminders " << c.reminders << " preference " << c.preference);
        QMXPrefs::sharedPrefs().setRemindersEnabled(c.preference);
        const std::optional<QMXBrazeAttributesSettings> record
            = QMXBrazeRecordBuilders::settingsAttributes(context(), fixedSources(c.reminders));
        ASSERT_TRUE(record);
        EXPECT_EQ((*record->jsonDictionary())["custom_reminders_enabled_mac"], c.expected);
    }
}

struct TrackOutcome {
    std::atomic<int> calls { 0 };
    std::atomic<bool> accepted { false };
};

QMXBrazeNetwork::Settings settingsFor(const QUrl& base)
{
    return { QStringLiteral("11111111-2222-3333-4444-555555555555"),
        QStringLiteral("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"), base };
}

bool waitForCalls(const TrackOutcome& outcome, int calls)
{
    return QTest::qWaitFor([&] { return outcome.calls.load() >= calls; }, 20000);
}

TEST(QMXBrazeNetwork, the_track_request_carries_only_the_lists_it_was_given_with_the_key_as_bearer)
{
    testsupport::FakeHTTPServer server;
    server.setHandler([](const testsupport::FakeHTTPRequest&) {
        return testsupport::FakeHTTPReply { 200, R"({"message":"success"})" };
    });
    const QMXBrazeNetwork network([&] { return settingsFor(server.baseURL()); });
    auto attributes = std::make_shared<QMXBrazeAttributesSettings>();
    attributes->userID = QStringLiteral("x");

    TrackOutcome first;
    network.track(QMXBrazeMessages { attributes }, std::nullopt, [&](bool ok) {
        first.accepted = ok;
        ++first.calls;
    });
    ASSERT_TRUE(waitForCalls(first, 1));
    EXPECT_TRUE(first.accepted);
    TrackOutcome second;
    network.track(std::nullopt, QMXBrazeMessages {}, [&](bool ok) {
        second.accepted = ok;
        ++second.calls;
    });
    ASSERT_TRUE(waitForCalls(second, 1));

    const QList<testsupport::FakeHTTPRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/users/track");
    EXPECT_EQ(requests[0].headers.value("authorization"), "Bearer aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee");
    EXPECT_EQ(requests[0].headers.value("content-type"), "application/json");
    const nlohmann::json attributesBody = bodyOf(requests[0]);
    EXPECT_EQ(attributesBody["app_id"], "11111111-2222-3333-4444-555555555555");
    EXPECT_TRUE(attributesBody.contains("app_version"));
    EXPECT_EQ(attributesBody["attributes"].size(), 1u);
    EXPECT_FALSE(attributesBody.contains("events"));
    const nlohmann::json eventsBody = bodyOf(requests[1]);
    EXPECT_EQ(eventsBody["events"], nlohmann::json::array()) << "an empty list passed is still sent";
    EXPECT_FALSE(eventsBody.contains("attributes"));
}

TEST(QMXBrazeNetwork, only_the_exact_message_success_counts_whatever_the_status)
{
    struct Case {
        int status;
        QByteArray body;
        bool accepted;
    };
    const QList<Case> cases = {
        { 500, R"({"message":"success"})", true },
        { 201, R"({"message":"queued"})", false },
        { 200, "<html>oops</html>", false },
        { 200, R"({"message":"Success"})", false },
        { 200, "", false },
        { 200, R"({"message":3})", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        testsupport::FakeHTTPServer server;
        server.setHandler([&](const testsupport::FakeHTTPRequest&) {
            return testsupport::FakeHTTPReply { c.status, c.body };
        });
        const QMXBrazeNetwork network([&] { return settingsFor(server.baseURL()); });
        TrackOutcome outcome;
        network.track(std::nullopt, QMXBrazeMessages {}, [&](bool ok) {
            outcome.accepted = ok;
            ++outcome.calls;
        });
        ASSERT_TRUE(waitForCalls(outcome, 1));
        EXPECT_EQ(outcome.accepted.load(), c.accepted);
        EXPECT_EQ(outcome.calls.load(), 1);
    }
}

TEST(QMXBrazeNetwork, the_key_never_leaves_in_clear_text_for_another_host_and_no_host_sends_nothing)
{
    for (const QUrl& base : { QUrl(QStringLiteral("http://example.com")), QUrl() }) {
        SCOPED_TRACE(base.toString().toStdString());
        EXPECT_FALSE(QMXBrazeNetwork::trackRequest(settingsFor(base), std::nullopt, QMXBrazeMessages {}));
        const QMXBrazeNetwork network([&] { return settingsFor(base); });
        TrackOutcome outcome;
        network.track(std::nullopt, QMXBrazeMessages {}, [&](bool ok) {
            outcome.accepted = ok;
            ++outcome.calls;
        });
        ASSERT_TRUE(waitForCalls(outcome, 1));
        EXPECT_FALSE(outcome.accepted);
    }
    EXPECT_TRUE(
        QMXBrazeNetwork::trackRequest(settingsFor(QUrl(QStringLiteral("https://rest.example.com"))), std::nullopt, {}));
}

class BrazeManagerTest : public BrazeStoreTest {
protected:
    void SetUp() override
    {
        BrazeStoreTest::SetUp();
        server.setHandler([](const testsupport::FakeHTTPRequest&) {
            return testsupport::FakeHTTPReply { 200, R"({"message":"success"})" };
        });
    }
    std::unique_ptr<QMXBrazeManager> makeManager()
    {
        QMXBrazeManager::Dependencies dependencies;
        dependencies.mainContext = [this] { return context(); };
        dependencies.streak = [this](std::function<void(qint64)> done) {
            ++streaksAsked;
            platform::DispatchQueue::main().async([done] { done(4); });
        };
        dependencies.prefs = []() -> QMPrefs* { return &QMXPrefs::sharedPrefs(); };
        dependencies.sources = fixedSources();
        dependencies.network = std::make_shared<QMXBrazeNetwork>([this] { return settingsFor(server.baseURL()); });
        dependencies.statsDelayMilliseconds = 50;
        return std::make_unique<QMXBrazeManager>(std::move(dependencies));
    }
    // Waits until the server has `count` requests, then lets a moment of
    // the event loop pass so a request too many would show: one too many
    // leaves no other sign.
    QList<testsupport::FakeHTTPRequest> requestsAfter(int count)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.requests().size() >= count; }, 20000))
            << "the server never got " << count << " requests";
        testsupport::letTimePass(std::chrono::milliseconds(200));
        settle();
        return server.requests();
    }
    QStringList kindsOf(const nlohmann::json& attributes)
    {
        QStringList kinds;
        for (const nlohmann::json& object : attributes) {
            if (object.contains("email") || object.contains("name") || object.size() == 1)
                kinds << QStringLiteral("user");
            else if (object.contains("streak"))
                kinds << QStringLiteral("stats");
            else if (object.contains("daily_reminders_enabled_mac"))
                kinds << QStringLiteral("settings");
            else if (object.contains("session_count_mac"))
                kinds << QStringLiteral("system");
        }
        return kinds;
    }

    testsupport::FakeHTTPServer server;
    int streaksAsked = 0;
};

TEST_F(BrazeManagerTest, without_consent_nothing_is_sent_and_events_of_a_signed_out_user_still_wait)
{
    QMXPrefs::sharedPrefs().setReportUsageMetrics(false);
    const std::unique_ptr<QMXBrazeManager> manager = makeManager();
    manager->start();
    EXPECT_FALSE(manager->isStarted());
    manager->trackEvent(QMXBrazeEventName::firstLaunch);
    EXPECT_EQ(manager->enqueuedEventNames(), QList<QMXBrazeEventName> { QMXBrazeEventName::firstLaunch });
    signIn();
    manager->userWasUpdated();
    manager->remindersWasUpdated();
    manager->journalsChanged();
    manager->refresh(QMXBrazeManager::all);
    manager->trackEvents({ QMXBrazeEventName::journalCreated });
    EXPECT_TRUE(requestsAfter(0).isEmpty());
}

TEST_F(BrazeManagerTest, a_full_refresh_sends_four_records_in_order_once_and_a_second_sends_nothing)
{
    QMXPrefs::sharedPrefs().setReportUsageMetrics(true);
    signIn();
    const std::unique_ptr<QMXBrazeManager> manager = makeManager();
    manager->start();
    EXPECT_TRUE(manager->isStarted());
    const QList<testsupport::FakeHTTPRequest> first = requestsAfter(1);
    ASSERT_EQ(first.size(), 1);
    const nlohmann::json body = bodyOf(first[0]);
    EXPECT_EQ(kindsOf(body["attributes"]), QStringList({ "user", "stats", "settings", "system" }));
    EXPECT_EQ(body["attributes"][1]["streak"], 4);
    EXPECT_FALSE(body.contains("events"));

    manager->refresh(QMXBrazeManager::all);
    EXPECT_EQ(requestsAfter(1).size(), 1) << "unchanged records are not sent again";

    // The daily prompt switched: settings and system only.
    QMXPrefs::sharedPrefs().setShouldShowDailyPrompt(!QMXPrefs::sharedPrefs().shouldShowDailyPrompt());
    const QList<testsupport::FakeHTTPRequest> after = requestsAfter(2);
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(kindsOf(bodyOf(after[1])["attributes"]), QStringList({ "settings", "system" }));
}

TEST_F(BrazeManagerTest, the_first_launch_queued_before_sign_in_goes_out_with_the_first_user_update)
{
    QMXPrefs::sharedPrefs().setReportUsageMetrics(true);
    const std::unique_ptr<QMXBrazeManager> manager = makeManager();
    manager->start();
    manager->trackEvent(QMXBrazeEventName::firstLaunch);
    manager->trackEvents({ QMXBrazeEventName::journalCreated });
    EXPECT_TRUE(requestsAfter(0).isEmpty()) << "no user: nothing, and journal created is dropped";

    signIn();
    platform::NotificationCenter::defaultCenter().post(QMNotificationName::userWasUpdated);
    const QList<testsupport::FakeHTTPRequest> requests = requestsAfter(2);
    EXPECT_TRUE(manager->enqueuedEventNames().isEmpty());
    int eventRequests = 0;
    for (const testsupport::FakeHTTPRequest& request : requests) {
        const nlohmann::json body = bodyOf(request);
        if (!body.contains("events"))
            continue;
        ++eventRequests;
        ASSERT_EQ(body["events"].size(), 1u);
        EXPECT_EQ(body["events"][0]["name"], "first_launch");
        EXPECT_EQ(body["events"][0]["time"], "2024-03-05T14:07:09Z");
        EXPECT_FALSE(body.contains("attributes"));
    }
    EXPECT_EQ(eventRequests, 1);
    EXPECT_EQ(requests.size(), 2) << "the event, and the user and settings refresh";
}

TEST_F(BrazeManagerTest, a_burst_of_journal_changes_makes_one_statistics_refresh)
{
    QMXPrefs::sharedPrefs().setReportUsageMetrics(true);
    signIn();
    const std::unique_ptr<QMXBrazeManager> manager = makeManager();
    manager->start();
    requestsAfter(1);
    const int before = streaksAsked;
    entry(journal(QStringLiteral("New")), fixedNow);
    manager->journalsChanged();
    manager->journalsChanged();
    QMTestStore::save(store->mainContext());
    manager->journalsChanged();
    const QList<testsupport::FakeHTTPRequest> requests = requestsAfter(2);
    EXPECT_EQ(streaksAsked - before, 1);
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(kindsOf(bodyOf(requests[1])["attributes"]), QStringList({ "stats", "system" }));
}

TEST_F(BrazeManagerTest, withdrawing_consent_stops_the_reporting_at_once)
{
    QMXPrefs::sharedPrefs().setReportUsageMetrics(true);
    signIn();
    const std::unique_ptr<QMXBrazeManager> manager = makeManager();
    manager->start();
    requestsAfter(1);
    QMXPrefs::sharedPrefs().setReportUsageMetrics(false);
    settle();
    EXPECT_FALSE(manager->isStarted());
    QMXPrefs::sharedPrefs().setShouldShowDailyPrompt(!QMXPrefs::sharedPrefs().shouldShowDailyPrompt());
    manager->remindersWasUpdated();
    manager->trackEvents({ QMXBrazeEventName::journalCreated });
    EXPECT_EQ(requestsAfter(1).size(), 1);
}

} // namespace brazetest
