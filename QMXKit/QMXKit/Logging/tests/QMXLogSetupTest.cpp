// Logging set-up: the three session lines, the verbose switch, file logger limits and an unusable
// folder.
#include "QMXKit/Logging/QMXLogSetup.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Logging/QMXLogDirectory.h"
#include "QMXKit/Logging/QMXProcessLogging.h"
#include "QMXKit/Configuration/QuillmarkConfig.h"

#include "core/foundation/Logging/QMConsoleLogger.h"
#include "core/foundation/BuildAndDevice/QMRequestHeaders.h"

#include "platform/foundation/Process/Container.h"
#include "platform/logging/FileLogger.h"
#include "platform/logging/Log.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using platform::Log;

namespace {

// Undoes what a set-up installs: loggers added during the test and the
// default formatter's level.
class QMXLogSetupTest : public ::testing::Test {
protected:
    // Takes the snapshot that TearDown and addedFileLoggers compare with. The loggers and the
    // default formatter are shared by the whole process, so without it one test's set-up would
    // leak into the next.
    void SetUp() override
    {
        m_before = Log::allLoggers();
        m_savedLevel = QMLogFormatter::defaultFormatter()->logLevel();
    }
    // Tests that set up logging in a loop also call this by hand, followed by SetUp, at the end of
    // each pass. Otherwise the loggers of the first pass would still be installed in the second
    // and receive its messages too.
    void TearDown() override
    {
        // Loggers that were there before the test stay; only those missing from the snapshot are
        // removed.
        for (const auto& logger : Log::allLoggers()) {
            if (std::find(m_before.begin(), m_before.end(), logger) == m_before.end())
                Log::removeLogger(logger);
        }
        QMLogFormatter::defaultFormatter()->setLogLevel(m_savedLevel);
    }

    // The file loggers installed since SetUp, found by comparing pointers with the snapshot, so
    // one that existed earlier is not counted as the set-up's work.
    std::vector<std::shared_ptr<platform::FileLogger>> addedFileLoggers() const
    {
        std::vector<std::shared_ptr<platform::FileLogger>> result;
        for (const auto& logger : Log::allLoggers()) {
            if (std::find(m_before.begin(), m_before.end(), logger) != m_before.end())
                continue;
            if (auto file = std::dynamic_pointer_cast<platform::FileLogger>(logger))
                result.push_back(file);
        }
        return result;
    }

    // All non-empty lines of a folder's log files in the order they were written, so that tests
    // can address them by index. A file that cannot be opened adds nothing.
    static QStringList linesOfFolder(const QString& folder)
    {
        // Levels below error are written asynchronously; without the flush the files could be read
        // before their last lines arrive.
        Log::flush();
        QStringList lines;
        const QStringList files = platform::LogFileManager(folder).sortedLogFilePaths();
        // The manager lists the newest file first, so walking backwards puts older lines before
        // newer ones.
        for (auto it = files.crbegin(); it != files.crend(); ++it) {
            QFile file(*it);
            if (file.open(QIODevice::ReadOnly))
                lines += QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        }
        return lines;
    }

    std::vector<std::shared_ptr<platform::Logger>> m_before;
    unsigned long m_savedLevel = 0;
};

} // namespace

