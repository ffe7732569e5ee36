// Logging: contexts and flags, synchronous errors, default levels, unformatted filtered messages,
// variadic entry and thread labels.
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Logging/QMConsoleLogger.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/logging/Log.h"
#include "platform/logging/tests/RecordingLogger.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <fcntl.h>
#include <functional>
#include <unistd.h>

using platform::Log;
using testsupport::RecordingLogger;

namespace {

// Counts how often an Expensive is turned into text, which is how a test can tell whether a log
// call did its formatting. It is shared by the whole file, so a test that reads it sets it to 0
// first.
int g_descriptions = 0;
struct Expensive { };
// It stands in the same namespace as Expensive so that argument-dependent lookup can find it when
// a %@ conversion meets such a value.
QString qmDescription(const Expensive&)
{
    ++g_descriptions;
    return QStringLiteral("expensive");
}

// Installs a recording logger for one test and restores the default level.
class QMLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The formatter is shared by the whole process, so a level left changed by one test would
        // decide what the next one sees.
        m_savedLevel = QMLogFormatter::defaultFormatter()->logLevel();
        m_logger = std::make_shared<RecordingLogger>();
        Log::addLogger(m_logger);
    }
    // GoogleTest runs this even after a failed ASSERT, so neither the logger nor a changed level
    // outlives its test.
    void TearDown() override
    {
        Log::removeLogger(m_logger);
        QMLogFormatter::defaultFormatter()->setLogLevel(m_savedLevel);
    }

    std::shared_ptr<RecordingLogger> m_logger;
    unsigned long m_savedLevel = 0;
};

// Runs `body` with the standard error stream redirected into a file and
// returns what was written.
QString captureStandardError(const std::function<void()>& body)
{
    // The redirection works on descriptor 2 itself, so it catches output however it is written,
    // and from every thread of the process.
    const QString path = testsupport::makeScratchDirectory(QStringLiteral("stderr")) + QStringLiteral("/err.txt");
    const int file = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_GE(file, 0);
    // This duplicate is what leads back to the original stream once descriptor 2 points at the
    // file.
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file, STDERR_FILENO);
    // Only what is written before the body returns is captured. A body that logs must therefore
    // flush the log itself, as later lines would go to the restored stream.
    body();
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(file);
    QFile result(path);
    if (!result.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(result.readAll());
}

} // namespace

TEST_F(QMLogTest, families_log_in_their_context_with_their_flag)
{
    QMLogFormatter::defaultFormatter()->setLogLevel(QMLogLevelAll);
    // Contexts and flags are written as plain numbers, so a changed constant fails here. Each flag
    // is a single bit (1, 2, 4, 8, 16), which lets flags be combined into a mask. Every text ends
    // in its %d argument, 1.
    const struct {
        std::function<void()> call;
        long context;
        unsigned long flag;
    } cases[] = {
        { [] { QMLogError("e %d", 1); }, 100, 1 },
        { [] { QMLogWarn("w %d", 1); }, 100, 2 },
        { [] { QMLogInfo("i %d", 1); }, 100, 4 },
        { [] { QMLogDebug("d %d", 1); }, 100, 8 },
        { [] { QMLogVerbose("v %d", 1); }, 100, 16 },
        { [] { QMLogErrorWithArguments("e %d", { 1 }); }, 100, 1 },
        { [] { QMLogWarnWithArguments("w %d", { 1 }); }, 100, 2 },
        { [] { QMLogInfoWithArguments("i %d", { 1 }); }, 100, 4 },
        { [] { QMLogDebugWithArguments("d %d", { 1 }); }, 100, 8 },
        { [] { QMLogVerboseWithArguments("v %d", { 1 }); }, 100, 16 },
        { [] { DLog("dlog %d", 1); }, 100, 8 },
        { [] { QMSyncLogError("e %d", 1); }, 101, 1 },
        { [] { QMSyncLogWarn("w %d", 1); }, 101, 2 },
        { [] { QMSyncLogInfo("i %d", 1); }, 101, 4 },
        { [] { QMSyncLogDebug("d %d", 1); }, 101, 8 },
        { [] { QMSyncLogVerbose("v %d", 1); }, 101, 16 },
        { [] { QMLocationLogError("e %d", { 1 }); }, 104, 1 },
        { [] { QMLocationLogWarn("w %d", { 1 }); }, 104, 2 },
        { [] { QMLocationLogInfo("i %d", { 1 }); }, 104, 4 },
        { [] { QMLocationLogDebug("d %d", { 1 }); }, 104, 8 },
        { [] { QMLocationLogVerbose("v %d", { 1 }); }, 104, 16 },
    };
    for (const auto& c : cases)
        c.call();
    // Some of the calls may still be queued; the flush makes the recorder complete before it is
    // read.
    Log::flush();

    const auto messages = m_logger->messages();
    // Messages and cases are paired by index below, so a wrong count must stop the test here. The
    // pairing also requires messages to arrive in call order, although synchronous and queued
    // calls are mixed.
    ASSERT_EQ(messages.size(), std::size(cases));
    for (std::size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(messages[i].context, cases[i].context) << i;
        EXPECT_EQ(messages[i].flag, cases[i].flag) << i;
        // A message carries the level in force when it was logged, not just its own flag.
        EXPECT_EQ(messages[i].level, QMLogLevelAll) << i;
        EXPECT_TRUE(messages[i].message.endsWith(QLatin1String(" 1"))) << i;
    }
}

