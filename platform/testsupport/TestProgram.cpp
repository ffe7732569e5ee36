// The test programs' main(): GoogleTest, a private home, and the needed Qt application object.
#include "platform/testsupport/TestProgram.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

// GoogleTest has read the sharding and report variables by the time the
// environments are set up; tests that start this program or another one as
// a child must not pass them on, or the child would run only its own shard
// of the filter it was given and overwrite this shard's report.
class ChildProcessEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        for (const char* name :
            { "GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE", "GTEST_OUTPUT" })
            unsetenv(name);
    }
};

// The variables that keep a test process's files in its private home. A
// test that changes one and leaves it changed sends the later tests' files
// (keys, keychain items, caches) into the real home, where the next run of
// the program finds them: that test fails, and the values are put back.
class PrivateFoldersGuard : public ::testing::EmptyTestEventListener {
public:
    PrivateFoldersGuard()
    {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            m_values.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        for (std::size_t i = 0; i < std::size(kNames); ++i) {
            const char* value = std::getenv(kNames[i]);
            const std::optional<std::string> now = value ? std::optional<std::string>(value) : std::nullopt;
            if (now == m_values[i])
                continue;
            ADD_FAILURE() << test.test_suite_name() << "." << test.name() << " left " << kNames[i] << " "
                          << (now ? "as " + *now : std::string("unset")) << " instead of "
                          << m_values[i].value_or("unset");
            if (m_values[i])
                setenv(kNames[i], m_values[i]->c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
    }

private:
    static constexpr const char* kNames[]
        = { "QUILLMARK_HOME", "TMPDIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME" };
    std::vector<std::optional<std::string>> m_values;
};

} // namespace

namespace testsupport {

int runTestProgram(int argc, char** argv, const ApplicationFactory& makeApplication)
{
    ::testing::InitGoogleTest(&argc, argv);

    // A private home per test process; kept when the caller already chose one
    // (a child process started by a test inherits its parent's).
    std::string home;
    bool ownHome = false;
    if (const char* given = std::getenv("QUILLMARK_HOME"); given && *given) {
        home = given;
    } else {
        std::string pattern = (QDir::tempPath() + QStringLiteral("/qm-test-XXXXXX")).toStdString();
        if (!mkdtemp(pattern.data()))
            return 2;
        home = pattern;
        ownHome = true;
        setenv("QUILLMARK_HOME", home.c_str(), 1);
    }
    // Temporary files too: the private temporary root is per user, so test
    // processes running side by side would otherwise see each other's files.
    if (ownHome) {
        const std::string tmp = home + "/tmp";
        QDir().mkpath(QString::fromStdString(tmp));
        setenv("TMPDIR", tmp.c_str(), 1);
    }
    setenv("XDG_DATA_HOME", (home + "/xdg-data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/xdg-config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/xdg-cache").c_str(), 1);
    // Tests keep keychain items in their private home, never in the user's
    // session keyring (the keychain tests choose a keyring of their own).
    setenv("QM_KEYCHAIN_STORE", "file", 0);

    const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);
    ::testing::AddGlobalTestEnvironment(new ChildProcessEnvironment);
    ::testing::UnitTest::GetInstance()->listeners().Append(new PrivateFoldersGuard);
    const int result = RUN_ALL_TESTS();
    // The program's windows go at quit, while the application object still
    // stands (they wait for aboutToQuit, which only the event loop's end
    // sends). A test program ends the same way; else a window left open by
    // a test went with the application object's children, after the
    // application had taken the window system down, and the process crashed
    // on its way out after every test had passed.
    QMetaObject::invokeMethod(app.get(), "aboutToQuit", Qt::DirectConnection);
    if (ownHome && !std::getenv("QM_KEEP_TEST_HOME"))
        QDir(QString::fromStdString(home)).removeRecursively();
    return result;
}

} // namespace testsupport
