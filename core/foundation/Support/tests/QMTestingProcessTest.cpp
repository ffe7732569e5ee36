// Test runner detection by name or configuration key, read from the environment on every call.
#include "core/foundation/Support/QMTestingProcess.h"

#include <gtest/gtest.h>

namespace {

TEST(QMTestingProcess, a_runner_is_recognised_by_its_name_or_the_configuration_key)
{
    struct Case {
        const char* name;
        QString processName;
        QMap<QString, QString> environment;
        bool testing;
    };
    const Case cases[] = {
        { "runner name alone", QStringLiteral("xctest"), {}, true },
        { "key with a value", QStringLiteral("quillmark2"),
            { { QStringLiteral("XCTestConfigurationFilePath"), QStringLiteral("/tmp/x") } }, true },
        { "key with an empty value", QStringLiteral("quillmark2"),
            { { QStringLiteral("XCTestConfigurationFilePath"), QString() } }, true },
        { "ordinary process", QStringLiteral("quillmark2"), { { QStringLiteral("HOME"), QStringLiteral("/home/a") } },
            false },
        { "name differs in case", QStringLiteral("XCTest"), {}, false },
        { "key differs in case", QStringLiteral("quillmark2"),
            { { QStringLiteral("xctestconfigurationfilepath"), QStringLiteral("1") } }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isTestingProcess(c.processName, c.environment), c.testing);
    }
}

TEST(QMTestingProcess, the_live_check_reads_the_environment_on_every_call)
{
    const QByteArray key = QMTestConfigurationEnvironmentKey.toUtf8();
    const bool hadKey = qEnvironmentVariableIsSet(key.constData());
    const QByteArray saved = qgetenv(key.constData());
    qunsetenv(key.constData());
    EXPECT_FALSE(isTestingProcess());
    qputenv(key.constData(), QByteArray("/tmp/config"));
    EXPECT_TRUE(isTestingProcess());
    qunsetenv(key.constData());
    EXPECT_FALSE(isTestingProcess());
    // Present with no value still counts, as for a given environment.
    qputenv(key.constData(), QByteArray());
    EXPECT_TRUE(isTestingProcess());
    qunsetenv(key.constData());
    EXPECT_FALSE(isTestingProcess());
    if (hadKey)
        qputenv(key.constData(), saved);
}

} // namespace
