// Each process that logs to a file finds Qt's own warnings in its log file
// once its start has run. Logging is set up once per process, so a child run
// of this program starts one process kind's logging, warns through Qt and
// ends; the parent reads the log folders they share.

#include "QMXKit/Logging/QMXLogDirectory.h"
#include "QMXKit/Logging/QMXProcessLogging.h"

#include "platform/logging/FileLogger.h"
#include "platform/logging/Log.h"
#include "platform/testsupport/SelfProcess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QtGlobal>

namespace {

const QString kProcessVariable = QStringLiteral("QMX_TEST_LOGGING_PROCESS");

struct ProcessCase {
    QMXLoggingProcess process;
    const char* folder;
};

const ProcessCase kProcesses[] = {
    { QMXLoggingProcess::mainApplication, "Main" },
    { QMXLoggingProcess::agent, "Agent" },
    { QMXLoggingProcess::shareExtension, "ShareExt" },
    { QMXLoggingProcess::intentsExtension, "SiriIntents" },
    { QMXLoggingProcess::widgetsExtension, "Widgets" },
    { QMXLoggingProcess::browserExtension, "BrowserExt" },
};

QString markerOf(QMXLoggingProcess process)
{
    return QStringLiteral("Qt warning after the start of process kind %1").arg(int(process));
}

QString textOfFolder(const QString& folder)
{
    QString text;
    for (const QString& path : platform::LogFileManager(folder).sortedLogFilePaths()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

} // namespace

// Run only as the child of the test below.
TEST(QMXProcessLogging, DISABLED_child_starts_logging_then_qt_warns)
{
    bool known = false;
    const auto process
        = static_cast<QMXLoggingProcess>(qEnvironmentVariableIntValue(qPrintable(kProcessVariable), &known));
    ASSERT_TRUE(known);
    QMXStartProcessLogging(process);
    qWarning("%s", qPrintable(markerOf(process)));
    platform::Log::flush();
}

TEST(QMXProcessLogging, a_qt_warning_after_the_start_lands_in_the_log_file_of_its_process)
{
    for (const ProcessCase& c : kProcesses) {
        EXPECT_EQ(QMXLogFolderOfProcess(c.process), QString::fromLatin1(c.folder));
        const testsupport::SelfRun run
            = testsupport::runSelf(QStringLiteral("QMXProcessLogging.DISABLED_child_starts_logging_then_qt_warns"),
                { { kProcessVariable, QString::number(int(c.process)) } });
        ASSERT_TRUE(run.helperPassed()) << c.folder << "\n" << run.output.toStdString();
    }
    const QDir logs(QMXGroupLogsDirectoryPath());
    ASSERT_FALSE(logs.path().isEmpty());
    for (const ProcessCase& c : kProcesses) {
        const QString text = textOfFolder(logs.filePath(QString::fromLatin1(c.folder)));
        EXPECT_TRUE(text.contains(QStringLiteral("**** NEW SESSION ****"))) << c.folder;
        // Each warning lies in its own process's file and in no other.
        for (const ProcessCase& other : kProcesses)
            EXPECT_EQ(text.contains(markerOf(other.process)), other.process == c.process)
                << c.folder << " holding the warning of " << other.folder;
    }
}

TEST(QMXProcessLogging, only_the_application_the_helper_and_the_share_extension_log_verbosely_on_request)
{
    const struct {
        QMXLoggingProcess process;
        bool honoured;
    } cases[] = {
        { QMXLoggingProcess::mainApplication, true },
        { QMXLoggingProcess::agent, true },
        { QMXLoggingProcess::shareExtension, true },
        { QMXLoggingProcess::intentsExtension, false },
        { QMXLoggingProcess::widgetsExtension, false },
        { QMXLoggingProcess::browserExtension, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMXProcessHonoursVerboseLogging(c.process), c.honoured) << int(c.process);
}
