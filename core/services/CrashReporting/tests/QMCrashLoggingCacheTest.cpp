// The crash-logging cache: empty reads, per-field setters, foreign stored values, provider answers,
// release names and tracing rules.
#include "core/services/CrashReporting/QMCrashLoggingCache.h"
#include "core/model/ClientConfiguration/QMClientConfiguration.h"
#include "core/services/CrashReporting/QMCrashLoggingDataProvider.h"
#include "core/foundation/BuildAndDevice/QMProductInfo.h"

#include "platform/defaults/UserDefaults.h"
#include "platform/foundation/Archives/PropertyList.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTimeZone>

using platform::PropertyList;
using platform::UserDefaults;
using User = QMCrashLoggingCache::User;

namespace {

class QMCrashLoggingCacheTest : public ::testing::Test {
protected:
    void SetUp() override { QMCrashLoggingCache::discardUserCache(); }
    void TearDown() override { QMCrashLoggingCache::discardUserCache(); }

    static QVariantMap storedDictionary()
    {
        const QByteArray data = UserDefaults::standard().dataForKey(QMCrashLoggingCacheKey);
        EXPECT_EQ(PropertyList::formatOf(data), platform::PropertyListFormat::Binary);
        return PropertyList::read(data).valueOr({}).toMap();
    }
};

QByteArray plist(const QVariant& value)
{
    return PropertyList::write(value, platform::PropertyListFormat::Binary).valueOr({});
}

} // namespace

TEST_F(QMCrashLoggingCacheTest, nothing_cached_reads_as_no_user_and_opted_out)
{
    EXPECT_EQ(QMCrashLoggingCache::loadUser(), std::nullopt);
    EXPECT_EQ(QMCrashLoggingCache::email(), std::nullopt);
    EXPECT_EQ(QMCrashLoggingCache::userID(), std::nullopt);
    EXPECT_TRUE(QMCrashLoggingCache::didOptOut());
}

TEST_F(QMCrashLoggingCacheTest, each_setter_loads_replaces_and_saves_one_field)
{
    QMCrashLoggingCache::setEmail(QStringLiteral("a@example.com"));
    EXPECT_EQ(storedDictionary(), (QVariantMap { { QStringLiteral("email"), QStringLiteral("a@example.com") } }));
    EXPECT_TRUE(QMCrashLoggingCache::didOptOut()) << "a record without a choice is opted out";

    QMCrashLoggingCache::setUserID(QStringLiteral("u-1"));
    QMCrashLoggingCache::setDidOptOut(false);
    EXPECT_EQ(storedDictionary(),
        (QVariantMap { { QStringLiteral("email"), QStringLiteral("a@example.com") },
            { QStringLiteral("userID"), QStringLiteral("u-1") }, { QStringLiteral("didOptOut"), false } }));
    EXPECT_FALSE(QMCrashLoggingCache::didOptOut());

    QMCrashLoggingCache::setEmail(std::nullopt);
    QMCrashLoggingCache::setDidOptOut(true);
    EXPECT_EQ(QMCrashLoggingCache::loadUser(), (User { QStringLiteral("u-1"), std::nullopt, true }));
    EXPECT_TRUE(QMCrashLoggingCache::didOptOut());

    QMCrashLoggingCache::cacheUserDetails(QStringLiteral("b@example.com"), QStringLiteral("u-2"));
    EXPECT_EQ(QMCrashLoggingCache::loadUser(), (User { QStringLiteral("u-2"), QStringLiteral("b@example.com"), true }));

    QMCrashLoggingCache::discardUserCache();
    EXPECT_FALSE(UserDefaults::standard().objectForKey(QMCrashLoggingCacheKey).isValid());
    EXPECT_EQ(QMCrashLoggingCache::loadUser(), std::nullopt);
}

TEST_F(QMCrashLoggingCacheTest, a_stored_value_that_is_not_a_user_record_counts_as_none)
{
    const QVariant cases[] = {
        QStringLiteral("not data"),
        QByteArray("not a property list"),
        plist(QVariantList { QStringLiteral("email") }),
        plist(QVariantMap { { QStringLiteral("email"), 42 } }),
        plist(QVariantMap { { QStringLiteral("didOptOut"), QStringLiteral("no") } }),
    };
    for (const QVariant& stored : cases) {
        UserDefaults::standard().setObjectForKey(stored, QMCrashLoggingCacheKey);
        EXPECT_EQ(QMCrashLoggingCache::loadUser(), std::nullopt) << qPrintable(stored.toString());
        EXPECT_TRUE(QMCrashLoggingCache::didOptOut());
        const QMCrashLoggingDataProvider provider;
        EXPECT_TRUE(provider.userDidOptOut());
        EXPECT_EQ(provider.crashReportUser(), std::nullopt);
        EXPECT_FALSE(provider.shouldEnableAutomaticSessionTracking());
    }
    // An extra unknown key does not spoil the record.
    UserDefaults::standard().setObjectForKey(
        plist(QVariantMap { { QStringLiteral("email"), QStringLiteral("x@y") }, { QStringLiteral("other"), 1 } }),
        QMCrashLoggingCacheKey);
    EXPECT_EQ(QMCrashLoggingCache::email(), QStringLiteral("x@y"));
}

