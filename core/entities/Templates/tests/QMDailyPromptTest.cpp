// The daily prompt and prompt links against a fake content service, with an
// injected clock and deferred-work queue.

#include "core/entities/Templates/QMSuggestedTemplateAndPromptManager.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Templates/QMPrompt.h"
#include "core/entities/Templates/QMPromptDay.h"
#include "core/entities/Templates/QMPromptSchedule.h"
#include "core/entities/Templates/tests/QMContentServiceFake.h"

#include "platform/dispatch/MainQueueRunner.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>

namespace {

using Manager = QMSuggestedTemplateAndPromptManager;
using testsupport::FakeContentService;

// These names key both the canned replies and the request counts of the fake service. A name that
// differs from the request's "operationName" gets the fake's 404 page and counts as no request.
const QString afterDate = QStringLiteral("PromptsAfterDate");
const QString forDate = QStringLiteral("PromptForDate");
const QString forID = QStringLiteral("PromptForID");

// One schedule record in the service's form. The day becomes midnight UTC, so "2024-02-29" is sent
// as "2024-02-29T00:00:00.000Z", and the prompt is nested inside its schedule.
nlohmann::json scheduleJSON(const QString& id, const QString& day, const QString& promptID, const QString& content)
{
    return { { "__typename", "DailyPromptSchedule" }, { "id", id.toStdString() },
        { "date", (day + QStringLiteral("T00:00:00.000Z")).toStdString() },
        { "prompt",
            { { "__typename", "Prompt" }, { "id", promptID.toStdString() }, { "content", content.toStdString() } } } };
}

// The content below "data"; the fake's answer() adds that outer level. An empty list stands for a
// successful answer without schedules, which the manager treats differently from a failed request.
nlohmann::json schedulesData(const std::vector<nlohmann::json>& schedules)
{
    return { { "dailyPromptSchedules", schedules } };
}

// The "variables" member of a request's body.
nlohmann::json requestVariables(const testsupport::FakeHTTPRequest& request)
{
    // Both parse() and at() throw on a malformed body or a missing member, so a wrong request ends
    // the test instead of comparing against null.
    return nlohmann::json::parse(request.body.toStdString()).at("variables");
}

// Runs a real manager on a test store and a local HTTP service, while time is under the test's
// control. The manager reads the clock from `now`, keeps its throttle date in `lastRequest` and
// hands delayed work to `deferred`, where it stays until runDeferred(). Tests therefore cross the
// twelve-hour limit or a day's end by changing a member, without real waiting.
class QMDailyPromptTest : public ::testing::Test {
protected:
    QMDailyPromptTest() { makeManager(); }

    // A new manager (and so a new client, without cached answers); without
    // the service's address when `withEndpoint` is false.
    void makeManager(bool withEndpoint = true)
    {
        // The callbacks capture the fixture and read its members when called, so a later change to
        // `now` or `lastRequest` reaches the existing manager at once.
        Manager::Environment environment;
        environment.mainContext = [this]() -> platform::ManagedObjectContext* { return &store.mainContext(); };
        environment.now = [this] { return now; };
        // Nothing is scheduled here. The delay and the block are recorded, which lets a test see
        // that a call was put off and choose when it runs again.
        environment.afterOnMain = [this](double seconds, std::function<void()> block) {
            deferred.push_back({ seconds, std::move(block) });
        };
        environment.lastPromptRequestDate = [this] { return lastRequest; };
        environment.setLastPromptRequestDate = [this](const QDateTime& date) { lastRequest = date; };
        if (withEndpoint)
            environment.endpoint = service.endpoint();
        // The store, the clock and the throttle date carry over to the new manager; what the old
        // one held in memory does not.
        manager = std::make_unique<Manager>(store.mainContext(), environment);
    }

    QMManagedObjectContext& context() { return store.mainContext(); }

    // Counted from the current `now`, so the same offset names another day once a test moves the
    // clock. With the initial clock, day(14) is "2024-03-14" and day(-9) is "2024-02-20".
    QString day(int offset) const { return QMPromptDay::dayString(now.addDays(offset)); }

