// Log files and the file logger: name order, the file limit, rolling by size and age, write
// failures, formatters and empty directories.
#include "platform/logging/FileLogger.h"
#include "platform/logging/Log.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using platform::FileLogger;
using platform::LogFileManager;
using platform::LogMessage;

namespace {

// The timestamp stays unset: without a formatter the line is the bare text, and file ages come
// from the logger's clock.
LogMessage textMessage(const QString& text)
{
    LogMessage message;
    message.message = text;
    message.flag = 1;
    return message;
}

// A file that cannot be opened reads as a null string, so a comparison with expected text fails
// instead of crashing.
QString readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// ASSERT_TRUE needs a function returning void, and its failure leaves touch() but not the calling
// test. WriteOnly truncates, so an existing file would be emptied.
void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// A clock the test moves by hand.
struct ManualClock {
    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
    std::function<QDateTime()> function()
    {
        // The lambda holds a pointer to this clock, so a logger sees each change of now at its
        // next call. The clock must therefore outlive the logger, which is why the tests declare
        // it first.
        return [this] { return now; };
    }
};

} // namespace

TEST(LogFileManager, names_sort_by_creation_time_and_foreign_files_are_ignored)
{
    const QString dir = testsupport::makeScratchDirectory(QStringLiteral("names"));
    LogFileManager manager(dir, QStringLiteral("Quillmark App"));

    const QDateTime t0(QDate(2024, 1, 2), QTime(3, 4, 5, 6), Qt::UTC);
    const auto first = manager.createNewLogFile(t0);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(QFileInfo(*first).fileName(), QStringLiteral("Quillmark App 2024-01-02--03-04-05-006.log"));

    // The same instant again: the next free millisecond.
    const auto second = manager.createNewLogFile(t0);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(QFileInfo(*second).fileName(), QStringLiteral("Quillmark App 2024-01-02--03-04-05-007.log"));
    const auto third = manager.createNewLogFile(t0.addDays(400));
    ASSERT_TRUE(third.ok());

    // Three ways to be foreign: no log name at all, a valid date behind another prefix, and the
    // right prefix without a date.
    touch(dir + QStringLiteral("/notes.txt"));
    touch(dir + QStringLiteral("/Other 2024-01-02--03-04-05-006.log"));
    touch(dir + QStringLiteral("/Quillmark App garbage.log"));

    // A clock that stepped back still yields the newest name.
    const auto fourth = manager.createNewLogFile(t0.addDays(-1));
    ASSERT_TRUE(fourth.ok());
    // The request was for a day before t0, but the newest file is the third, so the name becomes
    // the third's time plus one millisecond.
    EXPECT_EQ(manager.creationDateOfLogFile(QFileInfo(*fourth).fileName()), t0.addDays(400).addMSecs(1));

    EXPECT_EQ(manager.sortedLogFilePaths(), (QStringList { *fourth, *third, *second, *first }));
    EXPECT_EQ(manager.creationDateOfLogFile(QFileInfo(*first).fileName()), t0);
    // The digits and separators are all in place; month 13 is what disqualifies the name.
    EXPECT_FALSE(manager.isLogFile(QStringLiteral("Quillmark App 2024-13-02--03-04-05-006.log")));
}

TEST(LogFileManager, keeps_at_most_the_limit_deleting_the_oldest)
{
    const QString dir = testsupport::makeScratchDirectory(QStringLiteral("limit"));
    LogFileManager manager(dir, QStringLiteral("p"));
    EXPECT_EQ(manager.maximumNumberOfLogFiles(), 10u);
    touch(dir + QStringLiteral("/unrelated.log"));

    QStringList created;
    QDateTime t(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    // Eleven files one second apart against the limit of ten: creating the last one deletes
    // created[0], and the newest becomes remaining.first().
    for (int i = 0; i < 11; ++i) {
        const auto path = manager.createNewLogFile(t.addSecs(i));
        ASSERT_TRUE(path.ok());
        created.append(*path);
    }
    const QStringList remaining = manager.sortedLogFilePaths();
    ASSERT_EQ(remaining.size(), 10);
    EXPECT_FALSE(QFileInfo::exists(created.first()));
    EXPECT_EQ(remaining.first(), created.last());
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/unrelated.log")));

    // Lowering the limit deletes at once, without waiting for the next file: of the ten left, the
    // three newest stay, indexes 10, 9 and 8.
    manager.setMaximumNumberOfLogFiles(3);
    EXPECT_EQ(manager.sortedLogFilePaths(), (QStringList { created[10], created[9], created[8] }));
}

TEST(FileLogger, writes_lines_and_rolls_at_the_size_limit)
{
    const QString dir = testsupport::makeScratchDirectory(QStringLiteral("size"));
    auto manager = std::make_shared<LogFileManager>(dir, QStringLiteral("p"));
    FileLogger logger(manager);
    EXPECT_EQ(logger.maximumFileSize(), 1024 * 1024);
    // The limit is no hard cap on the size: after 11 bytes there is still room, so the second line
    // is written whole and brings the file to 22. The third line then goes to a new file.
    logger.setMaximumFileSize(20);

    logger.logMessage(textMessage(QStringLiteral("0123456789"))); // 11 bytes
    const QString firstFile = logger.currentLogFilePath();
    logger.logMessage(textMessage(QStringLiteral("abcdefghij"))); // 22 bytes: full
    logger.logMessage(textMessage(QStringLiteral("next")));

    const QStringList files = manager->sortedLogFilePaths();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files.last(), firstFile);
    EXPECT_EQ(readFile(firstFile), QStringLiteral("0123456789\nabcdefghij\n"));
    EXPECT_EQ(readFile(files.first()), QStringLiteral("next\n"));
}

