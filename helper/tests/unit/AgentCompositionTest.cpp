// The helper's composition: every shared object it reaches is installed only while it lives.
#include "AgentComposition.h"

#include "QMXKit/DataModel/tests/CompositionTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

TEST(AgentComposition, DISABLED_fresh_process)
{
    compositiontest::checkCompositionOfFreshProcess(
        compositiontest::processServiceProbes(), [] { return std::make_unique<AgentComposition>(); });
}

TEST(AgentComposition, installs_every_shared_object_the_program_reaches_only_while_it_lives)
{
    compositiontest::expectHelperPassesInAFreshProcess(QStringLiteral("AgentComposition.DISABLED_fresh_process"));
}
