// The share target's composition: every shared object it reaches is installed only while it lives.
#include "share-extension/QMXShareExtensionComposition.h"

#include "QMXKit/DataModel/tests/CompositionTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

TEST(QMXShareExtensionComposition, DISABLED_fresh_process)
{
    compositiontest::checkCompositionOfFreshProcess(
        compositiontest::processServiceProbes(), [] { return std::make_unique<QMXShareExtensionComposition>(); });
}

TEST(QMXShareExtensionComposition, installs_every_shared_object_the_program_reaches_only_while_it_lives)
{
    compositiontest::expectHelperPassesInAFreshProcess(
        QStringLiteral("QMXShareExtensionComposition.DISABLED_fresh_process"));
}
