// Logging: order and flushing, synchronous messages, many threads, level masks, logger removal,
// formatters, call sites, long messages, exit.
#include "platform/logging/Log.h"

#include "RecordingLogger.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/testsupport/LetTimePass.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <atomic>
#include <chrono>
#include <thread>
#include <unistd.h>

using platform::Log;
using platform::LogMessage;
using testsupport::RecordingLogger;

namespace {

// Checks what the logging front end promises its loggers: order, completeness, level filtering,
// formatting, recorded call-site facts and truncation. The fixture's tests register recording
// loggers, log through Log and compare what arrived. Log's logger list is shared by the whole
// process, so the fixture empties it before and after each test. After asynchronous messages a
// test must call Log::flush, or log synchronously, before it reads the result. The exit test
// stands outside the fixture and does its logging in a child process.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override { Log::removeAllLoggers(); }
    void TearDown() override { Log::removeAllLoggers(); }

    // Level 31, context 100 and the call site stay fixed, so callers vary only mode, text and
    // flag. The default flag 1 also passes a logger whose mask is 1.
    static void logText(bool asynchronous, const QString& text, unsigned long flag = 1)
    {
        Log::log(asynchronous, 31, flag, 100, "file.cpp", "function", 12, QString(), text);
    }
};

class DroppingFormatter : public platform::LogFormatter {
public:
    std::optional<QString> formatLogMessage(const LogMessage& message) const override
    {
        // The prefix match is case-sensitive. "drop me" gives no line at all, while "keep" becomes
        // "<keep>".
        if (message.message.startsWith(QLatin1String("drop")))
            return std::nullopt;
        return QStringLiteral("<%1>").arg(message.message);
    }
};

} // namespace

TEST_F(LogTest, asynchronous_messages_keep_their_order_and_flush_waits_for_all)
{
    // A slow logger makes pending messages pile up behind the caller.
    auto logger = std::make_shared<RecordingLogger>(std::chrono::microseconds(200));
    Log::addLogger(logger);
    for (int i = 0; i < 200; ++i)
        logText(true, QString::number(i));
    // At 200 microseconds each, the 200 messages need at least 40 ms of handling, so reading the
    // lines without this wait could find only some of them.
    Log::flush();

    const QStringList lines = logger->lines();
    ASSERT_EQ(lines.size(), 200);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(lines.at(i), QString::number(i));
    // Flushing the log must also reach the logger's own flush. Only a lower bound is checked, not
    // an exact number of calls.
    EXPECT_GE(logger->flushes(), 1);
}

TEST_F(LogTest, synchronous_message_is_written_after_earlier_asynchronous_ones_before_returning)
{
    auto logger = std::make_shared<RecordingLogger>(std::chrono::microseconds(500));
    Log::addLogger(logger);
    for (int i = 0; i < 50; ++i)
        logText(true, QStringLiteral("async %1").arg(i));
    // No flush follows, so the return of this call alone guarantees that all 51 lines are there,
    // after at least 25 ms of queued work.
    logText(false, QStringLiteral("sync"));

    const QStringList lines = logger->lines();
    ASSERT_EQ(lines.size(), 51);
    EXPECT_EQ(lines.first(), QStringLiteral("async 0"));
    EXPECT_EQ(lines.last(), QStringLiteral("sync"));
}

TEST_F(LogTest, messages_from_many_threads_all_arrive_in_per_thread_order)
{
    auto logger = std::make_shared<RecordingLogger>();
    Log::addLogger(logger);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i)
                logText(true, QStringLiteral("%1:%2").arg(t).arg(i));
        });
    }
    // Join before flushing: a flush can only wait for messages that have already been logged.
    for (auto& thread : threads)
        thread.join();
    Log::flush();

    const QStringList lines = logger->lines();
    ASSERT_EQ(lines.size(), 400);
    // next[t] is the number expected next from thread t. Lines of different threads may interleave
    // freely, so only the order within a thread is checked: "2:17" is right when next[2] is 17.
    int next[4] = { 0, 0, 0, 0 };
    for (const QString& line : lines) {
        const int t = line.section(QLatin1Char(':'), 0, 0).toInt();
        const int i = line.section(QLatin1Char(':'), 1, 1).toInt();
        EXPECT_EQ(i, next[t]) << line.toStdString();
        // Continuing from the number just seen, instead of counting up, keeps one lost line from
        // failing every later line of that thread.
        next[t] = i + 1;
    }
}

