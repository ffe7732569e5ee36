// Caching the reporting identity from the stored user.

#include "core/services/CrashReporting/QMCrashLoggingCache.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Users/QMUser.h"

#include <gtest/gtest.h>

// A stored user's details are cached twice and read back through loadUser, the second time after
// the email has been set to null.
TEST(QMCrashLoggingCacheUser, caches_email_user_id_and_choice_of_a_stored_user)
{
    QMCrashLoggingCache::discardUserCache();
    QMTestStore store;
    QMUser* user = QMUser::insertInManagedObjectContext(&store.mainContext());
    user->setEmail("c@example.com");
    user->setUserID("u-9");
    QMCrashLoggingCache::cacheUserDetails(*user, false);
    EXPECT_EQ(QMCrashLoggingCache::loadUser(),
        (QMCrashLoggingCache::User { QString("u-9"), QString("c@example.com"), false }));

    // A user without email clears the cached one.
    user->setEmail(QString());
    // The flag flips to true in the same call, so a cache that skipped this write would fail on
    // the email and the flag.
    QMCrashLoggingCache::cacheUserDetails(*user, true);
    EXPECT_EQ(QMCrashLoggingCache::loadUser(), (QMCrashLoggingCache::User { QString("u-9"), std::nullopt, true }));
    QMCrashLoggingCache::discardUserCache();
}
