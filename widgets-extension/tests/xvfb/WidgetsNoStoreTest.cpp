// The widget host program on a home with no store yet, as on a desktop where
// the application has never run: it waits quietly (little CPU, one line in
// its log), makes no store, and opens the store once another program has
// made it. "--help" prints the help and starts nothing.

#include "widgets-extension/QMPlacedWidgets.h"

#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/DataModel/QMXProcessComposition.h"

#include "platform/defaults/UserDefaults.h"

#include "platform/testsupport/LetTimePass.h"
#include "platform/testsupport/SelfProcess.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <chrono>
#include <unistd.h>

namespace {

// Runs the host as a child process in a throwaway home and judges it from outside: by its exit
// status and output, its log files, its CPU time and whether a store file appears. The homes are
// prepared by a helper test of this same program, run as a separate process and told by an
// environment variable what to do. The texts below are looked for inside log lines, so they have
// to change together with what the host writes. The waiting test depends on its order: the host is
// started, its first word on the store awaited, the quiet spell measured, and only then the store
// made.
const QString kMissingLine = QStringLiteral("There is no store for the widgets yet");
const QString kFailedLine = QStringLiteral("Unable to open the store for widgets");
const QString kOpenedLine = QStringLiteral("Opened the store for widgets");

// Every line of the host's logs below `home`.
QStringList logLines(const QString& home)
{
    QStringList lines;
    // A home without this folder gives an empty list, which is how the tests tell that the host
    // never started its log.
    QDirIterator files(
        home + QStringLiteral("/.state"), { QStringLiteral("*.log") }, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        // A file that cannot be opened adds no lines and does not fail the test.
        if (file.open(QIODevice::ReadOnly))
            lines += QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    return lines;
}

// Counts lines and not occurrences: a line that holds the text twice counts once.
qsizetype linesWith(const QStringList& lines, const QString& text)
{
    return std::count_if(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(text); });
}

// The CPU time the process has used so far (user and system).
std::chrono::milliseconds cpuTime(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // An unreadable file counts as zero, just as a process that has done nothing, so the caller
    // has to check by other means that the process still runs.
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    // The fields after the command's name, which ends with the last ')'.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // Guards the two indexes read below, 11 and 12; an empty or cut text ends here.
    if (fields.size() < 13)
        return {};
    // The list begins with the third field of the stat line, so index 11 is its fourteenth field
    // (utime) and 12 its fifteenth (stime), both in clock ticks.
    const long ticks = fields[11].toLong() + fields[12].toLong();
    // Multiplied before the division, as whole numbers would lose the fraction: 45 ticks at 100 a
    // second give 450 ms, while 45 / 100 would be 0.
    return std::chrono::milliseconds(ticks * 1000 / ::sysconf(_SC_CLK_TCK));
}

// The path of the first store file found at whatever depth; empty means that there is none.
QString storeFileIn(const QString& home)
{
    QDirIterator files(home, { QStringLiteral("Quillmark.sqlite") }, QDir::Files, QDirIterator::Subdirectories);
    return files.hasNext() ? files.next() : QString();
}

// GoogleTest makes a new fixture for each test, so each has a fresh home that is removed with it.
class WidgetsNoStoreTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test's body from running, so no host is started without a
    // home of its own.
    void SetUp() override { ASSERT_TRUE(m_home.isValid()); }

    QString home() const { return m_home.path(); }

    QProcessEnvironment hostEnvironment() const
    {
        // Built on the inherited environment, so the host still finds the display and its
        // libraries; only the two folders are replaced.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUILLMARK_HOME"), home());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/config"));
        return environment;
    }

    QTemporaryDir m_home;
};

} // namespace

