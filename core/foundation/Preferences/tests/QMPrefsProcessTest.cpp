// The core preferences shared by two real processes on one suite.

#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Preferences/tests/PrefsTestSupport.h"

#include <QStringList>

#include <gtest/gtest.h>

using prefs_test::runHelper;
using prefs_test::uniqueSuiteName;

namespace {

// Both directions use one freshly named suite, handed to the helper through QM_HELPER_SUITE.
TEST(QMPrefsProcesses, a_preference_written_in_one_process_is_read_in_the_other)
{
    const QString suite = uniqueSuiteName(QStringLiteral("processes"));
    auto prefs = QMPrefsAbstract::createWithSuiteName<QMPrefs>(suite, QStringLiteral("QM")).value();

    // This process writes, the other reads.
    prefs->setFontSize(17.5f);
    prefs->setDev_shouldShowSyncLogging(true);
    QString output;
    // ASSERT stops the test here, since the output checks below mean nothing if the helper failed.
    ASSERT_TRUE(runHelper(QStringLiteral("prefs-print"), { { "QM_HELPER_SUITE", suite } }, &output))
        << qPrintable(output);
    // The closing line feed pins the whole value, so a printed 17.50 would not match.
    EXPECT_TRUE(output.contains(QStringLiteral("VALUE:fontSize=17.5\n"))) << qPrintable(output);
    EXPECT_TRUE(output.contains(QStringLiteral("VALUE:dev_shouldShowSyncLogging=1\n"))) << qPrintable(output);

    // The other writes, this one reads; its observers hear of it.
    int observed = 0;
    auto handle = prefs->addObserverForProperty(
        QStringLiteral("fontSize"), nullptr, [&](QMPrefsAbstract*, const QString&) { ++observed; });
    ASSERT_TRUE(runHelper(QStringLiteral("prefs-write"),
        { { "QM_HELPER_SUITE", suite }, { "QM_HELPER_FONT_SIZE", "21" }, { "QM_HELPER_USER", "_user42" } }, &output))
        << qPrintable(output);
    // The write comes from another process, so the test waits for it to show. Only the user ID is
    // waited for. The font size is then checked once, which relies on the helper's font size being
    // visible by the time its user ID is.
    ASSERT_TRUE(prefs_test::waitFor([&] { return prefs->cloudKitUserID() == QLatin1String("_user42"); }));
    EXPECT_FLOAT_EQ(prefs->fontSize(), 21.0f);
    EXPECT_TRUE(prefs->dev_shouldShowSyncLogging()) << "keys the other process did not write survive";
    EXPECT_EQ(observed, 0) << "observers hear of writes made through a preferences object of this process only";
}

} // namespace