TEST_F(QMCrashLoggingCacheTest, provider_answers_follow_the_cached_record)
{
    const struct {
        const char* label;
        std::optional<User> cached;
        bool optedOut;
        std::optional<PathlogUser> user;
        bool sessionTracking;
    } cases[] = {
        { "nothing cached", std::nullopt, true, std::nullopt, false },
        { "opted in", User { QStringLiteral("u1"), QStringLiteral("e@x"), false }, false,
            PathlogUser { QStringLiteral("u1"), QStringLiteral("e@x"), QStringLiteral("e@x") }, true },
        { "opted out", User { QStringLiteral("u1"), QStringLiteral("e@x"), true }, true,
            PathlogUser { QStringLiteral("u1"), QStringLiteral("e@x"), QStringLiteral("e@x") }, false },
        { "no choice recorded", User { QStringLiteral("u1"), std::nullopt, std::nullopt }, true,
            PathlogUser { QStringLiteral("u1"), std::nullopt, std::nullopt }, false },
    };
    for (const auto& c : cases) {
        QMCrashLoggingCache::discardUserCache();
        if (c.cached)
            QMCrashLoggingCache::saveUser(*c.cached);
        const QMCrashLoggingDataProvider provider;
        EXPECT_EQ(provider.userDidOptOut(), c.optedOut) << c.label;
        EXPECT_EQ(provider.crashReportUser(), c.user) << c.label;
        EXPECT_EQ(provider.shouldEnableAutomaticSessionTracking(), c.sessionTracking) << c.label;
        EXPECT_EQ(provider.environmentName(), QStringLiteral("release"));
        EXPECT_TRUE(provider.additionalUserData().isEmpty());
    }
}

TEST_F(QMCrashLoggingCacheTest, release_name_joins_identifier_version_and_build)
{
    const QString version = QMProductVersion();
    const QString build = QMProductBuildNumber();
    QMSetProductVersion(QStringLiteral("7.1"));
    QMSetProductBuildNumber(QStringLiteral("1042"));
    EXPECT_EQ(QMCrashLoggingDataProvider().releaseName(), QMProductBundleIdentifier() + QStringLiteral("@7.1+1042"));
    QMSetProductVersion(version);
    QMSetProductBuildNumber(build);
}

TEST(QMCrashLoggingPerformanceTracking, tracing_needs_an_opted_in_user_and_the_profiling_feature)
{
    const QDateTime activation(QDate(2024, 6, 1), QTime(12, 0), QTimeZone::utc());
    const QMClientConfiguration featureOn
        = QMClientConfiguration::decode(R"({"features":[{"id":"faultline_profiling","date":"2024-06-01T12:00:00Z"}]})")
              .valueOr({});
    const User optedIn { QStringLiteral("u"), QStringLiteral("e"), false };
    const User optedOut { QStringLiteral("u"), QStringLiteral("e"), true };
    const struct {
        const char* label;
        std::optional<User> user;
        std::optional<QMClientConfiguration> configuration;
        QDateTime now;
        bool enabled;
    } cases[] = {
        { "opted in, feature active", optedIn, featureOn, activation.addSecs(1), true },
        { "opted in, feature date is now", optedIn, featureOn, activation, false },
        { "opted in, feature in the future", optedIn, featureOn, activation.addSecs(-3600), false },
        { "opted in, no configuration", optedIn, std::nullopt, activation.addSecs(1), false },
        { "opted in, other features only", optedIn,
            QMClientConfiguration::decode(
                R"({"features":[{"id":"create_shared_journal","date":"2020-01-01T00:00:00Z"}]})")
                .valueOr({}),
            activation.addSecs(1), false },
        { "opted out, feature active", optedOut, featureOn, activation.addSecs(1), false },
        { "nothing cached, feature active", std::nullopt, featureOn, activation.addSecs(1), false },
    };
    for (const auto& c : cases) {
        const PerformanceTracking tracking
            = QMCrashLoggingDataProvider::performanceTrackingFor(c.user, c.configuration, c.now);
        ASSERT_EQ(tracking.isEnabled(), c.enabled) << c.label;
        if (!tracking.isEnabled())
            continue;
        const PerformanceTracking::Configuration& configuration = *tracking.configuration;
        ASSERT_TRUE(configuration.sampler);
        EXPECT_DOUBLE_EQ(configuration.sampler(), 0.005);
        EXPECT_FALSE(configuration.trackCoreData);
        EXPECT_TRUE(configuration.trackFileIO);
        EXPECT_FALSE(configuration.trackNetwork);
        EXPECT_TRUE(configuration.trackUserInteraction);
        EXPECT_TRUE(configuration.trackViewControllers);
        EXPECT_DOUBLE_EQ(configuration.profilingRate, 0.5);
    }
}

TEST_F(QMCrashLoggingCacheTest, provider_fixes_tracing_from_the_stored_configuration_at_creation)
{
    QMCrashLoggingCache::saveUser(User { QStringLiteral("u"), QStringLiteral("e"), false });
    ASSERT_TRUE(
        QMClientConfiguration::save(R"({"features":[{"id":"faultline_profiling","date":"2999-01-01T00:00:00Z"}]})")
            .ok());
    const QMCrashLoggingDataProvider early;
    EXPECT_FALSE(early.performanceTracking().isEnabled());

    ASSERT_TRUE(
        QMClientConfiguration::save(R"({"features":[{"id":"faultline_profiling","date":"2000-01-01T00:00:00Z"}]})")
            .ok());
    EXPECT_FALSE(early.performanceTracking().isEnabled()) << "fixed for the life of the provider";
    EXPECT_TRUE(QMCrashLoggingDataProvider().performanceTracking().isEnabled());

    QFile::remove(QMClientConfiguration::documentPath());
    QMClientConfiguration::discardLoadedCopy();
}