// Runs two sessions on the same folder to show that the second appends its own opening lines after
// the first one's. Each session yields four lines, the three opening ones and one warning, so
// eight are expected in all.
TEST_F(QMXLogSetupTest, every_session_opens_with_three_lines)
{
    const QString folder = testsupport::makeScratchDirectory(QStringLiteral("sessions")) + QStringLiteral("/Main");
    const auto formatter = QMLogFormatter::defaultFormatter();
    formatter->setLogLevel(QMLogLevelDefault);

    for (int session = 0; session < 2; ++session) {
        QMXSetupLoggingWithFormatter(QUrl::fromLocalFile(folder), formatter);
        QMXLogWarn("work of session %d", session);
        // Ends the session by removing its loggers; the next pass then starts with a fresh file
        // logger on the same folder, much as a restarted program would.
        TearDown();
        SetUp();
    }

    const QStringList lines = linesOfFolder(folder);
    const QStringList files = platform::LogFileManager(folder).sortedLogFilePaths();
    ASSERT_FALSE(files.isEmpty());
    ASSERT_EQ(lines.size(), 8) << lines.join('\n').toStdString();
    for (int session = 0; session < 2; ++session) {
        // Session 0 occupies indexes 0 to 3 and session 1 indexes 4 to 7.
        const int first = session * 4;
        EXPECT_TRUE(lines[first].endsWith(QStringLiteral("] I <App>     **** NEW SESSION ****")));
        EXPECT_TRUE(lines[first + 1].contains(QStringLiteral("] I <App>     ") + QMUserAgent() + QStringLiteral(" <")));
        // Both sessions must name the same path, the newest file at the end, which holds only if
        // the second session continues the first one's file instead of starting another.
        EXPECT_TRUE(lines[first + 2].endsWith(QStringLiteral("] I <App>     Log file: ") + files.first()))
            << lines[first + 2].toStdString();
        EXPECT_TRUE(lines[first + 3].endsWith(QStringLiteral("] W <App>     work of session %1").arg(session)));
    }
}

// Four messages are logged, one each at error, info, debug and verbose. The default level lets the
// first two through, giving 2 lines; the verbose switch raises the level to all, giving 4.
TEST_F(QMXLogSetupTest, verbose_switch_decides_debug_and_verbose_lines)
{
    const struct {
        bool verbose;
        int expectedLines;
    } cases[] = { { false, 2 }, { true, 4 } };
    for (const auto& c : cases) {
        const QString folder = testsupport::makeScratchDirectory(QStringLiteral("verbose")) + QStringLiteral("/Agent");
        // With verbose off the set-up leaves the level as it finds it, so each case has to begin
        // from a known one.
        QMLogFormatter::defaultFormatter()->setLogLevel(QMLogLevelDefault);
        QMXSetupLogging(QUrl::fromLocalFile(folder), c.verbose);
        EXPECT_EQ(QMLogFormatter::defaultFormatter()->logLevel(), c.verbose ? QMLogLevelAll : QMLogLevelDefault);
        QMXLogError("error");
        QMXLogInfo("info");
        QMXLogDebug("debug");
        QMXLogVerbose("verbose");
        const QStringList lines = linesOfFolder(folder).mid(3); // after the session lines
        EXPECT_EQ(lines.size(), c.expectedLines) << c.verbose;
        TearDown();
        SetUp();
    }
}

// Fills the folder with ten files dated 1 to 10 January 2020, then lets the set-up open its own.
// That makes eleven against a limit of ten, so the file of 1 January has to go.
TEST_F(QMXLogSetupTest, file_logger_limits_and_the_eleventh_file)
{
    const QString folder = testsupport::makeScratchDirectory(QStringLiteral("eleven")) + QStringLiteral("/Widgets");
    QDir().mkpath(folder);
    platform::LogFileManager existing(folder);
    // This manager is meant to leave the old files alone while creating them, so that the removal
    // checked below comes from the limit the set-up gives its own manager.
    existing.setMaximumNumberOfLogFiles(0);
    QStringList old;
    for (int day = 1; day <= 10; ++day) {
        const auto path = existing.createNewLogFile(QDateTime(QDate(2020, 1, day), QTime(8, 0), Qt::UTC));
        ASSERT_TRUE(path.ok());
        old.append(*path);
    }

    QMXSetupLoggingWithFormatter(QUrl::fromLocalFile(folder), QMLogFormatter::defaultFormatter());
    Log::flush();

    const QStringList files = existing.sortedLogFilePaths();
    ASSERT_EQ(files.size(), 10);
    EXPECT_FALSE(QFileInfo::exists(old.first()));
    // The newest file is none of the ten: the set-up started a new one rather than continuing the
    // file of 10 January.
    EXPECT_FALSE(old.contains(files.first()));

    const auto fileLoggers = addedFileLoggers();
    // Stops the test here on any other count, since the checks below index the first element.
    ASSERT_EQ(fileLoggers.size(), 1u);
    // The limits are written as literals, not as the header's constants, so that a changed
    // constant fails here. 2097152 is 2 * 1024 * 1024.
    EXPECT_EQ(fileLoggers[0]->maximumFileSize(), 2097152);
    EXPECT_EQ(fileLoggers[0]->logFileManager()->maximumNumberOfLogFiles(), 10u);
    // Compares shared pointers: the file logger must hold the very same formatter object, so later
    // changes to its level reach the file as well.
    EXPECT_EQ(fileLoggers[0]->logFormatter(), QMLogFormatter::defaultFormatter());
}

