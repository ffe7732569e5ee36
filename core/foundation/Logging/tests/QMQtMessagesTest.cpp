// Qt messages: warnings in the log file, kept levels, category names, no self-feeding, previous
// handlers and single installation.
#include "core/foundation/Logging/QMQtMessages.h"

#include "core/foundation/Logging/QMLog.h"

#include "platform/logging/FileLogger.h"
#include "platform/logging/Log.h"
#include "platform/logging/tests/RecordingLogger.h"
#include "platform/testsupport/CallRecorder.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLoggingCategory>

#include <future>

using platform::Log;
using testsupport::RecordingLogger;
using namespace std::chrono_literals;

namespace {

Q_LOGGING_CATEGORY(qmTestNetworkCategory, "qt.test.network")

// What reached the handler that was installed before the bridge.
testsupport::CallRecorder<QString>& passedOn()
{
    // Built on first use, so it exists whenever the handler is called, and it lives on from test
    // to test.
    static testsupport::CallRecorder<QString> recorder;
    return recorder;
}

// Qt takes a plain function pointer with no user data, so the handler has to reach its recorder
// through a global function.
void recordingHandler(QtMsgType, const QMessageLogContext&, const QString& text)
{
    passedOn().record(text);
}

// The bridge over a recording handler, with every level admitted; the Qt
// handler and the level are put back afterwards.
class QMQtMessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedLevel = QMLogFormatter::defaultFormatter()->logLevel();
        QMLogFormatter::defaultFormatter()->setLogLevel(QMLogLevelAll);
        // The recording handler must be in place before the bridge is installed, because the
        // bridge passes messages on to the handler it finds.
        m_savedHandler = qInstallMessageHandler(recordingHandler);
        // The recorder outlives each test, so calls left from an earlier one are dropped here.
        passedOn().clear();
        QMInstallQtMessageHandler();
    }
    // Undoes SetUp from the top: the bridge goes first, then the recording handler gives way to
    // the one that was there before the test.
    void TearDown() override
    {
        QMRemoveQtMessageHandler();
        qInstallMessageHandler(m_savedHandler);
        for (const auto& logger : m_loggers)
            Log::removeLogger(logger);
        QMLogFormatter::defaultFormatter()->setLogLevel(m_savedLevel);
    }
    // Keeps a reference of its own, so that TearDown can remove the logger even when the test
    // stopped at a failed ASSERT.
    void add(std::shared_ptr<platform::Logger> logger)
    {
        m_loggers.push_back(logger);
        Log::addLogger(std::move(logger));
    }

private:
    std::vector<std::shared_ptr<platform::Logger>> m_loggers;
    QtMessageHandler m_savedHandler = nullptr;
    unsigned long m_savedLevel = 0;
};

// Warns through Qt for every message it is given.
class WarningLogger : public RecordingLogger {
public:
    void logMessage(const platform::LogMessage& message) override
    {
        // Records first and then warns while the message is still being delivered. If that warning
        // came back to this logger, each message would cause another without end.
        RecordingLogger::logMessage(message);
        qWarning("the logger itself warns");
    }
};

} // namespace

TEST_F(QMQtMessagesTest, a_qt_warning_lands_in_the_log_file)
{
    const QString folder = testsupport::makeScratchDirectory(QStringLiteral("qt-messages"));
    auto manager = std::make_shared<platform::LogFileManager>(folder);
    auto fileLogger = std::make_shared<platform::FileLogger>(manager);
    fileLogger->setLogFormatter(QMLogFormatter::defaultFormatter());
    add(fileLogger);

    qWarning("QIODevice::read: device %s not open", "sample");
    // The warning may still be queued; without the flush the file could be read before the line is
    // in it.
    Log::flush();

    QFile file(fileLogger->currentLogFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("QIODevice::read: device sample not open"));
    EXPECT_TRUE(passedOn().calls().isEmpty()) << "a logged message is not written twice";
}

