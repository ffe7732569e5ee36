// A test that leaves one of the private-home variables changed fails, and
// the next test of the process finds the variable as the program set it.

#include "platform/testsupport/SelfProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

struct Moved {
    const char* name;
    bool unset;
};

const Moved kMoved[] = {
    { "XDG_DATA_HOME", true },
    { "XDG_CONFIG_HOME", false },
    { "XDG_CACHE_HOME", true },
    { "QUILLMARK_HOME", false },
};

// Run only as the child of the test below, with QM_GUARD_MOVE naming the
// variable and QM_GUARD_UNSET saying how.
TEST(PrivateFoldersGuardHelper, DISABLED_moves_a_variable_away)
{
    const char* name = std::getenv("QM_GUARD_MOVE");
    ASSERT_NE(name, nullptr);
    if (std::getenv("QM_GUARD_UNSET"))
        unsetenv(name);
    else
        setenv(name, "/elsewhere", 1);
}

TEST(PrivateFoldersGuardHelper, DISABLED_finds_the_variable_as_the_program_set_it)
{
    const char* name = std::getenv("QM_GUARD_MOVE");
    ASSERT_NE(name, nullptr);
    const char* value = std::getenv(name);
    ASSERT_NE(value, nullptr);
    EXPECT_NE(std::string(value), "/elsewhere");
}

TEST(PrivateFoldersGuard, a_test_that_leaves_a_private_folder_moved_fails_and_the_next_test_is_spared)
{
    for (const Moved& moved : kMoved) {
        SCOPED_TRACE(moved.name);
        QMap<QString, QString> environment { { QStringLiteral("QM_GUARD_MOVE"), QString::fromLatin1(moved.name) } };
        if (moved.unset)
            environment.insert(QStringLiteral("QM_GUARD_UNSET"), QStringLiteral("1"));
        const testsupport::SelfRun run = testsupport::runSelf(
            QStringLiteral("PrivateFoldersGuardHelper.DISABLED_moves_a_variable_away:"
                           "PrivateFoldersGuardHelper.DISABLED_finds_the_variable_as_the_program_set_it"),
            environment);
        ASSERT_TRUE(run.started);
        ASSERT_TRUE(run.finished);
        EXPECT_NE(run.exitCode, 0) << run.output.toStdString();
        EXPECT_TRUE(
            run.output.contains(QStringLiteral("PrivateFoldersGuardHelper.DISABLED_moves_a_variable_away left %1")
                                    .arg(QString::fromLatin1(moved.name))))
            << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(
            QStringLiteral("[       OK ] PrivateFoldersGuardHelper.DISABLED_finds_the_variable_as_the_program_set_it")))
            << run.output.toStdString();
    }
}

} // namespace