    QMPrompt* storePrompt(const QString& day, const QString& promptID)
    {
        // A prompt with this identifier is reused, so several days can share one prompt. The
        // schedule below is inserted on each call, so a second call for the same day adds a second
        // schedule.
        QMPrompt* prompt = QMPrompt::existingPromptWithId(promptID, context());
        if (!prompt) {
            prompt = QMPrompt::insertInManagedObjectContext(&context());
            prompt->setId(promptID);
            prompt->setContent(QStringLiteral("Prompt ") + promptID);
        }
        QMPromptSchedule* schedule = QMPromptSchedule::insertInManagedObjectContext(&context());
        schedule->setId(QStringLiteral("stored-") + day);
        schedule->setDate(day);
        schedule->setPrompt(prompt);
        QMTestStore::save(context());
        return prompt;
    }

    // Turns the callback into a return value by running the main queue until the answer comes. A
    // timeout leaves the result empty, so callers check has_value() before they look inside.
    std::optional<QMResult<QMPrompt*>> dailyPrompt()
    {
        std::optional<QMResult<QMPrompt*>> outcome;
        manager->fetchDailyPromptIfNeeded([&](QMResult<QMPrompt*> result) { outcome.emplace(std::move(result)); });
        waitFor([&] { return outcome.has_value(); });
        return outcome;
    }

    // The lookup's answer; nothing when it was deferred instead.
    template <class Lookup> std::optional<QMPrompt*> lookUp(Lookup lookup)
    {
        // Two levels of "nothing" are kept apart: an empty optional means the lookup was put off,
        // while an optional holding nullptr means it finished and found no prompt.
        std::optional<QMPrompt*> outcome;
        const size_t deferredBefore = deferred.size();
        lookup([&](QMPrompt* prompt) { outcome = prompt; });
        // Growth of the queue also ends the wait, since a deferred lookup cannot answer until
        // runDeferred() is called and would otherwise use up the whole timeout.
        waitFor([&] { return outcome.has_value() || deferred.size() > deferredBefore; });
        return outcome;
    }
    std::optional<QMPrompt*> promptForID(const QString& id)
    {
        return lookUp([&](Manager::PromptCompletion done) { manager->fetchPromptForPromptID(id, context(), done); });
    }
    std::optional<QMPrompt*> promptForDay(const QString& day)
    {
        return lookUp([&](Manager::PromptCompletion done) { manager->fetchPromptForDateString(day, context(), done); });
    }

    static void waitFor(const std::function<bool()>& done)
    {
        // A fatal assertion returns from this helper alone. The calling test goes on after a
        // timeout, with the failure already recorded.
        ASSERT_TRUE(platform::runMainQueueUntil(done, std::chrono::seconds(20)));
    }
    // Lets queued main-queue work (such as the end of a request) run.
    static void settle()
    {
        // A marker block is put on the main queue, and the wait ends when it has run. This gives
        // follow-up work a turn after a callback has already delivered its result.
        bool ran = false;
        platform::DispatchQueue::main().async([&] { ran = true; });
        waitFor([&] { return ran; });
    }

    void runDeferred()
    {
        // The list is moved out before the loop because a block may defer again, and appending to
        // the vector being iterated would invalidate the iteration. Such new blocks stay in
        // `deferred` for the next call.
        auto blocks = std::move(deferred);
        deferred.clear();
        for (auto& [seconds, block] : blocks) {
            // Two seconds is the delay the manager asks for before it tries a put-off call again.
            EXPECT_EQ(seconds, 2.0);
            block();
        }
    }

    // A leap day in local time, which makes the fallback to the same day of 2020 depend on 29
    // February existing there.
    QDateTime now { QDate(2024, 2, 29), QTime(10, 15) };
    // An invalid date means that no request has been recorded yet.
    QDateTime lastRequest;
    std::vector<std::pair<double, std::function<void()>>> deferred;
    QMTestStore store;
    FakeContentService service;
    // Declared last so that it is destroyed first, while the store, the service and the members
    // its callbacks use still exist.
    std::unique_ptr<Manager> manager;
};

} // namespace

