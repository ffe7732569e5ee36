// Crash capture is tested in a child process that really crashes.

#include "core/services/CrashReporting/CrashLogging.h"
#include "core/services/CrashReporting/CrashSignalHandler.h"
#include "core/services/CrashReporting/tests/CrashLoggingTestSupport.h"
#include "core/model/HTTP/QMNetworkHTTPClient.h"

#include "platform/dispatch/MainQueueRunner.h"

#include "platform/testsupport/SelfProcess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/mman.h>

namespace {

// Runs this same test program again as a child that crashes on request, then checks what the crash
// left on disk. The parent names the kind of crash in an environment variable, and the disabled
// child test reads it, installs the handler and dies. The first test reads the report file itself.
// The second goes on to start crash logging in the parent, which must pick up the child's report
// and send or drop it. Both rely on parent and child using the same reports directory, which is
// emptied before each run.
constexpr const char* kKindVariable = "QM_TEST_CRASH_KIND";

// A service address nobody listens at: the child only records its crash.
class CapturingProvider : public CrashLoggingDataProvider {
public:
    QString reportingDSN() const override
    {
        return QStringLiteral("http://0123456789abcdef0123456789abcdef@127.0.0.1:9/1");
    }
    bool userDidOptOut() const override { return false; }
    QString environmentName() const override { return QStringLiteral("release"); }
    QString releaseName() const override { return QStringLiteral("com.example.crashchild@3.4+56"); }
    std::optional<PathlogUser> crashReportUser() const override { return std::nullopt; }
};

// A store into a page that allows no access: a real fault, which the
// sanitizers' own checks do not intercept first.
[[gnu::noinline]] void writeToProtectedPage()
{
    // The mapping itself succeeds and the store that follows is what faults. It goes through a
    // volatile pointer so that the compiler has to keep a write whose result nobody reads.
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    *static_cast<volatile int*>(page) = 1;
}

} // namespace

// The child: starts capturing (no service, so nothing is sent) and crashes
// the way the parent asks.
TEST(CrashCaptureChild, DISABLED_CrashAsAsked)
{
    auto crashLogging = std::make_shared<CrashLogging>(std::make_shared<CapturingProvider>(), nullptr, 15.0);
    // Capturing must be running before the crash. If the start or the installation fails, the
    // assertion ends the child early, it leaves no report, and the parent's count of report files
    // shows it.
    ASSERT_TRUE(crashLogging->start().ok());
    ASSERT_TRUE(platform::CrashSignalHandler::isInstalled());
    // Without the variable the kind is empty and no branch matches, so running this test by hand
    // ends at the failure below instead of crashing.
    const QByteArray kind = qgetenv(kKindVariable);
    if (kind == "segv")
        writeToProtectedPage();
    else if (kind == "abort")
        crashLogging->crash();
    else if (kind == "bus")
        ::raise(SIGBUS);
    else if (kind == "ill")
        ::raise(SIGILL);
    else if (kind == "fpe")
        ::raise(SIGFPE);
    // Reached only when nothing killed the process. The parent searches the child's output for
    // "still alive", which tells a survived signal from a child that died as asked.
    FAIL() << "still alive after " << kind.constData();
}

TEST(CrashCapture, a_crashing_process_leaves_a_complete_report)
{
    // One row for each kind the child understands. Only "abort" names a frame, since only there
    // does the crash pass through a library function whose name is known beforehand.
    const struct {
        const char* kind;
        int signal;
        const char* name;
        const char* frame; // a frame the backtrace must show, or nullptr
    } cases[] = {
        { "segv", SIGSEGV, "SIGSEGV", nullptr },
        { "abort", SIGABRT, "SIGABRT", "abort" },
        { "bus", SIGBUS, "SIGBUS", nullptr },
        { "ill", SIGILL, "SIGILL", nullptr },
        { "fpe", SIGFPE, "SIGFPE", nullptr },
    };
    const QString directory = CrashLogging::reportsDirectory();
    for (const auto& c : cases) {
        // Emptied for each case, so that the single file expected afterwards can only come from
        // this child.
        QDir(directory).removeRecursively();
        QDir().mkpath(directory);

        const testsupport::SelfRun run = testsupport::runSelf(QStringLiteral("CrashCaptureChild.DISABLED_CrashAsAsked"),
            { { QString::fromLatin1(kKindVariable), QString::fromLatin1(c.kind) } }, 120000);
        ASSERT_TRUE(run.started) << c.kind;
        // A child that ends normally is a failure here: the handler must record the crash and
        // still let the process die.
        EXPECT_FALSE(run.succeeded()) << c.kind << "\n" << qPrintable(run.output);
        EXPECT_FALSE(run.output.contains(QStringLiteral("still alive"))) << c.kind << "\n" << qPrintable(run.output);

        // Hidden files are listed too, so a dot file left beside the report would raise the count
        // above one.
        const QStringList reports = QDir(directory).entryList(QDir::Files | QDir::Hidden);
        ASSERT_EQ(reports.size(), 1) << c.kind << ": " << qPrintable(reports.join(' ')) << "\n"
                                     << qPrintable(run.output);
        const QString name = reports.first();
        // The name ends in the child's process identifier: a child with pid 1234 leaves a file
        // ending in "-1234.qmcrash".
        EXPECT_TRUE(name.endsWith(QStringLiteral("-%1.qmcrash").arg(run.processIdentifier))) << qPrintable(name);

        QFile file(QDir(directory).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Masking with the two read bits must leave nothing, so neither the group nor other users
        // can read the report.
        EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        const QString report = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(report.startsWith(QStringLiteral("Quillmark crash report\nrelease: com.example.crashchild@3.4+56\n"
                                                     "environment: release\n")))
            << qPrintable(report);
        EXPECT_TRUE(report.contains(QStringLiteral("\npid: %1\n").arg(run.processIdentifier))) << qPrintable(report);
        // For the "abort" row the line searched for is "signal: 6 (SIGABRT)". The newlines around
        // it make sure that it is a whole line.
        EXPECT_TRUE(report.contains(QStringLiteral("\nsignal: %1 (%2)\n").arg(c.signal).arg(QLatin1String(c.name))))
            << qPrintable(report);
        // Takes what follows the heading. Without a heading the section is empty, the newline
        // count is 0 and the next check fails.
        const QString backtrace = report.section(QStringLiteral("\nbacktrace:\n"), 1);
        EXPECT_GE(backtrace.count(QLatin1Char('\n')), 3) << qPrintable(report);
        if (c.frame) {
            // A frame is written as "(name+offset", so "(abort+" matches the function itself and
            // not a longer name that merely starts with it.
            EXPECT_TRUE(backtrace.contains(QStringLiteral("(%1+").arg(QLatin1String(c.frame)))) << qPrintable(report);
        }
    }
    QDir(directory).removeRecursively();
}

namespace {

// The next start of a process sends its earlier crash as one fatal event,
// unless the user opted out, and does not keep it either way.
class CrashNextStartTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Sends still in flight are finished first. flush() is asked with no wait, again and
        // again, so that the main queue keeps running between the questions. The client and the
        // signal handler are shared by the whole process, which is why the handler is removed
        // before the next test.
        platform::runMainQueueUntil(
            [] { return FaultlineClient::shared().flush(std::chrono::milliseconds(0)); }, std::chrono::seconds(30));
        platform::CrashSignalHandler::uninstall();
        QDir(CrashLogging::reportsDirectory()).removeRecursively();
    }
};

} // namespace