TEST_F(QMLogTest, errors_and_dlog_are_written_before_the_call_returns)
{
    QMLogFormatter::defaultFormatter()->setLogLevel(QMLogLevelAll);
    // Slow asynchronous traffic ahead of the synchronous call.
    for (int i = 0; i < 30; ++i)
        QMLogInfo("queued %d", i);
    QMLogError("now");
    // There is deliberately no flush before this read, since it would hide an error that was still
    // queued. The 30 queued lines and the error make 31, and the error coming last shows that it
    // waits for earlier messages instead of overtaking them.
    QStringList lines = m_logger->lines();
    ASSERT_EQ(lines.size(), 31);
    EXPECT_EQ(lines.last(), QStringLiteral("now"));

    // DLog carries the debug flag, yet it is held to the same promise as the errors: its line is
    // there without a flush.
    DLog("debug now");
    EXPECT_EQ(m_logger->lines().last(), QStringLiteral("debug now"));
    QMSyncLogError("sync now");
    EXPECT_EQ(m_logger->lines().last(), QStringLiteral("sync now"));
    QMLocationLogError("location now", {});
    EXPECT_EQ(m_logger->lines().last(), QStringLiteral("location now"));
}

TEST_F(QMLogTest, default_level_admits_warnings_but_not_debug_until_verbose)
{
    QMLogFormatter::defaultFormatter()->setLogLevel(QMLogFormatter::defaultLevel());
    QMLogWarn("warning");
    QMLogDebug("debug");
    QMLogVerboseWithArguments("verbose", {});
    Log::flush();
    // Comparing the whole list also proves that the debug and verbose lines are absent.
    EXPECT_EQ(m_logger->lines(), QStringList { QStringLiteral("warning") });

    // The new level applies from the next call on; the logger need not be added again.
    QMLogFormatter::defaultFormatter()->setLogLevel(QMLogLevelAll);
    QMLogDebug("debug");
    Log::flush();
    EXPECT_EQ(m_logger->lines().last(), QStringLiteral("debug"));
}

TEST_F(QMLogTest, filtered_messages_are_not_formatted)
{
    g_descriptions = 0;
    QMLogFormatter::defaultFormatter()->setLogLevel(QMLogFormatter::defaultLevel());
    QMLogDebug("%@", Expensive());
    QMLogVerbose("%@", Expensive());
    EXPECT_EQ(g_descriptions, 0);
    QMLogFormatter::defaultFormatter()->setLogLevel(QMLogLevelAll);
    // The same call under an admitting level shows that the counter works, so the 0 above means
    // skipped formatting. A count of 1 also rules out formatting the message twice.
    QMLogDebug("%@", Expensive());
    Log::flush();
    EXPECT_EQ(g_descriptions, 1);
    EXPECT_EQ(m_logger->lines().last(), QStringLiteral("expensive"));
}

TEST_F(QMLogTest, c_variadic_entry_point_reads_arguments_by_conversion)
{
    // Each conversion must take an argument of exactly its own width, or the ones after it go
    // wrong. 1LL << 40 is 1099511627776, whose low 32 bits are all zero, so reading it as an int
    // would print 0. The %% takes no argument, which leaves the null pointer for %p.
    QMLog(QMLogContext, QMLogFlagError, false, "n=%d s=%s obj=%@ %lu %.1f %c %lld %% %p", -5, "x", "y", 7UL, 2.5, 'z',
        1LL << 40, static_cast<void*>(nullptr));
    // A star takes its width from the arguments ahead of the value: 3 and 7 give "  7", and 4 with
    // "ab", left-aligned, gives "ab  ".
    QMLog(300, QMLogFlagInfo, false, "%*d|%-*s|", 3, 7, 4, "ab");
    // A QString is taken as finished text, so the %d and %@ in it stay as they are and no
    // arguments are looked for.
    QMLog(QMLogContext, QMLogFlagError, false, QStringLiteral("pre-formatted %d %@"));

    const auto messages = m_logger->messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].message, QStringLiteral("n=-5 s=x obj=y 7 2.5 z 1099511627776 % (null)"));
    EXPECT_EQ(messages[1].message, QStringLiteral("  7|ab  |"));
    EXPECT_EQ(messages[1].context, 300);
    EXPECT_EQ(messages[1].flag, 4u);
    EXPECT_EQ(messages[2].message, QStringLiteral("pre-formatted %d %@"));
}

