// The extension host's composition: every shared object it reaches is installed only while it
// lives.
#include "Quillmark_Safari_Extension/QMSafariExtensionComposition.h"

#include "QMXKit/DataModel/tests/CompositionTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

TEST(QMSafariExtensionComposition, DISABLED_fresh_process)
{
    std::vector<compositiontest::Probe> probes = compositiontest::withProbes(compositiontest::processServiceProbes(),
        { { QStringLiteral("QMSafariExtensionViewController::shared()"),
            [] { return &QMSafariExtensionViewController::shared() != nullptr; } } });
    compositiontest::checkCompositionOfFreshProcess(probes, [] {
        auto composition = std::make_unique<QMSafariExtensionComposition>();
        composition->installViewController(QMSafariExtensionViewController::applicationEnvironment());
        return composition;
    });
}

TEST(QMSafariExtensionComposition, installs_every_shared_object_the_program_reaches_only_while_it_lives)
{
    compositiontest::expectHelperPassesInAFreshProcess(
        QStringLiteral("QMSafariExtensionComposition.DISABLED_fresh_process"));
}