TEST_F(LogTest, logger_level_mask_selects_messages_by_flag)
{
    auto errorsOnly = std::make_shared<RecordingLogger>();
    auto everything = std::make_shared<RecordingLogger>();
    Log::addLogger(errorsOnly, 1);
    Log::addLogger(everything);
    logText(false, QStringLiteral("error"), 1);
    logText(false, QStringLiteral("info"), 4);
    // Bit 40 lies beyond 32 bits, so this message is lost if a flag or the default mask is
    // narrowed on the way. It shares no bit with mask 1, so errorsOnly must not get it.
    logText(false, QStringLiteral("high bit"), 1UL << 40);

    EXPECT_EQ(errorsOnly->lines(), QStringList { QStringLiteral("error") });
    EXPECT_EQ(everything->lines(),
        (QStringList { QStringLiteral("error"), QStringLiteral("info"), QStringLiteral("high bit") }));
}

TEST_F(LogTest, removing_a_logger_is_ordered_with_pending_messages)
{
    auto kept = std::make_shared<RecordingLogger>();
    auto removed = std::make_shared<RecordingLogger>(std::chrono::microseconds(300));
    Log::addLogger(kept);
    Log::addLogger(removed);
    Log::addLogger(removed); // a second add is ignored
    EXPECT_EQ(Log::allLoggers().size(), 2u);

    for (int i = 0; i < 20; ++i)
        logText(true, QStringLiteral("before"));
    // Removal takes its turn behind the 20 messages already logged. The slow logger, which needs
    // at least 6 ms for them, still receives all 20 but not "after"; the kept logger ends with 21.
    Log::removeLogger(removed);
    logText(false, QStringLiteral("after"));

    EXPECT_EQ(removed->lines().size(), 20);
    EXPECT_EQ(kept->lines().size(), 21);
    EXPECT_EQ(Log::allLoggers().size(), 1u);

    Log::removeAllLoggers();
    // Logging with no loggers registered must simply return; the count of 21 below shows that a
    // removed logger gets nothing more.
    logText(false, QStringLiteral("nobody"));
    EXPECT_EQ(kept->lines().size(), 21);
    EXPECT_TRUE(Log::allLoggers().empty());
}

TEST_F(LogTest, formatter_slot_shapes_lines_and_can_drop_them)
{
    auto logger = std::make_shared<RecordingLogger>();
    logger->setLogFormatter(std::make_shared<DroppingFormatter>());
    Log::addLogger(logger);
    logText(false, QStringLiteral("keep"));
    logText(false, QStringLiteral("drop me"));
    EXPECT_EQ(logger->lines(), QStringList { QStringLiteral("<keep>") });

    // Clearing the formatter brings back the plain text, so a message starting with "drop" now
    // arrives, and without angle brackets.
    logger->setLogFormatter(nullptr);
    logText(false, QStringLiteral("drop raw"));
    EXPECT_EQ(logger->lines().last(), QStringLiteral("drop raw"));
}

TEST_F(LogTest, message_record_carries_the_call_site_facts)
{
    auto logger = std::make_shared<RecordingLogger>();
    Log::addLogger(logger);
    // Taken before the first message and matched by a second reading after the flush, so the
    // recorded timestamp must fall between the two.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    Log::log(true, 31, 4, -7, "a.cpp", "f", 42, QStringLiteral("tag"), QStringLiteral("here"));

    QString otherThreadID;
    std::thread named([&] {
        // The name has to be set before logging, as the record is expected to carry it. Linux
        // limits thread names to 15 characters.
        pthread_setname_np(pthread_self(), "worker-x");
        otherThreadID = platform::currentThreadID();
        logText(true, QStringLiteral("there"));
    });
    // Joining here, and using sync on the queue below, fixes the order of the three records, so
    // they can be checked by index.
    named.join();
    const auto queue = platform::DispatchQueue::serial(QStringLiteral("com.quillmark.logtest"));
    queue.sync([] { logText(true, QStringLiteral("queued")); });
    Log::flush();
    const QDateTime after = QDateTime::currentDateTimeUtc();

    const auto messages = logger->messages();
    ASSERT_EQ(messages.size(), 3u);
    const LogMessage& here = messages[0];
    EXPECT_EQ(here.message, QStringLiteral("here"));
    EXPECT_EQ(here.level, 31u);
    EXPECT_EQ(here.flag, 4u);
    EXPECT_EQ(here.context, -7);
    EXPECT_EQ(here.file, QStringLiteral("a.cpp"));
    EXPECT_EQ(here.function, QStringLiteral("f"));
    EXPECT_EQ(here.line, 42u);
    EXPECT_EQ(here.tag, QStringLiteral("tag"));
    EXPECT_GE(here.timestamp, before);
    EXPECT_LE(here.timestamp, after);
    // The message was logged asynchronously, yet the record must hold the caller's thread, not the
    // one that handled it.
    EXPECT_EQ(here.threadID, platform::currentThreadID());
    EXPECT_TRUE(here.threadName.isEmpty());
    EXPECT_EQ(here.queueLabel, QStringLiteral("com.apple.main-thread"));

    const LogMessage& there = messages[1];
    EXPECT_EQ(there.threadName, QStringLiteral("worker-x"));
    EXPECT_EQ(there.threadID, otherThreadID);
    EXPECT_NE(there.threadID, here.threadID);
    // A plain std::thread runs on no dispatch queue, so its label is null, unlike the main
    // thread's.
    EXPECT_TRUE(there.queueLabel.isNull());

    EXPECT_EQ(messages[2].queueLabel, QStringLiteral("com.quillmark.logtest"));
}