TEST_F(CrashNextStartTest, the_next_start_sends_the_crash_once_and_an_opted_out_user_sends_nothing)
{
    // The opted-in round proves that a report is really sent, which gives the empty request list
    // of the opted-out round its meaning.
    for (const bool optedOut : { false, true }) {
        const QString directory = CrashLogging::reportsDirectory();
        QDir(directory).removeRecursively();
        QDir().mkpath(directory);
        const testsupport::SelfRun run = testsupport::runSelf(QStringLiteral("CrashCaptureChild.DISABLED_CrashAsAsked"),
            { { QString::fromLatin1(kKindVariable), QStringLiteral("abort") } }, 120000);
        ASSERT_TRUE(run.started);
        ASSERT_EQ(QDir(directory).entryList(QDir::Files).size(), 1) << qPrintable(run.output);
        // Kept now, because the file is gone by the time the event that names it is examined.
        const QString reportName = QDir(directory).entryList(QDir::Files).first();

        testsupport::FakeHTTPServer server;
        auto provider = std::make_shared<crashlogging_test::TestProvider>();
        provider->dsn = crashlogging_test::dsnFor(server.baseURL());
        provider->optedOut = optedOut;
        provider->user = PathlogUser { QStringLiteral("u-1"), QStringLiteral("one@example.com"),
            QStringLiteral("one@example.com") };
        auto crashLogging
            = std::make_shared<CrashLogging>(provider, nullptr, 15.0, std::make_shared<QMNetworkHTTPClient>());
        ASSERT_TRUE(crashLogging->start().ok());

        // The report's disappearance marks the end of its handling in both rounds. In the
        // opted-out round it is the only visible sign that the start dealt with the crash.
        ASSERT_TRUE(platform::runMainQueueUntil(
            [&] { return QDir(directory).entryList(QDir::Files).isEmpty(); }, std::chrono::seconds(60)))
            << (optedOut ? "opted out" : "opted in");
        // Waits for what the client still holds, so that the request counts below are final.
        platform::runMainQueueUntil(
            [] { return FaultlineClient::shared().flush(std::chrono::milliseconds(0)); }, std::chrono::seconds(30));
        if (optedOut) {
            EXPECT_TRUE(server.requests().isEmpty());
            continue;
        }
        ASSERT_EQ(server.requests().size(), 1);
        const testsupport::FakeHTTPRequest request = server.requests()[0];
        EXPECT_EQ(request.target, "/api/42/crash-reports");
        const QJsonObject event = crashlogging_test::eventOf(request);
        EXPECT_EQ(event.value(QStringLiteral("level")).toString(), QStringLiteral("fatal"));
        EXPECT_EQ(event.value(QStringLiteral("report_file")).toString(), reportName);
        EXPECT_TRUE(event.value(QStringLiteral("message")).toString().contains(QStringLiteral("SIGABRT")));
        // The event carries the release of the process that sends it, while the attached report,
        // checked below, keeps the release of the one that crashed.
        EXPECT_EQ(event.value(QStringLiteral("release")).toString(), QStringLiteral("com.example.test@1.0+7"));
        EXPECT_EQ(event.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString(),
            QStringLiteral("u-1"));
        // The provider's user has an address in two fields, so the whole body is searched and not
        // just the event's user.
        EXPECT_FALSE(request.body.contains("one@example.com")) << "an e-mail address left with the event";
        const QByteArray report = crashlogging_test::multipartParts(request).value("report");
        EXPECT_TRUE(report.startsWith("Quillmark crash report\nrelease: com.example.crashchild@3.4+56\n"))
            << report.constData();
        EXPECT_TRUE(report.contains("\nsignal: 6 (SIGABRT)\n"));

        // Started again, nothing is sent twice.
        ASSERT_TRUE(crashLogging->start().ok());
        // The condition never holds, so the main queue runs for the full 300 ms and a second send
        // would have time to arrive.
        platform::runMainQueueUntil([] { return false; }, std::chrono::milliseconds(300));
        EXPECT_EQ(server.requests().size(), 1);
    }
}