TEST(FileLogger, rolls_when_the_file_is_a_day_old_and_reuses_a_fresh_one)
{
    const QString dir = testsupport::makeScratchDirectory(QStringLiteral("age"));
    auto manager = std::make_shared<LogFileManager>(dir, QStringLiteral("p"));
    ManualClock clock;
    {
        // The inner scope destroys this logger, so the next one has to find the existing file
        // through the manager's directory.
        FileLogger logger(manager);
        logger.setClock(clock.function());
        logger.logMessage(textMessage(QStringLiteral("one")));
        clock.now = clock.now.addSecs(60 * 60);
        logger.logMessage(textMessage(QStringLiteral("two")));
        ASSERT_EQ(manager->sortedLogFilePaths().size(), 1);
    }
    {
        // A new session an hour later continues the fresh file...
        FileLogger logger(manager);
        logger.setClock(clock.function());
        logger.logMessage(textMessage(QStringLiteral("three")));
        ASSERT_EQ(manager->sortedLogFilePaths().size(), 1);
        EXPECT_EQ(readFile(manager->sortedLogFilePaths().first()), QStringLiteral("one\ntwo\nthree\n"));

        // ...until the file is 24 hours old.
        clock.now = clock.now.addSecs(23 * 60 * 60);
        // The file dates from 10:00 and the clock now shows 10:00 the next day, so an age of
        // exactly 24 hours already rolls. The second logger has been in use for just 23 of them,
        // so the age must count from the file's creation, not from the session's start.
        logger.logMessage(textMessage(QStringLiteral("four")));
    }
    const QStringList files = manager->sortedLogFilePaths();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(readFile(files.first()), QStringLiteral("four\n"));
    // The new file's name carries the time of the logger's clock, not of the system clock.
    EXPECT_EQ(manager->creationDateOfLogFile(QFileInfo(files.first()).fileName()), clock.now);
}

TEST(FileLogger, explicit_roll_and_no_reuse_start_new_files)
{
    const QString dir = testsupport::makeScratchDirectory(QStringLiteral("roll"));
    auto manager = std::make_shared<LogFileManager>(dir, QStringLiteral("p"));
    ManualClock clock;
    FileLogger logger(manager);
    logger.setClock(clock.function());
    // The clock stands still throughout this test, so the three files get distinct, ordered names
    // through the manager's rule of one millisecond after the newest.
    logger.logMessage(textMessage(QStringLiteral("a")));
    logger.rollLogFile();
    logger.logMessage(textMessage(QStringLiteral("b")));
    EXPECT_EQ(manager->sortedLogFilePaths().size(), 2);

    FileLogger fresh(manager);
    fresh.setClock(clock.function());
    // Without this the new logger would continue the fresh file holding b, as the age test shows,
    // and there would be two files instead of three.
    fresh.setReusesExistingLogFile(false);
    fresh.logMessage(textMessage(QStringLiteral("c")));
    const QStringList files = manager->sortedLogFilePaths();
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(readFile(files.first()), QStringLiteral("c\n"));
}

TEST(FileLogger, many_rolls_keep_the_file_count_bounded)
{
    const QString dir = testsupport::makeScratchDirectory(QStringLiteral("bounded"));
    auto manager = std::make_shared<LogFileManager>(dir, QStringLiteral("p"));
    manager->setMaximumNumberOfLogFiles(4);
    FileLogger logger(manager);
    // Each line is at least two bytes with its newline, so a single one fills a file and the 30
    // messages make 30 files. The limit of four leaves 26 to 29, newest first. Many are created
    // within the same millisecond, so this also leans on the names staying in order.
    logger.setMaximumFileSize(1);
    for (int i = 0; i < 30; ++i)
        logger.logMessage(textMessage(QString::number(i)));
    const QStringList files = manager->sortedLogFilePaths();
    ASSERT_EQ(files.size(), 4);
    EXPECT_EQ(readFile(files.first()), QStringLiteral("29\n"));
    EXPECT_EQ(readFile(files.last()), QStringLiteral("26\n"));
}

