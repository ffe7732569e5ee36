// The app's own log calls from a job still running when the program ends:
// the context names, the default formatter and the level it keeps must
// outlive the static destructors the worker pool waits through.

#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Logging/QMLogFormatter.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSemaphore.h"
#include "platform/logging/FileLogger.h"
#include "platform/logging/Log.h"
#include "platform/testsupport/SelfProcess.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

namespace {

// Run only as the child of the test below: a file logger with the default
// formatter, rolling every few lines, and a low-priority job that logs
// without end through the app's log functions.
TEST(QMLogAtExitHelper, DISABLED_returns_while_a_job_logs)
{
    auto manager = std::make_shared<platform::LogFileManager>(
        testsupport::makeScratchDirectory(QStringLiteral("qmlog-at-exit")), QStringLiteral("exit"));
    manager->setMaximumNumberOfLogFiles(2);
    auto logger = std::make_shared<platform::FileLogger>(manager);
    logger->setMaximumFileSize(512);
    logger->setLogFormatter(QMLogFormatter::defaultFormatter());
    platform::Log::addLogger(logger);

    auto firstLogged = std::make_shared<platform::DispatchSemaphore>(0);
    platform::DispatchQueue::global(platform::QualityOfService::Background).async([firstLogged] {
        for (int n = 0;; ++n) {
            if (n % 2 == 0)
                QMLogInfo("line %d of %@", n, QStringLiteral("the job"));
            else
                QMSyncLogError("line %d", n);
            if (n == 0)
                firstLogged->signal();
        }
    });
    firstLogged->wait();
}

TEST(QMLogAtExit, a_job_still_logging_when_the_program_ends_does_not_crash_it)
{
    const testsupport::SelfRun run
        = testsupport::runSelf(QStringLiteral("QMLogAtExitHelper.DISABLED_returns_while_a_job_logs"));
    ASSERT_TRUE(run.started);
    EXPECT_TRUE(run.helperPassed()) << run.output.toStdString();
    for (const QString& report : QStringList {
             QStringLiteral("AddressSanitizer"), QStringLiteral("LeakSanitizer"), QStringLiteral("runtime error:") })
        EXPECT_FALSE(run.output.contains(report)) << run.output.toStdString();
}

} // namespace
