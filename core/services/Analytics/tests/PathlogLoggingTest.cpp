// Analytics logging reaches only the installed delegate, and the device facts have their expected
// shapes.
#include "core/services/Analytics/Pathlog/PathlogDeviceInformation.h"
#include "core/services/Analytics/tests/PathlogTestSupport.h"

#include <gtest/gtest.h>

TEST(PathlogLogging, messages_reach_the_installed_delegate_only)
{
    // The delegate is shared by the whole process, so the one in place is kept here and put back
    // at the end of the test, where other tests may rely on it.
    const auto saved = PathlogLogging::delegate();
    PathlogLogging::setDelegate(nullptr);
    PathlogLogError("dropped %@", QStringLiteral("x"));
    PathlogLogWarn(QStringLiteral("dropped"));
    {
        // Made after the delegate was cleared, so it starts empty and proves that the two messages
        // above were dropped and not held back for the next delegate. At the closing brace it puts
        // the null delegate back.
        PathlogLogCapture log;
        EXPECT_TRUE(log->lines().isEmpty());
        PathlogLogWarn(QStringLiteral("x"));
        // Each %@ takes the next argument in turn, here 3 and then 4. The verbose line below has a
        // percent sign and no arguments and must come through unchanged.
        PathlogLogError("count %@ of %@", QStringLiteral("3"), QStringLiteral("4"));
        PathlogLogVerbose("100% plain");
        EXPECT_EQ(log->lines(),
            (QStringList {
                QStringLiteral("W: x"), QStringLiteral("E: count 3 of 4"), QStringLiteral("V: 100% plain") }));
    }
    PathlogLogging::setDelegate(saved);
    EXPECT_EQ(DefaultPathlogLogging::lineFor('W', QStringLiteral("x")), QStringLiteral("Pathlog <W>: x"));
}

TEST(PathlogDeviceInformation, shapes_of_the_facts)
{
    const struct {
        const char* dotted;
        const char* three;
    } versions[]
        = { { "12.8", "12.8.0" }, { "13", "13.0.0" }, { "1.2.3.4", "1.2.3" }, { "", "0.0.0" }, { "sid", "0.0.0" } };
    for (const auto& v : versions)
        EXPECT_EQ(
            PathlogDeviceInformation::threePartVersion(QString::fromLatin1(v.dotted)), QString::fromLatin1(v.three));
    // The suffix decides and not the number: 2.3.0 with "-beta.1" is Beta, while plain 2.3.0 below
    // is Production.
    EXPECT_EQ(
        PathlogDeviceInformation::buildConfigurationForVersion(QStringLiteral("2.3.0-beta.1")), QStringLiteral("Beta"));
    EXPECT_EQ(
        PathlogDeviceInformation::buildConfigurationForVersion(QStringLiteral("2.3.0")), QStringLiteral("Production"));

    PathlogDeviceInformation info;
    EXPECT_EQ(info.os(), QStringLiteral("Linux"));
    EXPECT_FALSE(info.isOnline());
    EXPECT_FALSE(info.isVoiceOverEnabled());
    EXPECT_FALSE(info.brand().isEmpty());
    // Two dots mean three parts, whatever version the machine running the test reports.
    EXPECT_EQ(info.version().count(QLatin1Char('.')), 2);
    EXPECT_GE(info.displayWidth(), 0);
    info.setIsOnline(true);
    EXPECT_TRUE(info.isOnline());
}