// In the home it is given: "place" places a Streak widget as the host
// would keep it, "make" makes the store as the application's first start does.
TEST(WidgetsNoStoreHelper, DISABLED_placeOrMake)
{
    // The DISABLED_ prefix keeps this out of ordinary runs, and the variable also keeps it idle
    // when disabled tests are asked for.
    const QString mode = qEnvironmentVariable("QM_NO_STORE_HELPER");
    if (mode.isEmpty())
        GTEST_SKIP() << "only runs as a helper process";
    if (mode == QStringLiteral("place")) {
        const std::shared_ptr<platform::UserDefaults> suite
            = platform::UserDefaults::suite(QStringLiteral("com.fernwright.quillmark-mac.widgets"));
        QMPlacedWidgets placed(*suite);
        placed.add(QStringLiteral("com.fernwright.quillmark.widget.streak"), QMWidgetFamily::systemSmall);
        // The host is another process and this one ends right after, so the placement has to be
        // written out by now.
        ASSERT_TRUE(suite->synchronize());
        return;
    }
    // Every mode but "place" comes here. The composition is a named local so that it lives until
    // the store has been made.
    const QMXProgramComposition composition(QStringLiteral("QMWidgetsExtensionTests"));
    // The clean-up after a first opening would outlive this short process.
    QMXDataModel::setGarbageCollectionRunner([](const std::shared_ptr<QMDataModel>&) {});
    ASSERT_TRUE(QMXDataModel::prepDataModelAtURL(QMXDataModel::dataStoreURL(), true).ok());
}