TEST(FileLogger, write_failures_drop_lines_and_logging_recovers)
{
    const QString base = testsupport::makeScratchDirectory(QStringLiteral("failing"));
    const QString blocker = base + QStringLiteral("/blocker");
    touch(blocker);
    // The log directory would have to live below a regular file.
    auto manager = std::make_shared<LogFileManager>(blocker + QStringLiteral("/logs"), QStringLiteral("p"));
    FileLogger logger(manager);
    logger.logMessage(textMessage(QStringLiteral("lost")));
    // An empty path is how the logger reports that it has no open file; the message is dropped
    // without an error reaching the caller.
    EXPECT_TRUE(logger.currentLogFilePath().isEmpty());

    // With the blocker gone the directory can be created. The same logger must try again on its
    // next line, and the file then holds kept alone, because lost was not saved up.
    ASSERT_TRUE(QFile::remove(blocker));
    logger.logMessage(textMessage(QStringLiteral("kept")));
    const QString path = logger.currentLogFilePath();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(readFile(path), QStringLiteral("kept\n"));

    // The current file deleted behind the logger's back: the next line starts a new one.
    ASSERT_TRUE(QFile::remove(path));
    logger.logMessage(textMessage(QStringLiteral("again")));
    const QString newPath = logger.currentLogFilePath();
    // On Linux a deleted file that is still open accepts writes without an error, so the logger
    // has to notice the missing path itself, or this line would vanish with the old file.
    EXPECT_EQ(readFile(newPath), QStringLiteral("again\n"));
}

TEST(FileLogger, formatter_applies_and_filtered_messages_write_nothing)
{
    class EvenOnly : public platform::LogFormatter {
    public:
        std::optional<QString> formatLogMessage(const LogMessage& m) const override
        {
            // Odd numbers give no line at all, not an empty one, so the file expected below has no
            // blank lines between #0, #2 and #4.
            if (m.message.toInt() % 2)
                return std::nullopt;
            return QStringLiteral("#") + m.message;
        }
    };
    const QString dir = testsupport::makeScratchDirectory(QStringLiteral("formatted"));
    auto manager = std::make_shared<LogFileManager>(dir, QStringLiteral("p"));
    auto logger = std::make_shared<FileLogger>(manager);
    // The formatter is in place before the logger joins Log, so no message can arrive unformatted.
    logger->setLogFormatter(std::make_shared<EvenOnly>());
    platform::Log::addLogger(logger);
    for (int i = 0; i < 6; ++i)
        platform::Log::log(true, 31, 4, 0, "", "", 0, QString(), QString::number(i));
    // Messages reach the logger on the logging queue's thread, so the flush has to come before the
    // file is read.
    platform::Log::flush();
    // Log is shared by the whole process; a logger left in it would go on receiving messages from
    // later tests.
    platform::Log::removeLogger(logger);
    EXPECT_EQ(readFile(logger->currentLogFilePath()), QStringLiteral("#0\n#2\n#4\n"));
}

TEST(FileLogger, empty_directory_names_nowhere)
{
    // Log files of this prefix in the working directory must stay untouched.
    const QString cwd = testsupport::makeScratchDirectory(QStringLiteral("cwd"));
    const QString saved = QDir::currentPath();
    // Qt resolves an empty directory path to the working directory, so the test moves there and
    // plants two files with valid names as bait. The setting is process-wide and is restored at
    // the end.
    ASSERT_TRUE(QDir::setCurrent(cwd));
    touch(cwd + QStringLiteral("/p 2020-01-01--00-00-00-000.log"));
    touch(cwd + QStringLiteral("/p 2020-01-02--00-00-00-000.log"));

    auto manager = std::make_shared<LogFileManager>(QString(), QStringLiteral("p"));
    manager->setMaximumNumberOfLogFiles(0);
    // A limit of one would delete the older bait file if the empty path were taken for the working
    // directory. Going from 0, which keeps every file, to 1 is a real lowering of the limit.
    manager->setMaximumNumberOfLogFiles(1);
    FileLogger logger(manager);
    logger.logMessage(textMessage(QStringLiteral("nowhere")));
    EXPECT_TRUE(logger.currentLogFilePath().isEmpty());
    EXPECT_TRUE(manager->sortedLogFilePaths().isEmpty());
    // Comparing the complete listing proves both halves: neither bait file was deleted, and the
    // message created no new file here.
    EXPECT_EQ(QDir(cwd).entryList(QDir::Files, QDir::Name),
        (QStringList {
            QStringLiteral("p 2020-01-01--00-00-00-000.log"), QStringLiteral("p 2020-01-02--00-00-00-000.log") }));
    QDir::setCurrent(saved);
}
