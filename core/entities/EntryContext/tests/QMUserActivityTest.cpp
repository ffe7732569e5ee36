// Activity names and their display names, user activities made by name and
// from legacy files, their identity and JSON table.

#include "core/entities/EntryContext/QMActivityConstants.h"
#include "core/entities/EntryContext/QMUserActivity.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"

#include <gtest/gtest.h>

namespace {

TEST(QMActivityConstants, eight_names_in_order_and_stationary_for_any_other)
{
    // QStringList equality compares order as well as content, so moving a name within the list
    // fails here just as renaming one does.
    EXPECT_EQ(QMActivityConstants::activityStates(),
        (QStringList { "Stationary", "Walking", "Running", "Biking", "Eating", "Automotive", "Flying", "Train" }));
    for (const QString& name : QMActivityConstants::activityStates())
        EXPECT_EQ(QMActivityConstants::localizedActivityNameForActivity(name), name) << "the English name is its key";
    const QString stationary = QMActivityConstants::localizedActivityNameForActivity(QStringLiteral("Stationary"));
    // Matching is case-sensitive: "walking" in lower case counts as unknown and gets the
    // Stationary text, as do an empty string, a null string and an unlisted name.
    for (const QString& other : { QStringLiteral("walking"), QStringLiteral(""), QString(), QStringLiteral("Sailing") })
        EXPECT_EQ(QMActivityConstants::localizedActivityNameForActivity(other), stationary) << other.toStdString();
}

class QMUserActivityTest : public testing::Test {
protected:
    // gtest builds a new fixture for each test, so activities made in one test are not seen by the
    // next. The reference from context() is good only while this store lives.
    QMTestStore store;
    platform::ManagedObjectContext& context() { return store.mainContext(); }
};

TEST_F(QMUserActivityTest, made_by_name_with_or_without_steps)
{
    QMUserActivity* walking = QMUserActivity::userActivityWithActivityName(QStringLiteral("Walking"), context());
    ASSERT_NE(walking, nullptr);
    EXPECT_EQ(walking->managedObjectContext(), &context());
    EXPECT_EQ(walking->activityName(), QStringLiteral("Walking"));
    // Without a step argument the count stays an empty optional, which keeps "not counted" apart
    // from a count of zero.
    EXPECT_FALSE(walking->stepCount().has_value());
    QMUserActivity* counted = QMUserActivity::userActivityWithActivityName(QStringLiteral("Biking"), 1200, context());
    EXPECT_EQ(counted->stepCount(), 1200);
    // Passing nullopt explicitly must give the same result as the call without a step argument.
    QMUserActivity* none
        = QMUserActivity::userActivityWithActivityName(QStringLiteral("Biking"), std::nullopt, context());
    EXPECT_FALSE(none->stepCount().has_value());
}

TEST_F(QMUserActivityTest, identity_and_json_table)
{
    QMUserActivity* activity = QMUserActivity::userActivityWithActivityName(QStringLiteral("Train"), 30, context());
    // The identifier is derived from the owning entry, so it is null until setEntry() has run.
    EXPECT_TRUE(activity->globalIdentifier().isNull()) << "no entry";
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
    entry->setUuid(QStringLiteral("E7"));
    activity->setEntry(entry);
    // The entry's uuid plus a fixed suffix: "E7" gives "E7-activity".
    EXPECT_EQ(activity->globalIdentifier(), QStringLiteral("E7-activity"));
    const QMJSONProps props = activity->jsonProps();
    EXPECT_EQ(props.keys(), (QList<QString> { "activityName", "stepCount" }));
    EXPECT_FALSE(props.contains(QStringLiteral("ignoreStepCount")));
}

} // namespace
