// Keeping the current user in step with the account record: the overwrite on
// sign-in and the field-by-field update in place.

#include "core/entities/Users/QMUser.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/sync/WebRecords/Account/QMWebUser.h"

#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <gtest/gtest.h>

#include <QJsonValue>

#include <functional>

using platform::ManagedObjectContext;

namespace {

// Exercises the two ways a QMWebUser record reaches the current QMUser:
// updateOrCreateCurrentUserWithWebUser, which writes the whole record and creates the user if
// needed, and updateFromWebUser, which edits an existing user. Tests of the second way first write
// and save a record through savedUser, then apply another record and inspect the return value, the
// changed keys or the context. The record built here gives the profile, key and list fields
// distinct values, so a test can alter one field and trace the change back to it.
QMWebUser fullRecord()
{
    QMWebUser record;
    record.userID = QStringLiteral("user-42");
    record.realName = QStringLiteral("Ada Lovelace");
    record.displayName = QStringLiteral("Ada");
    record.email = QStringLiteral("ada@example.org");
    record.avatarMediaID = QStringLiteral("avatar-1");
    record.profileColorName = QStringLiteral("SharedJournalColor4");
    record.initials = QStringLiteral("AL");
    record.syncUploadBaseURL = QUrl(QStringLiteral("https://upload.example.org/base"));
    record.primaryJournalID = QStringLiteral("J-1");
    // The ids are deliberately usable unsorted: { 5, 12 } holds the same members, so a test can
    // change the order and nothing else.
    record.journalOrder = QList<qint64> { 12, 5 };
    record.sharedJournalOrder = QStringList { QStringLiteral("s1") };
    record.authTypes = QStringList { QStringLiteral("Password") };
    // The record nests the fingerprint in a holder, while the user exposes it directly as
    // userKeyFingerprint.
    record.key = QMWebUser::FingerprintHolder { QStringLiteral("FF:00") };
    record.masterKeyStorageLocations = QStringList { QStringLiteral("cloud") };
    return record;
}

// A user written from `record` and saved, so it has no pending changes.
QMWebUser sparseRecord()
{
    // Only userID is set. Applying this record twice checks that a field absent from the record
    // and a value absent from the user do not count as a difference.
    QMWebUser record;
    record.userID = QStringLiteral("sparse");
    return record;
}

QMUser* savedUser(ManagedObjectContext& context, const QMWebUser& record)
{
    // A failed write is reported by the EXPECT but does not stop here; valueOr then yields null,
    // so callers assert the pointer before they use it.
    QMResult<QMUser*> user = QMUser::updateOrCreateCurrentUserWithWebUser(record, context);
    EXPECT_TRUE(user.ok());
    // Without this save the first write would still be pending, and updateFromWebUser would return
    // true even for an identical record.
    QMTestStore::save(context);
    return user.valueOr(nullptr);
}

} // namespace

TEST(QMUserWebUpdate, an_empty_list_of_the_record_is_stored_as_no_value)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMWebUser record = fullRecord();
    // These four lists are present but empty, which differs from a list the record does not carry
    // at all: a present empty list replaces what the user holds.
    record.journalOrder = QList<qint64> {};
    record.sharedJournalOrder = QStringList {};
    record.authTypes = QStringList {};
    record.masterKeyStorageLocations = QStringList {};
    QMUser* user = savedUser(context, record);
    ASSERT_NE(user, nullptr);
    // The refresh makes the reads below come from the store, so they check what was saved and not
    // what the write left in memory.
    context.refreshObject(user, false);
    for (const QString& key : { QMUserAttributes::journalOrder(), QMUserAttributes::sharedJournalOrder(),
             QMUserAttributes::authTypes(), QMUserAttributes::masterKeyStorageLocations() }) {
        // A missing value shows as an invalid QVariant. A stored empty list would be a valid one
        // and fail this check.
        EXPECT_FALSE(user->valueForKey(key).isValid()) << key.toStdString();
    }
    // A missing personal order means "no order", unlike an empty one.
    EXPECT_FALSE(user->combinedJournalOrder().has_value());
}

TEST(QMUserWebUpdate, a_failed_lookup_inserts_a_new_user_instead_of_failing)
{
    // A coordinator without stores: fetches fail, inserts still work.
    platform::PersistentStoreCoordinator coordinator(QMTestStore::model());
    QMManagedObjectContext context(platform::ManagedObjectContextConcurrencyType::MainQueue);
    context.setPersistentStoreCoordinator(&coordinator);
    // Confirms the precondition. If the fetch succeeded with no rows, the test would cover the
    // ordinary "no user yet" case instead of a failed lookup.
    ASSERT_FALSE(context.executeFetchRequest(QMUser::fetchRequest()).ok());

    QMResult<QMUser*> user = QMUser::updateOrCreateCurrentUserWithWebUser(fullRecord(), context);
    ASSERT_TRUE(user.ok()) << user.error().description().toStdString();
    // isInserted shows that the lookup error ended in a new, still unsaved object. Nothing is
    // saved here, as the coordinator has no store to write to.
    EXPECT_TRUE((*user)->isInserted());
    EXPECT_EQ((*user)->userID(), QStringLiteral("user-42"));
    EXPECT_EQ((*user)->email(), QStringLiteral("ada@example.org"));
}

