// Logging from a background job that is still running when the program ends:
// the pool waits a moment for its jobs while the static objects are being
// destroyed, so whatever the log path keeps in statics must outlive them.

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSemaphore.h"
#include "platform/logging/DispatchQueueLogFormatter.h"
#include "platform/logging/FileLogger.h"
#include "platform/logging/Log.h"

#include "platform/testsupport/SelfProcess.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

using platform::DispatchQueue;
using platform::Log;
using platform::QualityOfService;

namespace {

// Installs a file logger that rolls its file every few lines (so the log
// file's naming runs too) and formats with the queue label, then starts a
// low-priority job that logs without end and returns once it has logged.
void startEndlessLoggingJob()
{
    auto manager = std::make_shared<platform::LogFileManager>(
        testsupport::makeScratchDirectory(QStringLiteral("logging-at-exit")), QStringLiteral("exit"));
    manager->setMaximumNumberOfLogFiles(2);
    auto logger = std::make_shared<platform::FileLogger>(manager);
    logger->setMaximumFileSize(512);
    logger->setLogFormatter(std::make_shared<platform::DispatchQueueLogFormatter>());
    Log::addLogger(logger);

    auto firstLogged = std::make_shared<platform::DispatchSemaphore>(0);
    DispatchQueue::global(QualityOfService::Background).async([firstLogged] {
        for (unsigned long n = 0;; ++n) {
            const QString text = QStringLiteral("line %1").arg(n);
            Log::log(n % 2 == 0, 1, 1, 0, __FILE__, __func__, __LINE__, QStringLiteral("exit"), text);
            if (n == 0)
                firstLogged->signal();
        }
    });
    firstLogged->wait();
}

// Run only as the child of the test below.
TEST(LoggingAtExitHelper, DISABLED_returns_while_a_job_logs)
{
    startEndlessLoggingJob();
}

TEST(LoggingAtExit, a_job_still_logging_when_the_program_ends_does_not_crash_it)
{
    const testsupport::SelfRun run
        = testsupport::runSelf(QStringLiteral("LoggingAtExitHelper.DISABLED_returns_while_a_job_logs"));
    ASSERT_TRUE(run.started);
    EXPECT_TRUE(run.helperPassed()) << run.output.toStdString();
    for (const QString& report : QStringList {
             QStringLiteral("AddressSanitizer"), QStringLiteral("LeakSanitizer"), QStringLiteral("runtime error:") })
        EXPECT_FALSE(run.output.contains(report)) << run.output.toStdString();
}

} // namespace
