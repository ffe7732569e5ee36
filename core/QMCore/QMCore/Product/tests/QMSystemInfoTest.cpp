/*
 * Checks the facts reported about the machine. Functions that take their source text as a
 * parameter are tested with tables, so those results do not depend on the host. Functions that
 * read the real system are checked for relations that hold on different machines, such as free
 * space not exceeding total space. The disk space failures are provoked with a path that does not
 * exist and observed through the log.
 */
#include "QMCore/Product/QMSystemInfo.h"

#include "ProductTestSupport.h"

#include <QDir>

TEST(QMSystemInfo, version_from_debian_version_or_os_release)
{
    // A debian version that starts with a number wins: "12.8" over "12". A codename such as
    // "bookworm/sid" gives way to the version ID. From that the leading digits and dots are taken,
    // so "3.19.1_alpha" becomes "3.19.1" and "rolling" gives nothing.
    const struct {
        const char* debianVersion;
        const char* versionID;
        const char* expected; // nullptr: unknown
    } cases[] = {
        { "12.8\n", "12", "12.8" },
        { "12", "12", "12" },
        { "bookworm/sid", "12", "12" },
        { "trixie/sid", "", nullptr },
        { "", "22.04", "22.04" },
        { "", "3.19.1_alpha", "3.19.1" },
        { "", "rolling", nullptr },
        { "", "", nullptr },
    };
    for (const auto& c : cases) {
        const QString version
            = QMOpSystemVersionFromSources(QString::fromLatin1(c.debianVersion), QString::fromLatin1(c.versionID));
        if (c.expected)
            EXPECT_EQ(version, QString::fromLatin1(c.expected)) << c.debianVersion << "|" << c.versionID;
        else
            EXPECT_TRUE(version.isNull()) << c.debianVersion << "|" << c.versionID;
    }
}

TEST(QMSystemInfo, numeric_version_comparison)
{
    // Runs of digits compare as numbers: 10.10 is above 10.9 although "1" sorts before "9". When
    // one text is the start of the other the longer is greater, so "14" is below "14.0" and the
    // two are not equal.
    const struct {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        { "11.0", "10.15", 1 },
        { "10.15.7", "11.0", -1 },
        { "10.10", "10.9", 1 },
        { "14", "14.0", -1 },
        { "14.2.1", "14.2.1", 0 },
        { "12.8", "12.10", -1 },
        { "1.2a", "1.2b", -1 },
        { "100", "99", 1 },
        { "", "1", -1 },
        { "2", "", 1 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QMCompareNumericStrings(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.order)
            << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign, so each row also tests the opposite order.
        EXPECT_EQ(QMCompareNumericStrings(QString::fromLatin1(c.b), QString::fromLatin1(c.a)), -c.order)
            << c.b << " vs " << c.a;
    }
}

TEST(QMSystemInfo, relations_against_this_system)
{
    // The real version of the host, which may be unknown, for example on a rolling release.
    const QString version = QMOpSystemVersion();
    if (version.isNull()) {
        // Unknown version: no relation holds.
        EXPECT_FALSE(QMOpSystemVersionEqualTo(QStringLiteral("1")));
        // Even "at least 0" is false, so code that asks for a minimum version takes the path for
        // older systems.
        EXPECT_FALSE(QMOpSystemVersionGreaterThanOrEqualTo(QStringLiteral("0")));
        EXPECT_FALSE(QMOpSystemVersionLessThanOrEqualTo(QStringLiteral("99999")));
        return;
    }
    EXPECT_TRUE(QMOpSystemVersionEqualTo(version));
    EXPECT_TRUE(QMOpSystemVersionGreaterThanOrEqualTo(version));
    EXPECT_TRUE(QMOpSystemVersionLessThanOrEqualTo(version));
    EXPECT_FALSE(QMOpSystemVersionGreaterThan(version));
    EXPECT_FALSE(QMOpSystemVersionLessThan(version));
    // The bounds are chosen far enough out to hold for any usual version number.
    EXPECT_TRUE(QMOpSystemVersionGreaterThan(QStringLiteral("0")));
    EXPECT_TRUE(QMOpSystemVersionLessThan(QStringLiteral("99999")));
    // The longer text counts as greater, so a shared beginning is not enough for equality.
    EXPECT_FALSE(QMOpSystemVersionEqualTo(version + QStringLiteral(".1")));
}

TEST(QMSystemInfo, device_type_from_chassis_type)
{
    // The chassis number is passed as text, and a trailing line break is accepted, as in "10\n".
    // Numbers without a type of their own, empty text and words all give "Linux Computer", so the
    // result is never blank for these inputs.
    const struct {
        const char* chassis;
        const char* type;
    } cases[] = {
        { "9", "Laptop" },
        { "10\n", "Laptop" },
        { "14", "Laptop" },
        { "3", "Desktop" },
        { "7", "Desktop" },
        { "35", "Desktop" },
        { "13", "All-in-One" },
        { "17", "Server" },
        { "30", "Tablet" },
        { "1", "Linux Computer" },
        { "2", "Linux Computer" },
        { "", "Linux Computer" },
        { "desk", "Linux Computer" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMDeviceTypeForChassisType(QString::fromLatin1(c.chassis)), QString::fromLatin1(c.type)) << c.chassis;
    // The real machine may be of any type, so the one demand is that there is some text.
    EXPECT_FALSE(QMDeviceType().isEmpty());
}

TEST(QMSystemInfo, machine_facts_are_stable_and_truthful)
{
    EXPECT_FALSE(QMOpSystemName().isEmpty());
    EXPECT_NE(QMOpSystemName(), QStringLiteral("macOS"));
    // Two separate calls are compared: the value must not change within a run.
    EXPECT_EQ(QMHostName(), QMHostName());
    EXPECT_EQ(QMDeviceModel(), QMDeviceModel());
    EXPECT_TRUE(HasNativeFullScreenSupport());
}

TEST(QMSystemInfo, disk_space_and_its_failure)
{
    const qint64 total = QMDiskSpaceTotal();
    const qint64 free = QMDiskSpaceFree();
    EXPECT_GT(total, 0);
    EXPECT_GE(free, 0);
    // Holds on any host, whereas exact sizes would not.
    EXPECT_LE(free, total);

    // Starts after the successful calls, so the messages counted below come from the two failing
    // ones.
    producttest::LogCapture log;
    const QString missing = testsupport::makeScratchDirectory(QStringLiteral("disk")) + QStringLiteral("/gone/deeper");
    // Failure is reported as 0 bytes plus a log message, not through an error value.
    EXPECT_EQ(QMDiskSpaceTotalAtPath(missing), 0);
    EXPECT_EQ(QMDiskSpaceFreeAtPath(missing), 0);
    const QStringList messages = log.messages();
    // One message for each failing call, total and free.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith(QLatin1String("Error calculating disk space - Error Domain=")));
}