// A regular file stands where the log folder's parent should be, so the folder cannot be created
// whatever the user's permissions are. Set-up and a later error message must both get through
// this.
TEST_F(QMXLogSetupTest, unusable_folder_leaves_console_logging)
{
    const QString base = testsupport::makeScratchDirectory(QStringLiteral("unusable"));
    QFile blocker(base + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QMXSetupLoggingWithFormatter(
        QUrl::fromLocalFile(base + QStringLiteral("/file/Main")), QMLogFormatter::defaultFormatter());
    QMXLogError("still logging");
    bool hasConsole = false;
    for (const auto& logger : Log::allLoggers())
        hasConsole = hasConsole || std::dynamic_pointer_cast<QMConsoleLogger>(logger) != nullptr;
    EXPECT_TRUE(hasConsole);
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("/file/Main")));
}

// No set-up runs here: the name must already be registered by the static initializer in
// QMXLog.cpp.
TEST(QMXLog, app_context_is_registered_and_labelled)
{
    EXPECT_EQ(QMLogFormatter::registeredNameForContext(300), QStringLiteral("App"));

    platform::LogMessage message;
    message.flag = QMLogFlagInfo;
    message.context = QMXLogContext;
    // The five characters of "<App>" are followed by four spaces. The session lines above show
    // five, as one more separates the label from the text.
    EXPECT_EQ(QMLogFormatter::contextLabelForLogMessage(message), QStringLiteral("<App>    "));
    QMXLogNSLOG();
}

TEST(QMXLogDirectory, logs_live_under_the_state_root)
{
    const QMResult<QString> state = platform::Container::stateRoot(false);
    ASSERT_TRUE(state.ok());
    const QString logs = QMXGroupLogsDirectoryPath();
    EXPECT_EQ(logs, QDir(*state).filePath(QMXGroupIdentifierQuillmarkV2 + QStringLiteral("/Logs")));
    // Asking for the path is enough to create the directory.
    EXPECT_TRUE(QFileInfo(logs).isDir());
}

