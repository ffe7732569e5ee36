// The second-process side of the cross-process tests. Only runs when a test
// started this program with the helper variable set (see HelperProcess.h).

#include "platform/defaults/UbiquitousKeyValueStore.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/defaults/tests/HelperProcess.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using namespace platform;

namespace {

// Carries out one job for a parent test, chosen by the mode variable, with suite name, pairs,
// prefix and count also taken from the environment. Results go back as printed lines and as the
// outcome of the test run. An unset variable reads as empty text.
QString env(const char* name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

// "k1=v1;k2=v2" -> pairs.
QList<QPair<QString, QString>> pairs()
{
    QList<QPair<QString, QString>> result;
    for (const QString& item : env("QM_HELPER_PAIRS").split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        // Cuts at the first "=", so "k=a=b" gives the key k and the value "a=b".
        result.append({ item.left(eq), item.mid(eq + 1) });
    }
    return result;
}

// The DISABLED_ prefix keeps an ordinary run of the test program from entering this test.
TEST(DISABLED_DefaultsHelperProcess, run)
{
    const QString mode = env(defaults_test::kHelperModeVariable);
    // Without a mode there is no parent waiting, so a run of all disabled tests skips here and
    // does not fail as an unknown mode.
    if (mode.isEmpty())
        GTEST_SKIP() << "only runs as a helper process";

    if (mode == QLatin1String("set-strings")) {
        auto suite = UserDefaults::suite(env("QM_HELPER_SUITE"));
        ASSERT_TRUE(suite);
        for (const auto& [key, value] : pairs())
            suite->setObjectForKey(value, key);
    } else if (mode == QLatin1String("write-many")) {
        auto suite = UserDefaults::suite(env("QM_HELPER_SUITE"));
        ASSERT_TRUE(suite);
        const QString prefix = env("QM_HELPER_PREFIX");
        const int count = env("QM_HELPER_COUNT").toInt();
        for (int i = 0; i < count; ++i)
            suite->setInteger(i, prefix + QString::number(i));
    } else if (mode == QLatin1String("print-suite")) {
        // Reads the stored domain alone, so registered defaults cannot mix into the printed
        // values.
        const QVariantMap values = UserDefaults::standard().persistentDomainForName(env("QM_HELPER_SUITE"));
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            std::printf("VALUE:%s=%s\n", qPrintable(it.key()), qPrintable(it.value().toString()));
    } else if (mode == QLatin1String("kvs-set")) {
        for (const auto& [key, value] : pairs())
            UbiquitousKeyValueStore::defaultStore().setObjectForKey(value, key);
    } else {
        FAIL() << "unknown helper mode " << qPrintable(mode);
    }
    std::fflush(stdout);
}

} // namespace