TEST_F(QMLogTest, main_thread_and_queue_labels_in_lines)
{
    QMLogFormatter::defaultFormatter()->setLogLevel(QMLogLevelAll);
    // With this formatter set, lines() holds whole formatted lines instead of the bare message
    // text seen in the other tests.
    m_logger->setLogFormatter(QMLogFormatter::defaultFormatter());
    QMLogError("on main");
    const auto queue = platform::DispatchQueue::serial(QStringLiteral("com.quillmark.log-test-queue"));
    queue.sync([] { QMLogError("on queue"); });

    const QStringList lines = m_logger->lines();
    ASSERT_EQ(lines.size(), 2);
    // The label field is 16 characters wide: "main" is padded with 12 spaces, and the queue's name
    // is cut after "com.quillmark.lo". A time stamp leads the line, hence contains() and not
    // equality.
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" [main            ] E <Core>    on main"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral(" [com.quillmark.lo] E <Core>    on queue")))
        << lines[1].toStdString();
}

TEST_F(QMLogTest, console_logger_writes_formatted_lines_to_standard_error)
{
    auto console = std::make_shared<QMConsoleLogger>();
    console->setLogFormatter(QMLogFormatter::defaultFormatter());
    QMLogFormatter::defaultFormatter()->setLogLevel(QMLogFormatter::defaultLevel());

    // Adding, flushing and removing the logger all happen inside the body, so that its writes fall
    // within the redirection.
    const QString written = captureStandardError([&] {
        Log::addLogger(console);
        QMLogError("hello %@", QStringLiteral("w\u00f6rld"));
        QMLogDebug("hidden");
        QMLog(QMLogContext, QMLogFlagDebug, false, QStringLiteral("filtered by the formatter"));
        Log::flush();
        Log::removeLogger(console);
    });
    // The pattern is anchored at both ends and allows one line only, so either debug message
    // getting through would break the match. The \x{f6} is the o with diaeresis, which also checks
    // that the output is UTF-8.
    const QRegularExpression line(QStringLiteral(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3} \[main            \] E <Core>    hello w\x{f6}rld\n$)"));
    EXPECT_TRUE(line.match(written).hasMatch()) << written.toStdString();
}

TEST_F(QMLogTest, console_level_mask_keeps_the_terminal_to_the_levels_it_names)
{
    QMLogFormatter::defaultFormatter()->setLogLevel(QMLogLevelAll);
    const struct {
        const char* name;
        std::optional<unsigned long> mask; // none: as made
        QStringList levels; // the level letters that reach the terminal
    } cases[] = {
        { "every level by default", std::nullopt, { "E", "W", "I", "D", "V" } },
        { "warnings and errors", QMLogFlagError | QMLogFlagWarning, { "E", "W" } },
        { "nothing", 0ul, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new logger for each case keeps one case's mask from reaching the next.
        auto console = std::make_shared<QMConsoleLogger>();
        console->setLogFormatter(QMLogFormatter::defaultFormatter());
        // This asks whether a mask is given, not whether it is nonzero, so the 0 of the last case
        // is set and silences the logger.
        if (c.mask)
            console->setLevelMask(*c.mask);
        const QString written = captureStandardError([&] {
            Log::addLogger(console);
            QMLogError("an error");
            QMLogWarn("a warning");
            QMLogInfo("an info");
            QMLogDebug("a debug line");
            QMLogVerbose("a verbose line");
            Log::flush();
            Log::removeLogger(console);
        });
        QStringList levels;
        // Takes the level letter from between the label's closing bracket and the context name. A
        // line of another shape adds an empty entry and so fails the comparison.
        const QRegularExpression level(QStringLiteral(R"(\] ([EWIDV]) <Core>)"));
        for (const QString& line : written.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            levels.append(level.match(line).captured(1));
        EXPECT_EQ(levels, c.levels) << written.toStdString();
    }
    // The other loggers beside it still get every line.
    Log::flush();
    // Three cases of five calls give 15: a mask belongs to its own console logger and does not
    // hold lines back from the others.
    EXPECT_EQ(m_logger->messages().size(), 15u);
}
