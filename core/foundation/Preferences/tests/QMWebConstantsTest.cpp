// The account home address: the public site's root.

#include "core/foundation/Preferences/QMWebBaseURLs.h"
#include "core/foundation/Preferences/QMWebBaseURLs.h"

#include <gtest/gtest.h>

#include <future>

TEST(QMWebConstants, account_home_is_the_production_root_without_a_path)
{
    const QUrl& home = QMWebConstants::accountHomeURL();
    EXPECT_EQ(home, QMWebBaseURLs::productionURL());
    EXPECT_EQ(home.scheme(), QStringLiteral("https"));
    EXPECT_TRUE(home.path().isEmpty()) << home.toString().toStdString();
    // Checked on the text as well, since that is what pages are appended to.
    EXPECT_FALSE(home.toString().endsWith(QLatin1Char('/')));
}

TEST(QMWebConstants, every_reader_gets_one_value)
{
    // std::launch::async forces a second thread, so the first use may happen on both at once.
    // Pointers are compared, so an equal copy would not pass.
    auto other = std::async(std::launch::async, [] { return &QMWebConstants::accountHomeURL(); });
    EXPECT_EQ(&QMWebConstants::accountHomeURL(), other.get());
}