TEST_F(WidgetsNoStoreTest, help_prints_the_options_and_starts_no_host)
{
    for (const char* asking : { "--help", "-h" }) {
        SCOPED_TRACE(asking);
        QProcess help;
        help.setProcessEnvironment(hostEnvironment());
        help.start(QStringLiteral(QM_WIDGETS_EXTENSION_PROGRAM), { QString::fromLatin1(asking) });
        // A host that really started would go on running, so the end of the process is itself part
        // of the proof.
        ASSERT_TRUE(platform::uitest::processEnds(help)) << "the host started instead of printing its help";
        EXPECT_EQ(help.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(help.exitCode(), 0);
        const QString said = QString::fromUtf8(help.readAllStandardOutput());
        EXPECT_TRUE(said.startsWith(QStringLiteral("Usage: QMWidgetsExtension"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("--add-widget"))) << said.toStdString();
        EXPECT_TRUE(logLines(home()).isEmpty()) << "asking for help started the host's log";
    }
}

TEST_F(WidgetsNoStoreTest, the_version_is_printed_and_an_unknown_option_refused_without_starting_the_host)
{
    struct Case {
        const char* argument;
        bool needsDisplay; // the options Qt takes are known only once it runs
        int status;
        const char* output; // how standard output starts; "": it stays empty
        const char* error; // what standard error holds
    };
    const Case cases[] = {
        { "--version", false, 0, "QMWidgetsExtension ", "" },
        { "-v", false, 0, "QMWidgetsExtension ", "" },
        { "--frobnicate", true, 2, "", "unknown option \u201C--frobnicate\u201D" },
        { "-x", true, 2, "", "unknown option \u201C-x\u201D" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        // Leaves out only the rows that need a display; the version rows are still checked without
        // one.
        if (c.needsDisplay && !platform::uitest::xvfbUnavailableReason().isEmpty())
            continue;
        QProcess run;
        run.setProcessEnvironment(hostEnvironment());
        run.start(QStringLiteral(QM_WIDGETS_EXTENSION_PROGRAM), { QString::fromLatin1(c.argument) });
        ASSERT_TRUE(platform::uitest::processEnds(run, 20'000)) << "the host started instead of answering";
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), c.status);
        const QString said = QString::fromUtf8(run.readAllStandardOutput());
        const QString complained = QString::fromUtf8(run.readAllStandardError());
        if (*c.output) {
            EXPECT_TRUE(said.startsWith(QString::fromUtf8(c.output))) << said.toStdString();
        } else {
            EXPECT_TRUE(said.isEmpty()) << said.toStdString();
        }
        // Unlike standard output above, an empty expectation checks nothing here: whatever the
        // version options write to standard error passes.
        if (*c.error) {
            EXPECT_TRUE(complained.contains(QString::fromUtf8(c.error))) << complained.toStdString();
        }
        if (c.status == 0) {
            // Wants a number right after the name: "QMWidgetsExtension 2.10.1" passes,
            // "QMWidgetsExtension dev" does not. Text after the number is allowed.
            EXPECT_TRUE(said.contains(QRegularExpression(QStringLiteral("^QMWidgetsExtension \\d+(\\.\\d+)*"))))
                << said.toStdString();
        }
        // The rows share one home, so a log or store left by one of them fails the later ones too.
        EXPECT_TRUE(logLines(home()).isEmpty()) << "the host started its log";
        EXPECT_TRUE(storeFileIn(home()).isEmpty());
    }
}

TEST_F(WidgetsNoStoreTest, with_no_store_the_host_waits_quietly_and_opens_the_store_once_it_is_made)
{
    QM_REQUIRE_XVFB();
    const QString helper = QStringLiteral("WidgetsNoStoreHelper.DISABLED_placeOrMake");
    const struct {
        const char* road;
        bool placed;
        QStringList arguments;
    } roads[] = { { "the menu's Add Widget, nothing placed", false, { QStringLiteral("--add-widget") } },
        { "at login, a widget placed", true, {} } };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        // Each road needs its own home, since the first ends with a store made and the second has
        // to begin without one. The fixture's home is not used here.
        QTemporaryDir scratch;
        ASSERT_TRUE(scratch.isValid());
        const QString home = scratch.path();
        if (road.placed) {
            const testsupport::SelfRun placed = testsupport::runSelf(helper,
                { { QStringLiteral("QUILLMARK_HOME"), home },
                    { QStringLiteral("QM_NO_STORE_HELPER"), QStringLiteral("place") } });
            ASSERT_TRUE(placed.helperPassed()) << placed.output.toStdString();
        }
        QProcess host;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUILLMARK_HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        host.setProcessEnvironment(environment);
        host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        host.start(QStringLiteral(QM_WIDGETS_EXTENSION_PROGRAM), road.arguments);
        ASSERT_TRUE(host.waitForStarted(20'000));
        // Declared after the process and the folder, so it runs before either is destroyed, also
        // when an assertion leaves the loop early.
        const auto stop = qScopeGuard([&host] {
            host.terminate();
            if (!platform::uitest::processEnds(host, 10'000))
                host.kill();
        });
        // Also ends on the failure line or on the host's end, so that wrong behaviour is named by
        // the checks below and not by a timeout after a minute.
        ASSERT_TRUE(platform::uitest::waitUntil(
            [&] {
                const QStringList lines = logLines(home);
                return linesWith(lines, kMissingLine) + linesWith(lines, kFailedLine) > 0
                    || host.state() == QProcess::NotRunning;
            },
            60'000))
            << "the host never tried the store";
        ASSERT_EQ(host.state(), QProcess::Running) << "the host ended (status " << host.exitCode() << ")";

        // Nothing happens meanwhile that could be waited for: the fault is
        // what the host does while it waits.
        const qsizetype linesBefore = logLines(home).size();
        // Taken once the host has reported on the store, so the cost of starting up before that is
        // not counted.
        const std::chrono::milliseconds cpuBefore = cpuTime(host.processId());
        testsupport::letTimePass(std::chrono::seconds(2));
        const std::chrono::milliseconds used = cpuTime(host.processId()) - cpuBefore;
        const QStringList lines = logLines(home);
        // 600 ms in a spell of two seconds is about a third of one core; a loop that never sleeps
        // would use close to 2000 ms.
        EXPECT_LT(used.count(), 600) << "the host kept a core busy waiting for the store";
        EXPECT_LT(lines.size() - linesBefore, 20) << "the host kept writing its log while waiting";
        // Counted over the whole log since the start, not only over the two seconds.
        EXPECT_EQ(linesWith(lines, kMissingLine), 1) << lines.join(QLatin1Char('\n')).right(2000).toStdString();
        EXPECT_EQ(linesWith(lines, kFailedLine), 0) << "a missing store is not a failure to report again and again";
        EXPECT_TRUE(storeFileIn(home).isEmpty()) << "the host made a store";

        // The host keeps running while another process makes the store, so it has to notice this
        // without a restart.
        const testsupport::SelfRun made = testsupport::runSelf(helper,
            { { QStringLiteral("QUILLMARK_HOME"), home },
                { QStringLiteral("QM_NO_STORE_HELPER"), QStringLiteral("make") } });
        ASSERT_TRUE(made.helperPassed()) << made.output.toStdString();
        ASSERT_FALSE(storeFileIn(home).isEmpty());
        EXPECT_TRUE(platform::uitest::waitUntil([&] { return linesWith(logLines(home), kOpenedLine) == 1; }, 60'000))
            << "the host did not open the store once it was made";
        EXPECT_EQ(host.state(), QProcess::Running);
        // Opening the store must not have reported it missing a second time.
        EXPECT_EQ(linesWith(logLines(home), kMissingLine), 1);
    }
}