TEST_F(QMDailyPromptTest, stored_prompts_answer_without_a_request_unless_two_weeks_ahead_are_missing)
{
    // The stored prompt is the answer in each case; what varies is whether a refresh runs behind
    // it. Having asked an hour ago is within the twelve-hour limit, so the third case sends
    // nothing although the day ahead is missing.
    const struct {
        const char* name;
        bool storedAhead;
        std::optional<int> askedHoursAgo;
        int requests;
    } cases[] = {
        { "today and fourteen days ahead stored", true, std::nullopt, 0 },
        { "fourteen days ahead missing", false, std::nullopt, 1 },
        { "fourteen days ahead missing, asked an hour ago", false, 1, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on its own day so earlier cases leave nothing behind.
        now = now.addDays(100);
        // A prompt still held from the case before would otherwise be that of another day.
        manager->setDailyPrompt(nullptr);
        lastRequest = c.askedHoursAgo ? now.addSecs(-3600 * *c.askedHoursAgo) : QDateTime();
        // The service records requests across the whole test, so each case compares against its
        // own starting count.
        const qsizetype requestsBefore = service.requests(afterDate).size();
        service.answer(afterDate, schedulesData({}));
        QMPrompt* today = storePrompt(day(0), QStringLiteral("today-") + day(0));
        if (c.storedAhead)
            storePrompt(day(14), QStringLiteral("ahead-") + day(0));

        const auto outcome = dailyPrompt();
        ASSERT_TRUE(outcome.has_value());
        ASSERT_TRUE(outcome->ok());
        // The first star opens the optional, the second the result. Comparing pointers shows that
        // the stored object itself comes back, not a copy.
        EXPECT_EQ(**outcome, today);
        EXPECT_EQ(manager->dailyPrompt(), today);
        // The refresh may still be on its way when the stored prompt is delivered. Waiting for the
        // expected count comes first, then settle() gives a surplus request the chance to show
        // before the exact comparison.
        waitFor([&] { return service.requests(afterDate).size() >= requestsBefore + c.requests; });
        settle();
        EXPECT_EQ(service.requests(afterDate).size(), requestsBefore + c.requests);
        EXPECT_TRUE(deferred.empty());
        if (c.requests) {
            // The window starts nine days back. At one schedule a day, 24 records cover 9 past
            // days, today and 14 days ahead, which is the day whose absence caused this request.
            EXPECT_EQ(requestVariables(service.requests(afterDate).last()),
                (nlohmann::json { { "date", day(-9).toStdString() }, { "fetchCount", 24 } }));
            // The background refresh ends by recording its answer.
            waitFor([&] { return lastRequest == now; });
        }
    }
}

TEST_F(QMDailyPromptTest, nothing_stored_asks_the_service_at_most_every_twelve_hours)
{
    // The limit is 12 * 3600 = 43200 seconds and is inclusive: 43199 is too soon, 43200 sends. A
    // date one hour ahead gives an age of -3600 seconds, which is below the limit and so blocks as
    // well.
    const struct {
        const char* name;
        QDateTime lastRequest;
        bool sends;
    } cases[] = {
        { "never asked", {}, true },
        { "asked 11:59 ago", now.addSecs(-43199), false },
        { "asked 12 hours ago", now.addSecs(-43200), true },
        { "asked in the future (clock set back)", now.addSecs(3600), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMTestStore::save(context());
        manager->setDailyPrompt(nullptr);
        lastRequest = c.lastRequest;
        // The case name makes the schedule and prompt identifiers unique, so a record from an
        // earlier case cannot pass for this one's. The answer is ready in the blocked cases too,
        // so their failure comes from the throttle.
        service.answer(afterDate,
            schedulesData({ scheduleJSON(
                QStringLiteral("s-") + c.name, day(0), QStringLiteral("p-") + c.name, QStringLiteral("Hello")) }));
        const qsizetype before = service.requests(afterDate).size();
        // Forget any schedule for today from the case before.
        for (QMPromptSchedule* schedule = QMPromptSchedule::existingScheduleWithDate(now, context()); schedule;
             schedule = QMPromptSchedule::existingScheduleWithDate(now, context())) {
            // Deleting and saving one schedule per round lets the next lookup find another one for
            // the same day, until none is left.
            context().deleteObject(schedule);
            QMTestStore::save(context());
        }
        // A fresh instance: the client's answer cache would hide a request.
        makeManager();

        const auto outcome = dailyPrompt();
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(service.requests(afterDate).size(), before + (c.sends ? 1 : 0));
        if (c.sends) {
            ASSERT_TRUE(outcome->ok());
            EXPECT_EQ((**outcome)->content(), QStringLiteral("Hello"));
            EXPECT_EQ(lastRequest, now);
            EXPECT_EQ(QMPrompt::promptForDate(now, context()), **outcome) << "the schedules are stored";
        } else {
            ASSERT_FALSE(outcome->ok());
            // Being blocked is reported as an error of its own, and the recorded date stays as it
            // was; moving it would extend the wait with each attempt.
            EXPECT_EQ(outcome->error(), Manager::error(Manager::DailyPromptFetchError::fetchedPromptTooRecently));
            EXPECT_EQ(lastRequest, c.lastRequest);
        }
    }
}

TEST_F(QMDailyPromptTest, a_failed_request_leaves_the_throttle_alone)
{
    // The fake replies with status 500, so the request arrives but brings no usable answer.
    service.reply(afterDate, { 500, QByteArrayLiteral(R"({"error":"down"})") });
    const auto failed = dailyPrompt();
    ASSERT_TRUE(failed.has_value());
    ASSERT_FALSE(failed->ok());
    EXPECT_EQ(failed->error().domain(), QMGraphQLClientErrorDomain);
    // Still invalid, so the next call may go out at once instead of waiting twelve hours.
    EXPECT_FALSE(lastRequest.isValid());

    service.answer(afterDate, schedulesData({ scheduleJSON("s1", day(0), "p1", "Again") }));
    const auto retried = dailyPrompt();
    ASSERT_TRUE(retried.has_value());
    ASSERT_TRUE(retried->ok());
    // The same manager and client made both calls, so the second request also shows that the
    // failed reply was not kept as a cached answer.
    EXPECT_EQ(service.requests(afterDate).size(), 2);
}

TEST_F(QMDailyPromptTest, an_answer_without_today_falls_back_to_the_same_day_of_2020)
{
    // 29 February exists in 2020 too.
    ASSERT_EQ(day(0), QStringLiteral("2024-02-29"));
    QMPrompt* leapPrompt = storePrompt(QStringLiteral("2020-02-29"), QStringLiteral("leap"));
    // The request succeeds, but its one schedule is for 2024-03-03, three days too late to answer
    // for today.
    service.answer(afterDate, schedulesData({ scheduleJSON("later", day(3), "p-later", "Not today") }));

    const auto outcome = dailyPrompt();
    ASSERT_TRUE(outcome.has_value());
    ASSERT_TRUE(outcome->ok());
    EXPECT_EQ(**outcome, leapPrompt);
    // The fallback adds a schedule for 2024-02-29 that points to the existing 2020 prompt, so the
    // day can be found in the store from now on.
    QMPromptSchedule* todays = QMPromptSchedule::existingScheduleWithDate(now, context());
    ASSERT_NE(todays, nullptr);
    EXPECT_EQ(todays->prompt(), leapPrompt);
    // The new schedule needs an identifier made on this side. The pattern accepts 36 characters of
    // uppercase hexadecimal digits and hyphens, the length of a UUID written without braces.
    static const QRegularExpression upperUUID(QStringLiteral("^[0-9A-F-]{36}$"));
    EXPECT_TRUE(upperUUID.match(todays->id()).hasMatch()) << todays->id().toStdString();
    EXPECT_TRUE(service.requests(forDate).isEmpty()) << "the 2020 prompt was stored";
    EXPECT_EQ(lastRequest, now);
}

TEST_F(QMDailyPromptTest, the_2020_prompt_is_fetched_by_day_when_not_stored_and_its_absence_fails)
{
    // Neither the store nor the first answer has a prompt, so two requests follow each other: the
    // schedules around today, then the single day in 2020.
    service.answer(afterDate, schedulesData({}));
    service.answer(forDate, schedulesData({ scheduleJSON("s2020", "2020-02-29", "p2020", "Leap thoughts") }));
    auto outcome = dailyPrompt();
    ASSERT_TRUE(outcome.has_value());
    ASSERT_TRUE(outcome->ok());
    EXPECT_EQ((**outcome)->content(), QStringLiteral("Leap thoughts"));
    ASSERT_EQ(service.requests(forDate).size(), 1);
    // The day is sent as a range with the following day as its end. After 29 February 2020 that is
    // 1 March, so the month's end is crossed here.
    EXPECT_EQ(requestVariables(service.requests(forDate).first()),
        (nlohmann::json { { "day", "2020-02-29" }, { "nextDay", "2020-03-01" } }));
    ASSERT_NE(QMPromptSchedule::existingScheduleWithDate(now, context()), nullptr);

    // A day whose 2020 prompt the service does not know.
    now = QDateTime(QDate(2024, 3, 1), QTime(8, 0));
    // The first half recorded its own request date and prompt; clearing both starts this day as if
    // nothing had been asked.
    lastRequest = {};
    manager->setDailyPrompt(nullptr);
    // Replaces the earlier reply for this operation, so now both requests succeed and both come
    // back empty.
    service.answer(forDate, schedulesData({}));
    outcome = dailyPrompt();
    ASSERT_TRUE(outcome.has_value());
    ASSERT_FALSE(outcome->ok());
    EXPECT_EQ(outcome->error(), Manager::error(Manager::DailyPromptFetchError::missingDailyPrompt));
    EXPECT_EQ(QMPromptSchedule::existingScheduleWithDate(now, context()), nullptr) << "no schedule is added";
    EXPECT_EQ(lastRequest, now) << "an answer without a prompt still counts";
}

TEST_F(QMDailyPromptTest, two_daily_prompt_calls_at_once_send_one_request)
{
    service.answer(afterDate, schedulesData({ scheduleJSON("s1", day(0), "p1", "Once") }));
    std::optional<QMResult<QMPrompt*>> first;
    std::optional<QMResult<QMPrompt*>> second;
    manager->fetchDailyPromptIfNeeded([&](QMResult<QMPrompt*> result) { first.emplace(std::move(result)); });
    manager->fetchDailyPromptIfNeeded([&](QMResult<QMPrompt*> result) { second.emplace(std::move(result)); });
    // Checked before the main queue runs again: the second call is put off during the call itself,
    // while the first is still in flight.
    ASSERT_EQ(deferred.size(), 1u) << "the second call waits for the first";
    waitFor([&] { return first.has_value(); });
    // The first callback can come before its request has fully ended. Without this step the re-run
    // might find the request still in flight and be put off again, and the wait below would time
    // out.
    settle();
    runDeferred();
    waitFor([&] { return second.has_value(); });
    ASSERT_TRUE(first->ok());
    ASSERT_TRUE(second->ok());
    EXPECT_EQ(**first, **second);
    EXPECT_EQ(service.requests(afterDate).size(), 1);
}

TEST_F(QMDailyPromptTest, prompt_links_find_stored_prompts_and_send_one_request_per_key)
{
    QMPrompt* stored = storePrompt(QStringLiteral("2023-05-07"), QStringLiteral("known"));
    EXPECT_EQ(promptForID(QStringLiteral("known")), std::optional<QMPrompt*>(stored));
    // The day is written with U+2013 between its parts and still finds the schedule stored under
    // "2023-05-07".
    EXPECT_EQ(promptForDay(QStringLiteral("2023\u201305\u201307")), std::optional<QMPrompt*>(stored))
        << "EN DASHes read as hyphens";
    EXPECT_TRUE(service.requests().isEmpty());

    service.answer(forID,
        { { "prompts",
            nlohmann::json::array({ { { "__typename", "Prompt" }, { "id", "remote" }, { "content", "Far" } } }) } });
    std::optional<QMPrompt*> first;
    std::optional<QMPrompt*> second;
    manager->fetchPromptForPromptID(QStringLiteral("remote"), context(), [&](QMPrompt* p) { first = p; });
    manager->fetchPromptForPromptID(QStringLiteral("remote"), context(), [&](QMPrompt* p) { second = p; });
    // Both calls use the identifier "remote", so the second finds its key in flight and is queued
    // instead of sending.
    ASSERT_EQ(deferred.size(), 1u);
    waitFor([&] { return first.has_value(); });
    ASSERT_NE(*first, nullptr);
    EXPECT_EQ((*first)->content(), QStringLiteral("Far"));
    runDeferred();
    waitFor([&] { return second.has_value(); });
    EXPECT_EQ(*second, *first) << "the re-run finds the inserted prompt";
    EXPECT_EQ(service.requests(forID).size(), 1);

    service.answer(forDate, schedulesData({ scheduleJSON("s9", "2023-06-01", "p9", "June") }));
    // Both still hold the answers for "remote"; left in place, they would satisfy the waits below
    // before the new lookups had finished.
    first.reset();
    second.reset();
    manager->fetchPromptForDateString(QStringLiteral("2023-06-01"), context(), [&](QMPrompt* p) { first = p; });
    manager->fetchPromptForDateString(
        QStringLiteral("2023\u201306\u201301"), context(), [&](QMPrompt* p) { second = p; });
    ASSERT_EQ(deferred.size(), 1u) << "the EN DASH spelling is the same key";
    waitFor([&] { return first.has_value(); });
    ASSERT_NE(*first, nullptr);
    runDeferred();
    waitFor([&] { return second.has_value(); });
    EXPECT_EQ(*second, *first);
    // One request for both spellings: the day is normalized before it serves as the key.
    EXPECT_EQ(service.requests(forDate).size(), 1);
}

TEST_F(QMDailyPromptTest, an_answer_throttles_a_key_for_twelve_hours_and_a_failure_does_not)
{
    // Nothing found: asked again within 12 hours gives none without a request.
    service.answer(forID, { { "prompts", nlohmann::json::array() } });
    // The lookup finishes with no prompt, which is different from an empty optional, the sign of a
    // deferred call.
    EXPECT_EQ(promptForID(QStringLiteral("unknown")), std::optional<QMPrompt*>(nullptr));
    // One second short of the limit: 10:15:00 becomes 22:14:59 on the same day.
    now = now.addSecs(43199);
    EXPECT_EQ(promptForID(QStringLiteral("unknown")), std::optional<QMPrompt*>(nullptr));
    EXPECT_EQ(service.requests(forID).size(), 1);

    // A transport or HTTP failure does not silence the key.
    service.reply(forDate, { 500, QByteArrayLiteral(R"({"error":"down"})") });
    EXPECT_EQ(promptForDay(QStringLiteral("2023-07-01")), std::optional<QMPrompt*>(nullptr));
    service.answer(forDate, schedulesData({ scheduleJSON("s7", "2023-07-01", "p7", "July") }));
    // The clock has not moved since the failure, so this request goes out only because the failed
    // one left no throttle on the day.
    const std::optional<QMPrompt*> retried = promptForDay(QStringLiteral("2023-07-01"));
    ASSERT_TRUE(retried.has_value());
    ASSERT_NE(*retried, nullptr);
    EXPECT_EQ((*retried)->content(), QStringLiteral("July"));
    EXPECT_EQ(service.requests(forDate).size(), 2);

    // A failure for an identifier, then at once an answer.
    service.reply(forID, { 404, QByteArrayLiteral("<html>gone</html>"), "text/html" });
    EXPECT_EQ(promptForID(QStringLiteral("flaky")), std::optional<QMPrompt*>(nullptr));
    service.answer(forID,
        { { "prompts",
            nlohmann::json::array({ { { "__typename", "Prompt" }, { "id", "flaky" }, { "content", "Back" } } }) } });
    const std::optional<QMPrompt*> back = promptForID(QStringLiteral("flaky"));
    ASSERT_TRUE(back.has_value());
    ASSERT_NE(*back, nullptr);
    // One request for "unknown" and two for "flaky". The throttle on the first key does not hold
    // back the second.
    EXPECT_EQ(service.requests(forID).size(), 3);
}

TEST_F(QMDailyPromptTest, an_unparseable_day_sends_nothing_and_leaves_nothing_in_flight)
{
    EXPECT_EQ(promptForDay(QStringLiteral("yesterday")), std::optional<QMPrompt*>(nullptr));
    // The repeat is the real check. Had the first call left its key marked as in flight, this one
    // would be deferred and the helper would return an empty optional instead of nullptr.
    EXPECT_EQ(promptForDay(QStringLiteral("yesterday")), std::optional<QMPrompt*>(nullptr));
    EXPECT_TRUE(deferred.empty());
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(QMDailyPromptTest, a_prompt_record_without_content_gives_none_and_creates_nothing)
{
    service.answer(
        forID, { { "prompts", nlohmann::json::array({ { { "__typename", "Prompt" }, { "id", "empty" } } }) } });
    EXPECT_EQ(promptForID(QStringLiteral("empty")), std::optional<QMPrompt*>(nullptr));
    EXPECT_EQ(QMPrompt::existingPromptWithId(QStringLiteral("empty"), context()), nullptr);
    // The request was made, so the missing prompt is the result of reading the answer and not of a
    // lookup that was held back.
    EXPECT_EQ(service.requests(forID).size(), 1);
}

TEST_F(QMDailyPromptTest, the_change_of_day_clears_the_prompt_and_fetches_the_new_one)
{
    // Timers for the day change are kept apart from `deferred`, so the test can fire one without
    // running put-off calls.
    std::vector<std::function<void()>> timers;
    Manager::Environment environment;
    environment.mainContext = [this]() -> platform::ManagedObjectContext* { return &store.mainContext(); };
    environment.now = [this] { return now; };
    environment.afterOnMain = [this](double seconds, std::function<void()> block) {
        deferred.push_back({ seconds, std::move(block) });
    };
    environment.lastPromptRequestDate = [this] { return lastRequest; };
    environment.setLastPromptRequestDate = [this](const QDateTime& date) { lastRequest = date; };
    environment.endpoint = service.endpoint();
    // The notifier gets the same clock as the manager. Its timer callback drops the delay and
    // keeps the block, since the test fires it by hand.
    environment.dayChanges = QMDayChangeNotifier::Environment { [this] { return now; },
        [] { return QTimeZone::systemTimeZone(); },
        [&timers](std::chrono::milliseconds, std::function<void()> block) { timers.push_back(std::move(block)); } };
    manager = std::make_unique<Manager>(store.mainContext(), environment);
    EXPECT_TRUE(manager->isAvailable());

    QMPrompt* first = storePrompt(day(0), QStringLiteral("first"));
    // Both days also get the prompt fourteen days after them: day(14) for today and day(15) for
    // tomorrow. Without these a refresh would be sent and the final check for no requests would
    // fail.
    storePrompt(day(14), QStringLiteral("first-ahead"));
    QMPrompt* second = storePrompt(day(1), QStringLiteral("second"));
    storePrompt(day(15), QStringLiteral("second-ahead"));
    const auto outcome = dailyPrompt();
    ASSERT_TRUE(outcome.has_value() && outcome->ok());
    ASSERT_EQ(manager->dailyPrompt(), first);

    QList<QMPrompt*> seen;
    // Registered after the first fetch, so the list starts with what the change of day announces.
    manager->addDailyPromptObserver([&](QMPrompt* prompt) { seen.append(prompt); });
    // The clock has to move before the timer fires, because the notifier decides by the current
    // day whether a change has happened.
    now = now.addDays(1);
    ASSERT_FALSE(timers.empty());
    // The block is taken out before it runs because it arms the next timer, which appends to this
    // same vector. Clearing the vector makes the later check for a new timer meaningful.
    auto fire = std::move(timers.back());
    timers.clear();
    fire();
    waitFor([&] { return manager->dailyPrompt() == second; });
    // Cleared first, then announced with the new day's prompt.
    ASSERT_GE(seen.size(), 2);
    EXPECT_EQ(seen.first(), nullptr);
    EXPECT_EQ(seen.last(), second);
    // The cleared state is announced once, at the start; no later announcement takes the prompt
    // away again.
    EXPECT_FALSE(seen.mid(1).contains(nullptr));
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_FALSE(timers.empty()) << "armed again";
    manager.reset(); // before `timers` goes
}

TEST_F(QMDailyPromptTest, todays_answer_is_asked_of_the_shared_daily_prompt)
{
    QMPrompt* today = storePrompt(day(0), QStringLiteral("today"));
    // The question goes to the fixture's manager, but the prompt it is about is set on the shared
    // instance, which is a separate object.
    Manager& shared = Manager::manager();
    ASSERT_NE(&shared, manager.get());
    shared.setDailyPrompt(today);
    auto answered = [&] {
        std::optional<bool> outcome;
        manager->promptHasBeenAnsweredForToday([&](bool value) { outcome = value; });
        waitFor([&] { return outcome.has_value(); });
        // After a timeout this gives false, but waitFor() has already recorded the failure, so the
        // test cannot pass by accident.
        return outcome.value_or(false);
    };
    EXPECT_FALSE(answered());

    QMEntry* yesterday = QMEntry::insertInManagedObjectContext(&context());
    yesterday->setPromptID(QStringLiteral("today"));
    // The entry names the right prompt but was made the day before it was scheduled, so matching
    // the identifier is not enough.
    yesterday->setCreationDate(now.addDays(-1));
    EXPECT_FALSE(answered()) << "an entry before the scheduled day";
    QMEntry* answer = QMEntry::insertInManagedObjectContext(&context());
    answer->setPromptID(QStringLiteral("today"));
    answer->setCreationDate(now);
    EXPECT_TRUE(answered());
    EXPECT_TRUE(service.requests().isEmpty());
    // The shared manager outlives this test, while the prompt belongs to the fixture's store; the
    // pointer must not stay behind.
    shared.setDailyPrompt(nullptr);
}

TEST_F(QMDailyPromptTest, a_manager_without_a_service_address_is_unavailable)
{
    Manager::Environment environment = Manager::defaultEnvironment();
    // This manager lives for one expression, so it is built without day-change tracking.
    environment.dayChanges.reset();
    environment.endpoint = Manager::endpointForServiceURL(QString());
    EXPECT_FALSE(Manager(store.mainContext(), environment).isAvailable());

    // The fixture's manager, without the address: the daily prompt fails
    // with `unavailable`, nothing is sent and the throttle stays unset.
    makeManager(false);
    ASSERT_FALSE(manager->isAvailable());
    const auto outcome = dailyPrompt();
    ASSERT_TRUE(outcome.has_value());
    ASSERT_FALSE(outcome->ok());
    EXPECT_EQ(outcome->error().code(), static_cast<int>(QMGraphQLClientErrorCode::unavailable));
    EXPECT_FALSE(lastRequest.isValid());
    // A prompt lookup has no error to hand over; its callback carries just a pointer, so an
    // unavailable service looks the same as a prompt that was not found.
    EXPECT_EQ(promptForID(QStringLiteral("p1")), std::optional<QMPrompt*>(nullptr));
    EXPECT_TRUE(service.requests().isEmpty());
    // The service's address is the base, and the query path is added to it. The fake's endpoint()
    // uses the same path.
    EXPECT_EQ(Manager::endpointForServiceURL(QStringLiteral("https://content.example")),
        QUrl(QStringLiteral("https://content.example/api/graphcms")));
    EXPECT_EQ(Manager::endpointForServiceURL(QStringLiteral("not a url")), QUrl());
}
