// The reply cap is a core preference defaulting to 64 MiB, also before preferences are installed.
#include "core/model/HTTP/QMReplyGuard.h"
#include "core/model/HTTP/tests/ScopedReplyCap.h"

#include <gtest/gtest.h>

// These tests pin down where the limit on in-memory replies comes from: the shared preferences if
// there are any, and 64 MiB if there are none or the stored value is zero or negative. Stored
// values are installed through a ScopedReplyCap, which must stay alive while the limit is read.
TEST(QMReplyLimits, the_cap_is_a_core_preference_with_a_default_of_64_MiB)
{
    constexpr qint64 defaultCap = 64 * 1024 * 1024;
    {
        QMResult<std::shared_ptr<QMPrefs>> fresh = QMPrefs::createForTesting();
        ASSERT_TRUE(fresh.ok());
        EXPECT_EQ(fresh.value()->maximumInMemoryReplyBytes(), defaultCap) << "the registered default";
        EXPECT_EQ(fresh.value()->rawDefaultsKeyForKey(QStringLiteral("maximumInMemoryReplyBytes")),
            QStringLiteral("QMMaximumInMemoryReplyBytes"));
    }
    const struct {
        qint64 stored;
        qint64 cap;
    } cases[] = {
        { 1000, 1000 },
        { 512LL * 1024 * 1024, 512LL * 1024 * 1024 },
        { 0, defaultCap },
        { -5, defaultCap },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        testsupport::ScopedReplyCap scopedCap(c.stored);
        EXPECT_EQ(QMReplyLimits::maximumInMemoryReplyBytes(), c.cap);
        // The limits take the cap from the preferences shared at this moment; only the deadline is
        // passed in.
        const QMReplyLimits limits = QMReplyLimits::inMemory(std::chrono::seconds(7));
        EXPECT_EQ(limits.maximumBodyBytes, c.cap);
        EXPECT_EQ(limits.deadline, std::chrono::seconds(7));
        EXPECT_EQ(limits.idleTimeout.count(), 0);
    }
}

TEST(QMReplyLimits, before_any_preferences_are_installed_the_default_cap_holds)
{
    QMPrefs* previous = QMPrefs::sharedPrefs();
    QMPrefs::setSharedPrefs(nullptr);
    // Kept in a local so that the check can wait until shared preferences have been set again.
    const qint64 cap = QMReplyLimits::maximumInMemoryReplyBytes();
    QMPrefs::setSharedPrefs(
        previous ? std::static_pointer_cast<QMPrefs>(previous->shared_from_this()) : std::shared_ptr<QMPrefs>());
    EXPECT_EQ(cap, 64 * 1024 * 1024);
}
