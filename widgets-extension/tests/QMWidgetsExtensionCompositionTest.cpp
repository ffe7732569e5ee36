// The widget host's composition: every shared object it reaches is installed only while it lives.
#include "widgets-extension/QMWidgetsExtensionComposition.h"

#include "QMXKit/DataModel/tests/CompositionTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

TEST(QMWidgetsExtensionComposition, DISABLED_fresh_process)
{
    compositiontest::checkCompositionOfFreshProcess(
        compositiontest::processServiceProbes(), [] { return std::make_unique<QMWidgetsExtensionComposition>(); });
}

TEST(QMWidgetsExtensionComposition, installs_every_shared_object_the_program_reaches_only_while_it_lives)
{
    compositiontest::expectHelperPassesInAFreshProcess(
        QStringLiteral("QMWidgetsExtensionComposition.DISABLED_fresh_process"));
}
