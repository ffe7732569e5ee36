// The current-user lookup: its per-context cache, the process-wide user
// identifier, and when a cached user or a cached "no user" stops counting.

#include "core/entities/Users/QMUser.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Users/QMUserIdentifierCache.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/history/HistoryConstants.h"
#include "platform/objectstore/store/BatchRequests.h"

#include <gtest/gtest.h>

using platform::ManagedObjectContext;

namespace {

class QMUserCache : public ::testing::Test {
protected:
    // The identifier lives in a process-wide singleton, so it is cleared before and after each
    // test; otherwise the result would depend on which test ran earlier.
    void SetUp() override { QMUserIdentifierCache::shared().setCurrentUserID(std::nullopt); }
    void TearDown() override { QMUserIdentifierCache::shared().setCurrentUserID(std::nullopt); }

    // The user is inserted and saved without a lookup, so each test decides for itself when the
    // caches are filled.
    QMUser* savedUser(const QString& userID)
    {
        QMUser* user = QMUser::insertInManagedObjectContext(&store.mainContext());
        user->setUserID(userID);
        QMTestStore::save(store.mainContext());
        return user;
    }

    static std::optional<QString> processUserID() { return QMUserIdentifierCache::shared().currentUserID(); }

    QMTestStore store;
};

} // namespace

TEST_F(QMUserCache, a_found_user_is_cached_and_announced_process_wide)
{
    QMUser* user = savedUser(QStringLiteral("u1"));
    ManagedObjectContext& context = store.mainContext();
    // Dropping the entry makes sure that the next call has to look the user up.
    context.userInfo().remove(QMUserDefaultCacheKey);

    EXPECT_EQ(QMUser::currentUserInContext(context), user);
    // The entry is stored as a pointer to the base class and has to be read back as that exact
    // type.
    EXPECT_EQ(context.userInfo().value(QMUserDefaultCacheKey).value<platform::ManagedObject*>(), user);
    EXPECT_EQ(processUserID(), std::optional<QString>(QStringLiteral("u1")));
}

TEST_F(QMUserCache, a_second_call_answers_the_cached_user_without_fetching)
{
    QMUser* user = savedUser(QStringLiteral("u1"));
    ManagedObjectContext& context = store.mainContext();
    ASSERT_EQ(QMUser::currentUserInContext(context), user);

    // Removed behind the context's back: only a fetch would notice.
    platform::BatchDeleteRequest request;
    // A batch delete works on the store directly and leaves the objects loaded in the context as
    // they are, so the context still holds a user that the store has lost.
    request.entityName = QMUser::entityName();
    ASSERT_TRUE(store.coordinator().executeBatchDelete(request).ok());

    EXPECT_EQ(QMUser::currentUserInContext(context), user);
    // A context that looks for the first time finds nothing.
    auto other = store.newPrivateContext();
    // This context has no entry of its own yet, so it has to fetch, which proves that the row is
    // really gone.
    other->performAndWait([&] { EXPECT_EQ(QMUser::currentUserInContext(*other), nullptr); });
}

TEST_F(QMUserCache, a_cached_user_counts_only_while_the_process_wide_identifier_agrees)
{
    QMUser* user = savedUser(QStringLiteral("u1"));
    ManagedObjectContext& context = store.mainContext();
    ASSERT_EQ(QMUser::currentUserInContext(context), user);

    platform::BatchDeleteRequest request;
    request.entityName = QMUser::entityName();
    ASSERT_TRUE(store.coordinator().executeBatchDelete(request).ok());
    // The cached pointer is still there, but the identifier no longer matches "u1", so the entry
    // may not be used. With the row deleted, the forced fetch finds nothing and the nullptr below
    // shows that it took place.
    QMUserIdentifierCache::shared().setCurrentUserID(QStringLiteral("someone-else"));

    EXPECT_EQ(QMUser::currentUserInContext(context), nullptr);
    // Finding no user is remembered too, through a marker in place of the pointer, and the
    // disagreeing identifier is cleared.
    EXPECT_TRUE(QMUser::isNoUserMarker(context.userInfo().value(QMUserDefaultCacheKey)));
    EXPECT_EQ(processUserID(), std::nullopt);
}

TEST_F(QMUserCache, after_a_reset_in_one_context_another_fetches_again_and_announces_the_user)
{
    savedUser(QStringLiteral("u1"));
    auto a = store.newPrivateContext();
    auto b = store.newPrivateContext();
    QMUser* inA = nullptr;
    a->performAndWait([&] { inA = QMUser::currentUserInContext(*a); });
    b->performAndWait([&] { ASSERT_NE(QMUser::currentUserInContext(*b), nullptr); });
    // An ASSERT inside a lambda leaves just the lambda, so the pointer is checked again out here
    // before it is dereferenced below.
    ASSERT_NE(inA, nullptr);

    // The reset clears the entry of its own context and the shared identifier. The entry in b
    // stays, but with no identifier to agree with it no longer counts, so b fetches and announces
    // "u1" again.
    a->performAndWait([&] { inA->resetUserCache(); });
    EXPECT_FALSE(a->userInfo().contains(QMUserDefaultCacheKey));
    EXPECT_EQ(processUserID(), std::nullopt);

    b->performAndWait([&] {
        QMUser* found = QMUser::currentUserInContext(*b);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->userID(), QStringLiteral("u1"));
    });
    EXPECT_EQ(processUserID(), std::optional<QString>(QStringLiteral("u1")));
}

