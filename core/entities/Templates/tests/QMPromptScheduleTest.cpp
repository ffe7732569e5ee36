// Stored prompts and schedules: records into store objects, lookups by day,
// and the ten-day window in which an entry answers a scheduled prompt.

#include "core/entities/Templates/QMPrompt.h"
#include "core/entities/Templates/QMPromptSchedule.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Templates/QMContentRecords.h"
#include "core/entities/Templates/QMPromptDay.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueRunner.h"

#include <gtest/gtest.h>

namespace {

// Checks how QMPromptSchedule and QMPrompt take in service records, find schedules by day and
// decide whether a prompt has been answered. Tests either feed records built by scheduleRecord and
// promptMap through insertSchedule and update, or place objects straight into the store with the
// fixture's scheduled and entry, then query them. Each test gets a fixture, and so a store, of its
// own. Schedules and entries meet only through the prompt's identifier, so a test that needs
// separate cases needs separate identifiers. In the record made here an absent date or prompt has
// no key at all.
QMContentScheduleRecord scheduleRecord(
    const QString& id, std::optional<QString> date, std::optional<nlohmann::json> prompt)
{
    nlohmann::json map { { "__typename", "DailyPromptSchedule" }, { "id", id.toStdString() } };
    if (date)
        map["date"] = date->toStdString();
    if (prompt)
        map["prompt"] = *prompt;
    return { map };
}

// Without content the key is missing, and insertSchedule then treats the record as having no
// usable prompt; the "silent" record below relies on this.
nlohmann::json promptMap(const QString& id, std::optional<QString> content)
{
    nlohmann::json map { { "__typename", "Prompt" }, { "id", id.toStdString() } };
    if (content)
        map["content"] = content->toStdString();
    return map;
}

class QMPromptScheduleTest : public ::testing::Test {
protected:
    QMManagedObjectContext& context() { return store.mainContext(); }

    // Inserts a new prompt on each call without looking for one with the same id. The schedule's
    // id is derived from the day, for example "schedule-2023-05-01". Nothing is saved here, so
    // callers save when a test depends on stored state.
    QMPromptSchedule* scheduled(const QString& day, const QString& promptID)
    {
        QMPrompt* prompt = QMPrompt::insertInManagedObjectContext(&context());
        prompt->setId(promptID);
        prompt->setContent(QStringLiteral("What made you smile?"));
        QMPromptSchedule* schedule = QMPromptSchedule::insertInManagedObjectContext(&context());
        schedule->setId(QStringLiteral("schedule-") + day);
        schedule->setDate(day);
        schedule->setPrompt(prompt);
        return schedule;
    }

    // An entry refers to its prompt by identifier only, so it can be made without a QMPrompt at
    // hand. The creation date is set explicitly because the answer window depends on it. This one
    // is not saved either.
    QMEntry* entry(const QString& promptID, const QDateTime& created, QMJournal* journal = nullptr)
    {
        QMEntry* made = QMEntry::insertInManagedObjectContext(&context());
        made->setPromptID(promptID);
        made->setCreationDate(created);
        made->setJournal(journal);
        return made;
    }

    QMTestStore store;
};

} // namespace

// The text is cut at the "T": "2023-05-07T00:00:00.000Z" keeps its first ten characters, and a
// text without a "T" is kept whole. "T12:00" has nothing before the "T", which gives an empty day,
// yet the schedule is still inserted.
TEST_F(QMPromptScheduleTest, stored_day_is_the_service_text_cut_before_its_time)
{
    const struct {
        const char* serviceDate;
        const char* stored;
    } cases[] = { { "2023-05-07T00:00:00.000Z", "2023-05-07" }, { "2023-05-07", "2023-05-07" }, { "T12:00", "" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serviceDate);
        QMPromptSchedule* schedule = QMPromptSchedule::insertSchedule(
            scheduleRecord("s", QString::fromUtf8(c.serviceDate), promptMap("p", QStringLiteral("Write"))), context());
        ASSERT_NE(schedule, nullptr);
        EXPECT_EQ(schedule->date(), QString::fromUtf8(c.stored));
    }
}

