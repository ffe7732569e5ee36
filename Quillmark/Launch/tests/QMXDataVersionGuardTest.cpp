// The data-build-number file by thousands, the rollback warning and the
// version history, on the test's preferences and a scratch data folder.

#include "Quillmark/Launch/QMXDataVersionGuard.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <optional>

namespace {

class QMXDataVersionGuardTest : public ::testing::Test {
protected:
    QMXDataVersionGuardTest()
        : directory(testsupport::makeScratchDirectory(QStringLiteral("data")))
    {
        prefs().setLatestBuildNumber(0);
        prefs().setPreviousBundleVersion(QString());
        prefs().setPreviousBundleString(QString());
    }

    static QMXPrefs& prefs() { return QMXPrefs::sharedPrefs(); }

    QMXDataVersionGuard guard(const QString& build, const QString& shortVersion = QStringLiteral("2.9"))
    {
        return QMXDataVersionGuard(
            prefs(), directory, { build, build, shortVersion },
            [this](platform::Alert& alert) {
                alerts.append(alert.messageText());
                informativeTexts.append(alert.informativeText());
                return answer;
            },
            [this](int status) { exitStatus = status; });
    }

    void writeFile(const QByteArray& content)
    {
        QFile file(QDir(directory).filePath(QMXDataBuildNumberFileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    std::optional<QByteArray> fileContent() const
    {
        QFile file(QDir(directory).filePath(QMXDataBuildNumberFileName));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    }

    QString directory;
    QStringList alerts;
    QStringList informativeTexts;
    platform::ModalResponse answer = platform::AlertFirstButtonReturn;
    std::optional<int> exitStatus;
};

TEST_F(QMXDataVersionGuardTest, data_of_a_later_thousand_refuses_the_launch_and_keeps_the_file)
{
    const struct {
        std::optional<QByteArray> file;
        const char* running;
        bool passes;
        QByteArray fileAfter;
    } cases[] = {
        { QByteArray("1500"), "1999", true, "1999" },
        { QByteArray("1999"), "1500", true, "1500" }, // lower within the thousand
        { QByteArray("2000"), "1999", false, "2000" },
        { QByteArray("1000"), "999", false, "1000" },
        { QByteArray("999"), "1000", true, "1000" },
        { std::nullopt, "1500", true, "1500" },
        { QByteArray(""), "1500", true, "1500" },
        { QByteArray("not a number"), "1500", true, "1500" },
        { QByteArray("1500"), "1500", true, "1500" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.running);
        QFile::remove(QDir(directory).filePath(QMXDataBuildNumberFileName));
        if (c.file)
            writeFile(*c.file);
        alerts.clear();
        exitStatus.reset();
        EXPECT_EQ(guard(QString::fromLatin1(c.running)).checkAppDataVersion(), c.passes);
        EXPECT_EQ(fileContent(), std::optional<QByteArray>(c.fileAfter)) << "written without a line end, or kept";
        if (c.passes) {
            EXPECT_TRUE(alerts.isEmpty());
            EXPECT_FALSE(exitStatus.has_value());
        } else {
            EXPECT_EQ(alerts, QStringList { QStringLiteral("Please update Quillmark") });
            EXPECT_TRUE(informativeTexts.last().startsWith(
                QStringLiteral("You have previously used a future version of Quillmark, and the app data is unusable "
                               "by this older version of Quillmark.  Please upgrade")));
            EXPECT_EQ(exitStatus, std::optional<int>(0));
        }
    }
}

TEST_F(QMXDataVersionGuardTest, rollback_warns_once_and_records_the_accepted_build)
{
    int completions = 0;
    const auto completion = [&completions](bool proceed) {
        EXPECT_TRUE(proceed);
        ++completions;
    };
    guard(QStringLiteral("510")).presentVersionRollbackWarningIfNecessaryWithCompletion(completion);
    EXPECT_TRUE(alerts.isEmpty()) << "a first launch records its build without a warning";
    EXPECT_EQ(prefs().latestBuildNumber(), 510);

    guard(QStringLiteral("500")).presentVersionRollbackWarningIfNecessaryWithCompletion(completion);
    EXPECT_EQ(alerts, QStringList { QStringLiteral("Version Rollback Detected") });
    EXPECT_EQ(prefs().latestBuildNumber(), 500) << "Continue Anyway records the older build";
    EXPECT_EQ(completions, 2);

    alerts.clear();
    guard(QStringLiteral("500")).presentVersionRollbackWarningIfNecessaryWithCompletion(completion);
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(completions, 3);
}

TEST_F(QMXDataVersionGuardTest, refusing_the_rollback_ends_the_process_without_completion)
{
    prefs().setLatestBuildNumber(510);
    answer = platform::AlertFirstButtonReturn + 1; // "Quit"
    bool completed = false;
    guard(QStringLiteral("500")).presentVersionRollbackWarningIfNecessaryWithCompletion([&](bool) {
        completed = true;
    });
    EXPECT_FALSE(completed);
    EXPECT_EQ(exitStatus, std::optional<int>(0));
    EXPECT_EQ(prefs().latestBuildNumber(), 510);
}

TEST_F(QMXDataVersionGuardTest, version_history_tells_new_installs_versions_and_major_versions)
{
    QMXDataVersionGuard first = guard(QStringLiteral("500"), QStringLiteral("7.1"));
    EXPECT_TRUE(first.isNewInstall());
    EXPECT_TRUE(first.isNewVersion());
    first.updatePreviousVersion();
    EXPECT_FALSE(first.isNewInstall());
    EXPECT_FALSE(first.isNewVersion());

    const struct {
        const char* previous;
        const char* running;
        bool major;
    } cases[] = {
        { "7.1", "7.1.3", false },
        { "7.1", "7.2", true },
        { "7", "7", true },
        { "7.1.3", "7.1", false },
        { "6.9", "7.1", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.running);
        prefs().setPreviousBundleString(QString::fromLatin1(c.previous));
        EXPECT_EQ(guard(QStringLiteral("500"), QString::fromLatin1(c.running)).isNewMajorVersion(), c.major);
    }
    EXPECT_TRUE(guard(QStringLiteral("501")).isNewVersion());
}

} // namespace