TEST_F(QMUserCache, deleting_the_cached_user_clears_the_caches_before_the_save)
{
    QMUser* user = savedUser(QStringLiteral("u1"));
    ManagedObjectContext& context = store.mainContext();
    ASSERT_EQ(QMUser::currentUserInContext(context), user);

    // No save follows: the pending deletion alone must clear both caches, or the next lookup would
    // return a deleted object.
    context.deleteObject(user);

    EXPECT_FALSE(context.userInfo().contains(QMUserDefaultCacheKey));
    EXPECT_EQ(processUserID(), std::nullopt);
    EXPECT_EQ(QMUser::currentUserInContext(context), nullptr);
}

TEST_F(QMUserCache, inserting_a_user_resets_the_caches)
{
    ManagedObjectContext& context = store.mainContext();
    // This lookup leaves a "no user" marker behind. Together with the stale identifier set next,
    // it gives the insertion two things to clear.
    EXPECT_EQ(QMUser::currentUserInContext(context), nullptr);
    QMUserIdentifierCache::shared().setCurrentUserID(QStringLiteral("stale"));

    QMUser* user = QMUser::insertInManagedObjectContext(&context);
    user->setUserID(QStringLiteral("u2"));

    EXPECT_FALSE(context.userInfo().contains(QMUserDefaultCacheKey));
    EXPECT_EQ(processUserID(), std::nullopt);
    // The user has not been saved, so the lookup has to take pending insertions into account.
    EXPECT_EQ(QMUser::currentUserInContext(context), user);
}

TEST_F(QMUserCache, a_context_without_coordinator_answers_nothing_and_caches_nothing)
{
    QMManagedObjectContext detached(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    detached.performAndWait([&] { EXPECT_EQ(QMUser::currentUserInContext(detached), nullptr); });
    // Without a coordinator nothing can be fetched, so the empty answer says nothing about the
    // store. Storing a marker for it would present that answer as a real result.
    EXPECT_TRUE(detached.userInfo().isEmpty());
}

TEST_F(QMUserCache, a_cached_no_user_is_answered_without_fetching_until_another_context_announces_a_user)
{
    QMUser* user = savedUser(QStringLiteral("u1"));
    auto a = store.newPrivateContext();
    a->performAndWait([&] {
        // Hidden from this context's fetches by an unsaved deletion, which
        // leaves the caches alone (the user is not this context's cached one).
        platform::ManagedObject* mine = a->objectWithID(user->objectID());
        a->deleteObject(mine);
        // The pending deletion hides the user from the fetch, so this lookup stores the "no user"
        // marker.
        EXPECT_EQ(QMUser::currentUserInContext(*a), nullptr);
        a->rollback();
        // After the rollback a fetch would find the user again, so nullptr here shows that the
        // marker answered.
        EXPECT_EQ(QMUser::currentUserInContext(*a), nullptr);
    });

    // The main context finds the user and announces it.
    ASSERT_EQ(QMUser::currentUserInContext(store.mainContext()), user);
    a->performAndWait([&] {
        QMUser* found = QMUser::currentUserInContext(*a);
        ASSERT_NE(found, nullptr);
        // Each context has its own instance of the user, so object identifiers are compared
        // instead of pointers.
        EXPECT_EQ(found->objectID(), user->objectID());
    });
}

TEST_F(QMUserCache, a_user_saved_by_another_context_ends_a_cached_no_user)
{
    ManagedObjectContext& context = store.mainContext();
    auto writer = store.newPrivateContext();
    QMUser* written = nullptr;
    writer->performAndWait([&] {
        written = QMUser::insertInManagedObjectContext(writer.get());
        written->setUserID(QStringLiteral("u1"));
    });
    // Looked up between the insertion and its save: nothing yet.
    EXPECT_EQ(QMUser::currentUserInContext(context), nullptr);
    EXPECT_EQ(processUserID(), std::nullopt);

    QMTestStore::save(*writer);

    // The user is found without a reset in this context.
    QMUser* found = QMUser::currentUserInContext(context);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->userID(), QStringLiteral("u1"));
}

TEST_F(QMUserCache, another_processs_save_ends_a_cached_no_user)
{
    QMUser* user = savedUser(QStringLiteral("u1"));
    auto a = store.newPrivateContext();
    // Deletion, lookup and rollback leave a marker in this context although the user is in the
    // store.
    a->performAndWait([&] {
        a->deleteObject(a->objectWithID(user->objectID()));
        ASSERT_EQ(QMUser::currentUserInContext(*a), nullptr);
        a->rollback();
    });
    // What the store announces when another process wrote to it.
    platform::NotificationCenter::defaultCenter().post(
        platform::NSPersistentStoreRemoteChangeNotification, &store.coordinator());
    // No context of this process has announced a user since the marker was set, so finding one
    // here is due to the notification.
    a->performAndWait([&] {
        QMUser* found = QMUser::currentUserInContext(*a);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->userID(), QStringLiteral("u1"));
    });
}

TEST_F(QMUserCache, encryption_is_enabled_by_a_user_key_fingerprint)
{
    QMUser* user = QMUser::insertInManagedObjectContext(&store.mainContext());
    // A new user has no fingerprint, and encryption counts as off until one is set. Neither check
    // needs a save.
    EXPECT_FALSE(user->encryptionEnabled());
    user->setUserKeyFingerprint(QStringLiteral("ab:cd"));
    EXPECT_TRUE(user->encryptionEnabled());
}
