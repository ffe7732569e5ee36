// System facts: the version from debian_version or os-release, device type by chassis, machine
// facts and disk space.
#include "core/foundation/BuildAndDevice/QMSystemInfo.h"

#include "ProductTestSupport.h"

#include <QDir>
#include <QStorageInfo>

#include <climits>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// The text of a system file with surrounding white space trimmed, read
// without the code under test; nothing when it cannot be read.
std::optional<std::string> systemFileText(const char* path)
{
    // A file that cannot be opened gives nothing, while a blank one gives an empty string; callers
    // rely on the difference when they choose a fallback.
    std::ifstream in(path);
    if (!in)
        return std::nullopt;
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto first = text.find_first_not_of(" \t\r\n");
    // Without this return, substr would be called with npos as its start and throw.
    if (first == std::string::npos)
        return std::string();
    // For "12.8\n" the first kept index is 0 and the last is 3, so the length is 3 - 0 + 1 = 4 and
    // the newline is dropped.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The value of `key` in KEY=VALUE lines, one pair of quotes removed.
std::optional<std::string> systemFileValue(const std::optional<std::string>& text, const std::string& key)
{
    // Passing absence through lets a call be nested directly around systemFileText without a check
    // in between.
    if (!text)
        return std::nullopt;
    std::istringstream lines(*text);
    for (std::string line; std::getline(lines, line);) {
        // Searching backwards from position 0 matches only at the start of the line, so NAME does
        // not match a PRETTY_NAME line.
        if (line.rfind(key + "=", 0) != 0)
            continue;
        std::string value = line.substr(key.size() + 1);
        // The length check keeps a lone quote from counting as both opening and closing mark. For
        // "12" in quotes the size is 4, and two characters are kept from index 1.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        // The first matching line wins; later ones with the same key are not read.
        return value;
    }
    return std::nullopt;
}

QString systemText(const std::optional<std::string>& text)
{
    // Absence becomes a null QString, the form in which the functions under test receive a missing
    // source.
    return text ? QString::fromStdString(*text) : QString();
}

} // namespace

TEST(QMSystemInfo, version_from_debian_version_or_os_release)
{
    // The Debian text is used when it is numeric; a name such as bookworm/sid falls back to the
    // version ID. From that, only the leading numeric part is kept, so 3.19.1_alpha gives 3.19.1,
    // and a text without one gives no version.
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
        // Unknown must be a null string, which is what the relation functions and their test
        // depend on.
        if (c.expected)
            EXPECT_EQ(version, QString::fromLatin1(c.expected)) << c.debianVersion << "|" << c.versionID;
        else
            EXPECT_TRUE(version.isNull()) << c.debianVersion << "|" << c.versionID;
    }
}

TEST(QMSystemInfo, relations_against_this_system)
{
    const QString version = QMOpSystemVersion();
    if (version.isNull()) {
        // Unknown version: no relation holds.
        EXPECT_FALSE(QMOpSystemVersionEqualTo(QStringLiteral("1")));
        // Even bounds that any real version would satisfy must fail here, so "not less than"
        // cannot be read as "greater or equal" when the version is unknown.
        EXPECT_FALSE(QMOpSystemVersionGreaterThanOrEqualTo(QStringLiteral("0")));
        EXPECT_FALSE(QMOpSystemVersionLessThanOrEqualTo(QStringLiteral("99999")));
        return;
    }
    EXPECT_TRUE(QMOpSystemVersionEqualTo(version));
    EXPECT_TRUE(QMOpSystemVersionGreaterThanOrEqualTo(version));
    EXPECT_TRUE(QMOpSystemVersionLessThanOrEqualTo(version));
    EXPECT_FALSE(QMOpSystemVersionGreaterThan(version));
    EXPECT_FALSE(QMOpSystemVersionLessThan(version));
    // The bounds 0 and 99999 are chosen to lie outside any plausible version, so these hold
    // whichever system runs the test.
    EXPECT_TRUE(QMOpSystemVersionGreaterThan(QStringLiteral("0")));
    EXPECT_TRUE(QMOpSystemVersionLessThan(QStringLiteral("99999")));
    // An extra component makes a different version: 12.8 does not equal 12.8.1.
    EXPECT_FALSE(QMOpSystemVersionEqualTo(version + QStringLiteral(".1")));
}