TEST_F(QMQtMessagesTest, each_kind_of_message_keeps_its_level_and_errors_are_written_before_the_call_returns)
{
    auto recorder = std::make_shared<RecordingLogger>();
    add(recorder);
    // There is no fatal case, since qFatal ends the process.
    const struct {
        const char* name;
        std::function<void()> raise;
        unsigned long flag;
    } cases[] = {
        { "debug", [] { qDebug("a debug line"); }, QMLogFlagDebug },
        { "info", [] { qInfo("an info line"); }, QMLogFlagInfo },
        { "warning", [] { qWarning("a warning line"); }, QMLogFlagWarning },
        { "critical", [] { qCritical("a critical line"); }, QMLogFlagError },
    };
    for (const auto& c : cases) {
        // The recorder collects over all the cases, so each one is checked against the count just
        // before it.
        const size_t before = recorder->messages().size();
        c.raise();
        // Only errors are promised to be written when the call returns, so they alone are checked
        // ahead of the flush.
        if (c.flag == QMLogFlagError) {
            EXPECT_EQ(recorder->messages().size(), before + 1) << c.name << ": written before the call returned";
        }
        Log::flush();
        const auto messages = recorder->messages();
        ASSERT_EQ(messages.size(), before + 1) << c.name;
        EXPECT_EQ(messages.back().flag, c.flag) << c.name;
        EXPECT_EQ(messages.back().context, QMLogContext) << c.name;
    }
}

TEST_F(QMQtMessagesTest, a_named_category_leads_the_line)
{
    auto recorder = std::make_shared<RecordingLogger>();
    add(recorder);
    // The category's name and a colon go ahead of the text. The plain qWarning below belongs to
    // Qt's category "default", whose name is left out.
    qCWarning(qmTestNetworkCategory, "certificate refused");
    qWarning("plain");
    Log::flush();
    const auto messages = recorder->messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, QStringLiteral("qt.test.network: certificate refused"));
    EXPECT_EQ(messages[1].message, QStringLiteral("plain"));
}

TEST_F(QMQtMessagesTest, a_logger_that_warns_is_not_fed_its_own_warning_and_nothing_waits_forever)
{
    auto warning = std::make_shared<WarningLogger>();
    add(warning);

    // On another thread, so a deadlock fails the test instead of hanging it.
    auto done = std::async(std::launch::async, [] {
        // The warning may be queued while the error must be written before its call returns, so
        // the logger's own warning is raised in both situations.
        qWarning("outside warning");
        qCritical("outside error");
        Log::flush();
    });
    ASSERT_EQ(done.wait_for(20s), std::future_status::ready);

    QStringList seen;
    for (const auto& message : warning->messages())
        seen.append(message.message);
    // Exactly the two outside messages: none of the logger's own warnings came back to it.
    EXPECT_EQ(seen, (QStringList { "outside warning", "outside error" }));
    // Each of the two delivered messages made the logger warn once, and both warnings went to the
    // earlier handler instead of being lost.
    EXPECT_EQ(passedOn().calls(), (QList<QString> { "the logger itself warns", "the logger itself warns" }));
}

TEST_F(QMQtMessagesTest, without_a_logger_messages_go_to_the_previous_handler)
{
    // The list of loggers is shared by the process. One left over from another test would take the
    // message, and the check below would then say nothing about the case without loggers.
    ASSERT_TRUE(Log::allLoggers().empty());
    qWarning("before logging is set up");
    EXPECT_EQ(passedOn().calls(), QList<QString> { "before logging is set up" });
}

TEST_F(QMQtMessagesTest, installing_twice_keeps_one_bridge_and_removing_puts_the_old_handler_back)
{
    auto recorder = std::make_shared<RecordingLogger>();
    add(recorder);
    // SetUp has installed the bridge already, so this is the second installation.
    QMInstallQtMessageHandler();
    qWarning("once");
    Log::flush();
    EXPECT_EQ(recorder->messages().size(), 1u);
    EXPECT_TRUE(passedOn().calls().isEmpty()) << "a second install must not chain the bridge to itself";

    // One removal is enough after two installations, so they are not counted. TearDown removes the
    // bridge again, which must therefore do no harm when it is already gone.
    QMRemoveQtMessageHandler();
    qWarning("after removal");
    Log::flush();
    // Still the one message from before, so the later warning did not reach the log.
    EXPECT_EQ(recorder->messages().size(), 1u);
    EXPECT_EQ(passedOn().calls(), QList<QString> { "after removal" });
}