TEST_F(QMPromptScheduleTest, insert_links_the_stored_prompt_or_makes_one_or_none)
{
    // Stored without content on purpose, so that the check below can tell whether the insert wrote
    // "new text" into it.
    QMPrompt* stored = QMPrompt::insertInManagedObjectContext(&context());
    stored->setId(QStringLiteral("known"));

    QMPromptSchedule* linked = QMPromptSchedule::insertSchedule(
        scheduleRecord("s1", QStringLiteral("2023-05-01"), promptMap("known", QStringLiteral("new text"))), context());
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->prompt(), stored);
    EXPECT_TRUE(stored->content().isNull()) << "an insert does not refresh a stored prompt";

    QMPromptSchedule* fresh = QMPromptSchedule::insertSchedule(
        scheduleRecord("s2", QStringLiteral("2023-05-02"), promptMap("other", QStringLiteral("Write"))), context());
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(fresh->prompt(), nullptr);
    EXPECT_EQ(fresh->prompt()->id(), QStringLiteral("other"));
    EXPECT_EQ(fresh->prompt()->content(), QStringLiteral("Write"));
    EXPECT_EQ(fresh->id(), QStringLiteral("s2"));

    // A prompt without content does not prevent the schedule from being inserted. The schedule
    // simply has no prompt, and no QMPrompt with that id is left in the context.
    QMPromptSchedule* bare = QMPromptSchedule::insertSchedule(
        scheduleRecord("s3", QStringLiteral("2023-05-03"), promptMap("silent", std::nullopt)), context());
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->prompt(), nullptr);
    EXPECT_EQ(QMPrompt::existingPromptWithId(QStringLiteral("silent"), context()), nullptr);

    // With neither a date nor a prompt there is nothing to schedule, and the result is null;
    // callers must allow for that.
    EXPECT_EQ(QMPromptSchedule::insertSchedule(scheduleRecord("s4", std::nullopt, std::nullopt), context()), nullptr);
}

TEST_F(QMPromptScheduleTest, update_without_a_prompt_changes_nothing)
{
    QMPromptSchedule* schedule = scheduled(QStringLiteral("2023-05-01"), QStringLiteral("p"));
    // Saved first, so that hasChanges() below speaks only of what update did.
    QMTestStore::save(context());
    // The record carries a new date, but without a prompt even the date is left alone: an update
    // is applied as a whole or not at all.
    schedule->update(scheduleRecord("s", QStringLiteral("2023-06-01T00:00:00Z"), std::nullopt));
    EXPECT_EQ(schedule->date(), QStringLiteral("2023-05-01"));
    EXPECT_FALSE(context().hasChanges());

    // The id in the record is ignored; date and prompt are replaced, and a prompt not yet stored
    // is created.
    schedule->update(
        scheduleRecord("other-id", QStringLiteral("2023-06-01T00:00:00Z"), promptMap("q", QStringLiteral("New"))));
    EXPECT_EQ(schedule->date(), QStringLiteral("2023-06-01"));
    ASSERT_NE(schedule->prompt(), nullptr);
    EXPECT_EQ(schedule->prompt()->id(), QStringLiteral("q"));
    EXPECT_EQ(schedule->id(), QStringLiteral("schedule-2023-05-01")) << "the id is kept";
    EXPECT_FALSE(context().hasChanges()) << "update saves";
}

// The window is half open, from midnight of the scheduled day up to but not including midnight ten
// days later. For 2023-05-07 the last second that counts is 23:59:59 on 16 May, and 00:00 on 17
// May is already too late.
TEST_F(QMPromptScheduleTest, an_entry_answers_within_the_scheduled_day_and_the_nine_after)
{
    const QDateTime midnight = *QMPromptDay::date(QStringLiteral("2023-05-07"));
    const struct {
        const char* name;
        QDateTime created;
        bool inTrash;
        bool answers;
    } cases[] = {
        { "at 00:00 of the day", midnight, false, true },
        { "late on the ninth day after", midnight.addDays(10).addSecs(-1), false, true },
        { "exactly ten days after midnight", midnight.addDays(10), false, false },
        { "the day before", midnight.addSecs(-1), false, false },
        { "in the Trash", midnight.addSecs(3600), true, false },
    };
    QMJournal* trash = QMJournal::trashJournalInContext(context());
    ASSERT_NE(trash, nullptr);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier rows stay in the store, so each row needs its own identifier, "prompt-1" to
        // "prompt-5". With a shared one, the first row's entry would answer the later schedules
        // too.
        const QString promptID = QStringLiteral("prompt-%1").arg(++n);
        QMPromptSchedule* schedule = scheduled(QStringLiteral("2023-05-07"), promptID);
        EXPECT_FALSE(schedule->promptHasBeenAnswered());
        entry(promptID, c.created, c.inTrash ? trash : nullptr);
        QMTestStore::save(context());
        EXPECT_EQ(schedule->promptHasBeenAnswered(), c.answers);
        // Counting by identifier does not look at the Trash or the window.
        EXPECT_EQ(QMPrompt::countOfEntriesWithPromptID(promptID, context()), 1);
    }
}