TEST(QMSystemInfo, device_type_from_chassis_type)
{
    // The trailing newline in one case mirrors how the system file is read. Numbers without a type
    // of their own, empty text and text that is no number share the general fallback.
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
    EXPECT_FALSE(QMDeviceType().isEmpty());
}

// Each fact against the system file it comes from, read here by a separate
// path (the host name through gethostname()).
TEST(QMSystemInfo, machine_facts_match_what_the_system_files_say)
{
    // The second location is tried only when the first cannot be opened; a blank first file still
    // counts as present.
    std::optional<std::string> osRelease = systemFileText("/etc/os-release");
    if (!osRelease)
        osRelease = systemFileText("/usr/lib/os-release");
    const std::optional<std::string> name = systemFileValue(osRelease, "NAME");
    // A missing NAME and an empty one both give the fallback Linux.
    EXPECT_EQ(QMOpSystemName(), name && !name->empty() ? QString::fromStdString(*name) : QStringLiteral("Linux"));
    // The choice between the two sources is left to the function tested above, so a failure here
    // points at how the files are read.
    EXPECT_EQ(QMOpSystemVersion(),
        QMOpSystemVersionFromSources(
            systemText(systemFileText("/etc/debian_version")), systemText(systemFileValue(osRelease, "VERSION_ID"))));

    const std::optional<std::string> pretty = systemFileValue(systemFileText("/etc/machine-info"), "PRETTY_HOSTNAME");
    if (pretty && !pretty->empty()) {
        EXPECT_EQ(QMHostName(), QString::fromStdString(*pretty));
    } else {
        // One byte more than gethostname may fill, and zeroed, so the name stays terminated even
        // if it is cut off.
        char host[HOST_NAME_MAX + 1] = {};
        ASSERT_EQ(::gethostname(host, HOST_NAME_MAX), 0);
        ASSERT_NE(host[0], '\0');
        EXPECT_EQ(QMHostName(), QString::fromLocal8Bit(host));
    }

    // No DMI tables (containers, some boards): no model, not an empty one.
    const std::optional<std::string> model = systemFileText("/sys/class/dmi/id/product_name");
    // A model file that exists but is blank is treated like a missing one, and a null string is
    // expected for both.
    if (model && !model->empty())
        EXPECT_EQ(QMDeviceModel(), QString::fromStdString(*model));
    else
        EXPECT_TRUE(QMDeviceModel().isNull()) << QMDeviceModel().toStdString();
    // Without a chassis file the text is null, and both sides come to the general fallback type.
    EXPECT_EQ(QMDeviceType(), QMDeviceTypeForChassisType(systemText(systemFileText("/sys/class/dmi/id/chassis_type"))));
}

TEST(QMSystemInfo, disk_space_and_its_failure)
{
    const qint64 total = QMDiskSpaceTotal();
    const qint64 free = QMDiskSpaceFree();
    EXPECT_GT(total, 0);
    EXPECT_GE(free, 0);
    EXPECT_LE(free, total);
    // The size of the home file system as Qt reads it; free space moves.
    EXPECT_EQ(total, QStorageInfo(QDir::homePath()).bytesTotal());

    // Capturing starts after the successful calls, so the two messages counted below come from the
    // two failing ones, one each.
    producttest::LogCapture log;
    // Neither level below the scratch directory exists. Failure is reported as 0 bytes plus a log
    // line, so a caller sees the same number as for a full disk when asking for free space.
    const QString missing = testsupport::makeScratchDirectory(QStringLiteral("disk")) + QStringLiteral("/gone/deeper");
    EXPECT_EQ(QMDiskSpaceTotalAtPath(missing), 0);
    EXPECT_EQ(QMDiskSpaceFreeAtPath(missing), 0);
    const QStringList messages = log.messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith(QLatin1String("Error calculating disk space - Error Domain=")));
}
