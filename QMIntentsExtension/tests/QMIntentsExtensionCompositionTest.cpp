// The intents service's composition: every shared object the program reaches installed only while
// the root lives.
#include "QMIntentsExtension/QMIntentsExtensionComposition.h"

#include "QMXKit/DataModel/tests/CompositionTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

TEST(QMIntentsExtensionComposition, DISABLED_fresh_process)
{
    compositiontest::checkCompositionOfFreshProcess(
        compositiontest::processServiceProbes(), [] { return std::make_unique<QMIntentsExtensionComposition>(); });
}

TEST(QMIntentsExtensionComposition, installs_every_shared_object_the_program_reaches_only_while_it_lives)
{
    compositiontest::expectHelperPassesInAFreshProcess(
        QStringLiteral("QMIntentsExtensionComposition.DISABLED_fresh_process"));
}
