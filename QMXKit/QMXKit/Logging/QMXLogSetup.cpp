// Per-process logging: console and rolling file loggers, and the lines that open every session.
#include "QMXKit/Logging/QMXLogSetup.h"

#include "core/foundation/Logging/QMConsoleLogger.h"
#include "core/foundation/BuildAndDevice/QMLogHeader.h"
#include "QMXKit/Logging/QMXLog.h"

#include "platform/foundation/Process/PrivateFolders.h"
#include "platform/logging/FileLogger.h"
#include "platform/logging/Log.h"

#include <QDir>

void QMXSetupLogging(const QUrl& folder, bool verbose)
{
    const std::shared_ptr<QMLogFormatter>& formatter = QMLogFormatter::defaultFormatter();
    if (verbose)
        formatter->setLogLevel(QMLogLevelAll);
    QMXSetupLoggingWithFormatter(folder, formatter, verbose);
}

void QMXSetupLoggingForConsoleWithFormatter(const std::shared_ptr<QMLogFormatter>& formatter)
{
    auto console = std::make_shared<QMConsoleLogger>();
    console->setLogFormatter(formatter);
    platform::Log::addLogger(console);
}

void QMXSetupLoggingWithFormatter(
    const QUrl& folder, const std::shared_ptr<QMLogFormatter>& formatter, bool verboseConsole)
{
    auto console = std::make_shared<QMConsoleLogger>();
    console->setLogFormatter(formatter);
    if (!verboseConsole)
        console->setLevelMask(QMLogFlagError | QMLogFlagWarning);
    platform::Log::addLogger(console);

    const QString path = folder.toLocalFile();
    // Logs hold entries' texts: the user's alone. A failure shows up as a
    // file logger that writes nothing.
    (void)platform::makePrivateFolder(path);

    auto manager = std::make_shared<platform::LogFileManager>(path);
    auto fileLogger = std::make_shared<platform::FileLogger>(manager);
    fileLogger->setLogFormatter(formatter);
    manager->setMaximumNumberOfLogFiles(QMXLogMaximumNumberOfLogFiles);
    platform::Log::addLogger(fileLogger);

    QMXLogInfo("**** NEW SESSION ****");
    QMXLogInfo("%@", QMLogHeaderMessage());
    // Opening the current file first makes it the newest one in the folder.
    fileLogger->currentLogFilePath();
    const QStringList files = manager->sortedLogFilePaths();
    QMXLogInfo("Log file: %@", files.isEmpty() ? std::optional<QString>() : std::optional<QString>(files.first()));

    fileLogger->setMaximumFileSize(QMXLogMaximumFileSize);
}
