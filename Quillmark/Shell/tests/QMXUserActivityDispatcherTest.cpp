// Activities continued in the first journal window: entry activities,
// widget and intent activities by type, the dates they carry, the steps
// that wait behind the lock, and the argument form they travel in.

#include "Quillmark/Windows/tests/FakeManagedWindows.h"

#include "Quillmark/Shell/QMXUserActivityDispatcher.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Activities/QMEntryUserActivity.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/QMWallClockDate.h"
#include "core/entities/Templates/QMTemplate.h"

#include "platform/testsupport/ProcessTimeZone.h"

#include <gtest/gtest.h>

namespace {

// Leaving info out keeps it nullopt, so the activity carries no user info at all, which is not the
// same as an empty map. The streak, record and unknown cases are dispatched that way.
platform::UserActivity makeActivity(const QString& type, std::optional<QVariantMap> info = std::nullopt)
{
    platform::UserActivity result(type);
    result.setUserInfo(std::move(info));
    return result;
}

// Every hook set here writes a line to log->calls instead of opening anything, so a test
// dispatches an activity and then reads the log to learn which steps ran and in what order.
class QMXUserActivityDispatcherTest : public ::testing::Test {
protected:
    QMXUserActivityDispatcherTest()
        : window(store.mainContext(), log)
    {
        first = QMEntry::insertInManagedObjectContext(&store.mainContext());
        first->setMarkdownText(QStringLiteral("First"));
        second = QMEntry::insertInManagedObjectContext(&store.mainContext());
        second->setMarkdownText(QStringLiteral("Second"));
        // The uuid TPL is what the template intent looks up through templateIdentifier, and the
        // title is what editEntry logs for an entry made from it.
        QMTemplate* entryTemplate = QMTemplate::insertInManagedObjectContext(&store.mainContext());
        entryTemplate->setUuid(QStringLiteral("TPL"));
        entryTemplate->setTitle(QStringLiteral("Gratitude"));
        entryTemplate->setRichTextJSON(QStringLiteral("{\"contents\":[]}"));
        // Saving here leaves the context without pending changes, so a later hasChanges() speaks
        // only of what the dispatcher did.
        QMTestStore::save(store.mainContext());

        // Unlocked, the step runs inside the call and the log is complete when dispatch returns.
        // Locked, it is only stored, and nothing is logged until a test runs it from waiting.
        environment.executeLaunchUIAction = [this](std::function<void()> step) {
            if (locked)
                waiting.push_back(std::move(step));
            else
                step();
        };
        environment.showEntriesForReading = [this](QMXManagedJournalWindow*, const QList<QMEntry*>& entries) {
            QStringList texts;
            for (QMEntry* entry : entries)
                texts.append(entry->markdownText());
            // Sorting keeps the order in which entries are handed over out of the comparison:
            // Second and First still log "read First+Second".
            texts.sort();
            log->calls.append(QStringLiteral("read ") + texts.join(QLatin1Char('+')));
        };
        // The template is looked at first, so an entry made from one logs its title, as in "edit
        // Gratitude", and others log their text, as in "edit First".
        environment.editEntry = [this](QMXManagedJournalWindow*, QMEntry* entry) {
            log->calls.append(
                QStringLiteral("edit ") + (entry->template_() ? entry->template_()->title() : entry->markdownText()));
        };
        environment.showRecentPrompts
            = [this](QMXManagedJournalWindow*) { log->calls.append(QStringLiteral("recent prompts")); };
        // With no prompt to offer, the small prompt widget case is handled but logs no step.
        environment.dailyPrompt = [] { return nullptr; };
        environment.showEntryInOwnWindow = [this](QMEntry*) { log->calls.append(QStringLiteral("entry window")); };
        // The audio pointer picks the text, so a plain "recorder" in the log also proves that the
        // recording existed before the recorder was asked for.
        environment.showAudioRecorder = [this](QMEntry*, QMAudio* audio) {
            log->calls.append(audio ? QStringLiteral("recorder") : QStringLiteral("recorder without audio"));
            return true;
        };
        environment.entryCreated
            = [this](QMEntry*, const QString& source) { log->calls.append(QStringLiteral("created ") + source); };
    }

