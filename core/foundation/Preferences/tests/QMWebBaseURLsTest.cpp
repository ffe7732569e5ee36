// The web base addresses: absolute https roots, three distinct servers, and account pages on the
// production site.
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Preferences/QMWebBaseURLs.h"
#include "core/foundation/Preferences/tests/PrefsTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Holds the accessor rather than a URL, so the address is built inside the test and the accessor
// can be called twice to compare the results.
struct BaseURLCase {
    const char* name;
    const QUrl& (*url)();
};

class QMWebBaseURLsTable : public ::testing::TestWithParam<BaseURLCase> { };

TEST_P(QMWebBaseURLsTable, is_an_absolute_https_site_root_built_once)
{
    const QUrl& url = GetParam().url();
    EXPECT_TRUE(url.isValid());
    EXPECT_FALSE(url.isRelative());
    EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    EXPECT_FALSE(url.host().isEmpty());
    // The path must be empty and not "/", because the account pages are checked as this text plus
    // "/recover" or "/signup"; a trailing slash would double it.
    EXPECT_TRUE(url.path().isEmpty()) << url.toString().toStdString();
    // Compares addresses, not values: both calls must return the same object.
    EXPECT_EQ(&url, &GetParam().url());
}

INSTANTIATE_TEST_SUITE_P(Servers, QMWebBaseURLsTable,
    ::testing::Values(BaseURLCase { "production", &QMWebBaseURLs::productionURL },
        BaseURLCase { "staging", &QMWebBaseURLs::stagingURL }, BaseURLCase { "tunnel", &QMWebBaseURLs::ngrokURL }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QMWebBaseURLs, the_three_servers_are_distinct)
{
    EXPECT_NE(QMWebBaseURLs::productionURL(), QMWebBaseURLs::stagingURL());
    EXPECT_NE(QMWebBaseURLs::productionURL(), QMWebBaseURLs::ngrokURL());
    EXPECT_NE(QMWebBaseURLs::stagingURL(), QMWebBaseURLs::ngrokURL());
}

TEST(QMWebConstants, account_pages_are_on_the_production_site)
{
    const QUrl production = QMWebBaseURLs::productionURL();
    EXPECT_EQ(QMWebConstants::accountHomeURL(), production);
    EXPECT_EQ(QMWebConstants::forgotPasswordURL().toString(), production.toString() + QStringLiteral("/recover"));
    EXPECT_EQ(QMWebConstants::createAccountURL().toString(), production.toString() + QStringLiteral("/signup"));
}

TEST(QMWebConstants, account_pages_ignore_the_server_chosen_in_the_preferences)
{
    // A unique suite name keeps the server chosen here out of the preferences of other tests.
    auto prefs = QMPrefsAbstract::createWithSuiteName<QMPrefs>(
        prefs_test::uniqueSuiteName(QStringLiteral("accountpages")), QStringLiteral("QM"));
    ASSERT_TRUE(prefs.ok());
    prefs.value()->setServerURL(QMWebBaseURLs::stagingURL());
    // Confirms first that staging was really chosen; without this, the host checks below would
    // pass even if the setter had done nothing.
    ASSERT_EQ(prefs.value()->serverURL(), QMWebBaseURLs::stagingURL());
    EXPECT_EQ(QMWebConstants::forgotPasswordURL().host(), QMWebBaseURLs::productionURL().host());
    EXPECT_EQ(QMWebConstants::createAccountURL().host(), QMWebBaseURLs::productionURL().host());
}

} // namespace