// Asks for the log directory first, so that it already exists, then plants two files in the
// earlier location and asks again. The second call has to move them with their contents unchanged
// and return the same path.
TEST(QMXLogDirectory, logs_of_an_earlier_version_move_over_once)
{
    const QMResult<QString> group = platform::Container::groupContainerPath(QMXGroupIdentifierQuillmarkV2);
    ASSERT_TRUE(group.ok());
    const QString earlier = QDir(*group).filePath(QStringLiteral("Data/Logs"));
    const QString logs = QMXGroupLogsDirectoryPath();
    ASSERT_TRUE(QDir().mkpath(earlier + QStringLiteral("/Main")));
    const struct {
        const char* file;
        QByteArray bytes;
    } files[] = { { "Main/old.log", "an old session\n" }, { "Main/older.log", "an older one\n" } };
    for (const auto& entry : files) {
        // The file object is closed at the end of each pass, so the bytes are on disk before the
        // move.
        QFile file(QDir(earlier).filePath(QString::fromLatin1(entry.file)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(entry.bytes);
    }
    EXPECT_EQ(QMXGroupLogsDirectoryPath(), logs);
    for (const auto& entry : files) {
        QFile file(QDir(logs).filePath(QString::fromLatin1(entry.file)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << entry.file;
        EXPECT_EQ(file.readAll(), entry.bytes) << entry.file;
    }
    // With the earlier folder gone, a later call finds nothing left to move.
    EXPECT_FALSE(QFileInfo::exists(earlier));
}

// The names are checked against literals because they are folder names on disk: a changed constant
// would send a process's new logs to a different folder from its existing ones.
TEST(QMXLogDirectory, each_process_has_its_named_folder)
{
    const QString logs = QMXGroupLogsDirectoryPath();
    const struct {
        QString folder;
        const char* name;
    } cases[] = {
        { QMXLogFolderMainApplication, "Main" },
        { QMXLogFolderAgent, "Agent" },
        { QMXLogFolderShareExtension, "ShareExt" },
        { QMXLogFolderIntentsExtension, "SiriIntents" },
        { QMXLogFolderWidgetsExtension, "Widgets" },
        { QMXLogFolderBrowserExtension, "BrowserExt" },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(entry.folder, QLatin1String(entry.name));
        EXPECT_EQ(
            QMXLogFolderURL(entry.folder), QUrl::fromLocalFile(logs + QLatin1Char('/') + QLatin1String(entry.name)));
    }
}

// Checks the console's mask and the file's content separately, since both share one formatter and
// only the mask sets them apart. Of five messages, the default level puts error, warning and info
// in the file, 3 lines; verbose puts all 5 there.
TEST_F(QMXLogSetupTest, the_terminal_shows_warnings_and_errors_unless_verbose)
{
    const struct {
        bool verbose;
        unsigned long consoleMask;
        int fileLines; // after the session lines
    } cases[] = { { false, QMLogFlagError | QMLogFlagWarning, 3 }, { true, ~0ul, 5 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.verbose);
        const QString folder = testsupport::makeScratchDirectory(QStringLiteral("terminal")) + QStringLiteral("/Main");
        QMLogFormatter::defaultFormatter()->setLogLevel(QMLogLevelDefault);
        QMXSetupLogging(QUrl::fromLocalFile(folder), c.verbose);
        std::vector<std::shared_ptr<QMConsoleLogger>> consoles;
        for (const auto& logger : Log::allLoggers()) {
            // Skips consoles installed before the test, so exactly one new console is expected
            // from the set-up.
            if (std::find(m_before.begin(), m_before.end(), logger) != m_before.end())
                continue;
            if (auto console = std::dynamic_pointer_cast<QMConsoleLogger>(logger))
                consoles.push_back(console);
        }
        ASSERT_EQ(consoles.size(), 1u);
        EXPECT_EQ(consoles[0]->levelMask(), c.consoleMask);
        QMXLogError("error");
        QMXLogWarn("warning");
        QMXLogInfo("a normal state");
        QMXLogDebug("debug");
        QMXLogVerbose("verbose");
        // The file keeps the normal states the terminal leaves out.
        const QStringList lines = linesOfFolder(folder).mid(3);
        EXPECT_EQ(lines.size(), c.fileLines) << lines.join('\n').toStdString();
        // The info line must reach the file in both cases, even when the console's mask holds it
        // back.
        EXPECT_EQ(lines.filter(QStringLiteral("a normal state")).size(), 1);
        TearDown();
        SetUp();
    }
}

// Covers the option alone, which leaves an empty list, the option between two other arguments,
// which keep their order, and a longer argument that merely starts with it and must survive.
TEST(QMXProcessLogging, the_logging_option_is_no_file_to_open)
{
    const struct {
        QStringList arguments, expected;
    } cases[] = {
        { { "--verbose" }, {} },
        { { "a.txt", "--verbose", "quillmark://post" }, { "a.txt", "quillmark://post" } },
        { { "--verbose-ish", "b.md" }, { "--verbose-ish", "b.md" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMXArgumentsWithoutLoggingOptions(c.arguments), c.expected) << c.arguments.join(' ').toStdString();
}