// The clock is passed in as a fixed moment, which keeps the result independent of the day the test
// runs.
TEST_F(QMPromptScheduleTest, today_and_recent_schedules_are_found_by_day)
{
    const QDateTime now(QDate(2024, 3, 10), QTime(15, 30));
    QMPromptSchedule* today = scheduled(QStringLiteral("2024-03-10"), QStringLiteral("a"));
    QMPromptSchedule* threeDaysAgo = scheduled(QStringLiteral("2024-03-07"), QStringLiteral("b"));
    // Nineteen days before now, and so outside the seven asked for below.
    scheduled(QStringLiteral("2024-02-20"), QStringLiteral("c"));
    QMTestStore::save(context());

    // Newest first, with today included. A count of 0 gives an empty list, without even today's
    // schedule.
    EXPECT_EQ(QMPromptSchedule::recentSchedules(7, context(), now), (QList<QMPromptSchedule*> { today, threeDaysAgo }));
    EXPECT_TRUE(QMPromptSchedule::recentSchedules(0, context(), now).isEmpty());
    // The time of day plays no part: 15:30 on 10 March finds the schedule stored as "2024-03-10".
    EXPECT_EQ(QMPrompt::promptForDate(now, context()), today->prompt());
    EXPECT_EQ(QMPrompt::dateStringsForPrompt(*threeDaysAgo->prompt()), QStringList { QStringLiteral("2024-03-07") });

    // Whichever prompt is asked, the answer is about today's schedule.
    EXPECT_FALSE(threeDaysAgo->prompt()->hasBeenAnswered(now));
    // The entry answers prompt "a", yet the question below is put to prompt "b". It turns true
    // because the call looks up the schedule for the given day and ignores which prompt it was
    // called on.
    entry(QStringLiteral("a"), now);
    QMTestStore::save(context());
    EXPECT_TRUE(threeDaysAgo->prompt()->hasBeenAnswered(now));
    // Twenty days back is 19 February, one day before the oldest schedule.
    EXPECT_FALSE(threeDaysAgo->prompt()->hasBeenAnswered(now.addDays(-20))) << "no schedule that day";
}

TEST_F(QMPromptScheduleTest, unique_prompts_lists_each_answered_prompt_once_on_the_main_queue)
{
    // Turns the callback into a return value and checks its timing on the way: nothing may have
    // arrived when uniquePrompts returns, and the list must then come through the main queue. If
    // it does not come, the empty list returned lets the test go on to report its other checks.
    const auto collect = [this] {
        std::optional<QList<QMPrompt*>> listed;
        QMPrompt::uniquePrompts(context(), [&](QList<QMPrompt*> prompts) {
            EXPECT_TRUE(platform::DispatchQueue::isMainThread());
            listed = prompts;
        });
        EXPECT_FALSE(listed.has_value()) << "answered later, not from inside the call";
        EXPECT_TRUE(platform::runMainQueueUntil([&] { return listed.has_value(); }, std::chrono::seconds(20)));
        return listed.value_or(QList<QMPrompt*> {});
    };
    // With no entries at all the callback still comes, with an empty list.
    EXPECT_TRUE(collect().isEmpty());

    QMPromptSchedule* schedule = scheduled(QStringLiteral("2023-05-07"), QStringLiteral("shared"));
    QMJournal* trash = QMJournal::trashJournalInContext(context());
    // Two entries share one prompt, one of them in the Trash, and a third has no prompt id.
    // Together they must yield the single prompt "shared", neither twice nor with a null beside
    // it.
    entry(QStringLiteral("shared"), QDateTime::currentDateTime());
    entry(QStringLiteral("shared"), QDateTime::currentDateTime(), trash);
    entry(QString(), QDateTime::currentDateTime());
    QMTestStore::save(context());
    EXPECT_EQ(collect(), QList<QMPrompt*> { schedule->prompt() });
}
