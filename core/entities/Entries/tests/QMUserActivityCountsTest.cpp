// Counting the distinct physical-activity names in use.

#include "core/entities/Entries/tests/QMEntryQueriesTestSupport.h"

#include "core/entities/EntryContext/QMUserActivity.h"

#include <gtest/gtest.h>

using namespace entryqueries;

namespace {

// Checks how many different activity names a store reports in use, for the whole store or for one
// journal. The fixture gives each test a new store with two journals, and a helper adds activities
// to them, each on an entry of its own. A typical test adds activities, saves, and compares the
// count with a number worked out by hand from the names. GoogleTest builds the fixture anew for
// each test, so stores, journals and the day counter are not shared between tests.
class UserActivityCounts : public ::testing::Test {
protected:
    void SetUp() override
    {
        hiking = makeJournal(context(), QStringLiteral("Hiking"));
        pool = makeJournal(context(), QStringLiteral("Pool"));
    }

    platform::ManagedObjectContext& context() { return store.mainContext(); }

    // An activity named `name` (null: no name) on a new entry of `journal`,
    // or on no entry when `journal` is null.
    QMUserActivity* activity(QMJournal* journal, const QString& name)
    {
        QMUserActivity* activity = QMUserActivity::insertInManagedObjectContext(&context());
        activity->setActivityName(name);
        // `day` goes up before use, so the first entry falls on 1 May and each later one a day
        // after; a test has at most 31 entries before May runs out. An activity without a journal
        // uses up no day.
        if (journal)
            makeEntry(context(), journal, utc(2024, 5, ++day))->setUserActivity(activity);
        return activity;
    }

    QMTestStore store;
    QMJournal* hiking = nullptr;
    QMJournal* pool = nullptr;
    int day = 0;
};

TEST_F(UserActivityCounts, counts_distinct_names_of_activities_on_entries)
{
    activity(hiking, QStringLiteral("Walking"));
    activity(hiking, QStringLiteral("Walking"));
    activity(hiking, QStringLiteral("Running"));
    // Not counted: an empty name, no name, and a name on no entry.
    activity(hiking, QStringLiteral(""));
    activity(hiking, QString());
    activity(nullptr, QStringLiteral("Cycling"));
    QMTestStore::save(context());

    EXPECT_EQ(QMUserActivity::uniqueActivitiesInUse(nullptr, context()), 2);
}

TEST_F(UserActivityCounts, names_of_one_character_of_any_width_count)
{
    // U+1F3C3 takes two UTF-16 units in a QString, "é" and the space one each. The runner twice,
    // "é" and the space make 3; the empty name adds nothing.
    activity(hiking, QStringLiteral("\U0001F3C3")); // one astral character
    activity(hiking, QStringLiteral("\U0001F3C3"));
    activity(hiking, QStringLiteral("\u00e9"));
    activity(hiking, QStringLiteral(" "));
    activity(hiking, QStringLiteral(""));
    QMTestStore::save(context());

    EXPECT_EQ(QMUserActivity::uniqueActivitiesInUse(nullptr, context()), 3);
}

TEST_F(UserActivityCounts, a_journal_counts_only_the_names_used_in_it)
{
    activity(hiking, QStringLiteral("Walking"));
    activity(hiking, QStringLiteral("Running"));
    activity(pool, QStringLiteral("Swimming"));
    activity(pool, QStringLiteral("Walking"));
    activity(pool, QStringLiteral("Walking"));
    activity(pool, QStringLiteral(""));
    QMJournal* empty = makeJournal(context(), QStringLiteral("Empty"));
    QMTestStore::save(context());

    // "Walking" is used in both journals, so the counts of 2 and 2 come to 3 for the whole store,
    // not 4.
    const struct {
        const char* name;
        QMJournal* journal;
        qint64 count;
    } cases[] = {
        { "all journals", nullptr, 3 },
        { "hiking", hiking, 2 },
        { "pool", pool, 2 },
        { "a journal without activities", empty, 0 },
    };
    // The name is streamed into the failure message, as the loop would otherwise not tell which
    // case failed.
    for (const auto& c : cases)
        EXPECT_EQ(QMUserActivity::uniqueActivitiesInUse(c.journal, context()), c.count) << c.name;
}

TEST_F(UserActivityCounts, runs_on_the_queue_of_a_private_context)
{
    activity(hiking, QStringLiteral("Walking"));
    activity(pool, QStringLiteral("Rowing"));
    QMTestStore::save(context());

    std::unique_ptr<QMManagedObjectContext> background = store.newPrivateContext();
    // Called from the test thread, off the context's queue; the journal is
    // one of another context, found by its identifier.
    EXPECT_EQ(QMUserActivity::uniqueActivitiesInUse(nullptr, *background), 2);
    // Pool holds "Rowing" alone; "Walking" belongs to the other journal.
    EXPECT_EQ(QMUserActivity::uniqueActivitiesInUse(pool, *background), 1);
}

TEST_F(UserActivityCounts, an_empty_store_counts_zero)
{
    // SetUp has made the two journals, so this covers journals without entries, not a store
    // without objects.
    EXPECT_EQ(QMUserActivity::uniqueActivitiesInUse(nullptr, context()), 0);
    EXPECT_EQ(QMUserActivity::uniqueActivitiesInUse(hiking, context()), 0);
}

} // namespace