TEST(QMUserWebUpdate, an_identical_record_changes_nothing)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    // The full record checks that equal values are not written again, the sparse one that absent
    // fields are not written either.
    for (const QMWebUser& record : { fullRecord(), sparseRecord() }) {
        SCOPED_TRACE(record.userID->toStdString());
        QMUser* user = savedUser(context, record);
        ASSERT_NE(user, nullptr);
        // Read back as the store gives it.
        context.refreshObject(user, false);
        // The return value and the context are checked separately, so a write that the method did
        // not report would still show up in hasChanges.
        EXPECT_FALSE(user->updateFromWebUser(record));
        EXPECT_FALSE(context.hasChanges());
        // An earlier unsaved change is still reported.
        user->setHasPendingJournalOrderChangeValue(true);
        // The record still matches, so true can only come from the flag set above: the result
        // tells whether the user has unsaved changes, not whether this call wrote something.
        EXPECT_TRUE(user->updateFromWebUser(record));
        // Both records share one context. Without the rollback the pending flag would be saved
        // along with the next record's user.
        context.rollback();
    }
}

TEST(QMUserWebUpdate, each_changed_field_is_written)
{
    // One altered field per case: label names it in failure output, change edits a copy of the
    // full record, and applied reads the result back from the user.
    struct Case {
        const char* label;
        std::function<void(QMWebUser&)> change;
        std::function<bool(QMUser*)> applied;
    };
    // Clearing and emptying displayName are separate cases because the difference must survive the
    // update: a null string reads back as null, an empty one as empty but not null. Lists behave
    // differently, as an empty list ends up as no value.
    const QList<Case> cases {
        { "userID", [](QMWebUser& r) { r.userID = "user-43"; }, [](QMUser* u) { return u->userID() == "user-43"; } },
        { "realName", [](QMWebUser& r) { r.realName = "A. King"; },
            [](QMUser* u) { return u->realName() == "A. King"; } },
        { "displayName cleared", [](QMWebUser& r) { r.displayName = QString(); },
            [](QMUser* u) { return u->displayName().isNull(); } },
        { "displayName emptied", [](QMWebUser& r) { r.displayName = QStringLiteral(""); },
            [](QMUser* u) { return !u->displayName().isNull() && u->displayName().isEmpty(); } },
        { "email", [](QMWebUser& r) { r.email = "a@b.c"; }, [](QMUser* u) { return u->email() == "a@b.c"; } },
        { "avatarMediaID", [](QMWebUser& r) { r.avatarMediaID = "m2"; },
            [](QMUser* u) { return u->avatarMediaID() == "m2"; } },
        { "profileColorName", [](QMWebUser& r) { r.profileColorName = "SharedJournalColor2"; },
            [](QMUser* u) { return u->profileColorName() == "SharedJournalColor2"; } },
        { "initials", [](QMWebUser& r) { r.initials = "AK"; }, [](QMUser* u) { return u->initials() == "AK"; } },
        { "syncUploadBaseURL", [](QMWebUser& r) { r.syncUploadBaseURL = QUrl("https://other.example.org"); },
            [](QMUser* u) { return u->syncUploadBaseURL() == QUrl("https://other.example.org"); } },
        { "primaryJournalID", [](QMWebUser& r) { r.primaryJournalID = "J-2"; },
            [](QMUser* u) { return u->primaryJournalID() == "J-2"; } },
        { "userKeyFingerprint", [](QMWebUser& r) { r.key = QMWebUser::FingerprintHolder { "AA:11" }; },
            [](QMUser* u) { return u->userKeyFingerprint() == "AA:11"; } },
        { "journalOrder",
            [](QMWebUser& r) {
                // The same two ids in swapped order, so only a comparison that respects order sees
                // a change.
                r.journalOrder = QList<qint64> { 5, 12 };
            },
            [](QMUser* u) {
                // The combined order puts the personal ids first, turned into text, and the shared
                // ids after them: 5, 12 and s1 give "5", "12", "s1".
                return u->combinedJournalOrder() == QStringList { "5", "12", "s1" };
            } },
        { "journalOrder cleared", [](QMWebUser& r) { r.journalOrder = QList<qint64> {}; },
            [](QMUser* u) { return !u->valueForKey(QMUserAttributes::journalOrder()).isValid(); } },
        { "sharedJournalOrder", [](QMWebUser& r) { r.sharedJournalOrder->append("s2"); },
            [](QMUser* u) {
                return u->sharedJournalOrder() == QStringList { "s1", "s2" };
            } },
        { "authTypes", [](QMWebUser& r) { r.authTypes = QStringList { "SIWA" }; },
            [](QMUser* u) { return u->authTypes() == QStringList { "SIWA" }; } },
        { "masterKeyStorageLocations cleared", [](QMWebUser& r) { r.masterKeyStorageLocations = QStringList {}; },
            [](QMUser* u) { return !u->valueForKey(QMUserAttributes::masterKeyStorageLocations()).isValid(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new store per case keeps the field written by one case out of the changed values of
        // the next.
        QMTestStore store;
        ManagedObjectContext& context = store.mainContext();
        QMUser* user = savedUser(context, fullRecord());
        ASSERT_NE(user, nullptr);
        context.refreshObject(user, false);
        QMWebUser record = fullRecord();
        c.change(record);

        EXPECT_TRUE(user->updateFromWebUser(record));
        EXPECT_TRUE(c.applied(user));
        // Only the changed field is written.
        EXPECT_EQ(user->changedValues().size(), 1) << QStringList(user->changedValues().keys()).join(',').toStdString();
    }
}

TEST(QMUserWebUpdate, a_stored_list_of_the_wrong_type_is_left_alone)
{
    // Each entry pairs the function that returns an attribute name with a value of the wrong shape
    // for it: texts in the list of numbers, numbers or a bool in lists of texts, and a map in
    // place of a list.
    const QList<std::pair<const QString& (*)(), QVariant>> mistyped {
        { &QMUserAttributes::journalOrder, QVariantList { QStringLiteral("twelve"), QStringLiteral("five") } },
        { &QMUserAttributes::sharedJournalOrder, QVariantList { 1, 2 } },
        { &QMUserAttributes::authTypes, QVariantMap { { QStringLiteral("Password"), true } } },
        { &QMUserAttributes::masterKeyStorageLocations, QVariantList { true } },
    };
    for (const auto& [attribute, value] : mistyped) {
        const QString& key = attribute();
        SCOPED_TRACE(key.toStdString());
        QMTestStore store;
        ManagedObjectContext& context = store.mainContext();
        QMUser* user = savedUser(context, fullRecord());
        ASSERT_NE(user, nullptr);
        // The write goes by key because the value does not fit the attribute's list type. Saving
        // and refreshing afterwards make it the stored baseline and not a pending change.
        user->setValueForKey(key, value);
        QMTestStore::save(context);
        context.refreshObject(user, false);

        // The record carries a proper list for this key, yet the update neither replaces the
        // mistyped value nor reports a change.
        EXPECT_FALSE(user->updateFromWebUser(fullRecord()));
        // Both sides are turned into JSON so that content is compared and not the exact QVariant
        // type: 1 and 2 held as int or as qint64 compare equal.
        EXPECT_EQ(QJsonValue::fromVariant(user->valueForKey(key)), QJsonValue::fromVariant(value));
    }
}

TEST(QMUserWebUpdate, the_update_in_place_leaves_feature_enrollments_alone)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMWebUser record = fullRecord();
    record.featureEnrollments
        = QList<QMWebFeatureEnrollment> { QMWebFeatureEnrollment { 1, QStringLiteral("alpha"), true, QString() } };
    QMUser* user = savedUser(context, record);
    ASSERT_NE(user, nullptr);
    // The create path does write enrollments, which gives the update below something it could
    // wrongly remove.
    ASSERT_EQ(user->featureEnrollments().size(), 1);

    // The rest of the record is unchanged, so a true result below could only come from treating
    // the absent list as a removal.
    record.featureEnrollments.reset();
    EXPECT_FALSE(user->updateFromWebUser(record));
    EXPECT_EQ(user->featureEnrollments().size(), 1);
}

TEST(QMUserWebUpdate, fields_a_reply_does_not_carry_are_left_as_stored)
{
    // A reply that carries only some fields (the journal-order reply carries
    // the orders) must not wipe the key storage locations or the profile.
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMUser* user = savedUser(context, fullRecord());
    ASSERT_NE(user, nullptr);
    context.refreshObject(user, false);

    QMWebUser partial;
    partial.userID = QStringLiteral("user-42");
    partial.journalOrder = QList<qint64> { 5, 12 };
    EXPECT_TRUE(user->updateFromWebUser(partial));
    // userID equals the stored one, so the order is the only difference. Comparing the complete
    // key list proves that no absent field was written, not even with its old value.
    EXPECT_EQ(user->changedValues().keys(), QStringList { QMUserAttributes::journalOrder() });
    EXPECT_EQ(user->masterKeyStorageLocations(), QStringList { QStringLiteral("cloud") });
    EXPECT_EQ(user->userKeyFingerprint(), QStringLiteral("FF:00"));
    EXPECT_EQ(user->email(), QStringLiteral("ada@example.org"));
    EXPECT_EQ(user->syncUploadBaseURL(), QUrl(QStringLiteral("https://upload.example.org/base")));
}
