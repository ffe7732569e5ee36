// Test runner detection: the rule by name or configuration key, and the mark only a test program sets.
#include "core/foundation/Support/QMTestingProcess.h"

#include <gtest/gtest.h>

namespace {

// Checks two forms of the same question: a rule over a given process name and environment map, and
// a process-wide mark that is set by a call. The first test runs the rule over a table, where an
// exact, case-sensitive name or the mere presence of the key is enough. The second changes the
// real environment and the mark of the running process, so it saves both first and puts them back
// at the end.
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

TEST(QMTestingProcess, only_a_test_program_marks_itself_and_no_environment_variable_does)
{
    const QByteArray key = QMTestConfigurationEnvironmentKey.toUtf8();
    // Presence is saved apart from the value, since qgetenv gives an empty array both for an unset
    // variable and for one set to nothing.
    const bool hadKey = qEnvironmentVariableIsSet(key.constData());
    const QByteArray saved = qgetenv(key.constData());
    const bool wasMarked = isTestingProcess();
    // A test program may have marked itself already, and the loop's expectations would then fail
    // whatever the environment held.
    setTestingProcess(false);
    // The key that once turned the guards off, with a value or without one.
    for (const QByteArray& value : { QByteArray("/tmp/config"), QByteArray() }) {
        qputenv(key.constData(), value);
        EXPECT_FALSE(isTestingProcess()) << "the environment made a shipped program a test runner";
    }
    // With the key gone, only the mark can account for the true answer below.
    qunsetenv(key.constData());
    setTestingProcess(true);
    EXPECT_TRUE(isTestingProcess());
    setTestingProcess(false);
    EXPECT_FALSE(isTestingProcess());
    setTestingProcess(wasMarked);
    if (hadKey)
        qputenv(key.constData(), saved);
}

} // namespace
