// Feature enrollments: the lookup by feature and the user's ordered list.

#include "core/entities/Users/QMFeatureEnrollment.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Users/QMUser.h"
#include "core/sync/WebRecords/Account/QMWebFeatureEnrollment.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using platform::ManagedObjectContext;

namespace {

// These tests cover how feature enrollments are found and how a user's ordered list of them is
// edited. A small helper inserts enrollments with or without a user, and the lookup by feature
// must then tell owned ones from orphans. Web records take a second route in, which finds or
// inserts by identifier and feature together. The list test chains its edits, so each expected
// order is the starting point of the next step.
QMFeatureEnrollment* enrollment(ManagedObjectContext& context, const QString& feature, QMUser* user = nullptr)
{
    QMFeatureEnrollment* e = QMFeatureEnrollment::insertInManagedObjectContext(&context);
    e->setFeature(feature);
    e->setUser(user);
    return e;
}

// Keeps the list's order, so a comparison with the result checks positions as well as membership.
QStringList featureNames(const QList<QMFeatureEnrollment*>& enrollments)
{
    QStringList names;
    for (QMFeatureEnrollment* e : enrollments)
        names.append(e->feature());
    return names;
}

} // namespace

TEST(QMFeatureEnrollment, the_lookup_answers_only_enrollments_that_belong_to_a_user)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMUser* user = QMUser::insertInManagedObjectContext(&context);
    enrollment(context, QStringLiteral("orphan"));
    QMFeatureEnrollment* owned = enrollment(context, QStringLiteral("beta"), user);
    // This ownerless enrollment shares the feature of the owned one, so a lookup by name alone
    // could return the wrong object.
    enrollment(context, QStringLiteral("beta"));
    QMTestStore::save(context);

    EXPECT_EQ(QMFeatureEnrollment::userFeatureEnrollmentForFeature(QStringLiteral("orphan"), context), nullptr);
    EXPECT_EQ(QMFeatureEnrollment::userFeatureEnrollmentForFeature(QStringLiteral("beta"), context), owned);
    EXPECT_EQ(QMFeatureEnrollment::userFeatureEnrollmentForFeature(QStringLiteral("none"), context), nullptr);

    // Two owned enrollments now match. Either is a valid answer, so callers must not rely on which
    // one they get.
    QMFeatureEnrollment* second = enrollment(context, QStringLiteral("beta"), user);
    QMFeatureEnrollment* either = QMFeatureEnrollment::userFeatureEnrollmentForFeature(QStringLiteral("beta"), context);
    EXPECT_TRUE(either == owned || either == second);
}

TEST(QMFeatureEnrollment, web_records_find_or_insert_by_identifier_and_feature)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    const QMWebFeatureEnrollment record
        = QMWebFeatureEnrollment::fromJSON(nlohmann::json::parse(R"({"id": 7, "feature": "f", "isActive": true})"));
    QMFeatureEnrollment* first = record.updateOrInsertEnrollmentInContext(context);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->enrollmentIDValue(), 7);
    EXPECT_TRUE(first->isActiveValue());
    EXPECT_EQ(record.updateOrInsertEnrollmentInContext(context), first);

    // The identifier stays 7 and only the feature changes, which must be enough to miss the first
    // object.
    QMWebFeatureEnrollment otherFeature = record;
    otherFeature.feature = QStringLiteral("g");
    EXPECT_NE(otherFeature.updateOrInsertEnrollmentInContext(context), first);

    // Reading these never reports an error: a missing or mistyped key, or even an array, gives a
    // record without a usable identifier or feature. The refusal comes later, when the record is
    // to be stored.
    for (const char* json : { R"({"feature": "f"})", R"({"id": 7})", R"({"id": "7", "feature": "f"})", "[]" }) {
        const QMWebFeatureEnrollment incomplete = QMWebFeatureEnrollment::fromJSON(nlohmann::json::parse(json));
        EXPECT_EQ(incomplete.updateOrInsertEnrollmentInContext(context), nullptr) << json;
    }
}

TEST(QMFeatureEnrollment, the_users_ordered_list_takes_batch_edits_by_position)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMUser* user = QMUser::insertInManagedObjectContext(&context);
    QMFeatureEnrollment* a = enrollment(context, QStringLiteral("a"));
    QMFeatureEnrollment* b = enrollment(context, QStringLiteral("b"));
    QMFeatureEnrollment* c = enrollment(context, QStringLiteral("c"));
    QMFeatureEnrollment* d = enrollment(context, QStringLiteral("d"));
    user->setFeatureEnrollments({ a, b });

    // The indexes are positions in the finished list. From a, b, putting c at 0 gives c, a, b, and
    // putting d at 2 then gives c, a, d, b.
    user->insertFeatureEnrollmentsAtIndexes({ c, d }, { 0, 2 });
    EXPECT_EQ(featureNames(user->featureEnrollments()), (QStringList { "c", "a", "d", "b" }));
    EXPECT_EQ(d->user(), user);

    // This swaps a and b. Done one at a time, b would briefly stand at both 1 and 3, yet each must
    // end up in the list once.
    user->replaceFeatureEnrollmentsAtIndexes({ 1, 3 }, { b, a });
    EXPECT_EQ(featureNames(user->featureEnrollments()), (QStringList { "c", "b", "d", "a" }));

    // Both positions refer to the list before the removal, so c and d go. Removing 0 first and
    // then 2 from the shortened list would take a instead of d.
    user->removeFeatureEnrollmentsAtIndexes({ 0, 2 });
    EXPECT_EQ(featureNames(user->featureEnrollments()), (QStringList { "b", "a" }));
    EXPECT_EQ(c->user(), nullptr);

    // Indexes out of range or out of order change nothing.
    user->removeFeatureEnrollmentsAtIndexes({ 2 });
    // Both indexes are in range here, but they descend.
    user->removeFeatureEnrollmentsAtIndexes({ 1, 0 });
    user->insertFeatureEnrollmentsAtIndexes({ c }, { 5 });
    // One index for two objects does not match either, and nothing is replaced.
    user->replaceFeatureEnrollmentsAtIndexes({ 0 }, { c, d });
    EXPECT_EQ(featureNames(user->featureEnrollments()), (QStringList { "b", "a" }));

    // Saving and refreshing before the last read checks that the order outlasts the edits in
    // memory.
    QMTestStore::save(context);
    context.refreshObject(user, false);
    EXPECT_EQ(featureNames(user->featureEnrollments()), (QStringList { "b", "a" }));
}
