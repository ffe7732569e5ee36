// Process facts: key-value files, the operating system, host name and machine model, and the
// running process.
#include "platform/foundation/Process/ProcessInfo.h"

#include "platform/testsupport/TestHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

using platform::ProcessInfo;

namespace {

// Writes small system files into a scratch directory, points ProcessInfo::Paths at them and checks
// what a ProcessInfo built from those paths answers, so those results don't depend on the machine.
// The parser is tested on bytes directly, and the last test asks the shared instance about the
// live process. The same sample release text serves the parser and the operating system tests, so
// a change to it affects both. When writeFile can't open its file it records a failure but still
// returns the path.
QString writeFile(const QDir& dir, const QString& name, const QByteArray& contents)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    file.write(contents);
    return path;
}

// Mixes quoted and bare values over seven keys; a test counts them, so an added or removed line
// changes the number expected there.
const QByteArray kDebianOsRelease = R"text(PRETTY_NAME="Debian GNU/Linux 12 (bookworm)"
NAME="Debian GNU/Linux"
VERSION_ID="12"
VERSION="12 (bookworm)"
VERSION_CODENAME=bookworm
ID=debian
HOME_URL="https://www.debian.org/"
)text";

} // namespace

TEST(ProcessInfo, parses_shell_style_key_value_files)
{
    // A raw string, so the backslashes reach the parser as written. Lines without a valid name and
    // an equals sign, or with an open quote, give no entry: 1BAD starts with a digit and BAD-KEY
    // contains a dash.
    const QByteArray contents = R"text(# a comment
  INDENTED="kept"

SINGLE='single $quoted "text"'
ESCAPED="say \"hi\" for \$5 and \\ \`x\`"
OTHER_BACKSLASH="C:\temp"
UNQUOTED=plain\ value
JOINED="a"'b'c
EMPTY=
TRAILING="value" # comment after the value
1BAD=digit first
BAD-KEY=dash
NO_EQUALS
UNTERMINATED="never closed
=no key
UNICODE="Ånnä's 💻"
)text";
    // The whole map is compared, so an unwanted entry fails as well as a missing one. UNICODE
    // after UNTERMINATED shows that an open quote spoils its own line only. In double quotes a
    // backslash is dropped before a dollar sign, a quote, a backtick or another backslash, but
    // kept in C:\temp.
    const QMap<QString, QString> expected {
        { QStringLiteral("INDENTED"), QStringLiteral("kept") },
        { QStringLiteral("SINGLE"), QStringLiteral("single $quoted \"text\"") },
        { QStringLiteral("ESCAPED"), QStringLiteral("say \"hi\" for $5 and \\ `x`") },
        { QStringLiteral("OTHER_BACKSLASH"), QStringLiteral("C:\\temp") },
        { QStringLiteral("UNQUOTED"), QStringLiteral("plain value") },
        { QStringLiteral("JOINED"), QStringLiteral("abc") },
        { QStringLiteral("EMPTY"), QString() },
        { QStringLiteral("TRAILING"), QStringLiteral("value") },
        { QStringLiteral("UNICODE"), QStringLiteral("Ånnä's 💻") },
    };
    EXPECT_EQ(ProcessInfo::parseEnvironmentFile(contents), expected);

    const QMap<QString, QString> debian = ProcessInfo::parseEnvironmentFile(kDebianOsRelease);
    EXPECT_EQ(debian.value(QStringLiteral("PRETTY_NAME")), QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
    EXPECT_EQ(debian.value(QStringLiteral("ID")), QStringLiteral("debian"));
    EXPECT_EQ(debian.size(), 7);
}

