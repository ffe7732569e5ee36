// Crash capture is tested in a child process that really crashes.

#include "QMCore/CrashReporting/CrashLogging.h"
#include "QMCore/CrashReporting/CrashSignalHandler.h"

#include "platform/testsupport/SelfProcess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/mman.h>

namespace {

// Carries the case name from the parent test to the child process through the environment.
constexpr const char* kKindVariable = "QM_TEST_CRASH_KIND";

class CapturingProvider : public CrashLoggingDataProvider {
public:
    // With an empty DSN start() returns an error, but only after installing the handlers, which is
    // all the child needs.
    QString endpointDSN() const override { return {}; }
    bool userOptedOut() const override { return false; }
    QString environmentName() const override { return QStringLiteral("release"); }
    QString releaseName() const override { return QStringLiteral("com.example.crashchild@3.4+56"); }
    std::optional<PathlogUser> reportingUser() const override { return std::nullopt; }
    bool shouldEnableAutomaticSessionTracking() const override { return false; }
    PerformanceTracking performanceTracking() const override { return PerformanceTracking::disabled(); }
};

// A store into a page that allows no access: a real fault, which the
// sanitizers' own checks do not intercept first.
[[gnu::noinline]] void writeToProtectedPage()
{
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // A failed mapping ends just this function; the child then runs on to its FAIL() and the
    // parent notices.
    ASSERT_NE(page, MAP_FAILED);
    *static_cast<volatile int*>(page) = 1;
}

} // namespace

// The child: starts capturing (no service, so nothing is sent) and crashes
// the way the parent asks.
TEST(CrashCaptureChild, DISABLED_CrashAsAsked)
{
    // The DISABLED_ prefix keeps GoogleTest from running this in a normal pass, where it would
    // take the whole test program down.
    CrashLogging crashLogging(std::make_shared<CapturingProvider>(), nullptr, std::chrono::seconds(15));
    (void)crashLogging.start();
    // The result of start() was dropped, so this confirms the handlers are in place before the
    // crash.
    ASSERT_TRUE(platform::CrashSignalHandler::isInstalled());
    const QByteArray kind = qgetenv(kKindVariable);
    if (kind == "segv")
        writeToProtectedPage();
    else if (kind == "abort")
        crashLogging.crash();
    else if (kind == "bus")
        ::raise(SIGBUS);
    else if (kind == "ill")
        ::raise(SIGILL);
    else if (kind == "fpe")
        ::raise(SIGFPE);
    // Reached when the signal did not end the process, or when the kind is unknown or unset; the
    // parent searches the output for "still alive".
    FAIL() << "still alive after " << kind.constData();
}

// Runs the child once per signal, then checks the single file it left: name, permissions, header,
// signal line and backtrace.
TEST(CrashCapture, a_crashing_process_leaves_a_complete_report)
{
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
    // The test relies on the child resolving this same path.
    const QString directory = CrashLogging::reportsDirectory();
    for (const auto& c : cases) {
        // Emptied before each case so that the count of one below refers to this child alone.
        QDir(directory).removeRecursively();
        QDir().mkpath(directory);

        const testsupport::SelfRun run = testsupport::runSelf(QStringLiteral("CrashCaptureChild.DISABLED_CrashAsAsked"),
            { { QString::fromLatin1(kKindVariable), QString::fromLatin1(c.kind) } }, 120000);
        ASSERT_TRUE(run.started) << c.kind;
        EXPECT_FALSE(run.succeeded()) << c.kind << "\n" << qPrintable(run.output);
        EXPECT_FALSE(run.output.contains(QStringLiteral("still alive"))) << c.kind << "\n" << qPrintable(run.output);

        // Hidden files are listed too, so a partial file left beside the report would fail the
        // count.
        const QStringList reports = QDir(directory).entryList(QDir::Files | QDir::Hidden);
        ASSERT_EQ(reports.size(), 1) << c.kind << ": " << qPrintable(reports.join(' ')) << "\n"
                                     << qPrintable(run.output);
        const QString name = reports.first();
        EXPECT_TRUE(name.endsWith(QStringLiteral("-%1.qmcrash").arg(run.processIdentifier))) << qPrintable(name);

        QFile file(QDir(directory).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Neither the group nor others may read the report, so the masked bits must be empty.
        EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        const QString report = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(report.startsWith(QStringLiteral("Quillmark crash report\nrelease: com.example.crashchild@3.4+56\n"
                                                     "environment: release\n")))
            << qPrintable(report);
        EXPECT_TRUE(report.contains(QStringLiteral("\npid: %1\n").arg(run.processIdentifier))) << qPrintable(report);
        // On Linux the first case expects "signal: 11 (SIGSEGV)".
        EXPECT_TRUE(report.contains(QStringLiteral("\nsignal: %1 (%2)\n").arg(c.signal).arg(QLatin1String(c.name))))
            << qPrintable(report);
        // Takes everything after the heading; without the heading it is empty and the line count
        // below fails.
        const QString backtrace = report.section(QStringLiteral("\nbacktrace:\n"), 1);
        EXPECT_GE(backtrace.count(QLatin1Char('\n')), 3) << qPrintable(report);
        if (c.frame) {
            // Looks for "(abort+", the function name followed by its offset, so a path that merely
            // contains the word does not match.
            EXPECT_TRUE(backtrace.contains(QStringLiteral("(%1+").arg(QLatin1String(c.frame)))) << qPrintable(report);
        }
    }
    // Keeps the deliberate crashes from staying behind as pending reports.
    QDir(directory).removeRecursively();
}
