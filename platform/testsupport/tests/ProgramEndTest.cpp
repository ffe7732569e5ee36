// A test program ends as the program does: what waits for aboutToQuit runs
// while the application object still stands.

#include "platform/testsupport/SelfProcess.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Run only as the child of the test below.
TEST(ProgramEndHelper, DISABLED_waits_for_the_quit)
{
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
        std::printf("about to quit with the application standing: %s\n",
            QCoreApplication::instance() && !QCoreApplication::closingDown() ? "yes" : "no");
        std::fflush(stdout);
    });
}

TEST(ProgramEnd, what_waits_for_the_quit_runs_before_the_application_object_goes)
{
    const testsupport::SelfRun run
        = testsupport::runSelf(QStringLiteral("ProgramEndHelper.DISABLED_waits_for_the_quit"));
    ASSERT_TRUE(run.helperPassed()) << run.output.toStdString();
    EXPECT_EQ(run.output.count(QStringLiteral("about to quit with the application standing: yes")), 1)
        << run.output.toStdString();
}

} // namespace