TEST(ProcessInfo, operating_system_comes_from_the_first_readable_os_release)
{
    const QDir dir(testsupport::makeScratchDirectory(QStringLiteral("osrelease")));
    const QString debian = writeFile(dir, QStringLiteral("os-release"), kDebianOsRelease);
    const QString fallback = writeFile(dir, QStringLiteral("usr-lib-os-release"), "NAME=Fallback\nVERSION_ID=1.0\n");
    const QString missing = dir.filePath(QStringLiteral("missing"));
    const QString nameless = writeFile(dir, QStringLiteral("nameless"), "ID=x\n");

    struct Case {
        QStringList paths;
        QString name;
        QString version;
    };
    // The first file that can be read decides. One without NAME gives Linux and an empty version,
    // the same as having no file.
    const Case cases[] = {
        { { debian, fallback }, QStringLiteral("Debian GNU/Linux"), QStringLiteral("12") },
        { { missing, fallback }, QStringLiteral("Fallback"), QStringLiteral("1.0") },
        { { missing }, QStringLiteral("Linux"), QString() },
        { { nameless }, QStringLiteral("Linux"), QString() },
    };
    for (const Case& c : cases) {
        ProcessInfo::Paths paths;
        paths.osRelease = c.paths;
        const ProcessInfo info(paths);
        EXPECT_EQ(info.operatingSystemName(), c.name) << c.paths.join(',').toStdString();
        EXPECT_EQ(info.operatingSystemVersionString(), c.version) << c.paths.join(',').toStdString();
    }

    ProcessInfo::Paths paths;
    paths.osRelease = { debian };
    EXPECT_EQ(ProcessInfo(paths).operatingSystemRelease().value(QStringLiteral("VERSION_CODENAME")),
        QStringLiteral("bookworm"));
}

TEST(ProcessInfo, host_name_and_machine_model_use_their_files_when_readable)
{
    const QDir dir(testsupport::makeScratchDirectory(QStringLiteral("machine")));
    const QString machineInfo
        = writeFile(dir, QStringLiteral("machine-info"), "PRETTY_HOSTNAME=\"Anna's Laptop\"\nCHASSIS=laptop\n");
    const QString noPretty = writeFile(dir, QStringLiteral("machine-info-plain"), "CHASSIS=desktop\n");
    // Opening a file for writing doesn't create its folder, so dmi has to exist first.
    QDir().mkpath(dir.filePath(QStringLiteral("dmi")));
    writeFile(QDir(dir.filePath(QStringLiteral("dmi"))), QStringLiteral("product_name"), "ThinkPad X1 Carbon Gen 9\n");
    writeFile(QDir(dir.filePath(QStringLiteral("dmi"))), QStringLiteral("sys_vendor"), "LENOVO\n");

    ProcessInfo::Paths paths;
    paths.machineInfo = machineInfo;
    paths.dmiDirectory = dir.filePath(QStringLiteral("dmi"));
    const ProcessInfo info(paths);
    // The files end in a newline and the expected values don't, so the line end must be trimmed.
    EXPECT_EQ(info.localizedHostName(), QStringLiteral("Anna's Laptop"));
    EXPECT_EQ(info.machineModel(), QStringLiteral("ThinkPad X1 Carbon Gen 9"));
    EXPECT_EQ(info.machineVendor(), QStringLiteral("LENOVO"));
    EXPECT_FALSE(info.hostName().isEmpty());

    // With no PRETTY_HOSTNAME and a folder that doesn't exist, the display name falls back to the
    // plain host name, and model and vendor come back empty.
    ProcessInfo::Paths without;
    without.machineInfo = noPretty;
    without.dmiDirectory = dir.filePath(QStringLiteral("no-dmi"));
    const ProcessInfo plain(without);
    EXPECT_EQ(plain.localizedHostName(), plain.hostName());
    EXPECT_TRUE(plain.machineModel().isEmpty());
    EXPECT_TRUE(plain.machineVendor().isEmpty());
}

TEST(ProcessInfo, describes_the_running_process)
{
    const ProcessInfo& info = ProcessInfo::processInfo();
    EXPECT_EQ(info.processIdentifier(), qint64(::getpid()));
    // Tied to the name of the test program; renaming the binary means changing this and the
    // argument check, which uses endsWith because the first argument may carry a path.
    EXPECT_EQ(info.processName(), QStringLiteral("platform_foundation_tests"));
    ASSERT_FALSE(info.arguments().isEmpty());
    EXPECT_TRUE(info.arguments().first().endsWith(QStringLiteral("platform_foundation_tests")));
    EXPECT_EQ(info.environment().value(QStringLiteral("QUILLMARK_HOME")), testsupport::testHome());
    EXPECT_GT(info.physicalMemory(), quint64(0));
    EXPECT_GE(info.activeProcessorCount(), 1);
}