    // The result tells only whether the activity was accepted; what it led to has to be read from
    // the log or from waiting.
    bool dispatch(const platform::UserActivity& userActivity)
    {
        return QMXUserActivityDispatcher::handleUserActivity(userActivity, &window, environment);
    }

    // Members are built in this order, and window takes both the store's context and the log, so
    // store and log must stay declared above it.
    QMTestStore store;
    std::shared_ptr<FakeWindowLog> log = std::make_shared<FakeWindowLog>();
    FakeJournalWindow window;
    QMXUserActivityDispatcher::Environment environment;
    QMEntry* first = nullptr;
    QMEntry* second = nullptr;
    // The launch hook reads this on each call through the captured fixture, so a test may set it
    // after construction.
    bool locked = false;
    std::vector<std::function<void()>> waiting;
};

TEST_F(QMXUserActivityDispatcherTest, each_activity_type_reaches_its_step)
{
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // One map serves several rows: the on this day activities keep month and day, giving 02-29,
    // while the today widget keeps the full date, giving 2024-02-29.
    const QVariantMap leapDay { { "day", 29 }, { "month", 2 }, { "year", 2024 } };
    // handled and calls are checked apart because they can disagree: an unknown template
    // identifier is handled with no calls, while a numeric identifier is not handled at all.
    struct Case {
        const char* label;
        platform::UserActivity userActivity;
        bool handled;
        QStringList calls;
    };
    // The rows share one store, so entries made by the template and record rows stay there for the
    // rows after them. The record row ends in "read " with nothing behind it because the new entry
    // has no text.
    const Case cases[] = {
        { "viewing",
            makeActivity(QMViewingEntryActivityType,
                QVariantMap { { "entryIDs", QStringList { first->uuid(), second->uuid() } } }),
            true, { "read First+Second" } },
        { "viewing info", makeActivity(QMViewingEntryInfoActivityType, QVariantMap { { "entryID", first->uuid() } }),
            true, { "read First" } },
        { "editing", makeActivity(QMEditingEntryActivityType, QVariantMap { { "entryID", second->uuid() } }), true,
            { "edit Second" } },
        { "viewing nothing that exists",
            makeActivity(QMViewingEntryActivityType, QVariantMap { { "entryIDs", QStringList { "gone" } } }), false,
            {} },
        { "on this day widget", makeActivity(QMXWidgetOnThisDayActivityType, leapDay), true, { "on this day 02-29" } },
        { "show day intent", makeActivity(QStringLiteral("ShowDayIntent"), leapDay), true, { "on this day 02-29" } },
        { "today widget", makeActivity(QMXWidgetTodayActivityType, leapDay), true, { "day 2024-02-29" } },
        { "today without a day",
            makeActivity(QMXWidgetTodayActivityType, QVariantMap { { "month", 2 }, { "year", 2024 } }), true,
            { QStringLiteral("day ") + today } },
        { "no such date",
            makeActivity(
                QStringLiteral("ShowTodayIntent"), QVariantMap { { "day", 29 }, { "month", 2 }, { "year", 2023 } }),
            true, { QStringLiteral("day ") + today } },
        { "streak", makeActivity(QMXWidgetStreakActivityType), true, { "calendar" } },
        { "large prompt widget",
            makeActivity(
                QMXWidgetDailyPromptActivityType, QVariantMap { { QMXWidgetFamilyUserInfoKey, "systemLarge" } }),
            true, { "recent prompts" } },
        { "small prompt widget without a prompt",
            makeActivity(
                QMXWidgetDailyPromptActivityType, QVariantMap { { QMXWidgetFamilyUserInfoKey, "systemSmall" } }),
            true, {} },
        { "template intent",
            makeActivity(QStringLiteral("CreateTemplateEntryIntent"), QVariantMap { { "templateIdentifier", "TPL" } }),
            true, { "created CreateTemplateEntryIntent", "edit Gratitude" } },
        { "template intent with a number",
            makeActivity(QStringLiteral("CreateTemplateEntryIntent"), QVariantMap { { "templateIdentifier", 7 } }),
            false, {} },
        { "template intent of no template",
            makeActivity(QStringLiteral("CreateTemplateEntryIntent"), QVariantMap { { "templateIdentifier", "nope" } }),
            true, {} },
        { "record intent", makeActivity(QStringLiteral("RecordIntent")), true,
            { "created RecordIntent", "recorder", "read " } },
        { "unknown", makeActivity(QStringLiteral("com.example.other")), false, {} },
    };
    for (const Case& c : cases) {
        // Without this, each row would also see the calls of the rows before it; the second would
        // start with "read First+Second".
        log->calls.clear();
        EXPECT_EQ(dispatch(c.userActivity), c.handled) << c.label;
        EXPECT_EQ(log->calls, c.calls) << c.label;
    }
}

TEST_F(QMXUserActivityDispatcherTest, the_record_intent_leaves_an_entry_with_a_saved_recording)
{
    ASSERT_TRUE(dispatch(makeActivity(QStringLiteral("RecordIntent"))));
    const QMResult<platform::FetchRequestResult> entries
        = store.mainContext().executeFetchRequest(QMEntry::fetchRequest());
    ASSERT_TRUE(entries);
    // The fixture's First and Second plus the one entry the intent made.
    ASSERT_EQ(entries->objects.size(), 3);
    // The attachments of all three entries are added up. The fixture gives its two none, so a sum
    // of 1 belongs to the new entry.
    int withAudio = 0;
    for (platform::ManagedObject* object : entries->objects)
        withAudio += dynamic_cast<QMEntry*>(object)->attachments().size();
    EXPECT_EQ(withAudio, 1);
    // The fixture saved its own entries, so a context without changes means the new entry and its
    // recording were saved too.
    EXPECT_FALSE(store.mainContext().hasChanges());
}

TEST_F(QMXUserActivityDispatcherTest, while_locked_steps_wait_for_the_unlock_but_the_calendar_switches_at_once)
{
    locked = true;
    // The answer is true although the step is only queued: it reports acceptance, not completion.
    EXPECT_TRUE(dispatch(makeActivity(QMEditingEntryActivityType, QVariantMap { { "entryID", first->uuid() } })));
    EXPECT_TRUE(dispatch(makeActivity(QMXWidgetStreakActivityType)));
    // The streak was dispatched second yet logs first, because it does not pass through
    // executeLaunchUIAction.
    EXPECT_EQ(log->calls, QStringList { QStringLiteral("calendar") });
    ASSERT_EQ(waiting.size(), 1U);
    // Plays the unlock by hand. locked is still true, so a step that went through the launch hook
    // again would be queued once more instead of logging its edit.
    waiting.front()();
    EXPECT_EQ(log->calls, (QStringList { QStringLiteral("calendar"), QStringLiteral("edit First") }));
}

TEST_F(QMXUserActivityDispatcherTest, day_dates_are_midnight_of_the_day_given)
{
    // The year is a qint64 while day and month are ints, so integers of either width have to be
    // accepted.
    const QMWallClockDate date = QMXUserActivityDispatcher::dateFromUserInfo(
        QVariantMap { { "day", 3 }, { "month", 5 }, { "year", qint64(2021) } });
    EXPECT_EQ(date.date().date(), QDate(2021, 5, 3));
    EXPECT_EQ(date.date().time(), QTime(0, 0));
    // Texts are no whole numbers.
    const QMWallClockDate fallback
        = QMXUserActivityDispatcher::dateFromUserInfo(QVariantMap { { "day", "3" }, { "month", 5 }, { "year", 2021 } });
    // One unusable field discards the whole date: month 5 and year 2021 are not kept beside a
    // substitute day.
    EXPECT_EQ(fallback.date().date(), QDate::currentDate());
}

TEST_F(QMXUserActivityDispatcherTest, a_day_whose_midnight_the_clocks_skip_starts_when_they_resume)
{
    // Santiago's clocks went from 00:00 to 01:00 on 8 September 2024.
    const testsupport::ScopedProcessTimeZone santiago("America/Santiago");
    // Has to run while the zone object is in scope. There 8 September has no 00:00, so the first
    // moment of that day is 01:00.
    const QMWallClockDate date = QMXUserActivityDispatcher::dateFromUserInfo(
        QVariantMap { { "day", 8 }, { "month", 9 }, { "year", qint64(2024) } });
    // Checked apart from the time, because treating the missing midnight as an invalid date would
    // end in the fallback to today.
    EXPECT_EQ(date.date().date(), QDate(2024, 9, 8)) << "the day asked for, not today";
    EXPECT_EQ(date.date().time(), QTime(1, 0));
}

} // namespace
