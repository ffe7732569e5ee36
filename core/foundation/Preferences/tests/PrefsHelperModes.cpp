// The second-process side of the preferences tests. Only runs when a test
// started this program with the helper variable set (see PrefsTestSupport.h).

#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Preferences/tests/PrefsTestSupport.h"
#include "platform/defaults/UbiquitousKeyValueStore.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

QString env(const char* name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

TEST(DISABLED_PrefsHelperProcess, run)
{
    // When disabled tests are included in a normal run, the variable is unset, so the mode is
    // empty and the test skips instead of reaching the failing branch.
    const QString mode = env(prefs_test::kHelperModeVariable);
    if (mode.isEmpty())
        GTEST_SKIP() << "only runs as a helper process";

    if (mode == QLatin1String("prefs-write") || mode == QLatin1String("prefs-print")) {
        // The parent passes its own suite name, so both processes work on the same stored values
        // under the fixed namespace "QM".
        auto prefs = QMPrefsAbstract::createWithSuiteName<QMPrefs>(env("QM_HELPER_SUITE"), QStringLiteral("QM"));
        ASSERT_TRUE(prefs.ok());
        if (mode == QLatin1String("prefs-write")) {
            // A missing or non-numeric size reads as 0 here, so a caller that wants a size must
            // pass it.
            prefs.value()->setFontSize(env("QM_HELPER_FONT_SIZE").toFloat());
            prefs.value()->setCloudKitUserID(env("QM_HELPER_USER"));
        } else {
            // The "VALUE:" prefix sets these lines apart from the test framework's own output on
            // the same stream.
            std::printf("VALUE:fontSize=%g\n", double(prefs.value()->fontSize()));
            std::printf("VALUE:cloudKitUserID=%s\n", qPrintable(prefs.value()->cloudKitUserID()));
            std::printf("VALUE:dev_shouldShowSyncLogging=%d\n", int(prefs.value()->dev_shouldShowSyncLogging()));
        }
    } else if (mode == QLatin1String("kvs-set")) {
        for (const QString& item : env("QM_HELPER_PAIRS").split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // Splitting at the first '=' lets a value contain more of them: "a=b=c" stores "b=c"
            // under "a".
            const qsizetype eq = item.indexOf(QLatin1Char('='));
            platform::UbiquitousKeyValueStore::defaultStore().setObjectForKey(item.mid(eq + 1), item.left(eq));
        }
    } else {
        FAIL() << "unknown helper mode " << qPrintable(mode);
    }
    std::fflush(stdout);
}

} // namespace
