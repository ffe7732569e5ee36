// The process composition: services installed only while it lives, preferences first, the built
// media back end.
#include "QMXKit/DataModel/QMXProcessComposition.h"

#include "QMXKit/DataModel/tests/CompositionTestSupport.h"

#include "platform/player/MediaBackend.h"
#include "platform/testsupport/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// The prefix keeps this test out of ordinary runs; the next test starts it by name in a process of
// its own. The helper gets a factory and not a finished composition, so it can look at the
// services before, during and after the composition's life.
TEST(QMXProcessComposition, DISABLED_fresh_process)
{
    compositiontest::checkCompositionOfFreshProcess(compositiontest::processServiceProbes(),
        [] { return std::make_unique<QMXProgramComposition>(QStringLiteral("QMXKitTests")); });
}

TEST(QMXProcessComposition, installs_the_process_services_only_while_it_lives)
{
    // The text has to match the suite and test name above exactly, prefix included, so a rename
    // must be made in both places.
    compositiontest::expectHelperPassesInAFreshProcess(QStringLiteral("QMXProcessComposition.DISABLED_fresh_process"));
}

TEST(QMXProcessComposition, the_preferences_come_first_and_are_the_kits_for_the_core_too)
{
    const QMXProgramComposition composition(QStringLiteral("QMXKitTests"));
    // List equality includes the order, so this fixes the sequence of installation, with the
    // preferences first.
    EXPECT_EQ(composition.installed(),
        QStringList(
            { "QMXPrefs", "QMTempPrefs", "platform::Keychain", "CryptoKeyManager", "Remarkable", "QMNetworkMonitor",
                "QMReverseGeocodingService", "QMLocation details lookup", "QMErrorReporter", "QMImageCache" }));
    // Compares addresses after a cast to the base class: the core's accessor must return the kit's
    // very object, not an equal one.
    EXPECT_EQ(static_cast<QMPrefs*>(&QMXPrefs::sharedPrefs()), &QMPrefs::shared());
    EXPECT_EQ(platform::Composition::currentProgram(), QStringLiteral("QMXKitTests"));
}

TEST(QMXProcessComposition, a_program_plays_and_records_through_the_media_back_end_it_is_built_for)
{
    const struct {
        const char* name;
        std::optional<QByteArray> userSet;
        QByteArray expected;
    } cases[] = {
        { "chosen by the build", std::nullopt, platform::builtMediaBackend() },
        { "named by the user", QByteArrayLiteral("gstreamer"), QByteArrayLiteral("gstreamer") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the composition is made, because that is when the back end is chosen. With no
        // value from the user the built one is expected; a value already there must survive. The
        // composition is destroyed first, then the environment is restored.
        testsupport::ScopedEnvironment environment("QT_MEDIA_BACKEND", c.userSet);
        const QMXProgramComposition composition(QStringLiteral("QMXKitTests"));
        EXPECT_EQ(qgetenv("QT_MEDIA_BACKEND"), c.expected);
    }
}