TEST_F(LogTest, a_long_message_reaches_the_loggers_cut_with_a_marker)
{
    auto logger = std::make_shared<RecordingLogger>();
    Log::addLogger(logger);
    const qsizetype bound = platform::kLogMessageMaximumLength;
    const QString emoji = QStringLiteral("\U0001F30A");
    const struct {
        const char* name;
        QString text;
        QString kept;
        // Counted in UTF-16 units, as QString does. In the pair case the text has bound + 2 units;
        // keeping bound - 1 leaves out 3, the two of the emoji and the "e".
        qsizetype leftOut;
    } cases[] = {
        { "at the bound", QString(bound, u'a'), QString(bound, u'a'), 0 },
        { "one past it", QString(bound + 1, u'b'), QString(bound, u'b'), 1 },
        { "ten megabytes", QString(10 * 1024 * 1024, u'c'), QString(bound, u'c'), 10 * 1024 * 1024 - bound },
        // The pair that straddles the bound goes whole.
        { "a pair across the bound", QString(bound - 1, u'd') + emoji + QStringLiteral("e"), QString(bound - 1, u'd'),
            3 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logText(true, c.text);
        Log::flush();
        const QString got = logger->messages().back().message;
        if (c.leftOut == 0) {
            EXPECT_EQ(got, c.text);
            continue;
        }
        EXPECT_EQ(got, c.kept + QStringLiteral(" [... cut: %1 more characters]").arg(c.leftOut));
        // The marker has 28 fixed characters plus the count, at most 8 digits here, so 64 leaves
        // room to spare.
        EXPECT_LT(got.size(), bound + 64);
    }
}

TEST_F(LogTest, a_logger_may_log_synchronously_from_the_logging_queue)
{
    // Handling one message by logging another must not deadlock.
    class EchoLogger : public RecordingLogger {
    public:
        void logMessage(const LogMessage& message) override
        {
            // Recording first puts "ping" ahead of "pong". The base call also releases the
            // recorder's mutex before the nested message arrives; that mutex is not recursive, so
            // holding it across the nested call would deadlock.
            RecordingLogger::logMessage(message);
            // Only "ping" is answered; echoing every message would make "pong" trigger another one
            // without end.
            if (message.message == QLatin1String("ping"))
                Log::log(false, 31, 1, 0, "", "", 0, QString(), QStringLiteral("pong"));
        }
    };
    auto logger = std::make_shared<EchoLogger>();
    Log::addLogger(logger);
    logText(false, QStringLiteral("ping"));
    EXPECT_EQ(logger->lines(), (QStringList { QStringLiteral("ping"), QStringLiteral("pong") }));
}

TEST(LogAtExit, pending_asynchronous_messages_are_written_before_the_process_ends)
{
    class SlowStandardErrorLogger : public platform::Logger {
    public:
        void logMessage(const LogMessage& message) override
        {
            // The delay makes 50 messages take at least 50 ms, so many should still be pending
            // when the child calls exit.
            testsupport::letTimePassBlocked(std::chrono::milliseconds(1));
            const QByteArray line = message.message.toUtf8() + '\n';
            // Writing straight to the descriptor avoids stream buffers, so a line's arrival does
            // not depend on what else is flushed at exit.
            [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.constData(), line.size());
        }
    };
    // This style runs the test binary afresh for the child instead of only forking, which matters
    // because other threads may already be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::exit runs exit handlers and static destructors, the stage at which pending messages
    // must be written. The pattern wants both the first and the last message on standard error.
    EXPECT_EXIT(
        {
            Log::addLogger(std::make_shared<SlowStandardErrorLogger>());
            for (int i = 0; i < 50; ++i)
                Log::log(true, 31, 4, 0, "", "", 0, QString(), QStringLiteral("pending %1").arg(i));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "pending 0\n(.|\n)*pending 49\n");
}
