// The tool's composition: every shared object it reaches is installed only while it lives.
#include "Shellwork/Main/ShellworkComposition.h"

#include "QMXKit/DataModel/tests/CompositionTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

TEST(ShellworkComposition, DISABLED_fresh_process)
{
    compositiontest::checkCompositionOfFreshProcess(
        compositiontest::processServiceProbes(), [] { return std::make_unique<ShellworkComposition>(); });
}

TEST(ShellworkComposition, installs_every_shared_object_the_program_reaches_only_while_it_lives)
{
    compositiontest::expectHelperPassesInAFreshProcess(QStringLiteral("ShellworkComposition.DISABLED_fresh_process"));
}
